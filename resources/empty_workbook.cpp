// The empty workbook, written out as the tables it is made of: the BIFF8 records of its "Workbook"
// stream, the properties of its two property-set streams, and the header, FAT and directory of the
// compound file that holds the three of them, each stream in 8 sectors of 512 bytes.
//
// Container: header | sectors 0-7 "Workbook" | 8-15 "\5SummaryInformation" |
//            16-23 "\5DocumentSummaryInformation" | 24 FAT | 25 directory   = 13,824 bytes.

#include "resources/empty_workbook.h"

#include <array>
#include <string_view>

#include "base/little_endian.h"

namespace kalo::resources {

namespace {

constexpr std::size_t kStreamSize = 4096;  // each stream; equal to the mini stream cutoff
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

class TByteWriter {
public:
    std::vector<std::uint8_t> Bytes;

    TByteWriter& U8(std::uint8_t v) { Bytes.push_back(v); return *this; }
    TByteWriter& U16(std::uint16_t v) { return U8(static_cast<std::uint8_t>(v)).U8(static_cast<std::uint8_t>(v >> 8)); }
    TByteWriter& U32(std::uint32_t v) { return U16(static_cast<std::uint16_t>(v)).U16(static_cast<std::uint16_t>(v >> 16)); }
    TByteWriter& U64(std::uint64_t v) { return U32(static_cast<std::uint32_t>(v)).U32(static_cast<std::uint32_t>(v >> 32)); }
    TByteWriter& Raw(const std::vector<std::uint8_t>& v) { Bytes.insert(Bytes.end(), v.begin(), v.end()); return *this; }
    TByteWriter& Text(std::string_view s) { Bytes.insert(Bytes.end(), s.begin(), s.end()); return *this; }
    TByteWriter& Zeros(std::size_t n) { Bytes.insert(Bytes.end(), n, 0); return *this; }
    TByteWriter& Fill(std::size_t n, std::uint8_t v) { Bytes.insert(Bytes.end(), n, v); return *this; }
};

// "c8 00 ff" -> {0xC8, 0x00, 0xFF}
std::vector<std::uint8_t> Hex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        bytes.push_back(static_cast<std::uint8_t>(digit(text[i]) * 16 + digit(text[i + 1])));
        ++i;
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Stream "Workbook": BIFF8 records (16-bit id, 16-bit data length, data).

constexpr std::string_view kUserName = "Kalo";

// WRITEACCESS: character count, 8-bit characters, the name padded with spaces to 112 bytes.
std::vector<std::uint8_t> WriteAccess(std::string_view userName) {
    TByteWriter w;
    w.U16(static_cast<std::uint16_t>(userName.size())).U8(0).Text(userName);
    w.Fill(112 - w.Bytes.size(), ' ');
    return w.Bytes;
}

// FORMAT: number format index, then the format string as 8-bit characters with their count.
std::vector<std::uint8_t> Format(std::uint16_t ifmt, std::string_view formatString) {
    TByteWriter w;
    w.U16(ifmt).U16(static_cast<std::uint16_t>(formatString.size())).U8(0).Text(formatString);
    return w.Bytes;
}

struct TRecord {
    std::uint16_t Id;
    std::vector<std::uint8_t> Data;
};

const std::string_view kArialFont = "c8 00 00 00 ff 7f 90 01 00 00 00 00 00 7f 05 01 41 00 72 00 69 00 61 00 6c 00";
const std::string_view kStyleXfFont0 = "00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20";
const std::string_view kStyleXfFont1 = "01 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20";
const std::string_view kStyleXfFont2 = "02 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20";

std::vector<TRecord> WorkbookRecords() {
    return {
        // Workbook globals.
        {0x0809, Hex("00 06 05 00 38 13 cd 07 c1 c0 00 00 06 03 00 00")},  // BOF: BIFF8, globals
        {0x00E1, Hex("b0 04")},                                            // INTERFACEHDR: code page 1200
        {0x00C1, Hex("00 00")},                                            // MMS
        {0x00E2, {}},                                                      // INTERFACEEND
        {0x005C, WriteAccess(kUserName)},                                  // WRITEACCESS
        {0x0042, Hex("b0 04")},                                            // CODEPAGE: UTF-16
        {0x0161, Hex("00 00")},                                            // DSF
        {0x01C0, {}},                                                      // EXCEL9FILE
        {0x013D, Hex("01 00")},                                            // TABID: {1}
        {0x009C, Hex("0e 00")},                                            // FNGROUPCOUNT: 14
        {0x0019, Hex("00 00")},                                            // WINDOWPROTECT
        {0x0012, Hex("00 00")},                                            // PROTECT
        {0x0013, Hex("00 00")},                                            // PASSWORD: none
        {0x01AF, Hex("00 00")},                                            // PROT4REV
        {0x01BC, Hex("00 00")},                                            // PROT4REVPASS
        {0x003D, Hex("68 01 f0 00 5c 3a be 23 38 00 00 00 00 00 01 00 58 02")},  // WINDOW1
        {0x0040, Hex("00 00")},                                            // BACKUP
        {0x008D, Hex("00 00")},                                            // HIDEOBJ: show all
        {0x0022, Hex("00 00")},                                            // DATE1904: 1900 dates
        {0x000E, Hex("01 00")},                                            // PRECISION: full
        {0x01B7, Hex("00 00")},                                            // REFRESHALL
        {0x00DA, Hex("00 00")},                                            // BOOKBOOL
        {0x0031, Hex(kArialFont)},                                         // FONT 0: Arial 10 pt
        {0x0031, Hex(kArialFont)},                                         // FONT 1
        {0x0031, Hex(kArialFont)},                                         // FONT 2
        {0x0031, Hex(kArialFont)},                                         // FONT 3
        {0x041E, Format(5, R"("$U"\ #,##0;"$U"\ \-#,##0)")},
        {0x041E, Format(6, R"("$U"\ #,##0;[Red]"$U"\ \-#,##0)")},
        {0x041E, Format(7, R"("$U"\ #,##0.00;"$U"\ \-#,##0.00)")},
        {0x041E, Format(8, R"("$U"\ #,##0.00;[Red]"$U"\ \-#,##0.00)")},
        {0x041E, Format(42, R"(_ "$U"\ * #,##0_ ;_ "$U"\ * \-#,##0_ ;_ "$U"\ * "-"_ ;_ @_ )")},
        {0x041E, Format(41, R"(_ * #,##0_ ;_ * \-#,##0_ ;_ * "-"_ ;_ @_ )")},
        {0x041E, Format(44, R"(_ "$U"\ * #,##0.00_ ;_ "$U"\ * \-#,##0.00_ ;_ "$U"\ * "-"??_ ;_ @_ )")},
        {0x041E, Format(43, R"(_ * #,##0.00_ ;_ * \-#,##0.00_ ;_ * "-"??_ ;_ @_ )")},
        {0x00E0, Hex("00 00 00 00 f5 ff 20 00 00 00 00 00 00 00 00 00 00 00 c0 20")},  // XF 0: Normal style
        {0x00E0, Hex(kStyleXfFont1)},                                      // XF 1
        {0x00E0, Hex(kStyleXfFont1)},                                      // XF 2
        {0x00E0, Hex(kStyleXfFont2)},                                      // XF 3
        {0x00E0, Hex(kStyleXfFont2)},                                      // XF 4
        {0x00E0, Hex(kStyleXfFont0)},                                      // XF 5
        {0x00E0, Hex(kStyleXfFont0)},                                      // XF 6
        {0x00E0, Hex(kStyleXfFont0)},                                      // XF 7
        {0x00E0, Hex(kStyleXfFont0)},                                      // XF 8
        {0x00E0, Hex(kStyleXfFont0)},                                      // XF 9
        {0x00E0, Hex(kStyleXfFont0)},                                      // XF 10
        {0x00E0, Hex(kStyleXfFont0)},                                      // XF 11
        {0x00E0, Hex(kStyleXfFont0)},                                      // XF 12
        {0x00E0, Hex(kStyleXfFont0)},                                      // XF 13
        {0x00E0, Hex(kStyleXfFont0)},                                      // XF 14
        {0x00E0, Hex("00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 c0 20")},  // XF 15: default cell XF
        {0x00E0, Hex("01 00 2b 00 f5 ff 20 00 00 f8 00 00 00 00 00 00 00 00 c0 20")},  // XF 16: Comma style
        {0x00E0, Hex("01 00 29 00 f5 ff 20 00 00 f8 00 00 00 00 00 00 00 00 c0 20")},  // XF 17: Comma [0]
        {0x00E0, Hex("01 00 2c 00 f5 ff 20 00 00 f8 00 00 00 00 00 00 00 00 c0 20")},  // XF 18: Currency
        {0x00E0, Hex("01 00 2a 00 f5 ff 20 00 00 f8 00 00 00 00 00 00 00 00 c0 20")},  // XF 19: Currency [0]
        {0x00E0, Hex("01 00 09 00 f5 ff 20 00 00 f8 00 00 00 00 00 00 00 00 c0 20")},  // XF 20: Percent
        {0x0293, Hex("10 80 03 ff")},                                      // STYLE: XF 16, built-in Comma
        {0x0293, Hex("11 80 06 ff")},                                      // STYLE: XF 17, Comma [0]
        {0x0293, Hex("12 80 04 ff")},                                      // STYLE: XF 18, Currency
        {0x0293, Hex("13 80 07 ff")},                                      // STYLE: XF 19, Currency [0]
        {0x0293, Hex("00 80 00 ff")},                                      // STYLE: XF 0, Normal
        {0x0293, Hex("14 80 05 ff")},                                      // STYLE: XF 20, Percent
        {0x0160, Hex("00 00")},                                            // USESELFS
        {0x0085, Hex("a1 05 00 00 00 00 06 00 53 68 65 65 74 31")},        // BOUNDSHEET: BOF at 1441, "Sheet1"
        {0x008C, Hex("01 00 56 02")},                                      // COUNTRY
        {0x01C1, Hex("c1 01 00 00 22 be 01 00")},                          // RECALCID
        {0x00FC, Hex("00 00 00 00 00 00 00 00")},                          // SST: no strings
        {0x00FF, Hex("08 00")},                                            // EXTSST: 8 strings per bucket
        {0x0863, Hex("63 08 00 00 00 00 00 00 00 00 00 00 15 00 00 00 00 00 00 00 98")},  // BOOKEXT
        {0x000A, {}},                                                      // EOF
        // Worksheet "Sheet1", at stream offset 1441.
        {0x0809, Hex("00 06 10 00 38 13 cd 07 c1 c0 00 00 06 03 00 00")},  // BOF: worksheet
        {0x020B, Hex("00 00 00 00 00 00 00 00 00 00 00 00 59 06 00 00")},  // INDEX: DEFCOLWIDTH at 1625
        {0x000D, Hex("01 00")},                                            // CALCMODE: automatic
        {0x000C, Hex("64 00")},                                            // CALCCOUNT: 100
        {0x000F, Hex("01 00")},                                            // REFMODE: A1
        {0x0011, Hex("00 00")},                                            // ITERATION
        {0x0010, Hex("fc a9 f1 d2 4d 62 50 3f")},                          // DELTA: 0.001
        {0x005F, Hex("01 00")},                                            // SAVERECALC
        {0x002A, Hex("00 00")},                                            // PRINTHEADERS
        {0x002B, Hex("00 00")},                                            // PRINTGRIDLINES
        {0x0082, Hex("01 00")},                                            // GRIDSET
        {0x0080, Hex("00 00 00 00 00 00 00 00")},                          // GUTS
        {0x0225, Hex("00 00 ff 00")},                                      // DEFAULTROWHEIGHT: 255
        {0x0081, Hex("c1 04")},                                            // WSBOOL
        {0x0014, {}},                                                      // HEADER: empty
        {0x0015, {}},                                                      // FOOTER: empty
        {0x0083, Hex("00 00")},                                            // HCENTER
        {0x0084, Hex("00 00")},                                            // VCENTER
        {0x00A1, Hex("00 00 ff 00 01 00 01 00 01 00 04 00 00 00 00 00 00 00 00 00 00 00 e0 3f "
                     "00 00 00 00 00 00 e0 3f 00 00")},                    // SETUP
        {0x0055, Hex("08 00")},                                            // DEFCOLWIDTH: 8
        {0x0200, Hex("00 00 00 00 00 00 00 00 00 00 00 00 00 00")},        // DIMENSIONS: empty sheet
        {0x023E, Hex("b6 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00")},  // WINDOW2
        {0x001D, Hex("03 00 00 00 00 00 00 01 00 00 00 00 00 00 00")},     // SELECTION: A1
        {0x00EF, Hex("00 00 37 00 00 00")},                                // PHONETICINFO
        {0x000A, {}},                                                      // EOF
    };
}

std::vector<std::uint8_t> WorkbookStream() {
    TByteWriter w;
    for (const TRecord& record : WorkbookRecords()) {
        w.U16(record.Id).U16(static_cast<std::uint16_t>(record.Data.size())).Raw(record.Data);
    }
    w.Zeros(kStreamSize - w.Bytes.size());
    return w.Bytes;
}

// ---------------------------------------------------------------------------------------------
// Property-set streams: header, one section of (id, offset) pairs and typed values, zeros to 4096.

constexpr std::uint32_t VT_I2 = 0x0002;
constexpr std::uint32_t VT_I4 = 0x0003;
constexpr std::uint32_t VT_BOOL = 0x000B;
constexpr std::uint32_t VT_LPSTR = 0x001E;
constexpr std::uint32_t VT_FILETIME = 0x0040;
constexpr std::uint32_t VT_VECTOR = 0x1000;
constexpr std::uint32_t VT_VARIANT = 0x000C;

struct TProperty {
    std::uint32_t Id;
    std::vector<std::uint8_t> Value;  // type, then the value as stored
};

std::vector<std::uint8_t> CodePage(std::uint16_t cp) { return TByteWriter().U32(VT_I2).U16(cp).U16(0).Bytes; }
std::vector<std::uint8_t> Int32(std::uint32_t v) { return TByteWriter().U32(VT_I4).U32(v).Bytes; }
std::vector<std::uint8_t> Bool(bool v) { return TByteWriter().U32(VT_BOOL).U16(v ? 0xFFFF : 0).U16(0).Bytes; }
std::vector<std::uint8_t> FileTime(std::uint64_t t) { return TByteWriter().U32(VT_FILETIME).U64(t).Bytes; }

// An 8-bit string with its terminating zero, its byte count padded to a multiple of 4.
std::vector<std::uint8_t> ShortText(std::string_view s) {
    const std::size_t count = (s.size() + 1 + 3) / 4 * 4;
    return TByteWriter().U32(VT_LPSTR).U32(static_cast<std::uint32_t>(count)).Text(s).Zeros(count - s.size()).Bytes;
}

std::vector<std::uint8_t> PropertySet(const std::array<std::uint8_t, 16>& fmtid, const std::vector<TProperty>& properties,
                                      std::size_t trailingZeros) {
    const std::size_t sectionStart = 48;
    std::size_t sectionSize = 8 + 8 * properties.size() + trailingZeros;
    for (const TProperty& p : properties) sectionSize += p.Value.size();

    TByteWriter w;
    w.U16(0xFFFE).U16(0).U32(0x00020205).Zeros(16).U32(1);  // byte order, version, OS version, CLSID, 1 section
    w.Raw({fmtid.begin(), fmtid.end()}).U32(sectionStart);
    w.U32(static_cast<std::uint32_t>(sectionSize)).U32(static_cast<std::uint32_t>(properties.size()));
    std::size_t offset = 8 + 8 * properties.size();
    for (const TProperty& p : properties) {
        w.U32(p.Id).U32(static_cast<std::uint32_t>(offset));
        offset += p.Value.size();
    }
    for (const TProperty& p : properties) w.Raw(p.Value);
    w.Zeros(trailingZeros);
    w.Zeros(kStreamSize - w.Bytes.size());
    return w.Bytes;
}

constexpr std::string_view kAuthor = "K";
constexpr std::string_view kCompany = "V";

std::vector<std::uint8_t> SummaryInformation() {
    // {F29F85E0-4FF9-1068-AB91-08002B27B3D9}
    const std::array<std::uint8_t, 16> fmtid = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                                0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    return PropertySet(fmtid,
                       {
                           {1, CodePage(1252)},
                           {4, ShortText(kAuthor)},                // author
                           {8, ShortText(kAuthor)},                // last saved by
                           {18, ShortText("Microsoft Excel")},     // application name
                           {12, FileTime(0x01C36CB9E304D480)},     // created 2003-08-27 16:40:13 UTC
                           {13, FileTime(0x01C36CBA0D569200)},     // last saved 2003-08-27 16:41:24 UTC
                           {19, Int32(0)},                         // document security
                       },
                       0);
}

std::vector<std::uint8_t> DocumentSummaryInformation() {
    // {D5CDD502-2E9C-101B-9397-08002B2CF9AE}
    const std::array<std::uint8_t, 16> fmtid = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
    // Document parts: a vector of one string, its byte count unpadded, so the next value starts unaligned.
    const auto parts = TByteWriter().U32(VT_VECTOR | VT_LPSTR).U32(1).U32(7).Text("Sheet1").U8(0).Bytes;
    // Heading pairs: ("Worksheets", 1).
    const auto headings = TByteWriter()
                              .U32(VT_VECTOR | VT_VARIANT).U32(2)
                              .U32(VT_LPSTR).U32(11).Text("Worksheets").U8(0)
                              .U32(VT_I4).U32(1)
                              .Bytes;
    return PropertySet(fmtid,
                       {
                           {1, CodePage(1252)},
                           {15, ShortText(kCompany)},   // company
                           {23, Int32(0x000B1338)},     // application version 11, build 4920
                           {11, Bool(false)},           // scale
                           {16, Bool(false)},           // links dirty
                           {19, Bool(false)},           // shared document
                           {22, Bool(false)},           // hyperlinks changed
                           {13, parts},                 // document parts
                           {12, headings},              // heading pairs
                       },
                       2);
}

// ---------------------------------------------------------------------------------------------
// The compound file.

struct TDirEntry {
    std::u16string_view Name;
    std::uint8_t Type;   // 5 root, 2 stream
    std::uint32_t Left, Right, Child;
    std::array<std::uint8_t, 16> Clsid;
    std::uint64_t ModificationTime;  // FILETIME
    std::uint32_t Start;
    std::uint32_t Size;
};

constexpr std::uint8_t kRoot = 5;
constexpr std::uint8_t kStream = 2;
constexpr std::uint8_t kBlack = 1;

std::vector<std::uint8_t> DirectorySector() {
    // {00020820-0000-0000-C000-000000000046}, the workbook class.
    const std::array<std::uint8_t, 16> workbookClass = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    const std::array<TDirEntry, 4> entries = {{
        {u"Root Entry", kRoot, kNoEntry, kNoEntry, 2, workbookClass, 128607186161560000, kEndOfChain, 0},
        {u"Workbook", kStream, kNoEntry, kNoEntry, kNoEntry, {}, 0, 0, 4096},
        {u"\u0005SummaryInformation", kStream, 1, 3, kNoEntry, {}, 0, 8, 4096},
        {u"\u0005DocumentSummaryInformation", kStream, kNoEntry, kNoEntry, kNoEntry, {}, 0, 16, 4096},
    }};
    TByteWriter w;
    for (const TDirEntry& e : entries) {
        for (const char16_t c : e.Name) w.U16(c);
        w.Zeros(64 - 2 * e.Name.size());
        w.U16(static_cast<std::uint16_t>(2 * e.Name.size() + 2)).U8(e.Type).U8(kBlack);
        w.U32(e.Left).U32(e.Right).U32(e.Child).Raw({e.Clsid.begin(), e.Clsid.end()});
        w.U32(0).U64(0).U64(e.ModificationTime);  // state bits, creation time, modification time
        w.U32(e.Start).U32(e.Size).U32(0);
    }
    return w.Bytes;
}

}  // namespace

std::vector<std::uint8_t> BuildEmptyWorkbook() {
    TByteWriter w;
    // Header.
    w.Raw({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}).Zeros(16);
    w.U16(0x003E).U16(3).U16(0xFFFE).U16(9).U16(6).Zeros(6);  // versions, byte order, sector shifts
    w.U32(0);            // directory sectors (not counted in version 3)
    w.U32(1);            // FAT sectors
    w.U32(25);           // first directory sector
    w.U32(0);            // transaction signature
    w.U32(4096);         // mini stream cutoff
    w.U32(kEndOfChain);  // no mini FAT
    w.U32(0);
    w.U32(kEndOfChain);  // no DIFAT sectors
    w.U32(0);
    w.U32(24);           // DIFAT: the one FAT sector
    for (int i = 1; i < 109; ++i) w.U32(kFreeSect);

    w.Raw(WorkbookStream()).Raw(SummaryInformation()).Raw(DocumentSummaryInformation());

    // FAT: three chains of 8 sectors, the FAT sector itself, the directory's one-sector chain.
    for (std::uint32_t stream = 0; stream < 3; ++stream) {
        for (std::uint32_t i = 1; i < 8; ++i) w.U32(stream * 8 + i);
        w.U32(kEndOfChain);
    }
    w.U32(kFatSect).U32(kEndOfChain);
    for (int i = 26; i < 128; ++i) w.U32(kFreeSect);

    w.Raw(DirectorySector());
    return w.Bytes;
}

}  // namespace kalo::resources

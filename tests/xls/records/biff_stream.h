#pragma once
// Test helpers for record-level tests: write through a real compound file and read the "Workbook"
// stream back, open hand-made BIFF8 bytes as a workbook stream, and split bytes into records.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "base/little_endian.h"
#include "ole2/memory_stream.h"
#include "ole2/ole2_file.h"
#include "resources/resources.h"

namespace kalo::xls::biff {

using TBytes = std::vector<std::uint8_t>;

struct TRec {
    std::uint16_t Id = 0;
    TBytes Data;
};

// The records of a stream, up to its end or to a zero id (the padding after the last record).
inline std::vector<TRec> ParseRecords(const TBytes& aBytes) {
    std::vector<TRec> records;
    std::size_t pos = 0;
    while (pos + 4 <= aBytes.size()) {
        const std::uint16_t id = get_u16(aBytes.data(), pos);
        const std::uint16_t size = get_u16(aBytes.data(), pos + 2);
        if (id == 0) break;
        if (pos + 4 + size > aBytes.size()) break;
        records.push_back(TRec{id, TBytes(aBytes.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                                          aBytes.begin() + static_cast<std::ptrdiff_t>(pos + 4 + size))});
        pos += 4 + size;
    }
    return records;
}

inline std::vector<std::uint16_t> Ids(const std::vector<TRec>& aRecords) {
    std::vector<std::uint16_t> ids;
    for (const TRec& r : aRecords) ids.push_back(r.Id);
    return ids;
}

// One record: header and data.
inline TBytes Rec(std::uint16_t aId, const TBytes& aData = {}) {
    TBytes bytes(4);
    put_u16(bytes.data(), 0, aId);
    put_u16(bytes.data(), 2, static_cast<std::uint16_t>(aData.size()));
    bytes.insert(bytes.end(), aData.begin(), aData.end());
    return bytes;
}

inline TBytes Concat(std::initializer_list<TBytes> aParts) {
    TBytes bytes;
    for (const TBytes& p : aParts) bytes.insert(bytes.end(), p.begin(), p.end());
    return bytes;
}

inline TBytes U16(std::uint16_t aValue) { return TBytes{static_cast<std::uint8_t>(aValue), static_cast<std::uint8_t>(aValue >> 8)}; }

inline TBytes Words(std::initializer_list<std::uint16_t> aValues) {
    TBytes bytes;
    for (std::uint16_t v : aValues) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return bytes;
}

// A BOF record of the given substream type (the template's build fields).
inline TBytes Bof(std::uint16_t aType, std::uint16_t aVersion = 0x0600) {
    TBytes data = Words({aVersion, aType, 0x1338, 0x07CD});
    const TBytes rest{0xC1, 0xC0, 0x00, 0x00, 0x06, 0x03, 0x00, 0x00};
    data.insert(data.end(), rest.begin(), rest.end());
    return Rec(0x0809, data);
}

inline TBytes Eof() { return Rec(0x000A); }

// The drawing object of an embedded chart: MSODRAWING, then an OBJ of kind chart.
inline TBytes ChartDrawingObject() {
    return Concat({Rec(0x00EC, TBytes(24, 0x0F)), Rec(0x005D, Words({0x15, 18, 5, 1, 0x6011, 0, 0, 0, 0}))});
}

// The chart's own substream, as it follows its drawing object: a HEADER, a FONTX, a record continued,
// cached series values (a NUMBER) and an inner substream of its own, none of them the sheet's.
inline TBytes EmbeddedChart() {
    return Concat({Bof(0x0020), Rec(0x0014, TBytes{5, 0, 0, 'C', 'h', 'a', 'r', 't'}), Rec(0x1033),
                   Rec(0x1060, Words({5})), Rec(0x1051, TBytes(12, 7)), Rec(0x003C, TBytes{1, 2, 3}),
                   Rec(0x0203, Words({0, 0, 15, 0, 0, 0, 0x4000})), Bof(0x0020), Rec(0x1034), Eof(), Rec(0x1034),
                   Eof()});
}

// Runs aWrite on a copy of the template container prepared for a new "Workbook" stream and returns
// the bytes written to that stream (read back through a second container, as any reader would).
inline TBytes WrittenStream(const std::function<void(ole2::TOle2File&)>& aWrite) {
    ole2::TMemoryStream source(resources::FindResource("EMPTYWORKBOOK"));
    ole2::TMemoryStream target;
    std::int64_t written = 0;
    {
        ole2::TOle2File file(source);
        file.PrepareForWrite(target, u"Workbook");
        aWrite(file);
        written = file.Position();
        file.Close();
    }
    target.Seek(0);
    ole2::TOle2File reader(target);
    reader.SelectStream(u"Workbook");
    TBytes bytes(static_cast<std::size_t>(written));
    if (written > 0) reader.ReadMem(bytes.data(), bytes.size());
    return bytes;
}

// A compound file whose "Workbook" stream holds aBytes, opened and positioned at the stream's start.
class TWorkbookStream {
public:
    explicit TWorkbookStream(const TBytes& aBytes) {
        ole2::TMemoryStream source(resources::FindResource("EMPTYWORKBOOK"));
        {
            ole2::TOle2File file(source);
            file.PrepareForWrite(FMemory, u"Workbook");
            if (!aBytes.empty()) file.WriteMem(aBytes.data(), aBytes.size());
            file.Close();
        }
        FMemory.Seek(0);
        FFile = std::make_unique<ole2::TOle2File>(FMemory);
        FFile->SelectStream(u"Workbook");
    }
    ole2::TOle2File& File() { return *FFile; }

private:
    ole2::TMemoryStream FMemory;
    std::unique_ptr<ole2::TOle2File> FFile;
};

// The template's "Workbook" stream as shipped.
inline TBytes TemplateWorkbookStream() {
    ole2::TMemoryStream source(resources::FindResource("EMPTYWORKBOOK"));
    ole2::TOle2File file(source);
    file.SelectStream(u"Workbook");
    TBytes bytes(static_cast<std::size_t>(file.Length()));
    file.ReadMem(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace kalo::xls::biff

#include "xls/file_kind.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/little_endian.h"
#include "kalo/container_entries.h"
#include "kalo/engine_error.h"
#include "kalo/stream.h"
#include "kalo/workbook_records.h"

namespace kalo::xls {

namespace {

using msg::TFileKind;

constexpr std::uint8_t kCompoundSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// The compound file header: OFFSET / SIZE / MEANING
//   0x1E  2    sector shift: 9 (512-byte sectors) or 12 (4096)
//   0x2C  4    number of FAT sectors
//   0x30  4    first sector of the directory
//   0x4C  436  the first 109 FAT sector numbers
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kSectorShiftOfs = 0x1E;
constexpr std::size_t kFatCountOfs = 0x2C;
constexpr std::size_t kDirectoryStartOfs = 0x30;
constexpr std::size_t kHeaderFatOfs = 0x4C;
constexpr std::uint32_t kHeaderFatEntries = 109;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFF9;  // above it: free, end of chain and other marks
constexpr std::uint64_t kSectorSize = 512;
// Enough of the file's start to tell a text or a zip archive by.
constexpr std::size_t kHeadSize = 8192;
constexpr std::uint16_t kBiff8Version = 0x0600;
constexpr std::uint16_t kIdFilePass = 0x002F;

bool Contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return out;
}

// Text with no control characters but tab, CR, LF and form feed, and valid UTF-8 but perhaps a
// character cut at the end of what was read.
bool IsText(std::span<const std::uint8_t> head) {
    for (std::size_t i = 0; i < head.size();) {
        const std::uint8_t c = head[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') return false;
            ++i;
            continue;
        }
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (length == 0 || c > 0xF4) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= head.size()) return true;
            if ((head[i + k] & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// Whether the sectors the header names (the directory's first, the FAT's first 109) lie within the file.
bool HeaderSectorsPresent(std::span<const std::uint8_t> head, std::uint64_t size) {
    const std::uint16_t shift = get_u16(head.data(), kSectorShiftOfs);
    if (shift != 9 && shift != 12) return true;  // not a header this test can read: the load's error says more
    const auto present = [&](std::uint32_t sector) {
        return sector > kLastRegularSector || (std::uint64_t{sector} + 2) << shift <= size;
    };
    if (!present(get_u32(head.data(), kDirectoryStartOfs))) return false;
    const std::uint32_t fatSectors = std::min(get_u32(head.data(), kFatCountOfs), kHeaderFatEntries);
    for (std::uint32_t i = 0; i < fatSectors; ++i)
        if (!present(get_u32(head.data(), kHeaderFatOfs + 4 * std::size_t{i}))) return false;
    return true;
}

// Stops the walk over the records once they have told what they can.
struct TEnough {};

// What the file is when its first bytes (aHead, of a file of aSize bytes) show plainly that it is no
// compound file, or a compound file cut short of what its header names; none for a compound file that
// looks whole, which only reading it tells more of.
std::optional<TFileKind> SniffFileKind(std::span<const std::uint8_t> aHead, std::uint64_t aSize) {
    if (aSize == 0) return TFileKind::Empty;
    if (aHead.size() >= sizeof kCompoundSignature &&
        std::equal(std::begin(kCompoundSignature), std::end(kCompoundSignature), aHead.begin())) {
        if (aSize < kHeaderSize || aHead.size() < kHeaderSize) return TFileKind::CutHeader;
        if (!HeaderSectorsPresent(aHead, aSize)) return TFileKind::CutContainer;
        return std::nullopt;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(aHead.data()), aHead.size());
    if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06")) {
        if (Contains(bytes, "opendocument.spreadsheet")) return TFileKind::Ods;
        if (Contains(bytes, "xl/") || Contains(bytes, "[Content_Types].xml")) return TFileKind::Xlsx;
        return TFileKind::Zip;
    }
    // Workbooks of Excel 2.x to 4.0 are a bare record stream, first a BOF (0x0009, 0x0209, 0x0409).
    if (aHead.size() >= 4 && aHead[0] == 0x09 && aHead[3] == 0 && aHead[2] >= 4) {
        if (aHead[1] == 0x00 || aHead[1] == 0x02 || aHead[1] == 0x04) return TFileKind::Biff2To4;
        if (aHead[1] == 0x08) return TFileKind::BareWorkbookStream;
    }
    std::string_view text = bytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    const std::string lowered = Lowered(text.substr(start == std::string_view::npos ? text.size() : start));
    if (lowered.starts_with("<?xml")) {
        if (Contains(lowered, "urn:schemas-microsoft-com:office:spreadsheet") || Contains(lowered, "<workbook"))
            return TFileKind::XmlSpreadsheet;
        if (Contains(lowered, "<html")) return TFileKind::Html;
        return TFileKind::Xml;
    }
    if (lowered.starts_with("<!doctype html") || lowered.starts_with("<html") || lowered.starts_with("<table") ||
        (lowered.starts_with("<") && Contains(lowered, "<html")))
        return TFileKind::Html;
    if (IsText(aHead)) return TFileKind::Text;
    return TFileKind::NoCompoundFile;
}

// Why the compound file that starts at the stream's current position is no workbook the engine reads,
// when its directory or its workbook stream shows it.
std::optional<TFileKind> DiagnoseCompoundFile(TStream& aFile) {
    const std::int64_t start = aFile.Position();
    const std::int64_t size = aFile.Size() - start;
    const bool wholeSectors = size % static_cast<std::int64_t>(kSectorSize) == 0;
    bool hasWorkbook = false, hasBook = false, hasWord = false, hasEncryptedPackage = false;
    try {
        for (const TContainerEntry& entry : ReadContainerEntries(aFile)) {
            if (entry.Type != TContainerEntryType::Stream) continue;
            const std::u16string& name = entry.Name;
            hasWorkbook = hasWorkbook || name == u"Workbook" || name == u"WORKBOOK" || name == u"workbook";
            hasBook = hasBook || name == u"Book";
            hasWord = hasWord || name == u"WordDocument";
            hasEncryptedPackage = hasEncryptedPackage || name == u"EncryptedPackage";
        }
    } catch (const EEngineError&) {
        if (!wholeSectors) return TFileKind::CutSector;
        return std::nullopt;
    }
    if (!hasWorkbook) {
        if (hasEncryptedPackage) return TFileKind::EncryptedXlsx;
        if (hasBook) return TFileKind::Biff5;
        if (hasWord) return TFileKind::WordDocument;
        return TFileKind::NoWorkbookStream;
    }
    std::optional<TFileKind> found;
    bool first = true;
    bool startsWithBof = false;
    try {
        aFile.Seek(start);
        ReadWorkbookRecords(aFile, [&](const TWorkbookRecord& record, std::span<const std::uint8_t> data) {
            if (first) {
                first = false;
                startsWithBof = record.Id == kRecordIdBof;
                // Not a stream of records at all: what it holds, the load's error says.
                if (!startsWithBof) throw TEnough{};
                if (data.size() >= 2 && get_u16(data.data(), 0) != kBiff8Version) {
                    found = TFileKind::Biff5;
                    throw TEnough{};
                }
            }
            if (record.Id == kIdFilePass) {
                found = TFileKind::Encrypted;
                throw TEnough{};
            }
        });
    } catch (const TEnough&) {
        // The records told what they could.
    } catch (const EEngineError&) {
        if (startsWithBof) return TFileKind::CutRecords;
        if (!wholeSectors) return TFileKind::CutSector;
    }
    return found;
}

}  // namespace

std::optional<TFileKind> DiagnoseStream(TStream& aStream, std::int64_t aStart) {
    try {
        const std::int64_t size = aStream.Size() - aStart;
        if (size < 0) return std::nullopt;
        std::vector<std::uint8_t> head(std::min<std::uint64_t>(kHeadSize, static_cast<std::uint64_t>(size)));
        aStream.Seek(aStart);
        head.resize(aStream.Read(head.data(), head.size()));
        if (const auto kind = SniffFileKind(head, static_cast<std::uint64_t>(size))) return kind;
        aStream.Seek(aStart);
        return DiagnoseCompoundFile(aStream);
    } catch (const EEngineError&) {
        return std::nullopt;
    }
}

std::optional<TFileKind> DiagnoseFile(const std::filesystem::path& aPath, TStream& aFile) {
    std::error_code error;
    if (std::filesystem::is_directory(aPath, error)) return TFileKind::Folder;
    return DiagnoseStream(aFile, 0);
}

}  // namespace kalo::xls

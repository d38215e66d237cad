#include "file_kind.h"

#include <algorithm>
#include <string_view>

#include "kalo/container_entries.h"
#include "kalo/engine_error.h"
#include "kalo/workbook_records.h"

namespace kalo::xlstool {

namespace {

constexpr std::uint8_t kCompoundSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint64_t kSectorSize = 512;
constexpr std::uint16_t kBiff8Version = 0x0600;
constexpr std::uint16_t kIdFilePass = 0x002F;

const std::string kNot = ", not an Excel 97-2003 workbook";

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

}  // namespace

std::optional<std::string> SniffFileKind(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
    if (fileSize == 0) return "an empty file" + kNot;
    if (head.size() >= sizeof kCompoundSignature &&
        std::equal(std::begin(kCompoundSignature), std::end(kCompoundSignature), head.begin())) {
        if (fileSize < kSectorSize) return "a cut file: a compound file that ends inside its header";
        return std::nullopt;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(head.data()), head.size());
    if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06")) {
        if (Contains(bytes, "opendocument.spreadsheet")) return "an OpenDocument spreadsheet (.ods)" + kNot;
        if (Contains(bytes, "xl/") || Contains(bytes, "[Content_Types].xml"))
            return "an Office Open XML workbook (.xlsx), a zip archive" + kNot;
        return "a zip archive" + kNot;
    }
    // Workbooks of Excel 2.x to 4.0 are a bare record stream, first a BOF (0x0009, 0x0209, 0x0409).
    if (head.size() >= 4 && head[0] == 0x09 && head[3] == 0 && head[2] >= 4) {
        if (head[1] == 0x00 || head[1] == 0x02 || head[1] == 0x04)
            return "a workbook of Excel 2.x to 4.0 (BIFF2 to BIFF4), older than Excel 97-2003";
        if (head[1] == 0x08) return "a bare workbook stream without its compound file" + kNot;
    }
    std::string_view text = bytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    const std::string lowered = Lowered(text.substr(start == std::string_view::npos ? text.size() : start));
    if (lowered.starts_with("<?xml")) {
        if (Contains(lowered, "urn:schemas-microsoft-com:office:spreadsheet") || Contains(lowered, "<workbook"))
            return "an XML Spreadsheet 2003 file" + kNot;
        if (Contains(lowered, "<html")) return "an HTML file" + kNot;
        return "an XML file" + kNot;
    }
    if (lowered.starts_with("<!doctype html") || lowered.starts_with("<html") || lowered.starts_with("<table") ||
        (lowered.starts_with("<") && Contains(lowered, "<html")))
        return "an HTML file" + kNot;
    if (IsText(head)) return "a plain text file (CSV or other delimited text)" + kNot;
    return "not an Excel 97-2003 workbook (no compound file)";
}

std::optional<std::string> DiagnoseCompoundFile(TStream& file) {
    const std::int64_t start = file.Position();
    const std::int64_t size = file.Size() - start;
    bool hasWorkbook = false, hasBook = false, hasWord = false, hasEncryptedPackage = false;
    try {
        for (const xls::TContainerEntry& entry : xls::ReadContainerEntries(file)) {
            if (entry.Type != xls::TContainerEntryType::Stream) continue;
            const std::u16string& name = entry.Name;
            hasWorkbook = hasWorkbook || name == u"Workbook" || name == u"WORKBOOK" || name == u"workbook";
            hasBook = hasBook || name == u"Book";
            hasWord = hasWord || name == u"WordDocument";
            hasEncryptedPackage = hasEncryptedPackage || name == u"EncryptedPackage";
        }
    } catch (const EEngineError&) {
        if (size % static_cast<std::int64_t>(kSectorSize) != 0) return "a cut file: the compound file ends inside a sector";
        return std::nullopt;
    }
    if (!hasWorkbook) {
        if (hasEncryptedPackage) return "an encrypted Office Open XML workbook (.xlsx)" + kNot;
        if (hasBook) return "a workbook of Excel 5.0/95 (BIFF5), older than Excel 97-2003";
        if (hasWord) return "a Word document" + kNot;
        return "a compound file without a workbook stream" + kNot;
    }
    std::optional<std::string> found;
    try {
        file.Seek(start);
        bool first = true;
        xls::ReadWorkbookRecords(file, [&](const xls::TWorkbookRecord& record, std::span<const std::uint8_t> data) {
            if (found) return;
            if (first && record.Id == xls::kRecordIdBof && data.size() >= 2 && (data[0] | data[1] << 8) != kBiff8Version)
                found = "a workbook of Excel 5.0/95 (BIFF5), older than Excel 97-2003";
            if (record.Id == kIdFilePass) found = "an encrypted workbook (FILEPASS): it needs its password to be read";
            first = false;
        });
    } catch (const EEngineError&) {
        if (!found) found = "a cut file: its workbook stream ends inside a record";
    }
    return found;
}

}  // namespace kalo::xlstool

/*
 * Lists a workbook stream's records, or a compound file's directory entries, as text appended to
 * the caller's string. DumpRecords goes through the records twice from one starting position: the
 * first pass gathers sheet names by the offset of the substream they belong to, the second writes
 * the lines and looks those names up. DumpContainer reads the whole directory first, since
 * building a path means following parent links between entries.
 */
#include "records_dump.h"

#include <algorithm>
#include <map>

#include "kalo/container_entries.h"
#include "kalo/utf_text.h"
#include "kalo/workbook_records.h"
#include "record_names.h"

namespace kalo::xlstool {

namespace {

constexpr std::uint16_t kIdBoundSheet = 0x0085;

// Reads little-endian. The span does not check its index, so the caller must know that at + 1 lies
// within data.
std::uint16_t U16(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

std::string SubstreamKind(std::uint16_t type) {
    switch (type) {
        case 0x0005: return "globals";
        case 0x0006: return "Visual Basic module";
        case 0x0010: return "worksheet";
        case 0x0020: return "chart";
        case 0x0040: return "macro sheet";
        case 0x0100: return "workspace";
        default: return "substream of type " + std::to_string(type);
    }
}

// A BOUNDSHEET's sheet name: its length in characters, a flags byte (bit 0: two bytes a character),
// then the characters.
std::string BoundSheetName(std::span<const std::uint8_t> data) {
    // The length stands at byte 6 and the flags at byte 7, so shorter data has no name to read and
    // gives an empty one.
    if (data.size() < 8) return {};
    const std::size_t count = data[6];
    const bool wide = (data[7] & 1) != 0;
    std::u16string name;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 8 + (wide ? 2 * i : i);
        // A length that runs past the data ends the name at the last whole character. With 11
        // bytes, two-byte characters and a length of 2, the first takes bytes 8 and 9; the second
        // would need bytes 10 and 11, so the loop stops.
        if (at + (wide ? 2 : 1) > data.size()) break;
        name += wide ? static_cast<char16_t>(U16(data, at)) : static_cast<char16_t>(data[at]);
    }
    return Utf16ToUtf8(name);
}

// Control characters (the \5 of "\5SummaryInformation") as \N.
std::string Shown(std::u16string_view name) {
    std::string out;
    for (const char16_t c : name) {
        if (c < 0x20) out += "\\" + std::to_string(static_cast<int>(c));
        else AppendUtf16AsUtf8(out, std::u16string_view(&c, 1));
    }
    return out;
}

void AppendHex(std::string& out, std::span<const std::uint8_t> data, const std::string& indent) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // Room for a 64-bit offset in hexadecimal (16 digits), the colon and the terminator; offsets
    // above ffff simply widen the field.
    char field[24];
    for (std::size_t line = 0; line < data.size(); line += 16) {
        std::snprintf(field, sizeof field, "%04zx:", line);
        out += indent + "      " + field;
        for (std::size_t i = line; i < std::min(line + 16, data.size()); ++i) {
            out += ' ';
            out += kDigits[data[i] >> 4];
            out += kDigits[data[i] & 0xF];
        }
        out += '\n';
    }
}

}  // namespace

void DumpRecords(TStream& file, bool hex, std::string& out) {
    const std::int64_t start = file.Position();
    // Sheet names by the stream position of their BOF, from the globals' BOUNDSHEET records.
    std::map<std::int64_t, std::pair<int, std::string>> sheets;
    int sheetCount = 0;
    std::int64_t end = 0;
    const auto visit = [&](const xls::TWorkbookRecord& record, std::span<const std::uint8_t> data) {
        // The 4 bytes are the record's header, its id and size. After the pass this holds the
        // position just behind the last record.
        end = record.Offset + 4 + record.Size;
        // The top byte is made unsigned before the shift, since 0x80 or more would reach the sign
        // bit of an int. A second BOUNDSHEET with the same position does not replace the first,
        // yet still uses up a number, so the sheets after it keep their place in the list.
        if (record.Id == kIdBoundSheet && data.size() >= 4)
            sheets.emplace(static_cast<std::int64_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24),
                           std::make_pair(++sheetCount, BoundSheetName(data)));
    };
    xls::ReadWorkbookRecords(file, visit);
    // The first pass has moved the stream; the second must start where the first did.
    file.Seek(start);

    char line[96];
    const std::int64_t size = xls::ReadWorkbookRecords(file, [&](const xls::TWorkbookRecord& record,
                                                                 std::span<const std::uint8_t> data) {
        // Depth 1 gets no indent, depth 2 two spaces, depth 3 four.
        const std::string indent(record.Depth > 1 ? 2 * static_cast<std::size_t>(record.Depth - 1) : 0, ' ');
        if (record.Id == xls::kRecordIdBof) {
            const std::string kind = data.size() >= 4 ? SubstreamKind(U16(data, 2)) : "substream";
            out += indent + "== " + kind;
            // Offsets of BOF records are matched with the positions the BOUNDSHEETs gave; a
            // substream that none points to, such as the globals, is shown by its kind alone.
            if (const auto sheet = sheets.find(record.Offset); sheet != sheets.end() && record.Depth == 1)
                out += " " + std::to_string(sheet->second.first) + " '" + sheet->second.second + "'";
            else if (record.Depth > 1)
                out += " (embedded)";
            if (data.size() >= 2 && U16(data, 0) != 0x0600) {
                std::snprintf(line, sizeof line, " (version %04x, not BIFF8)", U16(data, 0));
                out += line;
            }
            out += '\n';
        }
        const std::string_view name = RecordName(record.Id);
        // The precision bounds the name, because a string_view need not end in a zero byte.
        std::snprintf(line, sizeof line, "%08llx  %04x  %-22.*s %6u\n", static_cast<unsigned long long>(record.Offset),
                      record.Id, static_cast<int>(name.empty() ? 1 : name.size()), name.empty() ? "?" : name.data(),
                      record.Size);
        out += indent + line;
        if (hex) AppendHex(out, data, indent);
    });
    if (end < size)
        out += "== " + std::to_string(size - end) + " bytes of padding to the end of the stream (" + std::to_string(size) +
               " bytes)\n";
}

void DumpContainer(TStream& file, std::string& out) {
    const std::vector<xls::TContainerEntry> entries = xls::ReadContainerEntries(file);
    // Holds pointers into entries, which therefore must not change while the map is in use.
    std::map<int, const xls::TContainerEntry*> byIndex;
    for (const xls::TContainerEntry& entry : entries) byIndex[entry.Index] = &entry;
    char line[64];
    for (const xls::TContainerEntry& entry : entries) {
        std::string path;
        if (entry.Type == xls::TContainerEntryType::Root) {
            path = Shown(entry.Name);
        } else {
            int depth = 0;
            // Climbs from the entry to the root, putting each name in front: VBA, then its parent,
            // gives "_VBA_PROJECT_CUR/VBA". The root's own name is left out. A parent that is not
            // in the map ends the climb, and the limit of 64 steps ends it where parent links form
            // a loop.
            for (const xls::TContainerEntry* at = &entry; at && at->Type != xls::TContainerEntryType::Root && depth < 64; ++depth) {
                path = path.empty() ? Shown(at->Name) : Shown(at->Name) + "/" + path;
                const auto parent = byIndex.find(at->Parent);
                at = parent == byIndex.end() ? nullptr : parent->second;
            }
            if (entry.Parent < 0) path += " (not in any storage)";
        }
        const char* type = "other";
        switch (entry.Type) {
            case xls::TContainerEntryType::Root: type = "root"; break;
            case xls::TContainerEntryType::Storage: type = "storage"; break;
            case xls::TContainerEntryType::Stream: type = "stream"; break;
            case xls::TContainerEntryType::Other: break;
        }
        std::snprintf(line, sizeof line, "%4d  %-7s %10llu  ", entry.Index, type, static_cast<unsigned long long>(entry.Size));
        out += line + path + "\n";
    }
}

}  // namespace kalo::xlstool

/*
 * Reports where a saved workbook stream differs from its original beyond what an edit is allowed
 * to change. Both streams become lists of text lines per substream, and the allowed differences
 * are removed from those lists before they are compared. Index 0 is the globals and later indexes
 * are sheets, so the number of substreams has to match first. An empty result means the rest is
 * equal.
 */
#include "xls/corpus/record_comparison.h"

#include <sstream>

#include "base/little_endian.h"
#include "xls/corpus/comparable_records.h"
#include "xls/records/record_ids.h"

namespace kalo::xls::testing {
namespace {

// A line's first record id and the bytes its data starts with (at most the 24 a line shows).
std::uint16_t LineId(const std::string& aLine) { return static_cast<std::uint16_t>(std::stoul(aLine.substr(0, 4), nullptr, 16)); }

// Skips the id/size tokens and decodes the first token without a slash, two hex digits to a byte.
// A line without such a token gives no bytes.
std::vector<std::uint8_t> LineData(const std::string& aLine) {
    std::stringstream tokens(aLine);
    std::vector<std::uint8_t> data;
    for (std::string token; tokens >> token;) {
        if (token.find('/') != std::string::npos) continue;  // id/size of a record
        for (std::size_t i = 0; i + 1 < token.size() && token[i] != '.' && token[i] != '#'; i += 2)
            data.push_back(static_cast<std::uint8_t>(std::stoul(token.substr(i, 2), nullptr, 16)));
        break;
    }
    return data;
}

bool IsFormatRecord(std::uint16_t aId) { return aId == kIdFont || aId == kIdFormat || aId == kIdXF; }

}  // namespace

std::string CompareEdited(const std::vector<std::uint8_t>& aOriginal, const std::vector<std::uint8_t>& aSaved,
                          const TEdit& aEdit) {
    auto before = ComparableRecords(aOriginal);
    auto after = ComparableRecords(aSaved);
    std::ostringstream out;
    if (before.size() != after.size()) {
        out << after.size() << " substreams, the original " << before.size();
        return out.str();
    }
    // The globals: the original's records in order, format records added among them.
    if (aEdit.NewFormats) {
        std::vector<std::string> kept;
        std::size_t at = 0;
        for (const std::string& line : after[0]) {
            // A format record equal to the next original line is kept, and one that is not counts
            // as added and is dropped. Other records stay even when they don't match, so a changed
            // one still shows up as a difference.
            if (at < before[0].size() && line == before[0][at]) {
                kept.push_back(line);
                ++at;
            } else if (!IsFormatRecord(LineId(line))) {
                kept.push_back(line);
            }
        }
        after[0] = std::move(kept);
    }
    // The edited sheets: leave out their DIMENSIONS and the edited cells and their rows on both sides.
    for (std::size_t s = 1; s < before.size(); ++s) {
        const auto edited = [&](const std::string& aLine) {
            const std::uint16_t id = LineId(aLine);
            const std::vector<std::uint8_t> data = LineData(aLine);
            for (const TEditedCell& cell : aEdit.Cells) {
                if (cell.Substream != s) continue;
                if (id == kIdDimensions) return true;
                // Row and column are the first two 16-bit values: data 02 00 01 00 is row 2,
                // column 1. DIMENSIONS is tested earlier because it is dropped whatever its data.
                if (data.size() < 4 || get_u16(data.data(), 0) != cell.Row) continue;
                if (id == kIdRow || (IsCellRecord(id) && get_u16(data.data(), 2) == cell.Col)) return true;
            }
            return false;
        };
        std::erase_if(before[s], edited);
        std::erase_if(after[s], edited);
    }
    for (std::size_t s = 0; s < before.size(); ++s)
        if (after[s] != before[s]) out << "substream " << s << ", " << RecordsDifference(after[s], before[s]);
    return out.str();
}

}  // namespace kalo::xls::testing

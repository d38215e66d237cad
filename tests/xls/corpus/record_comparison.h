#pragma once
// What an edit through the workbook file may change in a saved copy besides what a save changes, on
// top of the corpus tests' record comparison (comparable_records.h). Used by the examples' test.

#include <cstdint>
#include <string>
#include <vector>

namespace kalo::xls::testing {

struct TEditedCell {
    std::size_t Substream = 1;  // the sheet's substream: its 0-based index + 1
    int Row = 0;                // 0-based
    int Col = 0;
};
struct TEdit {
    std::vector<TEditedCell> Cells;  // each cell set or added
    bool NewFormats = false;         // FONT, FORMAT and XF records may be added to the globals
};

// "" when the saved stream holds the original's records but for what a save and the edit change: the
// edited cells, the ROW records of their rows, their sheets' DIMENSIONS and, with NewFormats, format
// records added to the globals; otherwise where the two differ.
std::string CompareEdited(const std::vector<std::uint8_t>& aOriginal, const std::vector<std::uint8_t>& aSaved,
                          const TEdit& aEdit);

}  // namespace kalo::xls::testing

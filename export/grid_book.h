#pragma once
// A book of grids, one per named sheet, with one of them active: what an export writes as a
// workbook of several sheets.

#include <memory>
#include <string>
#include <vector>

#include "export/cell_grid.h"

namespace kalo::gridexport {

class TGridBook {
public:
    // Appends a sheet with a new grid; the first sheet becomes the active one. Returns its index.
    int AddSheet(std::u16string name);
    void RemoveSheet(int index);  // the active index stays on a sheet while one is left

    int SheetCount() const { return static_cast<int>(FSheets.size()); }
    TCellGrid& Grid(int index);
    const std::u16string& GetSheetName(int index) const;
    void SetSheetName(int index, std::u16string name);

    int GetActiveSheet() const { return FActive; }  // -1 while the book is empty
    void SetActiveSheet(int index);
    TCellGrid* ActiveGrid() { return FActive < 0 ? nullptr : FSheets[static_cast<std::size_t>(FActive)].Grid.get(); }

private:
    struct TSheet {
        std::u16string Name;
        std::unique_ptr<TCellGrid> Grid;
    };
    const TSheet& Sheet(int index) const;

    std::vector<TSheet> FSheets;
    int FActive = -1;
};

}  // namespace kalo::gridexport

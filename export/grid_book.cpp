/*
 * Keeps sheets in order, numbered from 0, with an active index that is -1 exactly while the book
 * is empty. Sheet checks the range for the methods that take an index and throws before anything
 * has changed.
 */
#include "export/grid_book.h"

#include <stdexcept>
#include <string>

namespace kalo::gridexport {

int TGridBook::AddSheet(std::u16string name) {
    FSheets.push_back({std::move(name), std::make_unique<TCellGrid>()});
    if (FActive < 0) FActive = 0;
    return SheetCount() - 1;
}

const TGridBook::TSheet& TGridBook::Sheet(int index) const {
    if (index < 0 || index >= SheetCount())
        throw std::out_of_range("grid book sheet " + std::to_string(index) + " of " + std::to_string(SheetCount()));
    return FSheets[static_cast<std::size_t>(index)];
}

void TGridBook::RemoveSheet(int index) {
    Sheet(index);
    FSheets.erase(FSheets.begin() + index);
    // Removing the last of three sheets while it is active moves the index from 2 to 1; removing
    // the only sheet gives -1.
    if (FActive >= SheetCount()) FActive = SheetCount() - 1;
}

TCellGrid& TGridBook::Grid(int index) { return *Sheet(index).Grid; }

const std::u16string& TGridBook::GetSheetName(int index) const { return Sheet(index).Name; }

void TGridBook::SetSheetName(int index, std::u16string name) {
    Sheet(index);
    FSheets[static_cast<std::size_t>(index)].Name = std::move(name);
}

void TGridBook::SetActiveSheet(int index) {
    Sheet(index);
    FActive = index;
}

}  // namespace kalo::gridexport

/*
 * Keeps a grid's cell contents in two layers over one store area: per-row arrays of short numbers
 * and one row-major table of texts. A write first grows the store to reach its cell, then fills
 * one layer and clears the cell in the other, since a read takes the number before it looks at the
 * text. Hiding works apart from the contents: sorted lists of real indexes and the shown counts
 * change together, so that real and display positions can be converted either way. Cell properties
 * and tree nodes sit in maps of their own, and a cell or row without an entry falls back to the
 * grid-wide settings or to none.
 */
#include "export/cell_grid.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

#include "kalo/utf_text.h"

namespace kalo::gridexport {

namespace {

// Only a negative index is refused. There is no upper bound because cells beyond the counts may be
// written and sizes may be set for them.
void CheckIndex(int index, const char* what) {
    if (index < 0) throw std::out_of_range(std::string("grid ") + what + " index " + std::to_string(index));
}

void CheckCount(int count, const char* what) {
    if (count < 0) throw std::out_of_range(std::string("grid ") + what + " count " + std::to_string(count));
}

// The binary search needs the list in ascending order, which HideIndex keeps by inserting at the
// sorted place.
bool Contains(const std::vector<int>& sorted, int value) {
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

}  // namespace

TCellGrid::TCellGrid() = default;

void TCellGrid::SetColCount(int count) {
    CheckCount(count, "column");
    FColCount = count;
    // Runs after the new count is stored, because the real range is worked out from it. With
    // hidden columns 3 and 12 and a new count of 5, index 12 goes (12 >= 5 + 2) and 3 stays (3 < 5
    // + 1). Stored cells are not touched by a smaller count.
    DropHiddenBeyond(FHiddenCols, FColCount);
}

void TCellGrid::SetRowCount(int count) {
    CheckCount(count, "row");
    FRowCount = count;
    DropHiddenBeyond(FHiddenRows, FRowCount);
}

// A hidden index must stay inside the real range (shown + hidden); shrinking the shown count can
// leave some beyond it, and those are simply no longer hidden (nor counted).
void TCellGrid::DropHiddenBeyond(std::vector<int>& hidden, int shownCount) {
    while (!hidden.empty() && hidden.back() >= shownCount + static_cast<int>(hidden.size())) hidden.pop_back();
}

void TCellGrid::SetFixedCols(int count) {
    CheckCount(count, "fixed column");
    FFixedCols = count;
}

void TCellGrid::SetFixedRows(int count) {
    CheckCount(count, "fixed row");
    FFixedRows = count;
}

// A negative index throws before the store changes. The index is computed after any growth because
// it depends on the store's width, so an index taken before a later growth may name another cell.
std::size_t TCellGrid::StoreIndex(int col, int row) {
    // One unsigned comparison each also sends a negative index to the checks.
    if (static_cast<unsigned>(col) >= static_cast<unsigned>(FStoreCols) ||
        static_cast<unsigned>(row) >= static_cast<unsigned>(FStoreRows)) {
        CheckIndex(col, "column");
        CheckIndex(row, "row");
        GrowStore(col, row);
    }
    return CellIndex(col, row);
}

// Precondition: the cell lies inside the store, which callers ensure through StoreIndex. The
// reference holds only until the text table is next laid out.
TGridCellText& TCellGrid::TextCell(int col, int row) {
    if (FCells.empty()) FCells.resize(static_cast<std::size_t>(FStoreCols) * static_cast<std::size_t>(FStoreRows));
    // Readers look at the number first, so a number left here would hide the new text.
    if (std::uint16_t* numbers = FNumberRows[static_cast<std::size_t>(row)].get()) numbers[col] = kNoShortNumber;
    return FCells[CellIndex(col, row)];
}

std::uint16_t* TCellGrid::NumberRow(int row) {
    auto& numbers = FNumberRows[static_cast<std::size_t>(row)];
    if (!numbers) {
        const auto cols = static_cast<std::size_t>(FStoreCols);
        // The array comes uninitialised, so it must be filled with the "no number" mark before
        // anyone reads it.
        numbers = std::make_unique_for_overwrite<std::uint16_t[]>(cols);
        std::fill_n(numbers.get(), cols, kNoShortNumber);
    }
    return numbers.get();
}

void TCellGrid::SetCellText(int col, int row, std::u16string_view text) {
    // An empty text outside the store reads the same as no cell, so the store does not grow for
    // it. The index checks still run, so a negative index throws here as it does on any other
    // write.
    if (text.empty() && (col >= FStoreCols || row >= FStoreRows)) {
        CheckIndex(col, "column");
        CheckIndex(row, "row");
        return;
    }
    StoreIndex(col, row);
    if (text.empty() && FCells.empty()) {
        // No cell holds a text: emptying this one only drops its number.
        if (std::uint16_t* numbers = FNumberRows[static_cast<std::size_t>(row)].get()) numbers[col] = kNoShortNumber;
        return;
    }
    TextCell(col, row).Assign(text);
}

void TCellGrid::SetCellText(int col, int row, std::string_view utf8Text) {
    std::u16string text;
    AppendUtf8AsUtf16(text, utf8Text);
    SetCellText(col, row, std::u16string_view(text));
}

namespace {

constexpr std::uint32_t kShortLimit = 1000000;  // the values of six digits or fewer: a text in place

// The digits of a value below kShortLimit.
std::uint32_t DecimalLength(std::uint32_t value) {
    if (value < 100) return value < 10 ? 1 : 2;
    if (value < 10000) return value < 1000 ? 3 : 4;
    return value < 100000 ? 5 : 6;
}

// Writes the decimal text of a number the grid does not keep in two bytes into a cell's text. A value
// below a million is written as six digits, two at a time, and its leading zeros skipped: one
// fixed-size copy into the cell, which the spare units after the digits allow. Any other value goes
// from the right.
void WriteNumber(TGridCellText& cell, std::int32_t value) {
    // The cast turns a negative value into a large unsigned one, so this single test also sends
    // negatives to the general path.
    if (static_cast<std::uint32_t>(value) < kShortLimit) {
        const auto magnitude = static_cast<std::uint32_t>(value);
        char16_t units[2 * TGridCellText::kInPlace]{};
        // For 12345 high is 1 and low is 2345, giving the pairs 01, 23 and 45; the length is 5, so
        // the text starts one unit in, at the 1.
        const std::uint32_t high = magnitude / 10000;
        const std::uint32_t low = magnitude % 10000;
        std::memcpy(units, kDigitPairs[high].data(), sizeof(kDigitPairs[0]));
        std::memcpy(units + 2, kDigitPairs[low / 100].data(), sizeof(kDigitPairs[0]));
        std::memcpy(units + 4, kDigitPairs[low % 100].data(), sizeof(kDigitPairs[0]));
        const std::uint32_t length = DecimalLength(magnitude);
        cell.AssignInPlace(units + TGridCellText::kInPlace - length, length);
        cell.MarkNumber();
        return;
    }
    constexpr std::size_t kEnd = 11;  // room for "-2147483648"
    char16_t units[kEnd];
    char16_t* first = units + kEnd;
    // The negation is done in unsigned arithmetic because the lowest int has no positive
    // counterpart: -2147483648 gives 2147483648 here, where negating the signed value would
    // overflow.
    auto magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    do {
        *--first = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--first = u'-';
    cell.Assign(std::u16string_view(first, static_cast<std::size_t>(units + kEnd - first)));
    cell.MarkNumber();
}

}  // namespace

// The range test picks the layer: a short number goes into the row's array, any other into the
// text table with a mark that it is a number, so GetCellText can report both as numbers.
void TCellGrid::SetCellNumber(int col, int row, std::int32_t value) {
    const std::size_t index = StoreIndex(col, row);
    if (!IsShortNumber(value)) {
        WriteNumber(TextCell(col, row), value);
        return;
    }
    NumberRow(row)[col] = static_cast<std::uint16_t>(value);
    // Drops the text the cell held before; otherwise StoredRow would hand out a number and a stale
    // text for the same cell.
    if (!FCells.empty()) FCells[index].Clear();
}

// Fills rows 0 to size - 1 of one column and leaves the rows below as they were. The outcome for
// each cell is the same as with SetCellNumber, but the store is checked and grown once.
void TCellGrid::SetColumnNumbers(int col, std::span<const std::int32_t> values) {
    if (values.empty()) return;
    // Rows are indexed by int, so a longer column could not be addressed and the cast below would
    // lose its size.
    if (values.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::out_of_range("grid column of " + std::to_string(values.size()) + " values");
    // A negative column also throws here, before any value is written.
    StoreIndex(col, static_cast<int>(values.size()) - 1);  // the store grown to take the whole column in
    for (int row = 0; row < static_cast<int>(values.size()); ++row) {
        const std::int32_t value = values[static_cast<std::size_t>(row)];
        if (IsShortNumber(value)) {
            // After the first column the rows are there: the call that makes one is the rare case.
            std::uint16_t* numbers = FNumberRows[static_cast<std::size_t>(row)].get();
            if (!numbers) numbers = NumberRow(row);
            numbers[col] = static_cast<std::uint16_t>(value);
            // Tested for each row, since a longer number earlier in this same loop may just have
            // made the text table.
            if (!FCells.empty()) FCells[CellIndex(col, row)].Clear();
        } else {
            WriteNumber(TextCell(col, row), value);
        }
    }
}

std::string TCellGrid::GetCellTextUtf8(int col, int row) const { return Utf16ToUtf8(GetCellText(col, row)); }

// Empties the contents but keeps the store's size and its memory, so refilling the same area needs
// no new layout.
void TCellGrid::ClearCells() {
    for (const auto& numbers : FNumberRows)
        if (numbers) std::fill_n(numbers.get(), static_cast<std::size_t>(FStoreCols), kNoShortNumber);
    for (auto& cell : FCells)
        if (!cell.Empty()) cell.Clear();
}

// A row outside the store, negative ones included, holds nothing and is ignored. The row stays
// part of the store: it reads as empty, and a later short number makes its array again through
// NumberRow. The text table keeps its size.
void TCellGrid::ReleaseRow(int row) {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(FStoreRows)) return;
    FNumberRows[static_cast<std::size_t>(row)].reset();
    if (FCells.empty()) return;
    TGridCellText* const cells = FCells.data() + CellIndex(0, row);
    for (int col = 0; col < FStoreCols; ++col) cells[col].Clear();
}

// On a new 12 x 12 grid the first write lays out 12 columns at once; a later write to column 12
// asks for max(13, 18, 12) and gets 18. The indexes must be non-negative, which StoreIndex has
// checked.
void TCellGrid::GrowStore(int col, int row) {
    // The store takes in the whole shown area at once, so a square filled cell by cell is laid out
    // once; beyond it, widening by half again keeps filling linear instead of re-laying the store
    // out per column.
    const int newCols = col < FStoreCols ? FStoreCols
                                         : std::max({col + 1, FStoreCols + FStoreCols / 2, GetTotalColCount()});
    const int newRows = row < FStoreRows ? FStoreRows : std::max({row + 1, GetTotalRowCount()});
    const auto cols = static_cast<std::size_t>(FStoreCols);
    const auto rows = static_cast<std::size_t>(FStoreRows);
    const auto wider = static_cast<std::size_t>(newCols);
    if (newCols != FStoreCols) {
        for (auto& numbers : FNumberRows) {
            // A row without an array needs no widening: NumberRow makes it at the store's width
            // when it first takes a number.
            if (!numbers) continue;
            auto widened = std::make_unique_for_overwrite<std::uint16_t[]>(wider);
            std::copy_n(numbers.get(), cols, widened.get());
            std::fill(widened.get() + cols, widened.get() + wider, kNoShortNumber);
            numbers = std::move(widened);
        }
    }
    FNumberRows.resize(static_cast<std::size_t>(newRows));
    if (!FCells.empty()) {
        // The texts laid out again for the larger area, each in its place.
        if (newCols == FStoreCols) {
            // With the width unchanged each cell keeps its row-major index, so adding cells at the
            // end is enough. A new width moves them: going from 12 to 18 columns, the cell at
            // column 2, row 1 goes from index 14 to 20.
            FCells.resize(wider * static_cast<std::size_t>(newRows));
        } else {
            std::vector<TGridCellText> cells(wider * static_cast<std::size_t>(newRows));
            for (std::size_t r = 0; r < rows; ++r)
                for (std::size_t c = 0; c < cols; ++c) cells[r * wider + c] = std::move(FCells[r * cols + c]);
            FCells = std::move(cells);
        }
    }
    // The new size is set last. If an allocation above throws, the old size still stands, and
    // number rows already widened are merely longer than it needs.
    FStoreCols = newCols;
    FStoreRows = newRows;
}

void TCellGrid::SetDefaultColWidth(int width) {
    FDefaultColWidth = width;
    // Dropping the individual widths makes every column fall back to the new default.
    FColWidths.clear();
}

void TCellGrid::SetDefaultRowHeight(int height) {
    FDefaultRowHeight = height;
    FRowHeights.clear();
}

int TCellGrid::GetColWidth(int col) const {
    CheckIndex(col, "column");
    return static_cast<std::size_t>(col) < FColWidths.size() ? FColWidths[static_cast<std::size_t>(col)]
                                                              : FDefaultColWidth;
}

void TCellGrid::SetColWidth(int col, int width) {
    CheckIndex(col, "column");
    // The gap up to this column is filled with the default: setting column 3 to 80 in a fresh grid
    // stores 50, 50, 50, 80. These filled entries cannot outlive a change of default, which clears
    // the list.
    if (static_cast<std::size_t>(col) >= FColWidths.size())
        FColWidths.resize(static_cast<std::size_t>(col) + 1, FDefaultColWidth);
    FColWidths[static_cast<std::size_t>(col)] = width;
}

int TCellGrid::GetRowHeight(int row) const {
    CheckIndex(row, "row");
    return static_cast<std::size_t>(row) < FRowHeights.size() ? FRowHeights[static_cast<std::size_t>(row)]
                                                               : FDefaultRowHeight;
}

void TCellGrid::SetRowHeight(int row, int height) {
    CheckIndex(row, "row");
    if (static_cast<std::size_t>(row) >= FRowHeights.size())
        FRowHeights.resize(static_cast<std::size_t>(row) + 1, FDefaultRowHeight);
    FRowHeights[static_cast<std::size_t>(row)] = height;
}

// --- Hidden columns and rows ---

namespace {

// Hides a real index of the range [0, shown + hidden); the shown count gives up one.
bool HideIndex(std::vector<int>& hidden, int& shownCount, int index) {
    // The range is the real one, so hiding one column does not shift which indexes may be hidden
    // next. With 12 shown, hiding 3 leaves 11 shown and 1 hidden, and 0 to 11 are still valid. An
    // index outside it is ignored.
    if (index < 0 || index >= shownCount + static_cast<int>(hidden.size()) || shownCount == 0) return false;
    const auto at = std::lower_bound(hidden.begin(), hidden.end(), index);
    if (at != hidden.end() && *at == index) return false;
    // Inserting at the found place keeps the list sorted, which the searches, RealIndex and
    // DropHiddenBeyond rely on. The insertion and the lower count belong together: their sum, the
    // real total, must not change.
    hidden.insert(at, index);
    --shownCount;
    return true;
}

// The reverse of HideIndex; an index that is not hidden changes nothing, so the shown count cannot
// rise twice for one index.
bool UnHideIndex(std::vector<int>& hidden, int& shownCount, int index) {
    const auto at = std::lower_bound(hidden.begin(), hidden.end(), index);
    if (at == hidden.end() || *at != index) return false;
    hidden.erase(at);
    ++shownCount;
    return true;
}

// The real index of the shown position: walk the sorted hidden list, stepping over each hidden
// index at or below the candidate.
int RealIndex(const std::vector<int>& hidden, int display) {
    int real = display;
    for (const int h : hidden) {
        // With 1 and 2 hidden, position 1 steps to 2 and then to 3. The loop may stop at the first
        // hidden index above the candidate, as the rest are larger still.
        if (h <= real) ++real;
        else break;
    }
    return real;
}

// A shown index moves down by the number of hidden ones before it: with 1 and 2 hidden, real 3 is
// shown at 1. A hidden index gives -1. The range is not checked.
int DisplayIndex(const std::vector<int>& hidden, int real) {
    if (Contains(hidden, real)) return -1;
    return real - static_cast<int>(std::lower_bound(hidden.begin(), hidden.end(), real) - hidden.begin());
}

}  // namespace

void TCellGrid::HideColumn(int col) { HideIndex(FHiddenCols, FColCount, col); }
void TCellGrid::UnHideColumn(int col) { UnHideIndex(FHiddenCols, FColCount, col); }
bool TCellGrid::IsHiddenColumn(int col) const { return Contains(FHiddenCols, col); }
int TCellGrid::RealColumnIndex(int displayCol) const { return RealIndex(FHiddenCols, displayCol); }
int TCellGrid::DisplayColumnIndex(int realCol) const { return DisplayIndex(FHiddenCols, realCol); }
void TCellGrid::HideRow(int row) { HideIndex(FHiddenRows, FRowCount, row); }
void TCellGrid::UnHideRow(int row) { UnHideIndex(FHiddenRows, FRowCount, row); }
bool TCellGrid::IsHiddenRow(int row) const { return Contains(FHiddenRows, row); }
int TCellGrid::RealRowIndex(int displayRow) const { return RealIndex(FHiddenRows, displayRow); }
int TCellGrid::DisplayRowIndex(int realRow) const { return DisplayIndex(FHiddenRows, realRow); }

// --- Property objects ---

const TCellProperties* TCellGrid::GetCellProperties(int col, int row) const {
    if (FProperties.empty()) return nullptr;
    const auto it = FProperties.find(Key(col, row));
    return it == FProperties.end() ? nullptr : it->second.get();
}

TCellProperties& TCellGrid::CellProperties(int col, int row) {
    CheckIndex(col, "column");
    CheckIndex(row, "row");
    // The map holds pointers to the objects, so a returned reference stays good when other cells
    // get theirs and the map rehashes.
    auto& slot = FProperties[Key(col, row)];
    if (!slot) slot = std::make_unique<TCellProperties>();
    return *slot;
}

// Every cell of the area gets a property object. Merging 3 x 2 cells gives the top-left one
// ColSpan 2 and RowSpan 1, and the other five zero spans with IsBaseCell false. Texts are left
// alone in all of them.
void TCellGrid::MergeCells(int col, int row, int colCount, int rowCount) {
    CheckIndex(col, "column");
    CheckIndex(row, "row");
    if (colCount < 1 || rowCount < 1) throw std::out_of_range("grid merge of an empty area");
    for (int r = row; r < row + rowCount; ++r)
        for (int c = col; c < col + colCount; ++c) {
            auto& properties = CellProperties(c, r);
            properties.IsBaseCell = c == col && r == row;
            properties.ColSpan = properties.IsBaseCell ? colCount - 1 : 0;
            properties.RowSpan = properties.IsBaseCell ? rowCount - 1 : 0;
        }
}

// --- Visual properties ---

TCellVisuals TCellGrid::GetCellVisuals(int col, int row, bool fixed) const {
    TCellVisuals visuals;
    visuals.Brush = fixed ? FFixedColor : FColor;
    visuals.Font = fixed ? FFixedFont : FFont;
    visuals.HAlignment = FDefaultAlignment;
    visuals.VAlignment = FVAlignment;
    visuals.WordWrap = FWordWrap;
    if (const auto* properties = GetCellProperties(col, row)) {
        if (properties->HasColor) visuals.Brush = properties->Color;
        if (properties->HasFont) visuals.Font = properties->Font;
        if (properties->HasAlignment) visuals.HAlignment = properties->HAlignment;
        if (properties->HasVAlignment) visuals.VAlignment = properties->VAlignment;
    }
    return visuals;
}

// Both outputs are written in either case, so a caller that reuses its variables from cell to cell
// does not carry over the last cell's border. OnGetCellBorder is not called here.
void TCellGrid::GetCellBorder(int col, int row, TCellBorderSides& sides, TGridPen& pen) const {
    if (const auto* properties = GetCellProperties(col, row)) {
        sides = properties->Borders;
        pen = properties->BorderPen;
    } else {
        sides = {};
        pen = {};
    }
}

bool TCellGrid::IsReadOnly(int col, int row) const {
    const auto* properties = GetCellProperties(col, row);
    return properties && properties->ReadOnly;
}

// The angle is written only when the result is true; otherwise the caller's value stays as it was.
bool TCellGrid::IsRotated(int col, int row, int& angle) const {
    const auto* properties = GetCellProperties(col, row);
    if (!properties || !properties->Rotated) return false;
    angle = properties->Angle;
    return true;
}

bool TCellGrid::IsComment(int col, int row, std::u16string& comment) const {
    const auto* properties = GetCellProperties(col, row);
    if (!properties || properties->Comment.empty()) return false;
    comment = properties->Comment;
    return true;
}

// --- Tree nodes ---

void TCellGrid::SetNode(int row, int level, int span) {
    CheckIndex(row, "row");
    // A node already set on this row is replaced.
    FNodes[row] = TNode{level, span};
}

void TCellGrid::RemoveNode(int row) { FNodes.erase(row); }

int TCellGrid::NodeLevel(int row) const {
    if (FNodes.empty()) return -1;
    const auto it = FNodes.find(row);
    return it == FNodes.end() ? -1 : it->second.Level;
}

int TCellGrid::NodeSpan(int row) const {
    if (FNodes.empty()) return 0;
    const auto it = FNodes.find(row);
    return it == FNodes.end() ? 0 : it->second.Span;
}

void TCellGrid::ExportNotification(TExportState state, int row) {
    // Calling an empty std::function throws, so the handler is tested first.
    if (OnExportNotify) OnExportNotify(*this, state, row);
}

}  // namespace kalo::gridexport

#pragma once
// The grid model: cell texts addressed by column and then row (both from 0), sizes, fixed, hidden and
// merged cells, and the visual properties an export reads. It has no drawing of its own; the window
// shows it through a view adapter, and the exporter writes it into a workbook.
//
// Indexes. Columns and rows are stored by their real (data) index. Hiding a column keeps its data in
// place and takes it off the display: ColCount counts the shown columns, so the real columns number
// ColCount + HiddenColumnCount. RealColumnIndex / DisplayColumnIndex convert between the two (rows
// alike). Every per-cell operation below takes real indexes.
//
// A grid as created has the settings of the window's square grid: 12 x 12, no fixed cells, columns
// 50 and rows 30 pixels, text centred both ways in navy 11-pixel Tahoma on the window colour.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/grid_cell_text.h"
#include "export/grid_color.h"
#include "squares/cell_text_grid.h"

namespace kalo::gridexport {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TVerticalAlignment { vaTop, vaCenter, vaBottom };
enum class TPrintOrientation { poPortrait, poLandscape };
// What an export tells the grid as it goes (row is -1 where no row applies).
enum class TExportState { esExportStart, esExportNewRow, esExportDone };

struct TGridFont {
    std::u16string Name = u"Tahoma";
    int Height = -11;          // negative: character height in pixels, as stored
    int PixelsPerInch = 96;
    TColor Color = clNavy;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    bool operator==(const TGridFont&) const = default;
};

struct TGridPen {
    TColor Color = clBlack;
    int Width = 1;

    bool operator==(const TGridPen&) const = default;
};

struct TCellBorderSides {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;

    bool Any() const { return Left || Top || Right || Bottom; }
    bool operator==(const TCellBorderSides&) const = default;
};

struct TGridPoint {
    int X = 0;
    int Y = 0;
};

struct TPrintSettings {
    TPrintOrientation Orientation = TPrintOrientation::poPortrait;
    bool RepeatFixedRows = false;
    bool RepeatFixedCols = false;
};

// What the grid would draw a cell with: background, font and alignments.
struct TCellVisuals {
    TColor Brush = clWindow;
    TGridFont Font;
    TAlignment HAlignment = TAlignment::taCenter;
    TVerticalAlignment VAlignment = TVerticalAlignment::vaCenter;
    bool WordWrap = false;
};

// The property object of one cell; only cells that need one have it. Spans count the cells an
// area reaches beyond its top-left cell (0: no span); the other cells of a merged area carry
// IsBaseCell false and are not drawn or exported on their own. The optional fields override the
// grid-wide settings for this cell only.
struct TCellProperties {
    int ColSpan = 0;
    int RowSpan = 0;
    bool IsBaseCell = true;

    bool HasColor = false;
    TColor Color = clWindow;
    bool HasFont = false;
    TGridFont Font;
    bool HasAlignment = false;
    TAlignment HAlignment = TAlignment::taCenter;
    bool HasVAlignment = false;
    TVerticalAlignment VAlignment = TVerticalAlignment::vaCenter;

    bool ReadOnly = false;
    bool Rotated = false;
    int Angle = 0;  // degrees counter-clockwise, any value
    std::u16string Comment;
    TCellBorderSides Borders;
    TGridPen BorderPen;
};

class TCellGrid : public squares::ICellTextGrid {
public:
    TCellGrid();

    // --- Counts (shown columns and rows; see the index note above) ---
    int GetColCount() const { return FColCount; }
    void SetColCount(int count);
    int GetRowCount() const { return FRowCount; }
    void SetRowCount(int count);
    int GetFixedCols() const { return FFixedCols; }
    void SetFixedCols(int count);
    int GetFixedRows() const { return FFixedRows; }
    void SetFixedRows(int count);
    int GetTotalColCount() const { return FColCount + HiddenColumnCount(); }
    int GetTotalRowCount() const { return FRowCount + HiddenRowCount(); }

    // --- Cell texts ---
    // Cells outside the counts may be written too; writing an empty text where nothing was ever
    // stored costs nothing.
    // The cell's text; a cell given a number shows its decimal form.
    std::u16string GetCellText(int col, int row) const {
        TShortNumberText digits;
        bool number;
        return std::u16string(GetCellText(col, row, digits, number));
    }
    // The same as a view, and whether the text is a number the grid was given as one (SetCellNumber):
    // such a text is plain decimal digits. A number the grid keeps in two bytes is written into
    // `digits`, which the view then shows; any other text is the grid's own, valid until the cell is
    // written again.
    std::u16string_view GetCellText(int col, int row, TShortNumberText& digits, bool& number) const {
        if (static_cast<unsigned>(col) >= static_cast<unsigned>(FStoreCols) ||
            static_cast<unsigned>(row) >= static_cast<unsigned>(FStoreRows)) {
            number = false;
            return {};
        }
        const std::uint16_t* numbers = FNumberRows[static_cast<std::size_t>(row)].get();
        if (numbers && numbers[col] != kNoShortNumber) {
            number = true;
            return ShortNumberText(numbers[col], digits);
        }
        if (FCells.empty()) {
            number = false;
            return {};
        }
        const TGridCellText& cell = FCells[CellIndex(col, row)];
        number = cell.HoldsNumber();
        return cell.View();
    }
    // The cells the grid stores for a row, by column: the short numbers (kNoShortNumber where a cell
    // holds none) and the texts of the other cells. Either span is empty when the grid has no such
    // cell at all, and columns past a span's end hold nothing of its kind (nor does a row past the
    // store, whose spans are both empty).
    struct TStoredRow {
        std::span<const std::uint16_t> Numbers;
        std::span<const TGridCellText> Texts;
    };
    TStoredRow StoredRow(int row) const {
        if (static_cast<unsigned>(row) >= static_cast<unsigned>(FStoreRows)) return {};
        const auto cols = static_cast<std::size_t>(FStoreCols);
        TStoredRow stored;
        if (const std::uint16_t* numbers = FNumberRows[static_cast<std::size_t>(row)].get())
            stored.Numbers = {numbers, cols};
        if (!FCells.empty()) stored.Texts = {FCells.data() + CellIndex(0, row), cols};
        return stored;
    }
    void SetCellText(int col, int row, std::u16string_view text);
    void SetCellText(int col, int row, std::string_view utf8Text) override;
    void SetCellText(int col, int row, const char* utf8Text) { SetCellText(col, row, std::string_view(utf8Text)); }
    void SetCellNumber(int col, int row, std::int32_t value) override;
    void SetColumnNumbers(int col, std::span<const std::int32_t> values) override;
    std::string GetCellTextUtf8(int col, int row) const;
    // Every cell emptied; the texts of cells that hold none are not touched.
    void ClearCells();
    // Empties the row's cells and gives back the memory of its numbers: a grid made only to be
    // written out lets each row go once the export has written it (TGridXlsExporter::SetReleaseRows).
    void ReleaseRow(int row);

    // --- Sizes in pixels ---
    int GetDefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int width);  // resets every column to it
    int GetDefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int height);  // resets every row to it
    int GetColWidth(int col) const;  // real index, hidden columns included
    void SetColWidth(int col, int width);
    int GetRowHeight(int row) const;
    void SetRowHeight(int row, int height);
    TGridPoint GetTextOffset() const { return FTextOffset; }
    void SetTextOffset(TGridPoint offset) { FTextOffset = offset; }

    // --- Hidden columns and rows (real indexes) ---
    void HideColumn(int col);
    void UnHideColumn(int col);
    bool IsHiddenColumn(int col) const;
    int HiddenColumnCount() const { return static_cast<int>(FHiddenCols.size()); }
    int RealColumnIndex(int displayCol) const;  // a shown column's real index
    int DisplayColumnIndex(int realCol) const;  // -1 for a hidden column
    void HideRow(int row);
    void UnHideRow(int row);
    bool IsHiddenRow(int row) const;
    int HiddenRowCount() const { return static_cast<int>(FHiddenRows.size()); }
    int RealRowIndex(int displayRow) const;
    int DisplayRowIndex(int realRow) const;

    // --- Cell property objects, merged areas ---
    const TCellProperties* GetCellProperties(int col, int row) const;  // none: nullptr
    TCellProperties& CellProperties(int col, int row);                  // created when missing
    bool HasCellProperties() const { return !FProperties.empty(); }
    // Merges colCount x rowCount cells from (col, row); the top-left cell keeps the text.
    void MergeCells(int col, int row, int colCount, int rowCount);

    // --- Visual properties ---
    const TGridFont& GetFont() const { return FFont; }
    void SetFont(const TGridFont& font) { FFont = font; }
    const TGridFont& GetFixedFont() const { return FFixedFont; }
    void SetFixedFont(const TGridFont& font) { FFixedFont = font; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor color) { FColor = color; }
    TColor GetFixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor color) { FFixedColor = color; }
    TAlignment GetDefaultAlignment() const { return FDefaultAlignment; }
    void SetDefaultAlignment(TAlignment alignment) { FDefaultAlignment = alignment; }
    TVerticalAlignment GetVAlignment() const { return FVAlignment; }
    void SetVAlignment(TVerticalAlignment alignment) { FVAlignment = alignment; }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wrap) { FWordWrap = wrap; }
    TColor GetGridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(TColor color) { FGridLineColor = color; }
    int GetGridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int width) { FGridLineWidth = width; }
    bool GetVertLines() const { return FVertLines; }  // the grid option that draws column lines
    void SetVertLines(bool on) { FVertLines = on; }
    bool GetHorzLines() const { return FHorzLines; }
    void SetHorzLines(bool on) { FHorzLines = on; }
    bool GetShowSelection() const { return FShowSelection; }
    void SetShowSelection(bool on) { FShowSelection = on; }
    TPrintSettings& PrintSettings() { return FPrintSettings; }
    const TPrintSettings& PrintSettings() const { return FPrintSettings; }

    // The brush, font and alignments a cell is drawn with: the fixed or normal settings of the
    // grid, overridden by the cell's property object.
    TCellVisuals GetCellVisuals(int col, int row, bool fixed) const;
    bool IsFixedCell(int col, int row) const { return col < FFixedCols || IsFixedRow(row); }
    // Whether every cell of the row is fixed.
    bool IsFixedRow(int row) const { return row < FFixedRows; }
    // The sides the grid draws a border on for this cell, and the pen it draws them with.
    void GetCellBorder(int col, int row, TCellBorderSides& sides, TGridPen& pen) const;
    bool IsReadOnly(int col, int row) const;
    bool IsRotated(int col, int row, int& angle) const;
    bool IsComment(int col, int row, std::u16string& comment) const;

    // --- Tree nodes: a node row heads the span - 1 rows below it (real row indexes) ---
    void SetNode(int row, int level, int span);
    void RemoveNode(int row);
    int NodeLevel(int row) const;  // -1 for a row that heads no node
    int NodeSpan(int row) const;   // 0 for a row that heads no node

    // --- Events (called only when set) ---
    // Lets the owner give a cell's four sides their own pens; fired by whoever draws or exports.
    std::function<void(TCellGrid& grid, int row, int col, TGridPen& left, TGridPen& top, TGridPen& right,
                       TGridPen& bottom)>
        OnGetCellBorder;
    std::function<void(TCellGrid& grid, TExportState state, int row)> OnExportNotify;

    void ExportNotification(TExportState state, int row);

private:
    std::size_t CellIndex(int col, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(FStoreCols) + static_cast<std::size_t>(col);
    }
    // The cell's index in the store, the store grown to hold it.
    std::size_t StoreIndex(int col, int row);
    void GrowStore(int col, int row);
    // The text of a cell inside the store, to replace: the text table made, the cell's short number
    // dropped.
    TGridCellText& TextCell(int col, int row);
    // The short numbers of a row inside the store, made when missing.
    std::uint16_t* NumberRow(int row);
    static std::uint64_t Key(int col, int row) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) | static_cast<std::uint32_t>(col);
    }
    static void DropHiddenBeyond(std::vector<int>& hidden, int shownCount);

    // The cells over a store area that only grows; reads outside it are empty. A cell given a short
    // number (every entry of a square) keeps it in two bytes in its row's numbers, an array of the
    // store's width made when the row first takes one; every other cell, a number outside that range
    // as its text, keeps its text in FCells, 16 bytes a cell, row-major, made when a cell first needs
    // it. A square's grid of 250 x 250 is then 125 KB that the filling writes, not the megabyte of its
    // texts, and each row's part can go as soon as it is written out.
    std::vector<std::unique_ptr<std::uint16_t[]>> FNumberRows;  // by store row; kNoShortNumber: see FCells
    std::vector<TGridCellText> FCells;
    int FStoreCols = 0;
    int FStoreRows = 0;

    int FColCount = 12;
    int FRowCount = 12;
    int FFixedCols = 0;
    int FFixedRows = 0;
    int FDefaultColWidth = 50;
    int FDefaultRowHeight = 30;
    std::vector<int> FColWidths;   // by real index; missing entries have the default width
    std::vector<int> FRowHeights;
    std::vector<int> FHiddenCols;  // sorted real indexes
    std::vector<int> FHiddenRows;
    TGridPoint FTextOffset{2, 2};

    std::unordered_map<std::uint64_t, std::unique_ptr<TCellProperties>> FProperties;
    struct TNode {
        int Level;
        int Span;
    };
    std::unordered_map<int, TNode> FNodes;

    TGridFont FFont;
    TGridFont FFixedFont{u"Tahoma", -11, 96, clWindowText};
    TColor FColor = clWindow;
    TColor FFixedColor = clBtnFace;
    TAlignment FDefaultAlignment = TAlignment::taCenter;
    TVerticalAlignment FVAlignment = TVerticalAlignment::vaCenter;
    bool FWordWrap = false;
    TColor FGridLineColor = 15527152;  // RGB F0 EC EC
    int FGridLineWidth = 1;
    bool FVertLines = true;
    bool FHorzLines = true;
    bool FShowSelection = false;
    TPrintSettings FPrintSettings;
};

}  // namespace kalo::gridexport

#pragma once
// Builds the sheet format of one grid cell: the cell's present format in the sheet (its "seed")
// with the grid's font, fill, alignment, borders and rotation laid over it, every colour mapped to
// the workbook palette, and the cell's text cleaned for the sheet.
//
// A grid normally draws most cells alike, so the builder remembers the seed formats it has read and
// the last format it built for a cell without a property object of its own, and gives that again
// while nothing it depends on differs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/cell_grid.h"
#include "export/cell_text_cleanup.h"
#include "export/grid_export_options.h"
#include "export/palette_matcher.h"
#include "kalo/cell_format.h"

namespace kalo::xls {
class TWorkbookFile;
}

namespace kalo::gridexport {

// Carries a cell's bottom border to the cell below and its right border to the cell on its right.
struct TOneRowBorder {
    bool HasBottom = false;
    bool HasRight = false;
    int BottomColor = 0;
    int RightColor = 0;
};

class TCellFormatBuilder {
public:
    // `columns` is the number of grid data columns; the border memory has two more entries. Without
    // `rememberPlain` every cell is built afresh (for owners whose events may change the grid).
    TCellFormatBuilder(TCellGrid& grid, xls::TWorkbookFile& workbook, const TGridExportOptions& options, int columns,
                       bool rememberPlain);

    // Whether the sheet held no cells when the export began (a new workbook's sheet, or a cleared
    // one): then a cell the walk reaches can only hold what the export itself put there, and its
    // present format needs no asking until the export writes ahead of the walk (merged areas).
    void SetSheetStartsEmpty(bool empty) { FAskCells = !empty; }
    void WroteAhead() { FAskCells = true; }

    // The format a sheet cell shows now: its own, else its row's, else its column's, else XF 15.
    const xls::TCellFormat& SeedFormat(int xlsRow, int xlsCol);

    // The format and the cleaned text of grid cell (dataCol, dataRow), whose property object is
    // `properties`, going to sheet cell (xlsRow, xlsCol). The format is valid until the next call; so
    // is a cleaned text (TextCleaned). Any other text is the grid's own, or the digits of a number the
    // grid keeps in two bytes, which the builder holds for the cell's column until a cell of that
    // column is built or taken again (a whole row, for a column within the builder's columns).
    // Asked of every exported cell: the usual path, a cell drawn like the one before it, is inline.
    [[gnu::always_inline]] const xls::TCellFormat& Build(int dataCol, int dataRow, const TCellProperties* properties,
                                                         int xlsRow, int xlsCol, std::u16string_view& text) {
        const int seedIndex = SeedIndex(xlsRow, xlsCol);
        const bool fixed = FGrid.IsFixedCell(dataCol, dataRow);
        bool number;
        const std::u16string_view gridText = FGrid.GetCellText(dataCol, dataRow, Digits(dataCol), number);
        bool wrap;
        FTextCleaned = !number && CellTextNeedsCleaning(gridText, FOptions);
        if (FTextCleaned) {
            wrap = CleanText(gridText);
            text = FText;
        } else {
            wrap = FGrid.GetWordWrap() && FOptions.ExportWordWrapped;
            text = gridText;
        }
        const bool plain = properties == nullptr && IsPlainCell(dataCol);
        if (plain && FHasPlain && FPlainKey.SeedIndex == seedIndex && FPlainKey.Fixed == fixed &&
            FPlainKey.Wrap == wrap) {
            FBorderMemory[static_cast<std::size_t>(dataCol) + 1].HasRight = false;
            return FPlain;
        }
        return BuildAfresh(dataCol, dataRow, properties, {seedIndex, fixed, wrap}, plain);
    }

    // The format Build gives a cell without a property object when nothing sets it apart.
    const xls::TCellFormat& PlainFormat() const { return FPlain; }
    // Takes the cells of grid row dataRow from dataCol on, before endCol, while Build would give each
    // of them PlainFormat() unchanged and its text as the grid holds it: puts their texts in `texts`
    // (room for endCol - dataCol; valid as Build's) and leaves everything as Build would have. Returns
    // how many it took.
    // For a grid whose cells have no property objects; sheet column = grid column + xlsColOffset.
    int TakePlainRun(int dataCol, int endCol, int dataRow, int xlsRow, int xlsColOffset, std::u16string_view* texts);

    // Call at the start of each sheet row: the row's own format is read once per row.
    void StartRow(int xlsRow);

    // Counts the formats built afresh: while it stands still, Build gives the same, unchanged format
    // again, so whatever the caller found out about that format (its XF) still holds.
    std::uint64_t Generation() const { return FGeneration; }
    // Whether Build's last text is a cleaned copy (held by the builder) rather than the grid's own.
    bool TextCleaned() const { return FTextCleaned; }

private:
    // What a cell's format without a property object is built from.
    struct TPlainKey {
        int SeedIndex = -1;
        bool Fixed = false;
        bool Wrap = false;
    };

    // Whether a cell at dataCol with no property object of its own has a plain format, one that follows
    // from its seed, the grid-wide settings and whether it is fixed or wraps: no border reaches it from
    // its neighbours or from the owner.
    bool IsPlainCell(int dataCol) const {
        return FPlainPossible && dataCol >= 0 && dataCol < FMemoryColumns &&
               !BorderReaches(FBorderMemory[static_cast<std::size_t>(dataCol)]);
    }
    // Whether a border reaches the column's cell from its neighbours: the part of IsPlainCell that
    // differs from column to column, asked alone along a run of columns within the memory.
    static bool BorderReaches(const TOneRowBorder& aMemory) {
        // Both sides read without a branch between them: the run's loop asks it of every cell.
        return (aMemory.HasBottom | aMemory.HasRight) != 0;
    }

    // Where the digits of a short number in the column go: its own place for the builder's columns.
    TShortNumberText& Digits(int dataCol) {
        return static_cast<unsigned>(dataCol) < FColumnDigits.size() ? FColumnDigits[static_cast<std::size_t>(dataCol)]
                                                                      : FOtherDigits;
    }

    // The format built anew: the seed with the grid's settings laid over it. Kept out of Build, whose
    // usual path gives the remembered format again and stays small.
    [[gnu::noinline]] const xls::TCellFormat& BuildAfresh(int dataCol, int dataRow, const TCellProperties* properties,
                                                          const TPlainKey& key, bool plain);
    static constexpr int kDefaultCellXF = 15;
    static constexpr int kNotRead = -2;

    int SeedIndex(int xlsRow, int xlsCol) {
        if (!FAskCells) {
            if (FRowFormat > 0) return FRowFormat;
            const auto slot = static_cast<std::size_t>(xlsCol) - 1;  // column 0 wraps round to the full rule
            if (slot < FColumnFormats.size() && FColumnFormats[slot] != kNotRead)
                return FColumnFormats[slot] < 0 ? kDefaultCellXF : FColumnFormats[slot];
        }
        return SeedIndexAsked(xlsRow, xlsCol);
    }
    // The full rule of SeedFormat, reading what it has not read before.
    int SeedIndexAsked(int xlsRow, int xlsCol);
    // The end of the sheet columns from xlsCol on, before xlsEnd, that seed with the plain format's
    // XF in a row with no format of its own, on a sheet whose cells are not asked.
    int PlainSeedEnd(int xlsRow, int xlsCol, int xlsEnd);
    // Cleans a copy of the text into FText; returns whether the cell wraps.
    bool CleanText(std::u16string_view gridText);
    const xls::TCellFormat& ReadFormat(int index);
    void ApplyFont(const TGridFont& font, xls::TCellFormat& format);
    void ApplyBorders(int dataCol, int dataRow, const TCellProperties* properties, xls::TCellFormat& format);
    void ApplyFill(TColor brush, xls::TCellFormat& format);
    static TPaletteMatcher MakePaletteMatcher(xls::TWorkbookFile& workbook, const TGridExportOptions& options);

    TCellGrid& FGrid;
    xls::TWorkbookFile& FWorkbook;
    const TGridExportOptions& FOptions;
    TPaletteMatcher FPalette;
    std::vector<TOneRowBorder> FBorderMemory;
    int FMemoryColumns;  // the data columns the border memory was made for (its size less two)
    // The texts of the short numbers last built or taken, one place per data column, and one for a
    // column beyond them (only met where the owner's events change the grid, whose texts are used at once).
    std::vector<TShortNumberText> FColumnDigits;
    TShortNumberText FOtherDigits;

    bool FAskCells = true;
    std::u16string FText;                // a cell's text when cleaning changed it
    int FRowFormat = -1;                 // the current sheet row's own XF, or -1
    std::vector<int> FColumnFormats;     // by sheet column - 1, read on first use; -2 = not read yet
    // Sheet columns [FSeedRunFirst, FSeedRunEnd) seed with XF FSeedRunIndex when no cell or row has a
    // format of its own: what the column formats say, gathered once for the rows that follow.
    int FSeedRunIndex = -1;
    int FSeedRunFirst = 0;
    int FSeedRunEnd = 0;
    std::vector<std::optional<xls::TCellFormat>> FReadFormats;  // XF index -> its format, as read

    // The last format built for a cell with no property object, and what it was built from.
    bool FPlainPossible;  // no border can reach a cell from outside its own property object
    bool FHasPlain = false;
    TPlainKey FPlainKey;
    xls::TCellFormat FPlain;
    xls::TCellFormat FResult;
    std::uint64_t FGeneration = 0;
    bool FTextCleaned = false;
};

}  // namespace kalo::gridexport

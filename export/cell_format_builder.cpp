/*
 * Turns one grid cell's look into a sheet format by copying the seed XF's format and then
 * overwriting font, borders, fill, rotation and alignment in that copy. StartRow must run before a
 * sheet row's cells, because the seed lookup relies on the row format it stores. Borders pass
 * between cells through FBorderMemory, so cells have to come left to right and rows top to bottom.
 * BuildAfresh records the last plain format with its key. TakePlainRun then compares whole
 * stretches of a row against that key instead of building each cell.
 */
#include "export/cell_format_builder.h"

#include <algorithm>
#include <span>

#include "export/cell_text_cleanup.h"
#include "export/sheet_units.h"
#include "kalo/workbook_file.h"

namespace kalo::gridexport {

namespace {

constexpr int kPaletteSize = 56;

xls::THAlignment SheetHAlignment(TAlignment alignment) {
    switch (alignment) {
        case TAlignment::taLeftJustify: return xls::THAlignment::ha_left;
        case TAlignment::taRightJustify: return xls::THAlignment::ha_right;
        case TAlignment::taCenter: return xls::THAlignment::ha_center;
    }
    // Reached only by a value outside the three enumerators, which leaves the sheet to align by
    // content.
    return xls::THAlignment::ha_general;
}

xls::TVAlignment SheetVAlignment(TVerticalAlignment alignment) {
    switch (alignment) {
        case TVerticalAlignment::vaTop: return xls::TVAlignment::va_top;
        case TVerticalAlignment::vaCenter: return xls::TVAlignment::va_center;
        case TVerticalAlignment::vaBottom: break;
    }
    return xls::TVAlignment::va_bottom;
}

void SetStyle(xls::TCellFont& font, xls::TCellFontStyle style, bool on) {
    if (on) font.Style.Include(style);
    else font.Style.Exclude(style);
}

// The pen's width is not carried over: a line of any width becomes a thin one, and only its
// colour, already a palette index, varies.
void ThinBorder(xls::TCellBorder& border, int colorIndex) {
    border.Style = xls::TBorderStyle::bs_Thin;
    border.ColorIndex = colorIndex;
}

}  // namespace

// Workbook palette entries count from 1 and the array from 0, so entry 56 lands in slot 55. The
// usage flags stay empty when the standard palette is asked for. The callback holds the workbook
// by reference, so the workbook must outlive the matcher.
TPaletteMatcher TCellFormatBuilder::MakePaletteMatcher(xls::TWorkbookFile& workbook, const TGridExportOptions& options) {
    TPaletteMatcher::TPalette palette;
    for (int entry = 1; entry <= kPaletteSize; ++entry)
        palette[static_cast<std::size_t>(entry - 1)] = workbook.GetColorPalette(entry);
    std::vector<bool> used;
    if (!options.UseStandardColorPalette) {
        const auto flags = workbook.GetUsedPaletteColors();
        used.assign(flags.begin(), flags.end());
    }
    return TPaletteMatcher(palette, std::move(used),
                           [&workbook](int entry, std::uint32_t rgb) { workbook.SetColorPalette(entry, rgb); });
}

// A negative column count is treated as 0, which still leaves two border entries. FBorderMemory is
// sized from `columns` and not from FMemoryColumns because members are initialised in declaration
// order and FMemoryColumns comes after it; FColumnDigits comes later still and may use it.
TCellFormatBuilder::TCellFormatBuilder(TCellGrid& grid, xls::TWorkbookFile& workbook, const TGridExportOptions& options,
                                       int columns, bool rememberPlain)
    : FGrid(grid),
      FWorkbook(workbook),
      FOptions(options),
      FPalette(MakePaletteMatcher(workbook, options)),
      FBorderMemory(static_cast<std::size_t>(std::max(columns, 0)) + 2),
      FMemoryColumns(std::max(columns, 0)),
      FColumnDigits(static_cast<std::size_t>(FMemoryColumns)),
      // Without events nothing sets the grid's border event while the builder lives.
      FPlainPossible(rememberPlain && !grid.OnGetCellBorder && !options.ExportHardBorders) {}

void TCellFormatBuilder::StartRow(int xlsRow) { FRowFormat = FWorkbook.GetRowFormat(xlsRow); }

// Asks cell, then row, then column, and takes the first answer that counts. Index 0 from a cell or
// row also moves on to the column, while a column's own 0 stands. For example, cell -1, row 0 and
// column 23 give 23; with column -1 the result is 15.
int TCellFormatBuilder::SeedIndexAsked(int xlsRow, int xlsCol) {
    int index = FAskCells ? FWorkbook.GetCellFormat(xlsRow, xlsCol) : -1;
    if (index < 0) index = FRowFormat;
    if (index <= 0) {
        // Column formats do not change while a sheet is exported: nothing in it writes them.
        if (xlsCol >= 1) {
            const auto slot = static_cast<std::size_t>(xlsCol - 1);
            if (slot >= FColumnFormats.size()) FColumnFormats.resize(slot + 1, kNotRead);
            // A column without a format is stored as its negative answer, which differs from
            // kNotRead (-2) as long as the workbook answers -1, so it is not asked again.
            if (FColumnFormats[slot] == kNotRead) FColumnFormats[slot] = FWorkbook.GetColumnFormat(xlsCol);
            index = FColumnFormats[slot];
        } else {
            index = FWorkbook.GetColumnFormat(xlsCol);
        }
    }
    return index < 0 ? kDefaultCellXF : index;
}

// An XF, once in the workbook, keeps its bytes: the export only appends formats. So each index is
// read back once.
const xls::TCellFormat& TCellFormatBuilder::ReadFormat(int index) {
    // The index must not be negative. The returned reference points into FReadFormats, and reading
    // a higher index later may resize that vector and invalidate it, so copy the format before
    // reading another.
    const auto slot = static_cast<std::size_t>(index);
    if (slot >= FReadFormats.size()) FReadFormats.resize(slot + 1);
    if (!FReadFormats[slot]) FReadFormats[slot] = FWorkbook.GetFormatList(index);
    return *FReadFormats[slot];
}

const xls::TCellFormat& TCellFormatBuilder::SeedFormat(int xlsRow, int xlsCol) {
    return ReadFormat(SeedIndex(xlsRow, xlsCol));
}

void TCellFormatBuilder::ApplyFont(const TGridFont& font, xls::TCellFormat& format) {
    format.Font.Size20 = static_cast<std::uint16_t>(FontSize20(font.Height, font.PixelsPerInch));
    format.Font.Name = font.Name;
    format.Font.ColorIndex = FPalette.Nearest(font.Color);
    SetStyle(format.Font, xls::TCellFontStyle::fsBold, font.Bold);
    SetStyle(format.Font, xls::TCellFontStyle::fsItalic, font.Italic);
    SetStyle(format.Font, xls::TCellFontStyle::fsStrikeOut, font.StrikeOut);
    format.Font.Underline = font.Underline ? xls::TUnderline::ul_Single : xls::TUnderline::ul_None;
}

// Sides that get no border here keep whatever border the seed format has. HasBottom at index c
// means the cell above column c drew its bottom line; HasRight at index c means the cell ending
// just before column c drew its right line.
void TCellFormatBuilder::ApplyBorders(int dataCol, int dataRow, const TCellProperties* properties,
                                      xls::TCellFormat& format) {
    const int length = static_cast<int>(FBorderMemory.size());
    if (dataCol < 0 || dataCol > length - 2) return;  // outside the columns the memory was made for
    // The memory needs room for c + s + 1, one past the area's last column.
    const int span = std::clamp(properties ? properties->ColSpan : 0, 0, length - 2 - dataCol);
    auto memory = [this](int index) -> TOneRowBorder& { return FBorderMemory[static_cast<std::size_t>(index)]; };

    TCellBorderSides sides;
    TGridPen pen;
    FGrid.GetCellBorder(dataCol, dataRow, sides, pen);
    // All four sides start from the grid's one pen. The event receives the pens but not `sides`,
    // and takes the row before the column.
    TGridPen left = pen, top = pen, right = pen, bottom = pen;
    if (FGrid.OnGetCellBorder) FGrid.OnGetCellBorder(FGrid, dataRow, dataCol, left, top, right, bottom);

    if (FOptions.ExportHardBorders && FGrid.GetGridLineWidth() > 0) {
        // The grid's column lines are the cells' left and right sides, its row lines top and bottom.
        const TGridPen line{FGrid.GetGridLineColor(), FGrid.GetGridLineWidth()};
        if (FGrid.GetVertLines()) {
            // The comma joins both assignments under the `if`, so a side that already has a border
            // keeps its own pen and grid lines fill only the empty sides.
            if (!sides.Left) sides.Left = true, left = line;
            if (!sides.Right) sides.Right = true, right = line;
        }
        if (FGrid.GetHorzLines()) {
            if (!sides.Top) sides.Top = true, top = line;
            if (!sides.Bottom) sides.Bottom = true, bottom = line;
        }
    }

    // The cell's own top border wins over the line left by the cell above. The remembered colour
    // is already a palette index and needs no matching.
    if (sides.Top) ThinBorder(format.Borders.Top, FPalette.Nearest(top.Color));
    else if (memory(dataCol).HasBottom) ThinBorder(format.Borders.Top, memory(dataCol).BottomColor);

    if (sides.Left) ThinBorder(format.Borders.Left, FPalette.Nearest(left.Color));
    else if (memory(dataCol + span).HasRight) ThinBorder(format.Borders.Left, memory(dataCol + span).RightColor);

    if (sides.Bottom) {
        const int color = FPalette.Nearest(bottom.Color);
        ThinBorder(format.Borders.Bottom, color);
        // Each spanned column gets the flag, since the cells below may be separate ones and each
        // looks only at its own column.
        for (int c = dataCol; c <= dataCol + span; ++c) memory(c).HasBottom = true, memory(c).BottomColor = color;
    } else {
        // Clearing matters as much as setting: a flag left standing would draw the line again
        // under every later row.
        for (int c = dataCol; c <= dataCol + span; ++c) memory(c).HasBottom = false;
    }

    if (sides.Right) {
        const int color = FPalette.Nearest(right.Color);
        ThinBorder(format.Borders.Right, color);
        // The entry just past the span belongs to the next cell on the right. Index 0 is never
        // written this way, so a row's first column inherits nothing from the end of the row
        // before.
        memory(dataCol + span + 1).HasRight = true;
        memory(dataCol + span + 1).RightColor = color;
    } else {
        memory(dataCol + span + 1).HasRight = false;
    }
}

void TCellFormatBuilder::ApplyFill(TColor brush, xls::TCellFormat& format) {
    // White takes no palette entry, and the seed's FgColorIndex stays in the format unused by this
    // branch.
    if (ColorToRGB(brush) == clWhite) {
        format.FillPattern.Pattern = 1;
    } else {
        format.FillPattern.Pattern = 2;
        format.FillPattern.FgColorIndex = FPalette.Nearest(brush);
    }
}

bool TCellFormatBuilder::CleanText(std::u16string_view gridText) {
    FText = gridText;
    return CleanCellText(FText, FOptions, FGrid.GetWordWrap());
}

int TCellFormatBuilder::TakePlainRun(int dataCol, int endCol, int dataRow, int xlsRow, int xlsColOffset,
                                     std::u16string_view* texts) {
    // The full test on the first cell also proves that dataCol lies within the memory; the loop
    // below then repeats only the border part, which can differ by column.
    if (!FHasPlain || !IsPlainCell(dataCol)) return 0;
    if ((FGrid.GetWordWrap() && FOptions.ExportWordWrapped) != FPlainKey.Wrap) return 0;
    // What Build finds out per cell, settled for the row where it can be: whether a cell is fixed (all
    // of a fixed row, else those left of the fixed columns' end), and its seed (the row's own format,
    // or the columns' as PlainSeedEnd remembers them); only on a sheet whose cells are asked is each
    // cell's seed asked in turn.
    int end = std::min(endCol, FMemoryColumns);
    const int fixedCols = FGrid.GetFixedCols();
    if (FGrid.IsFixedRow(dataRow)) {
        if (!FPlainKey.Fixed) return 0;
    } else if (FPlainKey.Fixed) {
        // If dataCol is already past the fixed columns, `end` falls to or below it and the run
        // takes nothing.
        end = std::min(end, fixedCols);
    } else if (dataCol < fixedCols) {
        return 0;
    }
    if (!FAskCells) {
        if (FRowFormat > 0) {
            if (FRowFormat != FPlainKey.SeedIndex) return 0;  // every cell of the row seeds with the row's format
        } else {
            // PlainSeedEnd counts in sheet columns, so the offset is added and taken off again:
            // with offset 1, grid columns 2 to 10 are asked as 3 to 11, and an answer of 7 ends
            // the run at grid column 6.
            end = std::min(end, PlainSeedEnd(xlsRow, dataCol + xlsColOffset, end + xlsColOffset) - xlsColOffset);
        }
    }

    TOneRowBorder* const memory = FBorderMemory.data();
    const TCellGrid::TStoredRow stored = FGrid.StoredRow(dataRow);
    const int numberCols = static_cast<int>(stored.Numbers.size());
    const int textCols = static_cast<int>(stored.Texts.size());
    int col = dataCol;
    for (; col < end; ++col) {
        if (BorderReaches(memory[col])) break;
        if (FAskCells && SeedIndex(xlsRow, col + xlsColOffset) != FPlainKey.SeedIndex) break;
        // Columns past the grid's store hold nothing; col < end lies within the builder's columns.
        std::u16string_view text;
        const auto slot = static_cast<std::size_t>(col);
        if (col < numberCols && stored.Numbers[slot] != kNoShortNumber) {
            // Each column has its own digit buffer, so the views collected for one run do not
            // overwrite each other.
            text = ShortNumberText(stored.Numbers[slot], FColumnDigits[slot]);
        } else if (col < textCols) {
            const TGridCellText& cell = stored.Texts[slot];
            text = cell.View();
            // Stops here so that Build cleans this text itself; cleaning may also change whether
            // the cell wraps.
            if (!cell.HoldsNumber() && CellTextNeedsCleaning(text, FOptions)) break;
        }
        // Drops a right border remembered from the row above, as Build does, before the next
        // column is tested. HasBottom needs no reset, because BorderReaches has just found it
        // false. The index stays in range thanks to the two extra entries.
        memory[col + 1].HasRight = false;
        texts[col - dataCol] = text;
    }
    if (col > dataCol) FTextCleaned = false;
    return col - dataCol;
}

int TCellFormatBuilder::PlainSeedEnd(int xlsRow, int xlsCol, int xlsEnd) {
    // Without cell or row formats a column's seed is its column's: the run found for one row holds
    // for the next.
    const int seed = FPlainKey.SeedIndex;
    // A start equal to FSeedRunEnd still continues the known run: with a run of 3 to 7, a question
    // from 7 goes on testing at 7. Any other start outside it, or another seed, begins a new run.
    if (seed != FSeedRunIndex || xlsCol < FSeedRunFirst || xlsCol > FSeedRunEnd) {
        FSeedRunIndex = seed;
        FSeedRunFirst = FSeedRunEnd = xlsCol;
    }
    while (FSeedRunEnd < xlsEnd && SeedIndex(xlsRow, FSeedRunEnd) == seed) ++FSeedRunEnd;
    // The remembered run may reach further than this caller asked, so the answer is cut to xlsEnd.
    return std::min(FSeedRunEnd, xlsEnd);
}

const xls::TCellFormat& TCellFormatBuilder::BuildAfresh(int dataCol, int dataRow, const TCellProperties* properties,
                                                        const TPlainKey& key, bool plain) {
    ++FGeneration;
    // Copies the seed, so the changes below never reach the formats kept in FReadFormats.
    FResult = ReadFormat(key.SeedIndex);
    const TCellVisuals visuals = FGrid.GetCellVisuals(dataCol, dataRow, key.Fixed);
    ApplyFont(visuals.Font, FResult);
    ApplyBorders(dataCol, dataRow, properties, FResult);
    ApplyFill(visuals.Brush, FResult);
    int angle = 0;
    if (FGrid.IsRotated(dataCol, dataRow, angle))
        if (const auto rotation = TextRotation(angle)) FResult.Rotation = static_cast<std::uint8_t>(*rotation);
    // Wrapping is only ever switched on here; a seed that already wraps keeps doing so.
    if (key.Wrap) FResult.WrapText = true;
    FResult.HAlignment = SheetHAlignment(visuals.HAlignment);
    FResult.VAlignment = SheetVAlignment(visuals.VAlignment);
    if (FOptions.ExportReadonlyCellsAsLocked) FResult.Locked = FGrid.IsReadOnly(dataCol, dataRow);

    // The plain format gets a copy of its own, because the next cell with borders or properties
    // overwrites FResult while later plain cells still need this one.
    if (plain) {
        FHasPlain = true;
        FPlainKey = key;
        FPlain = FResult;
        return FPlain;
    }
    return FResult;
}

}  // namespace kalo::gridexport

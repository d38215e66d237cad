#pragma once
// The options of a grid export, with the values a new exporter starts from.

#include <string>

namespace kalo::gridexport {

// What an export does when its target file exists already.
enum class TOverwriteMode { omNever, omAlways, omWarn };

// What happens to an existing sheet of the same name when a grid is exported into it: its cells are
// cleared first, or the grid's cells are written over them.
enum class TInsertMode { im_Clear, im_OverwriteCells };

struct TGridExportOptions {
    TOverwriteMode ExportOverwrite = TOverwriteMode::omNever;
    // The question asked in omWarn mode; %s stands for the file name.
    std::u16string ExportOverwriteMessage = u"File %s already exists\rOk to overwrite ?";
    bool ExportCellSizes = true;              // row heights and column widths
    bool ExportCellFormats = true;            // let the workbook turn cell text into numbers and dates
    bool ExportCellProperties = true;         // the format built from the grid's look
    bool ExportWordWrapped = false;           // wrap text where the grid wraps words
    bool ExportHTMLTags = true;               // keep HTML markup as it is
    bool ExportRawRTF = false;                // keep rich text as raw RTF instead of its plain text
    bool ExportHiddenColumns = false;         // include hidden columns, marked hidden
    bool ExportHiddenRows = false;            // include hidden rows, marked hidden
    bool ExportOpenWhenSaved = false;         // open the saved file afterwards
    bool ExportHardBorders = false;           // the grid's lines become cell borders
    bool UseStandardColorPalette = true;      // map colours to the palette, never redefine it
    bool ExportShowGridLines = true;
    bool ExportReadonlyCellsAsLocked = false;
    bool ExportPrintOptions = true;           // print scale, orientation and titles of the grid
    bool ExportSummaryRowsBelowDetail = false;
    bool ExportCellMargins = false;           // when false, sizes leave out the grid's text offset
};

}  // namespace kalo::gridexport

#pragma once
// Prepares a grid cell's text for a sheet cell: rich text to plain text, line breaks to single line
// feeds, HTML breaks and tags according to the export options.

#include <string>

#include "export/grid_export_options.h"

namespace kalo::gridexport {

// Cleans `text` in place, in this order: a rich-text document becomes its plain text (unless raw RTF
// is kept); CR LF and a lone CR become LF; unless HTML tags are kept, "<br>" (any case) becomes CR LF;
// then, unless HTML tags are kept and when the text holds "</", its tags are removed and "&nbsp;",
// "&amp;" and "&quot;" (any case) decoded. Returns whether the cell should wrap: its text holds a
// line feed, or the grid wraps words and wrapped text is exported.
bool CleanCellText(std::u16string& text, const TGridExportOptions& options, bool gridWordWrap);

// False when CleanCellText would leave the text as it is and find no line feed in it: most cells
// hold plain words and numbers.
bool CellTextNeedsCleaning(std::u16string_view text, const TGridExportOptions& options);

}  // namespace kalo::gridexport

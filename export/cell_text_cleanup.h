#pragma once
// Prepares a grid cell's text for a sheet cell: rich text to plain text, line breaks to single line
// feeds, HTML breaks and tags according to the export options.

#include <cstdint>
#include <string>
#include <string_view>

#include "export/grid_export_options.h"

namespace kalo::gridexport {

// Cleans `text` in place, in this order: a rich-text document becomes its plain text (unless raw RTF
// is kept); CR LF and a lone CR become LF; unless HTML tags are kept, "<br>" (any case) becomes CR LF;
// then, unless HTML tags are kept and when the text holds "</", its tags are removed and "&nbsp;",
// "&amp;" and "&quot;" (any case) decoded. Returns whether the cell should wrap: its text holds a
// line feed, or the grid wraps words and wrapped text is exported.
bool CleanCellText(std::u16string& text, const TGridExportOptions& options, bool gridWordWrap);

// False when CleanCellText would leave the text as it is and find no line feed in it: most cells
// hold plain words and numbers. Asked of every exported cell, so it is inline.
inline bool CellTextNeedsCleaning(std::u16string_view text, const TGridExportOptions& options) {
    // Every step starts from one of these characters: "{\rtf", CR, LF, "<br>" and "</". Most texts
    // hold none, so a bit test per character decides.
    constexpr std::uint64_t kBelow64 = (1ull << u'\r') | (1ull << u'\n') | (1ull << u'<');
    for (const char16_t c : text) {
        if (static_cast<char16_t>(c - u'0') <= 9) continue;  // a digit: the most common character by far
        if (c < 64 ? ((kBelow64 >> c) & 1) != 0 : c == u'{')
            if (c != u'<' || !options.ExportHTMLTags) return true;
    }
    return false;
}

}  // namespace kalo::gridexport

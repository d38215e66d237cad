/*
 * Runs a cell's text through a fixed chain of in-place rewrites, where the plain-text converters
 * and the replacements run only after a cheap test finds something for them. Line breaks are
 * unified before any "<br>" is expanded, and the wrap answer is taken between that step and the
 * removal of tags. ReplaceNoCase serves both the break and the entities.
 */
#include "export/cell_text_cleanup.h"

#include <cstdint>
#include <string_view>

#include "export/markup_text.h"

namespace kalo::gridexport {

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Needs `at` no greater than the text's size, as the unsigned subtraction would wrap, and a
// pattern already in lower case, since only the text is folded.
bool StartsWithNoCase(std::u16string_view text, std::size_t at, std::u16string_view lowerPattern) {
    if (text.size() - at < lowerPattern.size()) return false;
    for (std::size_t i = 0; i < lowerPattern.size(); ++i)
        if (Lower(text[at + i]) != lowerPattern[i]) return false;
    return true;
}

// Replaces every occurrence of lowerPattern, compared without regard to case.
void ReplaceNoCase(std::u16string& text, std::u16string_view lowerPattern, std::u16string_view replacement) {
    if (text.find(lowerPattern.front()) == std::u16string::npos) return;  // the patterns start with no letter
    std::u16string out;
    std::size_t i = 0;
    bool changed = false;
    while (i < text.size()) {
        if (StartsWithNoCase(text, i, lowerPattern)) {
            if (!changed) {
                // The first match copies the untouched prefix; without a match nothing is built.
                out.assign(text, 0, i);
                changed = true;
            }
            out.append(replacement);
            i += lowerPattern.size();
            continue;
        }
        if (changed) out.push_back(text[i]);
        ++i;
    }
    if (changed) text = std::move(out);
}

void NormaliseLineBreaks(std::u16string& text) {
    if (text.find(u'\r') == std::u16string::npos) return;
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out.push_back(u'\n');
            // Skips the LF of a CR LF pair: "\r\r\n" gives two line feeds, not three.
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    text = std::move(out);
}

}  // namespace

bool CleanCellText(std::u16string& text, const TGridExportOptions& options, bool gridWordWrap) {
    if (!options.ExportRawRTF && IsRichText(text)) text = RichTextToPlainText(text);
    NormaliseLineBreaks(text);
    if (!options.ExportHTMLTags && text.find(u'<') != std::u16string::npos) ReplaceNoCase(text, u"<br>", u"\r\n");
    // Taken before tags go, so a break made from "<br>" counts whatever HtmlToPlainText makes of
    // it.
    const bool wrap = text.find(u'\n') != std::u16string::npos || (gridWordWrap && options.ExportWordWrapped);
    if (!options.ExportHTMLTags && text.find(u"</") != std::u16string::npos) {
        text = HtmlToPlainText(text);
        ReplaceNoCase(text, u"&nbsp;", u" ");
        ReplaceNoCase(text, u"&amp;", u"&");
        ReplaceNoCase(text, u"&quot;", u"\"");
    }
    return wrap;
}

}  // namespace kalo::gridexport

#pragma once
// Plain text from the two kinds of marked-up text a grid cell may hold.

#include <string>
#include <string_view>

namespace kalo::gridexport {

// Removes every tag (from "<" to the next ">"); a "<br>" tag, in any case and with or without a
// closing slash, becomes a line break (carriage return and line feed). A "<" with no ">" after it is
// ordinary text. Character references are left as they are: callers decode the few they care about.
std::u16string HtmlToPlainText(std::u16string_view html);

// The text of a rich-text document ("{\rtf..."): the characters of its body, with paragraph and line
// marks as carriage return and line feed and tabs as tab characters; escaped bytes (\'hh, taken as
// Windows-1252), \uN characters (with their \ucN fallbacks skipped), the special-character words and
// escaped braces and backslashes decoded; font, colour and style tables, pictures, document
// information and every \* destination skipped. Line breaks at the very end are dropped, so a
// one-paragraph document gives its text alone. Unbalanced braces end the document quietly.
std::u16string RichTextToPlainText(std::u16string_view rtf);

// Whether a cell's text is a rich-text document.
bool IsRichText(std::u16string_view text);

}  // namespace kalo::gridexport

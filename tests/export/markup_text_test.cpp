/*
 * Runs two converters that strip markup from cell text, one for HTML-like tags and one for RTF,
 * against tables of input and expected UTF-16 text. A failed row does not stop its table, so one
 * run reports the wrong rows together. A last test pins down the check that tells rich text by its
 * prefix.
 */
#include <gtest/gtest.h>

#include <string>

#include "export/markup_text.h"

namespace kalo::gridexport {
namespace {

struct TMarkupCase {
    std::u16string_view Input;
    std::u16string_view Expected;
};

TEST(HtmlToPlainText, RemovesTagsAndTurnsBreaksIntoLineBreaks) {
    const TMarkupCase cases[] = {
        {u"<b>bold</b> and <i>italic</i>", u"bold and italic"},
        {u"one<br>two<BR/>three<br />four", u"one\r\ntwo\r\nthree\r\nfour"},
        {u"<font color=\"red\">7</font>", u"7"},
        {u"a < b", u"a < b"},             // no closing bracket: ordinary text
        {u"x<brave>y</brave>", u"xy"},    // only a real break tag breaks
        {u"&amp; stays &nbsp;</p>", u"&amp; stays &nbsp;"},
        {u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlToPlainText(c.Input), c.Expected) << std::string(c.Input.begin(), c.Input.end());
}

TEST(RichTextToPlainText, KeepsTheBodyTextOnly) {
    // The number after the control word u is a signed 16-bit value, so -3937 means 65536 - 3937 =
    // 61599, which is U+F09F. The uc count says how much fallback to drop after it: with uc2 both
    // 3f escapes go and x stays.
    const TMarkupCase cases[] = {
        {u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}{\\colortbl ;\\red255\\green0\\blue0;}"
         u"\\f0\\fs20 Hello \\b world\\b0\\par}",
         u"Hello world"},
        {u"{\\rtf1 one\\par two\\line three\\tab four\\par\\par}", u"one\r\ntwo\r\nthree\tfour"},
        {u"{\\rtf1 caf\\'e9 \\'80 \\{x\\} a\\\\b}", u"caf\u00e9 \u20ac {x} a\\b"},
        {u"{\\rtf1\\uc1 \\u8364?5 and \\u-3937?.}", u"\u20ac5 and \uf09f."},
        {u"{\\rtf1\\uc2 \\u966\\'3f\\'3fx}", u"\u03c6x"},
        {u"{\\rtf1{\\*\\generator Writer;}{\\info{\\title T}}text}", u"text"},
        {u"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt shown}}}", u"shown"},
        {u"{\\rtf1 line1\r\nline2}", u"line1line2"},  // source line breaks are not text
        {u"{\\rtf1 \\ldblquote q\\rdblquote \\emdash}", u"\u201cq\u201d\u2014"},  // the blank ends the word
        {u"{\\rtf1 unclosed {group", u"unclosed group"},
        {u"{\\rtf1 early} after", u"early"},
        {u"{\\rtf1 \\'4", u"4"},  // a cut escape leaves its digit as text
        {u"{\\rtf1 a\\bin3 xyzb}", u"ab"},
    };
    // The inputs are plain ASCII, other characters being written as escapes, so narrowing them to
    // char for the message loses nothing.
    for (const auto& c : cases)
        EXPECT_EQ(RichTextToPlainText(c.Input), c.Expected) << std::string(c.Input.begin(), c.Input.end());
}

TEST(RichTextToPlainText, IsRichTextLooksAtTheStartOnly) {
    EXPECT_TRUE(IsRichText(u"{\\rtf1 x}"));
    EXPECT_FALSE(IsRichText(u" {\\rtf1 x}"));
    EXPECT_FALSE(IsRichText(u"{\\rt"));
}

}  // namespace
}  // namespace kalo::gridexport

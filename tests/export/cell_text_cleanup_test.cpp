/*
 * Runs CleanCellText over a table of texts and options. The call rewrites the text in place and
 * returns whether the cell must wrap, so each case checks both results. The second test covers the
 * one input the table leaves out, the cell's own word wrap.
 */
#include <gtest/gtest.h>

#include <string>

#include "export/cell_text_cleanup.h"

namespace kalo::gridexport {
namespace {

struct TCleanupCase {
    std::u16string_view Text;
    bool KeepHtml;
    bool RawRtf;
    std::u16string_view Expected;
    bool Wrap;
};

TEST(CleanCellText, FollowsTheOptions) {
    // Only \r\n counts as one break: in the third case the lone \r becomes one line feed, while
    // \n\r becomes two.
    const TCleanupCase cases[] = {
        {u"17", true, false, u"17", false},
        {u"a\r\nb", true, false, u"a\nb", true},
        {u"a\rb\n\rc", true, false, u"a\nb\n\nc", true},
        {u"x<BR>y", true, false, u"x<BR>y", false},                 // tags kept
        {u"x<BR>y", false, false, u"x\r\ny", true},                 // the break is put in after the line feeds
        {u"<b>Tom &amp; Jerry</b>", true, false, u"<b>Tom &amp; Jerry</b>", false},
        {u"<b>Tom &AMP; &quot;J&quot;&NBSP;</b>", false, false, u"Tom & \"J\" ", false},
        {u"Tom &amp; Jerry", false, false, u"Tom &amp; Jerry", false},  // no closing tag: not HTML
        {u"{\\rtf1 one\\par two}", true, false, u"one\ntwo", true},
        {u"{\\rtf1 one\\par two}", true, true, u"{\\rtf1 one\\par two}", false},
        {u"", false, false, u"", false},
    };
    for (const auto& c : cases) {
        TGridExportOptions options;
        options.ExportHTMLTags = c.KeepHtml;
        options.ExportRawRTF = c.RawRtf;
        std::u16string text(c.Text);
        // The last argument, the cell's word wrap, stays false, so a true answer can come only
        // from a line break in the cleaned text.
        const bool wrap = CleanCellText(text, options, false);
        EXPECT_EQ(text, c.Expected) << std::string(c.Text.begin(), c.Text.end());
        EXPECT_EQ(wrap, c.Wrap) << std::string(c.Text.begin(), c.Text.end());
    }
}

TEST(CleanCellText, WrapsWordWrappedCellsOnlyWhenAsked) {
    TGridExportOptions options;
    std::u16string text = u"long words";
    EXPECT_FALSE(CleanCellText(text, options, true));
    options.ExportWordWrapped = true;
    EXPECT_TRUE(CleanCellText(text, options, true));
    EXPECT_FALSE(CleanCellText(text, options, false));
}

}  // namespace
}  // namespace kalo::gridexport

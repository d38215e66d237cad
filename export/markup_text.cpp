#include "export/markup_text.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kalo::gridexport {

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool IsBreakTag(std::u16string_view tag) {
    // tag is what stands between "<" and ">"
    std::size_t i = 0;
    while (i < tag.size() && tag[i] == u' ') ++i;
    // The length test comes first, so neither letter is read past the end of an empty or
    // one-letter tag.
    if (i + 2 > tag.size() || Lower(tag[i]) != u'b' || Lower(tag[i + 1]) != u'r') return false;
    i += 2;
    while (i < tag.size() && (tag[i] == u' ' || tag[i] == u'/')) ++i;
    // Anything left over means another name or more content: "br /" passes, "branch" does not.
    return i == tag.size();
}

// Bytes 0x80..0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

char16_t FromCp1252(unsigned byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : static_cast<char16_t>(byte);
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Destinations whose content is not part of the text.
bool IsSkippedDestination(std::u16string_view word) {
    // Whole words are compared, case included, so each header and footer variant needs its own
    // entry.
    static constexpr std::u16string_view kSkipped[] = {
        u"fonttbl", u"colortbl", u"stylesheet", u"info", u"pict", u"header", u"headerl", u"headerr",
        u"headerf", u"footer", u"footerl", u"footerr", u"footerf", u"listtable", u"listoverridetable",
        u"revtbl", u"rsidtbl", u"generator", u"xmlnstbl", u"themedata", u"colorschememapping",
        u"latentstyles", u"datastore", u"object", u"fldinst", u"filetbl", u"footnote", u"private"};
    for (const auto skipped : kSkipped)
        if (word == skipped) return true;
    return false;
}

// Holds only a view of the source, so that text must outlive the reader. Read moves the result
// out, so one reader serves one document.
class TRichTextReader {
public:
    explicit TRichTextReader(std::u16string_view rtf) : FText(rtf) {}

    std::u16string Read() {
        while (FPos < FText.size()) {
            const char16_t c = FText[FPos];
            if (c == u'{') {
                ++FPos;
                FStack.push_back(FState);
                FState.StartOfGroup = true;
                continue;
            }
            if (c == u'}') {
                ++FPos;
                if (FStack.empty()) break;
                FState = FStack.back();
                FStack.pop_back();
                if (FStack.empty()) break;  // the document's own group is closed
                continue;
            }
            if (c == u'\\') {
                ReadControl();
                // A destination word counts only before other controls or text of its group:
                // {\info ...} is skipped, while in {\b\info ...} the flag is already down and the
                // content is read as text.
                FState.StartOfGroup = false;
                continue;
            }
            ++FPos;
            FState.StartOfGroup = false;
            if (c == u'\r' || c == u'\n') continue;  // source line breaks are not text
            Emit(c);
        }
        while (FOut.size() >= 2 && FOut[FOut.size() - 2] == u'\r' && FOut.back() == u'\n') FOut.resize(FOut.size() - 2);
        return std::move(FOut);
    }

private:
    struct TState {
        bool Skip = false;
        int UnicodeSkip = 1;
        bool StartOfGroup = false;
    };

    // A character of the text; after \uN the next UnicodeSkip characters are its fallback.
    void Emit(char16_t c) {
        // The count goes down inside skipped groups too, so it stays in step with the source.
        if (FPendingSkip > 0) {
            --FPendingSkip;
            return;
        }
        if (!FState.Skip) FOut.push_back(c);
    }

    void EmitText(std::u16string_view text) {
        for (const char16_t c : text) Emit(c);
    }

    void ReadControl() {
        ++FPos;  // the backslash
        if (FPos >= FText.size()) return;
        const char16_t c = FText[FPos];
        if (!IsAsciiLetter(c)) {
            ++FPos;
            switch (c) {
                case u'\\':
                case u'{':
                case u'}':
                    Emit(c);
                    break;
                case u'~':
                    Emit(u'\u00A0');
                    break;
                case u'_':
                    Emit(u'\u2011');
                    break;
                case u'*':
                    // Holds until the closing brace restores the saved state, so the word that
                    // follows needs no entry in the skipped list.
                    FState.Skip = true;
                    break;
                case u'\'': {
                    // Both digits are checked before the position moves: \'e9 gives 14 * 16 + 9 =
                    // 233, while with a bad or cut-off pair only \' is consumed and reading goes
                    // on with the next character.
                    const int high = FPos < FText.size() ? HexDigit(FText[FPos]) : -1;
                    const int low = FPos + 1 < FText.size() ? HexDigit(FText[FPos + 1]) : -1;
                    if (high >= 0 && low >= 0) {
                        FPos += 2;
                        Emit(FromCp1252(static_cast<unsigned>(high * 16 + low)));
                    }
                    break;
                }
                case u'\r':
                case u'\n':
                    EmitText(u"\r\n");  // an escaped source line break is a paragraph mark
                    break;
                default:
                    break;  // \- (optional hyphen) and unknown symbols show nothing
            }
            return;
        }

        const std::size_t wordStart = FPos;
        while (FPos < FText.size() && IsAsciiLetter(FText[FPos])) ++FPos;
        const std::u16string_view word = FText.substr(wordStart, FPos - wordStart);
        bool hasParameter = false;
        bool negative = false;
        std::int64_t parameter = 0;
        if (FPos < FText.size() && FText[FPos] == u'-') {
            negative = true;
            ++FPos;
        }
        while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9') {
            hasParameter = true;
            // Growth stops at nine digits, at most 999999999, so the later cast to int cannot
            // overflow; further digits are still consumed.
            if (parameter < 100000000) parameter = parameter * 10 + (FText[FPos] - u'0');
            ++FPos;
        }
        if (negative) parameter = -parameter;
        if (FPos < FText.size() && FText[FPos] == u' ') ++FPos;  // the delimiter belongs to the word

        if (FState.StartOfGroup && IsSkippedDestination(word)) {
            FState.Skip = true;
            return;
        }
        // Handled in skipped groups as well: raw data may hold braces or backslashes, which would
        // upset the group stack if they were read as text.
        if (word == u"bin" && hasParameter) {
            // binary data: skip its bytes without reading them as text
            const auto length = static_cast<std::size_t>(parameter < 0 ? 0 : parameter);
            // The length is compared with what is left before it is added, so an oversized one
            // stops at the end of the text.
            FPos = length > FText.size() - FPos ? FText.size() : FPos + length;
            return;
        }
        if (word == u"uc" && hasParameter) {
            FState.UnicodeSkip = parameter < 0 ? 0 : static_cast<int>(parameter);
            return;
        }
        if (FPendingSkip > 0) {
            --FPendingSkip;  // a control word counts as one character of a \uN fallback
            return;
        }
        if (word == u"u" && hasParameter) {
            const auto unit = static_cast<char16_t>(static_cast<std::uint16_t>(parameter < 0 ? parameter + 65536 : parameter));
            if (!FState.Skip) FOut.push_back(unit);
            FPendingSkip = FState.UnicodeSkip;
            return;
        }
        if (word == u"par" || word == u"line" || word == u"sect" || word == u"page") EmitText(u"\r\n");
        else if (word == u"tab") Emit(u'\t');
        else if (word == u"emdash") Emit(u'\u2014');
        else if (word == u"endash") Emit(u'\u2013');
        else if (word == u"lquote") Emit(u'\u2018');
        else if (word == u"rquote") Emit(u'\u2019');
        else if (word == u"ldblquote") Emit(u'\u201C');
        else if (word == u"rdblquote") Emit(u'\u201D');
        else if (word == u"bullet") Emit(u'\u2022');
        else if (word == u"emspace" || word == u"enspace") Emit(u' ');
        // every other control word is formatting, which plain text has none of
    }

    std::u16string_view FText;
    std::size_t FPos = 0;
    TState FState;
    std::vector<TState> FStack;
    int FPendingSkip = 0;
    std::u16string FOut;
};

}  // namespace

std::u16string HtmlToPlainText(std::u16string_view html) {
    std::u16string out;
    // The shortest break tag has four characters and gives two, so the result never outgrows this
    // reservation.
    out.reserve(html.size());
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] == u'<') {
            const auto close = html.find(u'>', i + 1);
            if (close == std::u16string_view::npos) {
                out.append(html.substr(i));
                break;
            }
            if (IsBreakTag(html.substr(i + 1, close - i - 1))) out += u"\r\n";
            i = close + 1;
            continue;
        }
        out.push_back(html[i]);
        ++i;
    }
    return out;
}

std::u16string RichTextToPlainText(std::u16string_view rtf) { return TRichTextReader(rtf).Read(); }

// The test is exact: a leading space or an upper-case letter in the marker makes the cell ordinary
// text.
bool IsRichText(std::u16string_view text) { return text.starts_with(u"{\\rtf"); }

}  // namespace kalo::gridexport

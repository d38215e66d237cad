// The cell text reader on any text: SetCellString turns it into a number, date, Boolean or text under
// one of a few locale conventions; the workbook is saved to memory and loaded again, and the cell must
// hold the same value and format. A text that stays text is kept exactly as given.
//
// With a cell format, the text cut at its tabs is also written as a row in one call (SetCellStrings,
// from column 2, or from column 250 when bit 4 is set, to run past the sheet's last column) and as one
// cell after another: both workbooks must refuse alike and save the same bytes.
//
// Input: byte 0 chooses the conventions (bits 0-1), whether a cell format is given (bit 2), whether
// date and time formats are given (bit 3), the row's first column (bit 4) and the row (bits 5-7: rows
// 1-7, or 65536); the rest is the text, UTF-16LE (any code units, unpaired surrogates included).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/locale_settings.h"
#include "fuzz_support.h"
#include "kalo/memory_stream.h"
#include "kalo/xls_workbook_file.h"

namespace {

using kalo::TLocaleSettings;
using kalo::fuzz::Fail;
using kalo::fuzz::Require;
using namespace kalo::xls;

// The conventions byte 0 chooses from: the default ("C"-like: 1,234.5 $ M/d/yyyy), then three others.
const TLocaleSettings kConventions[] = {
    {},
    {.DecimalSeparator = u',', .ThousandSeparator = u'.', .CurrencyString = u"\u20AC", .CurrencyFormat = 3,
     .NegCurrFormat = 8, .ShortDateFormat = u"dd.MM.yyyy", .ShortTimeFormat = u"HH:mm", .DateSeparator = u'.'},
    {.DecimalSeparator = u',', .ThousandSeparator = u'\u00A0', .CurrencyString = u"R$", .CurrencyFormat = 2,
     .NegCurrFormat = 14, .ShortDateFormat = u"dd/MM/yyyy", .ShortTimeFormat = u"HH:mm:ss"},
    {.ThousandSeparator = 0, .CurrencyDecimals = 0, .ShortDateFormat = u"yyyy-MM-dd", .DateSeparator = u'-',
     .TimeSeparator = u'.'},
};

TCellFormat CellFormat() {
    TCellFormat format;
    format.Font.Name = u"Arial";
    format.Font.Size20 = 200;
    return format;
}

// The pieces of the text between tabs, written into a new workbook one by one or as a row in one call;
// the saved bytes, or the engine's error, and the XF carried along.
struct TRowWritten {
    std::vector<std::uint8_t> Bytes;
    std::string Error;
    int XF = -1;
};

TRowWritten WriteRow(bool aInOneCall, int aRow, int aFirstCol, const std::vector<std::u16string_view>& aPieces,
                     std::u16string_view aDateFormat, std::u16string_view aTimeFormat) {
    TRowWritten written;
    TXlsWorkbookFile file;
    file.Connect();
    file.NewFile(1);
    const TCellFormat format = CellFormat();
    try {
        if (aInOneCall) {
            file.SetCellStrings(aRow, aFirstCol, aPieces, format, written.XF, aDateFormat, aTimeFormat);
        } else {
            for (std::size_t i = 0; i < aPieces.size(); ++i)
                file.SetCellString(aRow, aFirstCol + static_cast<int>(i), aPieces[i], format, written.XF, aDateFormat,
                                   aTimeFormat);
        }
    } catch (const kalo::EEngineError& e) {
        written.Error = e.what();
    }
    kalo::TMemoryStream saved;
    kalo::fuzz::MustSucceed("a workbook with a new row refuses to save", [&] { file.Save(true, "", {}, {}, &saved); });
    written.Bytes = saved.TakeData();
    return written;
}

void CompareRowWrites(const std::u16string& aText, int aRow, int aFirstCol, std::u16string_view aDateFormat,
                      std::u16string_view aTimeFormat) {
    std::vector<std::u16string_view> pieces;
    const std::u16string_view text = aText;
    for (std::size_t start = 0;;) {
        const std::size_t tab = text.find(u'\t', start);
        pieces.push_back(text.substr(start, tab == std::u16string_view::npos ? tab : tab - start));
        if (tab == std::u16string_view::npos) break;
        start = tab + 1;
    }
    const TRowWritten single = WriteRow(false, aRow, aFirstCol, pieces, aDateFormat, aTimeFormat);
    const TRowWritten row = WriteRow(true, aRow, aFirstCol, pieces, aDateFormat, aTimeFormat);
    Require(row.Error.empty() == single.Error.empty(), "a row in one call is refused otherwise than cell by cell");
    // A refused row is refused whole, naming its first bad position, before any of its cells is written;
    // cell by cell, the cells before the refused one stay written, so the two differ by design there.
    if (!row.Error.empty()) return;
    Require(row.XF == single.XF, "a row in one call carries another XF");
    Require(row.Bytes == single.Bytes, "a row in one call saves other bytes than cell by cell");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize == 0) return 0;
    const std::uint8_t flags = aData[0];
    std::u16string text;
    for (std::size_t i = 1; i + 1 < aSize; i += 2) text.push_back(static_cast<char16_t>(aData[i] | (aData[i + 1] << 8)));
    // Rows near the top, and now and then the last row, the far edge of the sheet's row pages.
    const int row = (flags >> 5) == 7 ? 65536 : 1 + (flags >> 5);
    const std::u16string_view dateFormat = (flags & 8) ? u"dd/mm/yyyy" : u"";
    const std::u16string_view timeFormat = (flags & 8) ? u"hh:mm:ss" : u"";
    kalo::SetLocaleSettings(kConventions[flags & 3]);

    if (flags & 4) CompareRowWrites(text, row, (flags & 16) ? 250 : 2, dateFormat, timeFormat);

    TXlsWorkbookFile file;
    file.Connect();
    file.NewFile(1);
    TCellValue before;
    TCellFormat beforeFormat;
    const bool stored = kalo::fuzz::Accepts([&] {
        if (flags & 4) {
            file.SetCellString(row, 2, text, CellFormat(), dateFormat, timeFormat);
        } else {
            file.SetCellString(row, 2, text, dateFormat, timeFormat);
        }
    });
    if (!stored) return 0;
    before = file.GetCellValueX(row, 2);
    if (before.XF >= 0) beforeFormat = file.GetFormatList(before.XF);
    if (before.Value.IsString()) Require(before.Value.AsString() == text, "a text cell does not hold its text");

    kalo::TMemoryStream saved;
    kalo::fuzz::MustSucceed("a workbook with one new cell refuses to save", [&] { file.Save(true, "", {}, {}, &saved); });
    TXlsWorkbookFile again;
    again.Connect();
    try {
        kalo::TMemoryStream in(saved.TakeData());
        again.LoadFromStream(in);
        const TCellValue after = again.GetCellValueX(row, 2);
        Require(kalo::fuzz::SameValue(before.Value, after.Value), "the cell came back with another value");
        Require(before.XF == after.XF, "the cell came back with another format");
        if (after.XF >= 0) Require(again.GetFormatList(after.XF) == beforeFormat, "the cell's format changed");
    } catch (const kalo::EEngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("a saved workbook does not load again");
    }
    return 0;
}

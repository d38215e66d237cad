// The cell text reader on any text: SetCellString turns it into a number, date, Boolean or text under
// one of a few locale conventions; the workbook is saved to memory and loaded again, and the cell must
// hold the same value and format. A text that stays text is kept exactly as given.
//
// Input: byte 0 chooses the conventions (bits 0-1), whether a cell format is given (bit 2), whether
// date and time formats are given (bit 3) and the row (bits 5-7: rows 1-7, or 65536); the rest is the text, UTF-16LE (any
// code units, unpaired surrogates included).

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/locale_settings.h"
#include "fuzz_support.h"
#include "base/memory_stream.h"
#include "xls/xls_workbook_file.h"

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

    TXlsWorkbookFile file;
    file.Connect();
    file.NewFile(1);
    TCellValue before;
    TCellFormat beforeFormat;
    const bool stored = kalo::fuzz::Accepts([&] {
        if (flags & 4) {
            TCellFormat format;
            format.Font.Name = u"Arial";
            format.Font.Size20 = 200;
            file.SetCellString(row, 2, text, format, dateFormat, timeFormat);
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

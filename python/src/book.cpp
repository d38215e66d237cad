/*
 * Holds a workbook's engine object and turns its cells into plain records that contain no Python
 * objects. Open fills the holder and notes the date system; Sheet and DateXF then reach the engine
 * through File, which raises ValueError while nothing is held. The two ReadCell versions produce
 * the same kind of record and append strings to the caller's list, leaving only an index in the
 * record. The one taking a row and column reads whichever sheet is active, so Sheet has to be
 * called before it.
 */
#include "book.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace kalo::python {

using namespace kalo::xls;

const char16_t* DateFormatOf(TDateKind aKind) {
    switch (aKind) {
    case TDateKind::Date: return u"yyyy-mm-dd";
    case TDateKind::Time: return u"hh:mm:ss";
    default: return u"yyyy-mm-dd hh:mm:ss";
    }
}

TXlsWorkbookFile& TBook::File() {
    if (!FFile) throw py::value_error("the workbook is closed");
    return *FFile;
}

void TBook::Open(std::unique_ptr<TXlsWorkbookFile> aFile) {
    FFile = std::move(aFile);
    FIs1904 = FFile->GetOptions1904Dates();
}

TXlsWorkbookFile& TBook::Sheet(int aIndex) {
    TXlsWorkbookFile& file = File();
    // The engine counts sheets from 1, so index 0 here is its sheet 1.
    if (file.GetActiveSheet() != aIndex + 1) file.SetActiveSheet(aIndex + 1);
    return file;
}

int TBook::DateXF(int aXF, TDateKind aKind) {
    // Replaced before the key is built, so a negative XF and XF 15 share one cached result.
    if (aXF < 0) aXF = kDefaultCellXF;
    const auto key = std::make_pair(aXF, static_cast<int>(aKind));
    if (auto found = FDateFormats.find(key); found != FDateFormats.end()) return found->second;
    TCellFormat format = File().GetFormatList(aXF);
    // Only the format string changes; the new XF keeps the other attributes of aXF.
    format.Format = DateFormatOf(aKind);
    const int xf = File().AddFormat(format);
    FDateFormats.emplace(key, xf);
    return xf;
}

TDateTimeKind TDateKinds::Of(TXlsWorkbookFile& aFile, int aXF) {
    if (aXF < 0) return TDateTimeKind::None;
    const auto index = static_cast<std::size_t>(aXF);
    // New slots start at -1, so a first look at XF 20 leaves 0 to 19 marked as not yet looked up.
    if (index >= FKinds.size()) FKinds.resize(index + 1, -1);
    // An XF past the workbook's list reads as XF 0 does, as in the engine's own reads of cells.
    if (FKinds[index] < 0) FKinds[index] = static_cast<signed char>(aFile.GetFormatListDateTimeKind(aXF));
    return static_cast<TDateTimeKind>(FKinds[index]);
}

TReadKind TDateKinds::NumberKind(TXlsWorkbookFile& aFile, int aXF) {
    switch (Of(aFile, aXF)) {
    case TDateTimeKind::None: return TReadKind::Number;
    case TDateTimeKind::Time: return TReadKind::Time;
    default: return TReadKind::Date;
    }
}

TReadCell ReadCell(TXlsWorkbookFile& aFile, int aRow, int aCol, TDateKinds& aDates,
                   std::vector<std::u16string>& aTexts) {
    TCellValue value = aFile.GetCellValueX(aRow + 1, aCol + 1);
    TReadCell cell;
    const TVariant& v = value.Value;
    // Errors are tested first, whatever type their value has. A value that fits none of the
    // branches leaves the cell Empty.
    if (value.IsError || v.IsString()) {
        cell.Kind = value.IsError ? TReadKind::Error : TReadKind::Text;
        // The index is taken before the append: with 3 texts already held, this one gets 3.
        cell.Text = static_cast<std::uint32_t>(aTexts.size());
        aTexts.push_back(v.AsString());
    } else if (v.IsBoolean()) {
        cell.Kind = TReadKind::Boolean;
        cell.Number = v.AsBoolean() ? 1 : 0;
    } else if (v.IsNumeric()) {
        cell.Kind = aDates.NumberKind(aFile, value.XF);
        cell.Number = v.AsDouble();
    }
    return cell;
}

TReadCell ReadCell(TXlsWorkbookFile& aFile, const TSheetCell& aCell, TDateKinds& aDates,
                   std::vector<std::u16string>& aTexts) {
    TReadCell cell;
    switch (aCell.Kind) {
    case TSheetCellKind::Blank: break;
    case TSheetCellKind::Number:
        // The XF is consulted only for cells flagged as dates, to tell Time from Date; other
        // numbers skip the lookup.
        cell.Kind = aCell.IsDate ? aDates.NumberKind(aFile, aCell.XF) : TReadKind::Number;
        cell.Number = aCell.Number;
        break;
    case TSheetCellKind::Boolean:
        cell.Kind = TReadKind::Boolean;
        cell.Number = aCell.Boolean ? 1 : 0;
        break;
    case TSheetCellKind::Text:
    case TSheetCellKind::Error:
        cell.Kind = aCell.Kind == TSheetCellKind::Error ? TReadKind::Error : TReadKind::Text;
        cell.Text = static_cast<std::uint32_t>(aTexts.size());
        aTexts.emplace_back(aCell.Text);
        break;
    }
    return cell;
}

}  // namespace kalo::python

#include "xls/records/stored_cell.h"

#include "base/little_endian.h"
#include "xls/records/carried_records.h"
#include "xls/records/cell_records.h"
#include "xls/records/cells.h"
#include "xls/records/record_cursor.h"
#include "xls/records/record_ids.h"
#include "xls/records/rk_value.h"
#include "xls/records/sst.h"
#include "xls/records/string_cell_records.h"

namespace kalo::xls {

namespace {

// The text of a formula's STRING record: character count, option byte, characters.
std::u16string ReadText(const TBaseRecord& aRecord) {
    TRecordCursor at(aRecord);
    std::uint8_t head[3];
    at.Read(sizeof head, head);
    bool wide = (head[2] & 1) != 0;
    std::u16string text;
    at.ReadString(get_u16(head, 0), wide, text);
    return text;
}

// The kind of a formula's stored result when its bytes 12..13 are 0xFFFF (byte 6).
constexpr std::uint8_t kFormulaResultError = 2;

TVariant FormulaValue(const TFormulaRecord& aFormula) {
    const std::uint8_t* d = aFormula.GetData().data();
    if (aFormula.GetDataSize() < 14) return {};
    if (get_u16(d, 12) != 0xFFFF) return get_f64(d, 6);
    switch (d[6]) {
    case 1:
        return TVariant(d[8] != 0);
    case kFormulaResultError:
        return TVariant(BoolErrErrorText(d[8]));
    case 0:
        if (const TBaseRecord* text = aFormula.GetStringRecord()) return ReadText(*text);
        return TVariant(u"");
    default:
        return TVariant(u"");
    }
}

}  // namespace

// The value a kept cell record answers: NUMBER, RK and BOOLERR their value, LABEL and RSTRING their
// text, FORMULA its cached result (text from its STRING record); others empty.
TVariant CellRecordValue(const TBaseRecord& aRecord) {
    if (auto* number = dynamic_cast<const TNumberRecord*>(&aRecord)) return number->GetValue();
    if (auto* rk = dynamic_cast<const TRKRecord*>(&aRecord)) return rk->GetValue();
    if (auto* boolErr = dynamic_cast<const TBoolErrRecord*>(&aRecord)) return boolErr->GetValue();
    if (auto* label = dynamic_cast<const TLabelRecord*>(&aRecord)) return label->GetAsString();
    if (auto* rich = dynamic_cast<const TRStringRecord*>(&aRecord)) return rich->GetAsString();
    if (auto* formula = dynamic_cast<const TFormulaRecord*>(&aRecord)) return FormulaValue(*formula);
    return {};
}

// Whether that value is an error: a BOOLERR error, or a formula whose stored result is one.
bool CellRecordHoldsError(const TBaseRecord& aRecord) {
    if (auto* boolErr = dynamic_cast<const TBoolErrRecord*>(&aRecord)) return boolErr->IsError();
    if (auto* formula = dynamic_cast<const TFormulaRecord*>(&aRecord)) {
        const std::uint8_t* d = formula->GetData().data();
        return formula->GetDataSize() >= 14 && get_u16(d, 12) == 0xFFFF && d[6] == kFormulaResultError;
    }
    return false;
}


void CheckCellRecordReads(const TBaseRecord& aRecord) {
    CellRecordValue(aRecord);
    if (auto* rich = dynamic_cast<const TRStringRecord*>(&aRecord)) rich->GetAsRichString();
}

}  // namespace kalo::xls

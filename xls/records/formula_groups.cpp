#include "xls/records/formula_groups.h"

#include <algorithm>
#include <map>

#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "kalo/engine_error.h"
#include "xls/records/carried_records.h"
#include "xls/records/cells.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

namespace {

constexpr std::size_t kCceOffset = 20;
constexpr std::size_t kRgceOffset = 22;
constexpr std::uint16_t kLinkSize = 5;  // the ptg, the owner's row and column
constexpr std::uint8_t kPtgExp = 0x01;
constexpr std::uint8_t kPtgTbl = 0x02;

bool Holds(const TXlsCellRange& aRange, int aRow, int aCol) { return aRange.HasRow(aRow) && aRange.HasCol(aCol); }

bool IsSingleCell(const TXlsCellRange& aRange) {
    return aRange.FirstRow == aRange.LastRow && aRange.FirstCol == aRange.LastCol;
}

// Refuses the change of cell (aRow, aCol) alone when it lies in aGroup, an ARRAY or a TABLE of more cells.
void CheckWholeGroupChange(const TBaseRecord& aGroup, int aRow, int aCol) {
    const std::optional<TXlsCellRange> range = GroupRangeOf(aGroup);
    if (!range || IsSingleCell(*range) || !Holds(*range, aRow, aCol)) return;
    const auto message = aGroup.GetId() == kIdTable ? msg::PartOfDataTable : msg::PartOfArray;
    throw EEngineError(message(aRow, aCol, range->FirstRow, range->FirstCol, range->LastRow, range->LastCol));
}

// The group record a cell's link leads to on its owner: the data table of a PtgTbl, the array or
// shared formula of a PtgExp.
const TBaseRecord* LinkedGroup(const TFormulaRecord& aOwner, const TFormulaLink& aLink) {
    return aLink.Table ? aOwner.GetTableRecord() : aOwner.GetArrayRecord();
}

}  // namespace

std::optional<TFormulaLink> FormulaLinkOf(const TBaseRecord& aFormula) {
    const std::vector<std::uint8_t>& data = aFormula.GetData();
    if (data.size() < kRgceOffset + kLinkSize || get_u16(data.data(), kCceOffset) != kLinkSize) return std::nullopt;
    const std::uint8_t ptg = data[kRgceOffset];
    if (ptg != kPtgExp && ptg != kPtgTbl) return std::nullopt;
    return TFormulaLink{get_u16(data.data(), kRgceOffset + 1), get_u16(data.data(), kRgceOffset + 3), ptg == kPtgTbl};
}

std::optional<TXlsCellRange> GroupRangeOf(const TBaseRecord& aGroup) {
    const std::vector<std::uint8_t>& data = aGroup.GetData();
    if (data.size() < 6) return std::nullopt;
    TXlsCellRange range;
    range.FirstRow = get_u16(data.data(), 0);
    range.LastRow = get_u16(data.data(), 2);
    range.FirstCol = data[4];
    range.LastCol = data[5];
    return range;
}

void CheckFormulaCellChange(TCellList& aCells, int aRow, int aCol, const TFormulaRecord& aFormula) {
    // The owner: its own array or table.
    if (const TBaseRecord* array = aFormula.GetArrayRecord(); array && array->GetId() == kIdArray)
        CheckWholeGroupChange(*array, aRow, aCol);
    if (const TBaseRecord* table = aFormula.GetTableRecord()) CheckWholeGroupChange(*table, aRow, aCol);
    // Another cell of the group: the group its owner carries.
    const std::optional<TFormulaLink> link = FormulaLinkOf(aFormula);
    if (!link || (link->Row == aRow && link->Col == aCol)) return;
    const auto* owner = dynamic_cast<const TFormulaRecord*>(aCells.KeptRecordAt(link->Row, link->Col));
    if (!owner) return;
    if (const TBaseRecord* group = LinkedGroup(*owner, *link); group && group->GetId() != kIdShrFmla)
        CheckWholeGroupChange(*group, aRow, aCol);
}

void HandOverSharedFormula(TCellList& aCells, int aRow, int aCol, TFormulaRecord& aLeaving) {
    const TBaseRecord* shared = aLeaving.GetArrayRecord();
    if (!shared || shared->GetId() != kIdShrFmla) return;
    const std::optional<TXlsCellRange> range = GroupRangeOf(*shared);
    if (!range) return;
    // The cells that point at the leaving owner, in row order: the first that can carry the shared
    // formula (no group of its own) becomes the owner, as a reader meets it before the others.
    std::vector<TFormulaRecord*> users;
    TFormulaRecord* heir = nullptr;
    int heirRow = 0, heirCol = 0;
    const int lastRow = std::min<int>(range->LastRow, static_cast<int>(aCells.Count()) - 1);
    for (int row = range->FirstRow; row <= lastRow; ++row) {
        if (!aCells[static_cast<std::size_t>(row)].HasRecords()) continue;
        TCellRecordList& cells = aCells.RowList(static_cast<std::size_t>(row));
        std::size_t index = 0;
        cells.Find(range->FirstCol, index);
        for (; index < cells.Count() && cells[index].Col() <= range->LastCol; ++index) {
            if (cells[index].Kind() != TCellKind::Record) continue;
            auto* formula = dynamic_cast<TFormulaRecord*>(cells.RecordOf(cells[index]));
            if (!formula || formula == &aLeaving) continue;
            const std::optional<TFormulaLink> link = FormulaLinkOf(*formula);
            if (!link || link->Table || link->Row != aRow || link->Col != aCol) continue;
            users.push_back(formula);
            if (!heir && !formula->GetArrayRecord()) {
                heir = formula;
                heirRow = row;
                heirCol = cells[index].Col();
            }
        }
    }
    if (!heir) return;
    heir->SetArrayRecord(aLeaving.TakeArrayRecord());
    for (TFormulaRecord* user : users) {
        put_u16(user->MutableData(), kRgceOffset + 1, static_cast<std::uint16_t>(heirRow));
        put_u16(user->MutableData(), kRgceOffset + 3, static_cast<std::uint16_t>(heirCol));
    }
}

std::vector<std::pair<int, int>> UnresolvedFormulaCells(const TCellList& aCells) {
    std::map<std::pair<int, int>, const TFormulaRecord*> formulas;
    aCells.ForEachRow([&](std::size_t aRow, const TCellRecordList& aRowCells) {
        if (!aRowCells.HasRecords()) return;
        for (const TCell& cell : aRowCells.Cells())
            if (cell.Kind() == TCellKind::Record)
                if (const auto* formula = dynamic_cast<const TFormulaRecord*>(aRowCells.RecordOf(cell)))
                    formulas.emplace(std::pair<int, int>(static_cast<int>(aRow), cell.Col()), formula);
    });
    std::vector<std::pair<int, int>> unresolved;
    for (const auto& [at, formula] : formulas) {
        const std::optional<TFormulaLink> link = FormulaLinkOf(*formula);
        if (!link) continue;
        const auto owner = formulas.find({link->Row, link->Col});
        const TBaseRecord* group = owner == formulas.end() ? nullptr : LinkedGroup(*owner->second, *link);
        const std::optional<TXlsCellRange> range = group ? GroupRangeOf(*group) : std::nullopt;
        // The owner and the cell lie in the group's range; an array's owner is its first cell.
        bool resolved = range && Holds(*range, at.first, at.second) && Holds(*range, link->Row, link->Col);
        if (resolved && group->GetId() == kIdArray)
            resolved = link->Row == range->FirstRow && link->Col == range->FirstCol;
        if (!resolved) unresolved.push_back(at);
    }
    return unresolved;
}

}  // namespace kalo::xls

#pragma once
// Formulas that stand for a group of cells: a shared formula (SHRFMLA), an array formula (ARRAY) and a
// data table (TABLE). The group's record follows the FORMULA record of one cell of the group, its
// owner (the owner's record keeps it as a companion, carried_records.h); every cell of the group,
// the owner too, holds a FORMULA whose whole parsed formula points at the owner:
//
//   FORMULA data of a cell of a group
//   OFFSET SIZE MEANING
//       20    2 cce: 5, the size of the parsed formula
//       22    1 0x01 PtgExp (shared or array formula) or 0x02 PtgTbl (data table)
//       23    2 row of the owner
//       25    2 column of the owner
//
//   SHRFMLA, ARRAY and TABLE data begin with the group's range (RefU)
//   OFFSET SIZE MEANING
//        0    2 first row
//        2    2 last row
//        4    1 first column
//        5    1 last column
//
// The owner of an array formula or a data table is the first cell of its range; the owner of a shared
// formula is any cell of its range, the first of them Excel wrote. A cell is found through its owner,
// so a group stays readable only while its owner is there: when the owner of a shared formula is
// overwritten, the shared formula passes to the next cell that still uses it, and a change to one cell
// of an array or a table of several cells is refused, as Excel refuses it.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "xls/records/cell_range.h"

namespace kalo::xls {

class TBaseRecord;
class TCellList;
class TFormulaRecord;

// Where a cell of a group points: its owner's row and column, and whether it is a data table's.
struct TFormulaLink {
    std::uint16_t Row = 0;
    std::uint16_t Col = 0;
    bool Table = false;
};

// The owner a FORMULA record points at, when its parsed formula is a PtgExp or a PtgTbl alone.
std::optional<TFormulaLink> FormulaLinkOf(const TBaseRecord& aFormula);
// The range at the start of a SHRFMLA, ARRAY or TABLE record; none when the data is shorter.
std::optional<TXlsCellRange> GroupRangeOf(const TBaseRecord& aGroup);

// Fails with "Cannot change part of an array: ..." or "Cannot change part of a data table: ..." when
// aFormula, the record of cell (aRow, aCol) of aCells, is one cell of an array formula or a data table
// of more than one cell. Changes nothing.
void CheckFormulaCellChange(TCellList& aCells, int aRow, int aCol, const TFormulaRecord& aFormula);

// Before aLeaving, the record of cell (aRow, aCol), goes: when it owns a shared formula, hands it to the
// first other cell of its range, in row order, that points at aLeaving, and points every such cell at
// that new owner (the range stays). With no such cell the shared formula goes with aLeaving.
void HandOverSharedFormula(TCellList& aCells, int aRow, int aCol, TFormulaRecord& aLeaving);

// The formula cells of aCells (row, column; 0-based, in row order) that point at an owner that is not
// there, or whose group's record is missing or does not hold them: the cells no reader can resolve.
std::vector<std::pair<int, int>> UnresolvedFormulaCells(const TCellList& aCells);

}  // namespace kalo::xls

#pragma once
// Checks every stream position of the INDEX and DBCELL records of a workbook stream against the records
// they point at, as a reader that finds cells through them would follow them:
//
//   INDEX    first row and last row + 1 those of DIMENSIONS (0 and 0 without rows); the DEFCOLWIDTH
//            position that of the sheet's DEFCOLWIDTH (0 without one); the DBCELL positions those of
//            the sheet's DBCELL records, all of them, in order
//   DBCELL   points back at a ROW record that starts its block (no ROW record right before it); the
//            block's ROW records lie in one window of 32 rows counted from the first row of
//            DIMENSIONS and are every ROW record of the sheet, block by block; one offset per ROW
//            record, each leading from the end of the first ROW record, then from row to row, to the
//            first cell record of its row, or for a row without cells to where the next row's cells
//            start; every cell record between the ROW records and the DBCELL belongs to a row of
//            the block
//
// Only the worksheets' own records count: an embedded chart's substream inside a sheet is passed over.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/little_endian.h"

namespace kalo::testing {

struct TRowIndexReport {
    std::vector<std::string> Problems;  // empty when every position is right
    int Indexes = 0;                    // worksheets with an INDEX
    std::vector<int> IndexedSheets;     // which: 1 for the first worksheet
    int DBCells = 0;                    // DBCELL records checked
    int Rows = 0;                       // ROW records whose cell offset was checked
};

namespace row_index_detail {

struct TRec {
    std::uint16_t Id;
    std::size_t At;  // of the header
    std::span<const std::uint8_t> Data;
    std::size_t End() const { return At + 4 + Data.size(); }
};

inline bool IsCell(std::uint16_t aId) {
    switch (aId) {
    case 0x0006: case 0x00BD: case 0x00BE: case 0x00D6: case 0x00FD:
    case 0x0201: case 0x0203: case 0x0204: case 0x0205: case 0x027E:
        return true;
    default:
        return false;
    }
}

inline void CheckSheet(const std::vector<TRec>& aSheet, int aSheetNumber, TRowIndexReport& aReport) {
    const auto problem = [&](const std::string& aText) {
        aReport.Problems.push_back("sheet " + std::to_string(aSheetNumber) + ": " + aText);
    };
    const TRec* index = nullptr;
    const TRec* dimensions = nullptr;
    const TRec* defColWidth = nullptr;
    std::vector<std::size_t> dbCells;  // positions in aSheet
    std::size_t rowRecords = 0;
    for (std::size_t i = 0; i < aSheet.size(); ++i) {
        const TRec& r = aSheet[i];
        if (r.Id == 0x020B && !index) index = &r;
        if (r.Id == 0x0200 && !dimensions) dimensions = &r;
        if (r.Id == 0x0055 && !defColWidth) defColWidth = &r;
        if (r.Id == 0x00D7) dbCells.push_back(i);
        if (r.Id == 0x0208) ++rowRecords;
    }
    if (!index) {
        if (!dbCells.empty()) problem("DBCELL records without an INDEX");
        return;
    }
    ++aReport.Indexes;
    aReport.IndexedSheets.push_back(aSheetNumber);
    if (index->Data.size() < 16 || (index->Data.size() - 16) % 4 != 0) return problem("INDEX of a wrong size");
    if (!dimensions || dimensions->Data.size() < 12) return problem("no DIMENSIONS");
    const std::uint8_t* x = index->Data.data();
    const std::uint32_t firstRow = get_u32(dimensions->Data.data(), 0);
    const std::uint32_t lastRowPlusOne = get_u32(dimensions->Data.data(), 4);
    const bool anyRow = firstRow < lastRowPlusOne;
    if (get_u32(x, 0) != 0) problem("INDEX reserved field not 0");
    if (get_u32(x, 4) != (anyRow ? firstRow : 0) || get_u32(x, 8) != (anyRow ? lastRowPlusOne : 0))
        problem("INDEX rows " + std::to_string(get_u32(x, 4)) + ".." + std::to_string(get_u32(x, 8)) +
                " are not those of DIMENSIONS");
    if (get_u32(x, 12) != (defColWidth ? defColWidth->At : 0))
        problem("INDEX gives DEFCOLWIDTH at " + std::to_string(get_u32(x, 12)));
    const std::size_t pointers = (index->Data.size() - 16) / 4;
    if (pointers != dbCells.size())
        problem("INDEX points at " + std::to_string(pointers) + " DBCELL records; the sheet has " +
                std::to_string(dbCells.size()));
    for (std::size_t k = 0; k < pointers && k < dbCells.size(); ++k)
        if (get_u32(x, 16 + 4 * k) != aSheet[dbCells[k]].At)
            problem("INDEX entry " + std::to_string(k) + " does not point at DBCELL " + std::to_string(k));

    std::map<std::size_t, std::size_t> byPosition;  // stream position -> place in aSheet
    for (std::size_t i = 0; i < aSheet.size(); ++i) byPosition[aSheet[i].At] = i;
    std::size_t rowsInBlocks = 0;
    for (std::size_t k = 0; k < dbCells.size(); ++k) {
        const TRec& dbCell = aSheet[dbCells[k]];
        ++aReport.DBCells;
        const std::string name = "DBCELL " + std::to_string(k);
        if (dbCell.Data.size() < 4 || dbCell.Data.size() % 2 != 0) {
            problem(name + " of a wrong size");
            continue;
        }
        const std::uint32_t back = get_u32(dbCell.Data.data(), 0);
        const auto first = byPosition.find(dbCell.At - back);
        if (back > dbCell.At || first == byPosition.end() || aSheet[first->second].Id != 0x0208) {
            problem(name + " does not point back at a ROW record");
            continue;
        }
        std::size_t i = first->second;
        if (i > 0 && aSheet[i - 1].Id == 0x0208) problem(name + " points at a ROW record inside a block");
        std::vector<const TRec*> rows;
        for (; i < dbCells[k] && aSheet[i].Id == 0x0208; ++i) rows.push_back(&aSheet[i]);
        rowsInBlocks += rows.size();
        const auto window = [&](const TRec* aRow) { return (get_u16(aRow->Data.data(), 0) - firstRow) / 32; };
        for (const TRec* row : rows)
            if (window(row) != window(rows.front())) problem(name + "'s rows are not within one block of 32");
        // The block's cell records: where each row's first one starts.
        std::map<std::uint16_t, std::size_t> firstCellOf;
        for (std::size_t c = i; c < dbCells[k]; ++c) {
            if (!IsCell(aSheet[c].Id)) continue;
            const std::uint16_t row = get_u16(aSheet[c].Data.data(), 0);
            bool ofTheBlock = false;
            for (const TRec* r : rows) ofTheBlock = ofTheBlock || get_u16(r->Data.data(), 0) == row;
            if (!ofTheBlock) problem(name + " holds a cell of row " + std::to_string(row) + ", not of its block");
            firstCellOf.emplace(row, aSheet[c].At);
        }
        const std::size_t offsets = (dbCell.Data.size() - 4) / 2;
        if (offsets != rows.size()) {
            problem(name + " has " + std::to_string(offsets) + " offsets for " + std::to_string(rows.size()) + " rows");
            continue;
        }
        std::size_t cursor = rows.front()->End();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            cursor += get_u16(dbCell.Data.data(), 4 + 2 * r);
            const std::uint16_t row = get_u16(rows[r]->Data.data(), 0);
            // The first cell of this row, or of the next row that has cells, or the DBCELL itself.
            const auto next = firstCellOf.lower_bound(row);
            const std::size_t want = next == firstCellOf.end() ? dbCell.At : next->second;
            ++aReport.Rows;
            if (cursor != want)
                problem(name + ": the cells of row " + std::to_string(row) + " are found at " + std::to_string(cursor) +
                        ", not at " + std::to_string(want));
        }
    }
    if (rowsInBlocks != rowRecords)
        problem(std::to_string(rowsInBlocks) + " of the " + std::to_string(rowRecords) + " ROW records are in blocks");
}

}  // namespace row_index_detail

// The INDEX and DBCELL records of every worksheet of aStream (a whole "Workbook" stream, or records
// holding worksheet substreams; stream positions are counted from its start).
inline TRowIndexReport CheckRowIndexes(std::span<const std::uint8_t> aStream) {
    using row_index_detail::TRec;
    TRowIndexReport report;
    std::vector<TRec> sheet;
    int depth = 0;
    int sheets = 0;
    bool worksheet = false;
    for (std::size_t pos = 0; pos + 4 <= aStream.size();) {
        const std::uint16_t id = get_u16(aStream.data(), pos);
        const std::size_t size = get_u16(aStream.data(), pos + 2);
        if (id == 0 || pos + 4 + size > aStream.size()) break;  // the padding after the last record
        const TRec record{id, pos, aStream.subspan(pos + 4, size)};
        pos = record.End();
        if (id == 0x0809) {
            if (++depth == 1) {
                worksheet = size >= 4 && get_u16(record.Data.data(), 2) == 0x0010;
                sheet.clear();
            }
        }
        if (depth == 1 && worksheet) sheet.push_back(record);
        if (id == 0x000A && depth > 0 && --depth == 0 && worksheet) row_index_detail::CheckSheet(sheet, ++sheets, report);
    }
    return report;
}

}  // namespace kalo::testing

#pragma once
// The loading of one worksheet's cell block: its ROW records and its cells, read in place or as records,
// checked and handed to a destination (cell_destination.h). Every check a load makes of a cell lives
// here, so that the cell store and the loads that keep no cells refuse a file alike, with one message:
//
//   a cell's data holds at least its kind's layout        "Record with ID 0x%x is invalid"
//   its column is inside the sheet                        "Invalid Column (%d)"
//   a LABELSST's index is inside the string table         "Error reading Excel records. File invalid"
//   a LABEL, an RSTRING and a formula's text result read   "Error reading record"
//   no row has two ROW records                            "Duplicated ROW record"
//   SHRFMLA, ARRAY and STRING follow the formula they belong to, a shared formula is no array
//                                                          "Error reading Excel records. File invalid"
//
// A formula is handed over once the records that belong to it are read: it waits for the next cell (or
// the sheet's end), and a SHRFMLA, ARRAY or STRING read while it waits is its own.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "xls/records/cell.h"
#include "xls/records/cell_destination.h"
#include "xls/records/cell_records.h"
#include "xls/records/record_ids.h"
#include "xls/records/row_record.h"
#include "xls/records/string_cell_records.h"

namespace kalo::xls {

class TBaseRecord;
class TFormulaRecord;
class TSST;

class TCells;

// Over any destination (TCellLoader), or over the cell store itself, whose calls then go straight to it:
// a sheet of numbers is a call per cell.
template <class TDestination>
class TCellLoaderOf {
public:
    TCellLoaderOf(TDestination& aDestination, TSST& aSST);
    ~TCellLoaderOf();
    TCellLoaderOf(const TCellLoaderOf&) = delete;
    TCellLoaderOf& operator=(const TCellLoaderOf&) = delete;

    // Whether a record of kind aId is read in place (AddData) when its data holds at least the size
    // returned: ROW, MULRK, MULBLANK and the plain cell kinds; -1 for the others. Inline: asked of
    // every record of a sheet.
    static std::ptrdiff_t InPlaceSize(std::uint16_t aId) {
        switch (aId) {
        case kIdMulRK:
        case kIdMulBlank:
            return 0;
        case kIdRow:
            return TRowRecord::kDataSize;
        default:
            if (const std::size_t compact = CompactDataSize(aId)) return static_cast<std::ptrdiff_t>(compact);
            return -1;
        }
    }
    // The data of a record of kind aId read in place (InPlaceSize).
    void AddData(std::uint16_t aId, std::span<const std::uint8_t> aData);
    // A cell record, MULRK, MULBLANK or ROW read as its object; a FORMULA waits for its companions.
    void AddRecord(std::unique_ptr<TBaseRecord> aRecord);
    // SHRFMLA, ARRAY or STRING: a companion of the waiting formula.
    void AddCompanion(std::unique_ptr<TBaseRecord> aRecord);
    // The end of the sheet's records: a waiting formula goes over.
    void Finish() { HandFormula(); }

    // The data bytes a plain cell kind (BLANK, NUMBER, RK, BOOLERR, LABELSST) holds at least, 0 for the
    // other kinds.
    static std::size_t CompactDataSize(std::uint16_t aId) {
        switch (aId) {
        case TBlankRecord::kId:
            return TBlankRecord::kDataSize;
        case TNumberRecord::kId:
            return TNumberRecord::kDataSize;
        case TRKRecord::kId:
            return TRKRecord::kDataSize;
        case TBoolErrRecord::kId:
            return TBoolErrRecord::kDataSize;
        case TLabelSSTRecord::kId:
            return TLabelSSTRecord::kDataSize;
        default:
            return 0;
        }
    }

private:
    void AddCompactCell(std::uint16_t aId, std::span<const std::uint8_t> aData);
    // Refuses a second ROW record for aRow.
    void AddRow(std::uint16_t aRow);
    void AddKeptCell(std::unique_ptr<TBaseRecord> aRecord);
    // Hands a waiting formula over; asked before every cell, so inline.
    void HandFormula() {
        if (FFormula) HandFormulaOver();
    }
    void HandFormulaOver();

    TDestination& FDestination;
    TSST& FSST;
    std::bitset<kMaxRow + 1> FRowsRead;
    std::unique_ptr<TFormulaRecord> FFormula;  // waiting for its companions
};

using TCellLoader = TCellLoaderOf<TCellDestination>;
extern template class TCellLoaderOf<TCellDestination>;
extern template class TCellLoaderOf<TCells>;

}  // namespace kalo::xls

#pragma once
// Turns a record of the "Workbook" stream into an object of its class; the record reader
// (record_reader.h) gives it its CONTINUE records and companions.

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

// Whether the record whose header is aNext belongs to the record before it: a continuation, or a
// companion that only a formula or a hyperlink may have.
inline bool BelongsToPrevious(const TRecordHeader& aNext) {
    switch (aNext.Id) {
        case kIdContinue:
        case kIdTable:
        case kIdArray:
        case kIdHLinkTooltip:
        case kIdString:
            return true;
        default:
            return false;
    }
}

// Whether the factory makes records of aId TIgnoreRecord objects, read and dropped.
bool IsDroppedRecord(std::uint16_t aId);

// The factory table alone: a record of aId's class holding aData. Ids the table does not list become
// plain TBaseRecord objects, carried unchanged. FILEPASS fails with "File is password protected".
std::unique_ptr<TBaseRecord> CreateRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

}  // namespace kalo::xls

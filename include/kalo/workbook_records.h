#pragma once
// The records of a workbook's "Workbook" stream as they lie in the file, read without building the
// workbook: what a program that diagnoses a file lists, record by record.

#include <cstdint>
#include <functional>
#include <span>

#include "kalo/export.h"

namespace kalo {
class TStream;
}

namespace kalo::xls {

inline constexpr std::uint16_t kRecordIdBof = 0x0809;  // starts a substream (globals, a sheet, a chart)
inline constexpr std::uint16_t kRecordIdEof = 0x000A;  // ends it

struct TWorkbookRecord {
    std::int64_t Offset = 0;  // of its 4-byte header, from the start of the stream
    std::uint16_t Id = 0;
    std::uint16_t Size = 0;  // bytes of data after the header
    // Substreams open at this record, a BOF counting the one it starts and an EOF the one it ends:
    // 1 in the globals or a sheet, 2 in a chart embedded in a sheet, 0 between substreams.
    int Depth = 0;
};

using TWorkbookRecordVisitor = std::function<void(const TWorkbookRecord& record, std::span<const std::uint8_t> data)>;

// Calls aVisit for every record of the "Workbook" stream of the compound file that starts at the
// stream's current position, in stream order, with the record's data (valid during the call). Zero
// bytes after the last substream are padding, not records. Returns the size of the stream. Fails
// with the engine's error when there is no such stream, or, after the records before it were
// visited, at a record that runs past the end of the stream.
KALO_API std::int64_t ReadWorkbookRecords(TStream& file, const TWorkbookRecordVisitor& aVisit);

}  // namespace kalo::xls

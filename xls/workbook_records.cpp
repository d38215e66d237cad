/*
 * Walks the "Workbook" stream of a compound file record by record, handing each to the visitor
 * with its offset and nesting depth.
 */
#include "kalo/workbook_records.h"

#include <vector>

#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "kalo/engine_error.h"
#include "ole2/ole2_file.h"

namespace kalo::xls {

std::int64_t ReadWorkbookRecords(TStream& file, const TWorkbookRecordVisitor& aVisit) {
    ole2::TOle2File container(file);
    container.SelectStream(u"Workbook");
    TStream& stream = container.EntryStream();
    const std::int64_t size = stream.Size();
    std::vector<std::uint8_t> data;
    int depth = 0;
    std::int64_t offset = 0;
    while (size - offset >= 4) {
        std::uint8_t header[4];
        stream.ReadExact(header, sizeof header);
        TWorkbookRecord record{offset, get_u16(header, 0), get_u16(header, 2), depth};
        // Zero padding after the last substream ends the walk.
        if (record.Id == 0 && depth == 0) break;
        // With 10 bytes left and a Size of 8, 8 - (10 - 4) = 2 bytes are missing.
        if (record.Size > size - offset - 4) throw EEngineError(msg::EndOfStream(record.Size - (size - offset - 4)));
        data.resize(record.Size);
        stream.ReadExact(data.data(), data.size());
        // BOF and its EOF both carry the inner depth, 1 for the outermost pair.
        if (record.Id == kRecordIdBof) record.Depth = ++depth;
        if (record.Id == kRecordIdEof && depth > 0) --depth;
        aVisit(record, data);
        offset += 4 + record.Size;
    }
    return size;
}

}  // namespace kalo::xls

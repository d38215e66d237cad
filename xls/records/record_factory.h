#pragma once
// Turns the next record of the "Workbook" stream into an object of its class, with its CONTINUE
// records attached and, for formulas and hyperlinks, the companion records that belong to them.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/little_endian.h"
#include "kalo/stream.h"
#include "xls/records/base_record.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

class TBaseRecordList;

// On entry aRecordHeader holds the header of the record to read, already taken from the stream; on
// return it holds the header of the record after it (and after its continuations and companions), or
// the pseudo end record (EOF, size 0) when no more than 3 bytes are left in the stream.
std::unique_ptr<TBaseRecord> ReadRecord(TStream& aDataStream, TRecordHeader& aRecordHeader);

// Reads the rest of an embedded chart's own substream, nested in the sheet being loaded, whose BOF,
// aFirst, was just read: appends aFirst and every record after it up to and including the EOF that
// closes it to aInto, each as the plain bytes it was read as (CONTINUE records standing on their own,
// nothing dropped or interpreted), so that the chart is written back unchanged. BOF and EOF records
// inside nest. Fails with "Error reading Excel records. File invalid" when aFirst is not the BOF of a
// chart or the stream ends before the closing EOF.
void ReadEmbeddedChart(TStream& aDataStream, TRecordHeader& aRecordHeader, std::unique_ptr<TBaseRecord> aFirst,
                       TBaseRecordList& aInto);

// Reads one 4-byte record header.
TRecordHeader ReadRecordHeader(TStream& aDataStream);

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

// The data of one record read without an object of its own: where the stream holds it in memory, or a
// buffer of its own that serves record after record.
class TRecordBuffer {
public:
    // Reads aSize data bytes into the buffer, in place of the last record's.
    void Read(TStream& aStream, std::uint16_t aSize);
    // The data in place in the stream, valid until the stream is next read.
    void Show(std::span<const std::uint8_t> aData) { FData = aData; }
    std::span<const std::uint8_t> Data() const { return FData; }
    std::vector<std::uint8_t> Copy() const { return {FData.begin(), FData.end()}; }

private:
    std::vector<std::uint8_t> FBytes;  // as large as the largest record that did not lie in the stream's memory
    std::span<const std::uint8_t> FData;
};

// ReadRecordData when the record is not in the stream's memory whole: read into aData's own bytes.
bool ReadRecordDataCopied(TStream& aDataStream, TRecordHeader& aRecordHeader, std::size_t aMinSize,
                          TRecordBuffer& aData, std::unique_ptr<TBaseRecord>& aRecord);

// ReadRecord for a record whose reader takes the data apart right away, before the stream is read again:
// aData shows the data, and true is returned with aRecordHeader on the header after it, when it holds
// aMinSize bytes or more and no record that belongs to it follows. Otherwise it is read on as ReadRecord
// reads it, with the same checks at the same steps, into aRecord, and false is returned.
inline bool ReadRecordData(TStream& aDataStream, TRecordHeader& aRecordHeader, std::size_t aMinSize,
                           TRecordBuffer& aData, std::unique_ptr<TBaseRecord>& aRecord) {
    // Most records lie whole in what the stream read ahead, with the header after them: their data is
    // taken in place, in a few steps inline.
    if (aRecordHeader.Size >= aMinSize) {
        const std::size_t size = aRecordHeader.Size;
        const std::span<const std::uint8_t> ahead = aDataStream.Peek(size + kRecordHeaderSize);
        if (!ahead.empty()) {
            const TRecordHeader next{get_u16(ahead.data(), size), get_u16(ahead.data(), size + 2)};
            if (!BelongsToPrevious(next)) {
                aDataStream.SkipPeeked(ahead);
                aRecordHeader = next;
                aData.Show(ahead.first(size));
                return true;
            }
        }
    }
    return ReadRecordDataCopied(aDataStream, aRecordHeader, aMinSize, aData, aRecord);
}

// Whether the factory makes records of aId TIgnoreRecord objects, read and dropped.
bool IsDroppedRecord(std::uint16_t aId);

// The factory table alone: a record of aId's class holding aData. Ids the table does not list become
// plain TBaseRecord objects, carried unchanged. FILEPASS fails with "File is password protected".
std::unique_ptr<TBaseRecord> CreateRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

}  // namespace kalo::xls

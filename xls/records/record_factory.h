#pragma once
// Turns the next record of the "Workbook" stream into an object of its class, with its CONTINUE
// records attached and, for formulas and hyperlinks, the companion records that belong to them.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "xls/records/base_record.h"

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
    std::unique_ptr<std::uint8_t[]> FBytes;  // made when a record does not lie in the stream's memory
    std::span<const std::uint8_t> FData;
};

// ReadRecord for a record whose reader takes the data apart right away, before the stream is read again:
// aData shows the data, and true is returned with aRecordHeader on the header after it, when it holds
// aMinSize bytes or more and no record that belongs to it follows. Otherwise it is read on as ReadRecord
// reads it, with the same checks at the same steps, into aRecord, and false is returned.
bool ReadRecordData(TStream& aDataStream, TRecordHeader& aRecordHeader, std::size_t aMinSize, TRecordBuffer& aData,
                    std::unique_ptr<TBaseRecord>& aRecord);

// Whether the factory makes records of aId TIgnoreRecord objects, read and dropped.
bool IsDroppedRecord(std::uint16_t aId);

// The factory table alone: a record of aId's class holding aData. Ids the table does not list become
// plain TBaseRecord objects, carried unchanged. FILEPASS fails with "File is password protected".
std::unique_ptr<TBaseRecord> CreateRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

}  // namespace kalo::xls

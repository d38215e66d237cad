#pragma once
// Reads the records of a "Workbook" stream one after another, each with the CONTINUE records and the
// companions that belong to it. It reads its source ahead, a chunk at a time, and takes the record
// headers and most records from that chunk in place: a sheet is mostly small records, and each would
// otherwise be a trip through the source (a compound file's sector chain). It always holds the header
// of the record to read next.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "base/little_endian.h"
#include "kalo/stream.h"
#include "xls/records/base_record.h"
#include "xls/records/record_factory.h"

namespace kalo::xls {

class TBaseRecordList;

class TRecordReader {
public:
    static constexpr std::size_t kChunkSize = 1 << 15;

    // Starts at aSource's position and reads the first record's header there; fails with "End of stream
    // reached with %d bytes left to read" when fewer than 4 bytes are left.
    explicit TRecordReader(TStream& aSource);
    // Leaves the source where the reader stands: after the header in hand.
    ~TRecordReader();
    TRecordReader(const TRecordReader&) = delete;
    TRecordReader& operator=(const TRecordReader&) = delete;

    // The header of the record to read next; the pseudo end record (EOF, size 0) when no more than 3
    // bytes were left after the last record.
    const TRecordHeader& Next() const { return FNext; }
    // Whether no more than aCount bytes are left after the header in hand.
    bool EndsWithin(std::int64_t aCount) const {
        return static_cast<std::int64_t>(Buffered()) <= aCount && Position() + aCount >= FSource.Size();
    }
    // The reader's place in the source: after the header in hand.
    std::int64_t Position() const { return FSource.Position() - static_cast<std::int64_t>(Buffered()); }

    // Reads the next record as an object of its class (record_factory.h), with the records that belong
    // to it: its CONTINUE records, and, for formulas and hyperlinks, their companions.
    std::unique_ptr<TBaseRecord> ReadRecord();

    // ReadRecord for a record whose reader takes the data apart right away, before the reader reads on:
    // Data() shows the data, and true is returned, when it holds aMinSize bytes or more and no record
    // that belongs to it follows. Otherwise it is read on as ReadRecord reads it, with the same checks at
    // the same steps, into aRecord, and false is returned.
    bool ReadRecordData(std::size_t aMinSize, std::unique_ptr<TBaseRecord>& aRecord) {
        // Most records lie whole in the chunk, with the header after them: their data is taken in place,
        // in a few steps inline.
        if (FNext.Size >= aMinSize) {
            const std::size_t size = FNext.Size;
            if (size + kRecordHeaderSize <= Buffered()) {
                const std::uint8_t* data = FReadNext;
                const TRecordHeader next{get_u16(data, size), get_u16(data, size + 2)};
                if (!BelongsToPrevious(next)) {
                    FReadNext = data + size + kRecordHeaderSize;
                    FNext = next;
                    FData = {data, size};
                    return true;
                }
            }
        }
        return ReadRecordDataCopied(aMinSize, aRecord);
    }
    // The data ReadRecordData showed last, valid until the reader reads on.
    std::span<const std::uint8_t> Data() const { return FData; }

    // Reads the rest of an embedded chart's own substream, nested in the sheet being loaded, whose BOF,
    // aFirst, was just read: appends aFirst and every record after it up to and including the EOF that
    // closes it to aInto, each as the plain bytes it was read as (CONTINUE records standing on their own,
    // nothing dropped or interpreted), so that the chart is written back unchanged. BOF and EOF records
    // inside nest. Fails with "Error reading Excel records. File invalid" when aFirst is not the BOF of a
    // chart or the stream ends before the closing EOF.
    void ReadEmbeddedChart(std::unique_ptr<TBaseRecord> aFirst, TBaseRecordList& aInto);

private:
    std::size_t Buffered() const { return static_cast<std::size_t>(FReadEnd - FReadNext); }
    // Reads exactly aCount bytes; fails with "End of stream reached with %d bytes left to read" when the
    // source ends first.
    void ReadExact(std::uint8_t* aBuffer, std::size_t aCount) {
        if (aCount != 0 && aCount <= Buffered()) {
            std::memcpy(aBuffer, FReadNext, aCount);
            FReadNext += aCount;
            return;
        }
        ReadExactFromSource(aBuffer, aCount);
    }
    void ReadExactFromSource(std::uint8_t* aBuffer, std::size_t aCount);
    std::vector<std::uint8_t> ReadData(std::uint16_t aSize);
    void ReadNextHeader();
    // ReadRecord after the record's own data and the header after it: the records that belong to it.
    void ReadBelonging(std::unique_ptr<TBaseRecord>& aRecord);
    // ReadRecordData when the record is not in the chunk whole: read into FBytes.
    bool ReadRecordDataCopied(std::size_t aMinSize, std::unique_ptr<TBaseRecord>& aRecord);

    TStream& FSource;
    std::unique_ptr<std::uint8_t[]> FChunk;
    // The bytes of the chunk not read yet; the source stands after FReadEnd.
    const std::uint8_t* FReadNext = nullptr;
    const std::uint8_t* FReadEnd = nullptr;
    TRecordHeader FNext;
    std::vector<std::uint8_t> FBytes;  // as large as the largest record that did not lie whole in the chunk
    std::span<const std::uint8_t> FData;
};

}  // namespace kalo::xls

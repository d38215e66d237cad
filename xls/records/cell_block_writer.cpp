// The cell block's writer: DIMENSIONS, then the rows in blocks of kRowsPerBlock, each block's ROW
// records before its cells (and after them its DBCELL, when asked); runs of RK and BLANK cells go out
// joined as MULRK and MULBLANK records.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "kalo/stream.h"
#include "xls/records/cell_records.h"
#include "xls/records/cells.h"
#include "xls/records/row_record.h"
#include "xls/records/sheet_records.h"
#include "xls/records/sst.h"
#include "xls/records/string_cell_records.h"

namespace kalo::xls {

namespace {

// Rows written together: their ROW records, then their cells.
constexpr int kRowsPerBlock = 32;
static_assert(kRowsPerBlock <= static_cast<int>(TDBCellRecord::kMaxRows));

// Collects the block's bytes in a fixed buffer and hands them to the stream in large pieces; kept
// records are written through their own writers in between. Without a stream it only counts.
class TBlockWriter {
public:
    // Well above the largest record (8,224 bytes), and small: every page of it is touched.
    static constexpr std::size_t kBufferSize = std::size_t{16} * 1024;

    explicit TBlockWriter(TStream* aStream) : FStream(aStream) {
        if (FStream) FBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);
    }

    bool Writing() const { return FStream != nullptr; }
    std::int64_t Size() const { return FSize; }
    void Count(std::int64_t aBytes) { FSize += aBytes; }

    // Room for aBytes more bytes (at most kBufferSize); the caller fills them and calls Commit.
    std::uint8_t* Reserve(std::size_t aBytes) {
        if (FUsed + aBytes > kBufferSize) Flush();
        return FBuffer.get() + FUsed;
    }
    void Commit(std::size_t aBytes) {
        FUsed += aBytes;
        FSize += static_cast<std::int64_t>(aBytes);
    }

    void Record(TBaseRecord& aRecord) {
        FSize += aRecord.TotalSize();
        if (!FStream) return;
        Flush();
        aRecord.Save(*FStream);
    }

    void Flush() {
        if (FStream && FUsed > 0) FStream->Write(FBuffer.get(), FUsed);
        FUsed = 0;
    }

private:
    TStream* FStream;
    std::unique_ptr<std::uint8_t[]> FBuffer;
    std::size_t FUsed = 0;
    std::int64_t FSize = 0;
};

// Writes (or counts) one record of class TRecord of aDataSize data bytes; aPutData fills the data.
template <class TRecord, class TPutData>
void WriteRecord(TBlockWriter& aWriter, std::size_t aDataSize, TPutData&& aPutData) {
    const std::size_t size = kRecordHeaderSize + aDataSize;
    if (!aWriter.Writing()) {
        aWriter.Count(static_cast<std::int64_t>(size));
        return;
    }
    aPutData(PutRecordHeader(aWriter.Reserve(size), TRecord::kId, aDataSize));
    aWriter.Commit(size);
}

// Writes (or, without a stream, sizes) the cells of one row that lie inside aRange's columns, joining
// runs of neighbouring RK cells into MULRK records and of BLANK cells into MULBLANK records.
void WriteRowCells(const TCellRecordList& aCells, std::uint16_t aRow, const TXlsCellRange& aRange, const TSST& aSST,
                   TBlockWriter& aWriter) {
    const std::vector<TCell>& cells = aCells.Cells();
    const std::size_t n = cells.size();
    for (std::size_t i = 0; i < n;) {
        const TCell& cell = cells[i];
        if (!aRange.HasCol(cell.Col())) {
            ++i;
            continue;
        }
        const TCellKind kind = cell.Kind();
        const std::size_t end =
            kind == TCellKind::RK || kind == TCellKind::Blank ? aCells.RunEnd(i, aRange.LastCol) : i + 1;
        const TCell* first = cells.data() + i;
        const TCell* last = cells.data() + end;
        const std::size_t run = end - i;
        i = end;
        if (run >= 2 && kind == TCellKind::RK) {
            WriteRecord<TMulRKRecord>(aWriter, TMulRKRecord::DataSize(run),
                                      [&](std::uint8_t* d) { TMulRKRecord::PutData(d, aRow, first, last); });
            continue;
        }
        if (run >= 2) {
            WriteRecord<TMulBlankRecord>(aWriter, TMulBlankRecord::DataSize(run),
                                         [&](std::uint8_t* d) { TMulBlankRecord::PutData(d, aRow, first, last); });
            continue;
        }
        switch (kind) {
        case TCellKind::Blank:
            WriteRecord<TBlankRecord>(aWriter, TBlankRecord::kDataSize,
                                      [&](std::uint8_t* d) { TBlankRecord::PutData(d, aRow, cell.Col(), cell.XF()); });
            break;
        case TCellKind::Number:
            WriteRecord<TNumberRecord>(aWriter, TNumberRecord::kDataSize, [&](std::uint8_t* d) {
                TNumberRecord::PutData(d, aRow, cell.Col(), cell.XF(), aCells.NumberOf(cell));
            });
            break;
        case TCellKind::RK:
            WriteRecord<TRKRecord>(aWriter, TRKRecord::kDataSize, [&](std::uint8_t* d) {
                TRKRecord::PutData(d, aRow, cell.Col(), cell.XF(), cell.RKValue());
            });
            break;
        case TCellKind::BoolErr:
            WriteRecord<TBoolErrRecord>(aWriter, TBoolErrRecord::kDataSize, [&](std::uint8_t* d) {
                TBoolErrRecord::PutData(d, aRow, cell.Col(), cell.XF(), cell.BoolErrValue(), cell.BoolErrIsError());
            });
            break;
        case TCellKind::LabelSST:
            WriteRecord<TLabelSSTRecord>(aWriter, TLabelSSTRecord::kDataSize, [&](std::uint8_t* d) {
                TLabelSSTRecord::PutData(d, aRow, cell.Col(), cell.XF(), aSST.GetStoredIndex(cell.SSTEntry()));
            });
            break;
        case TCellKind::Record:
            aWriter.Record(*aCells.RecordOf(cell));
            break;
        }
    }
}

// A ROW record with its span brought inside aRange for the write.
void WriteRow(TRowRecord& aRow, const TXlsCellRange& aRange, TBlockWriter& aWriter) {
    const std::uint16_t first = aRow.GetFirstColumn();
    const std::uint16_t lastPlusOne = aRow.GetLastColumnPlusOne();
    const auto rangeFirst = static_cast<std::uint16_t>(aRange.FirstCol);
    const auto rangeEnd = static_cast<std::uint16_t>(aRange.LastCol + 1);
    const std::uint16_t writtenFirst = std::max(first, rangeFirst);
    const std::uint16_t writtenEnd = std::min(lastPlusOne, rangeEnd);
    if (aRow.GetDataSize() != TRowRecord::kDataSize || aRow.GetContinue()) {
        // Unusual records (longer than the layout, or continued) are written by their own writer,
        // with the span patched for the write only.
        aRow.SetFirstColumn(writtenFirst);
        aRow.SetLastColumnPlusOne(writtenEnd);
        aWriter.Record(aRow);
        aRow.SetFirstColumn(first);
        aRow.SetLastColumnPlusOne(lastPlusOne);
        return;
    }
    WriteRecord<TRowRecord>(aWriter, TRowRecord::kDataSize, [&](std::uint8_t* d) {
        std::memcpy(d, aRow.GetData().data(), TRowRecord::kDataSize);
        TRowRecord::PutSpan(d, writtenFirst, writtenEnd);
    });
}

}  // namespace

std::uint16_t TCells::FirstUsedColumn(const TXlsCellRange& aRange) const {
    int first = aRange.LastCol + 1;
    const std::size_t end = std::min<std::size_t>(FCellList.Count(), static_cast<std::size_t>(aRange.LastRow + 1));
    // A sheet whose first row starts at the range's first column ends the walk there.
    for (auto r = static_cast<std::size_t>(std::max(aRange.FirstRow, 0)); r < end && first > aRange.FirstCol; ++r) {
        const TCellRecordList& cells = FCellList[r];
        if (cells.Empty()) continue;
        if (const int low = cells.ColumnSpan().first; aRange.HasCol(low)) {
            first = std::min(first, low);
            continue;
        }
        for (const TCell& cell : cells.Cells())
            if (aRange.HasCol(cell.Col())) first = std::min<int>(first, cell.Col());
    }
    return static_cast<std::uint16_t>(first > aRange.LastCol ? aRange.FirstCol : first);
}

std::int64_t TCells::WriteBlock(TStream* aDataStream, const TXlsCellRange& aRange,
                                std::vector<std::int64_t>* aDBCells) const {
    TBlockWriter writer(aDataStream);
    WriteRecord<TDimensionsRecord>(writer, TDimensionsRecord::kDataSize, [&](std::uint8_t* d) {
        TDimensionsRecord::PutData(d, TDimensions{static_cast<std::uint32_t>(aRange.FirstRow),
                                                  static_cast<std::uint32_t>(aRange.LastRow + 1),
                                                  FirstUsedColumn(aRange),
                                                  static_cast<std::uint16_t>(aRange.LastCol + 1)});
    });
    const TSST& sst = FCellList.SST();
    const auto cellRows = static_cast<std::int32_t>(FCellList.Count());
    for (std::int32_t start = aRange.FirstRow; start <= aRange.LastRow; start += kRowsPerBlock) {
        const std::int32_t end = std::min(start + kRowsPerBlock - 1, aRange.LastRow);
        const std::int64_t blockStart = writer.Size();
        std::int64_t firstRowEnd = -1;
        for (std::int32_t r = start; r <= end; ++r)
            if (TRowRecord* row = FRowList.Row(static_cast<std::size_t>(r))) {
                WriteRow(*row, aRange, writer);
                if (firstRowEnd < 0) firstRowEnd = writer.Size();
            }
        if (!aDBCells) {
            for (std::int32_t r = start; r <= end && r < cellRows; ++r)
                WriteRowCells(FCellList[static_cast<std::size_t>(r)], static_cast<std::uint16_t>(r), aRange, sst, writer);
            continue;
        }
        // Where the cells of each row with a ROW record start, each from the last (the first from the
        // end of the first ROW record); a row without cells starts where the next row's cells do.
        std::array<std::uint16_t, TDBCellRecord::kMaxRows> cellStarts;
        std::size_t rows = 0;
        std::int64_t previous = firstRowEnd;
        for (std::int32_t r = start; r <= end; ++r) {
            if (FRowList.HasRow(static_cast<std::size_t>(r))) {
                // 16 bits: the offset past a row whose cells take more than 64 KB is kept modulo 65,536.
                cellStarts[rows++] = static_cast<std::uint16_t>(writer.Size() - previous);
                previous = writer.Size();
            }
            if (r < cellRows)
                WriteRowCells(FCellList[static_cast<std::size_t>(r)], static_cast<std::uint16_t>(r), aRange, sst, writer);
        }
        if (rows == 0) continue;  // no ROW record, no block to point at
        const std::int64_t at = writer.Size();
        aDBCells->push_back(at);
        WriteRecord<TDBCellRecord>(writer, TDBCellRecord::DataSize(rows), [&](std::uint8_t* d) {
            TDBCellRecord::PutData(d, static_cast<std::uint32_t>(at - blockStart),
                                   std::span<const std::uint16_t>(cellStarts.data(), rows));
        });
    }
    writer.Flush();
    return writer.Size();
}

void TCells::SaveToStream(TStream& aDataStream) const { WriteBlock(&aDataStream, BlockRange(), nullptr); }

std::int64_t TCells::FixTotalSize(bool) const { return WriteBlock(nullptr, BlockRange(), nullptr); }

void TCells::SaveRangeToStream(TStream& aDataStream, const TXlsCellRange& aRange) const {
    WriteBlock(&aDataStream, RangeWithin(aRange), nullptr);
}

std::int64_t TCells::TotalRangeSize(const TXlsCellRange& aRange) const {
    return WriteBlock(nullptr, RangeWithin(aRange), nullptr);
}

std::int64_t TCells::IndexedSize(const TXlsCellRange& aRange, std::vector<std::int64_t>& aDBCells) const {
    return WriteBlock(nullptr, aRange, &aDBCells);
}

void TCells::SaveIndexed(TStream& aDataStream, const TXlsCellRange& aRange) const {
    std::vector<std::int64_t> dbCells;
    WriteBlock(&aDataStream, aRange, &dbCells);
}

}  // namespace kalo::xls

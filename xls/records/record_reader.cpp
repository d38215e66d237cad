#include "xls/records/record_reader.h"

#include <algorithm>

#include "base/engine_messages.h"
#include "kalo/engine_error.h"
#include "xls/records/base_record_list.h"
#include "xls/records/base_section.h"
#include "xls/records/carried_records.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

TRecordReader::TRecordReader(TStream& aSource)
    : FSource(aSource), FChunk(std::make_unique_for_overwrite<std::uint8_t[]>(kChunkSize)) {
    std::uint8_t bytes[kRecordHeaderSize];
    ReadExact(bytes, sizeof bytes);
    FNext = TRecordHeader{get_u16(bytes, 0), get_u16(bytes, 2)};
}

TRecordReader::~TRecordReader() {
    if (Buffered() == 0) return;
    try {
        FSource.Seek(Position());
    } catch (...) {
        // A destructor must not throw; the source is then wherever its failed seek left it.
    }
}

void TRecordReader::ReadExactFromSource(std::uint8_t* aBuffer, std::size_t aCount) {
    const std::size_t done = std::min(aCount, Buffered());
    if (done > 0) {
        std::memcpy(aBuffer, FReadNext, done);
        FReadNext += done;
    }
    std::size_t got = done;
    if (done < aCount) {
        if (aCount - done >= kChunkSize) {
            // A piece as large as a chunk goes straight from the source.
            got += FSource.Read(aBuffer + done, aCount - done);
        } else {
            const std::size_t read = FSource.Read(FChunk.get(), kChunkSize);
            FReadNext = FChunk.get();
            FReadEnd = FReadNext + read;
            const std::size_t more = std::min(aCount - done, read);
            if (more > 0) std::memcpy(aBuffer + done, FReadNext, more);
            FReadNext += more;
            got += more;
        }
    }
    if (got < aCount) throw EEngineError(msg::EndOfStream(static_cast<std::int64_t>(aCount - got)));
}

std::vector<std::uint8_t> TRecordReader::ReadData(std::uint16_t aSize) {
    std::vector<std::uint8_t> data(aSize);
    if (aSize > 0) ReadExact(data.data(), aSize);
    return data;
}

void TRecordReader::ReadNextHeader() {
    // A tail of 1 to 3 bytes cannot hold a header: it ends the stream like an EOF would.
    if (EndsWithin(3)) {
        FNext = TRecordHeader{kIdEOF, 0};
        return;
    }
    std::uint8_t bytes[kRecordHeaderSize];
    ReadExact(bytes, sizeof bytes);
    FNext = TRecordHeader{get_u16(bytes, 0), get_u16(bytes, 2)};
}

void TRecordReader::ReadBelonging(std::unique_ptr<TBaseRecord>& aRecord) {
    if (FNext.Id == kIdContinue) {
        TBaseRecord* last = aRecord.get();
        while (FNext.Id == kIdContinue) {
            auto next = std::make_unique<TContinueRecord>(ReadData(FNext.Size));
            TContinueRecord* added = next.get();
            last->AddContinue(std::move(next));
            last = added;
            ReadNextHeader();
        }
        // A companion after the chain is the record's as it would be without one, and refused alike when
        // the record cannot carry it: left on its own, a save would write it after another record.
        if (!BelongsToPrevious(FNext)) return;
    }

    switch (FNext.Id) {
        case kIdTable:
        case kIdArray: {
            auto* formula = dynamic_cast<TFormulaRecord*>(aRecord.get());
            if (!formula) throw EEngineError(msg::RecordsInvalid());
            const bool isTable = FNext.Id == kIdTable;
            auto companion = ReadRecord();
            if (isTable)
                formula->SetTableRecord(std::move(companion));
            else
                formula->SetArrayRecord(std::move(companion));
            break;
        }
        case kIdHLinkTooltip: {
            auto* link = dynamic_cast<THLinkRecord*>(aRecord.get());
            if (!link) throw EEngineError(msg::RecordsInvalid());
            link->SetScreenTip(ReadRecord());
            break;
        }
        case kIdString:
            if (!dynamic_cast<TFormulaRecord*>(aRecord.get()) && !dynamic_cast<TShrFmlaRecord*>(aRecord.get()) &&
                !dynamic_cast<TArrayRecord*>(aRecord.get()) && !dynamic_cast<TTableRecord*>(aRecord.get()))
                throw EEngineError(msg::RecordsInvalid());
            break;
        default:
            break;
    }
}

std::unique_ptr<TBaseRecord> TRecordReader::ReadRecord() {
    std::unique_ptr<TBaseRecord> record = CreateRecord(FNext.Id, ReadData(FNext.Size));
    ReadNextHeader();
    if (BelongsToPrevious(FNext)) ReadBelonging(record);
    return record;
}

bool TRecordReader::ReadRecordDataCopied(std::size_t aMinSize, std::unique_ptr<TBaseRecord>& aRecord) {
    const TRecordHeader header = FNext;
    if (FBytes.size() < header.Size) FBytes.resize(header.Size);
    if (header.Size > 0) ReadExact(FBytes.data(), header.Size);
    FData = {FBytes.data(), header.Size};
    const auto copy = [&] { return std::vector<std::uint8_t>(FData.begin(), FData.end()); };
    if (header.Size >= aMinSize) {
        ReadNextHeader();
        if (!BelongsToPrevious(FNext)) return true;
        aRecord = CreateRecord(header.Id, copy());
    } else {
        // Made (and refused) as ReadRecord makes it, at the same step.
        aRecord = CreateRecord(header.Id, copy());
        ReadNextHeader();
    }
    if (BelongsToPrevious(FNext)) ReadBelonging(aRecord);
    return false;
}

void TRecordReader::ReadEmbeddedChart(std::unique_ptr<TBaseRecord> aFirst, TBaseRecordList& aInto) {
    const auto* bof = dynamic_cast<const TBOFRecord*>(aFirst.get());
    if (!bof || bof->GetSubstreamType() != kSubstreamChart) throw EEngineError(msg::RecordsInvalid());
    aInto.Add(std::move(aFirst));
    std::size_t depth = 1;
    while (depth > 0) {
        // The header the reader makes up at the end of the stream: the closing EOF is not there, nor
        // the EOF of the substream around it.
        if (FNext.Id == kIdEOF && FNext.Size == 0 && EndsWithin(3)) throw EEngineError(msg::RecordsInvalid());
        const TRecordHeader header = FNext;
        auto record = std::make_unique<TBaseRecord>(header.Id, ReadData(header.Size));
        ReadNextHeader();
        if (header.Id == kIdBOF) ++depth;
        if (header.Id == kIdEOF) --depth;
        aInto.Add(std::move(record));
    }
}

}  // namespace kalo::xls

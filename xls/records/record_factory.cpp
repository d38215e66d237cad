#include "xls/records/record_factory.h"

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "kalo/stream.h"
#include "xls/records/base_record_list.h"
#include "xls/records/base_section.h"
#include "xls/records/carried_records.h"
#include "xls/records/cell_records.h"
#include "xls/records/row_record.h"
#include "xls/records/sheet_records.h"
#include "xls/records/record_ids.h"
#include "xls/records/font_records.h"
#include "xls/records/col_info.h"
#include "xls/records/format_records.h"
#include "xls/records/globals_records.h"
#include "xls/records/palette_record.h"
#include "xls/records/sst.h"
#include "xls/records/xf_records.h"
#include "xls/records/string_cell_records.h"

namespace kalo::xls {

namespace {

// A record of a class that handles one record kind, its id the class's kId.
template <class T>
std::unique_ptr<TBaseRecord> Make(std::vector<std::uint8_t>& aData) {
    return std::make_unique<T>(std::move(aData));
}

// A record of a class that handles several kinds alike.
template <class T>
std::unique_ptr<TBaseRecord> MakeAs(std::uint16_t aId, std::vector<std::uint8_t>& aData) {
    return std::make_unique<T>(aId, std::move(aData));
}

// ---- Rows, cells and worksheet records ---------------------------------------------------------
// The classes of the cell store and of the worksheet options. Every id listed here is read by the
// worksheet. Returns null for other ids.
std::unique_ptr<TBaseRecord> CreateSheetRecord(std::uint16_t aId, std::vector<std::uint8_t>& aData) {
    switch (aId) {
        case kIdRefMode:
        case kIdPrintGridLines:
        case kIdPls:
        case kIdHCenter:
        case kIdVCenter:
            return MakeAs<TSheetOptionRecord>(aId, aData);
        case kIdHeader:
        case kIdFooter:
            return MakeAs<TPageHeaderFooterRecord>(aId, aData);
        case kIdLeftMargin:
        case kIdRightMargin:
        case kIdTopMargin:
        case kIdBottomMargin:
            return MakeAs<TMarginRecord>(aId, aData);
        case TPaneRecord::kId:
            return Make<TPaneRecord>(aData);
        case TDefColWidthRecord::kId:
            return Make<TDefColWidthRecord>(aData);
        case TGutsRecord::kId:
            return Make<TGutsRecord>(aData);
        case TWsBoolRecord::kId:
            return Make<TWsBoolRecord>(aData);
        case TStandardWidthRecord::kId:
            return Make<TStandardWidthRecord>(aData);
        case TSCLRecord::kId:
            return Make<TSCLRecord>(aData);
        case TSetupRecord::kId:
            return Make<TSetupRecord>(aData);
        case TMulRKRecord::kId:
            return Make<TMulRKRecord>(aData);
        case TMulBlankRecord::kId:
            return Make<TMulBlankRecord>(aData);
        case TCellMergingRecord::kId:
            return Make<TCellMergingRecord>(aData);
        case TDimensionsRecord::kId:
            return Make<TDimensionsRecord>(aData);
        case TBlankRecord::kId:
            return Make<TBlankRecord>(aData);
        case TNumberRecord::kId:
            return Make<TNumberRecord>(aData);
        case TBoolErrRecord::kId:
            return Make<TBoolErrRecord>(aData);
        case TRowRecord::kId:
            return Make<TRowRecord>(aData);
        case TDefRowHeightRecord::kId:
            return Make<TDefRowHeightRecord>(aData);
        case TWindow2Record::kId:
            return Make<TWindow2Record>(aData);
        case TRKRecord::kId:
            return Make<TRKRecord>(aData);
        default:
            return nullptr;
    }
}

}  // namespace

std::unique_ptr<TBaseRecord> CreateRecord(std::uint16_t aId, std::vector<std::uint8_t> aData) {
    if (auto record = CreateSheetRecord(aId, aData)) return record;
    if (IsDroppedRecord(aId)) return MakeAs<TIgnoreRecord>(aId, aData);
    switch (aId) {
        case TFormulaRecord::kId:
            return Make<TFormulaRecord>(aData);
        case TEOFRecord::kId:
            return Make<TEOFRecord>(aData);
        case kIdFilePass:
            throw EEngineError(msg::PasswordProtected());
        case TContinueRecord::kId:
            return Make<TContinueRecord>(aData);
        case TStringRecord::kId:
            return Make<TStringRecord>(aData);
        case TArrayRecord::kId:
            return Make<TArrayRecord>(aData);
        case TTableRecord::kId:
            return Make<TTableRecord>(aData);
        case TShrFmlaRecord::kId:
            return Make<TShrFmlaRecord>(aData);
        case THLinkRecord::kId:
            return Make<THLinkRecord>(aData);
        case TBOFRecord::kId:
            return Make<TBOFRecord>(aData);
        case TSSTRecord::kId:
            return Make<TSSTRecord>(aData);
        case TFontRecord::kId:
            return Make<TFontRecord>(aData);
        case TFormatRecord::kId:
            return Make<TFormatRecord>(aData);
        case TXFRecord::kId:
            return Make<TXFRecord>(aData);
        case TStyleRecord::kId:
            return Make<TStyleRecord>(aData);
        case TPaletteRecord::kId:
            return Make<TPaletteRecord>(aData);
        case kIdPrecision:
        case kIdDateMode:
        case kIdBookBool:
            return MakeAs<TFlagRecord>(aId, aData);
        case TExternSheetRecord::kId:
            return Make<TExternSheetRecord>(aData);
        case TNameRecord::kId:
            return Make<TNameRecord>(aData);
        case kIdExternName:
        case kIdExternName2:
            return MakeAs<TExternNameRecord>(aId, aData);
        case TWindow1Record::kId:
            return Make<TWindow1Record>(aData);
        case TTemplateRecord::kId:
            return Make<TTemplateRecord>(aData);
        case TBoundSheetRecord::kId:
            return Make<TBoundSheetRecord>(aData);
        case TObProjRecord::kId:
            return Make<TObProjRecord>(aData);
        case TSupBookRecord::kId:
            return Make<TSupBookRecord>(aData);
        case TColInfoRecord::kId:
            return Make<TColInfoRecord>(aData);
        case TCodeNameRecord::kId:
            return Make<TCodeNameRecord>(aData);
        case TDrawingGroupRecord::kId:
            return Make<TDrawingGroupRecord>(aData);
        case TLabelSSTRecord::kId:
            return Make<TLabelSSTRecord>(aData);
        case TLabelRecord::kId:
            return Make<TLabelRecord>(aData);
        case TRStringRecord::kId:
            return Make<TRStringRecord>(aData);
        default:
            // Carried records without behaviour of their own, and ids this engine does not know.
            return MakeAs<TBaseRecord>(aId, aData);
    }
}

TRecordHeader ReadRecordHeader(TStream& aDataStream) {
    std::uint8_t bytes[kRecordHeaderSize];
    aDataStream.ReadExact(bytes, sizeof bytes);
    return TRecordHeader{get_u16(bytes, 0), get_u16(bytes, 2)};
}

namespace {

std::vector<std::uint8_t> ReadData(TStream& aDataStream, std::uint16_t aSize) {
    std::vector<std::uint8_t> data(aSize);
    if (aSize > 0) aDataStream.ReadExact(data.data(), aSize);
    return data;
}

void ReadNextHeader(TStream& aDataStream, TRecordHeader& aRecordHeader) {
    // A tail of 1 to 3 bytes cannot hold a header: it ends the stream like an EOF would.
    if (aDataStream.NextEof(3))
        aRecordHeader = TRecordHeader{kIdEOF, 0};
    else
        aRecordHeader = ReadRecordHeader(aDataStream);
}

// ReadRecord after the record's own data and the header after it: the records that belong to it.
void ReadBelonging(TStream& aDataStream, TRecordHeader& aRecordHeader, std::unique_ptr<TBaseRecord>& record) {
    if (aRecordHeader.Id == kIdContinue) {
        TBaseRecord* last = record.get();
        while (aRecordHeader.Id == kIdContinue) {
            auto next = std::make_unique<TContinueRecord>(ReadData(aDataStream, aRecordHeader.Size));
            TContinueRecord* added = next.get();
            last->AddContinue(std::move(next));
            last = added;
            ReadNextHeader(aDataStream, aRecordHeader);
        }
        // A companion after the chain is the record's as it would be without one, and refused alike when
        // the record cannot carry it: left on its own, a save would write it after another record.
        if (!BelongsToPrevious(aRecordHeader)) return;
    }

    switch (aRecordHeader.Id) {
        case kIdTable:
        case kIdArray: {
            auto* formula = dynamic_cast<TFormulaRecord*>(record.get());
            if (!formula) throw EEngineError(msg::RecordsInvalid());
            const bool isTable = aRecordHeader.Id == kIdTable;
            auto companion = ReadRecord(aDataStream, aRecordHeader);
            if (isTable)
                formula->SetTableRecord(std::move(companion));
            else
                formula->SetArrayRecord(std::move(companion));
            break;
        }
        case kIdHLinkTooltip: {
            auto* link = dynamic_cast<THLinkRecord*>(record.get());
            if (!link) throw EEngineError(msg::RecordsInvalid());
            link->SetScreenTip(ReadRecord(aDataStream, aRecordHeader));
            break;
        }
        case kIdString:
            if (!dynamic_cast<TFormulaRecord*>(record.get()) && !dynamic_cast<TShrFmlaRecord*>(record.get()) &&
                !dynamic_cast<TArrayRecord*>(record.get()) && !dynamic_cast<TTableRecord*>(record.get()))
                throw EEngineError(msg::RecordsInvalid());
            break;
        default:
            break;
    }
}

}  // namespace

std::unique_ptr<TBaseRecord> ReadRecord(TStream& aDataStream, TRecordHeader& aRecordHeader) {
    std::unique_ptr<TBaseRecord> record =
        CreateRecord(aRecordHeader.Id, ReadData(aDataStream, aRecordHeader.Size));
    ReadNextHeader(aDataStream, aRecordHeader);
    if (BelongsToPrevious(aRecordHeader)) ReadBelonging(aDataStream, aRecordHeader, record);
    return record;
}

bool ReadRecordDataCopied(TStream& aDataStream, TRecordHeader& aRecordHeader, std::size_t aMinSize,
                          TRecordBuffer& aData, std::unique_ptr<TBaseRecord>& aRecord) {
    const TRecordHeader header = aRecordHeader;
    aData.Read(aDataStream, header.Size);
    if (header.Size >= aMinSize) {
        ReadNextHeader(aDataStream, aRecordHeader);
        if (!BelongsToPrevious(aRecordHeader)) return true;
        aRecord = CreateRecord(header.Id, aData.Copy());
    } else {
        // Made (and refused) as ReadRecord makes it, at the same step.
        aRecord = CreateRecord(header.Id, aData.Copy());
        ReadNextHeader(aDataStream, aRecordHeader);
    }
    if (BelongsToPrevious(aRecordHeader)) ReadBelonging(aDataStream, aRecordHeader, aRecord);
    return false;
}

bool IsDroppedRecord(std::uint16_t aId) {
    switch (aId) {
        case kIdXct:
        case kIdCrn:
        case kIdDBCell:
        case kIdMsoDrawingSelection:
        case kIdExtSST:
        case kIdTabId:
        case kIdRecalcId:
        case kIdIndex:
        case kIdChartFontX:
            return true;
        default:
            return false;
    }
}

void TRecordBuffer::Read(TStream& aStream, std::uint16_t aSize) {
    if (FBytes.size() < aSize) FBytes.resize(aSize);
    if (aSize > 0) aStream.ReadExact(FBytes.data(), aSize);
    FData = {FBytes.data(), aSize};
}

void ReadEmbeddedChart(TStream& aDataStream, TRecordHeader& aRecordHeader, std::unique_ptr<TBaseRecord> aFirst,
                       TBaseRecordList& aInto) {
    const auto* bof = dynamic_cast<const TBOFRecord*>(aFirst.get());
    if (!bof || bof->GetSubstreamType() != kSubstreamChart) throw EEngineError(msg::RecordsInvalid());
    aInto.Add(std::move(aFirst));
    std::size_t depth = 1;
    while (depth > 0) {
        // The header the reader makes up at the end of the stream: the closing EOF is not there, nor
        // the EOF of the substream around it.
        if (aRecordHeader.Id == kIdEOF && aRecordHeader.Size == 0 && aDataStream.NextEof(3)) throw EEngineError(msg::RecordsInvalid());
        const TRecordHeader header = aRecordHeader;
        auto record = std::make_unique<TBaseRecord>(header.Id, ReadData(aDataStream, header.Size));
        ReadNextHeader(aDataStream, aRecordHeader);
        if (header.Id == kIdBOF) ++depth;
        if (header.Id == kIdEOF) --depth;
        aInto.Add(std::move(record));
    }
}

}  // namespace kalo::xls

#include "xls/records/record_factory.h"

#include "base/engine_error.h"
#include "base/little_endian.h"
#include "ole2/ole2_file.h"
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

template <class T>
std::unique_ptr<TBaseRecord> Make(std::uint16_t aId, std::vector<std::uint8_t>& aData) {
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
            return Make<TSheetOptionRecord>(aId, aData);
        case kIdHeader:
        case kIdFooter:
            return Make<TPageHeaderFooterRecord>(aId, aData);
        case kIdLeftMargin:
        case kIdRightMargin:
        case kIdTopMargin:
        case kIdBottomMargin:
            return Make<TMarginRecord>(aId, aData);
        case kIdPane:
            return Make<TPaneRecord>(aId, aData);
        case kIdDefColWidth:
            return Make<TDefColWidthRecord>(aId, aData);
        case kIdGuts:
            return Make<TGutsRecord>(aId, aData);
        case kIdWsBool:
            return Make<TWsBoolRecord>(aId, aData);
        case kIdStandardWidth:
            return Make<TStandardWidthRecord>(aId, aData);
        case kIdScl:
            return Make<TSCLRecord>(aId, aData);
        case kIdSetup:
            return Make<TSetupRecord>(aId, aData);
        case kIdMulRK:
            return Make<TMulRKRecord>(aId, aData);
        case kIdMulBlank:
            return Make<TMulBlankRecord>(aId, aData);
        case kIdMergedCells:
            return Make<TCellMergingRecord>(aId, aData);
        case kIdDimensions:
            return Make<TDimensionsRecord>(aId, aData);
        case kIdBlank:
            return Make<TBlankRecord>(aId, aData);
        case kIdNumber:
            return Make<TNumberRecord>(aId, aData);
        case kIdBoolErr:
            return Make<TBoolErrRecord>(aId, aData);
        case kIdRow:
            return Make<TRowRecord>(aId, aData);
        case kIdDefaultRowHeight:
            return Make<TDefRowHeightRecord>(aId, aData);
        case kIdWindow2:
            return Make<TWindow2Record>(aId, aData);
        case kIdRK:
            return Make<TRKRecord>(aId, aData);
        default:
            return nullptr;
    }
}

}  // namespace

std::unique_ptr<TBaseRecord> CreateRecord(std::uint16_t aId, std::vector<std::uint8_t> aData) {
    if (auto record = CreateSheetRecord(aId, aData)) return record;
    switch (aId) {
        case kIdFormula:
            return Make<TFormulaRecord>(aId, aData);
        case kIdEOF:
            return Make<TEOFRecord>(aId, aData);
        case kIdFilePass:
            throw EEngineError("File is password protected");
        case kIdContinue:
            return std::make_unique<TContinueRecord>(std::move(aData));
        case kIdXct:
        case kIdCrn:
        case kIdDBCell:
        case kIdMsoDrawingSelection:
        case kIdExtSST:
        case kIdTabId:
        case kIdRecalcId:
        case kIdIndex:
        case kIdChartFontX:
            return Make<TIgnoreRecord>(aId, aData);
        case kIdString:
            return Make<TStringRecord>(aId, aData);
        case kIdArray:
            return Make<TArrayRecord>(aId, aData);
        case kIdTable:
            return Make<TTableRecord>(aId, aData);
        case kIdShrFmla:
            return Make<TShrFmlaRecord>(aId, aData);
        case kIdHLink:
            return Make<THLinkRecord>(aId, aData);
        case kIdBOF:
            return Make<TBOFRecord>(aId, aData);
        case kIdSST:
            return Make<TSSTRecord>(aId, aData);
        case kIdFont:
            return Make<TFontRecord>(aId, aData);
        case kIdFormat:
            return Make<TFormatRecord>(aId, aData);
        case kIdXF:
            return Make<TXFRecord>(aId, aData);
        case kIdStyle:
            return Make<TStyleRecord>(aId, aData);
        case kIdPalette:
            return Make<TPaletteRecord>(aId, aData);
        case kIdPrecision:
        case kIdDateMode:
        case kIdBookBool:
            return Make<TFlagRecord>(aId, aData);
        case kIdExternSheet:
            return Make<TExternSheetRecord>(aId, aData);
        case kIdName:
            return Make<TNameRecord>(aId, aData);
        case kIdExternName:
        case kIdExternName2:
            return Make<TExternNameRecord>(aId, aData);
        case kIdWindow1:
            return Make<TWindow1Record>(aId, aData);
        case kIdTemplate:
            return Make<TTemplateRecord>(aId, aData);
        case kIdBoundSheet:
            return Make<TBoundSheetRecord>(aId, aData);
        case kIdObProj:
            return Make<TObProjRecord>(aId, aData);
        case kIdSupBook:
            return Make<TSupBookRecord>(aId, aData);
        case kIdColInfo:
            return Make<TColInfoRecord>(aId, aData);
        case kIdCodeName:
            return Make<TCodeNameRecord>(aId, aData);
        case kIdMsoDrawingGroup:
            return Make<TDrawingGroupRecord>(aId, aData);
        case kIdLabelSST:
            return Make<TLabelSSTRecord>(aId, aData);
        case kIdLabel:
            return Make<TLabelRecord>(aId, aData);
        case kIdRString:
            return Make<TRStringRecord>(aId, aData);
        default:
            // Carried records without behaviour of their own, and ids this engine does not know.
            return Make<TBaseRecord>(aId, aData);
    }
}

TRecordHeader ReadRecordHeader(ole2::TOle2File& aDataStream) {
    std::uint8_t bytes[kRecordHeaderSize];
    aDataStream.ReadMem(bytes, sizeof bytes);
    return TRecordHeader{get_u16(bytes, 0), get_u16(bytes, 2)};
}

namespace {

std::vector<std::uint8_t> ReadData(ole2::TOle2File& aDataStream, std::uint16_t aSize) {
    std::vector<std::uint8_t> data(aSize);
    if (aSize > 0) aDataStream.ReadMem(data.data(), aSize);
    return data;
}

void ReadNextHeader(ole2::TOle2File& aDataStream, TRecordHeader& aRecordHeader) {
    // A tail of 1 to 3 bytes cannot hold a header: it ends the stream like an EOF would.
    if (aDataStream.NextEof(3))
        aRecordHeader = TRecordHeader{kIdEOF, 0};
    else
        aRecordHeader = ReadRecordHeader(aDataStream);
}

[[noreturn]] void FailInvalidFile() { throw EEngineError("Error reading Excel records. File invalid"); }

}  // namespace

std::unique_ptr<TBaseRecord> ReadRecord(ole2::TOle2File& aDataStream, TRecordHeader& aRecordHeader) {
    std::unique_ptr<TBaseRecord> record =
        CreateRecord(aRecordHeader.Id, ReadData(aDataStream, aRecordHeader.Size));
    ReadNextHeader(aDataStream, aRecordHeader);

    if (aRecordHeader.Id == kIdContinue) {
        TBaseRecord* last = record.get();
        while (aRecordHeader.Id == kIdContinue) {
            auto next = std::make_unique<TContinueRecord>(ReadData(aDataStream, aRecordHeader.Size));
            TContinueRecord* added = next.get();
            last->AddContinue(std::move(next));
            last = added;
            ReadNextHeader(aDataStream, aRecordHeader);
        }
        return record;
    }

    switch (aRecordHeader.Id) {
        case kIdTable:
        case kIdArray: {
            auto* formula = dynamic_cast<TFormulaRecord*>(record.get());
            if (!formula) FailInvalidFile();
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
            if (!link) FailInvalidFile();
            link->SetScreenTip(ReadRecord(aDataStream, aRecordHeader));
            break;
        }
        case kIdString:
            if (!dynamic_cast<TFormulaRecord*>(record.get()) && !dynamic_cast<TShrFmlaRecord*>(record.get()) &&
                !dynamic_cast<TArrayRecord*>(record.get()) && !dynamic_cast<TTableRecord*>(record.get()))
                FailInvalidFile();
            break;
        default:
            break;
    }
    return record;
}

void ReadEmbeddedChart(ole2::TOle2File& aDataStream, TRecordHeader& aRecordHeader, std::unique_ptr<TBaseRecord> aFirst,
                       TBaseRecordList& aInto) {
    const auto* bof = dynamic_cast<const TBOFRecord*>(aFirst.get());
    if (!bof || bof->GetSubstreamType() != kSubstreamChart) FailInvalidFile();
    aInto.Add(std::move(aFirst));
    std::size_t depth = 1;
    while (depth > 0) {
        // The header the reader makes up at the end of the stream: the closing EOF is not there, nor
        // the EOF of the substream around it.
        if (aRecordHeader.Id == kIdEOF && aRecordHeader.Size == 0 && aDataStream.NextEof(3)) FailInvalidFile();
        const TRecordHeader header = aRecordHeader;
        auto record = std::make_unique<TBaseRecord>(header.Id, ReadData(aDataStream, header.Size));
        ReadNextHeader(aDataStream, aRecordHeader);
        if (header.Id == kIdBOF) ++depth;
        if (header.Id == kIdEOF) --depth;
        aInto.Add(std::move(record));
    }
}

}  // namespace kalo::xls

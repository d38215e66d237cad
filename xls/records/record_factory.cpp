/*
 * Picks the class for a record id and builds the object around the record's data. CreateRecord
 * asks three places in a fixed order: the worksheet table, the list of dropped ids, then its own
 * switch, whose default is a plain TBaseRecord. The data is handed down by reference and given
 * away only once a class has been chosen, so a miss leaves it whole for the next place. A
 * constructor may refuse the data, as TPaletteRecord does, and its exception passes through to the
 * caller.
 */
#include "xls/records/record_factory.h"

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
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
    // Hands aData over to the new object, so the caller must not count on its contents afterwards.
    return std::make_unique<T>(std::move(aData));
}

// A record of a class that handles several kinds alike.
template <class T>
std::unique_ptr<TBaseRecord> MakeAs(std::uint16_t aId, std::vector<std::uint8_t>& aData) {
    // The id goes in as an argument because T serves several; T needs a constructor taking id and
    // data in that order.
    return std::make_unique<T>(aId, std::move(aData));
}

// ---- Rows, cells and worksheet records ---------------------------------------------------------
// The classes of the cell store and of the worksheet options. Every id listed here is read by the
// worksheet. Returns null for other ids.
std::unique_ptr<TBaseRecord> CreateSheetRecord(std::uint16_t aId, std::vector<std::uint8_t>& aData) {
    // Two labels of equal value do not compile, so an id cannot be claimed twice within this
    // switch, though it could be listed again in CreateRecord.
    switch (aId) {
        case kIdRefMode:
        case kIdPrintGridLines:
        case kIdPls:
        case kIdHCenter:
        case kIdVCenter:
            // Past this point the id argument is all that tells, say, HCENTER from VCENTER.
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
            // Null means not handled here, not a failure; aData has not been touched.
            return nullptr;
    }
}

}  // namespace

std::unique_ptr<TBaseRecord> CreateRecord(std::uint16_t aId, std::vector<std::uint8_t> aData) {
    // Runs first, so an id listed both there and further down gets its worksheet class. On null,
    // aData still holds the record's bytes for the steps below.
    if (auto record = CreateSheetRecord(aId, aData)) return record;
    // Tested before the switch, so a case below for a dropped id would never be reached.
    if (IsDroppedRecord(aId)) return MakeAs<TIgnoreRecord>(aId, aData);
    switch (aId) {
        case TFormulaRecord::kId:
            return Make<TFormulaRecord>(aData);
        case TEOFRecord::kId:
            return Make<TEOFRecord>(aData);
        case kIdFilePass:
            // Thrown in place of a record, because the data that follows FILEPASS is encrypted and
            // could not be parsed.
            throw EEngineError(msg::PasswordProtected());
        case TContinueRecord::kId:
            // Continuations and companions such as STRING, ARRAY and TABLE become objects of their
            // own here; joining them to the record before is not done in this function.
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
            // The constructor throws when the data is too short for its count, for example under
            // 226 bytes for 56 colours.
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

// An id added here becomes a TIgnoreRecord in CreateRecord, unless CreateSheetRecord claims it
// first. INDEX, DBCELL and EXTSST hold stream positions, which go stale once records are written
// out at other places.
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

}  // namespace kalo::xls

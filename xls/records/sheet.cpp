#include "xls/records/sheet.h"

#include <algorithm>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "kalo/stream.h"
#include "xls/records/carried_records.h"
#include "xls/records/cell_loader.h"
#include "xls/records/cell_records.h"
#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "xls/records/record_factory.h"
#include "xls/records/record_reader.h"
#include "xls/records/record_ids.h"
#include "xls/records/row_record.h"
#include "xls/records/string_cell_records.h"

namespace kalo::xls {

bool TColInfoFormats::FindColumnXF(int aCol, std::uint16_t& aXF) const {
    std::size_t index;
    if (!FList->Find(aCol, index)) return false;
    aXF = (*FList)[index]->XF;
    return true;
}

// --- TSheet -----------------------------------------------------------------------------------------

TSheet::TSheet(TWorkbookGlobals* aGlobals, TSST& aSST) : FWorkbookGlobals(aGlobals), FSST(&aSST) {}

TSheet::~TSheet() = default;

void TSheet::ResetCaptured() {
    FWindow2 = nullptr;
    FPageHeader = FPageFooter = nullptr;
    FPrintGridLines = nullptr;
    FLeftMargin = FRightMargin = FTopMargin = FBottomMargin = nullptr;
    FSetup = nullptr;
    FPrinterDriverSettings = nullptr;
    FWSBool = nullptr;
    FHCenter = FVCenter = nullptr;
    FZoom = nullptr;
    FGuts = nullptr;
    FPane = nullptr;
    FAutoFilterInfo = nullptr;
    FRefMode = nullptr;
}

namespace {

template <class T>
void CaptureAs(TBaseRecord* aRecord, std::size_t aMinSize, T*& aField) {
    auto* typed = dynamic_cast<T*>(aRecord);
    if (typed && typed->Holds(aMinSize)) aField = typed;
}

}  // namespace

void TSheet::Capture(TBaseRecord* aRecord) {
    switch (aRecord->GetId()) {
    case kIdWindow2:
        CaptureAs(aRecord, TWindow2Record::kMinSize, FWindow2);
        break;
    case kIdScl:
        CaptureAs(aRecord, TSCLRecord::kMinSize, FZoom);
        break;
    case kIdHeader:
        CaptureAs(aRecord, 0, FPageHeader);
        break;
    case kIdFooter:
        CaptureAs(aRecord, 0, FPageFooter);
        break;
    case kIdPrintGridLines:
        CaptureAs(aRecord, 2, FPrintGridLines);
        break;
    case kIdLeftMargin:
        CaptureAs(aRecord, TMarginRecord::kMinSize, FLeftMargin);
        break;
    case kIdRightMargin:
        CaptureAs(aRecord, TMarginRecord::kMinSize, FRightMargin);
        break;
    case kIdTopMargin:
        CaptureAs(aRecord, TMarginRecord::kMinSize, FTopMargin);
        break;
    case kIdBottomMargin:
        CaptureAs(aRecord, TMarginRecord::kMinSize, FBottomMargin);
        break;
    case kIdSetup:
        CaptureAs(aRecord, TSetupRecord::kMinSize, FSetup);
        break;
    case kIdPls:
        FPrinterDriverSettings = aRecord;
        break;
    case kIdWsBool:
        CaptureAs(aRecord, TWsBoolRecord::kMinSize, FWSBool);
        break;
    case kIdHCenter:
        CaptureAs(aRecord, 2, FHCenter);
        break;
    case kIdVCenter:
        CaptureAs(aRecord, 2, FVCenter);
        break;
    case kIdPane:
        CaptureAs(aRecord, TPaneRecord::kDataSize, FPane);
        break;
    case kIdGuts:
        CaptureAs(aRecord, TGutsRecord::kMinSize, FGuts);
        break;
    case kIdRefMode:
        CaptureAs(aRecord, 2, FRefMode);
        break;
    case kIdAutoFilterInfo:
        FAutoFilterInfo = aRecord;
        break;
    default:
        break;
    }
}

void TSheet::CaptureAll(const TBaseRecordList& aList) {
    // The records of a nested substream (an embedded chart) are the chart's options, not the sheet's.
    std::size_t nested = 0;
    for (std::size_t i = 0; i < aList.Count(); ++i) {
        TBaseRecord* record = aList[i];
        if (!record) continue;
        if (record->GetId() == kIdBOF)
            ++nested;
        else if (record->GetId() == kIdEOF && nested > 0)
            --nested;
        else if (nested == 0)
            Capture(record);
    }
}

TBaseRecordList* TSheet::OwnerOf(const TBaseRecord*) { return nullptr; }

bool TSheet::GetSelected() const { return FWindow2 && FWindow2->GetSelected(); }

void TSheet::SetSelected(bool aSelected) {
    if (FWindow2) FWindow2->SetSelected(aSelected);
}

bool TSheet::GetShowGridLines() const { return !FWindow2 || FWindow2->GetFlag(TWindow2Record::kShowGridLines); }

void TSheet::SetShowGridLines(bool aShow) {
    if (FWindow2) FWindow2->SetFlag(TWindow2Record::kShowGridLines, aShow);
}

bool TSheet::GetShowGridHeaders() const { return !FWindow2 || FWindow2->GetFlag(TWindow2Record::kShowGridHeaders); }

void TSheet::SetShowGridHeaders(bool aShow) {
    if (FWindow2) FWindow2->SetFlag(TWindow2Record::kShowGridHeaders, aShow);
}

bool TSheet::GetPrintGridLines() const { return !FPrintGridLines || FPrintGridLines->Word(0) != 0; }

void TSheet::SetPrintGridLines(bool aPrint) {
    if (FPrintGridLines) FPrintGridLines->SetWord(0, aPrint ? 1 : 0);
}

std::u16string TSheet::GetPageHeader() const { return FPageHeader ? FPageHeader->GetText() : std::u16string(); }
std::u16string TSheet::GetPageFooter() const { return FPageFooter ? FPageFooter->GetText() : std::u16string(); }

void TSheet::SetPageHeader(const std::u16string& aText) {
    if (!FPageHeader) return;
    const std::int64_t delta = FPageHeader->SetText(aText);
    if (TBaseRecordList* owner = OwnerOf(FPageHeader)) owner->AdaptSize(delta);
}

void TSheet::SetPageFooter(const std::u16string& aText) {
    if (!FPageFooter) return;
    const std::int64_t delta = FPageFooter->SetText(aText);
    if (TBaseRecordList* owner = OwnerOf(FPageFooter)) owner->AdaptSize(delta);
}

TMarginRecord*& TSheet::MarginField(TMarginSide aSide) {
    switch (aSide) {
    case TMarginSide::Left:
        return FLeftMargin;
    case TMarginSide::Right:
        return FRightMargin;
    case TMarginSide::Top:
        return FTopMargin;
    case TMarginSide::Bottom:
        break;
    }
    return FBottomMargin;
}

double TSheet::GetMargin(TMarginSide aSide) const {
    TMarginRecord* record = const_cast<TSheet*>(this)->MarginField(aSide);
    if (record) return record->GetValue();
    return aSide == TMarginSide::Left || aSide == TMarginSide::Right ? 0.75 : 1.0;
}

void TSheet::SetMargin(TMarginSide aSide, double aInches) {
    TMarginRecord*& field = MarginField(aSide);
    if (!field) {
        if (!FPrintRecords) return;
        // After the last of the margin, VCENTER or DEFAULTROWHEIGHT records: where margins belong.
        std::size_t at = FPrintRecords->Count();
        for (std::size_t i = FPrintRecords->Count(); i-- > 0;) {
            const TBaseRecord* r = (*FPrintRecords)[i];
            if (!r) continue;
            const std::uint16_t id = r->GetId();
            if ((id >= kIdLeftMargin && id <= kIdBottomMargin) || id == kIdVCenter || id == kIdDefaultRowHeight) {
                at = i + 1;
                break;
            }
        }
        auto record = TMarginRecord::CreateNew(static_cast<std::uint16_t>(aSide), aInches);
        field = record.get();
        FPrintRecords->Insert(at, std::move(record));
    }
    field->SetValue(aInches);
}

int TSheet::GetSheetZoom() const { return FZoom ? FZoom->GetZoom() : 100; }

void TSheet::SetSheetZoom(int aZoom) {
    if (!FZoom) {
        TBaseRecordList* tail = TailList();
        if (!tail || tail->Count() < 2) return;
        auto record = TSCLRecord::CreateNew();
        FZoom = record.get();
        tail->Insert(1, std::move(record));
    }
    FZoom->SetZoom(aZoom);
}

bool TSheet::GetIsR1C1() const { return FRefMode && FRefMode->Word(0) == 0; }

void TSheet::SetIsR1C1(bool aR1C1) {
    if (FRefMode) FRefMode->SetWord(0, aR1C1 ? 0 : 1);
}

void TSheet::FreezePanes(int aRow, int aCol) {
    TBaseRecordList* tail = TailList();
    if (aRow <= 0 && aCol <= 0) {
        if (FPane && tail) {
            const std::int64_t at = tail->IndexOf(FPane);
            if (at >= 0) tail->Delete(static_cast<std::size_t>(at));
        }
        FPane = nullptr;
        if (FWindow2) {
            FWindow2->SetFlag(TWindow2Record::kFrozen, false);
            FWindow2->SetFlag(TWindow2Record::kFrozenNoSplit, false);
        }
        return;
    }
    if (!FPane) {
        if (!tail || tail->Count() < 2) return;
        auto record = TPaneRecord::CreateNew();
        FPane = record.get();
        tail->Insert(1, std::move(record));
    }
    // Split position (columns, rows), top row and left column of the lower right pane, active pane:
    // 0 lower right, 1 upper right, 2 lower left.
    const auto rows = static_cast<std::uint16_t>(std::max(aRow, 0));
    const auto cols = static_cast<std::uint16_t>(std::max(aCol, 0));
    FPane->SetWord(0, cols);
    FPane->SetWord(2, rows);
    FPane->SetWord(4, rows);
    FPane->SetWord(6, cols);
    FPane->SetWord(8, rows > 0 && cols > 0 ? 0 : (rows > 0 ? 2 : 1));
    if (FWindow2) {
        FWindow2->SetFlag(TWindow2Record::kFrozen, true);
        FWindow2->SetFlag(TWindow2Record::kFrozenNoSplit, true);
    }
}

void TSheet::GetFrozenPanes(int& aRow, int& aCol) const {
    aRow = aCol = 0;
    if (!FPane || !FWindow2 || !FWindow2->GetFlag(TWindow2Record::kFrozen)) return;
    aCol = FPane->Word(0);
    aRow = FPane->Word(2);
}

// --- TWorkSheet -------------------------------------------------------------------------------------

TWorkSheet::TWorkSheet(TWorkbookGlobals* aGlobals, TSST& aSST)
    : TSheet(aGlobals, aSST), FCells(aSST, &FColumnFormats) {
    FPrintRecords = &FMiscRecords1;
}

std::unique_ptr<TWorkSheet> TWorkSheet::LoadBlank(TStream& aWorkbookStream, TWorkbookGlobals* aGlobals,
                                                  TSST& aSST) {
    TRecordReader reader(aWorkbookStream);
    // The globals come first; the worksheet's substream starts after their EOF.
    for (;;) {
        const std::uint16_t id = reader.Next().Id;
        reader.ReadRecord();
        if (id == kIdEOF) break;
    }
    std::unique_ptr<TBaseRecord> first = reader.ReadRecord();
    if (!dynamic_cast<TBOFRecord*>(first.get())) throw EEngineError(msg::RecordsInvalid());
    auto sheet = std::make_unique<TWorkSheet>(aGlobals, aSST);
    sheet->LoadFromStream(reader, std::unique_ptr<TBOFRecord>(static_cast<TBOFRecord*>(first.release())), aSST);
    // New and cleared sheets are the engine's own: written without the template's row index.
    sheet->DropRowIndex();
    return sheet;
}

std::unique_ptr<TWorkSheet> TWorkSheet::CreateFromBlank(const TWorkSheet& aBlank) {
    auto sheet = std::make_unique<TWorkSheet>(aBlank.FWorkbookGlobals, *aBlank.FSST);
    sheet->AssignFrom(aBlank);
    return sheet;
}

void TWorkSheet::Clear() {
    TSheet::Clear();
    ResetCaptured();
    FCodeName.reset();
    FMiscRecords1.Clear();
    FMiscRecords2.Clear();
    FHPageBreaks.Clear();
    FVPageBreaks.Clear();
    FDrawing.Clear();
    FCells.Clear();
    FRanges.Clear();
    FNotes.Clear();
    FColumns.Clear();
    FHLinks.Clear();
    SetDefRowHeight(kStandardRowHeight);
    FDefColWidth = kCharWidth * 10;
    OriginalDimensions = {};
}

void TWorkSheet::ClearValues(const TWorkSheet& aBlank) {
    Clear();
    AssignFrom(aBlank);
}

namespace {

// The records a worksheet drops without an object each: of any size, -1 for the others. An INDEX is
// read as an object all the same: its place is kept (LoadFromStream).
std::ptrdiff_t DroppedInPlaceSize(std::uint16_t aId) { return IsDroppedRecord(aId) && aId != kIdIndex ? 0 : -1; }

}  // namespace

void TWorkSheet::LoadFromStream(TRecordReader& aReader, std::unique_ptr<TBOFRecord> aFirst, TSST& aSST) {
    LoadSheet(aReader, std::move(aFirst), aSST, FCells);
}

void TWorkSheet::LoadFromStream(TRecordReader& aReader, std::unique_ptr<TBOFRecord> aFirst, TSST& aSST,
                                TCellDestination& aCells) {
    LoadSheet(aReader, std::move(aFirst), aSST, aCells);
}

template <class TDestination>
void TWorkSheet::LoadSheet(TRecordReader& aReader, std::unique_ptr<TBOFRecord> aFirst, TSST& aSST,
                           TDestination& aCells) {
    Clear();
    TCellLoaderOf<TDestination> cells(aCells, aSST);
    TBaseRecordList* current = &FMiscRecords1;
    TCarriedRangeEntry* openGroup = nullptr;
    bool defaultWidthSet = false;
    int defColWidthChars = 8;
    std::uint16_t previousId = 0;

    for (;;) {
        const std::uint16_t id = aReader.Next().Id;
        std::unique_ptr<TBaseRecord> record;
        // Most of a sheet's records, its cells and rows, and the records it drops are taken apart as they
        // are read, without an object each; below the size returned, the object is made after all, to
        // refuse them.
        const std::ptrdiff_t cellSize = TCellLoader::InPlaceSize(id);
        if (const std::ptrdiff_t inPlaceSize = cellSize >= 0 ? cellSize : DroppedInPlaceSize(id); inPlaceSize < 0) {
            record = aReader.ReadRecord();
        } else if (aReader.ReadRecordData(static_cast<std::size_t>(inPlaceSize), record)) {
            // Where the record's object would have gone; none of them is a member of a group.
            previousId = id;
            openGroup = nullptr;
            if (cellSize >= 0) cells.AddData(id, aReader.Data());
            continue;
        }
        const bool afterDrawing = previousId == kIdMsoDrawing || previousId == kIdObj || previousId == kIdTxo;
        previousId = id;

        if (id == kIdWindow2) current = &FMiscRecords2;
        Capture(record.get());

        if (id == kIdDefColWidth) {
            if (auto* width = dynamic_cast<TDefColWidthRecord*>(record.get());
                width && width->Holds(TDefColWidthRecord::kMinSize) && !(defaultWidthSet && width->GetWidth() == 8)) {
                defColWidthChars = width->GetWidth();
                FDefColWidth = kCharWidth * defColWidthChars;
            }
        } else if (id == kIdStandardWidth) {
            if (auto* width = dynamic_cast<TStandardWidthRecord*>(record.get());
                width && width->Holds(TStandardWidthRecord::kMinSize) && defColWidthChars == 8) {
                FDefColWidth = width->GetWidth();
                defaultWidthSet = true;
            }
        } else if (id == kIdDefaultRowHeight) {
            if (auto* height = dynamic_cast<TDefRowHeightRecord*>(record.get());
                height && height->Holds(TDefRowHeightRecord::kMinSize))
                SetDefRowHeight(height->GetHeight());
        }

        if (id == kIdBOF) {
            // An embedded chart's own substream follows its drawing object and stays with it.
            aReader.ReadEmbeddedChart(std::move(record), afterDrawing ? FDrawing : *current);
            continue;
        }
        if (openGroup && id != openGroup->MemberId()) openGroup = nullptr;

        const TBaseRecord& read = *record;
        if (typeid(read) == typeid(TIgnoreRecord)) {
            // The INDEX of the head keeps its place: the sheet is written with a fresh one there.
            if (id == kIdIndex && current == &FMiscRecords1 && !HasRowIndex())
                FMiscRecords1.Add(std::make_unique<TIndexRecord>());
            continue;
        }
        // A picture of the older kind follows its OBJ and must stay with it to be found.
        if (id == kIdImData && afterDrawing) {
            FDrawing.Add(std::move(record));
            continue;
        }
        switch (id) {
        case kIdMsoDrawing:
        case kIdObj:
        case kIdTxo:
            FDrawing.Add(std::move(record));
            continue;
        case kIdDimensions:
            if (auto* dimensions = dynamic_cast<TDimensionsRecord*>(record.get()))
                OriginalDimensions = dimensions->GetDimensions();
            continue;
        case kIdNote:
            FNotes.Add(std::move(record));
            continue;
        case kIdColInfo:
            if (auto* columns = dynamic_cast<TColInfoRecord*>(record.get())) FColumns.AddRecord(*columns);
            continue;
        case kIdFormula:
        case kIdBlank:
        case kIdNumber:
        case kIdRK:
        case kIdBoolErr:
        case kIdLabelSST:
        case kIdLabel:
        case kIdRString:
        case kIdMulRK:
        case kIdMulBlank:
        case kIdRow:
            cells.AddRecord(std::move(record));
            continue;
        case kIdCondFmt:
        case kIdDVal: {
            auto entry = std::make_unique<TCarriedRangeEntry>(id == kIdCondFmt ? kIdCF : kIdDv);
            entry->Records().Add(std::move(record));
            openGroup = entry.get();
            FRanges.Add(std::move(entry));
            continue;
        }
        case kIdMergedCells: {
            auto* merged = dynamic_cast<TCellMergingRecord*>(record.get());
            if (!merged) throw EEngineError(msg::RecordInvalid(id));
            auto entry = std::make_unique<TMergedCells>();
            entry->Ranges() = merged->GetRanges();
            FRanges.Add(std::move(entry));
            continue;
        }
        case kIdHLink:
            FHLinks.Add(std::move(record));
            continue;
        case kIdShrFmla:
        case kIdArray:
        case kIdString:
            cells.AddCompanion(std::move(record));
            continue;
        case kIdHorizontalPageBreaks:
            FHPageBreaks.Add(std::move(record));
            continue;
        case kIdVerticalPageBreaks:
            FVPageBreaks.Add(std::move(record));
            continue;
        case kIdCodeName:
            SetCodeName(std::move(record));
            continue;
        case kIdEOF: {
            if (!dynamic_cast<TEOFRecord*>(record.get())) throw EEngineError(msg::RecordInvalid(id));
            FEOF.reset(static_cast<TEOFRecord*>(record.release()));
            break;
        }
        default:
            if (openGroup) {
                openGroup->Records().Add(std::move(record));
                continue;
            }
            current->Add(std::move(record));
            continue;
        }
        break;
    }
    cells.Finish();
    FCells.FixRows();
    FBOF = std::move(aFirst);
}

void TWorkSheet::RecalcGuts() {
    int columnLevel = 0;
    for (std::size_t i = 0; i < FColumns.Count(); ++i) columnLevel = std::max(columnLevel, (FColumns[i]->Options >> 8) & 7);
    FGuts->SetLevels(FCells.RowList().CalcGuts(), columnLevel);
    FGuts->SetRecalc(false);
}

// A save's INDEX record and the layout of the cell block it points into.
struct TRowIndex {
    std::size_t Place = 0;                // the position of the INDEX's place in the head
    TXlsCellRange Range;                  // the range the cell block is written over
    std::int64_t BlockSize = 0;           // the cell block with its DBCELL records
    std::vector<std::int64_t> DBCells;    // where each DBCELL starts, from the block's start
    std::vector<std::uint8_t> Record;     // the INDEX record, header included
};

namespace {

// The cell block restricted to a range, as a part of the sheet.
template <class TCellsRef>
struct TCellsInRange {
    TCellsRef& Cells;
    const TXlsCellRange& Range;
    std::int64_t TotalSize() const { return Cells.TotalRangeSize(Range); }
    void SaveToStream(TStream& aStream) { Cells.SaveRangeToStream(aStream, Range); }
};

// The head records with the INDEX written at its place.
template <class TList>
struct TIndexedHead {
    static constexpr bool kIndexedHead = true;
    TList& List;
    const TRowIndex& Index;
    std::int64_t TotalSize() const { return List.GetTotalSize() + static_cast<std::int64_t>(Index.Record.size()); }
    void SaveToStream(TStream& aStream) {
        for (std::size_t i = 0; i < List.Count(); ++i) {
            if (i == Index.Place) aStream.Write(Index.Record.data(), Index.Record.size());
            if (TBaseRecord* record = List[i]) record->Save(aStream);
        }
    }
};

// The cell block over the index's range with its DBCELL records.
template <class TCellsRef>
struct TIndexedCells {
    static constexpr bool kIndexedCells = true;
    TCellsRef& Cells;
    const TRowIndex& Index;
    std::int64_t TotalSize() const { return Index.BlockSize; }
    void SaveToStream(TStream& aStream) { Cells.SaveIndexed(aStream, Index.Range); }
};

// Walks the parts as the sizer does and notes where the indexed head and cell block start.
class TPartLocator : public TSectionSizer {
public:
    template <class TPart>
    void Part(TPart& aPart) {
        if constexpr (requires { TPart::kIndexedHead; }) HeadAt = Size();
        if constexpr (requires { TPart::kIndexedCells; }) CellsAt = Size();
        TSectionSizer::Part(aPart);
    }

    std::int64_t HeadAt = 0;
    std::int64_t CellsAt = 0;
};

}  // namespace

template <class TSelf, class TVisit>
void TWorkSheet::VisitParts(TSelf& aSheet, TVisit& aVisit, const TXlsCellRange* aRange, const TRowIndex* aIndex) {
    aVisit.Record(aSheet.FBOF.get());
    if (aIndex) {
        TIndexedHead<std::remove_reference_t<decltype((aSheet.FMiscRecords1))>> head{aSheet.FMiscRecords1, *aIndex};
        aVisit.Part(head);
    } else {
        aVisit.List(aSheet.FMiscRecords1);
    }
    aVisit.List(aSheet.FHPageBreaks);
    aVisit.List(aSheet.FVPageBreaks);
    aVisit.Part(aSheet.FColumns);
    using TCellsRef = std::remove_reference_t<decltype((aSheet.FCells))>;
    if (aIndex) {
        TIndexedCells<TCellsRef> cells{aSheet.FCells, *aIndex};
        aVisit.Part(cells);
    } else if (aRange) {
        TCellsInRange<TCellsRef> cells{aSheet.FCells, *aRange};
        aVisit.Part(cells);
    } else {
        aVisit.Part(aSheet.FCells);
    }
    if (!aRange) aVisit.List(aSheet.FDrawing);
    aVisit.List(aSheet.FNotes);
    aVisit.List(aSheet.FMiscRecords2);
    aVisit.Part(aSheet.FRanges);
    aVisit.List(aSheet.FHLinks);
    aVisit.Record(aSheet.FCodeName.get());
    aVisit.Record(aSheet.FEOF.get());
}

std::int64_t TWorkSheet::IndexPlace() const {
    for (std::size_t i = 0; i < FMiscRecords1.Count(); ++i)
        if (const TBaseRecord* record = FMiscRecords1[i];
            record && record->GetId() == kIdIndex && dynamic_cast<const TIndexRecord*>(record))
            return static_cast<std::int64_t>(i);
    return -1;
}

void TWorkSheet::DropRowIndex() {
    for (std::int64_t at = IndexPlace(); at >= 0; at = IndexPlace()) FMiscRecords1.Delete(static_cast<std::size_t>(at));
}

TRowIndex TWorkSheet::MakeRowIndex(const TXlsCellRange* aRange) const {
    TRowIndex index;
    index.Place = static_cast<std::size_t>(IndexPlace());
    index.Range = aRange ? FCells.RangeWithin(*aRange) : FCells.BlockRange();
    index.BlockSize = FCells.IndexedSize(index.Range, index.DBCells);
    index.Record.resize(kRecordHeaderSize + TIndexRecord::DataSize(index.DBCells.size()));
    return index;
}

void TWorkSheet::FillRowIndex(TRowIndex& aIndex, std::int64_t aSheetAt, const TXlsCellRange* aRange) const {
    TPartLocator locator;
    VisitParts(*this, locator, aRange, &aIndex);
    const auto at = [&](std::int64_t aOffset) { return static_cast<std::uint32_t>(aSheetAt + aOffset); };
    // DEFCOLWIDTH comes after the head records before it, the INDEX among them when it comes first.
    std::uint32_t defColWidthAt = 0;
    std::int64_t offset = locator.HeadAt;
    for (std::size_t i = 0; i < FMiscRecords1.Count(); ++i) {
        if (i == aIndex.Place) offset += static_cast<std::int64_t>(aIndex.Record.size());
        const TBaseRecord* record = FMiscRecords1[i];
        if (!record) continue;
        if (record->GetId() == kIdDefColWidth) {
            defColWidthAt = at(offset);
            break;
        }
        offset += record->TotalSize();
    }
    std::vector<std::uint32_t> dbCellsAt;
    dbCellsAt.reserve(aIndex.DBCells.size());
    for (const std::int64_t dbCell : aIndex.DBCells) dbCellsAt.push_back(at(locator.CellsAt + dbCell));
    // The rows the cell block spans; none (0, 0) when it has no row.
    const TXlsCellRange& rows = aIndex.Range;
    const bool any = rows.FirstRow <= rows.LastRow;
    std::uint8_t* data = PutRecordHeader(aIndex.Record.data(), kIdIndex, aIndex.Record.size() - kRecordHeaderSize);
    TIndexRecord::PutData(data, any ? static_cast<std::uint32_t>(rows.FirstRow) : 0,
                          any ? static_cast<std::uint32_t>(rows.LastRow + 1) : 0, defColWidthAt, dbCellsAt);
}

void TWorkSheet::SaveParts(TStream& aDataStream, const TXlsCellRange* aRange) {
    TSectionWriter writer(aDataStream);
    if (!HasRowIndex()) {
        VisitParts(*this, writer, aRange, nullptr);
        return;
    }
    // The INDEX comes before what it points at: the block is laid out first, then written.
    TRowIndex index = MakeRowIndex(aRange);
    FillRowIndex(index, aDataStream.Position(), aRange);
    VisitParts(*this, writer, aRange, &index);
}

std::int64_t TWorkSheet::SizeParts(const TXlsCellRange* aRange) const {
    TSectionSizer sizer;
    if (HasRowIndex()) {
        const TRowIndex index = MakeRowIndex(aRange);
        VisitParts(*this, sizer, aRange, &index);
    } else {
        VisitParts(*this, sizer, aRange, nullptr);
    }
    return sizer.Size();
}

void TWorkSheet::SaveToStream(TStream& aDataStream) {
    CheckLoaded();
    if (FGuts && FGuts->GetRecalc()) RecalcGuts();
    SaveParts(aDataStream, nullptr);
}

std::int64_t TWorkSheet::FixTotalSize(bool) const { return SizeParts(nullptr); }

void TWorkSheet::SaveRangeToStream(TStream& aDataStream, std::int32_t, const TXlsCellRange& aRange) {
    CheckLoaded();
    SaveParts(aDataStream, &aRange);
}

std::int64_t TWorkSheet::TotalRangeSize(std::int32_t, const TXlsCellRange& aRange) const { return SizeParts(&aRange); }

void TWorkSheet::AssignFrom(const TWorkSheet& aOther) {
    if (aOther.FBOF) FBOF.reset(static_cast<TBOFRecord*>(TBaseRecord::CopyTo(aOther.FBOF.get()).release()));
    if (aOther.FEOF) FEOF.reset(static_cast<TEOFRecord*>(TBaseRecord::CopyTo(aOther.FEOF.get()).release()));
    FMiscRecords1.CopyFrom(&aOther.FMiscRecords1);
    FMiscRecords2.CopyFrom(&aOther.FMiscRecords2);
    FHPageBreaks.CopyFrom(&aOther.FHPageBreaks);
    FVPageBreaks.CopyFrom(&aOther.FVPageBreaks);
    FDrawing.CopyFrom(&aOther.FDrawing);
    FCells.CopyFrom(aOther.FCells);
    FRanges.CopyFrom(aOther.FRanges);
    FNotes.CopyFrom(&aOther.FNotes);
    FColumns.CopyFrom(aOther.FColumns);
    FHLinks.CopyFrom(&aOther.FHLinks);
    SetDefRowHeight(aOther.FDefRowHeight);
    FDefColWidth = aOther.FDefColWidth;
    OriginalDimensions = aOther.OriginalDimensions;
    CaptureAll(FMiscRecords1);
    CaptureAll(FMiscRecords2);
    if (FGuts && aOther.FGuts) FGuts->SetRecalc(aOther.FGuts->GetRecalc());
}

std::unique_ptr<TSheet> TWorkSheet::DoCopyTo() const {
    std::unique_ptr<TWorkSheet> copy = CreateFromBlank(*this);
    copy->SetSelected(false);
    return copy;
}

TBaseRecordList* TWorkSheet::OwnerOf(const TBaseRecord* aRecord) {
    if (FMiscRecords1.IndexOf(aRecord) >= 0) return &FMiscRecords1;
    if (FMiscRecords2.IndexOf(aRecord) >= 0) return &FMiscRecords2;
    return nullptr;
}

// --- TRecordListSheet -------------------------------------------------------------------------------

void TRecordListSheet::Clear() {
    TSheet::Clear();
    ResetCaptured();
    FCodeName.reset();
    FSheetRecords.Clear();
    OriginalDimensions = {};
}

void TRecordListSheet::LoadFromStream(TRecordReader& aReader, std::unique_ptr<TBOFRecord> aFirst, TSST&) {
    Clear();
    FPrintRecords = &FSheetRecords;
    for (;;) {
        const std::uint16_t id = aReader.Next().Id;
        std::unique_ptr<TBaseRecord> record = aReader.ReadRecord();
        if (id == kIdBOF) {
            // An embedded chart (a macro or dialog sheet may hold one) is carried in its place.
            aReader.ReadEmbeddedChart(std::move(record), FSheetRecords);
            continue;
        }
        if (auto* ignored = dynamic_cast<TIgnoreRecord*>(record.get())) {
            if (!KeepsDroppedRecords()) continue;
            // A chart's FONTX is one the factory drops elsewhere; here it carries the chart's fonts.
            auto kept = std::make_unique<TBaseRecord>(id, ignored->GetData());
            if (const TContinueRecord* next = ignored->GetContinue())
                kept->AddContinue(std::unique_ptr<TContinueRecord>(
                    static_cast<TContinueRecord*>(TBaseRecord::CopyTo(next).release())));
            record = std::move(kept);
        }
        if (id == kIdDimensions)
            if (auto* dimensions = dynamic_cast<TDimensionsRecord*>(record.get()))
                OriginalDimensions = dimensions->GetDimensions();
        if (id == kIdCodeName) {
            SetCodeName(std::move(record));
            continue;
        }
        if (id == kIdEOF) {
            if (!dynamic_cast<TEOFRecord*>(record.get())) throw EEngineError(msg::RecordInvalid(id));
            FEOF.reset(static_cast<TEOFRecord*>(record.release()));
            break;
        }
        Capture(record.get());
        FSheetRecords.Add(std::move(record));
    }
    FBOF = std::move(aFirst);
}

template <class TSelf, class TVisit>
void TRecordListSheet::VisitParts(TSelf& aSheet, TVisit& aVisit) {
    aVisit.Record(aSheet.FBOF.get());
    aVisit.List(aSheet.FSheetRecords);
    aVisit.Record(aSheet.FCodeName.get());
    aVisit.Record(aSheet.FEOF.get());
}

void TRecordListSheet::SaveToStream(TStream& aDataStream) {
    CheckLoaded();
    TSectionWriter writer(aDataStream);
    VisitParts(*this, writer);
}

void TRecordListSheet::SaveRangeToStream(TStream& aDataStream, std::int32_t, const TXlsCellRange&) {
    SaveToStream(aDataStream);
}

std::int64_t TRecordListSheet::FixTotalSize(bool) const {
    TSectionSizer sizer;
    VisitParts(*this, sizer);
    return sizer.Size();
}

std::int64_t TRecordListSheet::TotalRangeSize(std::int32_t, const TXlsCellRange&) const { return FixTotalSize(false); }

TBaseRecordList* TRecordListSheet::OwnerOf(const TBaseRecord* aRecord) {
    return FSheetRecords.IndexOf(aRecord) >= 0 ? &FSheetRecords : nullptr;
}

void TRecordListSheet::CopyInto(TRecordListSheet& aCopy) const {
    if (FBOF) aCopy.FBOF.reset(static_cast<TBOFRecord*>(TBaseRecord::CopyTo(FBOF.get()).release()));
    if (FEOF) aCopy.FEOF.reset(static_cast<TEOFRecord*>(TBaseRecord::CopyTo(FEOF.get()).release()));
    aCopy.FSheetRecords.CopyFrom(&FSheetRecords);
    aCopy.OriginalDimensions = OriginalDimensions;
    aCopy.FPrintRecords = &aCopy.FSheetRecords;
    aCopy.CaptureAll(aCopy.FSheetRecords);
    aCopy.SetSelected(false);
}

std::unique_ptr<TSheet> TChartSheet::DoCopyTo() const {
    auto copy = std::make_unique<TChartSheet>(FWorkbookGlobals, *FSST);
    CopyInto(*copy);
    return copy;
}

std::unique_ptr<TSheet> TUnsupportedSheet::DoCopyTo() const {
    auto copy = std::make_unique<TUnsupportedSheet>(FWorkbookGlobals, *FSST);
    CopyInto(*copy);
    return copy;
}

}  // namespace kalo::xls

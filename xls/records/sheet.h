#pragma once
// Sheet sections: one BOF..EOF substream each. A worksheet keeps its cells and rows in the cell store,
// its columns, merged ranges and carried objects in their lists, and every other record in two
// ordered lists: the head (before WINDOW2) and the tail (WINDOW2 and after). It is written back as
//
//   BOF, head records, horizontal and vertical page breaks, COLINFO records, the cell block
//   (DIMENSIONS, rows and cells), drawing records, NOTE records, tail records, range records
//   (MERGEDCELLS, conditional formats, data validation), hyperlinks, CODENAME, EOF.
//
// A worksheet read with an INDEX record keeps its place in the head (TIndexRecord) and is written
// with a fresh INDEX there and a DBCELL after each block of rows: some readers find the cells through
// them. One without, as the template's empty sheet is made, is written without either.
//
// Chart sheets and sheets of other kinds (macro sheets, dialogs) keep their records in one list and
// are written back as read.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "xls/records/base_record_list.h"
#include "xls/records/base_section.h"
#include "xls/records/cells.h"
#include "xls/records/col_info.h"
#include "xls/records/sheet_ranges.h"
#include "xls/records/sheet_records.h"

namespace kalo::xls {

class TWorkbookGlobals;
struct TRowIndex;

// A worksheet's column information as the cell store sees it: where the columns' formats are.
class TColInfoFormats : public TColumnFormats {
public:
    explicit TColInfoFormats(TColInfoList& aList) : FList(&aList) {}
    bool FindColumnXF(int aCol, std::uint16_t& aXF) const override;

private:
    TColInfoList* FList;
};

enum class TMarginSide : std::uint16_t { Left = 0x0026, Right = 0x0027, Top = 0x0028, Bottom = 0x0029 };

class TSheet : public TBaseSection {
public:
    TSheet(TWorkbookGlobals* aGlobals, TSST& aSST);
    ~TSheet() override;

    TWorkbookGlobals* GetWorkbookGlobals() const { return FWorkbookGlobals; }
    TSST& GetSST() const { return *FSST; }

    // A deep copy on the same globals (BOF and EOF copied, no code name, WINDOW2 not selected).
    virtual std::unique_ptr<TSheet> DoCopyTo() const = 0;
    std::unique_ptr<TSheet> CopyTo() const { return DoCopyTo(); }
    // The bytes SaveToStream writes; NeedsRecalc is passed on to formulas (carried).
    virtual std::int64_t FixTotalSize(bool aNeedsRecalc) const = 0;
    std::int64_t TotalSize() const override { return FixTotalSize(false); }
    // Completes the ROW records before a save; sheets without cells have nothing to do.
    virtual void FixRows() {}

    // The sheet's option records as captured, or null.
    TWindow2Record* Window2() const { return FWindow2; }
    TSCLRecord* Zoom() const { return FZoom; }
    TSetupRecord* Setup() const { return FSetup; }
    TWsBoolRecord* WsBool() const { return FWSBool; }
    TGutsRecord* Guts() const { return FGuts; }
    TPaneRecord* Pane() const { return FPane; }
    const TBaseRecord* CodeNameRecord() const { return FCodeName.get(); }
    const TDimensions& GetOriginalDimensions() const { return OriginalDimensions; }
    // Replaces the CODENAME record (an earlier one is destroyed).
    void SetCodeName(std::unique_ptr<TBaseRecord> aRecord) { FCodeName = std::move(aRecord); }

    // Option accessors: the record's value when it is there, otherwise the default; setters do nothing
    // without their record except the zoom, the margins and the panes, which create it.
    bool GetSelected() const;
    void SetSelected(bool aSelected);
    bool GetShowGridLines() const;
    void SetShowGridLines(bool aShow);
    bool GetShowGridHeaders() const;
    void SetShowGridHeaders(bool aShow);
    bool GetPrintGridLines() const;
    void SetPrintGridLines(bool aPrint);
    std::u16string GetPageHeader() const;
    void SetPageHeader(const std::u16string& aText);
    std::u16string GetPageFooter() const;
    void SetPageFooter(const std::u16string& aText);
    // Inches; 0.75 left and right, 1 top and bottom without a record.
    double GetMargin(TMarginSide aSide) const;
    void SetMargin(TMarginSide aSide, double aInches);
    int GetSheetZoom() const;
    void SetSheetZoom(int aZoom);
    bool GetIsR1C1() const;
    void SetIsR1C1(bool aR1C1);
    // Freezes the rows above aRow and the columns left of aCol (0-based counts); 0, 0 unfreezes.
    void FreezePanes(int aRow, int aCol);
    // The frozen rows and columns, 0, 0 when the panes are not frozen.
    void GetFrozenPanes(int& aRow, int& aCol) const;

protected:
    void ResetCaptured();
    // Keeps a typed pointer to an option record that holds its fields.
    void Capture(TBaseRecord* aRecord);
    void CaptureAll(const TBaseRecordList& aList);
    // The list holding aRecord among those the sheet keeps its option records in.
    virtual TBaseRecordList* OwnerOf(const TBaseRecord* aRecord);
    // The list new tail records (SCL, PANE) go into, or null when the sheet has none.
    virtual TBaseRecordList* TailList() { return nullptr; }

    TWorkbookGlobals* FWorkbookGlobals;
    TSST* FSST;
    TWindow2Record* FWindow2 = nullptr;
    TPageHeaderFooterRecord* FPageHeader = nullptr;
    TPageHeaderFooterRecord* FPageFooter = nullptr;
    TSheetOptionRecord* FPrintGridLines = nullptr;
    TMarginRecord* FLeftMargin = nullptr;
    TMarginRecord* FRightMargin = nullptr;
    TMarginRecord* FTopMargin = nullptr;
    TMarginRecord* FBottomMargin = nullptr;
    TSetupRecord* FSetup = nullptr;
    TBaseRecord* FPrinterDriverSettings = nullptr;
    TWsBoolRecord* FWSBool = nullptr;
    TSheetOptionRecord* FHCenter = nullptr;
    TSheetOptionRecord* FVCenter = nullptr;
    TSCLRecord* FZoom = nullptr;
    TGutsRecord* FGuts = nullptr;
    TPaneRecord* FPane = nullptr;
    TBaseRecord* FAutoFilterInfo = nullptr;
    TSheetOptionRecord* FRefMode = nullptr;
    TBaseRecordList* FPrintRecords = nullptr;
    std::unique_ptr<TBaseRecord> FCodeName;
    TDimensions OriginalDimensions;

private:
    TMarginRecord*& MarginField(TMarginSide aSide);
};

class TWorkSheet : public TSheet {
public:
    static constexpr int kStandardRowHeight = 255;
    static constexpr int kCharWidth = 293;  // 1/256 character units per character of DEFCOLWIDTH

    TWorkSheet(TWorkbookGlobals* aGlobals, TSST& aSST);
    // The first worksheet of a workbook stream, its globals substream read past: the empty worksheet
    // that new and cleared sheets start from, when read from the empty workbook template.
    static std::unique_ptr<TWorkSheet> LoadBlank(TStream& aWorkbookStream, TWorkbookGlobals* aGlobals, TSST& aSST);
    // A new sheet exactly as aBlank is (selected or not as it is).
    static std::unique_ptr<TWorkSheet> CreateFromBlank(const TWorkSheet& aBlank);

    void Clear() override;
    // Back to the empty worksheet aBlank: cells, columns, sizes and options are gone.
    void ClearValues(const TWorkSheet& aBlank);

    void LoadFromStream(TRecordReader& aReader, std::unique_ptr<TBOFRecord> aFirst, TSST& aSST) override;
    // The same with the cell block's rows and cells put into aCells instead of the sheet's own store,
    // after the same checks (cell_loader.h).
    void LoadFromStream(TRecordReader& aReader, std::unique_ptr<TBOFRecord> aFirst, TSST& aSST,
                        TCellDestination& aCells);
    void SaveToStream(TStream& aDataStream) override;
    void SaveRangeToStream(TStream& aDataStream, std::int32_t aSheetIndex, const TXlsCellRange& aRange) override;
    std::int64_t FixTotalSize(bool aNeedsRecalc) const override;
    std::int64_t TotalRangeSize(std::int32_t aSheetIndex, const TXlsCellRange& aRange) const override;
    std::unique_ptr<TSheet> DoCopyTo() const override;
    void FixRows() override { FCells.FixRows(); }
    // Whether the sheet is written with an INDEX and DBCELL records (it was read with an INDEX).
    bool HasRowIndex() const { return IndexPlace() >= 0; }
    // From now on the sheet is written without them.
    void DropRowIndex();

    TCells& Cells() { return FCells; }
    const TCells& Cells() const { return FCells; }
    TColInfoList& Columns() { return FColumns; }
    const TColInfoList& Columns() const { return FColumns; }
    TRangeList& Ranges() { return FRanges; }
    TBaseRecordList& HeadRecords() { return FMiscRecords1; }
    TBaseRecordList& TailRecords() { return FMiscRecords2; }
    const TBaseRecordList& HeadRecords() const { return FMiscRecords1; }
    const TBaseRecordList& TailRecords() const { return FMiscRecords2; }
    const TBaseRecordList& DrawingRecords() const { return FDrawing; }
    const TBaseRecordList& NoteRecords() const { return FNotes; }
    const TBaseRecordList& HyperlinkRecords() const { return FHLinks; }

    int GetDefRowHeight() const { return FDefRowHeight; }
    int GetDefColWidth() const { return FDefColWidth; }

    // Merged cells, 0-based.
    void MergeCells(int aRow1, int aCol1, int aRow2, int aCol2) { FRanges.MergeCells(aRow1, aCol1, aRow2, aCol2); }
    TMergedRange CellMergedBounds(int aRow, int aCol) const { return FRanges.CellMergedBounds(aRow, aCol); }
    std::size_t CellMergedListCount() const { return FRanges.CellMergedListCount(); }
    TMergedRange CellMergedList(std::size_t aIndex) const { return FRanges.CellMergedList(aIndex); }

protected:
    TBaseRecordList* OwnerOf(const TBaseRecord* aRecord) override;
    TBaseRecordList* TailList() override { return &FMiscRecords2; }

private:
    // The sheet's parts in stream order, for a TSectionSizer or a TSectionWriter. With aRange, the cell
    // block is restricted to it and the drawing is left out.
    // With aIndex, the head holds the INDEX at its place and the cell block its DBCELL records.
    template <class TSelf, class TVisit>
    static void VisitParts(TSelf& aSheet, TVisit& aVisit, const TXlsCellRange* aRange, const TRowIndex* aIndex);
    // The position in the head of the place of the INDEX, or -1.
    std::int64_t IndexPlace() const;
    // The sheet's INDEX and the layout of its cell block with the DBCELL records, for a save of the
    // whole sheet (null) or of aRange; MakeRowIndex leaves the INDEX's stream positions to FillRowIndex,
    // which puts them there for a sheet whose BOF is at aSheetAt in the workbook stream.
    TRowIndex MakeRowIndex(const TXlsCellRange* aRange) const;
    void FillRowIndex(TRowIndex& aIndex, std::int64_t aSheetAt, const TXlsCellRange* aRange) const;
    void SaveParts(TStream& aDataStream, const TXlsCellRange* aRange);
    std::int64_t SizeParts(const TXlsCellRange* aRange) const;
    // LoadFromStream into the sheet's own store (TCells) or another destination (TCellDestination).
    template <class TDestination>
    void LoadSheet(TRecordReader& aReader, std::unique_ptr<TBOFRecord> aFirst, TSST& aSST, TDestination& aCells);
    // Takes over copies of everything aOther holds but its code name; WINDOW2 stays as aOther's.
    void AssignFrom(const TWorkSheet& aOther);
    void RecalcGuts();
    // The height rows without a ROW record have, and a ROW record made for one gets.
    void SetDefRowHeight(int aHeight) {
        FDefRowHeight = aHeight;
        FCells.RowList().SetNewRowHeight(static_cast<std::uint16_t>(aHeight));
    }

    TBaseRecordList FMiscRecords1;
    TBaseRecordList FMiscRecords2;
    TBaseRecordList FHPageBreaks;
    TBaseRecordList FVPageBreaks;
    TBaseRecordList FDrawing;
    mutable TColInfoList FColumns;  // sorted by its size and write walks, which sizing runs too
    TColInfoFormats FColumnFormats{FColumns};
    TCells FCells;
    TRangeList FRanges;
    TBaseRecordList FNotes;
    TBaseRecordList FHLinks;
    int FDefRowHeight = kStandardRowHeight;
    int FDefColWidth = kCharWidth * 10;
};

// A sheet kept as its list of records: chart sheets, and sheets of kinds this engine does not model.
class TRecordListSheet : public TSheet {
public:
    using TSheet::TSheet;

    void Clear() override;
    void LoadFromStream(TRecordReader& aReader, std::unique_ptr<TBOFRecord> aFirst, TSST& aSST) override;
    void SaveToStream(TStream& aDataStream) override;
    void SaveRangeToStream(TStream& aDataStream, std::int32_t aSheetIndex, const TXlsCellRange& aRange) override;
    std::int64_t FixTotalSize(bool aNeedsRecalc) const override;
    std::int64_t TotalRangeSize(std::int32_t aSheetIndex, const TXlsCellRange& aRange) const override;

    const TBaseRecordList& SheetRecords() const { return FSheetRecords; }

protected:
    // Whether the records the factory drops are kept: a chart needs every record it has (its FONTX
    // among them); other kinds lose INDEX and DBCELL, whose stream positions a save does not keep.
    virtual bool KeepsDroppedRecords() const = 0;
    template <class TSelf, class TVisit>
    static void VisitParts(TSelf& aSheet, TVisit& aVisit);
    TBaseRecordList* OwnerOf(const TBaseRecord* aRecord) override;
    void CopyInto(TRecordListSheet& aCopy) const;

    TBaseRecordList FSheetRecords;
};

class TChartSheet : public TRecordListSheet {
public:
    using TRecordListSheet::TRecordListSheet;
    std::unique_ptr<TSheet> DoCopyTo() const override;

protected:
    bool KeepsDroppedRecords() const override { return true; }
};

class TUnsupportedSheet : public TRecordListSheet {
public:
    using TRecordListSheet::TRecordListSheet;
    std::unique_ptr<TSheet> DoCopyTo() const override;

protected:
    bool KeepsDroppedRecords() const override { return false; }
};

}  // namespace kalo::xls

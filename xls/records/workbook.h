#pragma once
// The in-memory workbook: the globals section and the sheets, each the records of one BOF..EOF
// substream of the "Workbook" stream, in stream order. Sheet i belongs to the i-th BOUNDSHEET record
// of the globals.
//
// Loading splits the stream into substreams and hands each to its section class; saving writes the
// stream front to back in one pass, the sheets' BOF positions in the BOUNDSHEET records computed
// beforehand from the exact sizes of the sections.

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/cell_range.h"
#include "xls/records/cell_destination.h"
#include "xls/records/sheet.h"
#include "xls/records/workbook_globals.h"

namespace kalo::xls {

// An owning list of sheet sections.
class TSheetList {
public:
    std::size_t Count() const { return FItems.size(); }
    TSheet& Items(std::size_t aIndex) const { return *FItems.at(aIndex); }
    TSheet* operator[](std::size_t aIndex) const { return FItems[aIndex].get(); }
    void Add(std::unique_ptr<TSheet> aSheet) { FItems.push_back(std::move(aSheet)); }
    void Insert(std::size_t aIndex, std::unique_ptr<TSheet> aSheet);
    // Deletes up to aSheetCount sheets from aSheetIndex on (stopping at the end of the list); their
    // contents are cleared first, so their strings leave the shared string table.
    void DeleteSheets(std::size_t aSheetIndex, std::size_t aSheetCount);
    void Clear();

private:
    std::vector<std::unique_ptr<TSheet>> FItems;
};

class TWorkbook {
public:
    TWorkbook();
    ~TWorkbook();
    TWorkbook(const TWorkbook&) = delete;
    TWorkbook& operator=(const TWorkbook&) = delete;

    TWorkbookGlobals& Globals() { return *FGlobals; }
    const TWorkbookGlobals& Globals() const { return *FGlobals; }
    TSheetList& Sheets() { return FSheets; }
    const TSheetList& Sheets() const { return FSheets; }
    // Sheet aIndex as a worksheet; fails with "Invalid class typecast" for another kind of sheet.
    TWorkSheet& WorkSheets(std::size_t aIndex) const;
    bool IsWorksheet(std::size_t aIndex) const;
    int ActiveSheet() const;
    bool IsXltTemplate() const;

    // Replaces the whole content with the workbook read from the selected stream, from its current
    // position. Reading stops once there are as many sheets as BOUNDSHEET records. With aCells, the
    // worksheets' rows and cells go there as they are read, with the same checks, and none is kept.
    void LoadFromStream(TStream& aDataStream, TCellDestination* aCells = nullptr);
    // Whether the last load put its cells elsewhere: the workbook then lacks them and is not saved.
    bool CellsNotKept() const { return FCellsNotKept; }

    // Writes the whole workbook stream at the stream's current position. aNeedsRecalc is passed to
    // every size computation (carried formulas ask for recalculation with it).
    void SaveToStream(TStream& aDataStream, bool aNeedsRecalc);
    // The same for one sheet restricted to aRange, with the globals reduced to its BOUNDSHEET entry.
    void SaveRangeToStream(TStream& aDataStream, std::int32_t aSheetIndex, bool aNeedsRecalc,
                           const TXlsCellRange& aRange);

    // New worksheets and cleared ones start as the empty worksheet read here from a workbook stream (the
    // empty workbook template's). Until one is loaded, new worksheets cannot be made.
    void LoadBlankSheet(TStream& aWorkbookStream);
    const TWorkSheet* BlankSheet() const { return FBlankSheet.get(); }
    // Every worksheet is written without INDEX and DBCELL records from now on, as the engine makes
    // sheets (a workbook read from the template becomes a new file).
    void DropRowIndexes();

    // AddFormat, AddFont and SetFormatList of the globals, with every index the workbook's records use
    // kept out of reach of a new entry first (ReserveUsedIndexes): an XF, font or number format the file
    // points to past its list reads as before, and untouched cells keep their format.
    std::size_t AddFormat(const TCellFormat& aFormat);
    std::uint16_t AddFont(const TCellFont& aFont);
    void SetFormatList(std::size_t aIndex, const TCellFormat& aFormat);

    // Inserts aSheetCount sheets before aInsertBefore (0-based): copies of sheet aCopyFrom, or new
    // worksheets like the blank sheet when aCopyFrom < 0 ("The empty workbook template is missing"
    // without one).
    void InsertSheets(int aCopyFrom, int aInsertBefore, int aSheetCount);
    void DeleteSheets(int aSheetPos, int aSheetCount);

private:
    enum class TShowProblem { None, NoVisibleSheet, HiddenSheetSelected };
    // The first visible sheet in aFirst, or why a book cannot be shown: no sheet visible, or a hidden
    // sheet selected.
    TShowProblem FindFirstVisibleSheet(std::size_t& aFirst) const;
    void AssignCodeNames();
    // The BOUNDSHEET positions from the exact sizes, then the first visible tab. Returns the sizes of
    // the globals and of each sheet.
    std::vector<std::int64_t> PrepareSave(bool aNeedsRecalc);
    // Once per load, before a list first grows: the XFs the worksheets' cells, rows and columns use,
    // and XFs 0 to 15 (the style XFs and the default cell XF a new cell or column is given), are
    // reserved in the globals with what the globals' own records use. Enough once: every later write
    // of an index takes one of the lists' (or XF 15).
    void ReserveUsedIndexes();

    std::unique_ptr<TWorkbookGlobals> FGlobals;
    TSheetList FSheets;
    std::unique_ptr<TWorkSheet> FBlankSheet;  // on the same globals
    bool FCellsNotKept = false;
    bool FIndexesReserved = false;
};

}  // namespace kalo::xls

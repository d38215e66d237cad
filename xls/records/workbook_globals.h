#pragma once
// The workbook globals: everything between the first BOF (substream type 0x0005) and its EOF.
//
// Records are sorted into typed lists as they are read (fonts, number formats, cell formats, sheet
// entries, shared strings, external references, defined names, drawing group); everything else stays,
// in stream order, in one list of miscellaneous records. The font, format and XF lists are written
// where their first record stood: a placeholder (TSubListRecord) holds that position in the misc list.
// A list the file has no record of gets a placeholder among its neighbours in the globals' order (after
// WINDOW1 .. BOOKBOOL, fonts before number formats before cell formats before styles and palette), so
// that what an edit adds to it is written.
//
// Written in this order: BOF; TEMPLATE when the workbook is a template; the misc records with the three
// lists at their placeholders; BOUNDSHEET records; SUPBOOK/EXTERNNAME/EXTERNSHEET; NAME records; the
// drawing group; SST and EXTSST; EOF. TotalSize() is exactly the number of bytes SaveToStream writes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "xls/records/base_record_list.h"
#include "xls/records/base_section.h"
#include "xls/records/bound_sheets.h"
#include "xls/records/font_records.h"
#include "xls/records/format_records.h"
#include "xls/records/globals_records.h"
#include "xls/records/palette_record.h"
#include "xls/records/references.h"
#include "xls/records/sst.h"
#include "xls/records/xf_records.h"

namespace kalo::xls {

class TWorkbookGlobals : public TBaseSection {
public:
    TWorkbookGlobals();
    ~TWorkbookGlobals() override;

    void Clear() override;
    std::int64_t TotalSize() const override;
    std::int64_t TotalRangeSize(std::int32_t aSheetIndex, const TXlsCellRange& aRange) const override;
    void LoadFromStream(TRecordReader& aReader, std::unique_ptr<TBOFRecord> aFirst, TSST& aSST) override;
    void SaveToStream(TStream& aDataStream) override;
    // The globals with only sheet aSheetIndex's entry and without the drawing group.
    void SaveRangeToStream(TStream& aDataStream, std::int32_t aSheetIndex, const TXlsCellRange& aRange) override;

    // Sheet entries (0-based).
    std::size_t SheetCount() const { return FBoundSheets->Count(); }
    std::u16string GetSheetName(std::size_t aIndex) const;
    // Renames: the name is made valid (ValidSheetName) and must not be another sheet's.
    void SetSheetName(std::size_t aIndex, std::u16string_view aName);
    TSheetVisible GetSheetVisible(std::size_t aIndex) const;
    void SetSheetVisible(std::size_t aIndex, TSheetVisible aVisible);
    std::uint16_t GetSheetOptionFlags(std::size_t aIndex) const;
    // The stream position of entry aIndex's BOF.
    void SheetSetOffset(std::size_t aIndex, std::uint32_t aOffset);

    // aSheetCount new entries at aBeforeSheet named from aName ("Sheet" -> Sheet, Sheet2, ...), with
    // the references to later sheets moved along. aCopyFrom is the sheet being copied, or -1.
    void InsertSheets(std::int32_t aCopyFrom, std::int32_t aBeforeSheet, std::int32_t aSheetCount,
                      std::u16string_view aName, std::uint16_t aOptionFlags);
    // Fails with "Can't delete a sheet on a file containing macros" when the workbook has macros.
    void DeleteSheets(std::int32_t aSheetIndex, std::int32_t aSheetCount);

    // WINDOW1: the active tab (0 without a WINDOW1; setting it does nothing then).
    std::int32_t GetActiveSheet() const;
    void SetActiveSheet(std::int32_t aSheet);
    void SetFirstSheetVisible(std::int32_t aSheet);

    // DATEMODE, PRECISION, BOOKBOOL: false when the record is absent, and no record is created.
    bool GetIs1904() const;
    void SetIs1904(bool aValue);
    bool GetPrecisionAsDisplayed() const;
    void SetPrecisionAsDisplayed(bool aValue);
    bool GetSaveExternalLinkValues() const;
    void SetSaveExternalLinkValues(bool aValue);

    // Palette entry aEntry (0..55; colour index aEntry + 1), from the PALETTE record or the default
    // palette. Writing creates the PALETTE record at its place when there is none.
    std::uint32_t GetColorPalette(std::int32_t aEntry) const;
    void SetColorPalette(std::int32_t aEntry, std::uint32_t aColor);
    TPaletteRecord* GetPalette() const { return FPaletteCache; }

    // AddFormat of a TCellFormat (XF index), AddFont (font index), and their reading back: an XF index
    // past the list reads as the XF list's stand-in (TXFRecordList). SetFormatList refuses an index past
    // the list. A refused call changes none of the lists.
    std::size_t AddFormat(const TCellFormat& aFormat);
    std::uint16_t AddFont(const TCellFont& aFont);
    TCellFormat GetFormatList(std::size_t aIndex) const;
    // What the number format of XF aIndex shows of a date and time, read as GetFormatList reads the XF:
    // the one date rule of every reader, the engine's own, the command line's and the Python module's.
    // Worked out once per XF and kept until the XF or number format lists change.
    TDateTimeKind GetDateTimeKind(std::size_t aIndex) const;
    void SetFormatList(std::size_t aIndex, const TCellFormat& aFormat);
    // Keeps the indexes the workbook's records use out of reach of new entries of the lists: new XFs go
    // at aXFCount or later (the sheets' cells, rows and columns use XFs below it), and past every XF
    // index, font position and number format id that the globals' own records name (STYLE records, XF
    // parents, XF fonts and number formats, rich-text runs of the shared strings), whether the lists
    // hold it or not. Position 0 of the fonts is kept too: the XF stand-in names font 0.
    void ReserveUsedIndexes(std::size_t aXFCount);

    bool GetHasMacro() const { return FHasMacro; }
    const std::u16string& GetCodeName() const { return FCodeName; }
    bool GetIsXltTemplate() const { return FIsXltTemplate; }
    TFontRecordList& GetFonts() const { return *FFonts; }
    TFormatRecordList& GetFormats() const { return *FFormats; }
    TXFRecordList& GetXF() const { return *FXF; }
    TSST& GetSST() const { return *FSST; }
    TReferences& GetReferences() const { return *FReferences; }
    TBaseRecordList& GetNames() const { return *FNames; }
    TBaseRecordList& GetDrawingGroup() const { return *FDrawingGroup; }
    TBaseRecordList& GetMiscRecords() const { return *FMiscRecords; }
    TBoundSheetList& GetBoundSheets() const { return *FBoundSheets; }
    std::size_t GetPaletteIndex() const { return FPaletteIndex; }

private:
    void CheckSheet(std::size_t aIndex) const;
    // The parts in stream order, for a TSectionSizer or a TSectionWriter: with aSheetIndex < 0 the whole
    // globals, otherwise only that sheet's entry of the sheet list, and no drawing group.
    template <class TSelf, class TVisit>
    static void VisitParts(TSelf& aGlobals, TVisit& aVisit, std::int32_t aSheetIndex);
    void PlaceRecord(std::unique_ptr<TBaseRecord> aRecord, std::uint16_t aId);
    // The parts of the globals around the fonts, number formats, cell formats, styles and palette, in
    // stream order; kRankOutside for a misc record that is none of them.
    static constexpr int kRankOutside = -1;
    static constexpr int kRankBefore = 0;  // WINDOW1 .. BOOKBOOL
    static constexpr int kRankFonts = 1;
    static constexpr int kRankFormats = 2;
    static constexpr int kRankCellFormats = 3;
    static constexpr int kRankStyles = 4;
    static constexpr int kRankPalette = 5;
    int FormatBlockRank(const TBaseRecord& aRecord) const;
    // Gives aList, which has no place among the misc records, one among its neighbours of the format
    // block; returns its index.
    std::size_t PlaceMissingList(TBaseRecordList& aList, int aRank);

    std::unique_ptr<TSST> FSST;
    std::unique_ptr<TReferences> FReferences;
    std::unique_ptr<TBoundSheetList> FBoundSheets;
    std::unique_ptr<TBaseRecordList> FMiscRecords;
    std::unique_ptr<TBaseRecordList> FNames;
    std::unique_ptr<TBaseRecordList> FDrawingGroup;
    TWindow1Record* FWindow1 = nullptr;  // these four live in FMiscRecords
    T1904Record* F1904 = nullptr;
    TBookBoolRecord* FBookBool = nullptr;
    TPrecisionRecord* FPrecision = nullptr;
    std::unique_ptr<TXFRecordList> FXF;
    std::unique_ptr<TFontRecordList> FFonts;
    std::unique_ptr<TFormatRecordList> FFormats;
    // GetDateTimeKind's answers for the XF indexes a cell can hold: 0 not worked out yet, else the
    // kind + 1. Emptied by every change of the XF and number format lists.
    static constexpr std::size_t kMaxCachedXF = 0xFFFF;
    mutable std::vector<std::uint8_t> FDateTimeKinds;
    TPaletteRecord* FPaletteCache = nullptr;  // lives in FMiscRecords
    std::size_t FPaletteIndex = 0;  // where a PALETTE record goes in FMiscRecords when one is created
    bool FHasMacro = false;
    bool FIsXltTemplate = false;
    std::u16string FCodeName;
};

}  // namespace kalo::xls

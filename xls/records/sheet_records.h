#pragma once
// The worksheet records the sheet reads or changes. Accessors never read past the data: a record
// shorter than its layout is not captured by the sheet (it is carried as read).
//
//   record             id      layout
//   WINDOW2            0x023E  uint16 options at 0: bit 1 grid lines, bit 2 row/column headers,
//                              bit 3 frozen panes, bit 8 frozen without split, bits 9-10 selected;
//                              zoom (uint16) at 12
//   SCL                0x00A0  numerator uint16, denominator uint16
//   DEFCOLWIDTH        0x0055  width in characters, uint16
//   STANDARDWIDTH      0x0099  width in 1/256 character, uint16
//   DEFAULTROWHEIGHT   0x0225  options uint16, height in twips uint16 at 2
//   DIMENSIONS         0x0200  first row uint32, last row + 1 uint32, first column uint16,
//                              last column + 1 uint16, reserved uint16
//   INDEX              0x020B  reserved uint32 (0), first row uint32, last row + 1 uint32 (both 0
//                              without rows), stream position of DEFCOLWIDTH uint32 (0 without
//                              one), then the stream position of each DBCELL, uint32 each
//   DBCELL             0x00D7  offset back from this record to its block's first ROW uint32, then
//                              one uint16 per ROW record of the block: where that row's cells start,
//                              counted from the end of the block's first ROW record for the first
//                              row and from where the previous row's cells start for the others
//   MERGEDCELLS        0x00E5  count uint16, then count x (first row, last row, first column,
//                              last column), uint16 each
//   PANE               0x0041  10 bytes
//   SETUP              0x00A1  paper size uint16, print scale uint16 at 2, ..., options uint16 at 10
//   WSBOOL             0x0081  option flags uint16
//   GUTS               0x0080  row gutter, column gutter, row levels, column levels (uint16 each)
//   LEFTMARGIN..BOTTOMMARGIN 0x0026..0x0029  inches, an IEEE 754 double
//   HEADER, FOOTER     0x0014, 0x0015  empty, or a string with a 16-bit count
//   PRINTGRIDLINES     0x002B  uint16, 1 = print the grid
//   HCENTER, VCENTER   0x0083, 0x0084  uint16
//   REFMODE            0x000F  uint16, 1 = A1 references, 0 = R1C1

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kalo/cell_range.h"
#include "xls/records/base_record.h"

namespace kalo::xls {

// A record with a fixed layout of at least kSize bytes, read and patched through word accessors.
class TSheetOptionRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    // Whether the data holds aSize bytes, i.e. the fields the sheet uses.
    bool Holds(std::size_t aSize) const { return GetDataSize() >= aSize; }
    std::uint16_t Word(std::size_t aOffset) const;
    void SetWord(std::size_t aOffset, std::uint16_t aValue);

protected:
    TSheetOptionRecord(const TSheetOptionRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TWindow2Record : public TSheetOptionRecord {
public:
    static constexpr std::size_t kMinSize = 2;
    static constexpr std::uint16_t kShowGridLines = 0x0002;
    static constexpr std::uint16_t kShowGridHeaders = 0x0004;
    static constexpr std::uint16_t kFrozen = 0x0008;
    static constexpr std::uint16_t kFrozenNoSplit = 0x0100;
    static constexpr std::uint16_t kSelected = 0x0600;
    static constexpr std::uint16_t kId = kIdWindow2;
    explicit TWindow2Record(std::vector<std::uint8_t> aData) : TSheetOptionRecord(kId, std::move(aData)) {}

    std::uint16_t GetOptions() const { return Word(0); }
    void SetOptions(std::uint16_t aOptions) { SetWord(0, aOptions); }
    bool GetFlag(std::uint16_t aFlag) const { return (GetOptions() & aFlag) != 0; }
    void SetFlag(std::uint16_t aFlag, bool aOn);
    bool GetSelected() const { return GetFlag(kSelected); }
    void SetSelected(bool aSelected) { SetFlag(kSelected, aSelected); }

protected:
    TWindow2Record(const TWindow2Record&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TSCLRecord : public TSheetOptionRecord {
public:
    static constexpr std::size_t kMinSize = 4;
    static constexpr std::uint16_t kId = kIdScl;
    explicit TSCLRecord(std::vector<std::uint8_t> aData) : TSheetOptionRecord(kId, std::move(aData)) {}
    // Zoom 100: numerator 100, denominator 100.
    static std::unique_ptr<TSCLRecord> CreateNew();
    // numerator x 100 / denominator, rounded half to even; 100 when the denominator is 0.
    int GetZoom() const;
    // Written as (zoom clamped to 10..400, 100).
    void SetZoom(int aZoom);

protected:
    TSCLRecord(const TSCLRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TDefColWidthRecord : public TSheetOptionRecord {
public:
    static constexpr std::size_t kMinSize = 2;
    static constexpr std::uint16_t kId = kIdDefColWidth;
    explicit TDefColWidthRecord(std::vector<std::uint8_t> aData) : TSheetOptionRecord(kId, std::move(aData)) {}
    int GetWidth() const { return Word(0); }
    // 256 characters or more are written as 255.
    void SetWidth(int aWidth) { SetWord(0, static_cast<std::uint16_t>(aWidth >= 256 ? 255 : aWidth)); }

protected:
    TDefColWidthRecord(const TDefColWidthRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TStandardWidthRecord : public TSheetOptionRecord {
public:
    static constexpr std::size_t kMinSize = 2;
    static constexpr std::uint16_t kId = kIdStandardWidth;
    explicit TStandardWidthRecord(std::vector<std::uint8_t> aData) : TSheetOptionRecord(kId, std::move(aData)) {}
    int GetWidth() const { return Word(0); }

protected:
    TStandardWidthRecord(const TStandardWidthRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TDefRowHeightRecord : public TSheetOptionRecord {
public:
    static constexpr std::size_t kMinSize = 4;
    static constexpr std::uint16_t kId = kIdDefaultRowHeight;
    explicit TDefRowHeightRecord(std::vector<std::uint8_t> aData) : TSheetOptionRecord(kId, std::move(aData)) {}
    int GetHeight() const { return Word(2); }

protected:
    TDefRowHeightRecord(const TDefRowHeightRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

struct TDimensions {
    std::uint32_t FirstRow = 0;
    std::uint32_t LastRowPlusOne = 0;
    std::uint16_t FirstCol = 0;
    std::uint16_t LastColPlusOne = 0;
};

class TDimensionsRecord : public TSheetOptionRecord {
public:
    static constexpr std::uint16_t kId = kIdDimensions;
    static constexpr std::size_t kMinSize = 12;   // the fields read
    static constexpr std::size_t kDataSize = 14;  // as written: the fields and a reserved 0
    explicit TDimensionsRecord(std::vector<std::uint8_t> aData) : TSheetOptionRecord(kId, std::move(aData)) {}
    TDimensions GetDimensions() const;
    static void PutData(std::uint8_t* aData, const TDimensions& aDimensions);

protected:
    TDimensionsRecord(const TDimensionsRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// Where a sheet read with an INDEX had it, among the head records. Its stream positions hold only
// for the layout they were written for, so the sheet writes a fresh INDEX here on every save (with a
// DBCELL after each block of rows); the place itself takes no room and writes nothing.
class TIndexRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdIndex;
    static constexpr std::size_t kFixedSize = 16;  // the fields before the DBCELL positions
    TIndexRecord() : TBaseRecord(kId, {}) {}
    std::int64_t TotalSize() const override { return 0; }

    static constexpr std::size_t DataSize(std::size_t aDBCells) { return kFixedSize + 4 * aDBCells; }
    static void PutData(std::uint8_t* aData, std::uint32_t aFirstRow, std::uint32_t aLastRowPlusOne,
                        std::uint32_t aDefColWidthAt, std::span<const std::uint32_t> aDBCellsAt);

protected:
    TIndexRecord(const TIndexRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// Written by the cell block after each block of rows of a sheet that has its INDEX; never held.
class TDBCellRecord {
public:
    static constexpr std::uint16_t kId = kIdDBCell;
    static constexpr std::size_t kMaxRows = 32;
    static constexpr std::size_t DataSize(std::size_t aRows) { return 4 + 2 * aRows; }
    static void PutData(std::uint8_t* aData, std::uint32_t aFirstRowBack, std::span<const std::uint16_t> aCellStarts);
};

class TCellMergingRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdMergedCells;
    explicit TCellMergingRecord(std::vector<std::uint8_t> aData) : TBaseRecord(kId, std::move(aData)) {}
    // The ranges the record lists; fails with "Error reading Excel records. File invalid" when the
    // count reaches past the data.
    std::vector<TMergedRange> GetRanges() const;

protected:
    TCellMergingRecord(const TCellMergingRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TPaneRecord : public TSheetOptionRecord {
public:
    static constexpr std::size_t kDataSize = 10;
    static constexpr std::uint16_t kId = kIdPane;
    explicit TPaneRecord(std::vector<std::uint8_t> aData) : TSheetOptionRecord(kId, std::move(aData)) {}
    static std::unique_ptr<TPaneRecord> CreateNew();

protected:
    TPaneRecord(const TPaneRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TSetupRecord : public TSheetOptionRecord {
public:
    static constexpr std::size_t kMinSize = 12;
    static constexpr std::uint16_t kNoPrinterSettings = 0x0004;
    static constexpr std::uint16_t kId = kIdSetup;
    explicit TSetupRecord(std::vector<std::uint8_t> aData) : TSheetOptionRecord(kId, std::move(aData)) {}
    int GetScale() const { return Word(2); }
    void SetScale(std::uint16_t aScale) { SetWord(2, aScale); }
    std::uint16_t GetOptions() const { return Word(10); }
    void SetOptions(std::uint16_t aOptions) { SetWord(10, aOptions); }

protected:
    TSetupRecord(const TSetupRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TWsBoolRecord : public TSheetOptionRecord {
public:
    static constexpr std::size_t kMinSize = 2;
    static constexpr std::uint16_t kId = kIdWsBool;
    explicit TWsBoolRecord(std::vector<std::uint8_t> aData) : TSheetOptionRecord(kId, std::move(aData)) {}
    std::uint16_t GetOptions() const { return Word(0); }
    void SetOptions(std::uint16_t aOptions) { SetWord(0, aOptions); }

protected:
    TWsBoolRecord(const TWsBoolRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TGutsRecord : public TSheetOptionRecord {
public:
    static constexpr std::size_t kMinSize = 8;
    static constexpr std::uint16_t kId = kIdGuts;
    explicit TGutsRecord(std::vector<std::uint8_t> aData) : TSheetOptionRecord(kId, std::move(aData)) {}
    // Outline levels changed: the levels are recomputed when the sheet is saved.
    bool GetRecalc() const { return FRecalc; }
    void SetRecalc(bool aRecalc) { FRecalc = aRecalc; }
    // Deepest row and column outline levels; written as level + 1, or 0 without outline.
    void SetLevels(int aRowLevel, int aColLevel);
    int GetRowLevels() const { return Word(4); }
    int GetColLevels() const { return Word(6); }

protected:
    TGutsRecord(const TGutsRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    bool FRecalc = false;
};

class TMarginRecord : public TSheetOptionRecord {
public:
    static constexpr std::size_t kMinSize = 8;
    using TSheetOptionRecord::TSheetOptionRecord;
    static std::unique_ptr<TMarginRecord> CreateNew(std::uint16_t aId, double aInches);
    double GetValue() const;
    void SetValue(double aInches);

protected:
    TMarginRecord(const TMarginRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// HEADER and FOOTER.
class TPageHeaderFooterRecord : public TSheetOptionRecord {
public:
    static constexpr std::size_t kMaxLength = 255;  // characters kept of a text set
    using TSheetOptionRecord::TSheetOptionRecord;
    std::u16string GetText() const;
    // Rebuilds the data; returns the change of the record's size for its list.
    std::int64_t SetText(const std::u16string& aText);

protected:
    TPageHeaderFooterRecord(const TPageHeaderFooterRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

}  // namespace kalo::xls

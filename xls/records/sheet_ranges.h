#pragma once
// The range records of a worksheet, in the order they were read or made: merged cells, and the
// conditional formats (CONDFMT with its CF records) and data validations (DVAL with its DV records),
// which are carried.

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record_list.h"
#include "xls/records/sheet_records.h"

namespace kalo::xls {

class TRangeEntry {
public:
    virtual ~TRangeEntry() = default;
    virtual void SaveToStream(TStream& aDataStream) const = 0;
    virtual std::int64_t TotalSize() const = 0;
    virtual std::unique_ptr<TRangeEntry> Copy() const = 0;
};

// Merged ranges, written as MERGEDCELLS records of up to 513 ranges each (record data 2 + 8n bytes).
class TMergedCells : public TRangeEntry {
public:
    static constexpr std::size_t kRangesPerRecord = 513;

    std::vector<TMergedRange>& Ranges() { return FRanges; }
    const std::vector<TMergedRange>& Ranges() const { return FRanges; }

    void SaveToStream(TStream& aDataStream) const override { Write(&aDataStream); }
    // 6 per record plus 8 per range; nothing without ranges.
    std::int64_t TotalSize() const override { return Write(nullptr); }
    std::unique_ptr<TRangeEntry> Copy() const override;

private:
    // Writes the records; without a stream it only counts them. Returns their bytes.
    std::int64_t Write(TStream* aStream) const;

    std::vector<TMergedRange> FRanges;
};

// A carried group: its first record and the records that belong to it, written back as read.
class TCarriedRangeEntry : public TRangeEntry {
public:
    explicit TCarriedRangeEntry(std::uint16_t aMemberId) : FMemberId(aMemberId) {}
    // The id of the records that belong to the group (CF after CONDFMT, DV after DVAL).
    std::uint16_t MemberId() const { return FMemberId; }
    TBaseRecordList& Records() { return FRecords; }

    void SaveToStream(TStream& aDataStream) const override;
    std::int64_t TotalSize() const override { return FRecords.GetTotalSize(); }
    std::unique_ptr<TRangeEntry> Copy() const override;

private:
    std::uint16_t FMemberId;
    mutable TBaseRecordList FRecords;
};

class TRangeList {
public:
    std::size_t Count() const { return FEntries.size(); }
    TRangeEntry& operator[](std::size_t aIndex) const { return *FEntries[aIndex]; }
    void Add(std::unique_ptr<TRangeEntry> aEntry) { FEntries.push_back(std::move(aEntry)); }
    void Clear() { FEntries.clear(); }
    void CopyFrom(const TRangeList& aOther);

    void SaveToStream(TStream& aDataStream) const;
    std::int64_t TotalSize() const;

    // Merges the cells of the rectangle (corners in any order). Ranges it overlaps are taken into it,
    // repeatedly, until it overlaps none; a single cell, or a rectangle outside rows 0..65535 and
    // columns 0..255, is not stored (and then nothing changes).
    void MergeCells(int aRow1, int aCol1, int aRow2, int aCol2);
    // The merged range that holds the cell, or the cell itself.
    TMergedRange CellMergedBounds(int aRow, int aCol) const;
    // All merged ranges, entry by entry.
    std::size_t CellMergedListCount() const;
    TMergedRange CellMergedList(std::size_t aIndex) const;

private:
    std::vector<std::unique_ptr<TRangeEntry>> FEntries;
};

}  // namespace kalo::xls

#pragma once
// Owning lists of records that keep the byte size of what they hold, so that the offset pass before
// a save reads one number per list instead of walking its records.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/cell_range.h"

namespace kalo::xls {

// Entries may be null (a list indexed by row keeps a null where a row has no record).
// Invariant: GetTotalSize() == sum of TotalSize() over the non-null records, as long as whoever
// resizes a record already in the list calls AdaptSize with new size minus old size.
class TBaseRecordList {
public:
    TBaseRecordList() = default;
    virtual ~TBaseRecordList();
    TBaseRecordList(const TBaseRecordList&) = delete;
    TBaseRecordList& operator=(const TBaseRecordList&) = delete;

    std::size_t Count() const { return FList.size(); }
    bool Empty() const { return FList.empty(); }
    TBaseRecord* operator[](std::size_t aIndex) const { return FList[aIndex].get(); }
    TBaseRecord* GetItem(std::size_t aIndex) const { return FList.at(aIndex).get(); }
    // Position of aRecord, or -1.
    std::int64_t IndexOf(const TBaseRecord* aRecord) const;

    void Add(std::unique_ptr<TBaseRecord> aRecord);
    void Insert(std::size_t aIndex, std::unique_ptr<TBaseRecord> aRecord);
    // Destroys the record at aIndex and closes the gap.
    void Delete(std::size_t aIndex);
    // Removes the record at aIndex without destroying it.
    std::unique_ptr<TBaseRecord> Extract(std::size_t aIndex);
    // Puts aRecord (possibly null) at aIndex, destroying what was there.
    void SetItem(std::size_t aIndex, std::unique_ptr<TBaseRecord> aRecord);
    // Appends null entries up to aCount entries.
    void Grow(std::size_t aCount);
    void Clear();

    virtual std::int64_t GetTotalSize() const { return FTotalSize; }
    virtual void SaveToStream(TStream& aDataStream);
    void AdaptSize(std::int64_t aDelta) { FTotalSize += aDelta; }
    // Counts the changes other than appends (removals, replacements, insertions before the end,
    // reorderings): a position remembered from this list stays valid while the count stays the same.
    std::uint64_t GetChangeCount() const { return FChangeCount; }
    // Appends a copy of every record of aOther; a null list is ignored.
    void CopyFrom(const TBaseRecordList* aOther);

protected:
    // Called after a record enters the list at aIndex (aAdded) and before it leaves it.
    virtual void Notify(const TBaseRecord* aRecord, std::size_t aIndex, bool aAdded);

    std::vector<std::unique_ptr<TBaseRecord>> FList;
    std::int64_t FTotalSize = 0;
    std::uint64_t FChangeCount = 0;
};

// A list of row/column records that can be searched by column. Add clears the Sorted flag; Insert
// keeps it (the caller inserts at the position Find gave).
class TBaseRowColRecordList : public TBaseRecordList {
public:
    TBaseRowColRecord* operator[](std::size_t aIndex) const {
        return static_cast<TBaseRowColRecord*>(FList[aIndex].get());
    }
    TBaseRowColRecord* GetItem(std::size_t aIndex) const {
        return static_cast<TBaseRowColRecord*>(FList.at(aIndex).get());
    }

    void Add(std::unique_ptr<TBaseRowColRecord> aRecord);
    void Insert(std::size_t aIndex, std::unique_ptr<TBaseRowColRecord> aRecord);

    bool GetSorted() const { return FSorted; }
    // Orders by column, ascending (null entries last); equal columns keep their order.
    void Sort();
    // Sorts first when not sorted. True with the position of the record whose column is aColumn, or
    // false with the position where such a record would be inserted.
    bool Find(std::int32_t aColumn, std::size_t& aIndex);

    // Write, or sum TotalSize of, only the records whose row and column lie inside aRange.
    virtual void SaveRangeToStream(TStream& aDataStream, const TXlsCellRange& aRange);
    virtual std::int64_t TotalRangeSize(const TXlsCellRange& aRange, bool aNeedsRecalc) const;

protected:
    bool FSorted = false;
};

}  // namespace kalo::xls

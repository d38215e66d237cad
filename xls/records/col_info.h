#pragma once
// Column information of a worksheet: width, cell format, hidden flag and outline level per column,
// read from and written as COLINFO records. Columns are 0-based.
//
// COLINFO (0x007D), 12 data bytes:
//   OFFSET SIZE MEANING
//        0    2 first column
//        2    2 last column
//        4    2 width, 1/256 of the width of the digit zero in the default font
//        6    2 XF index
//        8    2 options: bit 0 hidden, bits 8-10 outline level, other bits kept as read
//       10    2 reserved, 0

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"

namespace kalo::xls {

inline constexpr std::uint16_t kMaxColumnCount = 256;  // columns 0..255 exist in a sheet

struct TColInfo {
    std::uint16_t Column = 0;
    std::uint16_t Width = 0;  // 1/256 of a character
    std::uint16_t XF = 0;
    std::uint16_t Options = 0;
    bool SameLook(const TColInfo& aOther) const {
        return Width == aOther.Width && XF == aOther.XF && Options == aOther.Options;
    }
};

class TColInfoRecord : public TBaseRecord {
public:
    static constexpr std::size_t kMinSize = 10;   // the fields read
    static constexpr std::size_t kDataSize = 12;  // as written: the fields and a reserved 0
    // At least the fields read: "Record with ID 0x7d is invalid" otherwise.
    static constexpr std::uint16_t kId = kIdColInfo;
    explicit TColInfoRecord(std::vector<std::uint8_t> aData);
    std::uint16_t GetFirstColumn() const;
    std::uint16_t GetLastColumn() const;
    std::uint16_t GetWidth() const;
    std::uint16_t GetXF() const;
    std::uint16_t GetOptions() const;
    // The record data for columns aFirst..aLast that look like aLook.
    static void PutData(std::uint8_t* aData, std::uint16_t aFirst, std::uint16_t aLast, const TColInfo& aLook);

protected:
    TColInfoRecord(const TColInfoRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TColInfoList {
public:
    TColInfoList() = default;
    TColInfoList(const TColInfoList&) = delete;
    TColInfoList& operator=(const TColInfoList&) = delete;

    std::size_t Count() const { return FList.size(); }
    TColInfo* operator[](std::size_t aIndex) const { return FList[aIndex].get(); }
    bool GetSorted() const { return FSorted; }

    // Appends and clears Sorted.
    void Add(std::unique_ptr<TColInfo> aColInfo);
    // Puts aColInfo at aIndex; Sorted is kept (the caller inserts where Find said).
    void Insert(std::size_t aIndex, std::unique_ptr<TColInfo> aColInfo);
    void Delete(std::size_t aIndex);
    void Clear();
    void CopyFrom(const TColInfoList& aOther);
    // Sorts by column when not sorted; true with the position of aColumn, or false with the position
    // where it would be inserted.
    bool Find(std::int32_t aColumn, std::size_t& aIndex);
    void Sort();

    // One TColInfo per column of the record. Columns past 256 are left out: they are never written, and
    // a record from a file cannot make the list grow without bound.
    void AddRecord(const TColInfoRecord& aRecord);

    // 16 bytes per run of neighbouring columns that look the same, up to column 255.
    std::int64_t TotalSize();
    void SaveToStream(TStream& aDataStream);

private:
    // Walks the runs; calls aRun(first, last) for each one that is written.
    template <class F>
    void ForEachRun(F&& aRun);

    std::vector<std::unique_ptr<TColInfo>> FList;
    bool FSorted = false;
};

}  // namespace kalo::xls

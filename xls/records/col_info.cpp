#include "xls/records/col_info.h"

#include <algorithm>

#include "base/little_endian.h"
#include "kalo/stream.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

TColInfoRecord::TColInfoRecord(std::vector<std::uint8_t> aData)
    : TBaseRecord(kId, CheckRecordSize(kId, std::move(aData), kMinSize)) {}

std::unique_ptr<TBaseRecord> TColInfoRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TColInfoRecord(*this));
}

std::uint16_t TColInfoRecord::GetFirstColumn() const { return get_u16(FData.data(), 0); }
std::uint16_t TColInfoRecord::GetLastColumn() const { return get_u16(FData.data(), 2); }
std::uint16_t TColInfoRecord::GetWidth() const { return get_u16(FData.data(), 4); }
std::uint16_t TColInfoRecord::GetXF() const { return get_u16(FData.data(), 6); }
std::uint16_t TColInfoRecord::GetOptions() const { return get_u16(FData.data(), 8); }

void TColInfoRecord::PutData(std::uint8_t* aData, std::uint16_t aFirst, std::uint16_t aLast, const TColInfo& aLook) {
    put_u16(aData, 0, aFirst);
    put_u16(aData, 2, aLast);
    put_u16(aData, 4, aLook.Width);
    put_u16(aData, 6, aLook.XF);
    put_u16(aData, 8, aLook.Options);
    put_u16(aData, 10, 0);
}

void TColInfoList::Add(std::unique_ptr<TColInfo> aColInfo) {
    FList.push_back(std::move(aColInfo));
    FSorted = false;
}

void TColInfoList::Insert(std::size_t aIndex, std::unique_ptr<TColInfo> aColInfo) {
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(std::min(aIndex, FList.size())), std::move(aColInfo));
}

void TColInfoList::Delete(std::size_t aIndex) { FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(aIndex)); }

void TColInfoList::Clear() {
    FList.clear();
    FSorted = false;
}

void TColInfoList::CopyFrom(const TColInfoList& aOther) {
    for (const auto& c : aOther.FList) FList.push_back(std::make_unique<TColInfo>(*c));
    FSorted = aOther.FSorted && FList.size() == aOther.FList.size();
}

void TColInfoList::Sort() {
    std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) { return a->Column < b->Column; });
    FSorted = true;
}

bool TColInfoList::Find(std::int32_t aColumn, std::size_t& aIndex) {
    if (!FSorted) Sort();
    const auto at = std::lower_bound(FList.begin(), FList.end(), aColumn,
                                     [](const auto& c, std::int32_t column) { return c->Column < column; });
    aIndex = static_cast<std::size_t>(at - FList.begin());
    return at != FList.end() && (*at)->Column == aColumn;
}

void TColInfoList::AddRecord(const TColInfoRecord& aRecord) {
    const std::uint32_t last = std::min<std::uint32_t>(aRecord.GetLastColumn(), kMaxColumnCount);
    for (std::uint32_t column = aRecord.GetFirstColumn(); column <= last; ++column)
        Add(std::make_unique<TColInfo>(TColInfo{static_cast<std::uint16_t>(column), aRecord.GetWidth(), aRecord.GetXF(),
                                                aRecord.GetOptions()}));
}

template <class F>
void TColInfoList::ForEachRun(F&& aRun) {
    Sort();
    std::size_t i = 0;
    while (i < FList.size()) {
        const TColInfo& first = *FList[i];
        if (first.Column >= kMaxColumnCount) return;
        std::size_t j = i;
        while (j + 1 < FList.size() && FList[j + 1]->Column == FList[j]->Column + 1 && FList[j + 1]->SameLook(first)) ++j;
        aRun(first, *FList[j]);
        i = j + 1;
    }
}

std::int64_t TColInfoList::TotalSize() {
    std::int64_t size = 0;
    ForEachRun([&](const TColInfo&, const TColInfo&) { size += kRecordHeaderSize + TColInfoRecord::kDataSize; });
    return size;
}

void TColInfoList::SaveToStream(TStream& aDataStream) {
    ForEachRun([&](const TColInfo& aFirst, const TColInfo& aLast) {
        std::uint8_t record[kRecordHeaderSize + TColInfoRecord::kDataSize];
        TColInfoRecord::PutData(PutRecordHeader(record, TColInfoRecord::kId, TColInfoRecord::kDataSize), aFirst.Column,
                                std::min<std::uint16_t>(aLast.Column, kMaxColumnCount), aFirst);
        aDataStream.Write(record, sizeof record);
    });
}

}  // namespace kalo::xls

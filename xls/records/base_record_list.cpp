#include "xls/records/base_record_list.h"

#include <algorithm>

namespace kalo::xls {

TBaseRecordList::~TBaseRecordList() = default;

std::int64_t TBaseRecordList::IndexOf(const TBaseRecord* aRecord) const {
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() == aRecord) return static_cast<std::int64_t>(i);
    return -1;
}

void TBaseRecordList::Notify(const TBaseRecord* aRecord, std::size_t aIndex, bool aAdded) {
    if (!aAdded || aIndex + 1 != FList.size()) ++FChangeCount;
    if (!aRecord) return;
    FTotalSize += aAdded ? aRecord->TotalSize() : -aRecord->TotalSize();
}

void TBaseRecordList::Add(std::unique_ptr<TBaseRecord> aRecord) {
    FList.push_back(std::move(aRecord));
    Notify(FList.back().get(), FList.size() - 1, true);
}

void TBaseRecordList::Insert(std::size_t aIndex, std::unique_ptr<TBaseRecord> aRecord) {
    aIndex = std::min(aIndex, FList.size());
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(aIndex), std::move(aRecord));
    Notify(FList[aIndex].get(), aIndex, true);
}

void TBaseRecordList::Delete(std::size_t aIndex) { Extract(aIndex); }

std::unique_ptr<TBaseRecord> TBaseRecordList::Extract(std::size_t aIndex) {
    Notify(FList.at(aIndex).get(), aIndex, false);
    std::unique_ptr<TBaseRecord> record = std::move(FList[aIndex]);
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(aIndex));
    return record;
}

void TBaseRecordList::SetItem(std::size_t aIndex, std::unique_ptr<TBaseRecord> aRecord) {
    Notify(FList.at(aIndex).get(), aIndex, false);
    FList[aIndex] = std::move(aRecord);
    Notify(FList[aIndex].get(), aIndex, true);
}

void TBaseRecordList::Grow(std::size_t aCount) {
    ++FChangeCount;
    if (aCount > FList.size()) FList.resize(aCount);
}

void TBaseRecordList::Clear() {
    ++FChangeCount;
    for (std::size_t i = FList.size(); i-- > 0;) Notify(FList[i].get(), i, false);
    FList.clear();
    FTotalSize = 0;
}

void TBaseRecordList::SaveToStream(TStream& aDataStream) {
    for (auto& record : FList) {
        if (!record) continue;
        if (auto* place = dynamic_cast<TSubListRecord*>(record.get()))
            place->GetSubList().SaveToStream(aDataStream);
        else
            record->Save(aDataStream);
    }
}

void TBaseRecordList::CopyFrom(const TBaseRecordList* aOther) {
    if (!aOther) return;
    FList.reserve(FList.size() + aOther->FList.size());
    for (const auto& record : aOther->FList) Add(TBaseRecord::CopyTo(record.get()));
}

// --- row/column lists -------------------------------------------------------------------------

void TBaseRowColRecordList::Add(std::unique_ptr<TBaseRowColRecord> aRecord) {
    TBaseRecordList::Add(std::move(aRecord));
    FSorted = false;
}

void TBaseRowColRecordList::Insert(std::size_t aIndex, std::unique_ptr<TBaseRowColRecord> aRecord) {
    TBaseRecordList::Insert(aIndex, std::move(aRecord));
}

void TBaseRowColRecordList::Sort() {
    std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        if (!a || !b) return a && !b;
        return static_cast<const TBaseRowColRecord*>(a.get())->GetColumn() <
               static_cast<const TBaseRowColRecord*>(b.get())->GetColumn();
    });
    FSorted = true;
    ++FChangeCount;
}

bool TBaseRowColRecordList::Find(std::int32_t aColumn, std::size_t& aIndex) {
    if (!FSorted) Sort();
    std::size_t low = 0;
    std::size_t high = FList.size();  // one past the last candidate
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const TBaseRowColRecord* record = (*this)[mid];
        const std::int32_t column = record ? record->GetColumn() : 0x7FFFFFFF;
        if (column == aColumn) {
            aIndex = mid;
            return true;
        }
        if (column < aColumn)
            low = mid + 1;
        else
            high = mid;
    }
    aIndex = low;
    return false;
}

void TBaseRowColRecordList::SaveRangeToStream(TStream& aDataStream, const TXlsCellRange& aRange) {
    for (std::size_t i = 0; i < FList.size(); ++i) {
        TBaseRowColRecord* record = (*this)[i];
        if (record && aRange.HasRow(record->GetRow()) && aRange.HasCol(record->GetColumn()))
            record->Save(aDataStream);
    }
}

std::int64_t TBaseRowColRecordList::TotalRangeSize(const TXlsCellRange& aRange, bool) const {
    std::int64_t size = 0;
    for (std::size_t i = 0; i < FList.size(); ++i) {
        const TBaseRowColRecord* record = (*this)[i];
        if (record && aRange.HasRow(record->GetRow()) && aRange.HasCol(record->GetColumn()))
            size += record->TotalSize();
    }
    return size;
}

}  // namespace kalo::xls

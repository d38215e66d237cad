/*
 * Holds a worksheet's merged ranges and carried record groups in one ordered list and writes them
 * out in that order. TRangeList saves, sizes and copies its entries through the TRangeEntry
 * interface, and finds the merged ones by dynamic_cast when it merges or looks up cells. Merged
 * ranges are encoded afresh on each save, while a carried group hands the work to its own record
 * list. Lookups treat the ranges of all merged entries as one sequence.
 */
#include "xls/records/sheet_ranges.h"

#include <algorithm>

#include "base/little_endian.h"
#include "kalo/stream.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {
namespace {

bool Overlap(const TMergedRange& a, const TMergedRange& b) {
    return a.FirstRow <= b.LastRow && b.FirstRow <= a.LastRow && a.FirstCol <= b.LastCol && b.FirstCol <= a.LastCol;
}

}  // namespace

// Sizing and writing share this loop so that the reported size cannot drift from the bytes
// written. For 600 ranges it makes records of 513 and 87 ranges, with 4106 and 698 data bytes plus
// a header each. An entry without ranges skips the loop and yields 0.
std::int64_t TMergedCells::Write(TStream* aStream) const {
    std::int64_t size = 0;
    std::vector<std::uint8_t> record;
    for (std::size_t first = 0; first < FRanges.size(); first += kRangesPerRecord) {
        const std::size_t count = std::min(kRangesPerRecord, FRanges.size() - first);
        const std::size_t dataSize = 2 + 8 * count;
        size += static_cast<std::int64_t>(kRecordHeaderSize + dataSize);
        if (!aStream) continue;
        record.assign(kRecordHeaderSize + dataSize, 0);
        std::uint8_t* data = PutRecordHeader(record.data(), kIdMergedCells, dataSize);
        put_u16(data, 0, static_cast<std::uint16_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            const TMergedRange& r = FRanges[first + i];
            std::uint8_t* p = data + 2 + 8 * i;
            // The fields are 16 bits wide; MergeCells keeps the ranges it stores within them by
            // its limits on rows and columns.
            put_u16(p, 0, static_cast<std::uint16_t>(r.FirstRow));
            put_u16(p, 2, static_cast<std::uint16_t>(r.LastRow));
            put_u16(p, 4, static_cast<std::uint16_t>(r.FirstCol));
            put_u16(p, 6, static_cast<std::uint16_t>(r.LastCol));
        }
        aStream->Write(record.data(), record.size());
    }
    return size;
}

std::unique_ptr<TRangeEntry> TMergedCells::Copy() const { return std::make_unique<TMergedCells>(*this); }

void TCarriedRangeEntry::SaveToStream(TStream& aDataStream) const { FRecords.SaveToStream(aDataStream); }

std::unique_ptr<TRangeEntry> TCarriedRangeEntry::Copy() const {
    auto copy = std::make_unique<TCarriedRangeEntry>(FMemberId);
    copy->FRecords.CopyFrom(&FRecords);
    return copy;
}

// Appends to the entries already here, so call Clear first for an exact copy. aOther must be a
// different list, because the loop walks its vector while this one grows.
void TRangeList::CopyFrom(const TRangeList& aOther) {
    for (const auto& entry : aOther.FEntries) FEntries.push_back(entry->Copy());
}

void TRangeList::SaveToStream(TStream& aDataStream) const {
    for (const auto& entry : FEntries) entry->SaveToStream(aDataStream);
}

std::int64_t TRangeList::TotalSize() const {
    std::int64_t size = 0;
    for (const auto& entry : FEntries) size += entry->TotalSize();
    return size;
}

void TRangeList::MergeCells(int aRow1, int aCol1, int aRow2, int aCol2) {
    TMergedRange range{std::min(aRow1, aRow2), std::max(aRow1, aRow2), std::min(aCol1, aCol2), std::max(aCol1, aCol2)};
    // Checked before anything is touched: an invalid rectangle must not dissolve the ranges it meets.
    if (range.FirstRow < 0 || range.LastRow > 65535 || range.FirstCol < 0 || range.LastCol > 255) return;

    TMergedCells* target = nullptr;
    bool changed = true;
    // Taking in a range can make the rectangle reach one already passed, hence another pass. With
    // rows 0..1, columns 3..4 stored before rows 1..3, columns 0..2, a request for rows 3..4,
    // columns 2..3 first takes the second range and becomes rows 1..4, columns 0..3; the next pass
    // takes the first, giving rows 0..4, columns 0..4. Each repeat has removed a range, so the
    // loop ends.
    while (changed) {
        changed = false;
        for (const auto& entry : FEntries) {
            auto* merged = dynamic_cast<TMergedCells*>(entry.get());
            if (!merged) continue;
            // Ends as the last merged entry, which receives the result even if the ranges taken in
            // came from others. Entries emptied here stay in the list and write nothing.
            target = merged;
            auto& ranges = merged->Ranges();
            for (std::size_t i = 0; i < ranges.size();) {
                if (!Overlap(ranges[i], range)) {
                    ++i;
                    continue;
                }
                range.FirstRow = std::min(range.FirstRow, ranges[i].FirstRow);
                range.LastRow = std::max(range.LastRow, ranges[i].LastRow);
                range.FirstCol = std::min(range.FirstCol, ranges[i].FirstCol);
                range.LastCol = std::max(range.LastCol, ranges[i].LastCol);
                ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            }
        }
    }
    // Tested after the loop, because one cell inside a stored range has by now grown to that range
    // and must be put back.
    if (range.FirstRow == range.LastRow && range.FirstCol == range.LastCol) return;
    if (!target) {
        auto entry = std::make_unique<TMergedCells>();
        target = entry.get();
        FEntries.push_back(std::move(entry));
    }
    target->Ranges().push_back(range);
}

// A one-cell rectangle turns the overlap test into a containment test; the first match in list
// order wins.
TMergedRange TRangeList::CellMergedBounds(int aRow, int aCol) const {
    const TMergedRange cell{aRow, aRow, aCol, aCol};
    for (const auto& entry : FEntries)
        if (const auto* merged = dynamic_cast<const TMergedCells*>(entry.get()))
            for (const TMergedRange& r : merged->Ranges())
                if (Overlap(r, cell)) return r;
    return cell;
}

std::size_t TRangeList::CellMergedListCount() const {
    std::size_t count = 0;
    for (const auto& entry : FEntries)
        if (const auto* merged = dynamic_cast<const TMergedCells*>(entry.get())) count += merged->Ranges().size();
    return count;
}

TMergedRange TRangeList::CellMergedList(std::size_t aIndex) const {
    for (const auto& entry : FEntries) {
        if (const auto* merged = dynamic_cast<const TMergedCells*>(entry.get())) {
            if (aIndex < merged->Ranges().size()) return merged->Ranges()[aIndex];
            // Makes the index relative to the next merged entry: with 3 and 2 ranges, index 4
            // becomes 1 in the second. An index past the total ends in the default range.
            aIndex -= merged->Ranges().size();
        }
    }
    return {};
}

}  // namespace kalo::xls

#pragma once
// The shared string table: the text of every string cell of the workbook, held once with the number
// of cells that use it, and written as the SST record (with CONTINUE records) and its EXTSST index.
//
// Entries live in one growing byte buffer and are never moved or removed from it; a cell keeps the
// offset of its entry (TSSTEntry), so reordering the table never disturbs the cells. Entry layout:
//   OFFSET SIZE MEANING
//        0    4 Refs: number of cells using the entry (32 bits, so heavy reuse cannot wrap)
//        4    4 stream position of the string's first byte, set while the SST is written
//        8    2 offset of the string from the start of the record (header included) that holds it
//       10    2 unused, 0
//       12    4 the entry's index in the table, set when the SST is written
//       16    2 character count
//       18    1 option flags (xls_string.h)
//       19    . run count, far-east size, characters, runs, far-east data, as serialised
//
// Table order (except between loading a file and the Sort that follows): by entry size (the serialised
// string with its 2-byte length), smaller first, then byte by byte from offset 16. Not alphabetical.
//
// SST record (0x00FC): cstTotal uint32 (sum of Refs), cstUnique uint32 (entries), then the strings.
// EXTSST record (0x00FF): dsst uint16 (strings per bucket), then per bucket the stream position uint32
// and in-record offset uint16 of its first string, and 2 zero bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/xls_string.h"

namespace kalo::xls {

using TSSTEntry = std::uint32_t;  // offset of an entry in the table's buffer

// The SST record as read; the globals load the table from it and drop it.
class TSSTRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdSST;
    explicit TSSTRecord(std::vector<std::uint8_t> aData) : TBaseRecord(kId, std::move(aData)) {}

protected:
    TSSTRecord(const TSSTRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TSST {
public:
    TSST();
    TSST(const TSST&) = delete;
    TSST& operator=(const TSST&) = delete;

    // Live entries in table order.
    std::size_t Count() const;
    TSSTEntry GetEntryAt(std::size_t aIndex);

    // Adds one reference to the entry for (aText, aRuns), creating the entry when absent.
    TSSTEntry AddString(std::u16string_view aText, const TRTFRunList& aRuns = {});
    // Position of aEntry in table order, or -1 when it is not in the table.
    std::int64_t IndexOf(TSSTEntry aEntry);

    // Entries that the table no longer holds (after Clear) are ignored by these, so a cell that outlives
    // a cleared table cannot reach past its buffer.
    bool IsEntry(TSSTEntry aEntry) const;
    std::uint32_t GetRefs(TSSTEntry aEntry) const;
    void AddRef(TSSTEntry aEntry);
    void Release(TSSTEntry aEntry);
    std::u16string GetText(TSSTEntry aEntry) const;
    TRichString GetRichText(TSSTEntry aEntry) const;
    bool IsWide(TSSTEntry aEntry) const;
    // The highest font index a rich-text run of the table names, or -1 without runs.
    std::int32_t HighestRunFontIndex() const;
    // The index stored by the last write.
    std::uint32_t GetStoredIndex(TSSTEntry aEntry) const;

    // Appends the strings of a loaded SST record in file order, with Refs 0.
    void Load(const TBaseRecord& aSSTRecord);
    void Sort();
    // Removes the entries no cell uses (Refs 0).
    void FixRefs();
    void Clear();

    // Bytes of SST, its CONTINUE records and EXTSST, headers included.
    std::int64_t TotalSize();
    // Writes SST, CONTINUE records and EXTSST. Every entry must have Refs above 0 (FixRefs first).
    void SaveToStream(TStream& aStream);
    // Writes EXTSST from the positions the last SST write stored; without a stream it only counts.
    std::int64_t WriteExtSST(TStream* aStream);

    // Strings per EXTSST bucket and number of buckets for aCount entries.
    static std::uint16_t ExtSSTStringsPerBucket(std::size_t aCount);
    static std::size_t ExtSSTBuckets(std::size_t aCount);

private:
    struct THash {
        const TSST* Owner;
        std::size_t operator()(TSSTEntry aEntry) const;
    };
    struct TEqual {
        const TSST* Owner;
        bool operator()(TSSTEntry a, TSSTEntry b) const;
    };

    const std::uint8_t* At(TSSTEntry aEntry) const { return FBuffer.data() + aEntry; }
    std::uint8_t* At(TSSTEntry aEntry) { return FBuffer.data() + aEntry; }
    // Bytes of the entry's serialised string (from offset 16 on).
    std::size_t StringSize(TSSTEntry aEntry) const;
    bool Less(TSSTEntry a, TSSTEntry b) const;
    TSSTEntry AppendEntry(std::uint8_t aFlags, std::u16string_view aText, const std::vector<std::uint8_t>& aRuns,
                          const std::vector<std::uint8_t>& aFarEast);
    void Settle();
    void RebuildIndex();
    // Runs the SST writer; with a null stream it only counts. Returns the bytes of SST and CONTINUE records.
    std::int64_t WriteSST(TStream* aStream);

    std::vector<std::uint8_t> FBuffer;    // entries, back to back
    std::vector<TSSTEntry> FEntries;      // the table
    bool FSortPending = false;            // entries were appended to a sorted table
    std::unordered_set<TSSTEntry, THash, TEqual> FIndex;  // first entry of each distinct string
};

}  // namespace kalo::xls

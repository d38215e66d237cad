/*
 * Keeps each string serialised in one byte buffer and identifies it by its offset, while a
 * separate list holds the table order and a hash set finds repeats. AddString appends a candidate,
 * looks it up by content, then either keeps it or cuts the buffer back. Cells hold references
 * through AddRef and Release, and FixRefs drops the entries left with none. Sorting waits until an
 * order is asked for. Saving runs in two steps: WriteSST splits the strings over records and
 * stores each position in the entry head, then WriteExtSST builds its index from those positions.
 */
#include "xls/records/sst.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "kalo/stream.h"
#include "xls/records/record_cursor.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

namespace {

constexpr std::size_t kHead = 16;           // entry head before the serialised string
constexpr std::size_t kOfsRefs = 0;
constexpr std::size_t kOfsStreamPos = 4;
constexpr std::size_t kOfsRecordOfs = 8;
constexpr std::size_t kOfsIndex = 12;
constexpr std::size_t kOfsCount = 16;
constexpr std::size_t kOfsFlags = 18;
constexpr std::size_t kInitialCapacity = 4096;  // grows as strings arrive; an empty table costs little

constexpr std::size_t kRecordBufferSize = kRecordHeaderSize + kMaxRecordDataSize;  // 8228
// A string's leading fields take at most 9 bytes (count 2, flags 1, run count 2, far-east size 4).
// Starting a string only with 32 bytes free keeps them in one record and leaves at least 23 bytes
// for characters.
constexpr std::size_t kMinRoomForString = 32;

}  // namespace

// Plain new is used because the copy constructor is protected, which std::make_unique could not
// call.
std::unique_ptr<TBaseRecord> TSSTRecord::DoCopyTo() const { return std::unique_ptr<TBaseRecord>(new TSSTRecord(*this)); }

// The set stores bare offsets, so its hash and equality need a pointer to this table to reach the
// bytes. That pointer would still name the old table in a copy.
TSST::TSST() : FIndex(64, THash{this}, TEqual{this}) { FBuffer.reserve(kInitialCapacity); }

// --- entries ------------------------------------------------------------------------------------

std::size_t TSST::StringSize(TSSTEntry aEntry) const {
    const std::uint8_t* p = At(aEntry);
    const std::size_t count = get_u16(p, kOfsCount);
    const std::uint8_t flags = p[kOfsFlags];
    // Three bytes cover the character count and flags. For example, 5 wide characters with 2 runs
    // and no far-east data give 3 + 10 + 2 + 8 = 23.
    std::size_t size = 3 + count * ((flags & kStrWide) ? 2 : 1);
    std::size_t extra = kOfsFlags + 1;
    std::size_t runs = 0;
    if (flags & kStrRich) {
        runs = get_u16(p, extra);
        size += 2 + 4 * runs;
        extra += 2;
    }
    // The far-east size follows the run count when there is one, so it is read at offset 21 for a
    // rich string and at 19 otherwise.
    if (flags & kStrFarEast) size += 4 + get_u32(p, extra);
    return size;
}

// Hashes from offset 16 on, leaving out Refs, positions and index. Those can therefore change
// while the entry sits in the set, but the serialised bytes must not.
std::size_t TSST::THash::operator()(TSSTEntry aEntry) const {
    const char* p = reinterpret_cast<const char*>(Owner->At(aEntry) + kOfsCount);
    return std::hash<std::string_view>{}(std::string_view(p, Owner->StringSize(aEntry)));
}

// Flags, runs and far-east data count as well as the characters, so the same text with different
// formatting is a separate entry.
bool TSST::TEqual::operator()(TSSTEntry a, TSSTEntry b) const {
    const std::size_t size = Owner->StringSize(a);
    return size == Owner->StringSize(b) && std::memcmp(Owner->At(a) + kOfsCount, Owner->At(b) + kOfsCount, size) == 0;
}

bool TSST::Less(TSSTEntry a, TSSTEntry b) const {
    const std::size_t sa = StringSize(a);
    const std::size_t sb = StringSize(b);
    if (sa != sb) return sa < sb;
    return std::memcmp(At(a) + kOfsCount, At(b) + kOfsCount, sa) < 0;
}

// Serialises a string at the end of the buffer without entering it in the table or index; the
// caller does that or cuts the buffer back. The text must be at most 65535 characters, and
// kStrWide must be set unless each character fits in one byte. Growing the buffer may move it, so
// pointers obtained from At before this call become invalid.
TSSTEntry TSST::AppendEntry(std::uint8_t aFlags, std::u16string_view aText, const std::vector<std::uint8_t>& aRuns,
                            const std::vector<std::uint8_t>& aFarEast) {
    const bool wide = (aFlags & kStrWide) != 0;
    std::size_t size = kHead + 3 + aText.size() * (wide ? 2 : 1);
    if (aFlags & kStrRich) size += 2 + aRuns.size();
    if (aFlags & kStrFarEast) size += 4 + aFarEast.size();
    // Entries are 32-bit offsets, so the buffer must stay within that range. The check comes
    // before the resize, leaving the table unchanged on failure.
    if (FBuffer.size() + size > 0xFFFFFFFFu) throw EEngineError(msg::TooManyStrings());

    const auto entry = static_cast<TSSTEntry>(FBuffer.size());
    // Zero filling gives the new entry Refs 0 and clears its position and index fields.
    FBuffer.resize(FBuffer.size() + size, 0);
    std::uint8_t* p = At(entry);
    put_u16(p, kOfsCount, static_cast<std::uint16_t>(aText.size()));
    p[kOfsFlags] = aFlags;
    std::size_t at = kOfsFlags + 1;
    if (aFlags & kStrRich) {
        // Runs arrive as raw bytes, 4 for each, while the serialised field counts runs: 12 bytes
        // are stored as 3.
        put_u16(p, at, static_cast<std::uint16_t>(aRuns.size() / 4));
        at += 2;
    }
    if (aFlags & kStrFarEast) {
        put_u32(p, at, static_cast<std::uint32_t>(aFarEast.size()));
        at += 4;
    }
    for (char16_t c : aText) {
        if (wide) {
            put_u16(p, at, static_cast<std::uint16_t>(c));
            at += 2;
        } else {
            p[at++] = static_cast<std::uint8_t>(c);
        }
    }
    if (aFlags & kStrRich) at = static_cast<std::size_t>(std::copy(aRuns.begin(), aRuns.end(), p + at) - p);
    if (aFlags & kStrFarEast) std::copy(aFarEast.begin(), aFarEast.end(), p + at);
    return entry;
}

// The lookup needs a serialised entry to compare, so the string is appended first and removed
// again if an equal one exists. The returned entry has gained one reference in both cases.
TSSTEntry TSST::AddString(std::u16string_view aText, const TRTFRunList& aRuns) {
    if (aText.size() > 0xFFFF) throw EEngineError(msg::InvalidStringRecord());
    std::uint8_t flags = IsCompressible(aText) ? 0 : kStrWide;
    std::vector<std::uint8_t> runs;
    if (!aRuns.empty()) {
        if (aRuns.size() > 0xFFFF) throw EEngineError(msg::InvalidStringRecord());
        flags |= kStrRich;
        runs.resize(4 * aRuns.size());
        for (std::size_t i = 0; i < aRuns.size(); ++i) {
            put_u16(runs.data(), 4 * i, aRuns[i].FirstChar);
            put_u16(runs.data(), 4 * i + 2, aRuns[i].FontIndex);
        }
    }
    // Remembers the end of the buffer before the candidate; entries found in the index lie below
    // it and survive the cut.
    const std::size_t usedSize = FBuffer.size();
    const TSSTEntry candidate = AppendEntry(flags, aText, runs, {});
    if (auto found = FIndex.find(candidate); found != FIndex.end()) {
        FBuffer.resize(usedSize);  // the candidate is discarded
        AddRef(*found);
        return *found;
    }
    FIndex.insert(candidate);
    FEntries.push_back(candidate);
    // The new entry goes at the end of the list whatever its rank, so the order is restored by the
    // next Settle.
    FSortPending = true;
    put_u32(At(candidate), kOfsRefs, 1);
    return candidate;
}

// Sorts only after AddString has added an entry. Load does not set the flag, so right after
// loading an empty table GetEntryAt still answers by file position, until a new string or a call
// to Sort changes the order.
void TSST::Settle() {
    if (FSortPending) Sort();
}

std::size_t TSST::Count() const { return FEntries.size(); }

TSSTEntry TSST::GetEntryAt(std::size_t aIndex) {
    Settle();
    return FEntries.at(aIndex);
}

// Scans the whole table on each call. After a save, GetStoredIndex gives the position without a
// search.
std::int64_t TSST::IndexOf(TSSTEntry aEntry) {
    Settle();
    for (std::size_t i = 0; i < FEntries.size(); ++i)
        if (FEntries[i] == aEntry) return static_cast<std::int64_t>(i);
    return -1;
}

// A bounds check for the smallest possible entry, 19 bytes, and not a table lookup. An entry
// removed by FixRefs still passes, because its bytes stay in the buffer.
bool TSST::IsEntry(TSSTEntry aEntry) const { return static_cast<std::size_t>(aEntry) + kHead + 3 <= FBuffer.size(); }

std::uint32_t TSST::GetRefs(TSSTEntry aEntry) const { return IsEntry(aEntry) ? get_u32(At(aEntry), kOfsRefs) : 0; }

void TSST::AddRef(TSSTEntry aEntry) {
    if (!IsEntry(aEntry)) return;
    const std::uint32_t refs = GetRefs(aEntry);
    // The count stops at its maximum instead of wrapping to 0, which would make a used entry look
    // unused to FixRefs.
    if (refs < 0xFFFFFFFFu) put_u32(At(aEntry), kOfsRefs, refs + 1);
}

void TSST::Release(TSSTEntry aEntry) {
    if (!IsEntry(aEntry)) return;
    const std::uint32_t refs = GetRefs(aEntry);
    if (refs > 0) put_u32(At(aEntry), kOfsRefs, refs - 1);
}

bool TSST::IsWide(TSSTEntry aEntry) const { return IsEntry(aEntry) && (At(aEntry)[kOfsFlags] & kStrWide) != 0; }

// Walks the table and not the buffer, so entries already removed by FixRefs do not count, while
// unused ones still listed do.
std::int32_t TSST::HighestRunFontIndex() const {
    std::int32_t highest = -1;
    for (const TSSTEntry entry : FEntries) {
        const std::uint8_t* p = At(entry);
        const std::uint8_t flags = p[kOfsFlags];
        if (!(flags & kStrRich)) continue;
        const std::size_t runs = get_u16(p, kOfsFlags + 1);
        // Runs come after the characters. A rich narrow string of 3 characters without far-east
        // data has them at 19 + 2 + 3 = 24, and its first font index at 26.
        const std::size_t at = kOfsFlags + 1 + 2 + ((flags & kStrFarEast) ? 4 : 0) +
                               std::size_t{get_u16(p, kOfsCount)} * ((flags & kStrWide) ? 2u : 1u);
        for (std::size_t i = 0; i < runs; ++i) highest = std::max<std::int32_t>(highest, get_u16(p, at + 4 * i + 2));
    }
    return highest;
}

std::uint32_t TSST::GetStoredIndex(TSSTEntry aEntry) const { return IsEntry(aEntry) ? get_u32(At(aEntry), kOfsIndex) : 0; }

std::u16string TSST::GetText(TSSTEntry aEntry) const {
    if (!IsEntry(aEntry)) return {};
    const std::uint8_t* p = At(aEntry);
    const std::size_t count = get_u16(p, kOfsCount);
    const std::uint8_t flags = p[kOfsFlags];
    // Characters start after the optional sizes: at 19 for a plain string, at 25 when it has both
    // runs and far-east data.
    std::size_t at = kOfsFlags + 1 + ((flags & kStrRich) ? 2 : 0) + ((flags & kStrFarEast) ? 4 : 0);
    std::u16string text(count, u'\0');
    for (std::size_t i = 0; i < count; ++i)
        text[i] = (flags & kStrWide) ? static_cast<char16_t>(get_u16(p, at + 2 * i)) : static_cast<char16_t>(p[at + i]);
    return text;
}

TRichString TSST::GetRichText(TSSTEntry aEntry) const {
    TRichString rich{GetText(aEntry), {}};
    if (!IsEntry(aEntry)) return rich;
    const std::uint8_t* p = At(aEntry);
    const std::uint8_t flags = p[kOfsFlags];
    if (!(flags & kStrRich)) return rich;
    const std::size_t runs = get_u16(p, kOfsFlags + 1);
    // The text length equals the stored character count, since GetText returns one unit for each,
    // so it can locate the runs behind the characters.
    const std::size_t at = kOfsFlags + 1 + 2 + ((flags & kStrFarEast) ? 4 : 0) +
                           rich.Value.size() * ((flags & kStrWide) ? 2 : 1);
    for (std::size_t i = 0; i < runs; ++i)
        rich.RTFRuns.push_back(TRTFRun{get_u16(p, at + 4 * i), get_u16(p, at + 4 * i + 2)});
    return rich;
}

// --- loading, order, cleanup ----------------------------------------------------------------------

void TSST::Load(const TBaseRecord& aSSTRecord) {
    if (aSSTRecord.GetDataSize() < 8) throw EEngineError(msg::ErrorReadingRecord());
    // The first count, the total of references, is not read; references are counted anew as cells
    // call AddRef.
    const std::uint32_t unique = get_u32(aSSTRecord.GetData().data(), 4);
    TRecordCursor at(aSSTRecord, 8);
    // Every string takes at least 3 bytes: a count from the file cannot make us reserve more.
    FEntries.reserve(FEntries.size() + std::min<std::size_t>(unique, static_cast<std::size_t>(at.BytesLeft() / 3)));
    for (std::uint32_t i = 0; i < unique; ++i) {
        const TXlsString text(2, at);
        // Repeated strings each get their own entry, because merging them would shift the file
        // positions of those that follow. All start with Refs 0, so FixRefs before the cells have
        // added their references would empty the table.
        const TSSTEntry entry = AppendEntry(text.GetOptionFlags(), text.Value(), text.GetRichTextFormats(),
                                            text.GetFarEastData());
        FIndex.insert(entry);  // a repeated string keeps its first entry as the one AddString finds
        FEntries.push_back(entry);
    }
}

void TSST::Sort() {
    // Only the list is reordered. The index holds offsets, not positions, and needs no rebuild.
    std::stable_sort(FEntries.begin(), FEntries.end(), [this](TSSTEntry a, TSSTEntry b) { return Less(a, b); });
    FSortPending = false;
}

void TSST::FixRefs() {
    const std::size_t before = FEntries.size();
    std::erase_if(FEntries, [this](TSSTEntry e) { return GetRefs(e) == 0; });
    // The index may still name a removed entry, or miss a surviving duplicate. If a string was
    // loaded twice and only the second copy is used, the rebuild makes that copy the one AddString
    // finds.
    if (FEntries.size() != before) RebuildIndex();
}

void TSST::RebuildIndex() {
    FIndex.clear();
    for (TSSTEntry e : FEntries) FIndex.insert(e);
}

void TSST::Clear() {
    FIndex.clear();
    FEntries.clear();
    FBuffer.clear();
    FSortPending = false;
}

// --- writing --------------------------------------------------------------------------------------

std::uint16_t TSST::ExtSSTStringsPerBucket(std::size_t aCount) {
    // Buckets grow with the table: 1000 strings give 8 per bucket, 2000 give 2000 / 128 + 1 = 16.
    return static_cast<std::uint16_t>(std::max<std::size_t>(aCount / 128 + 1, 8));
}

std::size_t TSST::ExtSSTBuckets(std::size_t aCount) {
    // Rounds up, so 2000 strings at 16 each need 125 buckets. Zero is handled apart because aCount
    // - 1 would wrap.
    return aCount == 0 ? 0 : (aCount - 1) / ExtSSTStringsPerBucket(aCount) + 1;
}

namespace {

// One record buffer: the SST record, then each CONTINUE record in turn. Without a stream it only counts.
class TSSTWriter {
public:
    explicit TSSTWriter(TStream* aStream) : FStream(aStream) {}
    std::size_t Room() const { return kRecordBufferSize - FPos; }
    std::size_t Pos() const { return FPos; }
    std::uint8_t* Buffer() { return FBuffer.data(); }
    // Does not check for space; callers compare against Room first.
    void Put(const std::uint8_t* aBytes, std::size_t aSize) {
        std::memcpy(FBuffer.data() + FPos, aBytes, aSize);
        FPos += aSize;
    }
    void PutByte(std::uint8_t aByte) { FBuffer[FPos++] = aByte; }
    void Advance(std::size_t aSize) { FPos += aSize; }
    // Ends the current record and opens a CONTINUE record with only its header. A caller that
    // breaks off inside the characters must put the option byte itself.
    void Flush() {
        WriteBuffered();
        FId = kIdContinue;
        FBuffer[4] = FBuffer[5] = 0;
        FPos = kRecordHeaderSize;
    }
    // Writes the record being filled; returns the bytes of every record written.
    std::int64_t Finish() {
        WriteBuffered();
        return FWritten;
    }

private:
    void WriteBuffered() {
        PutRecordHeader(FBuffer.data(), FId, FPos - kRecordHeaderSize);
        // Only the output is skipped without a stream; records are still filled and split the same
        // way, so the counted size matches the written one.
        if (FStream) FStream->Write(FBuffer.data(), FPos);
        FWritten += static_cast<std::int64_t>(FPos);
    }

    TStream* FStream;
    std::array<std::uint8_t, kRecordBufferSize> FBuffer{};
    std::uint16_t FId = kIdSST;
    std::size_t FPos = kRecordHeaderSize + 8;  // after the SST's two counts
    std::int64_t FWritten = 0;
};

// Copies run or far-east bytes in pieces of whole 4-byte units, flushing between pieces.
void PutInPieces(TSSTWriter& aWriter, const std::uint8_t* aBytes, std::size_t aSize) {
    while (aSize > 0) {
        // Rounding down keeps a 4-byte run whole. With 10 bytes free and 20 to write, 8 go first
        // and 12 follow in the next record.
        const std::size_t room = aWriter.Room() / 4 * 4;
        if (room == 0) {
            aWriter.Flush();
            continue;
        }
        const std::size_t piece = std::min(aSize, room);
        aWriter.Put(aBytes, piece);
        aBytes += piece;
        aSize -= piece;
        if (aSize > 0) aWriter.Flush();
    }
}

}  // namespace

std::int64_t TSST::WriteSST(TStream* aStream) {
    // Must come before the index is stored and the strings are written, as both follow table
    // order.
    Settle();
    std::uint64_t totalRefs = 0;
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        const std::uint32_t refs = GetRefs(FEntries[i]);
        if (aStream) {
            // Checked for the whole table before the first byte is written. Counting alone accepts
            // unused entries.
            if (refs == 0) throw EEngineError(msg::RefsNotPositive());
            put_u32(At(FEntries[i]), kOfsIndex, static_cast<std::uint32_t>(i));
        }
        totalRefs += refs;
    }

    TSSTWriter w(aStream);
    // The sum is kept in 64 bits and capped to fit the field.
    put_u32(w.Buffer(), 4, static_cast<std::uint32_t>(std::min<std::uint64_t>(totalRefs, 0xFFFFFFFFu)));
    put_u32(w.Buffer(), 8, static_cast<std::uint32_t>(FEntries.size()));

    for (TSSTEntry entry : FEntries) {
        const std::uint8_t* p = At(entry);
        if (w.Room() < kMinRoomForString) w.Flush();
        if (aStream) {
            std::uint8_t* head = At(entry);
            // The record is still buffered, so the stream stands at its start and Pos gives the
            // offset within it: at stream position 1000 the first string gets 1012 and record
            // offset 12. This has to follow the possible Flush above, which changes both.
            put_u32(head, kOfsStreamPos, static_cast<std::uint32_t>(aStream->Position() + static_cast<std::int64_t>(w.Pos())));
            put_u16(head, kOfsRecordOfs, static_cast<std::uint16_t>(w.Pos()));
        }
        const std::size_t count = get_u16(p, kOfsCount);
        const std::uint8_t flags = p[kOfsFlags];
        const bool wide = (flags & kStrWide) != 0;
        std::size_t headBytes = 3;
        std::size_t runBytes = 0;
        std::size_t farEastBytes = 0;
        if (flags & kStrRich) {
            runBytes = std::size_t{4} * get_u16(p, kOfsCount + headBytes);
            headBytes += 2;
        }
        if (flags & kStrFarEast) {
            farEastBytes = get_u32(p, kOfsCount + headBytes);
            headBytes += 4;
        }
        // Count, flags, run count and far-east size are never split.
        std::size_t flagsPos = w.Pos() + 2;
        w.Put(p + kOfsCount, headBytes);

        const std::uint8_t* chars = p + kOfsCount + headBytes;
        std::size_t done = 0;
        // Each pass fills what it can of one record. Wide strings choose their width anew for each
        // piece, so a piece without high bytes can be stored at one byte per character.
        while (done < count) {
            const std::size_t remaining = count - done;
            const std::size_t room = w.Room();
            const std::size_t l = std::min(remaining, room);
            // The most characters that fit as two bytes each, while the value before it is the
            // limit at one byte each.
            const std::size_t m = std::min(remaining, room / 2);
            if (!wide) {
                w.Put(chars + done, l);
                done += l;
            } else {
                std::size_t c = 0;
                while (c < l && chars[2 * (done + c) + 1] == 0) ++c;
                // Narrow wins when the leading run of characters with a zero high byte is at least
                // as long as a wide piece could be. With 100 bytes free and 500 characters left,
                // 60 such characters are written narrow, although 40 bytes stay empty; with only
                // 30, a wide piece of 50 is written.
                if (c >= m) {
                    std::uint8_t* out = w.Buffer() + w.Pos();
                    for (std::size_t i = 0; i < c; ++i) out[i] = chars[2 * (done + i)];
                    w.Advance(c);
                    // Changes the flag in the output only; the entry keeps its own width, and
                    // later offsets into it depend on that.
                    w.Buffer()[flagsPos] &= static_cast<std::uint8_t>(~kStrWide);
                    done += c;
                } else {
                    w.Put(chars + 2 * done, 2 * m);
                    w.Buffer()[flagsPos] |= kStrWide;
                    done += m;
                }
            }
            if (done < count) {
                w.Flush();
                // Characters continued in a new record start with a fresh option byte. It begins
                // as narrow, and a wide piece sets the bit; its position must be taken after
                // Flush.
                flagsPos = w.Pos();
                w.PutByte(0);
            }
        }
        // Steps over the characters by the width stored in the entry, whatever widths the pieces
        // were written in.
        const std::uint8_t* tail = chars + count * (wide ? 2 : 1);
        PutInPieces(w, tail, runBytes);
        PutInPieces(w, tail + runBytes, farEastBytes);
    }
    return w.Finish();
}

// May sort the table, but stores no indexes or positions because both calls run without a stream.
std::int64_t TSST::TotalSize() { return WriteSST(nullptr) + WriteExtSST(nullptr); }

void TSST::SaveToStream(TStream& aStream) {
    // Has to run first: it stores the positions that the EXTSST record copies.
    WriteSST(&aStream);
    WriteExtSST(&aStream);
}

std::int64_t TSST::WriteExtSST(TStream* aStream) {
    Settle();
    const std::size_t count = FEntries.size();
    const std::uint16_t dsst = ExtSSTStringsPerBucket(count);
    const std::size_t buckets = ExtSSTBuckets(count);
    const std::size_t dataSize = 2 + 8 * buckets;
    if (!aStream) return static_cast<std::int64_t>(kRecordHeaderSize + dataSize);
    std::vector<std::uint8_t> record(kRecordHeaderSize + dataSize, 0);
    std::uint8_t* data = PutRecordHeader(record.data(), kIdExtSST, dataSize);
    put_u16(data, 0, dsst);
    for (std::size_t b = 0; b < buckets; ++b) {
        // The first string of bucket b. With 20 strings and 8 per bucket, the 3 buckets take
        // entries 0, 8 and 16, so the index stays within the table.
        const std::uint8_t* head = At(FEntries[b * dsst]);
        put_u32(data, 2 + 8 * b, get_u32(head, kOfsStreamPos));
        put_u16(data, 2 + 8 * b + 4, get_u16(head, kOfsRecordOfs));
    }
    aStream->Write(record.data(), record.size());
    return static_cast<std::int64_t>(record.size());
}

}  // namespace kalo::xls

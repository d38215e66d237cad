#include "ole2/ole2_file.h"

#include "kalo/utf_text.h"

#include <algorithm>
#include <cstring>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"

namespace kalo::ole2 {

namespace {

constexpr std::uint32_t kSectorSize = 1u << kSectorShift;
constexpr std::uint32_t kMiniSectorSize = 1u << kMiniSectorShift;
constexpr std::uint32_t kEntriesPerSector = kSectorSize / 4;
constexpr std::size_t kEntriesPerDirSector = kSectorSize / kDirEntrySize;
// The most a stream written into a file of 512-byte sectors may hold: its directory entry keeps the size
// in 32 bits that readers take as signed, and a workbook's stream positions are 32 bits as well.
constexpr std::uint64_t kMaxWrittenStreamSize = 0x80000000u;


[[noreturn]] void ThrowInvalidOperation(std::u16string_view streamName) {
    throw EEngineError(msg::InvalidStreamOperation(Utf16ToUtf8(streamName)));
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// One sector of a rewritten container, in its place: a sector copied from the source as it is, or a
// directory sector of the source as patched for the copy.
struct TPlannedSector {
    bool IsDirectory = false;
    std::size_t Index = 0;  // the source sector, or the patched directory sector's index in chain order
    static TPlannedSector Copy(std::uint32_t aSector) { return {false, aSector}; }
    static TPlannedSector Directory(std::size_t aIndex) { return {true, aIndex}; }
};

// Marks sectors as met during one walk, so that a chain that loops, or two structures that share a
// sector, are caught instead of followed.
class TSectorSet {
public:
    explicit TSectorSet(std::uint64_t count) : FSeen(count, false) {}
    void Add(std::uint32_t sect) {
        if (sect >= FSeen.size() || FSeen[sect]) throw EEngineError(msg::RecordsInvalid());
        FSeen[sect] = true;
    }

private:
    std::vector<bool> FSeen;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

TOle2File::TOle2File(TStream& stream, bool avoidExceptions) : FStream(&stream) {
    const std::int64_t start = stream.Position();
    const std::int64_t size = stream.Size();
    FHeader.StartOfs = start;
    bool isCompoundFile = size - start >= static_cast<std::int64_t>(kHeaderDataSize);
    if (isCompoundFile) {
        isCompoundFile = stream.Read(FHeader.Data.data(), kHeaderDataSize) == kHeaderDataSize &&
                         std::equal(kSignature.begin(), kSignature.end(), FHeader.Data.begin());
    }
    if (!isCompoundFile) {
        if (!avoidExceptions) throw EEngineError(msg::FileInvalid());
        FNotCompoundFile = true;
        stream.Seek(start);
        return;
    }
    // Only the version 3 geometry is read; anything else would put sectors elsewhere than computed.
    if (FHeader.GetSectorShiftField() != kSectorShift || FHeader.GetMiniSectorShift() != kMiniSectorShift ||
        FHeader.GetMiniSectorCutoffField() != kMiniSectorCutoff) {
        throw EEngineError(msg::RecordsInvalid());
    }
    const std::int64_t dataBytes = size - start - static_cast<std::int64_t>(kHeaderSize);
    FFileSectors = dataBytes > 0 ? CeilDiv(static_cast<std::uint64_t>(dataBytes), kSectorSize) : 0;
    FSectorData.resize(kSectorSize);

    LoadFAT();
    LoadMiniFAT();
    LoadDirectoryChain();
    FRoot = FindRoot();
}

TOle2File::~TOle2File() {
    if (FPreparedForWrite && !FClosed) {
        try {
            Close();
        } catch (...) {
            // A destructor must not throw; Close() reports the same failure to callers that ask.
        }
    }
}

void TOle2File::CheckSectorInFile(std::uint32_t sect) const {
    if (sect > MAXREGSECT || sect >= FFileSectors) throw EEngineError(msg::RecordsInvalid());
}

void TOle2File::ReadSectors(std::uint32_t sect, std::size_t count, std::uint8_t* buffer) const {
    CheckSectorInFile(sect);
    CheckSectorInFile(static_cast<std::uint32_t>(sect + count - 1));
    FStream->Seek(FHeader.SectToStPos(sect));
    const std::size_t size = count * kSectorSize;
    const std::size_t got = FStream->Read(buffer, size);
    // A file cut short inside its last sector reads as if padded with zeros.
    std::memset(buffer + got, 0, size - got);
}

const std::uint8_t* TOle2File::LoadSector(std::uint32_t sect) {
    if (FSectorId != static_cast<std::int64_t>(sect)) {
        FSectorId = -1;
        ReadSector(sect, FSectorData.data());
        FSectorId = sect;
    }
    return FSectorData.data();
}

void TOle2File::AppendFatSectors(std::uint32_t sect, std::size_t count) {
    std::vector<std::uint8_t> buffer(count * kSectorSize);
    ReadSectors(sect, count, buffer.data());
    for (std::size_t i = 0; i < count * kEntriesPerSector; ++i) FFat.Entries.push_back(get_u32(buffer.data(), 4 * i));
}

void TOle2File::LoadFAT() {
    // FAT entries past the last sector of the file can never be followed (such a sector is refused),
    // so they are not kept: a header full of free slots costs no memory.
    const std::uint64_t limit = CeilDiv(FFileSectors, kEntriesPerSector) * kEntriesPerSector;
    FFat.Entries.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(std::uint64_t{FHeader.GetCsectFat()} * kEntriesPerSector + kHeaderDifatEntries + 16,
                                limit + 16)));

    const auto walkSlots = [&](const std::uint8_t* slots, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t value = get_u32(slots, 4 * i);
            if (value == ENDOFCHAIN || FFat.Entries.size() >= limit) return;
            if (value == FREESECT) {
                // A free slot still stands for one FAT sector's worth of entries, so that the slots
                // after it describe the sectors their position says.
                FFat.Entries.insert(FFat.Entries.end(), kEntriesPerSector, FREESECT);
            } else {
                // FAT sectors that follow one another in the file are read at once, as long as each
                // would be kept.
                std::size_t run = 1;
                while (i + run < count && get_u32(slots, 4 * (i + run)) == value + run && value + run <= MAXREGSECT &&
                       FFat.Entries.size() + run * kEntriesPerSector < limit)
                    ++run;
                AppendFatSectors(value, run);
                i += run - 1;
            }
        }
    };

    std::uint8_t headerDifat[kHeaderSize - kHeaderDataSize] = {};
    FStream->Seek(FHeader.StartOfs + static_cast<std::int64_t>(kHeaderDataSize));
    FStream->Read(headerDifat, sizeof headerDifat);
    walkSlots(headerDifat, kHeaderDifatEntries);

    const std::uint32_t difCount = FHeader.GetCsectDif();
    if (difCount > FFileSectors) throw EEngineError(msg::RecordsInvalid());
    TSectorSet seen(FFileSectors);
    std::uint32_t sect = FHeader.GetSectDifStart();
    std::uint8_t buffer[kSectorSize];
    for (std::uint32_t i = 0; i < difCount; ++i) {
        if (sect == ENDOFCHAIN) throw EEngineError(msg::RecordsInvalid());
        seen.Add(sect);
        ReadSector(sect, buffer);
        walkSlots(buffer, kEntriesPerSector - 1);
        sect = get_u32(buffer, kSectorSize - 4);
    }
}

void TOle2File::LoadMiniFAT() {
    const std::uint32_t count = FHeader.GetCsectMiniFat();
    if (count > FFileSectors) throw EEngineError(msg::RecordsInvalid());
    FMiniFat.Entries.reserve(std::size_t{count} * kEntriesPerSector + 16);
    TSectorSet seen(FFileSectors);
    std::uint32_t sect = FHeader.GetSectMiniFatStart();
    std::uint8_t buffer[kSectorSize];
    for (std::uint32_t i = 0; i < count; ++i) {
        if (sect == ENDOFCHAIN) throw EEngineError(msg::RecordsInvalid());
        seen.Add(sect);
        ReadSector(sect, buffer);
        for (std::size_t k = 0; k < kEntriesPerSector; ++k) FMiniFat.Entries.push_back(get_u32(buffer, 4 * k));
        FMiniFatSectors.push_back(sect);
        sect = FFat.GetNextSector(sect);
    }
}

void TOle2File::LoadDirectoryChain() {
    TSectorSet seen(FFileSectors);
    std::uint32_t sect = FHeader.GetSectDirStart();
    do {
        CheckSectorInFile(sect);
        seen.Add(sect);
        FDirSectors.push_back(sect);
        sect = FFat.GetNextSector(sect);
    } while (sect != ENDOFCHAIN);
}

// ---------------------------------------------------------------------------------------------
// Directory lookup and reading

std::unique_ptr<TOle2Directory> TOle2File::FindRoot() {
    CheckNotWriting(u"");
    if (FDirSectors.empty()) throw EEngineError(msg::FileInvalid());
    return std::make_unique<TOle2Directory>(LoadSector(FDirSectors.front()));
}

std::unique_ptr<TOle2Directory> TOle2File::FindDir(std::u16string_view dirName) {
    CheckNotWriting(dirName);
    for (const std::uint32_t sect : FDirSectors) {
        const std::uint8_t* data = LoadSector(sect);
        for (std::size_t e = 0; e < kEntriesPerDirSector; ++e) {
            if (SameEntryName(TOle2Directory::GetName(data, e * kDirEntrySize), dirName)) {
                return std::make_unique<TOle2Directory>(data + e * kDirEntrySize);
            }
        }
    }
    return nullptr;
}

std::vector<TOle2Directory> TOle2File::DirectoryEntries() {
    CheckNotWriting(u"");
    std::vector<TOle2Directory> entries;
    entries.reserve(FDirSectors.size() * kEntriesPerDirSector);
    for (const std::uint32_t sect : FDirSectors) {
        const std::uint8_t* data = LoadSector(sect);
        for (std::size_t e = 0; e < kEntriesPerDirSector; ++e) entries.emplace_back(data + e * kDirEntrySize);
    }
    return entries;
}

std::optional<TOle2File::TEntryPlace> TOle2File::FindStreamEntry(std::u16string_view streamName) {
    for (std::size_t d = 0; d < FDirSectors.size(); ++d) {
        const std::uint8_t* data = LoadSector(FDirSectors[d]);
        for (std::size_t ofs = 0; ofs < kSectorSize; ofs += kDirEntrySize) {
            if (TOle2Directory::GetType(data, ofs) == STGTY_STREAM &&
                SameEntryName(TOle2Directory::GetName(data, ofs), streamName)) {
                return TEntryPlace{d, ofs};
            }
        }
    }
    return std::nullopt;
}

// Checks that count sectors (or mini sectors) from start form a chain of distinct sectors inside the
// file (or inside the mini stream), so that reading them later can neither loop nor leave the data.
void TOle2File::ValidateChain(std::uint32_t start, std::uint64_t count, bool mini) {
    if (count == 0) return;
    if (mini) {
        const std::uint64_t miniSectors = CeilDiv(static_cast<std::uint64_t>(FRoot->ulSize), kMiniSectorSize);
        if (count > miniSectors) throw EEngineError(msg::RecordsInvalid());
        if (!FRootChainChecked) {
            ValidateChain(FRoot->GetSectStart(), CeilDiv(static_cast<std::uint64_t>(FRoot->ulSize), kSectorSize), false);
            FRootChainChecked = true;
        }
        TSectorSet seen(miniSectors);
        std::uint32_t sect = start;
        for (std::uint64_t i = 0;; ++i) {
            if (sect >= FMiniFat.Entries.size()) throw EEngineError(msg::ArgumentOutOfRange());
            seen.Add(sect);
            if (i + 1 == count) return;
            sect = FMiniFat.Entries[sect];
        }
    }
    if (count > FFileSectors) throw EEngineError(msg::RecordsInvalid());
    TSectorSet seen(FFileSectors);
    std::uint32_t sect = start;
    for (std::uint64_t i = 0;; ++i) {
        if (sect >= FFat.Entries.size()) throw EEngineError(msg::ArgumentOutOfRange());
        seen.Add(sect);
        if (i + 1 == count) return;
        sect = FFat.Entries[sect];
    }
}

void TOle2File::CheckNotWriting(std::u16string_view streamName) const {
    if (FPreparedForWrite || FClosed) ThrowInvalidOperation(streamName);
}

void TOle2File::SelectStream(std::u16string_view streamName) {
    CheckNotWriting(streamName);
    FDir.reset();
    const auto place = FindStreamEntry(streamName);
    if (!place) throw EEngineError(msg::FileInvalid());
    auto entry = std::make_unique<TOle2Directory>(LoadSector(FDirSectors[place->DirSector]) + place->Offset);
    const auto size = static_cast<std::uint64_t>(entry->ulSize);
    if (size < FHeader.ulMiniSectorCutoff) {
        ValidateChain(entry->GetSectStart(), CeilDiv(size, kMiniSectorSize), true);
    } else {
        ValidateChain(entry->GetSectStart(), CeilDiv(size, kSectorSize), false);
    }
    FDir = std::move(entry);
    FStreamPos = 0;
}

void TOle2File::ReadMem(void* buffer, std::size_t count) {
    if (FClosed) ThrowInvalidOperation(u"");
    if (!FDir) return;
    if (FPreparedForWrite) ThrowInvalidOperation(u"");
    const auto size = static_cast<std::uint64_t>(FDir->ulSize);
    const auto pos = static_cast<std::uint64_t>(FStreamPos);
    if (count > size - pos) {
        throw EEngineError(msg::EndOfStream(static_cast<std::int64_t>(pos + count - size)));
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t copied = 0;
    if (size >= FHeader.ulMiniSectorCutoff) {
        while (copied < count) {
            // The memo makes each call after the first a single step along the chain.
            const std::uint64_t index = static_cast<std::uint64_t>(FStreamPos) >> kSectorShift;
            const std::uint32_t sect = FFat.FindSector(FDir->GetSectStart(), index);
            const std::size_t ofs = static_cast<std::size_t>(FStreamPos) & (kSectorSize - 1);
            std::size_t n = std::min<std::size_t>(count - copied, kSectorSize - ofs);
            if (n == kSectorSize) {
                // Whole sectors go straight to the caller (a reader that reads ahead asks for many), those
                // that follow one another in the file in one read.
                const std::size_t wanted = (count - copied) / kSectorSize;
                std::size_t run = 1;
                for (std::uint32_t last = sect; run < wanted; ++run, ++last) {
                    if (last + 1 > MAXREGSECT || last + 1 >= FFileSectors ||
                        FFat.FindSector(FDir->GetSectStart(), index + run) != last + 1)
                        break;
                }
                ReadSectors(sect, run, out + copied);
                n = run * kSectorSize;
            } else {
                std::memcpy(out + copied, LoadSector(sect) + ofs, n);
            }
            copied += n;
            FStreamPos += static_cast<std::int64_t>(n);
        }
        return;
    }
    constexpr std::uint32_t shift = kSectorShift - kMiniSectorShift;
    std::uint32_t mini = FMiniFat.FindSector(FDir->GetSectStart(), static_cast<std::uint64_t>(FStreamPos) >> kMiniSectorShift);
    while (copied < count) {
        const std::uint32_t sect = FFat.FindSector(FRoot->GetSectStart(), mini >> shift);
        const std::uint8_t* data = LoadSector(sect);
        const std::size_t base = static_cast<std::size_t>(mini & ((1u << shift) - 1)) << kMiniSectorShift;
        const std::size_t ofs = static_cast<std::size_t>(FStreamPos) & (kMiniSectorSize - 1);
        const std::size_t n = std::min<std::size_t>(count - copied, kMiniSectorSize - ofs);
        std::memcpy(out + copied, data + base + ofs, n);
        copied += n;
        FStreamPos += static_cast<std::int64_t>(n);
        if (copied < count) mini = FMiniFat.GetNextSector(mini);
    }
}

bool TOle2File::NextEof(std::int64_t count) const {
    CheckNotWriting(u"");
    return Position() + count >= Length();
}

bool TOle2File::Eof() const { return NextEof(0); }

std::int64_t TOle2File::Length() const { return FDir ? FDir->ulSize : 0; }

std::int64_t TOle2File::Position() const {
    if (FPreparedForWrite) return FDir->ulSize;
    return FStreamPos;
}

std::size_t TOle2File::TEntryStream::Read(void* buffer, std::size_t count) {
    FFile.CheckNotWriting(u"");
    const std::int64_t left = FFile.Length() - FFile.Position();
    if (left <= 0) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(count)));
    FFile.ReadMem(buffer, n);
    return n;
}

void TOle2File::TEntryStream::Seek(std::int64_t position) {
    FFile.CheckNotWriting(u"");
    if (position < 0) throw EEngineError(msg::StreamSeekError());
    FFile.FStreamPos = position;
}

// ---------------------------------------------------------------------------------------------
// Writing

void TOle2File::PrepareForWrite(TStream& out, std::u16string_view streamName) {
    CheckNotWriting(u"");
    FDirEntryPos = -1;
    FDir.reset();
    const std::int64_t outStart = out.Position();
    const auto target = FindStreamEntry(streamName);

    // First the whole copy is planned and every chain checked, so that a malformed source fails here
    // before a byte reaches the output.
    std::vector<TPlannedSector> plan;
    std::vector<std::uint32_t> newFat;
    std::vector<std::vector<std::uint8_t>> dirSectors;
    TSectorSet used(FFileSectors);
    for (const std::uint32_t sect : FDirSectors) used.Add(sect);
    for (const std::uint32_t sect : FMiniFatSectors) used.Add(sect);

    std::int64_t prevDir = -1;
    std::uint32_t newDirStart = ENDOFCHAIN;
    for (std::size_t d = 0; d < FDirSectors.size(); ++d) {
        std::vector<std::uint8_t> sector(kSectorSize);
        ReadSector(FDirSectors[d], sector.data());
        std::uint8_t* buf = sector.data();
        std::int64_t targetHere = -1;
        for (std::size_t e = 0; e < kEntriesPerDirSector; ++e) {
            const std::size_t ofs = e * kDirEntrySize;
            const std::uint8_t type = TOle2Directory::GetType(buf, ofs);
            const std::uint32_t size = TOle2Directory::GetSize(buf, ofs);
            const bool isTarget = target && target->DirSector == d && target->Offset == ofs;
            const bool copied = type == STGTY_ROOT ||
                                (type == STGTY_STREAM && (size >= FHeader.ulMiniSectorCutoff || isTarget));
            if (!copied) continue;
            if (isTarget) {
                FDir = std::make_unique<TOle2Directory>(buf + ofs);
                TOle2Directory::SetSectStart(buf, ofs, ENDOFCHAIN);
                TOle2Directory::SetSize(buf, ofs, 0);
                targetHere = static_cast<std::int64_t>(ofs);
                continue;
            }
            std::uint32_t sect = TOle2Directory::GetSectStart(buf, ofs);
            if (sect == ENDOFCHAIN) continue;
            // The walk is bounded by the sectors met (each at most once), not by the size: a size that
            // claims more than the chain holds is carried as it stands, and the copy must rewrite again
            // although it is shorter than the file it came from.
            const std::size_t first = plan.size();
            std::uint64_t copiedBytes = 0;
            // A chain longer than the size needs stops at the size; one that ends early stops there.
            while (sect != ENDOFCHAIN && copiedBytes < size) {
                if (sect >= FFat.Entries.size()) throw EEngineError(msg::ArgumentOutOfRange());
                used.Add(sect);
                plan.push_back(TPlannedSector::Copy(sect));
                copiedBytes += kSectorSize;
                const std::uint32_t next = FFat.Entries[sect];
                newFat.push_back(next == ENDOFCHAIN || copiedBytes >= size ? ENDOFCHAIN
                                                                           : static_cast<std::uint32_t>(plan.size()));
                sect = next;
            }
            // An entry with no data left must not point at a sector of somebody else.
            TOle2Directory::SetSectStart(buf, ofs, plan.size() > first ? static_cast<std::uint32_t>(first) : ENDOFCHAIN);
        }
        const auto here = static_cast<std::uint32_t>(plan.size());
        if (targetHere >= 0) {
            FDirEntryPos = outStart + static_cast<std::int64_t>(kHeaderSize) +
                          static_cast<std::int64_t>(here) * kSectorSize + targetHere;
        }
        plan.push_back(TPlannedSector::Directory(dirSectors.size()));
        dirSectors.push_back(std::move(sector));
        newFat.push_back(ENDOFCHAIN);
        if (prevDir < 0) {
            newDirStart = here;
        } else {
            newFat[static_cast<std::size_t>(prevDir)] = here;
        }
        prevDir = here;
    }
    if (!FDir) ThrowInvalidOperation(u"");

    std::uint32_t newMiniFatStart = ENDOFCHAIN;
    for (std::size_t i = 0; i < FMiniFatSectors.size(); ++i) {
        const auto here = static_cast<std::uint32_t>(plan.size());
        if (i == 0) {
            newMiniFatStart = here;
        } else {
            newFat.back() = here;
        }
        plan.push_back(TPlannedSector::Copy(FMiniFatSectors[i]));
        newFat.push_back(ENDOFCHAIN);
    }

    out.Seek(outStart + static_cast<std::int64_t>(kHeaderSize));
    std::vector<std::uint8_t> sector(kSectorSize);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].IsDirectory) {
            out.Write(dirSectors[plan[i].Index].data(), kSectorSize);
        } else {
            ReadSector(static_cast<std::uint32_t>(plan[i].Index), sector.data());
            out.Write(sector.data(), kSectorSize);
        }
        if (out.Position() != outStart + static_cast<std::int64_t>(kHeaderSize + (i + 1) * kSectorSize)) {
            throw EEngineError(msg::NewStreamIOError());
        }
    }

    FFat.Entries = std::move(newFat);
    FFat.ClearMemo();
    FMiniFat.Entries.clear();
    FStream = &out;
    FHeader.StartOfs = outStart;
    FHeader.SetSectDirStart(newDirStart);
    if (!FMiniFatSectors.empty()) FHeader.SetSectMiniFatStart(newMiniFatStart);
    FRoot.reset();
    FSectorId = -1;
    FPreparedForWrite = true;
    FFirstNewSector = static_cast<std::uint32_t>(plan.size());
    FDir->SetSectStart(FFirstNewSector);
    FDir->ulSize = 0;
}

void TOle2File::WriteMem(const void* buffer, std::size_t count) {
    if (FClosed) ThrowInvalidOperation(u"");
    if (!FPreparedForWrite) {
        if (FDir) ThrowInvalidOperation(u"");
        return;
    }
    // Refused before a byte goes out: a longer stream would be saved with a wrong size, and lost.
    if (count > kMaxWrittenStreamSize - static_cast<std::uint64_t>(FDir->ulSize)) {
        throw EEngineError(msg::StreamTooLarge(static_cast<std::int64_t>(kMaxWrittenStreamSize)));
    }
    FStream->Write(buffer, count);
    FDir->ulSize += static_cast<std::int64_t>(count);
}

void TOle2File::Write16(std::uint16_t value) {
    std::uint8_t bytes[2];
    put_u16(bytes, 0, value);
    WriteMem(bytes, sizeof bytes);
}

void TOle2File::Write32(std::uint32_t value) {
    std::uint8_t bytes[4];
    put_u32(bytes, 0, value);
    WriteMem(bytes, sizeof bytes);
}

void TOle2File::Close() {
    if (FClosed) return;
    FClosed = true;
    if (FPreparedForWrite) FinishWrite();
}

void TOle2File::FinishWrite() {
    // Zero bytes go out a sector's worth at a time, from one constant sector.
    static constexpr std::uint8_t kZeroSector[kSectorSize] = {};
    const auto writeZeros = [this](std::uint64_t count) {
        for (; count > 0; count -= std::min<std::uint64_t>(count, kSectorSize))
            FStream->Write(kZeroSector, static_cast<std::size_t>(std::min<std::uint64_t>(count, kSectorSize)));
    };
    // The rewritten stream is never left to the mini stream: it is stored at least cutoff bytes long.
    if (static_cast<std::uint64_t>(FDir->ulSize) < FHeader.ulMiniSectorCutoff) {
        const std::uint64_t fill = FHeader.ulMiniSectorCutoff - static_cast<std::uint64_t>(FDir->ulSize);
        writeZeros(fill);
        FDir->ulSize += static_cast<std::int64_t>(fill);
    }
    const auto size = static_cast<std::uint64_t>(FDir->ulSize);
    const std::size_t tail = static_cast<std::size_t>(size % kSectorSize);
    if (tail != 0) writeZeros(kSectorSize - tail);

    const std::uint64_t F0 = FFirstNewSector;
    const std::uint64_t n = ((size - 1) >> kSectorShift) + 1;
    const std::uint64_t E = kEntriesPerSector;
    std::uint64_t D = 0;
    std::uint64_t F = 0;
    for (;;) {
        const std::uint64_t X = F0 + 1 + n + D;
        F = CeilDiv(X, E);
        while (CeilDiv(X + F, E) != F) F = CeilDiv(X + F, E);
        const std::uint64_t newD = F > kHeaderDifatEntries ? CeilDiv(F - kHeaderDifatEntries, E - 1) : D;
        if (newD == D) break;
        D = newD;
    }
    const std::uint64_t W = F0 + 1 + n + D;  // first FAT sector
    if (W + F > MAXREGSECT) throw EEngineError(msg::NewStreamIOError());
    const auto sectorPos = [&](std::uint64_t sect) {
        return FHeader.StartOfs + static_cast<std::int64_t>(kHeaderSize + sect * kSectorSize);
    };

    // Sector F0 + n is not part of any chain; its zeros are written so that every stream, not only
    // one that fills gaps with zeros, gets the same bytes.
    FStream->Seek(sectorPos(F0 + n));
    writeZeros(kSectorSize);

    std::vector<std::uint8_t> block(static_cast<std::size_t>(D * kSectorSize), 0xFF);
    for (std::uint64_t l = 0; l < D; ++l) {
        std::uint8_t* difat = block.data() + l * kSectorSize;
        for (std::uint64_t k = 0; k + 1 < E; ++k) {
            const std::uint64_t index = kHeaderDifatEntries + l * (E - 1) + k;
            if (index < F) put_u32(difat, static_cast<std::size_t>(4 * k), static_cast<std::uint32_t>(W + index));
        }
        put_u32(difat, kSectorSize - 4, l + 1 < D ? static_cast<std::uint32_t>(F0 + 1 + n + l + 1) : FREESECT);
    }
    FStream->Write(block.data(), block.size());

    std::vector<std::uint32_t> fat = FFat.Entries;
    fat.reserve(static_cast<std::size_t>(F * E));
    for (std::uint64_t i = 0; i + 1 < n; ++i) fat.push_back(static_cast<std::uint32_t>(F0 + i + 1));
    fat.push_back(ENDOFCHAIN);
    fat.push_back(FREESECT);
    fat.insert(fat.end(), static_cast<std::size_t>(D), DIFSECT);
    fat.insert(fat.end(), static_cast<std::size_t>(F), FATSECT);
    fat.resize(static_cast<std::size_t>(CeilDiv(fat.size(), E) * E), FREESECT);
    block.assign(fat.size() * 4, 0);
    for (std::size_t i = 0; i < fat.size(); ++i) put_u32(block.data(), 4 * i, fat[i]);
    FStream->Write(block.data(), block.size());
    const std::int64_t end = FStream->Position();

    FHeader.SetCsectFat(static_cast<std::uint32_t>(F));
    FHeader.SetCsectDif(static_cast<std::uint32_t>(D));
    FHeader.SetSectDifStart(D > 0 ? static_cast<std::uint32_t>(F0 + 1 + n) : ENDOFCHAIN);

    FStream->Seek(FDirEntryPos);
    const auto entry = FDir->Bytes();
    FStream->Write(entry.data(), entry.size());

    std::uint8_t header[kHeaderSize];
    std::copy(FHeader.Data.begin(), FHeader.Data.end(), header);
    std::memset(header + kHeaderDataSize, 0xFF, kHeaderSize - kHeaderDataSize);
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(kHeaderDifatEntries, F); ++i) {
        put_u32(header, static_cast<std::size_t>(kHeaderDataSize + 4 * i), static_cast<std::uint32_t>(W + i));
    }
    FStream->Seek(FHeader.StartOfs);
    FStream->Write(header, kHeaderSize);
    FStream->Seek(end);
}

}  // namespace kalo::ole2

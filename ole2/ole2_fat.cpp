/*
 * Follows sector chains through in-memory tables in which each entry gives the next sector, with
 * one bounds check shared by both tables.
 */
#include "ole2/ole2_fat.h"

#include "kalo/engine_error.h"
#include "base/engine_messages.h"

namespace kalo::ole2 {

namespace {

std::uint32_t Next(const std::vector<std::uint32_t>& entries, std::uint32_t sect) {
    if (sect >= entries.size()) throw EEngineError(msg::ArgumentOutOfRange());
    return entries[sect];
}

}  // namespace

std::uint32_t TOle2FAT::GetNextSector(std::uint32_t sect) const { return Next(Entries, sect); }

std::uint32_t TOle2FAT::FindSector(std::uint32_t startSect, std::uint64_t sectOfs) {
    std::uint32_t sect = startSect;
    std::uint64_t steps = sectOfs;
    // Links lead only forward, so the memo serves the same start at an equal or later offset:
    // after offset 5, offset 7 takes two steps, but offset 3 walks three from the start.
    if (LastFindSectorStart == startSect && LastFindSectorOfs >= 0 &&
        sectOfs >= static_cast<std::uint64_t>(LastFindSectorOfs)) {
        sect = LastFindSectorRes;
        steps = sectOfs - static_cast<std::uint64_t>(LastFindSectorOfs);
    }
    // Every step reads one entry; a chain that loops can only repeat, never run past sectOfs steps.
    for (; steps > 0; --steps) sect = GetNextSector(sect);
    // Stored only once the walk has succeeded, so a throw on the way leaves the previous memo
    // intact.
    LastFindSectorStart = startSect;
    LastFindSectorOfs = static_cast<std::int64_t>(sectOfs);
    LastFindSectorRes = sect;
    return sect;
}

// Call this after replacing Entries, or FindSector may resume from a sector of the old chain.
void TOle2FAT::ClearMemo() {
    LastFindSectorStart = -1;
    LastFindSectorOfs = -1;
    LastFindSectorRes = 0;
}

std::uint32_t TOle2MiniFAT::GetNextSector(std::uint32_t sect) const { return Next(Entries, sect); }

std::uint32_t TOle2MiniFAT::FindSector(std::uint32_t startSect, std::uint64_t sectOfs) const {
    std::uint32_t sect = startSect;
    for (; sectOfs > 0; --sectOfs) sect = GetNextSector(sect);
    return sect;
}

}  // namespace kalo::ole2

#pragma once
// The sector allocation tables of a compound file held in memory: the FAT (entry i is the sector
// after sector i) and the mini FAT (the same for mini sectors). See ole2/ole2_header.h for the layout.

#include <cstdint>
#include <vector>

namespace kalo::ole2 {

class TOle2FAT {
public:
    std::vector<std::uint32_t> Entries;

    // Entry sect; a number outside the table (ENDOFCHAIN included) raises "Argument out of range".
    std::uint32_t GetNextSector(std::uint32_t sect) const;
    // The sector reached after sectOfs steps from startSect. A sequential reader asks for offsets that
    // only grow, so the last answer is remembered and the next walk starts from it.
    std::uint32_t FindSector(std::uint32_t startSect, std::uint64_t sectOfs);
    void ClearMemo();

private:
    std::int64_t LastFindSectorStart = -1;
    std::int64_t LastFindSectorOfs = -1;
    std::uint32_t LastFindSectorRes = 0;
};

class TOle2MiniFAT {
public:
    std::vector<std::uint32_t> Entries;

    std::uint32_t GetNextSector(std::uint32_t sect) const;
    std::uint32_t FindSector(std::uint32_t startSect, std::uint64_t sectOfs) const;
};

}  // namespace kalo::ole2

#pragma once
// The compound file header and the sector numbering every other structure of the container uses.
//
// A compound file is a 512-byte header followed by sectors of SectorSize bytes; sector n starts at
// byte 512 + n * SectorSize from the first byte of the header. All integers are little-endian.
//
// Header, 512 bytes:
//   OFFSET SIZE MEANING
//        0    8 signature D0 CF 11 E0 A1 B1 1A E1
//        8   16 header CLSID (carried)
//       24    2 minor version (carried)
//       26    2 major version (carried)
//       28    2 byte order mark, FFFE (carried)
//       30    2 uSectorShift: SectorSize = 1 << uSectorShift; 9 here (512-byte sectors)
//       32    2 uMiniSectorShift: MiniSectorSize = 1 << uMiniSectorShift; 6 here (64-byte mini sectors)
//       34    6 reserved (carried)
//       40    4 number of directory sectors (carried, never read)
//       44    4 csectFat: number of FAT sectors
//       48    4 sectDirStart: first directory sector
//       52    4 transaction signature (carried)
//       56    4 FulMiniSectorCutoff: streams shorter than this many bytes live in the mini stream; 4096
//       60    4 sectMiniFatStart: first mini FAT sector, ENDOFCHAIN when there is no mini FAT
//       64    4 csectMiniFat: number of mini FAT sectors
//       68    4 sectDifStart: first DIFAT sector, ENDOFCHAIN when there is none
//       72    4 csectDif: number of DIFAT sectors
//       76  436 DIFAT: the first 109 FAT sector numbers, unused slots FREESECT
//
// The first 76 bytes are kept raw (TOle2Header::Data) so that every field this code does not change
// reaches a rewritten file exactly as it was.
//
// FAT: one 32-bit entry per sector, the number of the sector that follows it in its chain (or one of
// the special values below); a FAT sector holds SectorSize / 4 entries. DIFAT sector: SectorSize / 4 - 1
// FAT sector numbers, then the number of the next DIFAT sector. Mini FAT: the same for the 64-byte
// mini sectors of the mini stream, which is the data of the root directory entry.

#include <array>
#include <cstdint>

#include "base/little_endian.h"

namespace kalo::ole2 {

inline constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

inline constexpr std::uint32_t MAXREGSECT = 0xFFFFFFFA;  // highest number of a real sector
inline constexpr std::uint32_t DIFSECT = 0xFFFFFFFC;     // sector holds DIFAT entries
inline constexpr std::uint32_t FATSECT = 0xFFFFFFFD;     // sector holds FAT entries
inline constexpr std::uint32_t ENDOFCHAIN = 0xFFFFFFFE;  // end of a chain; also "no sector"
inline constexpr std::uint32_t FREESECT = 0xFFFFFFFF;    // free sector, empty DIFAT slot

inline constexpr std::size_t kHeaderSize = 512;        // bytes before sector 0
inline constexpr std::size_t kHeaderDataSize = 76;     // header bytes held as fields
inline constexpr std::size_t kHeaderDifatEntries = 109;  // FAT sector numbers held in the header
inline constexpr std::uint32_t kSectorShift = 9;       // the only sector size read: 512 bytes
inline constexpr std::uint32_t kMiniSectorShift = 6;   // the only mini sector size read: 64 bytes
inline constexpr std::uint32_t kMiniSectorCutoff = 4096;

class TOle2Header {
public:
    std::array<std::uint8_t, kHeaderDataSize> Data{};
    std::int64_t StartOfs = 0;  // stream position of the header's first byte
    std::uint32_t uSectorShift = kSectorShift;        // only 9 is accepted when opening
    std::uint32_t ulMiniSectorCutoff = kMiniSectorCutoff;  // only 4096 is accepted when opening

    std::uint32_t GetSectorShiftField() const { return get_u16(Data.data(), 30); }
    std::uint32_t GetMiniSectorShift() const { return get_u16(Data.data(), 32); }
    std::uint32_t GetCsectFat() const { return get_u32(Data.data(), 44); }
    void SetCsectFat(std::uint32_t value) { put_u32(Data.data(), 44, value); }
    std::uint32_t GetSectDirStart() const { return get_u32(Data.data(), 48); }
    void SetSectDirStart(std::uint32_t value) { put_u32(Data.data(), 48, value); }
    std::uint32_t GetMiniSectorCutoffField() const { return get_u32(Data.data(), 56); }
    std::uint32_t GetSectMiniFatStart() const { return get_u32(Data.data(), 60); }
    void SetSectMiniFatStart(std::uint32_t value) { put_u32(Data.data(), 60, value); }
    std::uint32_t GetCsectMiniFat() const { return get_u32(Data.data(), 64); }
    std::uint32_t GetSectDifStart() const { return get_u32(Data.data(), 68); }
    void SetSectDifStart(std::uint32_t value) { put_u32(Data.data(), 68, value); }
    std::uint32_t GetCsectDif() const { return get_u32(Data.data(), 72); }
    void SetCsectDif(std::uint32_t value) { put_u32(Data.data(), 72, value); }

    // Stream position of sector sect.
    std::int64_t SectToStPos(std::uint32_t sect) const {
        return StartOfs + static_cast<std::int64_t>(kHeaderSize) +
               (static_cast<std::int64_t>(sect) << uSectorShift);
    }
};

}  // namespace kalo::ole2

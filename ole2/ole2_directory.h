#pragma once
// One entry of a compound file's directory.
//
// A directory sector holds SectorSize / 128 entries, numbered in chain order; entry 0 of the first
// directory sector is the root entry, whose data is the mini stream.
//
// Directory entry, 128 bytes:
//   OFFSET SIZE MEANING
//        0   64 name, UTF-16LE, zero-terminated; bytes after the terminator are zero
//       64    2 name length in bytes, terminator included; only the low byte counts, and a value
//               below 2 or above 64 means an empty name
//       66    1 object type (STGTY)
//       67    1 red-black colour (DECOLOR)
//       68    4 LeftSid: entry number of the left sibling, FREESECT (-1) for none
//       72    4 RightSid: entry number of the right sibling, -1 for none
//       76    4 ChildSid: entry number of the first child, -1 for none
//       80   16 CLSID (carried)
//       96    4 state bits (carried)
//      100    8 creation time, FILETIME (carried)
//      108    8 modification time, FILETIME (carried)
//      116    4 SectStart: first sector of the data, a mini sector for streams below the cutoff
//      120    4 size of the data in bytes (unsigned)
//      124    4 high half of the size; neither read nor written

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/little_endian.h"

namespace kalo::ole2 {

inline constexpr std::size_t kDirEntrySize = 128;

enum STGTY : std::uint8_t {
    STGTY_INVALID = 0,
    STGTY_STORAGE = 1,
    STGTY_STREAM = 2,
    STGTY_LOCKBYTES = 3,
    STGTY_PROPERTY = 4,
    STGTY_ROOT = 5
};

enum DECOLOR : std::uint8_t { DECOLOR_RED = 0, DECOLOR_BLACK = 1 };

class TOle2Directory {
public:
    std::array<std::uint8_t, kDirEntrySize> Data{};
    std::int64_t ulSize = 0;  // working size; the stored size field follows it on Save

    TOle2Directory() = default;
    explicit TOle2Directory(const std::uint8_t* entry);

    std::u16string GetName() const { return GetName(Data.data(), 0); }
    std::uint8_t GetObjType() const { return GetType(Data.data(), 0); }
    std::uint32_t GetSectStart() const { return GetSectStart(Data.data(), 0); }
    void SetSectStart(std::uint32_t value) { SetSectStart(Data.data(), 0, value); }
    std::uint32_t GetXulSize() const { return GetSize(Data.data(), 0); }
    // The 128 bytes as stored: the size field carries the low 32 bits of ulSize.
    std::array<std::uint8_t, kDirEntrySize> Bytes() const;

    // The same fields on an entry at offset ofs of any buffer (a whole directory sector).
    static std::u16string GetName(const std::uint8_t* data, std::size_t ofs);
    static std::uint8_t GetNameSize(const std::uint8_t* data, std::size_t ofs) { return data[ofs + 64]; }
    static std::uint8_t GetType(const std::uint8_t* data, std::size_t ofs) { return data[ofs + 66]; }
    static std::uint8_t GetColor(const std::uint8_t* data, std::size_t ofs) { return data[ofs + 67]; }
    static void SetColor(std::uint8_t* data, std::size_t ofs, std::uint8_t value) { data[ofs + 67] = value; }
    static std::uint32_t GetLeftSid(const std::uint8_t* data, std::size_t ofs) { return get_u32(data, ofs + 68); }
    static void SetLeftSid(std::uint8_t* data, std::size_t ofs, std::uint32_t v) { put_u32(data, ofs + 68, v); }
    static std::uint32_t GetRightSid(const std::uint8_t* data, std::size_t ofs) { return get_u32(data, ofs + 72); }
    static void SetRightSid(std::uint8_t* data, std::size_t ofs, std::uint32_t v) { put_u32(data, ofs + 72, v); }
    static std::uint32_t GetChildSid(const std::uint8_t* data, std::size_t ofs) { return get_u32(data, ofs + 76); }
    static void SetChildSid(std::uint8_t* data, std::size_t ofs, std::uint32_t v) { put_u32(data, ofs + 76, v); }
    static std::uint32_t GetSectStart(const std::uint8_t* data, std::size_t ofs) { return get_u32(data, ofs + 116); }
    static void SetSectStart(std::uint8_t* data, std::size_t ofs, std::uint32_t v) { put_u32(data, ofs + 116, v); }
    static std::uint32_t GetSize(const std::uint8_t* data, std::size_t ofs) { return get_u32(data, ofs + 120); }
    static void SetSize(std::uint8_t* data, std::size_t ofs, std::uint32_t v) { put_u32(data, ofs + 120, v); }
};

// Entry names compare case-insensitively for the ASCII letters only.
bool SameEntryName(std::u16string_view a, std::u16string_view b);

}  // namespace kalo::ole2

#pragma once
// The directory of a compound file (the container an .xls workbook lives in): what a program that
// diagnoses a file lists, without reading any entry's data.

#include <cstdint>
#include <string>
#include <vector>

#include "kalo/export.h"

namespace kalo {
class TStream;
}

namespace kalo::xls {

enum class TContainerEntryType : std::uint8_t { Storage, Stream, Root, Other };

struct TContainerEntry {
    int Index = 0;  // its number in the directory
    std::u16string Name;
    TContainerEntryType Type = TContainerEntryType::Other;
    std::uint64_t Size = 0;  // bytes of its data (for the root, of the mini stream)
    // The storage (or root) whose children it is among, as an Index; -1 for the root and for an
    // entry no storage reaches.
    int Parent = -1;
    friend bool operator==(const TContainerEntry&, const TContainerEntry&) = default;
};

// The used entries of the compound file that starts at the stream's current position, in directory
// order. Fails with the engine's error when the stream is not a compound file or its directory
// cannot be read.
KALO_API std::vector<TContainerEntry> ReadContainerEntries(TStream& file);

}  // namespace kalo::xls

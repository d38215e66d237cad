/*
 * Keeps a directory entry as raw bytes plus a 64-bit working size, which the constructor reads
 * from the entry and Bytes writes into a copy, so Data keeps its old size field.
 */
#include "ole2/ole2_directory.h"

#include <algorithm>

namespace kalo::ole2 {

TOle2Directory::TOle2Directory(const std::uint8_t* entry) {
    std::copy(entry, entry + kDirEntrySize, Data.begin());
    ulSize = GetSize(Data.data(), 0);
}

std::array<std::uint8_t, kDirEntrySize> TOle2Directory::Bytes() const {
    auto bytes = Data;
    SetSize(bytes.data(), 0, static_cast<std::uint32_t>(ulSize));
    return bytes;
}

std::u16string TOle2Directory::GetName(const std::uint8_t* data, std::size_t ofs) {
    const std::size_t nameBytes = GetNameSize(data, ofs);
    if (nameBytes < 2 || nameBytes > 64) return {};
    // The length includes the two-byte terminator: 10 stored bytes give (10 - 2) / 2 = 4
    // characters.
    std::u16string name((nameBytes - 2) / 2, u'\0');
    for (std::size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char16_t>(get_u16(data, ofs + 2 * i));
    return name;
}

namespace {
char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
}  // namespace

bool SameEntryName(std::u16string_view a, std::u16string_view b) {
    // The sizes must match first, because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

}  // namespace kalo::ole2

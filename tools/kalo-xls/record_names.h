#pragma once
// The names of BIFF8 record types, as the file format documentation calls them.

#include <cstdint>
#include <string_view>

namespace kalo::xlstool {

// "" for an id this table does not know.
std::string_view RecordName(std::uint16_t id);

}  // namespace kalo::xlstool

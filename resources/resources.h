#pragma once
// Data compiled into the program and found by name, as resources of the program's own module.
//
//   "EMPTYWORKBOOK"  an empty workbook: a compound file of 13,824 bytes whose "Workbook" stream holds
//                    one empty worksheet "Sheet1", next to the two standard property-set streams.

#include <cstdint>
#include <span>
#include <string_view>

namespace kalo::resources {

// The bytes of the resource of that name (compared without regard to ASCII case); an empty span when
// there is none. The bytes live as long as the program.
std::span<const std::uint8_t> FindResource(std::string_view name);

}  // namespace kalo::resources

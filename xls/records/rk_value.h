#pragma once
// RK values: the 32-bit packed numbers of RK and MULRK cells. Bit 0 set means the value was
// multiplied by 100 before packing; bit 1 set means bits 2..31 hold a signed integer, otherwise
// they are the high 30 bits of an IEEE 754 double whose low 34 bits are zero.

#include <cstdint>

namespace kalo::xls {

// The RK form of aValue; false when no RK holds it exactly. The float form is tried before the
// integer form, first unscaled and then times 100, so 3 packs as 0x40080000 and 0.01 as 0x3FF00001.
bool EncodeRK(double aValue, std::uint32_t& aRK);

double DecodeRK(std::uint32_t rk);

}  // namespace kalo::xls

#pragma once
// RK values: the 32-bit packed numbers of RK and MULRK cells. Bit 0 set means the value was
// multiplied by 100 before packing; bit 1 set means bits 2..31 hold a signed integer, otherwise
// they are the high 30 bits of an IEEE 754 double whose low 34 bits are zero.

#include <bit>
#include <cstdint>

namespace kalo::xls {

namespace rk_detail {

// The RK of d (already multiplied), bit 0 left for the caller; false when d fits neither form.
inline bool Pack(double d, std::uint32_t& aRK) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    if ((bits & 0x3'FFFF'FFFFull) == 0) {
        aRK = static_cast<std::uint32_t>(bits >> 32);
        return true;
    }
    if (d >= -536870912.0 && d <= 536870911.0) {
        const auto whole = static_cast<std::int32_t>(d);
        if (static_cast<double>(whole) == d) {
            aRK = static_cast<std::uint32_t>(whole) * 4u + 2u;
            return true;
        }
    }
    return false;
}

}  // namespace rk_detail

// The RK form of aValue; false when no RK holds it exactly. The float form is tried before the
// integer form, first unscaled and then times 100, so 3 packs as 0x40080000 and 0.01 as 0x3FF00001.
// Inline: every number a sheet is given passes here.
inline bool EncodeRK(double aValue, std::uint32_t& aRK) {
    if (rk_detail::Pack(aValue, aRK)) return true;
    // The reader divides by 100 again: a product that overflowed (to infinity) or was rounded would
    // come back as another number.
    const double scaled = aValue * 100.0;
    if (scaled / 100.0 != aValue || !rk_detail::Pack(scaled, aRK)) return false;
    aRK |= 1u;
    return true;
}

// The number an RK holds. Inline: every number a sheet's cells are read for passes here.
inline double DecodeRK(std::uint32_t rk) {
    const double value = (rk & 2u) ? static_cast<double>(static_cast<std::int32_t>(rk) >> 2)
                                   : std::bit_cast<double>(static_cast<std::uint64_t>(rk & ~3u) << 32);
    return (rk & 1u) ? value / 100.0 : value;
}

}  // namespace kalo::xls

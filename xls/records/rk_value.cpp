#include "xls/records/rk_value.h"

#include <bit>

namespace kalo::xls {
namespace {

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

}  // namespace

bool EncodeRK(double aValue, std::uint32_t& aRK) {
    if (Pack(aValue, aRK)) return true;
    if (!Pack(aValue * 100.0, aRK)) return false;
    aRK |= 1u;
    return true;
}

double DecodeRK(std::uint32_t rk) {
    double value;
    if (rk & 2u) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        value = std::bit_cast<double>(static_cast<std::uint64_t>(rk & ~3u) << 32);
    }
    return (rk & 1u) ? value / 100.0 : value;
}

}  // namespace kalo::xls

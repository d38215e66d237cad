#include "xls/records/rk_value.h"

#include <bit>

namespace kalo::xls {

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

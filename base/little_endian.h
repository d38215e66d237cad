/*
 * Wider and signed forms are built on the narrower unsigned ones, and each put mirrors its get, so
 * a value stored and read back at one offset keeps its bits. Byte order is settled only in the u16
 * and u32 functions, put_u64, and the order in which get_u64 joins its halves. Offsets count
 * bytes, and no state is kept.
 */
#pragma once
// Little-endian field access at fixed offsets of a byte buffer. Callers check bounds first;
// these helpers only assemble and split the bytes, so they never depend on host byte order
// or on the alignment of the buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kalo {

inline std::uint16_t get_u16(const std::uint8_t* data, std::size_t offset) {
    // Both bytes promote to int, so the shift cannot overflow: 34 12 gives 0x1234.
    return static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
}

inline std::uint32_t get_u32(const std::uint8_t* data, std::size_t offset) {
    // Each byte is widened before its shift; as a promoted int, 0x80 shifted by 24 would run into
    // the sign bit.
    return static_cast<std::uint32_t>(data[offset]) | (static_cast<std::uint32_t>(data[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(data[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(data[offset + 3]) << 24);
}

inline std::uint64_t get_u64(const std::uint8_t* data, std::size_t offset) {
    // The low half comes first, and the high half must be widened before a shift by 32, which is
    // undefined on a 32-bit value.
    return static_cast<std::uint64_t>(get_u32(data, offset)) |
           (static_cast<std::uint64_t>(get_u32(data, offset + 4)) << 32);
}

inline std::int16_t get_i16(const std::uint8_t* data, std::size_t offset) {
    return static_cast<std::int16_t>(get_u16(data, offset));
}

inline std::int32_t get_i32(const std::uint8_t* data, std::size_t offset) {
    return static_cast<std::int32_t>(get_u32(data, offset));
}

inline double get_f64(const std::uint8_t* data, std::size_t offset) {
    const std::uint64_t bits = get_u64(data, offset);
    double value;
    // Copies the bit pattern; a cast would convert the number instead, and 0x3FF0000000000000 has
    // to read as 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void put_u16(std::uint8_t* data, std::size_t offset, std::uint16_t value) {
    data[offset] = static_cast<std::uint8_t>(value);
    data[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void put_u32(std::uint8_t* data, std::size_t offset, std::uint32_t value) {
    // The lowest byte goes first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void put_u64(std::uint8_t* data, std::size_t offset, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) data[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void put_i16(std::uint8_t* data, std::size_t offset, std::int16_t value) {
    put_u16(data, offset, static_cast<std::uint16_t>(value));
}

inline void put_i32(std::uint8_t* data, std::size_t offset, std::int32_t value) {
    put_u32(data, offset, static_cast<std::uint32_t>(value));
}

inline void put_f64(std::uint8_t* data, std::size_t offset, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put_u64(data, offset, bits);
}

}  // namespace kalo

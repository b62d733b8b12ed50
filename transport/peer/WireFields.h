// Fixed-width fields of the peer's own messages: 16- and 32-bit numbers are
// little-endian; a binary IPv4 address keeps its in-memory (network) byte
// order, so its four bytes on the wire read a.b.c.d.
#pragma once

#include <cstdint>
#include <cstring>

namespace VNT {
namespace wire {

inline void putU32(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[i] = std::uint8_t(v >> (8 * i));
}
inline std::uint32_t getU32(const std::uint8_t* in) {
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 | std::uint32_t(in[3]) << 24;
}
inline void putU16(std::uint8_t* out, std::uint16_t v) {
    out[0] = std::uint8_t(v);
    out[1] = std::uint8_t(v >> 8);
}
inline std::uint16_t getU16(const std::uint8_t* in) { return std::uint16_t(in[0] | in[1] << 8); }
inline void putAddress(std::uint8_t* out, std::uint32_t binaryAddress) { std::memcpy(out, &binaryAddress, 4); }
inline std::uint32_t getAddress(const std::uint8_t* in) {
    std::uint32_t a;
    std::memcpy(&a, in, 4);
    return a;
}

}  // namespace wire
}  // namespace VNT

// Pixel arithmetic shared by the drawing code: colour conversion, the 256
// ternary raster operations and the 16 binary mix modes on 32-bit words.
//
// Alpha: an operation that reads a source works on all 32 bits, so copies
// keep the source's alpha byte; every other operation (pens, brushes,
// pattern and destination raster operations, text) stores its result with
// the alpha byte 0, as GDI leaves 32-bit DIBs.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>

namespace win {
namespace raster {

constexpr std::uint32_t rgbMask = 0x00FFFFFF;

inline std::uint32_t pixelOf(COLORREF c) {
    return (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF colorOf(std::uint32_t p) { return RGB(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)); }

// The monochrome word a colour becomes on a monochrome surface: white when
// it is nearer white than black.
inline std::uint32_t monoOf(COLORREF c) {
    const int lum = GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11;
    return lum >= 12750 ? rgbMask : 0;
}

// Bit i of a ternary code is the result for pattern bit (i & 4), source
// bit (i & 2) and destination bit (i & 1): SRCCOPY's 0xCC is the source.
inline std::uint32_t rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    switch (code) {
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x55: return ~d;
    case 0x33: return ~s;
    case 0x5A: return p ^ d;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0xC0: return p & s;
    case 0xBB: return ~s | d;
    case 0x44: return s & ~d;
    case 0x11: return ~(s | d);
    case 0xB8: return (p & ~s) | (s & d);
    case 0xE2: return (d & ~s) | (p & s);
    default: break;
    }
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if ((code >> i) & 1)
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

inline bool usesSource(std::uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
inline bool usesPattern(std::uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }
inline bool usesDestination(std::uint8_t code) { return ((code >> 1) & 0x55) != (code & 0x55); }

// The ternary code of a binary mix mode (R2_BLACK 1 ... R2_WHITE 16): bit
// (pen << 1 | dest) of mode - 1 is the result.
inline std::uint8_t rop3OfMix(int mode) {
    const int m = (mode - 1) & 15;
    std::uint8_t code = 0;
    for (int i = 0; i < 8; ++i) {
        const int p = (i >> 2) & 1, d = i & 1;
        if ((m >> ((p << 1) | d)) & 1)
            code |= std::uint8_t(1u << i);
    }
    return code;
}

}  // namespace raster
}  // namespace win

// A ternary raster operation applied along a run of pixels, with the
// operation chosen once per run instead of once per pixel: the common codes
// become plain loops the compiler can vectorise; the others take the
// general formula of raster::rop3. Pattern and source come either as one
// value for the whole run (Constant) or as a row of words (Row).
#pragma once

#include "platform/gdi/drawing/Raster.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace win {
namespace raster {

struct Constant {
    std::uint32_t value = 0;
    std::uint32_t operator[](int) const { return value; }
};

struct Row {
    const std::uint32_t* words = nullptr;
    std::uint32_t operator[](int i) const { return words[i]; }
};

template <class P, class S, class F>
inline void eachPixel(std::uint32_t* d, P p, S s, int n, std::uint32_t mask, F f) {
    for (int i = 0; i < n; ++i)
        d[i] = f(p[i], s[i], d[i]) & mask;
}

// d[i] = rop(code, p[i], s[i], d[i]) & mask for i in [0, n). The source row
// may not overlap the destination run unless it is the destination itself.
template <class P, class S>
void ropSpan(std::uint8_t code, std::uint32_t* d, P p, S s, int n, std::uint32_t mask) {
    using W = std::uint32_t;
    switch (code) {
    case 0x00: eachPixel(d, p, s, n, mask, [](W, W, W) { return W(0); }); return;
    case 0xFF: eachPixel(d, p, s, n, mask, [](W, W, W) { return ~W(0); }); return;
    case 0xCC: eachPixel(d, p, s, n, mask, [](W, W sv, W) { return sv; }); return;
    case 0xF0: eachPixel(d, p, s, n, mask, [](W pv, W, W) { return pv; }); return;
    case 0xAA: eachPixel(d, p, s, n, mask, [](W, W, W dv) { return dv; }); return;
    case 0x55: eachPixel(d, p, s, n, mask, [](W, W, W dv) { return ~dv; }); return;
    case 0x33: eachPixel(d, p, s, n, mask, [](W, W sv, W) { return ~sv; }); return;
    case 0x5A: eachPixel(d, p, s, n, mask, [](W pv, W, W dv) { return pv ^ dv; }); return;
    case 0x66: eachPixel(d, p, s, n, mask, [](W, W sv, W dv) { return sv ^ dv; }); return;
    case 0x88: eachPixel(d, p, s, n, mask, [](W, W sv, W dv) { return sv & dv; }); return;
    case 0xEE: eachPixel(d, p, s, n, mask, [](W, W sv, W dv) { return sv | dv; }); return;
    case 0xC0: eachPixel(d, p, s, n, mask, [](W pv, W sv, W) { return pv & sv; }); return;
    case 0xBB: eachPixel(d, p, s, n, mask, [](W, W sv, W dv) { return ~sv | dv; }); return;
    case 0x44: eachPixel(d, p, s, n, mask, [](W, W sv, W dv) { return sv & ~dv; }); return;
    case 0x11: eachPixel(d, p, s, n, mask, [](W, W sv, W dv) { return ~(sv | dv); }); return;
    case 0x22: eachPixel(d, p, s, n, mask, [](W, W sv, W dv) { return ~sv & dv; }); return;
    case 0x99: eachPixel(d, p, s, n, mask, [](W, W sv, W dv) { return ~(sv ^ dv); }); return;
    case 0xB8: eachPixel(d, p, s, n, mask, [](W pv, W sv, W dv) { return (pv & ~sv) | (sv & dv); }); return;
    case 0xE2: eachPixel(d, p, s, n, mask, [](W pv, W sv, W dv) { return (dv & ~sv) | (pv & sv); }); return;
    case 0xFB: eachPixel(d, p, s, n, mask, [](W pv, W sv, W dv) { return pv | ~sv | dv; }); return;
    case 0xA0: eachPixel(d, p, s, n, mask, [](W pv, W, W dv) { return pv & dv; }); return;
    case 0xFA: eachPixel(d, p, s, n, mask, [](W pv, W, W dv) { return pv | dv; }); return;
    default: break;
    }
    for (int i = 0; i < n; ++i)
        d[i] = rop3(code, p[i], s[i], d[i]) & mask;
}

// The rows of a patterned brush laid out so that a run starting at any
// device x reads its pattern words as one contiguous row: each row holds
// the brush row repeated from phase 0 for the run's length plus one period.
class PatternRows {
public:
    // `pixels` is width x height words; runs are at most `longest` long.
    PatternRows(const std::uint32_t* pixels, int width, int height, int originX, int originY, int longest)
        : width_(width), height_(height), originX_(originX), originY_(originY), length_(std::max(0, longest) + width) {
        rows_.resize(std::size_t(length_) * std::size_t(height));
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < length_; ++i)
                rows_[std::size_t(y) * std::size_t(length_) + std::size_t(i)] =
                    pixels[std::size_t(y) * std::size_t(width) + std::size_t(i % width)];
    }

    // The pattern words of the run that starts at device point (x, y).
    const std::uint32_t* at(int x, int y) const {
        int px = (x - originX_) % width_;
        int py = (y - originY_) % height_;
        if (px < 0)
            px += width_;
        if (py < 0)
            py += height_;
        return &rows_[std::size_t(py) * std::size_t(length_) + std::size_t(px)];
    }

private:
    int width_, height_, originX_, originY_, length_;
    std::vector<std::uint32_t> rows_;
};

}  // namespace raster
}  // namespace win

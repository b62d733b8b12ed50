#include "platform/gdi/drawing/Blits.h"

#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/drawing/Raster.h"

#include <algorithm>
#include <vector>

namespace win {

namespace {

// The source rectangle as a block of pixels already converted for the
// destination surface: width x height words, row by row.
struct Block {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Reads source device rectangle (sx, sy, w, h), which must lie inside the
// source surface; false otherwise.
bool readBlock(const DeviceContext& src, const DeviceContext& dst, int sx, int sy, int w, int h, Block& out) {
    const Surface& s = src.surface;
    const int x0 = sx + src.surfaceOrigin.x, y0 = sy + src.surfaceOrigin.y;
    if (w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || x0 + w > s.width || y0 + h > s.height) return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(std::size_t(w) * std::size_t(h));
    const bool toColor = s.monochrome && !dst.surface.monochrome;
    const bool toMono = !s.monochrome && dst.surface.monochrome;
    const std::uint32_t one = raster::pixelOf(dst.state.bkColor), zero = raster::pixelOf(dst.state.textColor);
    const std::uint32_t key = raster::pixelOf(src.state.bkColor);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = s.row(y0 + y) + x0;
        std::uint32_t* o = &out.pixels[std::size_t(y) * std::size_t(w)];
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = row[x];
            o[x] = toColor ? (v ? one : zero) : toMono ? ((v & raster::rgbMask) == key ? raster::rgbMask : 0u) : v;
        }
    }
    return true;
}

// Limits a same-size transfer to the source surface, moving the
// destination with it.
bool limitToSource(const DeviceContext& src, int& x, int& y, int& w, int& h, int& sx, int& sy) {
    const int left = -src.surfaceOrigin.x, top = -src.surfaceOrigin.y;
    const int right = left + src.surface.width, bottom = top + src.surface.height;
    if (sx < left) { x += left - sx; w -= left - sx; sx = left; }
    if (sy < top) { y += top - sy; h -= top - sy; sy = top; }
    if (sx + w > right) w = right - sx;
    if (sy + h > bottom) h = bottom - sy;
    return w > 0 && h > 0;
}

void applyBlock(DeviceContext& dst, int x, int y, const Block& block, std::uint8_t code) {
    const bool pattern = raster::usesPattern(code);
    const Pattern pat = pattern ? dst.brushPattern(dst.brush()) : Pattern{};
    if (pattern && pat.none) return;
    for (int by = 0; by < block.height; ++by) {
        dst.spans(y + by, x, x + block.width, [&](std::uint32_t* row, int a, int b, int yy) {
            const std::uint32_t* s = &block.pixels[std::size_t(by) * std::size_t(block.width)] - x;
            if (code == 0xCC) {
                std::copy(s + a, s + b, row + a);
                return;
            }
            for (int px = a; px < b; ++px) row[px] = raster::rop3(code, pat.at(px, yy), s[px], row[px]);
        });
    }
}

// Maps destination index i of |dn| to a source index of |sn|, mirrored when
// the signs differ.
int mapIndex(int i, int dn, int sn) {
    const int ad = std::abs(dn), as = std::abs(sn);
    int k = int((2ll * i + 1) * as / (2ll * ad));
    if ((dn < 0) != (sn < 0)) k = as - 1 - k;
    return k;
}

// The part of a destination rectangle (device x, y and its size) that the
// clip lets through, relative to the rectangle; empty when none.
RECT visiblePart(const DeviceContext& dst, int x, int y, int width, int height) {
    const RECT& c = dst.clipBounds();
    RECT r{std::max(0, c.left - x), std::max(0, c.top - y), std::min(width, c.right - x), std::min(height, c.bottom - y)};
    if (r.right <= r.left || r.bottom <= r.top) r = RECT{};
    return r;
}

// Builds the block of a scaled transfer for the part `window` of the
// |w| x |h| destination (only what can be seen is computed).
bool scaledBlock(const DeviceContext& src, const DeviceContext& dst, int sx, int sy, int sw, int sh, int w, int h,
                 const RECT& window, int mode, Block& out) {
    if (w == sw && h == sh && w > 0 && h > 0) {
        // Same size: the source must lie inside its surface; only the
        // visible part is read.
        const int x0 = sx + src.surfaceOrigin.x, y0 = sy + src.surfaceOrigin.y;
        if (x0 < 0 || y0 < 0 || x0 + w > src.surface.width || y0 + h > src.surface.height) return false;
        if (window.right <= window.left) {
            out = Block{};
            return true;
        }
        return readBlock(src, dst, sx + window.left, sy + window.top, window.right - window.left,
                         window.bottom - window.top, out);
    }
    Block source;
    const int left = sw < 0 ? sx + sw : sx, top = sh < 0 ? sy + sh : sy;
    if (!readBlock(src, dst, left, top, std::abs(sw), std::abs(sh), source)) return false;
    const int bw = window.right - window.left, bh = window.bottom - window.top;
    out.width = bw;
    out.height = bh;
    out.pixels.assign(std::size_t(bw) * std::size_t(bh), 0);
    const int aw = std::abs(w), ah = std::abs(h);
    // Shrinking combines the source pixels that fall on one pixel by the
    // stretch mode: AND (BLACKONWHITE), OR (WHITEONBLACK), their average
    // (HALFTONE); COLORONCOLOR keeps one of them.
    const bool shrink = mode != COLORONCOLOR && (source.width > aw || source.height > ah);
    for (int y = window.top; y < window.bottom; ++y)
        for (int x = window.left; x < window.right; ++x) {
            std::uint32_t v;
            if (!shrink) {
                v = source.at(mapIndex(x, w, sw), mapIndex(y, h, sh));
            } else {
                // The box of source pixels that falls on this pixel.
                auto range = [](int i, int dn, int sn, int& a, int& b) {
                    const int ad = std::abs(dn), as = std::abs(sn);
                    a = int(std::int64_t(i) * as / ad);
                    b = std::max(a + 1, int(std::int64_t(i + 1) * as / ad));
                    if ((dn < 0) != (sn < 0)) {
                        const int t = as - b;
                        b = as - a;
                        a = t;
                    }
                };
                int xa, xb, ya, yb;
                range(x, w, sw, xa, xb);
                range(y, h, sh, ya, yb);
                if (mode == BLACKONWHITE || mode == WHITEONBLACK) {
                    v = mode == BLACKONWHITE ? ~0u : 0u;
                    for (int yy = ya; yy < yb; ++yy)
                        for (int xx = xa; xx < xb; ++xx) v = mode == BLACKONWHITE ? v & source.at(xx, yy) : v | source.at(xx, yy);
                } else {
                    std::uint64_t sum[4] = {0, 0, 0, 0};
                    for (int yy = ya; yy < yb; ++yy)
                        for (int xx = xa; xx < xb; ++xx) {
                            const std::uint32_t p = source.at(xx, yy);
                            for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xff;
                        }
                    const std::uint64_t n = std::uint64_t(xb - xa) * std::uint64_t(yb - ya);
                    v = 0;
                    for (int c = 0; c < 4; ++c) v |= std::uint32_t((sum[c] + n / 2) / n) << (8 * c);
                }
            }
            out.pixels[std::size_t(y - window.top) * std::size_t(bw) + std::size_t(x - window.left)] = v;
        }
    return true;
}

template <class... T>
void clampAll(T&... values) {
    ((values = DeviceContext::clampCoordinate(values)), ...);
}

}  // namespace

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    clampAll(x, y, width, height, sx, sy);
    DeviceContext* dst = dcOf(destination);
    const auto code = std::uint8_t((rop >> 16) & 0xff);
    if (!dst) return FALSE;
    if (!raster::usesSource(code)) return PatBlt(destination, x, y, width, height, DWORD(code) << 16);
    DeviceContext* src = dcOf(source);
    if (!src) return FALSE;
    if (width < 0 || height < 0) return StretchBlt(destination, x, y, width, height, source, sx, sy, width, height, rop);
    POINT d = dst->toDevice(x, y);
    POINT s = src->toDevice(sx, sy);
    int w = width, h = height;
    if (!limitToSource(*src, d.x, d.y, w, h, s.x, s.y)) return TRUE;
    Block block;
    if (!readBlock(*src, *dst, s.x, s.y, w, h, block)) return FALSE;
    applyBlock(*dst, d.x, d.y, block, code);
    return TRUE;
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop) {
    clampAll(x, y, width, height, sx, sy);
    clampAll(sw, sh);
    DeviceContext* dst = dcOf(destination);
    DeviceContext* src = dcOf(source);
    const auto code = std::uint8_t((rop >> 16) & 0xff);
    if (!dst) return FALSE;
    if (!raster::usesSource(code)) return PatBlt(destination, x, y, width, height, DWORD(code) << 16);
    if (!src || width == 0 || height == 0 || sw == 0 || sh == 0) return FALSE;
    if (width == sw && height == sh && width > 0 && height > 0)
        return BitBlt(destination, x, y, width, height, source, sx, sy, rop);
    const POINT s = src->toDevice(sx, sy);
    const POINT d = dst->toDevice(width < 0 ? x + width : x, height < 0 ? y + height : y);
    const RECT part = visiblePart(*dst, d.x, d.y, std::abs(width), std::abs(height));
    Block block;
    if (!scaledBlock(*src, *dst, s.x, s.y, sw, sh, width, height, part, dst->state.stretchMode, block))
        return FALSE;
    applyBlock(*dst, d.x + part.left, d.y + part.top, block, code);
    return TRUE;
}

BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend) {
    clampAll(x, y, width, height, sx, sy);
    clampAll(sw, sh);
    DeviceContext* dst = dcOf(destination);
    DeviceContext* src = dcOf(source);
    if (!dst || !src || blend.BlendOp != AC_SRC_OVER || width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return FALSE;
    if (dst->surface.monochrome || src->surface.monochrome) return FALSE;
    const POINT s = src->toDevice(sx, sy);
    POINT d = dst->toDevice(x, y);
    const RECT part = visiblePart(*dst, d.x, d.y, width, height);
    Block block;
    if (!scaledBlock(*src, *dst, s.x, s.y, sw, sh, width, height, part, COLORONCOLOR, block)) return FALSE;
    d.x += part.left;
    d.y += part.top;
    const std::uint32_t ca = blend.SourceConstantAlpha;
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    for (int by = 0; by < block.height; ++by) {
        dst->spans(d.y + by, d.x, d.x + block.width, [&](std::uint32_t* row, int a, int b, int) {
            const std::uint32_t* sp = &block.pixels[std::size_t(by) * std::size_t(block.width)] - d.x;
            for (int px = a; px < b; ++px) {
                const std::uint32_t sv = sp[px], dv = row[px];
                std::uint32_t out = 0;
                if (perPixel) {
                    // The constant alpha scales the source first (skipped at 255).
                    std::uint32_t s0 = sv & 0xff, s1 = (sv >> 8) & 0xff, s2 = (sv >> 16) & 0xff, s3 = sv >> 24;
                    if (ca != 255) {
                        s0 = s0 * ca / 255;
                        s1 = s1 * ca / 255;
                        s2 = s2 * ca / 255;
                        s3 = s3 * ca / 255;
                    }
                    const std::uint32_t inv = 255 - s3;
                    const std::uint32_t d0 = std::min<std::uint32_t>(255, s0 + (dv & 0xff) * inv / 255);
                    const std::uint32_t d1 = std::min<std::uint32_t>(255, s1 + ((dv >> 8) & 0xff) * inv / 255);
                    const std::uint32_t d2 = std::min<std::uint32_t>(255, s2 + ((dv >> 16) & 0xff) * inv / 255);
                    const std::uint32_t d3 = std::min<std::uint32_t>(255, s3 + (dv >> 24) * inv / 255);
                    out = d0 | (d1 << 8) | (d2 << 16) | (d3 << 24);
                } else {
                    for (int c = 0; c < 4; ++c) {
                        const std::uint32_t v = (((sv >> (8 * c)) & 0xff) * ca + ((dv >> (8 * c)) & 0xff) * (255 - ca)) / 255;
                        out |= v << (8 * c);
                    }
                }
                row[px] = out;
            }
        });
    }
    return TRUE;
}

BOOL TransparentBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                    UINT transparent) {
    clampAll(x, y, width, height, sx, sy);
    clampAll(sw, sh);
    DeviceContext* dst = dcOf(destination);
    DeviceContext* src = dcOf(source);
    if (!dst || !src || width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return FALSE;
    // The key is compared with the source's own colours.
    const std::uint32_t key = src->surface.monochrome ? raster::monoOf(transparent) : raster::pixelOf(transparent);
    const POINT s = src->toDevice(sx, sy);
    POINT d = dst->toDevice(x, y);
    const RECT part = visiblePart(*dst, d.x, d.y, width, height);
    Block raw;
    DeviceContext& same = *src;  // read without conversion: compare in source colours first
    if (!scaledBlock(*src, same, s.x, s.y, sw, sh, width, height, part, COLORONCOLOR, raw)) return FALSE;
    d.x += part.left;
    d.y += part.top;
    const bool toColor = src->surface.monochrome && !dst->surface.monochrome;
    const bool toMono = !src->surface.monochrome && dst->surface.monochrome;
    const std::uint32_t one = raster::pixelOf(dst->state.bkColor), zero = raster::pixelOf(dst->state.textColor);
    const std::uint32_t srcBk = raster::pixelOf(src->state.bkColor);
    for (int by = 0; by < raw.height; ++by) {
        dst->spans(d.y + by, d.x, d.x + raw.width, [&](std::uint32_t* row, int a, int b, int) {
            const std::uint32_t* sp = &raw.pixels[std::size_t(by) * std::size_t(raw.width)] - d.x;
            for (int px = a; px < b; ++px) {
                const std::uint32_t v = sp[px];
                if ((v & raster::rgbMask) == key) continue;
                row[px] = toColor ? (v ? one : zero) : toMono ? ((v & raster::rgbMask) == srcBk ? raster::rgbMask : 0u) : v;
            }
        });
    }
    return TRUE;
}

}  // namespace win

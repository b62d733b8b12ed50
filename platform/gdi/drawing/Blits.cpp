#include "platform/gdi/drawing/Blits.h"

#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/drawing/Raster.h"
#include "platform/gdi/drawing/RopSpan.h"

#include <algorithm>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

// How a source pixel becomes a destination pixel: monochrome sources take
// the destination's text and background colours, colour sources on a
// monochrome destination compare with the source's background colour.
struct Conversion {
    bool toColor = false;
    bool toMono = false;
    std::uint32_t one = 0, zero = 0, key = 0;

    Conversion(const DeviceContext& src, const DeviceContext& dst)
        : toColor(src.surface.monochrome && !dst.surface.monochrome),
          toMono(!src.surface.monochrome && dst.surface.monochrome),
          one(raster::pixelOf(dst.state.bkColor)),
          zero(raster::pixelOf(dst.state.textColor)),
          key(raster::pixelOf(src.state.bkColor)) {}
    bool identity() const { return !toColor && !toMono; }
    std::uint32_t operator()(std::uint32_t v) const {
        return toColor ? (v ? one : zero) : toMono ? ((v & raster::rgbMask) == key ? raster::rgbMask : 0u) : v;
    }
};

// Reads source device rectangle (sx, sy, w, h), which must lie inside the
// source surface; false otherwise.
bool readBlock(const DeviceContext& src, const DeviceContext& dst, int sx, int sy, int w, int h, Block& out) {
    const Surface& s = src.surface;
    const int x0 = sx + src.surfaceOrigin.x, y0 = sy + src.surfaceOrigin.y;
    if (w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || x0 + w > s.width || y0 + h > s.height)
        return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(std::size_t(w) * std::size_t(h));
    const Conversion convert(src, dst);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = s.row(y0 + y) + x0;
        std::uint32_t* o = &out.pixels[std::size_t(y) * std::size_t(w)];
        if (convert.identity())
            std::copy(row, row + w, o);
        else
            for (int x = 0; x < w; ++x)
                o[x] = convert(row[x]);
    }
    return true;
}

// Limits a same-size transfer to the source surface, moving the
// destination with it.
bool limitToSource(const DeviceContext& src, int& x, int& y, int& w, int& h, int& sx, int& sy) {
    const int left = -src.surfaceOrigin.x, top = -src.surfaceOrigin.y;
    const int right = left + src.surface.width, bottom = top + src.surface.height;
    if (sx < left) {
        x += left - sx;
        w -= left - sx;
        sx = left;
    }
    if (sy < top) {
        y += top - sy;
        h -= top - sy;
        sy = top;
    }
    if (sx + w > right)
        w = right - sx;
    if (sy + h > bottom)
        h = bottom - sy;
    return w > 0 && h > 0;
}

// Calls f(destination, source, n, device x, device y) for each visible run
// of the w x h destination rectangle at device point (x, y);
// sourceRow(by) gives the source words of row `by` from the rectangle's
// left edge and is asked only for rows that can be seen.
template <class SourceRow, class F>
void forVisibleRuns(DeviceContext& dst, int x, int y, int w, int h, SourceRow&& sourceRow, F&& f) {
    const RECT& clip = dst.clipBounds();
    for (int by = std::max(0, int(clip.top) - y); by < h && y + by < clip.bottom; ++by) {
        const std::uint32_t* s = nullptr;
        dst.spans(y + by, x, x + w, [&](std::uint32_t* row, int a, int b, int yy) {
            if (!s)
                s = sourceRow(by);
            f(row + a, s + (a - x), b - a, a, yy);
        });
    }
}

// Applies `code` to the w x h destination rectangle at device point
// (x, y), clipped, with the source rows of sourceRow.
template <class SourceRow>
void applyRows(DeviceContext& dst, int x, int y, int w, int h, std::uint8_t code, SourceRow&& sourceRow) {
    const bool pattern = raster::usesPattern(code);
    const Pattern pat = pattern ? dst.brushPattern(dst.brush()) : Pattern{};
    if (pattern && pat.none)
        return;
    const RECT& clip = dst.clipBounds();
    const int left = std::max(x, int(clip.left)), right = std::min(x + w, int(clip.right));
    if (left >= right)
        return;
    std::unique_ptr<raster::PatternRows> rows;
    if (pattern && !pat.solid)
        rows = std::make_unique<raster::PatternRows>(pat.pixels.data(), pat.width, pat.height, pat.originX, pat.originY,
                                                     right - left);
    forVisibleRuns(dst, x, y, w, h, sourceRow, [&](std::uint32_t* d, const std::uint32_t* s, int n, int a, int yy) {
        const raster::Row source{s};
        if (!pattern)
            raster::ropSpan(code, d, raster::Constant{}, source, n, ~0u);
        else if (pat.solid)
            raster::ropSpan(code, d, raster::Constant{pat.color}, source, n, ~0u);
        else
            raster::ropSpan(code, d, raster::Row{rows->at(a, yy)}, source, n, ~0u);
    });
}

void applyBlock(DeviceContext& dst, int x, int y, const Block& block, std::uint8_t code) {
    applyRows(dst, x, y, block.width, block.height, code,
              [&](int by) { return &block.pixels[std::size_t(by) * std::size_t(block.width)]; });
}

// Maps destination index i of |dn| to a source index of |sn|, mirrored when
// the signs differ.
int mapIndex(int i, int dn, int sn) {
    const int ad = std::abs(dn), as = std::abs(sn);
    int k = int((2ll * i + 1) * as / (2ll * ad));
    if ((dn < 0) != (sn < 0))
        k = as - 1 - k;
    return k;
}

// The part of a destination rectangle (device x, y and its size) that the
// clip lets through, relative to the rectangle; empty when none.
RECT visiblePart(const DeviceContext& dst, int x, int y, int width, int height) {
    const RECT& c = dst.clipBounds();
    RECT r{std::max(0, c.left - x), std::max(0, c.top - y), std::min(width, c.right - x),
           std::min(height, c.bottom - y)};
    if (r.right <= r.left || r.bottom <= r.top)
        r = RECT{};
    return r;
}

// The source rows of a scaled transfer in which each destination pixel
// takes one source pixel (enlarging, or COLORONCOLOR): column indices are
// worked out once per transfer, and a row is gathered again only when the
// next destination row maps to another source row.
class GatheredRows {
public:
    // The |sw| x |sh| source block at source device (left, top) scaled to
    // the signed w x h destination; rows cover window's columns.
    GatheredRows(const DeviceContext& src, const Conversion& convert, int left, int top, int sw, int sh, int w, int h,
                 const RECT& window)
        : src_(src),
          convert_(convert),
          left_(left + src.surfaceOrigin.x),
          top_(top + src.surfaceOrigin.y),
          sh_(sh),
          h_(h),
          windowTop_(window.top) {
        const int bw = std::max(0, int(window.right - window.left));
        columns_.resize(std::size_t(bw));
        line_.resize(std::size_t(bw));
        for (int i = 0; i < bw; ++i)
            columns_[std::size_t(i)] = mapIndex(int(window.left) + i, w, sw);
    }

    // The words of window row `by`.
    const std::uint32_t* operator()(int by) {
        const int k = mapIndex(windowTop_ + by, h_, sh_);
        if (k != gathered_) {
            const std::uint32_t* row = src_.surface.row(top_ + k) + left_;
            const std::size_t n = columns_.size();
            if (convert_.identity())
                for (std::size_t i = 0; i < n; ++i)
                    line_[i] = row[columns_[i]];
            else
                for (std::size_t i = 0; i < n; ++i)
                    line_[i] = convert_(row[columns_[i]]);
            gathered_ = k;
        }
        return line_.data();
    }

private:
    const DeviceContext& src_;
    Conversion convert_;
    int left_, top_, sh_, h_, windowTop_;
    int gathered_ = -1;
    std::vector<int> columns_;
    std::vector<std::uint32_t> line_;
};

// True when the source rectangle (device left, top, w, h) lies inside its
// surface.
bool insideSource(const DeviceContext& src, int left, int top, int w, int h) {
    const int x0 = left + src.surfaceOrigin.x, y0 = top + src.surfaceOrigin.y;
    return w > 0 && h > 0 && x0 >= 0 && y0 >= 0 && x0 + w <= src.surface.width && y0 + h <= src.surface.height;
}

// Builds the block of a scaled transfer for the part `window` of the
// |w| x |h| destination (only what can be seen is computed).
bool scaledBlock(const DeviceContext& src, const DeviceContext& dst, int sx, int sy, int sw, int sh, int w, int h,
                 const RECT& window, int mode, Block& out) {
    if (w == sw && h == sh && w > 0 && h > 0) {
        // Same size: the source must lie inside its surface; only the
        // visible part is read.
        const int x0 = sx + src.surfaceOrigin.x, y0 = sy + src.surfaceOrigin.y;
        if (x0 < 0 || y0 < 0 || x0 + w > src.surface.width || y0 + h > src.surface.height)
            return false;
        if (window.right <= window.left) {
            out = Block{};
            return true;
        }
        return readBlock(src, dst, sx + window.left, sy + window.top, window.right - window.left,
                         window.bottom - window.top, out);
    }
    Block source;
    const int left = sw < 0 ? sx + sw : sx, top = sh < 0 ? sy + sh : sy;
    if (!readBlock(src, dst, left, top, std::abs(sw), std::abs(sh), source))
        return false;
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
                        for (int xx = xa; xx < xb; ++xx)
                            v = mode == BLACKONWHITE ? v & source.at(xx, yy) : v | source.at(xx, yy);
                } else {
                    std::uint64_t sum[4] = {0, 0, 0, 0};
                    for (int yy = ya; yy < yb; ++yy)
                        for (int xx = xa; xx < xb; ++xx) {
                            const std::uint32_t p = source.at(xx, yy);
                            for (int c = 0; c < 4; ++c)
                                sum[c] += (p >> (8 * c)) & 0xff;
                        }
                    const std::uint64_t n = std::uint64_t(xb - xa) * std::uint64_t(yb - ya);
                    v = 0;
                    for (int c = 0; c < 4; ++c)
                        v |= std::uint32_t((sum[c] + n / 2) / n) << (8 * c);
                }
            }
            out.pixels[std::size_t(y - window.top) * std::size_t(bw) + std::size_t(x - window.left)] = v;
        }
    return true;
}

// Two channels at a time: a word holds channels 0 and 2 (or 1 and 3) in
// 16-bit lanes, 0x00XX00YY, so each pixel costs a few word operations and
// the loops vectorise. Every lane result equals the channel-by-channel
// formula exactly.
constexpr std::uint32_t lanes = 0x00FF00FF;

// Each lane n (n <= 255 * 255) becomes n / 255 rounded down.
inline std::uint32_t div255Lanes(std::uint32_t n) { return ((n + 0x00010001u + ((n >> 8) & lanes)) >> 8) & lanes; }

// Each lane v (v <= 510) becomes min(v, 255).
inline std::uint32_t saturateLanes(std::uint32_t v) {
    const std::uint32_t over = v & 0x01000100u;
    return (v | (over - (over >> 8))) & lanes;
}

// Source over destination with premultiplied source alpha: each channel
// (alpha too) becomes min(255, s + d * (255 - sa) / 255).
void blendPremultiplied(std::uint32_t* d, const std::uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit channels: d * inv fits 16 bits, the
    // division is the same (t + 1 + (t >> 8)) >> 8, and packing saturates
    // the sum at 255.
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
    auto half = [&](__m128i sv, __m128i dv) {
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sv, 0xFF), 0xFF);
        const __m128i t = _mm_mullo_epi16(dv, _mm_sub_epi16(full, alpha));
        const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
        return _mm_add_epi16(sv, q);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i low = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i high = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t sv = s[i], dv = d[i], inv = 255 - (sv >> 24);
        const std::uint32_t even = saturateLanes((sv & lanes) + div255Lanes((dv & lanes) * inv));
        const std::uint32_t odd = saturateLanes(((sv >> 8) & lanes) + div255Lanes(((dv >> 8) & lanes) * inv));
        d[i] = even | (odd << 8);
    }
}

// The same with a constant alpha below 255 scaling the source first.
void blendPremultipliedScaled(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t ca) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t sv = s[i], dv = d[i];
        const std::uint32_t even = div255Lanes((sv & lanes) * ca), odd = div255Lanes(((sv >> 8) & lanes) * ca);
        const std::uint32_t inv = 255 - (odd >> 16);
        d[i] = saturateLanes(even + div255Lanes((dv & lanes) * inv)) |
               (saturateLanes(odd + div255Lanes(((dv >> 8) & lanes) * inv)) << 8);
    }
}

// Constant alpha only: each channel becomes (s * ca + d * (255 - ca)) / 255.
void blendConstant(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t ca) {
    const std::uint32_t ia = 255 - ca;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t sv = s[i], dv = d[i];
        const std::uint32_t even = div255Lanes((sv & lanes) * ca + (dv & lanes) * ia);
        const std::uint32_t odd = div255Lanes(((sv >> 8) & lanes) * ca + ((dv >> 8) & lanes) * ia);
        d[i] = even | (odd << 8);
    }
}

template <class... T>
void clampAll(T&... values) {
    ((values = DeviceContext::clampCoordinate(values)), ...);
}

// A copy onto a printer: the source pixels (mirrored for negative sizes)
// go to the device as one image scaled to the destination rectangle.
// Raster operations other than copies have no meaning on paper.
BOOL blitToTarget(DeviceContext& dst, int x, int y, int width, int height, DeviceContext& src, int sx, int sy, int sw,
                  int sh) {
    if (width == 0 || height == 0 || sw == 0 || sh == 0)
        return FALSE;
    const POINT s = src.toDevice(sx, sy);
    const int left = sw < 0 ? s.x + sw : s.x, top = sh < 0 ? s.y + sh : s.y;
    const int w = std::abs(sw), h = std::abs(sh);
    const Surface& from = src.surface;
    const int ox = src.surfaceOrigin.x, oy = src.surfaceOrigin.y;
    if (!from.valid() || left + ox < 0 || top + oy < 0 || left + ox + w > from.width || top + oy + h > from.height)
        return FALSE;
    const bool flipX = (sw < 0) != (width < 0), flipY = (sh < 0) != (height < 0);
    std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h));
    for (int r = 0; r < h; ++r) {
        const std::uint32_t* row = from.row(top + oy + (flipY ? h - 1 - r : r)) + left + ox;
        std::uint32_t* out = &pixels[std::size_t(r) * std::size_t(w)];
        for (int c = 0; c < w; ++c)
            out[c] = row[flipX ? w - 1 - c : c] & raster::rgbMask;
    }
    const RECT to = dst.toDevice(RECT{width < 0 ? x + width : x, height < 0 ? y + height : y, width < 0 ? x : x + width,
                                      height < 0 ? y : y + height});
    if (dst.clipRects().empty())
        return TRUE;
    dst.target->image(to, pixels.data(), w, h, dst.clipRects());
    return TRUE;
}

// A copy between DCs of which one is mirrored, as device points: both
// rectangles are mirrored where their DC is, and the pixels turn over when
// the two DCs differ in direction (unless the destination preserves
// bitmap orientation). The destination comes positive-sized; the source's
// signs carry the turn-overs.
struct DeviceBlit {
    int x, y, width, height, sx, sy, sw, sh;
};

DeviceBlit deviceBlit(const DeviceContext& dst, const DeviceContext& src, int x, int y, int width, int height, int sx,
                      int sy, int sw, int sh) {
    const auto box = [](const DeviceContext& dc, int left, int top, int w, int h) {
        const std::int64_t l = w < 0 ? std::int64_t(left) + w : left, t = h < 0 ? std::int64_t(top) + h : top;
        return dc.toDevice(RECT{DeviceContext::clampCoordinate(l), DeviceContext::clampCoordinate(t),
                                DeviceContext::clampCoordinate(l + std::abs(w)),
                                DeviceContext::clampCoordinate(t + std::abs(h))});
    };
    const RECT d = box(dst, x, y, width, height), s = box(src, sx, sy, sw, sh);
    bool flipX = (width < 0) != (sw < 0);
    if (dst.mirrored() != src.mirrored() && !(dst.state.layout & LAYOUT_BITMAPORIENTATIONPRESERVED))
        flipX = !flipX;
    const bool flipY = (height < 0) != (sh < 0);
    return DeviceBlit{d.left,
                      d.top,
                      d.right - d.left,
                      d.bottom - d.top,
                      flipX ? s.right : s.left,
                      flipY ? s.bottom : s.top,
                      flipX ? -(s.right - s.left) : s.right - s.left,
                      flipY ? -(s.bottom - s.top) : s.bottom - s.top};
}

// While alive, the DCs map logical points to device points one to one, so
// a copy worked out in device points runs through the plain paths.
class DeviceSpace {
public:
    DeviceSpace(DeviceContext& a, DeviceContext& b) : a_(a), b_(b), sa_(a.state), sb_(b.state) {
        plain(a_);
        plain(b_);
    }
    ~DeviceSpace() {
        restore(b_, sb_);
        restore(a_, sa_);
    }
    DeviceSpace(const DeviceSpace&) = delete;
    DeviceSpace& operator=(const DeviceSpace&) = delete;

private:
    static void plain(DeviceContext& dc) {
        dc.state.mapMode = 1;
        dc.state.windowOrg = POINT{0, 0};
        dc.state.viewportOrg = POINT{0, 0};
        dc.state.layout = 0;
    }
    static void restore(DeviceContext& dc, const DeviceContext::State& s) {
        dc.state.mapMode = s.mapMode;
        dc.state.windowOrg = s.windowOrg;
        dc.state.viewportOrg = s.viewportOrg;
        dc.state.layout = s.layout;
    }
    DeviceContext& a_;
    DeviceContext& b_;
    DeviceContext::State sa_, sb_;
};

bool eitherMirrored(const DeviceContext* a, const DeviceContext* b) {
    return (a && a->mirrored()) || (b && b->mirrored());
}

}  // namespace

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    clampAll(x, y, width, height, sx, sy);
    DeviceContext* dst = dcOf(destination);
    const auto code = std::uint8_t((rop >> 16) & 0xff);
    if (!dst)
        return FALSE;
    if (!raster::usesSource(code))
        return PatBlt(destination, x, y, width, height, DWORD(code) << 16);
    DeviceContext* src = dcOf(source);
    if (!src)
        return FALSE;
    if (dst->target)
        return blitToTarget(*dst, x, y, width, height, *src, sx, sy, width, height);
    if (eitherMirrored(dst, src)) {
        const DeviceBlit b = deviceBlit(*dst, *src, x, y, width, height, sx, sy, width, height);
        DeviceSpace plain(*dst, *src);
        return StretchBlt(destination, b.x, b.y, b.width, b.height, source, b.sx, b.sy, b.sw, b.sh, rop);
    }
    if (width < 0 || height < 0)
        return StretchBlt(destination, x, y, width, height, source, sx, sy, width, height, rop);
    POINT d = dst->toDevice(x, y);
    POINT s = src->toDevice(sx, sy);
    int w = width, h = height;
    if (!limitToSource(*src, d.x, d.y, w, h, s.x, s.y))
        return TRUE;
    // The source is read in place unless it needs converting or shares its
    // pixels with the destination (an overlapping copy onto itself must
    // read the source as it was before the copy).
    if (Conversion(*src, *dst).identity() && src->surface.top != dst->surface.top) {
        if (!insideSource(*src, s.x, s.y, w, h))
            return FALSE;
        const Surface& from = src->surface;
        const int x0 = s.x + src->surfaceOrigin.x, y0 = s.y + src->surfaceOrigin.y;
        applyRows(*dst, d.x, d.y, w, h, code,
                  [&](int by) { return static_cast<const std::uint32_t*>(from.row(y0 + by) + x0); });
        return TRUE;
    }
    Block block;
    if (!readBlock(*src, *dst, s.x, s.y, w, h, block))
        return FALSE;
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
    if (!dst)
        return FALSE;
    if (!raster::usesSource(code))
        return PatBlt(destination, x, y, width, height, DWORD(code) << 16);
    if (!src || width == 0 || height == 0 || sw == 0 || sh == 0)
        return FALSE;
    if (dst->target)
        return blitToTarget(*dst, x, y, width, height, *src, sx, sy, sw, sh);
    if (eitherMirrored(dst, src)) {
        const DeviceBlit b = deviceBlit(*dst, *src, x, y, width, height, sx, sy, sw, sh);
        DeviceSpace plain(*dst, *src);
        return StretchBlt(destination, b.x, b.y, b.width, b.height, source, b.sx, b.sy, b.sw, b.sh, rop);
    }
    if (width == sw && height == sh && width > 0 && height > 0)
        return BitBlt(destination, x, y, width, height, source, sx, sy, rop);
    const POINT s = src->toDevice(sx, sy);
    const POINT d = dst->toDevice(width < 0 ? x + width : x, height < 0 ? y + height : y);
    const RECT part = visiblePart(*dst, d.x, d.y, std::abs(width), std::abs(height));
    const int mode = dst->state.stretchMode;
    const bool enlarging = std::abs(sw) <= std::abs(width) && std::abs(sh) <= std::abs(height);
    if ((mode == COLORONCOLOR || enlarging) && src->surface.top != dst->surface.top) {
        // One source pixel per destination pixel.
        const int left = sw < 0 ? s.x + sw : s.x, top = sh < 0 ? s.y + sh : s.y;
        if (!insideSource(*src, left, top, std::abs(sw), std::abs(sh)))
            return FALSE;
        GatheredRows rows(*src, Conversion(*src, *dst), left, top, sw, sh, width, height, part);
        applyRows(*dst, d.x + part.left, d.y + part.top, part.right - part.left, part.bottom - part.top, code, rows);
        return TRUE;
    }
    Block block;
    if (!scaledBlock(*src, *dst, s.x, s.y, sw, sh, width, height, part, mode, block))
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
    if (!dst || !src || blend.BlendOp != AC_SRC_OVER || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return FALSE;
    if (dst->surface.monochrome || src->surface.monochrome)
        return FALSE;
    if (eitherMirrored(dst, src)) {
        // The boxes are mirrored; blended pixels keep their orientation.
        const DeviceBlit b = deviceBlit(*dst, *src, x, y, width, height, sx, sy, sw, sh);
        DeviceSpace plain(*dst, *src);
        return AlphaBlend(destination, b.x, b.y, b.width, b.height, source, b.sw < 0 ? b.sx + b.sw : b.sx,
                          b.sh < 0 ? b.sy + b.sh : b.sy, std::abs(b.sw), std::abs(b.sh), blend);
    }
    const POINT s = src->toDevice(sx, sy);
    POINT d = dst->toDevice(x, y);
    const RECT part = visiblePart(*dst, d.x, d.y, width, height);
    if (!insideSource(*src, s.x, s.y, sw, sh))
        return FALSE;
    const int bw = part.right - part.left, bh = part.bottom - part.top;
    d.x += part.left;
    d.y += part.top;
    const std::uint32_t ca = blend.SourceConstantAlpha;
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    auto blendRun = [&](std::uint32_t* row, const std::uint32_t* sp, int n, int, int) {
        if (perPixel && ca == 255)
            blendPremultiplied(row, sp, n);
        else if (perPixel)
            blendPremultipliedScaled(row, sp, n, ca);
        else
            blendConstant(row, sp, n, ca);
    };
    if (src->surface.top == dst->surface.top) {
        // Onto its own pixels: the source is read whole before any is written.
        Block block;
        if (!scaledBlock(*src, *dst, s.x, s.y, sw, sh, width, height, part, COLORONCOLOR, block))
            return FALSE;
        forVisibleRuns(
            *dst, d.x, d.y, bw, bh, [&](int by) { return &block.pixels[std::size_t(by) * std::size_t(block.width)]; },
            blendRun);
    } else if (width == sw && height == sh) {
        const Surface& from = src->surface;
        const int x0 = s.x + part.left + src->surfaceOrigin.x, y0 = s.y + part.top + src->surfaceOrigin.y;
        forVisibleRuns(
            *dst, d.x, d.y, bw, bh, [&](int by) { return static_cast<const std::uint32_t*>(from.row(y0 + by) + x0); },
            blendRun);
    } else {
        GatheredRows rows(*src, Conversion(*src, *dst), s.x, s.y, sw, sh, width, height, part);
        forVisibleRuns(*dst, d.x, d.y, bw, bh, rows, blendRun);
    }
    return TRUE;
}

BOOL TransparentBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                    UINT transparent) {
    clampAll(x, y, width, height, sx, sy);
    clampAll(sw, sh);
    DeviceContext* dst = dcOf(destination);
    DeviceContext* src = dcOf(source);
    if (!dst || !src || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return FALSE;
    // The key is compared with the source's own colours.
    const std::uint32_t key = src->surface.monochrome ? raster::monoOf(transparent) : raster::pixelOf(transparent);
    if (eitherMirrored(dst, src)) {
        const DeviceBlit b = deviceBlit(*dst, *src, x, y, width, height, sx, sy, sw, sh);
        DeviceSpace plain(*dst, *src);
        return TransparentBlt(destination, b.x, b.y, b.width, b.height, source, b.sw < 0 ? b.sx + b.sw : b.sx,
                              b.sh < 0 ? b.sy + b.sh : b.sy, std::abs(b.sw), std::abs(b.sh), transparent);
    }
    const POINT s = src->toDevice(sx, sy);
    POINT d = dst->toDevice(x, y);
    const RECT part = visiblePart(*dst, d.x, d.y, width, height);
    Block raw;
    DeviceContext& same = *src;  // read without conversion: compare in source colours first
    if (!scaledBlock(*src, same, s.x, s.y, sw, sh, width, height, part, COLORONCOLOR, raw))
        return FALSE;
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
                if ((v & raster::rgbMask) == key)
                    continue;
                row[px] = toColor  ? (v ? one : zero)
                          : toMono ? ((v & raster::rgbMask) == srcBk ? raster::rgbMask : 0u)
                                   : v;
            }
        });
    }
    return TRUE;
}

}  // namespace win

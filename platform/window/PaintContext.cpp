#include "platform/window/PaintContext.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace win {

namespace {

// Logical coordinates far outside any buffer are pulled in before they are
// offset, so that no arithmetic on them overflows.
constexpr int kFar = 1 << 28;
int bound(int v) { return std::clamp(v, -kFar, kFar); }
RECT bound(const RECT& r) { return RECT{bound(r.left), bound(r.top), bound(r.right), bound(r.bottom)}; }

}  // namespace

PaintContext::PaintContext(PixelBuffer* surface, POINT origin, BandRegion clip, HWND window)
    : surface_(surface), origin_(origin), clip_(std::move(clip)), window_(window)
{
    if (surface_)
        clip_.intersect(surface_->bounds());
}

void PaintContext::fillSolid(const RECT& rect, COLORREF color)
{
    if (!surface_)
        return;
    BandRegion area(offsetRect(bound(rect), origin_.x, origin_.y));
    area.intersect(clip_);
    const std::uint32_t value = pixelFromColor(color);
    for (const RECT& r : area.rects())
        surface_->fill(r, value);
}

void PaintContext::copyFrom(int x, int y, int width, int height, const PaintContext& source, int sx, int sy)
{
    if (!surface_ || !source.surface_ || width <= 0 || height <= 0)
        return;
    x = bound(x);
    y = bound(y);
    sx = bound(sx);
    sy = bound(sy);
    width = std::min(width, kFar);
    height = std::min(height, kFar);
    // Destination pixels whose source pixel lies in the source buffer.
    const int dx = x + origin_.x;
    const int dy = y + origin_.y;
    const int srcX = sx + source.origin_.x;
    const int srcY = sy + source.origin_.y;
    BandRegion area(RECT{dx, dy, dx + width, dy + height});
    area.intersect(clip_);
    area.intersect(offsetRect(source.surface_->bounds(), dx - srcX, dy - srcY));
    // Copy through a temporary so that overlapping copies in one buffer
    // read the old pixels.
    std::vector<std::uint32_t> temp;
    for (const RECT& r : area.rects()) {
        const int w = r.right - r.left;
        for (int row = r.top; row < r.bottom; ++row) {
            const std::uint32_t* from = source.surface_->row(row - dy + srcY) + (r.left - dx + srcX);
            temp.assign(from, from + w);
            std::copy(temp.begin(), temp.end(), surface_->row(row) + r.left);
        }
    }
}

COLORREF PaintContext::pixel(int x, int y) const
{
    if (!surface_)
        return kNoColor;
    POINT p{bound(x) + origin_.x, bound(y) + origin_.y};
    if (!clip_.contains(p))
        return kNoColor;
    return colorFromPixel(surface_->pixel(p.x, p.y));
}

namespace {

std::atomic<BrushPainter> installedPainter{nullptr};

}  // namespace

void setBrushPainter(BrushPainter painter) { installedPainter = painter; }

BrushPainter brushPainter() { return installedPainter; }

}  // namespace win

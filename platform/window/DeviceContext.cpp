/*
 * Draws solid fills and pixel copies into a surface and wraps them in GDI-style calls on handles.
 * Logical coordinates are bounded, moved by the context's origin into buffer coordinates and cut
 * to the clip; the rectangles that remain are written. The constructor cuts the clip to the
 * surface, and the drawing methods rely on that instead of checking bounds themselves. Brushes
 * live apart from contexts, in a mutex-guarded table from handle to colour.
 */
#include "platform/window/DeviceContext.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace win {

namespace {

// Logical coordinates far outside any buffer are pulled in before they are
// offset, so that no arithmetic on them overflows.
constexpr int kFar = 1 << 28;
int bound(int v) { return std::clamp(v, -kFar, kFar); }
RECT bound(const RECT& r) { return RECT{bound(r.left), bound(r.top), bound(r.right), bound(r.bottom)}; }

}  // namespace

DeviceContext::DeviceContext(Surface* surface, POINT origin, Region clip, HWND window)
    : surface_(surface), origin_(origin), clip_(std::move(clip)), window_(window)
{
    // Keeps the clip inside the buffer, so a point or rectangle within the clip is also a valid
    // place in the surface. With a null surface the clip stays as given and the drawing methods
    // return early.
    if (surface_)
        clip_.intersect(surface_->bounds());
}

void DeviceContext::fillSolid(const RECT& rect, COLORREF color)
{
    if (!surface_)
        return;
    Region area(offsetRect(bound(rect), origin_.x, origin_.y));
    area.intersect(clip_);
    const std::uint32_t value = pixelOf(color);
    for (const RECT& r : area.rects())
        surface_->fill(r, value);
}

void DeviceContext::copyFrom(int x, int y, int width, int height, const DeviceContext& source, int sx, int sy)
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
    Region area(RECT{dx, dy, dx + width, dy + height});
    area.intersect(clip_);
    // Moves the source buffer's bounds into destination coordinates. With dx 15 and srcX 2 the
    // shift is 13: a source 100 wide covers destination columns 13 to 112, and column 15 reads
    // source column 15 - 15 + 2 = 2.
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

COLORREF DeviceContext::pixel(int x, int y) const
{
    if (!surface_)
        return CLR_INVALID;
    POINT p{bound(x) + origin_.x, bound(y) + origin_.y};
    if (!clip_.contains(p))
        return CLR_INVALID;
    return colorOf(surface_->pixel(p.x, p.y));
}

namespace {

// Brush handles count up from a base no system-colour brush uses.
struct Brushes {
    std::mutex lock;
    std::map<std::uintptr_t, COLORREF> colors;
    std::uintptr_t next = 0x10000;
};

Brushes& brushes()
{
    static Brushes b;
    return b;
}

}  // namespace

HBRUSH CreateSolidBrush(COLORREF color)
{
    Brushes& b = brushes();
    std::lock_guard<std::mutex> guard(b.lock);
    const std::uintptr_t id = b.next;
    // The counter does not go back when a brush is deleted, so a stale handle finds no entry
    // instead of a newer brush's colour.
    b.next += 4;
    b.colors[id] = color & 0x00ffffff;
    return reinterpret_cast<HBRUSH>(id);
}

BOOL DeleteObject(HBRUSH brush)
{
    Brushes& b = brushes();
    std::lock_guard<std::mutex> guard(b.lock);
    return b.colors.erase(reinterpret_cast<std::uintptr_t>(brush)) ? TRUE : FALSE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!dc || !rect)
        return 0;
    COLORREF color;
    {
        Brushes& b = brushes();
        std::lock_guard<std::mutex> guard(b.lock);
        auto it = b.colors.find(reinterpret_cast<std::uintptr_t>(brush));
        if (it == b.colors.end())
            return 0;
        // The colour is copied out so that the table's lock is released before any drawing starts.
        color = it->second;
    }
    dc->fillSolid(*rect, color);
    return 1;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
    if (!dest || !source || rop != SRCCOPY)
        return FALSE;
    // copyFrom reports nothing back, so TRUE is the answer even when clipping left no pixel to
    // copy.
    dest->copyFrom(x, y, width, height, *source, sx, sy);
    return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) { return dc ? dc->pixel(x, y) : CLR_INVALID; }

}  // namespace win

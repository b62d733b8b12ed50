#include "platform/window/PixelBuffer.h"

#include "platform/window/BandRegion.h"

#include <algorithm>

namespace win {

PixelBuffer::PixelBuffer(int width, int height) { resize(width, height); }

void PixelBuffer::resize(int width, int height)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u);
}

std::uint32_t PixelBuffer::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return row(y)[x];
}

void PixelBuffer::setPixel(int x, int y, std::uint32_t value)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    row(y)[x] = value;
}

void PixelBuffer::fill(const RECT& rect, std::uint32_t value)
{
    RECT r = intersectRects(rect, bounds());
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(row(y) + r.left, row(y) + r.right, value);
}

}  // namespace win

#include "platform/window/PixelBuffer.h"

#include "platform/window/BandRegion.h"

#include <algorithm>

namespace win {

PixelBuffer::PixelBuffer(int width, int height) { resize(width, height); }

void PixelBuffer::resize(int width, int height)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    produce_ = nullptr;
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u);
}

void PixelBuffer::resizeDeferred(int width, int height, std::function<void(PixelBuffer&)> produce)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Sized now, so that a surface can point at the storage before the
    // pixels come.
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    produce_ = std::move(produce);
}

void PixelBuffer::produceNow() const
{
    // Taken first: the producer reads and writes rows of this buffer.
    std::function<void(PixelBuffer&)> produce = std::move(produce_);
    produce_ = nullptr;
    produce(const_cast<PixelBuffer&>(*this));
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

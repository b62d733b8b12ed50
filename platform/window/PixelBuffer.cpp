#include "platform/window/PixelBuffer.h"

#include "platform/window/BandRegion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace win {

PixelBuffer::PixelBuffer(int width, int height) { resize(width, height); }

PixelBuffer::PixelBuffer(const PixelBuffer& other) { *this = other; }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept { *this = std::move(other); }

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
    if (this == &other)
        return *this;
    width_ = other.width_;
    height_ = other.height_;
    reserveStorage();
    // Pixels still to be produced are the producer's to write.
    if (count() > 0 && !other.deferred())
        std::memcpy(pixels_.get(), other.pixels_.get(), count() * sizeof(std::uint32_t));
    produce_ = other.produce_;
    return *this;
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this == &other)
        return *this;
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::move(other.pixels_);
    capacity_ = std::exchange(other.capacity_, 0);
    produce_ = std::move(other.produce_);
    other.produce_ = nullptr;
    return *this;
}

void PixelBuffer::FreeStorage::operator()(std::uint32_t* pixels) const { std::free(pixels); }

// New storage is asked for zeroed: a window's surface is megabytes, which
// come as fresh pages the system has cleared already, so clearing them
// again would only touch every page twice.
bool PixelBuffer::reserveStorage() {
    if (count() <= capacity_)
        return false;
    pixels_.reset(static_cast<std::uint32_t*>(std::calloc(count(), sizeof(std::uint32_t))));
    if (!pixels_) {
        capacity_ = 0;
        throw std::bad_alloc();
    }
    capacity_ = count();
    return true;
}

void PixelBuffer::resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    produce_ = nullptr;
    if (!reserveStorage() && count() > 0)
        std::memset(pixels_.get(), 0, count() * sizeof(std::uint32_t));
}

void PixelBuffer::resizeDeferred(int width, int height, std::function<void(PixelBuffer&)> produce) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Sized now, so that a surface can point at the storage before the
    // pixels come.
    reserveStorage();
    produce_ = std::move(produce);
}

void PixelBuffer::produceNow() const {
    // Taken first: the producer reads and writes rows of this buffer.
    std::function<void(PixelBuffer&)> produce = std::move(produce_);
    produce_ = nullptr;
    produce(const_cast<PixelBuffer&>(*this));
}

std::uint32_t PixelBuffer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return row(y)[x];
}

void PixelBuffer::setPixel(int x, int y, std::uint32_t value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    row(y)[x] = value;
}

void PixelBuffer::fill(const RECT& rect, std::uint32_t value) {
    RECT r = intersectRects(rect, bounds());
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(row(y) + r.left, row(y) + r.right, value);
}

}  // namespace win

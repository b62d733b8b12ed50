#include "platform/gdi/objects/Bitmap.h"

#include <cstring>
#include <new>

namespace win {

Bitmap::Bitmap(int width, int height, int bitsPixel, bool dibSection, bool bottomUp)
    : GdiObject(OBJ_BITMAP),
      width(width),
      height(height),
      bitsPixel(bitsPixel),
      dibSection(dibSection),
      bottomUp(bottomUp) {}

std::unique_ptr<Bitmap> Bitmap::create(int width, int height, int bitsPixel, bool dibSection, bool bottomUp) {
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return nullptr;
    if (std::int64_t(width) * height > maxPixels)
        return nullptr;
    if (bitsPixel != 1 && bitsPixel != 32)
        return nullptr;
    std::unique_ptr<Bitmap> b(new Bitmap(width, height, bitsPixel, dibSection, bottomUp));
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    b->memory_.reset(new (std::nothrow) std::uint8_t[bytes]);
    if (!b->memory_)
        return nullptr;
    std::memset(b->memory_.get(), 0, bytes);
    return b;
}

Surface Bitmap::surface() const {
    Surface s;
    s.width = width;
    s.height = height;
    s.monochrome = bitsPixel == 1;
    const std::ptrdiff_t rb = std::ptrdiff_t(rowBytes());
    if (bottomUp) {
        s.top = memory_.get() + rb * (height - 1);
        s.stride = -rb;
    } else {
        s.top = memory_.get();
        s.stride = rb;
    }
    return s;
}

}  // namespace win

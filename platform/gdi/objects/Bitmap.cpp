/*
 * Allocates zeroed pixel memory, four bytes per pixel at either depth, and describes it as a
 * Surface that points into that memory, so no Surface may outlive its Bitmap.
 */
#include "platform/gdi/objects/Bitmap.h"

#include <cstdlib>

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
    // Both sides can pass and the area still fail: 10000 x 10000 is 100,000,000 pixels against a
    // limit of 67,108,864.
    if (std::int64_t(width) * height > maxPixels)
        return nullptr;
    if (bitsPixel != 1 && bitsPixel != 32)
        return nullptr;
    std::unique_ptr<Bitmap> b(new Bitmap(width, height, bitsPixel, dibSection, bottomUp));
    // Zeroed by the allocator: a large bitmap comes as fresh pages the
    // system has cleared already, which a clear of our own would touch twice.
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    b->memory_.reset(static_cast<std::uint8_t*>(std::calloc(bytes, 1)));
    if (!b->memory_)
        return nullptr;
    return b;
}

void Bitmap::FreeMemory::operator()(std::uint8_t* memory) const { std::free(memory); }

Surface Bitmap::surface() const {
    Surface s;
    s.width = width;
    s.height = height;
    s.monochrome = bitsPixel == 1;
    const std::ptrdiff_t rb = std::ptrdiff_t(rowBytes());
    // The surface starts at the image's top row, which lies last in bottom-up memory: with height
    // 3 it begins at 2 * rb, and the negative stride steps back towards the start.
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

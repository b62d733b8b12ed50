// A view of 32-bit pixels: the memory every device context draws into.
// Bitmaps and DIB sections own theirs; the window layer hands the buffers
// of its top-level windows to CreateSurfaceDC (SurfaceDC.h) as a Surface.
//
// Row y starts at top + y * stride bytes; a bottom-up DIB has a negative
// stride. A pixel is the word 0xAARRGGBB (bytes blue, green, red, alpha).
// A monochrome bitmap keeps its pixels as words too, each 0x00000000 (bit 0)
// or 0x00FFFFFF (bit 1), so raster operations on it stay within the two.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win {

// Pixels a surface gets only when first used (the screen's, read from the
// display only when a drawing touches them): asked for before any row is
// handed out.
class SurfaceSource {
public:
    virtual void producePixels() = 0;

protected:
    ~SurfaceSource() = default;
};

struct Surface {
    std::uint8_t* top = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    bool monochrome = false;
    SurfaceSource* source = nullptr;  // set while the pixels are still to come

    std::uint32_t* row(int y) const {
        if (source)
            source->producePixels();
        return reinterpret_cast<std::uint32_t*>(top + y * stride);
    }
    std::uint32_t& at(int x, int y) const { return row(y)[x]; }
    bool valid() const { return top != nullptr && width > 0 && height > 0; }
};

}  // namespace win

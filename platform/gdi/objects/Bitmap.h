// A bitmap: pixel memory of 32 bits per pixel (colour bitmaps and DIB
// sections) or a monochrome bitmap kept as words of 0 or 0x00FFFFFF.
// A DIB section's memory is the caller's view of its pixels, rows bottom-up
// when its height was positive and top-down when it was negative.
#pragma once

#include "platform/gdi/objects/GdiObject.h"
#include "platform/gdi/Surface.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace win {

class Bitmap : public GdiObject {
public:
    // The largest bitmap accepted, in pixels; larger requests fail.
    static constexpr std::int64_t maxPixels = 64ll * 1024 * 1024;
    static constexpr int maxSide = 32767;

    // Null when the size is out of bounds.
    static std::unique_ptr<Bitmap> create(int width, int height, int bitsPixel, bool dibSection, bool bottomUp);

    Surface surface() const;
    void* bits() const { return memory_.get(); }
    std::size_t rowBytes() const { return std::size_t(width) * 4; }

    int width;
    int height;
    int bitsPixel;  // 1 or 32
    bool dibSection;
    bool bottomUp;
    bool inDC = false;  // selected into a memory DC (a bitmap may be in one only)

private:
    Bitmap(int width, int height, int bitsPixel, bool dibSection, bool bottomUp);
    struct FreeMemory {
        void operator()(std::uint8_t* memory) const;
    };
    std::unique_ptr<std::uint8_t[], FreeMemory> memory_;
};

}  // namespace win

// A 32-bit pixel buffer: one top-level window's client-side buffer, or the
// virtual screen. Pixels are 0x00RRGGBB words, rows top to bottom; drawing
// leaves the top byte 0.
#pragma once

#include "platform/gdi/Surface.h"
#include "platform/window/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace win {

class PixelBuffer final : public SurfaceSource {
public:
    PixelBuffer() = default;
    PixelBuffer(int width, int height);
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(const PixelBuffer& other);
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    ~PixelBuffer() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    // Resizes to width x height (negative sizes count as 0); the content
    // is cleared to black.
    void resize(int width, int height);
    // Takes the size now and the pixels from `produce` when they are first
    // read or written. The screen's pixels cost a copy of the whole screen,
    // which a caller that only measures with a screen DC never needs; the
    // storage is not cleared either (`produce` writes every pixel), so such
    // a caller touches none of its pages.
    void resizeDeferred(int width, int height, std::function<void(PixelBuffer&)> produce);
    // Whether the pixels have not been produced yet.
    bool deferred() const { return static_cast<bool>(produce_); }
    void producePixels() override { produce(); }
    // The first row's storage without producing deferred pixels: for a
    // surface that produces them through this buffer as its source. The
    // storage stays where it is when they are produced.
    std::uint32_t* storage() { return pixels_.get(); }

    std::uint32_t pixel(int x, int y) const;  // 0 outside the buffer
    void setPixel(int x, int y, std::uint32_t value);
    // Row y (0 <= y < height).
    std::uint32_t* row(int y) {
        produce();
        return pixels_.get() + offset(y);
    }
    const std::uint32_t* row(int y) const {
        produce();
        return pixels_.get() + offset(y);
    }
    // Fills the part of the rectangle inside the buffer.
    void fill(const RECT& rect, std::uint32_t value);

    RECT bounds() const { return RECT{0, 0, width_, height_}; }

private:
    void produce() const {
        if (produce_)
            produceNow();
    }
    void produceNow() const;
    std::size_t offset(int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    std::size_t count() const { return offset(height_); }
    // Room for count() pixels, keeping the storage when it is large enough
    // (the pixels are then left as they were).
    // True when it made new storage, which comes zeroed.
    bool reserveStorage();

    int width_ = 0;
    int height_ = 0;
    // Producing the deferred pixels changes no pixel a reader can see, so
    // const readers may do it.
    // Plain storage rather than a vector: a vector clears every pixel it
    // grows by, and the deferred screen would touch megabytes for nothing.
    struct FreeStorage {
        void operator()(std::uint32_t* pixels) const;
    };
    mutable std::unique_ptr<std::uint32_t[], FreeStorage> pixels_;
    std::size_t capacity_ = 0;
    mutable std::function<void(PixelBuffer&)> produce_;
};

// 0x00RRGGBB word of a COLORREF (0x00BBGGRR).
constexpr std::uint32_t pixelFromColor(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
           static_cast<std::uint32_t>(GetBValue(c));
}
constexpr COLORREF colorFromPixel(std::uint32_t pixel) {
    return RGB(static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
               static_cast<int>(pixel & 0xff));
}

}  // namespace win

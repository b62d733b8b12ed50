// Pictures the button image editor imports besides bitmaps and icons: the
// first frame of a GIF file (its transparent colour kept) and a JPEG file.
// Both readers take bytes from outside: malformed data answers false, and
// no picture larger than kSTKMaxBitmapPixels is ever allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VNT {

// Pixels top row first as 0xAARRGGBB; alpha is 0 or 255.
struct STKFilePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// The first image of a GIF87a or GIF89a file on its logical screen: what
// the image does not cover and its transparent colour have alpha 0.
bool STKReadGifPicture(const std::uint8_t* data, std::size_t size, STKFilePicture* out);
// A baseline or progressive JPEG file, grey or colour, fully opaque.
bool STKReadJpegPicture(const std::uint8_t* data, std::size_t size, STKFilePicture* out);
// The picture resized to width x height by taking the nearest pixel.
STKFilePicture STKScalePicture(const STKFilePicture& picture, int width, int height);

}  // namespace VNT

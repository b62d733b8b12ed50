/*
 * Converts clipboard bitmaps to PNG and back in memory, using libpng's simplified API. dibToPng
 * checks the header, then repacks the pixels as tight top-down RGB rows for the encoder. pngToDib
 * has libpng deliver bottom-up BGRA rows and puts a fresh header in front. Header integers pass
 * through readInt and writeInt, so neither host byte order nor alignment matters.
 */
#include "platform/window/x11/DibPng.h"

#include <png.h>

#include <cstdint>
#include <cstring>

namespace win {

namespace {

constexpr std::size_t kHeader = 40;

// Reads four little-endian bytes and keeps the sign, which a top-down bitmap needs: F0 FF FF FF
// gives a height of -16.
std::int32_t readInt(const unsigned char* p) {
    std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    std::int32_t out;
    std::memcpy(&out, &v, 4);
    return out;
}

void writeInt(unsigned char* p, std::int32_t value) {
    std::uint32_t v;
    std::memcpy(&v, &value, 4);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

bool dibToPng(const std::vector<unsigned char>& dib, std::vector<unsigned char>* png) {
    // Must come first: the fields below are read at fixed offsets inside these 40 bytes.
    if (dib.size() < kHeader)
        return false;
    const std::int32_t headerSize = readInt(dib.data());
    const std::int32_t width = readInt(dib.data() + 4);
    const std::int32_t rawHeight = readInt(dib.data() + 8);
    const int bits = dib[14] | (dib[15] << 8);
    const std::int32_t compression = readInt(dib.data() + 16);
    // A negative header size fails the first test, before the cast to unsigned could make it huge.
    // The height limits also keep the negation below from overflowing.
    if (headerSize < static_cast<std::int32_t>(kHeader) || static_cast<std::size_t>(headerSize) > dib.size() ||
        compression != 0 || (bits != 24 && bits != 32) || width <= 0 || width > kLargestImageSide || rawHeight == 0 ||
        rawHeight < -kLargestImageSide || rawHeight > kLargestImageSide)
        return false;
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes for 9 of colour.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t offset = static_cast<std::size_t>(headerSize);
    // Dividing the bytes present avoids a product that could overflow. The last row must have its
    // padding too.
    if ((dib.size() - offset) / stride < static_cast<std::size_t>(height))
        return false;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row =
            dib.data() + offset + stride * static_cast<std::size_t>(bottomUp ? height - 1 - y : y);
        unsigned char* to = rgb.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + static_cast<std::size_t>(x) * (bits / 8);
            // Stored as blue, green, red; the fourth byte of a 32-bit pixel is skipped.
            to[x * 3] = p[2];
            to[x * 3 + 1] = p[1];
            to[x * 3 + 2] = p[0];
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // A null buffer makes libpng report the size needed; the second call writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) || size == 0)
        return false;
    png->resize(size);
    const bool ok = png_image_write_to_memory(&image, png->data(), &size, 0, rgb.data(), 0, nullptr) != 0;
    // Cut to the bytes written, or emptied when encoding fails.
    png->resize(ok ? size : 0);
    return ok;
}

bool pngToDib(const unsigned char* data, std::size_t size, std::vector<unsigned char>* dib) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return false;
    // Only the PNG header has been read so far, so oversized pictures are turned away before their
    // pixels are allocated. Leaving early requires png_image_free.
    if (image.width == 0 || image.height == 0 || image.width > kLargestImageSide || image.height > kLargestImageSide) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    const std::size_t width = image.width, height = image.height;
    std::vector<unsigned char> bgra(width * height * 4);
    // A negative stride writes the rows bottom-up, as the DIB keeps them.
    const auto stride = -static_cast<png_int_32>(width * 4);
    if (!png_image_finish_read(&image, nullptr, bgra.data(), stride, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // Zero filling also sets the header fields not written below, among them compression, where 0
    // means uncompressed.
    dib->assign(kHeader + bgra.size(), 0);
    unsigned char* h = dib->data();
    writeInt(h, static_cast<std::int32_t>(kHeader));
    writeInt(h + 4, static_cast<std::int32_t>(width));
    writeInt(h + 8, static_cast<std::int32_t>(height));
    h[12] = 1;   // planes
    h[14] = 32;  // bits per pixel
    // At the largest side this is 16384 * 16384 * 4 = 2^30, which fits a signed 32-bit field.
    writeInt(h + 20, static_cast<std::int32_t>(bgra.size()));
    // Alpha is dropped without blending, so transparent pixels keep their stored colour.
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
        std::memcpy(h + kHeader + i, bgra.data() + i, 3);
        h[kHeader + i + 3] = 0;
    }
    return true;
}

}  // namespace win

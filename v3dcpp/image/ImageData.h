// Checks the image decoders share: data that must be present before
// anything is allocated for them, and the error every decoder throws.
#pragma once

#include "V3D/BinaryInput.h"
#include "V3D/GImage.h"

#include <cstdint>
#include <string>

namespace V3D {
namespace imagedata {

[[noreturn]] inline void fail(const std::string& reason, const BinaryInput& input) {
    throw GImage::Error(reason, input.getFilename());
}

// Throws when fewer than `bytes` bytes remain after the read position (or
// the position lies outside the data).
inline void requireRemaining(const BinaryInput& input, std::int64_t bytes) {
    const std::int64_t remaining = std::int64_t(input.getLength()) - input.getPosition();
    if (bytes < 0 || input.getPosition() < 0 || remaining < bytes)
        fail("Image data are truncated.", input);
}

// Throws for a negative size or one whose pixels would exceed
// GImage::maxBytes; afterwards sizes may be multiplied freely.
inline void checkSize(std::int64_t width, std::int64_t height, int channels, const BinaryInput& input) {
    if (width < 0 || height < 0)
        fail("Invalid image size.", input);
    if (width > GImage::maxBytes || height > GImage::maxBytes || width * height > GImage::maxBytes / channels)
        fail("Image is too large.", input);
}

// Bytes of a row of `width` pixels at `bits` bits each, padded to 4 bytes.
inline std::int64_t paddedRowBytes(std::int64_t width, int bits) { return ((width * bits + 31) / 32) * 4; }

}  // namespace imagedata
}  // namespace V3D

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

// Throws when fewer than `bytes` bytes remain after the read position.
inline void requireRemaining(const BinaryInput& input, std::int64_t bytes) {
    const std::int64_t remaining = std::int64_t(input.getLength()) - input.getPosition();
    if (bytes < 0 || remaining < bytes)
        fail("Image data are truncated.", input);
}

// Bytes of a row of `width` pixels at `bits` bits each, padded to 4 bytes.
inline std::int64_t paddedRowBytes(std::int64_t width, int bits) { return ((width * bits + 31) / 32) * 4; }

}  // namespace imagedata
}  // namespace V3D

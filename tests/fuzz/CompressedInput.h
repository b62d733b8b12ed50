// The fuzz input read as a little-endian compressed block (a 32-bit length,
// then a zlib stream), as the engine reads its font and star files; null
// when the block itself is refused.
#pragma once

#include "V3D/BinaryInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>

inline std::unique_ptr<V3D::BinaryInput> compressedInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 24))
        return nullptr;
    try {
        return std::make_unique<V3D::BinaryInput>(data, int(size), 1, true);
    } catch (const V3D::BinaryInput::ReadError&) {
        return nullptr;
    }
}

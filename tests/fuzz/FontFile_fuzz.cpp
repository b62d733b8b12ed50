// Feeds arbitrary bytes to the font file reader as a font file (a
// compressed block): every refusal is a reader error or a stated reason,
// never a read past the data or a bitmap larger than the content.
#include "GLV3D/FontFile.h"
#include "V3D/BinaryInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 24))
        return 0;
    std::unique_ptr<V3D::BinaryInput> in;
    try {
        in = std::make_unique<V3D::BinaryInput>(data, int(size), 1, true);
    } catch (const V3D::BinaryInput::ReadError&) {
        return 0;
    }
    V3D::FontFile font;
    try {
        if (font.read(*in)) {
            if (!font.error.empty() || font.cellSize() < 1)
                __builtin_trap();
            if (font.texels.size() != std::size_t(font.textureWidth()) * std::size_t(font.textureHeight()) ||
                font.texels.size() > std::size_t(in->getLength()))
                __builtin_trap();
        } else if (font.error.empty() || !font.texels.empty()) {
            __builtin_trap();
        }
    } catch (const V3D::BinaryInput::ReadError&) {
    }
    return 0;
}

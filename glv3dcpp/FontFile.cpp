/*
 * Reads a font (a tag, glyph widths, a baseline and a bitmap of 16 by 8 cells) from a stream, and
 * writes it back as a compressed block. encode() must keep the field order of read().
 */
#include "GLV3D/FontFile.h"

#include "GLV3D/Texture.h"
#include "V3D/BinaryInput.h"
#include "V3D/BinaryOutput.h"
#include "glv3dcpp/CompressedBlock.h"

#include <stdexcept>

namespace V3D {

int FontFile::textureWidth() const { return Texture::ceilPow2(16 * cellSize()); }

int FontFile::textureHeight() const { return Texture::ceilPow2(8 * cellSize()); }

bool FontFile::read(BinaryInput& in) {
    error.clear();
    texels.clear();
    tag = in.readInt32();
    for (std::uint16_t& width : subWidth)
        width = in.readUInt16();
    baseline = in.readUInt16();
    bitmapWidth = in.readUInt16();
    if (cellSize() < 1) {
        error = "font bitmap width " + std::to_string(bitmapWidth) + " is narrower than 16 cells of one texel";
        return false;
    }
    // Computed in 64 bits: cells of 4095 texels round up to 65536x32768, which is one more than an
    // int holds.
    const std::int64_t needed = std::int64_t(textureWidth()) * textureHeight();
    const std::int64_t left = std::int64_t(in.getLength()) - in.getPosition();
    if (needed > left) {
        error = "font bitmap of " + std::to_string(textureWidth()) + "x" + std::to_string(textureHeight()) +
                " texels is larger than the " + std::to_string(left) + " bytes left";
        return false;
    }
    texels.resize(std::size_t(needed));
    // The cast is safe from overflow because needed is no larger than the bytes left in the
    // stream.
    in.readBytes(int(needed), texels.data());
    return true;
}

std::vector<std::uint8_t> FontFile::encode() const {
    const std::size_t bitmap = std::size_t(textureWidth()) * std::size_t(textureHeight());
    // The caller fills texels, and a size that differs from the rounded-up bitmap would be refused
    // by read() or leave bytes over.
    if (cellSize() < 1 || texels.size() != bitmap)
        throw std::invalid_argument("font bitmap does not match its width");
    BinaryOutput content(BinaryOutput::memoryName, 1);
    content.writeInt32(tag);
    for (std::uint16_t width : subWidth)
        content.writeUInt16(width);
    content.writeUInt16(baseline);
    content.writeUInt16(bitmapWidth);
    content.writeBytes(texels.data(), int(texels.size()));

    return compressBlock(content);
}

void FontFile::write(const std::string& filename) const { writeWholeFile(filename, encode()); }

}  // namespace V3D

// The bitmap font file: 128 glyphs of one square cell size in one 8-bit
// alpha bitmap of 16 columns and 8 rows, an advance width per glyph and a
// baseline. Stored as a compressed little-endian block (a 32-bit length of
// the content, then a zlib stream of it). Both drawing paths read fonts
// through this one reader; the content generator writes them with `write`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace V3D {

class BinaryInput;

class FontFile {
public:
    static constexpr int numGlyphs = 128;
    // Content bytes before the bitmap.
    static constexpr int headerBytes = 264;

    // Read and not interpreted.
    std::int32_t tag = 0;
    // Advance width of each glyph, in texels.
    std::uint16_t subWidth[numGlyphs] = {};
    // Texels from the top of a cell to the baseline.
    std::uint16_t baseline = 0;
    // Width of the glyph area: 16 cells.
    std::uint16_t bitmapWidth = 0;
    // textureWidth() x textureHeight() alpha texels, row by row.
    std::vector<std::uint8_t> texels;

    // The reason the content was refused, "" when it was read.
    std::string error;

    // Cell width and height in texels.
    int cellSize() const { return bitmapWidth / 16; }
    // The smallest powers of two that hold 16 columns and 8 rows of cells.
    int textureWidth() const;
    int textureHeight() const;

    // Reads the uncompressed content from the reader's position. Content
    // whose cell is narrower than one texel or whose bitmap does not fit
    // the bytes left is refused: `error` says why and no texels are kept.
    // The reader's own errors (data too short) propagate.
    bool read(BinaryInput& in);

    // The compressed file's bytes: the length of the content, then zlib.
    std::vector<std::uint8_t> encode() const;
    // Writes encode() to the file, replacing it whole.
    void write(const std::string& filename) const;
};

}  // namespace V3D

// The compressed little-endian block that the font and star files are made
// of: a 32-bit length of the content, then a zlib stream of the content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace V3D {

class BinaryOutput;

// The block of the bytes written to `content`.
std::vector<std::uint8_t> compressBlock(const BinaryOutput& content);

// Writes the bytes to the file, replacing it whole.
void writeWholeFile(const std::string& filename, const std::vector<std::uint8_t>& bytes);

}  // namespace V3D

/*
 * Packs the bytes of a BinaryOutput into a length-prefixed zlib block in memory, and saves
 * finished bytes to a file.
 */
#include "glv3dcpp/CompressedBlock.h"

#include "V3D/BinaryOutput.h"

#include <zlib.h>

#include <stdexcept>

namespace V3D {

std::vector<std::uint8_t> compressBlock(const BinaryOutput& content) {
    const uLong length = uLong(content.bufferLength());
    uLongf packedLength = compressBound(length);
    std::vector<std::uint8_t> out(4 + packedLength);
    if (compress2(out.data() + 4, &packedLength, content.getCArray(), length, Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot compress a block of " + std::to_string(length) + " bytes");
    // Low byte first whatever the machine's byte order: a length of 300 becomes 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        out[std::size_t(i)] = std::uint8_t(length >> (8 * i));
    // The buffer was sized for the worst case; compress2 has since set packedLength to the real
    // size.
    out.resize(4 + packedLength);
    return out;
}

void writeWholeFile(const std::string& filename, const std::vector<std::uint8_t>& bytes) {
    BinaryOutput file(filename, 1);
    file.writeBytes(bytes.data(), int(bytes.size()));
    file.commit();
}

}  // namespace V3D

// A DDS texture file read whole: its texel data after the 128-byte header
// (every face and mipmap level in file order), format, size, mipmap count
// and face count. Reads only the DXT1, DXT3 and DXT5 compressed formats and
// uncompressed 24-bit RGB with red in the first byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace V3D {

class TextureFormat;

class DDSFile {
public:
    // Reads the file. A file that is not a readable DDS is reported to the
    // common log and leaves the record as far as it was filled (no bytes).
    explicit DDSFile(const std::string& filename);
    // The same from bytes in memory, named `filename` in messages.
    DDSFile(const std::string& filename, const std::uint8_t* data, std::size_t length);

    std::vector<std::uint8_t> bytes;
    const TextureFormat* format;
    int width = 0;
    int height = 0;
    int numMipMaps = 0;
    int numFaces = 0;

    // The reason the file was refused, "" when it was read.
    std::string error;

    // Bytes one face of one level takes in the format.
    static std::size_t levelBytes(const TextureFormat* format, int width, int height);

private:
    void read(const std::string& filename, const std::uint8_t* data, std::size_t length);
};

}  // namespace V3D

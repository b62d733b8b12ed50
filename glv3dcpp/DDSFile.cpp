/*
 * Parses a DDS texture held in memory into a format, sizes, a face count and the raw texel bytes.
 * Both constructors end in read(), which checks the signature, the header, the pixel format and
 * the announced sizes in that order, and copies the texels once all of them hold. A refused file
 * does not throw to the caller: the reason lands in error and in the log, so error has to be
 * looked at before the texels are used.
 */
#include "GLV3D/DDSFile.h"

#include "V3D/BinaryInput.h"
#include "V3D/Log.h"
#include "V3D/System.h"
#include "V3D/TextureFormat.h"

#include <algorithm>
#include <cstdio>

namespace V3D {
namespace {

constexpr std::size_t kHeaderBytes = 128;  // "DDS " and the 124-byte header
constexpr std::uint32_t kFlagMipMapCount = 0x20000;
constexpr std::uint32_t kCaps2CubeMap = 0x200;
constexpr std::uint32_t kPixelFourCC = 0x4;
constexpr std::uint32_t kPixelRGB = 0x40;
// Sizes beyond these are not textures any driver takes; they also keep the
// size arithmetic far from overflow.
constexpr std::uint32_t kMaxSide = 65536;
constexpr std::uint32_t kMaxMipMaps = 32;

// Builds the value byte by byte, so it needs neither an aligned pointer nor a little-endian
// machine.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::string failure(const std::string& name, const char* what) {
    return "Loading \"" + name + "\" failed. " + what + "\n";
}

}  // namespace

DDSFile::DDSFile(const std::string& filename) : format(TextureFormat::RGB8()) {
    // A file too large to hold whole throws here, to the caller.
    BinaryInput in(filename, System::machineByteOrder());
    // An empty file passes null and length 0, which read() refuses as not being a DDS file.
    const std::uint8_t* data = in.getLength() > 0 ? in.getCArray() : nullptr;
    read(filename, data, static_cast<std::size_t>(std::max(in.getLength(), 0)));
}

DDSFile::DDSFile(const std::string& filename, const std::uint8_t* data, std::size_t length)
    : format(TextureFormat::RGB8()) {
    read(filename, data, length);
}

// Compressed formats are stored in 4x4 blocks, and hardwareBitsPerTexel counts here as the bits of
// a whole block. Sides round up: 5x5 texels take 2 * 2 = 4 blocks, and a 1x1 level still takes
// one.
std::size_t DDSFile::levelBytes(const TextureFormat* f, int w, int h) {
    const std::size_t uw = static_cast<std::size_t>(std::max(w, 0));
    const std::size_t uh = static_cast<std::size_t>(std::max(h, 0));
    if (f->compressed)
        return ((uw + 3) / 4) * ((uh + 3) / 4) * static_cast<std::size_t>(f->hardwareBitsPerTexel / 8);
    return uw * uh * static_cast<std::size_t>(f->packedBitsPerTexel / 8);
}

void DDSFile::read(const std::string& name, const std::uint8_t* data, std::size_t length) {
    try {
        if (length < 4 || !data || data[0] != 'D' || data[1] != 'D' || data[2] != 'S' || data[3] != ' ')
            throw failure(name, "Not a DDS file.");
        if (length < kHeaderBytes)
            throw failure(name, "The DDS header is cut short.");
        // Offsets below count from the header's start, after the four signature bytes. The length
        // check above covers the furthest field read, at 108.
        const std::uint8_t* h = data + 4;
        const std::uint32_t flags = le32(h + 4);
        const std::uint32_t fileHeight = le32(h + 8);
        const std::uint32_t fileWidth = le32(h + 12);
        const std::uint32_t mipMapCount = le32(h + 24);
        const std::uint32_t pixelFlags = le32(h + 76);
        const std::uint32_t fourCC = le32(h + 80);
        const std::uint32_t bitCount = le32(h + 84);
        const std::uint32_t masks[4] = {le32(h + 88), le32(h + 92), le32(h + 96), le32(h + 100)};
        const std::uint32_t caps2 = le32(h + 108);

        const int faces = (caps2 & kCaps2CubeMap) ? 6 : 1;
        const TextureFormat* f = nullptr;
        if (pixelFlags & kPixelFourCC) {
            // The literal goes through le32 as the file's bytes did, so the comparison holds on
            // any byte order.
            if (fourCC == le32(reinterpret_cast<const std::uint8_t*>("DXT1")))
                f = TextureFormat::RGB_DXT1();
            else if (fourCC == le32(reinterpret_cast<const std::uint8_t*>("DXT3")))
                f = TextureFormat::RGBA_DXT3();
            else if (fourCC == le32(reinterpret_cast<const std::uint8_t*>("DXT5")))
                f = TextureFormat::RGBA_DXT5();
            else
                throw failure(name, "Unsupported DDS FourCC format.");
        } else if (pixelFlags & kPixelRGB) {
            // Taken as it stands, so only 24 bits with red in the first byte.
            if (bitCount != 24 || masks[0] != 0xFF || masks[1] != 0xFF00 || masks[2] != 0xFF0000 || masks[3] != 0)
                throw failure(name, "Unsupported RGBA DDS format.");
            f = TextureFormat::RGB8();
        } else {
            throw failure(name, "Unknown DDS format.");
        }
        numFaces = faces;
        format = f;

        // Without the flag the count field is ignored and the file holds one level.
        const std::uint32_t levels = (flags & kFlagMipMapCount) ? mipMapCount : 1;
        if (fileWidth == 0 || fileHeight == 0 || fileWidth > kMaxSide || fileHeight > kMaxSide || levels == 0 ||
            levels > kMaxMipMaps)
            throw failure(name, "The DDS sizes are out of range.");

        // Every level the header announces must lie inside the file.
        std::size_t need = 0;
        int w = static_cast<int>(fileWidth), hgt = static_cast<int>(fileHeight);
        // Sides halve but stop at 1: 4x2 runs 4x2, 2x1, 1x1, which at three bytes a texel needs 24
        // + 6 + 3 = 33 bytes a face.
        for (std::uint32_t l = 0; l < levels; ++l) {
            need += levelBytes(f, w, hgt) * static_cast<std::size_t>(faces);
            w = std::max(1, w / 2);
            hgt = std::max(1, hgt / 2);
        }
        // The subtraction cannot wrap, since a length below kHeaderBytes was refused earlier.
        if (need > length - kHeaderBytes)
            throw failure(name, "The DDS file is shorter than its header says.");

        // Takes everything after the header, so bytes may run on past the last level.
        bytes.assign(data + kHeaderBytes, data + length);
        numMipMaps = static_cast<int>(levels);
        width = static_cast<int>(fileWidth);
        height = static_cast<int>(fileHeight);
    } catch (const std::string& text) {
        // Catches the strings thrown above; other exceptions, such as a failed allocation, pass
        // through to the caller.
        error = text;
        Log::common()->printf("\n**************************\n\nLoading \"%s\" failed. %s\n", name.c_str(),
                              text.c_str());
    }
}

}  // namespace V3D

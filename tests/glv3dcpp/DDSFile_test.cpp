/*
 * Builds DDS files in memory and checks what V3D::DDSFile makes of them: size, format, level and
 * face counts and texel bytes for accepted files, error text and empty results for refused ones.
 * `dds` writes the header and numbered texels, and `chainBytes` works out how many texel bytes a
 * block-compressed mip chain needs, so a test can make a file exactly long enough or short by a
 * chosen amount. The refusal cases patch single header bytes after building, and the last check
 * reads the common log file back.
 */
#include "GLV3D/DDSFile.h"

#include "V3D/Log.h"
#include "V3D/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Stores v low byte first, so 0x1007 becomes 07 10 00 00; the caller keeps at + 4 within b, since
// nothing checks it.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A DDS file: header fields at their offsets (from the start of the file),
// then `dataBytes` bytes of texels.
std::vector<std::uint8_t> dds(const char* fourCC, int width, int height, int mipMaps, bool mipFlag, bool cube,
                              std::size_t dataBytes) {
    std::vector<std::uint8_t> b(128 + dataBytes, 0);
    std::memcpy(b.data(), "DDS ", 4);
    put32(b, 4, 124);
    put32(b, 8, 0x1007 | (mipFlag ? 0x20000u : 0u));
    put32(b, 12, static_cast<std::uint32_t>(height));
    put32(b, 16, static_cast<std::uint32_t>(width));
    // The count is written whatever mipFlag says, so a file can carry a count that its flags do
    // not announce.
    put32(b, 28, static_cast<std::uint32_t>(mipMaps));
    put32(b, 76, 32);
    if (fourCC) {
        put32(b, 80, 0x4);
        std::memcpy(b.data() + 84, fourCC, 4);
    } else {
        put32(b, 80, 0x40);
        put32(b, 88, 24);
        put32(b, 92, 0xFF);
        put32(b, 96, 0xFF00);
        put32(b, 100, 0xFF0000);
    }
    put32(b, 112, cube ? 0xFE00u : 0u);
    // Each texel byte is the low byte of its file offset: the first is 128, not zero, so a reader
    // that started at the signature would show.
    for (std::size_t i = 128; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i);
    return b;
}

// Bytes of a DXT chain: faces x levels of 4x4 blocks.
std::size_t chainBytes(int width, int height, int levels, int faces, std::size_t blockBytes) {
    // For 64x64 with 8-byte blocks, seven levels take 256 + 64 + 16 + 4 + 1 + 1 + 1 = 343 blocks,
    // 2744 bytes; levels below 4x4 still take a whole block.
    std::size_t total = 0;
    for (int l = 0; l < levels; ++l) {
        total += static_cast<std::size_t>((width + 3) / 4) * static_cast<std::size_t>((height + 3) / 4) * blockBytes;
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    return total * static_cast<std::size_t>(faces);
}

TEST(DDSFile, CubeMapWithMipMaps) {
    const auto file = dds("DXT5", 512, 512, 10, true, true, chainBytes(512, 512, 10, 6, 16));
    V3D::DDSFile d("sky.dds", file.data(), file.size());
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.numFaces, 6);
    EXPECT_EQ(d.numMipMaps, 10);
    EXPECT_EQ(d.width, 512);
    EXPECT_EQ(d.format, V3D::TextureFormat::RGBA_DXT5());
    ASSERT_EQ(d.bytes.size(), file.size() - 128);
    EXPECT_EQ(d.bytes[0], file[128]);
}

TEST(DDSFile, FormatsAndMipMapCountFlag) {
    struct Case {
        const char* fourCC;
        const V3D::TextureFormat* format;
        std::size_t bytesPerBlock;
    };
    const Case cases[] = {{"DXT1", V3D::TextureFormat::RGB_DXT1(), 8},
                          {"DXT3", V3D::TextureFormat::RGBA_DXT3(), 16},
                          {"DXT5", V3D::TextureFormat::RGBA_DXT5(), 16}};
    // The header says 7 levels but only one level's bytes follow, so a reader that trusted the
    // count would run past the end.
    for (const Case& c : cases) {
        // Without the flag the count field is ignored.
        const auto file = dds(c.fourCC, 8, 8, 7, false, false, chainBytes(8, 8, 1, 1, c.bytesPerBlock));
        V3D::DDSFile d("a.dds", file.data(), file.size());
        EXPECT_EQ(d.error, "") << c.fourCC;
        EXPECT_EQ(d.format, c.format) << c.fourCC;
        EXPECT_EQ(d.numMipMaps, 1) << c.fourCC;
        EXPECT_EQ(d.numFaces, 1) << c.fourCC;
    }
    const auto rgb = dds(nullptr, 2, 2, 0, false, false, 12);
    V3D::DDSFile d("rgb.dds", rgb.data(), rgb.size());
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.format, V3D::TextureFormat::RGB8());
}

TEST(DDSFile, Refusals) {
    auto notDds = dds("DXT1", 4, 4, 1, false, false, 8);
    notDds[3] = 'X';
    auto fourCC = dds("DXT2", 4, 4, 1, false, false, 16);
    auto rgba = dds(nullptr, 4, 4, 1, false, false, 64);
    rgba[88] = 32;  // 32 bits: not the layout taken as it stands
    auto unknown = dds("DXT1", 4, 4, 1, false, false, 8);
    // Clears the 0x4 that marks a FourCC, leaving neither that nor the 0x40 of the uncompressed
    // layout.
    unknown[80] = 0;
    auto shortHeader = dds("DXT1", 4, 4, 1, false, false, 0);
    shortHeader.resize(60);
    const auto shortData = dds("DXT1", 64, 64, 1, false, false, 100);
    // Six levels' bytes under a header of seven: 2736 instead of 2744, so just the 1x1 level is
    // missing.
    const auto shortChain = dds("DXT1", 64, 64, 7, true, false, chainBytes(64, 64, 6, 1, 8));
    // Adding 3 to such a side to round up to blocks overflows an int; the case expects the range
    // message, not the too-short one, although only 8 bytes follow.
    const auto huge = dds("DXT1", 0x7FFFFFFF, 0x7FFFFFFF, 1, false, false, 8);
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* file;
        const char* text;
    };
    const Case cases[] = {
        {"not", &notDds, "Not a DDS file."},
        {"fourcc", &fourCC, "Unsupported DDS FourCC format."},
        {"rgba", &rgba, "Unsupported RGBA DDS format."},
        {"unknown", &unknown, "Unknown DDS format."},
        {"header", &shortHeader, "The DDS header is cut short."},
        {"data", &shortData, "The DDS file is shorter than its header says."},
        {"chain", &shortChain, "The DDS file is shorter than its header says."},
        {"huge", &huge, "The DDS sizes are out of range."},
    };
    for (const Case& c : cases) {
        V3D::DDSFile d(c.name, c.file->data(), c.file->size());
        EXPECT_EQ(d.error, std::string("Loading \"") + c.name + "\" failed. " + c.text + "\n") << c.name;
        EXPECT_TRUE(d.bytes.empty()) << c.name;
        EXPECT_EQ(d.width, 0) << c.name;
    }
    // The refusal reaches the common log with its framing.
    std::ifstream log(V3D::Log::common()->getFilename());
    std::stringstream text;
    text << log.rdbuf();
    // The sentence appears twice because the log entry's own heading precedes the error text,
    // which already starts with the same words.
    EXPECT_NE(text.str().find("**************************\n\nLoading \"not\" failed. Loading \"not\" failed. "
                              "Not a DDS file.\n"),
              std::string::npos);
}

}  // namespace

// The GIF and JPEG readers of the image editor's import: pictures made by
// hand (GIF codes written out bit by bit) and by the JPEG library's own
// compressor, and malformed or oversized files refused without a crash.
#include "toolkit/customize/editor/ImageEditorPictureFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
// The library's header defines these; the window types own the names.
#undef TRUE
#undef FALSE

using namespace VNT;

namespace {

using Bytes = std::vector<std::uint8_t>;

// LZW codes packed least significant bit first, each with its width.
Bytes gifPackCodes(const std::vector<std::pair<int, int>>& codes) {
    Bytes out;
    int bit = 0;
    for (const auto& [code, width] : codes)
        for (int i = 0; i < width; ++i, ++bit) {
            if (bit % 8 == 0)
                out.push_back(0);
            out.back() |= static_cast<std::uint8_t>(((code >> i) & 1) << (bit % 8));
        }
    return out;
}

// A GIF89a file: screen, a 4-colour table (red, green, blue, white), an
// optional transparent index, one image with minimum code size 2.
Bytes gifFile(int screenW, int screenH, int left, int top, int w, int h, bool interlaced, int transparent,
              const std::vector<std::pair<int, int>>& codes) {
    Bytes f = {'G', 'I', 'F', '8', '9', 'a'};
    auto word = [&](int v) {
        f.push_back(static_cast<std::uint8_t>(v & 0xFF));
        f.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    word(screenW);
    word(screenH);
    f.insert(f.end(), {0x81, 0, 0});
    f.insert(f.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    if (transparent >= 0)
        f.insert(f.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(transparent), 0});
    f.push_back(0x2C);
    word(left);
    word(top);
    word(w);
    word(h);
    f.push_back(interlaced ? 0x40 : 0);
    f.push_back(2);
    const Bytes data = gifPackCodes(codes);
    f.push_back(static_cast<std::uint8_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    f.insert(f.end(), {0, 0x3B});
    return f;
}

constexpr std::uint32_t kFileRed = 0xFFFF0000u, kFileGreen = 0xFF00FF00u, kFileBlue = 0xFF0000FFu,
                        kFileWhite = 0xFFFFFFFFu;

// A JPEG of the given size in one colour, from the library's compressor.
Bytes jpegFile(int width, int height, int components, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, 1);
    jpeg_start_compress(&info, 1);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < width; ++x) {
        if (components == 3)
            row.insert(row.end(), {r, g, b});
        else
            row.push_back(r);
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

bool filePixelNear(std::uint32_t argb, int r, int g, int b) {
    return (argb >> 24) == 255 && std::abs(static_cast<int>((argb >> 16) & 0xFF) - r) <= 4 &&
           std::abs(static_cast<int>((argb >> 8) & 0xFF) - g) <= 4 && std::abs(static_cast<int>(argb & 0xFF) - b) <= 4;
}

}  // namespace

TEST(ImageEditorPictureFiles, GifPicturesDecodeOntoTheirScreen) {
    struct Case {
        const char* what;
        Bytes file;
        int width, height;
        std::vector<std::uint32_t> argb;
    };
    const Case cases[] = {
        // clear, 0, end: one pixel of the transparent colour.
        {"transparent 1x1", gifFile(1, 1, 0, 0, 1, 1, false, 0, {{4, 3}, {0, 3}, {5, 3}}), 1, 1, {0u}},
        // clear, 0, code 6 (not yet defined: "00"), 0 (the width grows
        // to 4 bits), end.
        {"dictionary 2x2",
         gifFile(2, 2, 0, 0, 2, 2, false, -1, {{4, 3}, {0, 3}, {6, 3}, {0, 3}, {5, 4}}),
         2,
         2,
         {kFileRed, kFileRed, kFileRed, kFileRed}},
        // Stored rows 0, 2, 1, 3.
        {"interlaced 1x4",
         gifFile(1, 4, 0, 0, 1, 4, true, -1, {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {5, 4}}),
         1,
         4,
         {kFileRed, kFileBlue, kFileGreen, kFileWhite}},
        // An image at x 2 of a 3-pixel screen; index 1 transparent.
        {"offset", gifFile(3, 1, 2, 0, 1, 1, false, 1, {{4, 3}, {2, 3}, {5, 3}}), 3, 1, {0u, 0u, kFileBlue}},
        // Data that ends early: the pixels decoded are kept.
        {"short data", gifFile(2, 1, 0, 0, 2, 1, false, -1, {{4, 3}, {3, 3}}), 2, 1, {kFileWhite, 0u}},
    };
    for (const Case& c : cases) {
        STKFilePicture picture;
        ASSERT_TRUE(STKReadGifPicture(c.file.data(), c.file.size(), &picture)) << c.what;
        EXPECT_EQ(picture.width, c.width) << c.what;
        EXPECT_EQ(picture.height, c.height) << c.what;
        EXPECT_EQ(picture.argb, c.argb) << c.what;
    }
}

TEST(ImageEditorPictureFiles, MalformedOrHugeGifFilesAreRefused) {
    const Bytes good = gifFile(2, 2, 0, 0, 2, 2, false, -1, {{4, 3}, {0, 3}, {6, 3}, {0, 3}, {5, 4}});
    STKFilePicture picture;
    // Every cut before the image data ends is refused.
    for (std::size_t cut = 0; cut + 4 < good.size(); ++cut)
        EXPECT_FALSE(STKReadGifPicture(good.data(), cut, &picture)) << cut;
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes huge = gifFile(65535, 65535, 0, 0, 1, 1, false, -1, {{4, 3}, {0, 3}, {5, 3}});
    Bytes hugeImage = gifFile(1, 1, 0, 0, 65535, 65535, false, -1, {{4, 3}, {0, 3}, {5, 3}});
    Bytes noTable = good;
    noTable[10] = 0;  // no global colour table: its 12 bytes read as blocks
    Bytes wideCodes = good;
    wideCodes[13 + 12 + 10] = 12;  // minimum code size 12
    Bytes firstNotLiteral = gifFile(1, 1, 0, 0, 1, 1, false, -1, {{4, 3}, {7, 3}});
    const Case cases[] = {
        {"screen of 65535 x 65535", huge},
        {"image of 65535 x 65535", hugeImage},
        {"no colour table", noTable},
        {"code size 12", wideCodes},
        {"a first code past the literals", firstNotLiteral},
        {"signature", Bytes{'G', 'I', 'F', '9', '0', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}},
        {"trailer first", Bytes{'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(STKReadGifPicture(c.file.data(), c.file.size(), &picture)) << c.what;
}

TEST(ImageEditorPictureFiles, JpegPicturesDecodeAndBadOnesAreRefused) {
    STKFilePicture picture;
    const Bytes colour = jpegFile(16, 8, 3, 200, 30, 40);
    ASSERT_TRUE(STKReadJpegPicture(colour.data(), colour.size(), &picture));
    EXPECT_EQ(picture.width, 16);
    EXPECT_EQ(picture.height, 8);
    EXPECT_TRUE(filePixelNear(picture.argb.front(), 200, 30, 40));
    EXPECT_TRUE(filePixelNear(picture.argb.back(), 200, 30, 40));
    const Bytes grey = jpegFile(8, 8, 1, 90, 0, 0);
    ASSERT_TRUE(STKReadJpegPicture(grey.data(), grey.size(), &picture));
    EXPECT_TRUE(filePixelNear(picture.argb[27], 90, 90, 90));

    // A frame header claiming 65000 x 65000 pixels.
    Bytes huge = colour;
    for (std::size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && (huge[i + 1] == 0xC0 || huge[i + 1] == 0xC2)) {
            huge[i + 5] = huge[i + 7] = 0xFD;
            huge[i + 6] = huge[i + 8] = 0xE8;
            break;
        }
    EXPECT_FALSE(STKReadJpegPicture(huge.data(), huge.size(), &picture));
    const Bytes garbage = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3};
    EXPECT_FALSE(STKReadJpegPicture(garbage.data(), garbage.size(), &picture));
    EXPECT_FALSE(STKReadJpegPicture(colour.data(), 20, &picture)) << "cut inside the headers";
}

TEST(ImageEditorPictureFiles, ScalingTakesTheNearestPixel) {
    STKFilePicture two;
    two.width = 2;
    two.height = 1;
    two.argb = {kFileRed, 0u};
    const STKFilePicture wide = STKScalePicture(two, 4, 2);
    EXPECT_EQ(wide.argb, (std::vector<std::uint32_t>{kFileRed, kFileRed, 0u, 0u, kFileRed, kFileRed, 0u, 0u}));
    const STKFilePicture narrow = STKScalePicture(wide, 1, 1);
    EXPECT_EQ(narrow.argb, std::vector<std::uint32_t>{kFileRed});
    EXPECT_TRUE(STKScalePicture(two, 0, 3).argb.empty());
}

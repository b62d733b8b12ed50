// The PNG loader: the bitmap it makes for each kind of image, and the
// failures that leave no bitmap (truncated or damaged data, tiny
// resources, images beyond the size limit).
#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/res/ResourceTable.h"
#include "platform/res/Resources.h"
#include "toolkit/common/images/GraphicBitmapPng.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Input for encode(). The defaults describe a 2 by 2 RGB image with 8-bit samples, and an empty
// palette or transparency leaves that chunk out of the file.
struct PngSpec {
    int width = 2, height = 2, bitDepth = 8, colorType = PNG_COLOR_TYPE_RGB;
    std::vector<png_color> palette;
    std::vector<png_byte> transparency;  // tRNS alphas of the palette
    std::vector<png_byte> rows;          // height rows of packed samples
};

// Write callback for libpng, which may call it many times for one image; each piece goes to the
// end of the vector registered as the io pointer.
void appendData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Builds the PNG in memory, so the tests need no image files. A libpng error gives an empty
// vector.
std::vector<unsigned char> encode(const PngSpec& spec) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so the write struct is freed on this path as
    // well as at the normal end.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &appendData, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    // Writes the header chunks, so the palette and transparency have to be set before it and the
    // rows can only follow it.
    png_write_info(png, info);
    // All rows have the same length, so it follows from the total: 4 palette indices over 2 rows
    // make 2 bytes a row, and one 16-bit RGBA pixel makes 8.
    const std::size_t rowBytes = spec.rows.size() / spec.height;
    for (int y = 0; y < spec.height; ++y)
        png_write_row(png, spec.rows.data() + rowBytes * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Takes the bytes by value because CMemFile attaches to the buffer it is given instead of copying
// it, and wants it writable. The parameter outlives the file object.
bool load(CSTKGraphicBitmapPng& bitmap, std::vector<unsigned char> bytes) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    return bitmap.LoadFromStream(file) != FALSE;
}

// The DIB's pixels as bytes blue, green, red, alpha, top row first.
std::vector<unsigned char> pixels(const CSTKGraphicBitmapPng& bitmap) {
    // GetObject fills a whole DIBSECTION only for a DIB section; for anything else the result is
    // empty and fails the caller's comparison.
    DIBSECTION dib;
    if (bitmap.GetObject(sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits)
        return {};
    EXPECT_EQ(dib.dsBmih.biBitCount, 32);
    EXPECT_LT(dib.dsBmih.biHeight, 0) << "top-down";
    const auto* bits = static_cast<const unsigned char*>(dib.dsBm.bmBits);
    // The height in dsBm is positive even for a top-down image, whose sign shows only in biHeight.
    // At 4 bytes a pixel the rows have no padding.
    return std::vector<unsigned char>(bits, bits + std::size_t(dib.dsBm.bmWidth) * dib.dsBm.bmHeight * 4);
}

// TempDir ends with a path separator, so the name can follow directly.
std::string tempPath(const char* name) { return ::testing::TempDir() + name; }

// Returns void because ASSERT_NE needs that. A failed open marks the test as failed but ends only
// this helper.
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Index 0 is opaque red and index 1 is blue with alpha 64, laid out as red, blue over blue, red
// with one index per byte.
PngSpec palettedWithTransparency() {
    PngSpec spec;
    spec.colorType = PNG_COLOR_TYPE_PALETTE;
    spec.palette = {{255, 0, 0}, {0, 0, 255}};
    spec.transparency = {255, 64};
    spec.rows = {0, 1, 1, 0};
    return spec;
}

}  // namespace

TEST(GraphicBitmapPng, APalettedImageWithTransparencyHasAlpha) {
    CSTKGraphicBitmapPng bitmap;
    ASSERT_TRUE(load(bitmap, encode(palettedWithTransparency())));
    EXPECT_TRUE(bitmap.IsAlphaPng());
    // The colours are not premultiplied: blue keeps 255 beside its alpha of 64.
    const std::vector<unsigned char> expected{0, 0, 255, 255, 255, 0, 0, 64, 255, 0, 0, 64, 0, 0, 255, 255};
    EXPECT_EQ(pixels(bitmap), expected);
}

TEST(GraphicBitmapPng, AGreyImageLoadsAsRgbWithoutAlpha) {
    PngSpec spec;
    spec.colorType = PNG_COLOR_TYPE_GRAY;
    spec.rows = {0, 80, 160, 255};
    CSTKGraphicBitmapPng bitmap;
    ASSERT_TRUE(load(bitmap, encode(spec)));
    EXPECT_FALSE(bitmap.IsAlphaPng());
    // Without alpha the fourth byte of each pixel is 0, not 255.
    const std::vector<unsigned char> expected{0, 0, 0, 0, 80, 80, 80, 0, 160, 160, 160, 0, 255, 255, 255, 0};
    EXPECT_EQ(pixels(bitmap), expected);
}

TEST(GraphicBitmapPng, SixteenBitSamplesBecomeEightBits) {
    PngSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.bitDepth = 16;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // One pixel with the high byte of each sample first: red 0x1234, green 0xABCD, blue 0x7FFF,
    // alpha 0x8000.
    spec.rows = {0x12, 0x34, 0xAB, 0xCD, 0x7F, 0xFF, 0x80, 0x00};
    CSTKGraphicBitmapPng bitmap;
    ASSERT_TRUE(load(bitmap, encode(spec)));
    EXPECT_TRUE(bitmap.IsAlphaPng());
    // Each sample keeps its high byte, and the order turns to blue first: 0x7FFF gives 0x7F,
    // 0x1234 gives 0x12.
    const std::vector<unsigned char> expected{0x7F, 0xAB, 0x12, 0x80};
    EXPECT_EQ(pixels(bitmap), expected);
}

TEST(GraphicBitmapPng, FailuresLeaveNoBitmap) {
    const std::vector<unsigned char> good = encode(palettedWithTransparency());
    std::vector<unsigned char> damaged = good;
    // The IEND chunk is the last 12 bytes and the IDAT checksum the 4 before it, so 20 from the
    // end is still compressed data.
    damaged[damaged.size() - 20] ^= 0x5A;  // inside the image data: its checksum fails
    std::vector<unsigned char> notPng = good;
    // Replaces the P of the signature; the rest of the file stays valid.
    notPng[1] = 'Q';
    // An image whose header promises 5000 x 4000 pixels: beyond the limit
    // before anything is allocated.
    std::vector<unsigned char> huge(good.begin(), good.begin() + 8);
    // The chunk type and its 13 data bytes: 0x1388 is 5000, 0x0FA0 is 4000, then 8 bits per sample
    // and colour type 6, RGB with alpha.
    const unsigned char ihdr[] = {'I', 'H', 'D', 'R', 0, 0, 0x13, 0x88, 0, 0, 0x0F, 0xA0, 8, 6, 0, 0, 0};
    // A PNG checksum covers the type and the data but not the length, which is why the length is
    // added separately. A correct one keeps the loader from failing on the checksum instead of the
    // size.
    const uLong crc = crc32(0, ihdr, sizeof ihdr);
    for (unsigned char b : {0, 0, 0, 13})
        huge.push_back(b);
    huge.insert(huge.end(), ihdr, ihdr + sizeof ihdr);
    for (int shift : {24, 16, 8, 0})
        huge.push_back(static_cast<unsigned char>(crc >> shift));

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"truncated", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2)},
        {"damaged chunk", damaged},
        {"not a PNG", notPng},
        {"beyond the size limit", huge},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        CSTKGraphicBitmapPng bitmap;
        // A good image goes in first, so the checks below prove that a failed load also drops the
        // earlier bitmap and its alpha flag.
        ASSERT_TRUE(load(bitmap, good)) << c.name;
        EXPECT_FALSE(load(bitmap, c.bytes)) << c.name;
        EXPECT_EQ(bitmap.m_hObject, nullptr) << c.name;
        EXPECT_FALSE(bitmap.IsAlphaPng()) << c.name;
    }
}

TEST(GraphicBitmapPng, FilesLoadAndATruncatedFileFails) {
    const std::vector<unsigned char> good = encode(palettedWithTransparency());
    const std::string whole = tempPath("whole.png"), cut = tempPath("cut.png");
    writeFile(whole, good);
    // Cutting 30 bytes takes the 12-byte IEND chunk, the 4-byte image checksum and some of the
    // compressed data.
    writeFile(cut, std::vector<unsigned char>(good.begin(), good.end() - 30));
    CSTKGraphicBitmapPng bitmap;
    EXPECT_TRUE(bitmap.LoadFromFile(whole.c_str()));
    EXPECT_TRUE(bitmap.IsAlphaPng());
    EXPECT_FALSE(bitmap.LoadFromFile(cut.c_str()));
    EXPECT_EQ(bitmap.m_hObject, nullptr);
    EXPECT_FALSE(bitmap.LoadFromFile(tempPath("no-such.png").c_str()));
    std::remove(whole.c_str());
    std::remove(cut.c_str());
}

TEST(GraphicBitmapPng, ResourcesOfNineBytesOrLessAreRefused) {
    // The entries point straight into this vector, so both are static and stay valid for as long
    // as the registered module may be used.
    static const std::vector<unsigned char> good = encode(palettedWithTransparency());
    static const ResourceEntry entries[] = {
        {0, "PNG", 1, nullptr, 1033, good.data(), DWORD(good.size())},
        {0, "PNG", 2, nullptr, 1033, good.data(), 9},
    };
    const HINSTANCE module = registerResourceModule("toolkit-tests-png", false, entries, 2);
    CSTKGraphicBitmapPng bitmap;
    EXPECT_TRUE(bitmap.LoadFromResource(module, FindResource(module, MAKEINTRESOURCE(1), "PNG")));
    EXPECT_TRUE(bitmap.IsAlphaPng());
    // The entry points at the same valid data but declares only 9 bytes of it.
    EXPECT_FALSE(bitmap.LoadFromResource(module, FindResource(module, MAKEINTRESOURCE(2), "PNG")));
    EXPECT_EQ(bitmap.m_hObject, nullptr);
    EXPECT_FALSE(bitmap.LoadFromResource(module, nullptr));
}

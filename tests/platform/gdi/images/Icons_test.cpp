/*
 * Checks icons and image lists by building them from tiny bitmaps or resource bytes, drawing them
 * onto a Canvas of known colour and reading the pixels back. The recurring rule is how
 * transparency is decided: an icon with no alpha follows its mask, one with alpha blends by it.
 * Image lists derive their mask from a key colour and can turn a cell into an icon and take it
 * back. Refusal tests feed dead handles, oversized dimensions and damaged resources, and expect
 * null or false. The helpers makeIcon and iconResource supply the same 2 x 2 picture, transparent
 * at top left and red elsewhere.
 */
#include "platform/gdi/images/Icons.h"

#include "platform/gdi/GdiTestSupport.h"
#include "platform/gdi/images/ImageLists.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;
using gditest::Canvas;
using gditest::px;

namespace {

// A 2 x 2 icon: the top-left pixel transparent (mask 1), the others red.
HICON makeIcon(std::uint32_t alphaOfRed = 0) {
    // The highest bit is the leftmost pixel, so 0x80 marks only the first pixel of the top row.
    // The second row starts at byte 2.
    const std::uint8_t maskBits[4] = {0x80, 0, 0, 0};  // rows padded to 16 bits
    // With the default argument every alpha is 0, which makes the mask decide. A non-zero argument
    // gives the red pixels their own alpha and leaves the first pixel at 0.
    const std::uint32_t colour[4] = {0, 0x00FF0000u | (alphaOfRed << 24), 0x00FF0000u | (alphaOfRed << 24),
                                     0x00FF0000u | (alphaOfRed << 24)};
    ICONINFO info;
    info.hbmMask = CreateBitmap(2, 2, 1, 1, maskBits);
    info.hbmColor = CreateBitmap(2, 2, 1, 32, colour);
    HICON icon = CreateIconIndirect(&info);
    // The icon holds its own copies of the bitmaps, so the caller still owns these two and frees
    // them here.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return icon;
}

}  // namespace

TEST(Icons, MaskedIconKeepsTheBackgroundUnderItsMask) {
    HICON icon = makeIcon();
    ASSERT_NE(icon, nullptr);
    Canvas c(2, 2, false, px(0, 0, 255));
    // A width and height of 0 draw the icon at its own size, here 2 x 2.
    ASSERT_TRUE(DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(c.rgb(0, 0), px(0, 0, 255));
    EXPECT_EQ(c.rgb(1, 0), px(255, 0, 0));
    EXPECT_EQ(c.rgb(1, 1), px(255, 0, 0));
    // The mask alone is copied, whatever was there: white where the icon
    // is transparent, black where it draws (into a monochrome bitmap too,
    // as a copy of the icon's mask is made).
    Canvas mask(2, 2, false, px(0, 0, 255));
    DrawIconEx(mask.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_MASK);
    EXPECT_EQ(mask.rgb(0, 0), px(255, 255, 255));
    EXPECT_EQ(mask.rgb(1, 0), 0u);
    HBITMAP monoBitmap = CreateBitmap(2, 2, 1, 1, nullptr);
    HDC mono = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mono, monoBitmap);
    DrawIconEx(mono, 0, 0, icon, 0, 0, 0, nullptr, DI_MASK);
    EXPECT_EQ(GetPixel(mono, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(GetPixel(mono, 1, 1) & 0xFFFFFF, 0u);
    // The original bitmap goes back first, because a bitmap cannot be deleted while a DC has it
    // selected.
    SelectObject(mono, old);
    DeleteDC(mono);
    DeleteObject(monoBitmap);
    DestroyIcon(icon);
}

TEST(Icons, AlphaIconBlendsByItsAlpha) {
    HICON icon = makeIcon(128);
    Canvas c(2, 2, false, px(0, 0, 255));
    DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    // Straight alpha: (255 * 128 + 0 * 127) / 255 red, (0 + 255 * 127) / 255 blue.
    EXPECT_EQ(c.rgb(1, 0), px(128, 0, 127));
    EXPECT_EQ(c.rgb(0, 0), px(0, 0, 255)) << "alpha 0 leaves the background";
    DestroyIcon(icon);
}

TEST(Icons, InfoGivesCopiesAndDestroyedIconsAreRefused) {
    HICON icon = makeIcon();
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm;
    GetObject(info.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, 2);
    // GetIconInfo hands out new bitmaps that belong to the caller. Deleting them leaves the icon
    // usable, as the size query after it shows.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    SIZE s;
    ASSERT_TRUE(GetIconSize(icon, &s));
    EXPECT_EQ(s.cx, 2);
    EXPECT_TRUE(DestroyIcon(icon));
    // The handle is dead after the first call, so both a second destroy and a draw must fail.
    EXPECT_FALSE(DestroyIcon(icon));
    Canvas c(2, 2);
    EXPECT_FALSE(DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
}

TEST(ImageLists, MaskedStripBecomesTransparentCells) {
    // Two 2 x 1 images in one strip; magenta marks the transparent pixels.
    const std::uint32_t strip[4] = {0x00FF00FF, 0x00112233, 0x00445566, 0x00FF00FF};
    // Bitmap pixels are 0x00RRGGBB while RGB() puts red in the lowest byte. Magenta has equal red
    // and blue, so the key colour matches in either order.
    HBITMAP b = CreateBitmap(4, 1, 1, 32, strip);
    HIMAGELIST list = ImageList_Create(2, 1, ILC_COLOR24 | ILC_MASK, 0, 1);
    // The strip is 4 wide and a cell is 2, so one call adds two images and returns the index of
    // the first.
    ASSERT_EQ(ImageList_AddMasked(list, b, RGB(255, 0, 255)), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    Canvas c(2, 1, false, px(9, 9, 9));
    ImageList_Draw(list, 1, c.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(c.rgb(0, 0), px(0x44, 0x55, 0x66));
    EXPECT_EQ(c.rgb(1, 0), px(9, 9, 9));
    Canvas n(2, 1, false, px(9, 9, 9));
    // With a background colour set, ILD_NORMAL paints the masked pixels in it, unlike the
    // ILD_TRANSPARENT draw above.
    ImageList_SetBkColor(list, RGB(1, 2, 3));
    ImageList_Draw(list, 0, n.dc, 0, 0, ILD_NORMAL);
    EXPECT_EQ(n.rgb(0, 0), px(1, 2, 3)) << "a background colour fills the masked pixels";
    EXPECT_EQ(n.rgb(1, 0), px(0x11, 0x22, 0x33));
    HICON icon = ImageList_GetIcon(list, 1, ILD_NORMAL);
    Canvas i(2, 1, false, px(9, 9, 9));
    DrawIconEx(i.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(i.rgb(0, 0), px(0x44, 0x55, 0x66));
    EXPECT_EQ(i.rgb(1, 0), px(9, 9, 9));
    // The icon becomes the third image, at index 2. Removing image 0 then brings the count from 3
    // back to 2.
    EXPECT_EQ(ImageList_AddIcon(list, icon), 2);
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    EXPECT_FALSE(ImageList_Draw(list, 5, c.dc, 0, 0, ILD_NORMAL));
    DestroyIcon(icon);
    ImageList_Destroy(list);
    DeleteObject(b);
}

TEST(ImageLists, HostileSizesAreRefused) {
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR32, 1, 1), nullptr);
    EXPECT_EQ(ImageList_Create(16, 100000, ILC_COLOR32, 1, 1), nullptr);
    // At 16 x 16 pixels of 4 bytes, room for 100000 images would be about 100 MB, so the count
    // serves only as a hint.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 100000, 1);
    ASSERT_NE(list, nullptr) << "the initial count is limited, not trusted";
    ImageList_Destroy(list);
}

namespace {

// Appends the value with its lowest byte first, the byte order of the resource format.
void put32(std::vector<BYTE>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

// An icon resource of 2 x 2 pixels: header, (colour table,) bottom-up XOR
// image, bottom-up AND mask with the top-left pixel transparent.
std::vector<BYTE> iconResource(int bitCount) {
    // The bytes are a 40-byte bitmap header, then the picture. The tests below patch it by offset:
    // the header size is at 0, the width at 4 and the bit count at 14. The 32-bit variant is 64
    // bytes long: header 40, pixels 16, mask 8.
    std::vector<BYTE> b;
    put32(b, 40);
    put32(b, 2);
    // The height counts the colour image and the mask together, so a 2-row icon states 4.
    put32(b, 4);  // both halves
    b.push_back(1);
    b.push_back(0);
    b.push_back(BYTE(bitCount));
    b.push_back(0);
    // These six fields complete the header's 40 bytes, and the fifth is the number of palette
    // entries that follow it.
    for (int i = 0; i < 6; ++i)
        put32(b, i == 4 && bitCount == 4 ? 2 : 0);  // colours used: 2
    if (bitCount == 4) {
        put32(b, 0x00000000);
        put32(b, 0x00FF0000);  // index 1: red
    }
    // The bottom row red, red; the top row black (under the transparent
    // mask bit, as icons keep it), red.
    for (int row = 0; row < 2; ++row) {
        if (bitCount == 32) {
            put32(b, row == 0 ? 0x00FF0000 : 0);
            put32(b, 0x00FF0000);
        } else {
            // The high half is the left pixel: 0x11 is red, red and 0x01 is black, red. Three zero
            // bytes pad the row to 32 bits.
            b.push_back(row == 0 ? 0x11 : 0x01);  // two pixels of 4 bits: indexes
            b.push_back(0);
            b.push_back(0);
            b.push_back(0);
        }
    }
    put32(b, 0x00000000);  // bottom row: opaque
    // Written lowest byte first, 0x80 becomes the row's first byte, whose top bit is the leftmost
    // pixel.
    put32(b, 0x00000080);  // top row: the first pixel transparent
    return b;
}

}  // namespace

TEST(Icons, IconFromResourceBytesInEachDepth) {
    for (int bits : {4, 32}) {
        const std::vector<BYTE> res = iconResource(bits);
        HICON icon = CreateIconFromResourceEx(res.data(), DWORD(res.size()), TRUE, 0x30000, 0, 0, 0);
        ASSERT_NE(icon, nullptr) << bits;
        Canvas c(2, 2, false, px(0, 0, 255));
        DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        EXPECT_EQ(c.rgb(0, 0), px(0, 0, 255)) << bits;
        EXPECT_EQ(c.rgb(1, 0), px(255, 0, 0)) << bits;
        EXPECT_EQ(c.rgb(0, 1), px(255, 0, 0)) << bits;
        DestroyIcon(icon);
        // Asking for 4 x 4 scales the 2 x 2 picture, while the zeros above keep the stored size.
        HICON big = CreateIconFromResourceEx(res.data(), DWORD(res.size()), TRUE, 0x30000, 4, 4, 0);
        SIZE s;
        GetIconSize(big, &s);
        EXPECT_EQ(s.cx, 4);
        DestroyIcon(big);
    }
}

TEST(Icons, HostileIconResourcesAreRefused) {
    std::vector<BYTE> res = iconResource(32);
    // The cuts leave nothing, a header one byte short, a header without pixels and a header with
    // part of the first pixel row.
    for (std::size_t cut : {std::size_t(0), std::size_t(39), std::size_t(40), std::size_t(47)})
        EXPECT_EQ(CreateIconFromResourceEx(res.data(), DWORD(cut), TRUE, 0x30000, 0, 0, 0), nullptr) << cut;
    std::vector<BYTE> wide = res;
    // Lowest byte first, the width becomes 0x7FFFFFFF, so a row size in bytes no longer fits in 32
    // bits.
    wide[4] = 0xFF;
    wide[5] = 0xFF;
    wide[6] = 0xFF;
    wide[7] = 0x7F;
    EXPECT_EQ(CreateIconFromResourceEx(wide.data(), DWORD(wide.size()), TRUE, 0x30000, 0, 0, 0), nullptr);
    std::vector<BYTE> odd = res;
    odd[14] = 7;  // 7 bits per pixel
    EXPECT_EQ(CreateIconFromResourceEx(odd.data(), DWORD(odd.size()), TRUE, 0x30000, 0, 0, 0), nullptr);
    std::vector<BYTE> headerTooBig = res;
    // The header now claims 0xFFF0 = 65520 bytes, far more than the 64 that are there.
    headerTooBig[0] = 0xF0;
    headerTooBig[1] = 0xFF;
    EXPECT_EQ(CreateIconFromResourceEx(headerTooBig.data(), DWORD(headerTooBig.size()), TRUE, 0x30000, 0, 0, 0),
              nullptr);
}

TEST(ImageLists, BlendDrawsHalfwayToTheBlendColour) {
    const std::uint32_t strip[1] = {0x00000000};
    HBITMAP b = CreateBitmap(1, 1, 1, 32, strip);
    HIMAGELIST list = ImageList_Create(1, 1, ILC_COLOR24, 1, 1);
    ImageList_Add(list, b, nullptr);
    Canvas c(1, 1);
    // Half of black plus half of (200, 100, 50) gives (100, 50, 25). The zero width and height
    // stand for the whole image.
    ImageList_DrawEx(list, 0, c.dc, 0, 0, 0, 0, CLR_NONE, RGB(200, 100, 50), ILD_BLEND50);
    EXPECT_EQ(c.rgb(0, 0), px(100, 50, 25));
    ImageList_Destroy(list);
    DeleteObject(b);
}

// The pixels a desktop gets for a window icon: the mask decides where an
// icon without alpha shows, an icon's own alpha wins when it has any, and
// a monochrome icon shows its XOR half.
TEST(Icons, IconPixelsFollowTheMaskUnlessTheIconHasItsOwnAlpha) {
    // Without a colour bitmap the mask is twice the icon's height. The AND half makes the top-left
    // pixel transparent, and the XOR half sets only the pixel beside it to white, so the bottom
    // row comes out opaque black.
    const std::uint8_t monoBits[8] = {0x80, 0, 0, 0, 0x40, 0, 0, 0};  // AND half, then XOR half
    HBITMAP monoMask = CreateBitmap(2, 4, 1, 1, monoBits);
    ICONINFO monoInfo{TRUE, 0, 0, monoMask, nullptr};
    HICON mono = CreateIconIndirect(&monoInfo);
    DeleteObject(monoMask);
    // Expected pixels run row by row from the top left as 0xAARRGGBB. Masked icons get alpha 0xFF
    // where they show. With its own alpha of 128, red stays at 0xFF, so the colour is not
    // multiplied by the alpha.
    struct Case {
        const char* what;
        HICON icon;
        std::vector<std::uint32_t> pixels;
    } cases[] = {
        {"masked", makeIcon(), {0, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u}},
        {"own alpha", makeIcon(128), {0, 0x80FF0000u, 0x80FF0000u, 0x80FF0000u}},
        {"monochrome", mono, {0, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.icon, nullptr) << c.what;
        int width = 0, height = 0;
        std::vector<std::uint32_t> argb;
        ASSERT_TRUE(iconPixels(c.icon, &width, &height, &argb)) << c.what;
        EXPECT_EQ(width, 2) << c.what;
        EXPECT_EQ(height, 2) << c.what;
        EXPECT_EQ(argb, c.pixels) << c.what;
        DestroyIcon(c.icon);
    }
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
    EXPECT_FALSE(iconPixels(nullptr, &width, &height, &argb));
}

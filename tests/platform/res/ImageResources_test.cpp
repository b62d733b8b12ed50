// Tool-bar headers, bitmaps, cursors and icons from resources.
#include "ResourceTest.h"

#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/res/ImageResources.h"
#include "platform/res/layouts/IconDirectory.h"
#include "platform/res/layouts/ToolBarResource.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace win;

namespace {

class ImageResources : public rt::ResourceTest {};

// Top-down 0xAARRGGBB pixels of a bitmap.
std::vector<std::uint32_t> pixelsOf(HBITMAP bitmap, int* width, int* height) {
    BITMAP info;
    EXPECT_EQ(GetObject(bitmap, sizeof info, &info), int(sizeof info));
    *width = info.bmWidth;
    *height = info.bmHeight;
    BITMAPINFO request;
    request.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks for the rows from the top down, so pixel (x, y) is at y * width + x.
    // With a positive height the callers' row checks would be upside down.
    request.bmiHeader.biHeight = -info.bmHeight;
    request.bmiHeader.biBitCount = 32;
    // At 32 bits a pixel fills one element and rows need no padding, so width times height is the
    // exact size.
    std::vector<std::uint32_t> pixels(std::size_t(info.bmWidth) * std::size_t(info.bmHeight));
    // The return value is the number of rows copied, so a partial read fails here.
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, UINT(info.bmHeight), pixels.data(), &request, DIB_RGB_COLORS),
              info.bmHeight);
    return pixels;
}

TEST_F(ImageResources, ToolBarsReadBackTheirSizeAndIdsWithAStripCellPerButton) {
    struct Case {
        int id;
        std::vector<WORD> ids;  // 0: a separator
        int buttons;
    };
    const Case cases[] = {
        {128,
         {57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57643, 57644, 0, 32825, 32826, 0, 32835, 32836, 32855, 32856},
         14},
        {147, {32954, 32953, 32955, 32956, 32957, 32969, 32970}, 7},  // the web view's bar
    };
    for (const Case& c : cases) {
        const std::string raw = bytes(studio, MAKEINTRESOURCE(c.id), RT_TOOLBAR);
        ToolBarResource bar;
        ASSERT_TRUE(readToolBarResource(reinterpret_cast<const BYTE*>(raw.data()), DWORD(raw.size()), &bar)) << c.id;
        EXPECT_EQ(bar.version, 1);
        EXPECT_EQ(bar.width, 16);
        EXPECT_EQ(bar.height, 16);
        EXPECT_EQ(bar.ids, c.ids) << c.id;
        // The strip is a bitmap under the same id as the tool bar, told apart by its resource
        // type.
        HBITMAP strip = LoadBitmap(studio, MAKEINTRESOURCE(c.id));
        int w = 0, h = 0;
        pixelsOf(strip, &w, &h);
        // Separators take no cell in the strip. Bar 128 lists 18 entries, 4 of them zero, so its
        // strip is 14 * 16 = 224 pixels wide.
        EXPECT_EQ(w, 16 * c.buttons) << c.id;
        EXPECT_EQ(h, 16) << c.id;
        DeleteObject(strip);
    }
}

TEST_F(ImageResources, ACountBeyondTheBytesFailsTheToolBarLoad) {
    // Little-endian words: version 1, width 16, height 16, the count, then the ids 0x2710 and
    // 0x2711. Three ids would need 14 bytes, and there are 12.
    const BYTE header[] = {1, 0, 16, 0, 16, 0, 3, 0, 0x10, 0x27, 0x11, 0x27};  // three ids claimed, two present
    ToolBarResource bar;
    EXPECT_FALSE(readToolBarResource(header, sizeof header, &bar));
    // The same bytes with a count of 2 must load, which shows that the count alone caused the
    // refusal above.
    const BYTE two[] = {1, 0, 16, 0, 16, 0, 2, 0, 0x10, 0x27, 0x11, 0x27};
    ASSERT_TRUE(readToolBarResource(two, sizeof two, &bar));
    EXPECT_EQ(bar.ids, (std::vector<WORD>{10000, 10001}));
}

TEST_F(ImageResources, ACursorKeepsItsHotSpot) {
    struct Case {
        unsigned id;
        DWORD x, y;
    } cases[] = {{9108, 1, 2}, {9107, 16, 16}, {9113, 1, 30}, {9973, 10, 1}};
    for (const Case& c : cases) {
        HCURSOR cursor = LoadCursor(toolkit, MAKEINTRESOURCE(c.id));
        ASSERT_NE(cursor, nullptr) << c.id;
        EXPECT_EQ(LoadCursor(toolkit, MAKEINTRESOURCE(c.id)), cursor) << "cursors are shared";
        ICONINFO info;
        // GetIconInfo hands out bitmaps that the caller owns, so both are deleted below. The
        // cursor itself is shared and is left alone.
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, c.x) << c.id;
        EXPECT_EQ(info.yHotspot, c.y) << c.id;
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
    }
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(32512)), IDC_ARROW) << "system cursors without a module";
    EXPECT_EQ(LoadCursor(toolkit, MAKEINTRESOURCE(9100)), nullptr) << "9100 is a bitmap";
}

TEST_F(ImageResources, A32BitIconKeepsItsAlpha) {
    HICON icon = static_cast<HICON>(LoadImage(test, MAKEINTRESOURCE(303), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon, &info));
    int w = 0, h = 0;
    const std::vector<std::uint32_t> pixels = pixelsOf(info.hbmColor, &w, &h);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 16);
    // Four columns of rising alpha, then a clear bottom edge.
    const std::uint32_t expected[] = {0x40FF0000u, 0x80FF0000u, 0xC00000FFu, 0xFF0000FFu};
    // Each band is four pixels wide, so the samples are columns 0, 4, 8 and 12 of the top row.
    for (int band = 0; band < 4; ++band)
        EXPECT_EQ(pixels[std::size_t(band * 4)], expected[band]) << band;
    // Index 15 * 16 is the first pixel of the last row, and the shift leaves only its alpha.
    EXPECT_EQ(pixels[std::size_t(15 * 16)] >> 24, 0u);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    // The icon was loaded without LR_SHARED, so the test owns it and must destroy it.
    DestroyIcon(icon);
}

TEST_F(ImageResources, LookupPicksTheImageOfTheAskedSize) {
    for (HINSTANCE module : {test, studio}) {
        const char* name = module == test ? MAKEINTRESOURCE(303) : MAKEINTRESOURCE(128);
        const std::string raw = bytes(module, name, RT_GROUP_ICON);
        std::vector<IconDirectoryEntry> entries;
        ASSERT_TRUE(readIconDirectory(reinterpret_cast<const BYTE*>(raw.data()), DWORD(raw.size()), true, &entries));
        ASSERT_EQ(entries.size(), 2u);
        for (int size : {16, 32}) {
            // If the first entry is not of the asked size the second is taken, and the next line
            // proves that guess.
            const IconDirectoryEntry& wanted = entries[0].width == size ? entries[0] : entries[1];
            ASSERT_EQ(wanted.width, size);
            // This pointer leads into the module's own resource, unlike the copy in raw. The
            // lookup without a size accepts the first and answers 0 for the second.
            const auto* dir =
                static_cast<const BYTE*>(LockResource(LoadResource(module, FindResource(module, name, RT_GROUP_ICON))));
            EXPECT_EQ(LookupIconIdFromDirectoryEx(dir, TRUE, size, size, 0), wanted.id) << size;
            EXPECT_EQ(LookupIconIdFromDirectoryEx(reinterpret_cast<const BYTE*>(raw.data()), TRUE, size, size, 0), 0)
                << "a copy has no known end";
        }
    }
    HICON app = LoadIcon(studio, MAKEINTRESOURCE(128));
    SIZE size;
    ASSERT_TRUE(GetIconSize(app, &size));
    EXPECT_EQ(size.cx, 32);
    // A directory claiming more entries than its bytes hold is refused.
    const BYTE claim[] = {0, 0, 1, 0, 2, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 1, 0, 0, 1, 0};
    std::vector<IconDirectoryEntry> entries;
    // The header takes 6 bytes and each entry 14. Two entries need 34 bytes, but the array holds
    // 20.
    EXPECT_FALSE(readIconDirectory(claim, sizeof claim, true, &entries));
    EXPECT_EQ(LookupIconIdFromDirectoryEx(claim, DWORD(sizeof claim), TRUE, 16, 16, 0), 0);
}

TEST_F(ImageResources, ABitmapFileLoadsWithItsRowsWhereItsHeaderSays) {
    // 2 x 2, 24 bits, bottom-up, the rows 4 bytes after the header.
    std::string file = "BM";
    auto le32 = [&file](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file += char((v >> (8 * i)) & 0xFF);
    };
    // After "BM" come the file size and the reserved field, both left at zero, and the offset of
    // the rows: 14 + 40 + 4 = 58.
    le32(0), le32(0), le32(14 + 40 + 4);
    // The info header's size, then the width and height; the positive height makes the rows
    // bottom-up.
    le32(40), le32(2), le32(2);
    // One plane and 24 bits per pixel, as two words. The length is passed because the text holds
    // zero bytes, which would otherwise end it early.
    file += std::string("\x01\x00\x18\x00", 4);
    for (int i = 0; i < 6; ++i)
        le32(0);
    file += std::string(4, '\x7F');                              // the gap
    // Pixels are stored blue, green, red, and each 6-byte row is padded to a multiple of four,
    // here 8.
    file += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // bottom row: red, blue
    file += std::string("\x00\xFF\x00\xFF\xFF\xFF\x00\x00", 8);  // top row: green, white
    // The process id keeps test processes that run side by side from writing over each other's
    // file.
    const std::string path = ::testing::TempDir() + "res_" + std::to_string(getpid()) + ".bmp";
    auto load = [&path](const std::string& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before LoadImage opens it.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return static_cast<HBITMAP>(
            LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    };
    HBITMAP bitmap = load(file);
    ASSERT_NE(bitmap, nullptr);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> pixels = pixelsOf(bitmap, &w, &h);
    // Read from the top, the green and white row comes first although it is stored last. A 24-bit
    // image has no alpha, so the top byte is 0.
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0x00FF00, 0xFFFFFF, 0xFF0000, 0x0000FF}));
    DeleteObject(bitmap);
    // The cuts leave an empty file, one a byte short of the 14-byte file header, one that ends two
    // bytes into the rows at 58, and one that lacks just the last padding byte.
    for (std::size_t cut : {std::size_t(0), std::size_t(13), std::size_t(60), file.size() - 1})
        EXPECT_EQ(load(file.substr(0, cut)), nullptr) << cut;
    std::string overlapping = file;
    // Byte 10 is the low byte of the row offset. It drops from 58 to 20, while the headers run up
    // to 54.
    overlapping[10] = 20;  // rows inside the header
    EXPECT_EQ(load(overlapping), nullptr);
    std::remove(path.c_str());
    EXPECT_EQ(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr) << "no file";
}

TEST_F(ImageResources, TheWideGuideBitmapIsTransparentGreenOutsideItsParts) {
    HBITMAP guide = LoadBitmap(toolkit, MAKEINTRESOURCE(9455));
    ASSERT_NE(guide, nullptr);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> pixels = pixelsOf(guide, &w, &h);
    ASSERT_EQ(w, 161);
    ASSERT_EQ(h, 122);
    // The parts' source rectangles (normal and highlighted).
    const RECT parts[] = {{61, 29, 90, 59},    {61, 90, 90, 120}, {90, 30, 120, 59},  {90, 91, 120, 120},
                          {91, 0, 120, 30},    {91, 61, 120, 91}, {62, 0, 92, 29},    {62, 61, 92, 90},
                          {120, 82, 148, 111}, {120, 0, 161, 41}, {120, 41, 161, 82}, {0, 29, 29, 61},
                          {0, 90, 29, 122},    {29, 32, 61, 61},  {29, 93, 61, 122},  {32, 0, 61, 32},
                          {32, 61, 61, 93},    {0, 0, 32, 29},    {0, 61, 32, 90}};
    int outside = 0, inkInParts = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inPart = false;
            for (const RECT& r : parts)
                inPart = inPart || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            // The alpha byte is dropped so that only the colour is compared.
            const std::uint32_t rgb = pixels[std::size_t(y * w + x)] & 0xFFFFFFu;
            if (!inPart) {
                ++outside;
                EXPECT_EQ(rgb, 0x00FF00u) << x << "," << y;
            } else if (rgb != 0x00FF00u && rgb != 0) {
                ++inkInParts;
            }
        }
    // Without a pixel outside the parts, the green check in the loop would never have run.
    EXPECT_GT(outside, 0);
    EXPECT_GT(inkInParts, 0) << "every part needs pixels that react";
    DeleteObject(guide);
    HBITMAP cross = LoadBitmap(toolkit, MAKEINTRESOURCE(9451));
    // Called only for the size; the pixels are thrown away.
    pixelsOf(cross, &w, &h);
    EXPECT_EQ(w, 43);
    EXPECT_EQ(h, 43);
    DeleteObject(cross);
}

}  // namespace

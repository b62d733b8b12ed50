/*
 * Builds an image list from one bitmap resource and, for dark backgrounds, first rewrites the
 * pixels so that dark outlines stand out. The halo flag steers this: the constructors set it,
 * build() reads it, and followBackground() flips it and builds again when the background changes
 * between light and dark. build() frees the bitmap on success and failure alike, because an image
 * list copies the picture it is given.
 */
#include "studio/panes/ClassImages.h"

#include "platform/gdi/images/Dib.h"
#include "platform/res/Resources.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace VNT {

namespace {

constexpr win::COLORREF kClassImagesTransparent = win::RGB(255, 0, 255);
// Outline pixels at most this bright (0-255) get the halo on a dark
// background; the halo is this light grey at this opacity.
constexpr unsigned kDarkOutline = 90;
constexpr std::uint32_t kHalo = 0xD0D0D0;
constexpr std::uint32_t kHaloAlpha = 210;

// Weighted brightness from 0 to 255 in whole numbers. The weights add up to 1000, so white gives
// 255 and pure green gives 587 * 255 / 1000 = 149.
unsigned luminance(std::uint32_t rgb) {
    const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return (r * 299 + g * 587 + b * 114) / 1000;
}

win::HBITMAP loadClassImagesBitmap(win::BOOL* alpha) {
    // The program's module first: the picture is the application's own.
    const char* name = win::MAKEINTRESOURCE(CClassImages::kResourceId);
    win::HBITMAP bitmap = nullptr;
    if (const win::HINSTANCE module = win::applicationResourceModule())
        bitmap = STKLoadBitmapResource(module, name, alpha);
    // The toolkit's resource module is tried only when the program's own gave no bitmap. The
    // caller owns the result.
    CSTKResourceManager& resources = CSTKResourceManager::Instance();
    if (!bitmap && resources.GetResourceModule())
        bitmap = STKLoadBitmapResource(resources.GetResourceModule(), win::MAKEINTRESOURCE(CClassImages::kResourceId),
                                       alpha);
    return bitmap;
}

// The picture as a top-down 32-bit bitmap with alpha (a picture without
// alpha: magenta clear, the rest opaque) and its outlines haloed; null when
// its pixels cannot be read.
win::HBITMAP haloedCopy(win::HBITMAP bitmap, bool alpha) {
    win::BITMAP shape{};
    if (!win::GetObject(bitmap, sizeof shape, &shape) || shape.bmWidth <= 0 || shape.bmHeight <= 0)
        return nullptr;
    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = shape.bmWidth;
    // A negative height asks for rows from the top down, the order in which haloDarkOutlines
    // indexes them.
    info.bmiHeader.biHeight = -shape.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = win::BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(shape.bmWidth) * shape.bmHeight);
    const win::HDC dc = win::CreateCompatibleDC(nullptr);
    const int lines = win::GetDIBits(dc, bitmap, 0, static_cast<win::UINT>(shape.bmHeight), pixels.data(), &info,
                                     win::DIB_RGB_COLORS);
    win::DeleteDC(dc);
    if (lines != shape.bmHeight)
        return nullptr;
    // The halo test reads opacity from the top byte, so a picture without alpha needs one made up
    // first. Magenta reads the same in COLORREF and in 0xRRGGBB order, so one constant fits both.
    if (!alpha)
        for (std::uint32_t& p : pixels)
            p = (p & 0xFFFFFF) == kClassImagesTransparent ? 0 : (p | 0xFF000000u);
    haloDarkOutlines(pixels.data(), shape.bmWidth, shape.bmHeight, CClassImages::kIconSize);
    void* bits = nullptr;
    // The same header gives the same row order, and 32-bit rows have no padding, so one block copy
    // is enough.
    const win::HBITMAP out = win::CreateDIBSection(nullptr, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (out)
        std::memcpy(bits, pixels.data(), pixels.size() * sizeof(std::uint32_t));
    return out;
}

}  // namespace

void haloDarkOutlines(std::uint32_t* pixels, int width, int height, int cell) {
    if (!pixels || width <= 0 || height <= 0 || cell <= 0)
        return;
    // Neighbours are read from this copy, so the result cannot depend on the order of the scan.
    const std::vector<std::uint32_t> was(pixels, pixels + static_cast<std::size_t>(width) * height);
    const auto at = [&](int x, int y) { return was[static_cast<std::size_t>(y) * width + x]; };
    const auto darkOutline = [&](std::uint32_t p) { return (p >> 24) >= 128 && luminance(p) <= kDarkOutline; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if ((at(x, y) >> 24) >= 128)
                continue;
            // The columns of the pixel's own icon: for x = 20 and cell = 16 they run from 16 up
            // to, not including, 32, so an outline in the next icon cannot light this one.
            const int left = x / cell * cell, right = std::min(width, left + cell);
            bool beside = false;
            for (int dy = -1; dy <= 1 && !beside; ++dy)
                for (int dx = -1; dx <= 1 && !beside; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    beside = nx >= left && nx < right && ny >= 0 && ny < height && darkOutline(at(nx, ny));
                }
            if (beside)
                pixels[static_cast<std::size_t>(y) * width + x] = (kHaloAlpha << 24) | kHalo;
        }
}

// COLORREF keeps red in its lowest byte, while luminance wants it third, hence the reordering.
// RGB(32, 32, 32) gives 32 and counts as dark; white gives 255 and does not.
bool CClassImages::darkBackground(win::COLORREF background) {
    const std::uint32_t rgb =
        (win::GetRValue(background) << 16) | (win::GetGValue(background) << 8) | win::GetBValue(background);
    return luminance(rgb) < 128;
}

CClassImages::CClassImages() : CClassImages(darkBackground(CSTKColorManager::Instance().GetColor(win::COLOR_WINDOW))) {}

CClassImages::CClassImages(bool haloed) : halo(haloed) { build(); }

bool CClassImages::followBackground(win::COLORREF background) {
    if (darkBackground(background) == halo)
        return false;
    // Flipped before build(), which reads it. The flag stays flipped if the build fails, so the
    // same background does not start another attempt.
    halo = !halo;
    DeleteImageList();
    try {
        build();
    } catch (const std::runtime_error&) {
        // Left without images: the items show no icon.
    }
    return true;
}

void CClassImages::build() {
    win::BOOL alpha = win::FALSE;
    win::HBITMAP bitmap = loadClassImagesBitmap(&alpha);
    if (bitmap && halo) {
        // A failed copy leaves the bitmap null, which ends in the second throw below. A haloed
        // picture has alpha even if the resource had none.
        const win::HBITMAP lit = haloedCopy(bitmap, alpha != win::FALSE);
        win::DeleteObject(bitmap);
        bitmap = lit;
        alpha = win::TRUE;
    }
    const win::UINT flags = alpha ? win::ILC_COLOR32 : (win::ILC_COLORDDB | win::ILC_MASK);
    if (!Create(kIconSize, kIconSize, flags, 0, 0)) {
        if (bitmap)
            win::DeleteObject(bitmap);
        throw std::runtime_error("Unable to create CClassImages");
    }
    // A missing picture and a refused one both give -1, so one check after the bitmap is freed
    // covers them. The mask argument is ignored in a list made without ILC_MASK.
    const int added = !bitmap ? -1
                      : alpha ? win::ImageList_Add(m_hImageList, bitmap, bitmap)
                              : win::ImageList_AddMasked(m_hImageList, bitmap, kClassImagesTransparent);
    if (bitmap)
        win::DeleteObject(bitmap);
    if (added == -1)
        throw std::runtime_error("Unable to add IDB_CLASSIMAGES");
}

}  // namespace VNT

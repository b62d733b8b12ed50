/*
 * Reads facts from the toolkit's colour manager, HSL conversion, version checks and PNG loader,
 * then draws the colour table, gradients, image and tracker strips with GDI. The drawing goes into
 * an off-screen 32-bit bitmap, whose rows are copied into the caller's pixel buffer before the
 * bitmap is deleted. Toolkit registration and the colour refresh come first, since the facts and
 * the swatches both read the colour manager afterwards. A separate window type copies a pixel
 * buffer into a bitmap of its own and shows it: its window procedure finds that bitmap through the
 * window's user data, so the bitmap has to outlive the window.
 */
#include "ColorsScene.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/mfc/window/CDC.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/drawing/RectTracker.h"
#include "toolkit/common/images/GraphicBitmapPng.h"
#include "toolkit/common/system/ModuleHandle.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/common/system/OsVersion.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace VNT::Probe {

namespace {

using namespace win;

// The layout has to fit these sizes: nine columns of 68 plus a gap of 2 end at 2 + 9 * 70 = 632,
// inside the 640 pixels.
constexpr int kWidth = 640;
constexpr int kHeight = 420;
constexpr int kColumns = 9;
constexpr int kSwatchWidth = 68;
constexpr int kSwatchHeight = 34;
constexpr int kGap = 2;

std::string rgbText(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// Takes the three components from the low byte upwards, the same packing the swatch loop relies on
// when it reads the third byte as luminance.
std::string hslText(COLORREF packed) {
    return std::to_string(packed & 0xFF) + "," + std::to_string((packed >> 8) & 0xFF) + "," +
           std::to_string((packed >> 16) & 0xFF);
}

// libpng may call this many times for one image, so each call appends to the vector that was
// registered as the io pointer.
void appendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A 16 x 16 paletted image, four colours with a transparency chunk that
// makes the last one half transparent.
std::vector<unsigned char> palettedPng() {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // ends here, frees the structs and gives an empty vector. The caller tests for that emptiness.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, &appendPng, nullptr);
    png_set_IHDR(png, info, 16, 16, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{10, 36, 106}, {212, 208, 200}, {255, 255, 255}, {200, 0, 0}};
    // One alpha for each palette entry: the first three are opaque and entry 3 gets 128 of 255.
    png_byte alpha[4] = {255, 255, 255, 128};
    png_set_PLTE(png, info, palette, 4);
    png_set_tRNS(png, info, alpha, 4, nullptr);
    png_write_info(png, info);
    png_byte row[16];
    for (int y = 0; y < 16; ++y) {
        // Gives 4 x 4 blocks in diagonal stripes. At x = 8, y = 4 the index is (2 + 1) % 4 = 3,
        // the half transparent entry.
        for (int x = 0; x < 16; ++x)
            row[x] = static_cast<png_byte>((x / 4 + y / 4) % 4);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

bool runColorsScene(std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    registerToolkitCommon();
    CSTKColorManager& colors = CSTKColorManager::Instance();
    colors.RefreshColors();
    facts->push_back("color 30 " + rgbText(colors.GetColor(30)));
    facts->push_back("color 36 " + rgbText(colors.GetColor(36)));
    facts->push_back("hsl white " + hslText(CSTKDrawHelpers::RGBtoHSL(RGB(255, 255, 255))));
    facts->push_back("hsl red " + hslText(CSTKDrawHelpers::RGBtoHSL(RGB(255, 0, 0))));
    const CSTKOsVersion& os = CSTKOsVersion::Instance();
    char comctl[16];
    std::snprintf(comctl, sizeof comctl, "0x%X", static_cast<unsigned>(STKGetComCtlVersion()));
    facts->push_back(std::string("os xp=") + (os.IsWinXP() ? "1" : "0") +
                     " vista=" + (os.IsWinVistaOrGreater() ? "1" : "0") + " comctl=" + comctl);

    std::vector<unsigned char> pngBytes = palettedPng();
    CSTKGraphicBitmapPng image;
    CMemFile pngFile(pngBytes.data(), static_cast<UINT>(pngBytes.size()));
    // An empty vector means the encoder failed, and then the loader is not called at all.
    if (pngBytes.empty() || !image.LoadFromStream(pngFile)) {
        facts->push_back("missing png");
        return false;
    }
    facts->push_back(std::string("png alpha=") + (image.IsAlphaPng() ? "1" : "0"));

    BITMAPINFO info;
    info.bmiHeader.biWidth = kWidth;
    // A negative height makes the bitmap top-down, so its first row in memory is the top one and
    // rows can be copied out in order.
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!canvas) {
        facts->push_back("missing canvas");
        return false;
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc.m_hDC, canvas);
    const RECT all{0, 0, kWidth, kHeight};
    dc.FillSolidRect(&all, colors.GetColor(COLOR_BTNFACE));

    // The 63 entries, each a swatch with its index in a contrasting colour.
    SetBkMode(dc.m_hDC, TRANSPARENT);
    for (int index = 0; index < STKCOLOR_COUNT; ++index) {
        // Index 10 is column 1 of row 1, so its swatch starts at x = 2 + 70 = 72 and y = 2 + 36 =
        // 38.
        const int x = kGap + (index % kColumns) * (kSwatchWidth + kGap);
        const int y = kGap + (index / kColumns) * (kSwatchHeight + kGap);
        const RECT swatch{x, y, x + kSwatchWidth, y + kSwatchHeight};
        const COLORREF c = colors.GetColor(static_cast<COLORREF>(index));
        dc.FillSolidRect(&swatch, c);
        // The label is black on swatches with a luminance above 120 and white on the others, so
        // that it stays readable on both.
        const int luminance = int((CSTKDrawHelpers::RGBtoHSL(c) >> 16) & 0xFF);
        SetTextColor(dc.m_hDC, luminance > 120 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        RECT label = swatch;
        const std::string text = std::to_string(index);
        DrawText(dc.m_hDC, text.c_str(), -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    // The ten gradients, horizontal, under the swatches.
    const CSTKDrawHelpers& helpers = CSTKDrawHelpers::Instance();
    // The 7 is the number of swatch rows, 63 entries in nine columns. The top comes to 2 + 7 * 36
    // + 6 = 260; another column count or table size needs a new number here.
    const int gradientTop = kGap + 7 * (kSwatchHeight + kGap) + 6;
    for (int g = 0; g < 10; ++g) {
        // Five bands to a row, 122 wide with 4 between them: gradient 7 lies at x = 2 + 2 * 126 =
        // 254, in the second row.
        const int x = kGap + (g % 5) * 126;
        const int y = gradientTop + (g / 5) * 30;
        const RECT band{x, y, x + 122, y + 26};
        helpers.GradientFillSplit(&dc, &band, colors.m_grcGradients[g], TRUE);
    }

    // The PNG and a tracker frame beside it.
    const int lowerTop = gradientTop + 66;
    CDC imageDC;
    imageDC.CreateCompatibleDC(&dc);
    HGDIOBJ oldImage = SelectObject(imageDC.m_hDC, image.m_hObject);
    BLENDFUNCTION blend;
    blend.AlphaFormat = AC_SRC_ALPHA;
    // The blend function is a pointer that may be null. The picture then simply lacks the image,
    // and the scene still succeeds. Otherwise the 16 x 16 image is stretched to 32 x 32.
    if (helpers.m_pfnAlphaBlend)
        helpers.m_pfnAlphaBlend(dc.m_hDC, kGap + 4, lowerTop, 32, 32, imageDC.m_hDC, 0, 0, 16, 16, blend);
    SelectObject(imageDC.m_hDC, oldImage);
    imageDC.DeleteDC();
    STKRectTracker tracker;
    tracker.m_pDC = &dc;
    // Four strips, 4 pixels thick, make a hollow frame. The side strips start and end where the
    // top and bottom ones stop, so no corner is drawn twice.
    tracker.DrawTrackRect(RECT{60, lowerTop, 300, lowerTop + 4});
    tracker.DrawTrackRect(RECT{60, lowerTop + 28, 300, lowerTop + 32});
    tracker.DrawTrackRect(RECT{60, lowerTop + 4, 64, lowerTop + 28});
    tracker.DrawTrackRect(RECT{296, lowerTop + 4, 300, lowerTop + 28});
    tracker.m_pDC = nullptr;

    // The copy reads the bitmap's memory directly, so it has to come before DeleteObject. At 32
    // bits a row is exactly kWidth * 4 bytes, with no padding.
    pixels->resize(kWidth, kHeight);
    for (int row = 0; row < kHeight; ++row)
        std::memcpy(pixels->row(row), static_cast<const std::uint32_t*>(bits) + std::size_t(row) * kWidth, kWidth * 4);
    // The canvas is taken out of the device context first, because GDI does not delete a bitmap
    // that is still selected.
    SelectObject(dc.m_hDC, oldBitmap);
    dc.DeleteDC();
    DeleteObject(canvas);
    return true;
}

namespace {

// Paints the bitmap kept in the window's user data.
win::LRESULT pictureProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    using namespace win;
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HDC source = CreateCompatibleDC(dc);
        // The bitmap is only borrowed from the window's user data, so it is selected here and
        // never deleted.
        HGDIOBJ old = SelectObject(source, reinterpret_cast<HBITMAP>(GetWindowLongPtr(hwnd, GWLP_USERDATA)));
        // The window is the picture's size, which is the colours scene's or
        // that of another scene shown here.
        RECT client;
        GetClientRect(hwnd, &client);
        BitBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
        // Puts the old bitmap back so the borrowed one is free to be selected again at the next
        // paint.
        SelectObject(source, old);
        DeleteDC(source);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

// Copies the picture, so the caller's buffer is not needed after construction. If the bitmap
// cannot be made, no window is created and frame() stays null.
ColorsWindow::ColorsWindow(const win::PixelBuffer& picture) {
    using namespace win;
    BITMAPINFO info;
    info.bmiHeader.biWidth = picture.width();
    info.bmiHeader.biHeight = -picture.height();
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_)
        return;
    for (int row = 0; row < picture.height(); ++row)
        std::memcpy(static_cast<std::uint32_t*>(bits) + std::size_t(row) * picture.width(), picture.row(row),
                    std::size_t(picture.width()) * 4);
    // The static initialiser runs once per process, so a second ColorsWindow does not register the
    // class again.
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = &pictureProc;
        wc.lpszClassName = "VntprobeColors";
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    frame_ = CreateWindowEx(0, "VntprobeColors", "Colors", WS_POPUP, 0, 0, picture.width(), picture.height(), nullptr,
                            nullptr, nullptr, nullptr);
    // Set before the window is shown, because the first paint already looks for the bitmap here.
    SetWindowLongPtr(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(bitmap_));
    ShowWindow(frame_, SW_SHOW);
    UpdateWindow(frame_);
    uitest::Screen::pump();
}

// The window goes before the bitmap that its paint handler uses. The IsWindow test covers a frame
// that was never made or is already destroyed.
ColorsWindow::~ColorsWindow() {
    if (win::IsWindow(frame_))
        win::DestroyWindow(frame_);
    if (bitmap_)
        win::DeleteObject(bitmap_);
}

}  // namespace VNT::Probe

/*
 * Builds one command's pictures in memory at two sizes, hands them to a local image manager, and
 * reports what the manager gives back as fact strings and as a sheet of pixels. The command's
 * icons go in first and the size lookups follow. Two one-pixel icons are then added to probe the
 * images the manager generates, and they are taken out again before the drawing and the optional
 * save. Every failing step in the scene pushes its reason as the last fact before returning false.
 */
#include "IconsScene.h"

#include "platform/gdi/Gdi.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <cstdlib>
#include <cstring>

namespace VNT::Probe {

namespace {

using namespace win;

constexpr UINT kCommand = 100;
constexpr int kStates = 7;
constexpr int kCell = 40;
// The 8 extra pixels are a border of 4 on each side, matching the 4 added to both draw positions
// below. The sheet is 7 * 40 + 8 = 288 wide and 2 * 40 + 8 = 88 high.
constexpr int kWidth = kStates * kCell + 8;
constexpr int kHeight = 2 * kCell + 8;

// A command picture of `size` pixels: a rounded tile of `fill` with a
// light diagonal, transparent corners, half-transparent rim.
HBITMAP commandPicture(int size, COLORREF fill) {
    BYTE* bits = nullptr;
    HBITMAP bitmap = STKCreateDIBSection32(nullptr, size, size, &bits);
    if (!bitmap)
        return nullptr;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The rows are stored bottom-up, so y counted from the top is mirrored: at size 16 the
            // top-left pixel sits at (15 * 16 + 0) * 4 = byte 960.
            BYTE* p = bits + (std::size_t(size - 1 - y) * size + x) * 4;
            const bool corner = (x < 2 || x >= size - 2) && (y < 2 || y >= size - 2);
            const bool rim = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            // Integer division scales the band with the picture: 3 pixels across at size 16
            // (distance up to 1), 5 at size 32 (distance up to 2).
            const bool diagonal = std::abs(x - y) <= size / 16;
            const COLORREF c = diagonal ? RGB(255, 255, 200) : fill;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
            // The corner test has to come first, because the outermost corner pixels also count as
            // rim and would otherwise get alpha 128.
            p[3] = corner ? 0 : rim ? 128 : 255;
        }
    return bitmap;
}

// The state chooses which picture of the command is set, so the scene calls this with the same id
// four times per size.
bool setPicture(CSTKImageManager& manager, UINT id, int size, COLORREF fill, int state) {
    CSTKImageManagerIconImage image;
    image.SetBitmap(commandPicture(size, fill));
    return manager.SetIcon(image, id, SIZE{}, state) != FALSE;
}

std::string channels(const BYTE* p, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + std::to_string(p[i]);
    return text;
}

// The first pixel of an image, premultiplied, as blue, green, red, alpha.
bool firstPixel(const CSTKImageManagerIconImage& image, BYTE out[4]) {
    // PreMultiply changes the image it runs on, so it gets a copy and the manager's own image
    // stays as it was. It must also run before the bits are read.
    CSTKImageManagerIconImage copy;
    copy.CopyFrom(image);
    BITMAPINFOHEADER header;
    std::vector<BYTE> pixels;
    if (!copy.PreMultiply() || !STKGetDIBits32(copy.GetBitmap(), header, pixels))
        return false;
    std::memcpy(out, pixels.data(), 4);
    return true;
}

bool saveLayout(CSTKImageManager& manager, const std::string& file) {
    // FALSE opens the tree for storing, not loading. Bar and Images become siblings under
    // CommandBars, and the inner block ends the section objects before the tree is written to
    // disk.
    CSTKPropExchangeXMLNode px(FALSE, nullptr, "IDE");
    {
        CSTKPropExchangeSection bars(px.GetSection("CommandBars"));
        CSTKPropExchangeSection bar(bars->GetSection("Bar"));
        CString title("Standard");
        PX_String(bar.get(), "Title", title, "");
        BOOL visible = TRUE;
        PX_Bool(bar.get(), "Visible", visible, FALSE);
        RECT placement{0, 0, 200, 26};
        PX_Rect(bar.get(), "Position", placement, RECT{});
        CSTKPropExchangeSection controls(bar->GetSection("Controls"));
        CSTKPropExchangeEnumerator* items = controls->GetEnumerator("Control");
        // Room for two controls is requested, and GetNext moves pos on after each one. The ids
        // written are 100 and then 0.
        std::uintptr_t pos = items->GetPosition(2);
        for (int id : {int(kCommand), 0}) {
            if (!pos)
                break;
            CSTKPropExchangeSection control(items->GetNext(pos));
            PX_IntNoDefault(control.get(), "Id", id);
        }
        // The enumerator belongs to this function once GetEnumerator returns it, so it is deleted
        // by hand.
        delete items;
        CSTKPropExchangeSection images(bars->GetSection("Images"));
        manager.DoPropExchange(images.get());
    }
    return px.SaveToFile(file.c_str(), TRUE) == S_OK;
}

}  // namespace

// Both facts and pixels must be non-null. Pixels is untouched if a step up to the canvas fails,
// but already holds the picture if only the save fails.
bool runIconsScene(const std::string& saveFile, std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    registerToolkitCommon();
    CSTKImageManager manager;
    for (int size : {16, 32}) {
        // Only four states are supplied. The disabled, faded and shadow pictures drawn later are
        // left for the manager to provide.
        if (!setPicture(manager, kCommand, size, RGB(40, 90, 200), stkImageNormal) ||
            !setPicture(manager, kCommand, size, RGB(60, 140, 255), stkImageHot) ||
            !setPicture(manager, kCommand, size, RGB(30, 160, 60), stkImageChecked) ||
            !setPicture(manager, kCommand, size, RGB(20, 50, 120), stkImagePressed)) {
            facts->push_back("icons cannot be made");
            return false;
        }
    }
    auto widthOf = [&](int wanted) {
        CSTKImageManagerIcon* icon = manager.GetImage(kCommand, wanted);
        return icon ? std::to_string(icon->GetWidth()) : std::string("none");
    };
    // None of these sizes was set: 20 and 24 lie between 16 and 32, while 0 and 1 lie below both,
    // so the answers show how the manager chooses.
    facts->push_back("getimage 20=" + widthOf(20) + " 0=" + widthOf(0) + " 1=" + widthOf(1) +
                     " has24=" + (manager.HasIcon(kCommand, 24) ? "1" : "0"));

    // One opaque black and one pure red pixel of their own.
    BYTE blackPixel[4] = {0, 0, 0, 255};
    BYTE redPixel[4] = {0, 0, 255, 255};
    CSTKImageManagerIconImage onePixel, oneRed;
    {
        BYTE* bits = nullptr;
        HBITMAP b = STKCreateDIBSection32(nullptr, 1, 1, &bits);
        // The pixel is copied before the next section is created, because that call overwrites the
        // shared bits pointer.
        std::memcpy(bits, blackPixel, 4);
        onePixel.SetBitmap(b);
        HBITMAP r = STKCreateDIBSection32(nullptr, 1, 1, &bits);
        std::memcpy(bits, redPixel, 4);
        oneRed.SetBitmap(r);
    }
    manager.SetIcon(onePixel, 201);
    manager.SetIcon(oneRed, 202);
    BYTE faded[4] = {}, gray[4] = {};
    if (!firstPixel(manager.GetImage(201)->GetFadedIcon(), faded) ||
        !firstPixel(manager.GetImage(202)->GetDisabledIcon(), gray)) {
        facts->push_back("generated images missing");
        return false;
    }
    facts->push_back("faded " + channels(faded, 4));
    // firstPixel returns blue first, so indexes 2, 1, 0 turn the result into red, green, blue for
    // this fact.
    const BYTE grayRgb[3] = {gray[2], gray[1], gray[0]};
    facts->push_back("gray-red " + channels(grayRgb, 3));
    manager.RemoveIcon(201);
    manager.RemoveIcon(202);

    BITMAPINFO info;
    info.bmiHeader.biWidth = kWidth;
    // A negative height makes the rows top-down, which the row copy further down relies on when it
    // starts row y at y * kWidth.
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!canvas) {
        facts->push_back("missing canvas");
        return false;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    const RECT all{0, 0, kWidth, kHeight};
    HBRUSH face = CreateSolidBrush(CSTKColorManager::Instance().GetColor(COLOR_BTNFACE));
    FillRect(dc, &all, face);
    DeleteObject(face);
    int row = 0;
    for (int size : {16, 32}) {
        CSTKImageManagerIcon* icon = manager.GetImage(kCommand, size);
        // The array order is the column order on the sheet.
        CSTKImageManagerIconImage* images[kStates] = {
            &icon->GetIcon(),        &icon->GetDisabledIcon(), &icon->GetHotIcon(),   &icon->GetCheckedIcon(),
            &icon->GetPressedIcon(), &icon->GetFadedIcon(),    &icon->GetShadowIcon()};
        // Each picture is centred in its cell: at size 16, state 1, row 0, x is 4 + 40 + 12 = 56
        // and y is 4 + 12 = 16.
        for (int state = 0; state < kStates; ++state)
            icon->DrawImage(dc, POINT{4 + state * kCell + (kCell - size) / 2, 4 + row * kCell + (kCell - size) / 2},
                            *images[state], SIZE{size, size});
        ++row;
    }
    // The canvas is taken out of the context before that is deleted, and is itself kept until its
    // bits have been copied.
    SelectObject(dc, old);
    DeleteDC(dc);
    pixels->resize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(pixels->row(y), static_cast<const std::uint32_t*>(bits) + std::size_t(y) * kWidth, kWidth * 4);
    DeleteObject(canvas);

    if (!saveFile.empty()) {
        if (!saveLayout(manager, saveFile)) {
            facts->push_back("cannot save " + saveFile);
            return false;
        }
        facts->push_back("saved " + saveFile);
    }
    return true;
}

}  // namespace VNT::Probe

/*
 * Draws bitmaps, cursors and an icon from two resource modules onto one off-screen 32-bit canvas,
 * and reads a string, a tool bar's ids and a cursor's hotspot back as facts. Both modules are
 * registered first, because the loads go through the handles this gives. A resource that fails to
 * load does not stop the run: its name goes into one shared list while the rest is still drawn.
 * That list is appended to the facts at the end and decides the result.
 */
#include "ResourcesScene.h"

#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/res/ImageResources.h"
#include "platform/res/Resources.h"
#include "platform/res/Strings.h"
#include "platform/res/layouts/ToolBarResource.h"
#include "resources/studio_resources.h"
#include "resources/toolkit_resources.h"

#include <cstring>

namespace VNT::Probe {

namespace {

using namespace win;

constexpr int kWidth = 720;
constexpr int kHeight = 330;
constexpr int kGap = 8;

// Draws a bitmap at (x, y); with a key colour, pixels of that colour are
// left out. Answers the bitmap's width (0 when it did not load).
int drawBitmap(HDC target, HINSTANCE module, unsigned id, int x, int y, COLORREF key, int* height) {
    HBITMAP bitmap = LoadBitmap(module, MAKEINTRESOURCE(id));
    if (!bitmap)
        return 0;
    BITMAP info;
    GetObject(bitmap, sizeof info, &info);
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(source, bitmap);
    // CLR_INVALID is not a colour RGB() can make, so it can mean "no key" and select the plain
    // copy.
    if (key == CLR_INVALID)
        BitBlt(target, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    else
        TransparentBlt(target, x, y, info.bmWidth, info.bmHeight, source, 0, 0, info.bmWidth, info.bmHeight, key);
    // The bitmap has to leave the DC before it is deleted, since GDI does not delete a bitmap that
    // is still selected.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
    // The height is a running maximum over the calls, so the caller sets it to 0 before a row.
    if (height && info.bmHeight > *height)
        *height = info.bmHeight;
    return info.bmWidth;
}

// A row of bitmaps from the left edge; answers the row's height.
int bitmapRow(HDC target, HINSTANCE module, const std::vector<unsigned>& ids, int y, COLORREF key,
              std::vector<std::string>* missing) {
    int x = kGap, height = 0;
    for (unsigned id : ids) {
        const int w = drawBitmap(target, module, id, x, y, key, &height);
        if (!w)
            missing->push_back("bitmap " + std::to_string(id));
        // A bitmap that did not load has width 0, so the next one starts just one gap further on.
        x += w + kGap;
    }
    return height;
}

}  // namespace

bool runResourcesScene(std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    const HINSTANCE toolkit = registerToolkitResources();
    const HINSTANCE studio = registerStudioResources();
    std::vector<std::string> missing;

    std::string text;
    if (loadStringText(toolkit, 9173, &text))
        facts->push_back("string 9173 " + text);
    else
        missing.push_back("string 9173");

    // 128 is the number of a tool bar, a bitmap and an icon in this module; the resource type
    // keeps them apart.
    const HRSRC found = FindResource(studio, MAKEINTRESOURCE(128), RT_TOOLBAR);
    ToolBarResource bar;
    if (found && readToolBarResource(static_cast<const BYTE*>(LockResource(LoadResource(studio, found))),
                                     SizeofResource(studio, found), &bar)) {
        std::string line = "toolbar 128";
        for (WORD id : bar.ids)
            line += " " + std::to_string(id);
        facts->push_back(line);
    } else {
        missing.push_back("toolbar 128");
    }

    ICONINFO hot;
    HCURSOR drop = LoadCursor(toolkit, MAKEINTRESOURCE(9108));
    if (drop && GetIconInfo(drop, &hot)) {
        facts->push_back("cursor 9108 hotspot=" + std::to_string(hot.xHotspot) + "," + std::to_string(hot.yHotspot));
        // GetIconInfo makes new mask and colour bitmaps that the caller has to delete, while the
        // cursor from LoadCursor is shared and is left alone.
        DeleteObject(hot.hbmMask);
        DeleteObject(hot.hbmColor);
    } else {
        missing.push_back("cursor 9108");
    }

    BITMAPINFO info;
    info.bmiHeader.biWidth = kWidth;
    // A negative height puts row 0 at the top, which is the order the copy loop below relies on.
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    const RECT all{0, 0, kWidth, kHeight};
    HBRUSH face = CreateSolidBrush(RGB(236, 233, 216));
    FillRect(dc, &all, face);
    DeleteObject(face);

    int y = kGap;
    y += bitmapRow(dc, toolkit, {9100, 9101, 9102, 9103, 9104, 9302, 9550, 9500}, y, CLR_INVALID, &missing) + kGap;
    y += bitmapRow(dc, toolkit, {9451, 9452, 9453, 9454, 9455}, y, RGB(0, 255, 0), &missing) + kGap;
    int x = kGap;
    for (unsigned id : {9105u, 9106u, 9107u, 9108u, 9109u, 9110u, 9111u, 9112u, 9113u, 9308u, 9309u, 9311u, 9551u,
                        9970u, 9971u, 9972u, 9973u}) {
        HCURSOR cursor = LoadCursor(toolkit, MAKEINTRESOURCE(id));
        if (!cursor)
            missing.push_back("cursor " + std::to_string(id));
        else
            DrawIconEx(dc, x, y, cursor, 0, 0, 0, nullptr, DI_NORMAL);
        // A missing cursor still takes its 38 pixels, so the others keep their places. The last of
        // the 17 starts at 8 + 16 * 38 = 616.
        x += 32 + 6;
    }
    y += 32 + kGap;
    bitmapRow(dc, studio, {128, 135, 137, 145, 150}, y, CLR_INVALID, &missing);
    HICON icon = LoadIcon(studio, MAKEINTRESOURCE(128));
    if (icon)
        DrawIconEx(dc, kWidth - 32 - kGap, kGap, icon, 0, 0, 0, nullptr, DI_NORMAL);
    else
        missing.push_back("icon 128");

    pixels->resize(kWidth, kHeight);
    // At 32 bits a pixel the rows have no padding, so row 2 starts 1440 pixels into the bits. Copy
    // before the canvas is deleted, because the bits go with it.
    for (int row = 0; row < kHeight; ++row)
        std::memcpy(pixels->row(row), static_cast<const std::uint32_t*>(bits) + std::size_t(row) * kWidth, kWidth * 4);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(canvas);
    for (const std::string& m : missing)
        facts->push_back("missing " + m);
    return missing.empty();
}

}  // namespace VNT::Probe

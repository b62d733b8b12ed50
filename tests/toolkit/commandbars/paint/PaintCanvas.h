// A memory DC over a bitmap filled with one colour, for reading back what
// the paint manager draws.
#pragma once

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/window/Painting.h"

namespace paint_test {

struct Canvas {
    Canvas(int w, int h, win::COLORREF fill) : width(w), height(h) {
        win::CDC* screen = win::CDC::FromHandle(win::GetDC(nullptr));
        dc.CreateCompatibleDC(screen);
        bitmap.CreateCompatibleBitmap(screen, w, h);
        win::ReleaseDC(nullptr, screen->GetSafeHdc());
        old = dc.SelectObject(&bitmap);
        clear(fill);
    }
    ~Canvas() { dc.SelectObject(old); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void clear(win::COLORREF fill) {
        const win::RECT all{0, 0, width, height};
        dc.FillSolidRect(&all, fill);
    }
    win::COLORREF at(int x, int y) { return dc.GetPixel(x, y); }
    // How many pixels of the rectangle have the colour.
    int count(const win::RECT& r, win::COLORREF color) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += at(x, y) == color;
        return n;
    }
    // Text is drawn smoothed: a pixel is ink of a colour when no channel
    // is further than a fifth of the range from it.
    static bool ink(win::COLORREF pixel, win::COLORREF color) {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((color >> shift) & 0xFF);
            if (a - b > 50 || b - a > 50)
                return false;
        }
        return true;
    }
    int countInk(const win::RECT& r, win::COLORREF color) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += ink(at(x, y), color);
        return n;
    }
    // The leftmost column of the rectangle holding ink of the colour, -1
    // if none.
    int firstInkColumn(const win::RECT& r, win::COLORREF color) {
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y < r.bottom; ++y)
                if (ink(at(x, y), color))
                    return x;
        return -1;
    }

    int width, height;
    win::CDC dc;
    win::CBitmap bitmap;
    win::CBitmap* old = nullptr;
};

}  // namespace paint_test

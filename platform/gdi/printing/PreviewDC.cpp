// The printer stand-in of print preview: a DeviceTarget that scales what a
// page draws onto a screen DC.
#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/HandleTable.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/printing/Printing.h"
#include "platform/gdi/text/Text.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace win {

namespace {

// Swaps the byte order: a pixel has red in bits 16 to 23, a COLORREF has it in the lowest byte.
// 0x00FF8000 gives RGB(255, 128, 0).
COLORREF pvwColor(std::uint32_t pixel) {
    return RGB(int((pixel >> 16) & 0xff), int((pixel >> 8) & 0xff), int(pixel & 0xff));
}

// Answers questions about size and resolution as the printer does, but sends the drawing to the
// canvas. Callers go on working in printer pixels; each coordinate is multiplied by num_/den_ and
// moved by origin_ on its way out.
class PreviewTarget : public DeviceTarget {
public:
    PreviewTarget(HDC printer, HDC canvas, int num, int den, POINT origin)
        : canvas_(canvas), num_(num), den_(den), origin_(origin) {
        // Read once here, so later queries do not need the printer DC. An index outside this list
        // makes deviceCaps return false.
        for (int index : {HORZRES, VERTRES, LOGPIXELSX, LOGPIXELSY, PHYSICALWIDTH, PHYSICALHEIGHT, PHYSICALOFFSETX,
                          PHYSICALOFFSETY, HORZSIZE, VERTSIZE, NUMCOLORS, BITSPIXEL, RASTERCAPS})
            caps_[index] = GetDeviceCaps(printer, index);
    }

    RECT bounds() const override { return RECT{0, 0, caps_.at(HORZRES), caps_.at(VERTRES)}; }
    bool deviceCaps(int index, int* value) const override {
        auto it = caps_.find(index);
        if (it == caps_.end())
            return false;
        *value = it->second;
        return true;
    }

    void fill(const RECT& r, std::uint32_t color, const std::vector<RECT>& clip) override {
        HBRUSH brush = CreateSolidBrush(pvwColor(color));
        // Anything drawn stays at least a pixel wide on the screen, as a
        // hairline does on paper.
        RECT s = scaled(r);
        // At a scale of 1/6, a rule 3 pixels wide can have both edges land on the same screen
        // pixel. It is widened to one pixel, while a rectangle that was empty to begin with is
        // left alone.
        if (r.right > r.left)
            s.right = std::max(s.right, s.left + 1);
        if (r.bottom > r.top)
            s.bottom = std::max(s.bottom, s.top + 1);
        // Intersects with each clip rectangle by hand instead of using clipped(), because the clip
        // pieces are widened to a pixel too. A thin clip scaled to nothing would otherwise swallow
        // the hairline kept above.
        for (const RECT& c : clip) {
            RECT k = scaled(c);
            k.right = std::max(k.right, k.left + 1);
            k.bottom = std::max(k.bottom, k.top + 1);
            const RECT part{std::max(s.left, k.left), std::max(s.top, k.top), std::min(s.right, k.right),
                            std::min(s.bottom, k.bottom)};
            if (part.left < part.right && part.top < part.bottom)
                FillRect(canvas_, &part, brush);
        }
        DeleteObject(brush);
    }
    void line(POINT a, POINT b, int width, std::uint32_t color, const std::vector<RECT>& clip) override {
        // Rounded, but at least 1: at a scale of 1/8 a width of 12 gives 1.5 and so 2, and a width
        // of 3 gives 0 and so 1.
        const int w = std::max(1, int(std::lround(double(width) * num_ / den_)));
        HPEN pen = CreatePen(PS_SOLID, w, pvwColor(color));
        clipped(clip, [&] {
            HGDIOBJ old = SelectObject(canvas_, pen);
            const POINT p = scaled(a), q = scaled(b);
            MoveToEx(canvas_, p.x, p.y, nullptr);
            LineTo(canvas_, q.x, q.y);
            // The old pen goes back before the new one is deleted below, so the pen is no longer
            // selected at that point.
            SelectObject(canvas_, old);
        });
        DeleteObject(pen);
    }
    void text(int x, int y, const std::string& utf8, FontFace& face, std::uint32_t color,
              const std::uint32_t* background, const std::vector<RECT>& clip) override {
        LOGFONT lf = face.logFont;
        // A negative height asks for the character height rather than the cell height, which
        // matches emPixels. 100 pixels at a scale of 1/6 give -17. The zero width lets the font
        // keep its natural proportions at the new size.
        lf.lfHeight = -std::max(1, int(std::lround(double(face.emPixels) * num_ / den_)));
        lf.lfWidth = 0;
        HFONT font = CreateFontIndirect(&lf);
        clipped(clip, [&] {
            HGDIOBJ old = SelectObject(canvas_, font);
            const COLORREF oldText = SetTextColor(canvas_, pvwColor(color));
            const int oldMode = SetBkMode(canvas_, background ? OPAQUE : TRANSPARENT);
            const COLORREF oldBk = SetBkColor(canvas_, background ? pvwColor(*background) : RGB(255, 255, 255));
            // The x and y passed in are the text's top left corner, so whatever alignment the
            // canvas had is set aside for this call.
            const UINT oldAlign = SetTextAlign(canvas_, TA_LEFT | TA_TOP);
            const POINT p = scaled(POINT{x, y});
            TextOut(canvas_, p.x, p.y, utf8.c_str(), int(utf8.size()));
            SetTextAlign(canvas_, oldAlign);
            SetBkColor(canvas_, oldBk);
            SetBkMode(canvas_, oldMode);
            SetTextColor(canvas_, oldText);
            SelectObject(canvas_, old);
        });
        DeleteObject(font);
    }
    void image(const RECT& to, const std::uint32_t* pixels, int width, int height,
               const std::vector<RECT>& clip) override {
        BITMAPINFO bi;
        bi.bmiHeader.biWidth = width;
        // A negative height marks the rows as running from the top down, with the first row of
        // pixels at the top of the picture.
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biBitCount = 32;
        const RECT s = scaled(to);
        clipped(clip, [&] {
            const int mode = SetStretchBltMode(canvas_, HALFTONE);
            StretchDIBits(canvas_, s.left, s.top, s.right - s.left, s.bottom - s.top, 0, 0, width, height, pixels, &bi,
                          DIB_RGB_COLORS, SRCCOPY);
            SetStretchBltMode(canvas_, mode);
        });
    }

private:
    int scale(int v, int offset) const { return int(DeviceContext::scaled(v, num_, den_)) + offset; }
    POINT scaled(POINT p) const { return POINT{scale(p.x, origin_.x), scale(p.y, origin_.y)}; }
    // Scales the edges, not the width and height. Two rectangles that share an edge on the printer
    // therefore share it on the canvas, without a gap or overlap from rounding.
    RECT scaled(const RECT& r) const {
        return RECT{scale(r.left, origin_.x), scale(r.top, origin_.y), scale(r.right, origin_.x),
                    scale(r.bottom, origin_.y)};
    }
    // Runs draw() with the canvas clipped to the union of the scaled rectangles. The region starts
    // empty, so an empty clip list lets nothing through.
    template <class F>
    void clipped(const std::vector<RECT>& clip, F draw) {
        const int saved = SaveDC(canvas_);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        for (const RECT& c : clip) {
            const RECT k = scaled(c);
            HRGN part = CreateRectRgn(k.left, k.top, k.right, k.bottom);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
        // RGN_AND narrows the clip the canvas already has, so a preview cannot paint outside it.
        // RestoreDC brings that clip back afterwards.
        ExtSelectClipRgn(canvas_, region, RGN_AND);
        DeleteObject(region);
        draw();
        RestoreDC(canvas_, saved);
    }

    // Borrowed: this class does not delete it, so the canvas has to stay valid for as long as the
    // preview DC is drawn on.
    HDC canvas_;
    int num_, den_;
    POINT origin_;
    std::map<int, int> caps_;
};

}  // namespace

// Returns null unless both handles are DCs, the printer has a target and both parts of the ratio
// are positive, which also keeps zero out of the divisions by den_. The new DC is handed to the
// handle table.
HDC CreatePreviewDC(HDC printer, HDC canvas, int numerator, int denominator, POINT origin) {
    DeviceContext* p = dcOf(printer);
    if (!p || !p->target || !dcOf(canvas) || numerator <= 0 || denominator <= 0)
        return nullptr;
    auto dc = std::make_unique<DeviceContext>(false);
    dc->target = std::make_unique<PreviewTarget>(printer, canvas, numerator, denominator, origin);
    dc->updateClip();
    return static_cast<HDC>(HandleTable::instance().add(std::move(dc)));
}

}  // namespace win

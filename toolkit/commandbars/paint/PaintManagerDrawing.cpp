// The drawing and layout operations every look shares: captions, glyphs,
// check boxes, split parts and the popup animations.
#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Messaging.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace VNT {

namespace {

// Side in pixels of the square that check box and radio glyphs share. frameGlyph both draws and
// reports this size, so measuring and drawing cannot disagree.
constexpr int kGlyphSize = 13;

// Takes one 8-bit channel out of a COLORREF, which is laid out 0x00BBGGRR: shift 0 gives red, 8
// green and 16 blue.
win::BYTE channel(win::COLORREF c, int shift) { return static_cast<win::BYTE>((c >> shift) & 0xFF); }

// Blends two colours channel by channel, with fa as the weight of a and 1 - fa as the weight of b.
// With a channel of 200 in a, 100 in b and fa 0.25, the sum is 50 + 75 = 125.
win::COLORREF mix(win::COLORREF a, win::COLORREF b, double fa) {
    win::COLORREF out = 0;
    for (int shift : {0, 8, 16}) {
        const double v = channel(a, shift) * fa + channel(b, shift) * (1.0 - fa);
        // The fraction is cut off, not rounded. The clamp keeps a weight outside 0 to 1 from
        // spilling into the neighbouring channel.
        out |= static_cast<win::COLORREF>(std::clamp(static_cast<int>(v), 0, 255)) << shift;
    }
    return out;
}

// Strokes the points with the pen already selected into the DC. GDI leaves out the last point of a
// polyline, so a caller must aim one pixel past the last one it wants painted.
void polyline(win::CDC* dc, std::initializer_list<win::POINT> points) {
    std::vector<win::POINT> p(points);
    win::Polyline(dc->GetSafeHdc(), p.data(), static_cast<int>(p.size()));
}

// A 32-bit top-down DIB section with its pixels, selected into a memory DC.
struct DibFrame {
    // Any step here may fail without a throw; the members then stay null and ok() reports it, so
    // callers must ask ok() before they touch bits.
    DibFrame(win::HDC like, int width, int height) {
        win::BITMAPINFO info;
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down, so bits[0] is the top-left pixel and pixel (x,
        // y) is bits[y * width + x].
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = win::BI_RGB;
        void* raw = nullptr;
        bitmap = win::CreateDIBSection(like, &info, win::DIB_RGB_COLORS, &raw, nullptr, 0);
        bits = static_cast<std::uint32_t*>(raw);
        dc = win::CreateCompatibleDC(like);
        // old is set only when a bitmap was really selected, which is how the destructor knows
        // whether there is something to put back.
        if (dc && bitmap)
            old = win::SelectObject(dc, bitmap);
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the
    // former one goes back first, then the DC goes, then the bitmap.
    ~DibFrame() {
        if (dc) {
            if (old)
                win::SelectObject(dc, old);
            win::DeleteDC(dc);
        }
        if (bitmap)
            win::DeleteObject(bitmap);
    }
    // The frame owns its two handles, and a copy would release them a second time.
    DibFrame(const DibFrame&) = delete;
    DibFrame& operator=(const DibFrame&) = delete;
    bool ok() const { return bits && dc && bitmap; }

    win::HBITMAP bitmap = nullptr;
    win::HDC dc = nullptr;
    win::HGDIOBJ old = nullptr;
    std::uint32_t* bits = nullptr;
};

}  // namespace

// Copies the rectangle into a 32-bit frame, sets the top byte of each pixel and copies it back.
// Plain GDI drawing generally leaves that alpha byte at zero, which counts as transparent where
// alpha is honoured. The colour bits stay as they are: 0x00336699 becomes 0xFF336699.
void CSTKPaintManager::MakeRectOpaque(win::CDC* dc, const win::RECT& rect) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0 || !dc)
        return;
    DibFrame frame(dc->GetSafeHdc(), w, h);
    if (!frame.ok())
        return;
    win::BitBlt(frame.dc, 0, 0, w, h, dc->GetSafeHdc(), rect.left, rect.top, win::SRCCOPY);
    // Rows of 32-bit pixels need no padding, so the whole frame can be walked as one run of w * h
    // values.
    for (int i = 0; i < w * h; ++i)
        frame.bits[i] |= 0xFF000000u;
    win::BitBlt(dc->GetSafeHdc(), rect.left, rect.top, w, h, frame.dc, 0, 0, win::SRCCOPY);
}

// Cuts the caption at a space near its middle, searching outwards from there. "Paste Special" has
// 13 characters, so m is 6; distance 0 looks at positions 6 and 7, distance 1 finds the space at
// 5, and the lines become "Paste" and "Special". When no cut is found, first holds the whole
// caption and second is empty.
void CSTKPaintManager::SplitCaption(const win::CString& caption, win::CString& first, win::CString& second) {
    const std::string text = caption.GetString();
    first = caption;
    second.Empty();
    // The search starts at 1 so that a leading space does not count as a word break. An empty
    // caption finds nothing and leaves at the next test.
    const std::size_t space = text.find(' ', 1);
    if (space == std::string::npos || space == 0)
        return;
    const int length = static_cast<int>(text.size());
    const int m = length / 2;
    // Distance 0 is always looked at, so that a two-word caption of three
    // characters is cut too.
    for (int i = 0; i == 0 || i < m - 1; ++i) {
        int cut = -1;
        // The left position is tried before the right one, so of two spaces at the same distance
        // the left one wins.
        if (m - i >= 0 && text[static_cast<std::size_t>(m - i)] == ' ')
            cut = m - i;
        else if (m + i + 1 < length && text[static_cast<std::size_t>(m + i + 1)] == ' ')
            cut = m + i + 1;
        if (cut > 0) {
            first = text.substr(0, static_cast<std::size_t>(cut)).c_str();
            // The space at the cut belongs to neither line.
            second = text.substr(static_cast<std::size_t>(cut) + 1).c_str();
            return;
        }
    }
}

// Gives the room for a caption of up to two lines, measured with the font selected in the DC. The
// width is that of the wider line, and the arrow adds 8 pixels to the second line only. Lines of
// 30 and 26 with an arrow give max(30, 34) = 34, so 34 by 24, or 24 by 34 when vertical.
win::CSize CSTKPaintManager::MeasureLargeButtonCaption(win::CDC* dc, const win::CString& caption, win::BOOL arrow,
                                                       win::BOOL vertical) {
    win::CString first = caption, second;
    // The split works on the caption before StripMnemonics has run, so its middle is that of the
    // unstripped text.
    if (m_bWrapLargeCaption)
        SplitCaption(caption, first, second);
    CSTKDrawHelpers::StripMnemonics(first);
    CSTKDrawHelpers::StripMnemonics(second);
    const auto width = [dc](const win::CString& line) {
        // An empty line is measured as one blank, so a missing second line still counts with the
        // width of a space.
        const win::CString text = line.IsEmpty() ? win::CString(" ") : line;
        return static_cast<int>(dc->GetTextExtent(text, text.GetLength()).cx);
    };
    const int w = std::max(width(first), width(second) + (arrow ? 8 : 0));
    return vertical ? win::CSize(24, w) : win::CSize(w, 24);
}

// Draws only the light copy, one pixel down and to the right. The caller has to draw the real text
// over it afterwards, which is why the previous text colour is put back.
void CSTKPaintManager::DrawEmbossedText(win::CDC* dc, const win::CString& text, win::RECT* rect, win::UINT format) {
    const win::COLORREF old = dc->SetTextColor(GetColor(20));
    win::RECT shifted{rect->left + 1, rect->top + 1, rect->right + 1, rect->bottom + 1};
    dc->DrawText(text, text.GetLength(), &shifted, format);
    dc->SetTextColor(old);
}

// Measures or draws one line of text. With draw off, DT_CALCRECT makes DrawText change rect to the
// text's extent and paint nothing. The text colour is the one the caller has set in the DC.
void CSTKPaintManager::DrawControlText(win::CDC* dc, const win::CString& text, win::RECT* rect, win::UINT format,
                                       win::BOOL draw, win::BOOL selected, win::BOOL enabled) {
    format |= win::DT_SINGLELINE | win::DT_VCENTER;
    if (!draw) {
        dc->DrawText(text, text.GetLength(), rect, format | win::DT_CALCRECT);
        return;
    }
    // The embossed copy must come first so that the text itself lies on top of it.
    if (!enabled && !selected && m_bEmbossedDisabledText)
        DrawEmbossedText(dc, text, rect, format);
    dc->DrawText(text, text.GetLength(), rect, format);
}

// Strokes the tick around the middle of rect. Each pass draws the same line twice, one pixel
// apart, so the stroke is two pixels high; the second pass of a thick mark starts one row lower,
// overlaps one row and makes it three.
void CSTKPaintManager::DrawCheckTick(win::CDC* dc, const win::RECT& rect, win::COLORREF color) {
    win::CPen pen;
    pen.Attach(win::CreatePen(0, 1, color));
    win::CPen* old = dc->SelectObject(&pen);
    const int c = rect.left + (rect.right - rect.left) / 2;
    const int m = rect.top + (rect.bottom - rect.top) / 2;
    const bool rtl = CSTKDrawHelpers::IsDCRightToLeft(dc) != win::FALSE;
    for (int pass = 0; pass < (m_bThickCheckMark ? 2 : 1); ++pass) {
        const int y = m + pass;
        // In a mirrored DC x grows to the left. The longer arm is therefore put at the lower x, so
        // that it still appears on the right of the screen.
        if (rtl) {
            polyline(dc, {{c - 4, y - 3}, {c, y + 1}, {c + 3, y - 2}});
            polyline(dc, {{c - 4, y - 2}, {c, y + 2}, {c + 3, y - 1}});
        } else {
            polyline(dc, {{c - 4, y - 1}, {c - 2, y + 1}, {c + 3, y - 4}});
            polyline(dc, {{c - 4, y}, {c - 2, y + 2}, {c + 3, y - 3}});
        }
    }
    // The former pen must be back in the DC before pen goes out of scope, since a selected pen
    // cannot be deleted.
    dc->SelectObject(old);
}

// Paints a round dot of about six pixels with a softened edge. Each pixel is judged by its
// distance d from the centre: up to r, which is 2.25, it is solid, up to r + 1 it is blended with
// what is already there, and beyond that it is left alone.
void CSTKPaintManager::DrawRadioDot(win::CDC* dc, const win::RECT& rect, win::COLORREF color) {
    const int cx = rect.left + (rect.right - rect.left) / 2;
    const int cy = rect.top + (rect.bottom - rect.top) / 2;
    const win::RECT box{cx - 3, cy - 3, cx + 3, cy + 3};
    const double r = 6 / 2.0 - 0.5 - 0.25;
    // The box covers six pixels, so its centre falls between the third and the fourth, 2.5 from
    // the first.
    const double ox = box.left + 2.5, oy = box.top + 2.5;
    for (int y = box.top - 1; y <= box.bottom; ++y) {
        for (int x = box.left - 1; x <= box.right; ++x) {
            const double d = std::hypot(x - ox, y - oy);
            // Taken together the two conditions amount to d <= r. A pixel 1.5 off in both
            // directions has d = 2.12 and is solid.
            if (d < r - 1 || (d <= r && d < r + 1)) {
                dc->SetPixel(x, y, color);
            } else if (d < r + 1) {
                // The weight d - r goes to the background. A pixel 2.5 and 0.5 off has d = 2.55,
                // so it keeps about 30 percent of the background and takes 70 percent of the
                // colour.
                dc->SetPixel(x, y, mix(dc->GetPixel(x, y), color, d - r));
            }
        }
    }
}

// The arrow grows with the button but its half width f does not fall below 2. A rect 17 wide gives
// half = 8 and f = 4: a base running from x - 4 to x + 4 and a tip 4 pixels below it. Raising y by
// f / 2 centres the arrow vertically.
void CSTKPaintManager::DrawComboExpandGlyph(win::CDC* dc, const win::RECT& rect, win::COLORREF color) {
    const int half = (rect.right - rect.left) / 2;
    const int f = half <= 5 ? 2 : half - 4;
    const int x = rect.left + half;
    const int y = rect.top + (rect.bottom - rect.top) / 2 - f / 2;
    CSTKDrawHelpers::Triangle(dc, win::POINT{x - f, y}, win::POINT{x + f, y}, win::POINT{x, y + f}, color);
}

// The meaning of p differs: for the downward arrow it is the middle of the shape, while the
// vertical form points left and has its tip at p.
void CSTKPaintManager::DrawDropDownArrow(win::CDC* dc, win::POINT p, win::COLORREF color, win::BOOL vertical) {
    if (vertical)
        CSTKDrawHelpers::Triangle(dc, win::POINT{p.x + 2, p.y - 2}, win::POINT{p.x + 2, p.y + 2}, p, color);
    else
        CSTKDrawHelpers::Triangle(dc, win::POINT{p.x - 2, p.y - 1}, win::POINT{p.x + 2, p.y - 1},
                                  win::POINT{p.x, p.y + 1}, color);
}

namespace {

// Draws a check box or radio button with the visual style when one is open, else with
// DrawFrameControl. The size is returned in either case, so a caller that only measures may pass
// draw as FALSE and no DC.
win::CSize frameGlyph(CSTKWinThemeWrapper& theme, win::CDC* dc, const win::RECT& rect, win::BOOL draw, win::UINT kind,
                      win::BOOL selected, win::BOOL pressed, int checked, win::BOOL enabled) {
    if (draw && dc && theme.IsThemeOpen()) {
        // Check box part 3, radio button part 2; states in fours.
        const int part = kind == win::DFCS_BUTTONRADIO ? 2 : 3;
        // Disabled outranks the other states, and pressed counts only while the control is also
        // selected.
        const int base = !enabled ? 3 : selected && pressed ? 2 : selected ? 1 : 0;
        // The states are numbered from 1 in groups of four: unchecked, checked, then mixed, which
        // is checked == 2. A selected, checked box is 1 + 1 + 4 = 6; a disabled, mixed one is 1 +
        // 3 + 8 = 12.
        const int state = 1 + base + (checked == 2 ? 8 : checked ? 4 : 0);
        const win::RECT glyph{rect.left, rect.top, rect.left + kGlyphSize, rect.top + kGlyphSize};
        theme.DrawThemeBackground(dc->GetSafeHdc(), part, state, &glyph, nullptr);
    } else if (draw && dc) {
        win::UINT state = kind;
        if (checked)
            state |= win::DFCS_CHECKED;
        if (pressed)
            state |= win::DFCS_PUSHED;
        // The mixed state has no flag of its own here: it shows as a checked box in the inactive
        // look. Unlike the themed branch, pressed takes effect without selected.
        if (!enabled || checked == 2)
            state |= win::DFCS_INACTIVE;
        win::RECT glyph{rect.left, rect.top, rect.left + kGlyphSize, rect.top + kGlyphSize};
        win::DrawFrameControl(dc->GetSafeHdc(), &glyph, win::DFC_BUTTON, state);
    }
    return win::CSize(kGlyphSize, kGlyphSize);
}

}  // namespace

win::CSize CSTKPaintManager::DrawControlCheckBoxGlyph(win::CDC* dc, const win::RECT& rect, win::BOOL draw,
                                                      win::BOOL selected, win::BOOL pressed, int checked,
                                                      win::BOOL enabled) {
    return frameGlyph(m_themeButton, dc, rect, draw, win::DFCS_BUTTONCHECK, selected, pressed, checked, enabled);
}

win::CSize CSTKPaintManager::DrawControlRadioButtonGlyph(win::CDC* dc, const win::RECT& rect, win::BOOL draw,
                                                         win::BOOL selected, win::BOOL pressed, int checked,
                                                         win::BOOL enabled) {
    return frameGlyph(m_themeButton, dc, rect, draw, win::DFCS_BUTTONRADIO, selected, pressed, checked, enabled);
}

// The end x1 is exclusive, as in a RECT: from 2 to 5 paints pixels 2, 3 and 4. VerticalLine treats
// y1 the same way.
void CSTKPaintManager::HorizontalLine(win::CDC* dc, int x0, int y, int x1, win::COLORREF color) {
    const win::RECT strip{x0, y, x1, y + 1};
    dc->FillSolidRect(&strip, color);
}

void CSTKPaintManager::VerticalLine(win::CDC* dc, int x, int y0, int y1, win::COLORREF color) {
    const win::RECT strip{x, y0, x + 1, y1};
    dc->FillSolidRect(&strip, color);
}

void CSTKPaintManager::Draw3dRectIndexed(win::CDC* dc, const win::RECT& r, int topLeft, int bottomRight) {
    Draw3dRectColors(dc, r, GetColor(topLeft), GetColor(bottomRight));
}

// The light lines stop one pixel short, so the top-right and bottom-left corners are dark. In a 10
// by 10 rect at the origin the top line covers x 0 to 8 and the bottom line x 0 to 9.
void CSTKPaintManager::Draw3dRectColors(win::CDC* dc, const win::RECT& r, win::COLORREF light, win::COLORREF dark) {
    HorizontalLine(dc, r.left, r.top, r.right - 1, light);
    VerticalLine(dc, r.left, r.top, r.bottom - 1, light);
    HorizontalLine(dc, r.left, r.bottom - 1, r.right, dark);
    VerticalLine(dc, r.right - 1, r.top, r.bottom, dark);
}

// Both arguments are indexes for GetColor, and -1 leaves that part out. A frame of the same index
// as the fill is skipped because it would not show.
void CSTKPaintManager::FillAndFrameRect(win::CDC* dc, const win::RECT& r, int fill, int frame) {
    if (fill != -1)
        dc->FillSolidRect(&r, GetColor(fill));
    if (frame != fill && frame != -1)
        Draw3dRectIndexed(dc, r, frame, frame);
}

// The width is about nine fourteenths of the height plus 1, and at least 15. A height of 24 gives
// 223 / 14 = 15, so 16; a height of 20 gives 14, which is raised to 15.
int CSTKPaintManager::GetComboDropDownWidth(int height) {
    const int scaled = (height * 9 + 7) / 14;  // MulDiv rounds half away from zero
    return std::max(scaled + 1, 15);
}

// Returns the button without its drop-down part. The cut is at the right for popups and ordinary
// buttons, at the bottom for large icons, and at the left for large icons on a vertical bar.
// popupBar is tested first, so largeIcon has no effect there.
win::RECT CSTKPaintManager::GetSplitButtonCommandRect(const win::RECT& rect, win::BOOL popupBar, win::BOOL largeIcon,
                                                      win::BOOL vertical) const {
    win::RECT r = rect;
    if (popupBar) {
        r.right -= m_nSplitButtonPopupWidth;
    } else if (largeIcon) {
        if (vertical)
            r.left += GetSplitDropDownHeight();
        else
            r.bottom -= GetSplitDropDownHeight();
    } else {
        r.right -= m_nSplitButtonDropDownWidth + 1;
    }
    return r;
}

// Brings the picture in memoryDC onto the screen in m_nAnimationSteps steps. Kind 2 grows in both
// directions, kind 3 in height only, kind 4 fades in, and other kinds draw nothing. It sleeps
// between steps, so the calling thread is held for the length of the animation.
void CSTKPaintManager::Animate(win::CDC* dc, win::CDC* memoryDC, const win::RECT& rect, int kind) {
    const int n = m_nAnimationSteps;
    // Besides turning the animation off, this guards the divisions by n below.
    if (n <= 0)
        return;
    const win::DWORD stepTime = static_cast<win::DWORD>(m_nAnimationTime / n);
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    const win::HDC target = dc->GetSafeHdc();
    const win::HDC image = memoryDC->GetSafeHdc();
    if (kind == 2 || kind == 3) {
        for (int k = 1; k <= n; ++k) {
            const int cw = kind == 2 ? k * w / n : w;
            const int ch = k * h / n;
            // The source is the bottom-right part of the picture, so the popup seems to slide out
            // of its top-left corner. With w = 200, n = 4 and k = 1, the last 50 columns appear
            // first; at k = n the picture is complete.
            win::BitBlt(target, rect.left, rect.top, cw, ch, image, rect.right - cw, rect.bottom - ch, win::SRCCOPY);
            win::Sleep(stepTime);
        }
        return;
    }
    if (kind != 4 || w <= 0 || h <= 0)
        return;
    DibFrame popup(target, w, h), screen(target, w, h), frame(target, w, h);
    if (!popup.ok() || !screen.ok() || !frame.ok())
        return;
    win::BitBlt(popup.dc, 0, 0, w, h, image, rect.left, rect.top, win::SRCCOPY);
    // The old screen contents must be captured before the first step overwrites them, as each step
    // blends from this copy.
    win::BitBlt(screen.dc, 0, 0, w, h, target, rect.left, rect.top, win::SRCCOPY);
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // The loop stops at n - 1, so the fade does not put up the finished picture itself; with one
    // step it draws nothing.
    for (int k = 1; k < n; ++k) {
        const win::DWORD started = win::GetTickCount();
        const std::uint32_t a = static_cast<std::uint32_t>(255 * k / n);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t out = 0;
            for (int shift : {0, 8, 16}) {
                const std::uint32_t p = (popup.bits[i] >> shift) & 0xFF;
                const std::uint32_t s = (screen.bits[i] >> shift) & 0xFF;
                // The weights add up to 255, so dividing by 256 keeps the result within a byte.
                // With n = 4 and k = 1, a is 63; p = 200 over s = 100 gives (12600 + 19200) / 256
                // = 124.
                out |= ((p * a + s * (255 - a)) / 256) << shift;
            }
            frame.bits[i] = out;
        }
        win::BitBlt(target, rect.left, rect.top, w, h, frame.dc, 0, 0, win::SRCCOPY);
        // Blending takes time of its own, so only the rest of the step is slept. The unsigned
        // subtraction stays right when the tick count wraps.
        const win::DWORD spent = win::GetTickCount() - started;
        if (spent < stepTime)
            win::Sleep(stepTime - spent);
    }
}

// Works out where each part of the popup lands at step k of n: ordinary runs keep full height,
// rarely used ones get k / n of it. At height 100 with a rarely used run from 40 to 60, step 1 of
// 4 gives heights 40, 5 and 40. Downwards they start at 0, 40 and 45; upwards, listed from the
// bottom, at 60, 55 and 15. Rows must be in order from top to bottom.
std::vector<CSTKPaintManager::ExpandBand> CSTKPaintManager::ExpandingBands(const std::vector<ExpandRow>& rows,
                                                                           int height, int k, int n, bool downwards) {
    // Runs of equal rarely-used state: [start, end) in source rows.
    struct Run {
        int start, end;
        bool rarely;
    };
    std::vector<Run> runs;
    bool state = false;  // the first run counts as not rarely used
    if (downwards) {
        int start = 0;
        for (const ExpandRow& row : rows) {
            if (row.rarelyUsed != state) {
                // A run ends where the next row starts, so any gap between two rows goes with the
                // run above. A rarely used row at the very top leaves an empty run, which
                // AnimateExpanding skips.
                runs.push_back(Run{start, row.top, state});
                start = row.top;
                state = row.rarelyUsed;
            }
        }
        // The last run reaches to the full height, which takes in whatever lies below the last
        // row.
        runs.push_back(Run{start, height, state});
    } else {
        // Going upwards the runs are gathered from the bottom, as the bands are stacked from the
        // lower edge.
        int end = height;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (it->rarelyUsed != state) {
                runs.push_back(Run{it->bottom, end, state});
                end = it->bottom;
                state = it->rarelyUsed;
            }
        }
        runs.push_back(Run{0, end, state});
    }
    std::vector<ExpandBand> bands;
    int drawn = 0;
    for (const Run& run : runs) {
        const int full = run.end - run.start;
        // The product is formed in 64 bits so that it cannot overflow. At k = n the run has its
        // full height, so n must not be zero.
        const int h = run.rarely ? static_cast<int>(static_cast<long long>(full) * k / n) : full;
        ExpandBand band;
        band.srcTop = run.start;
        band.srcHeight = full;
        band.dstHeight = h;
        // Upwards, each band sits on top of those already placed, so the bottom edge stays still
        // while the top moves.
        band.dstTop = downwards ? drawn : height - h - drawn;
        drawn += h;
        bands.push_back(band);
    }
    return bands;
}

// Redraws all bands at each step, with the rarely used rows squeezed by StretchBlt. In the last
// step each band has its source height and position, so the complete picture is left standing.
// Like Animate, it blocks the calling thread.
void CSTKPaintManager::AnimateExpanding(win::CDC* dc, win::CDC* memoryDC, const std::vector<ExpandRow>& rows, int width,
                                        int height, bool downwards) {
    const int n = m_nAnimationSteps;
    if (n <= 0)
        return;
    for (int k = 1; k <= n; ++k) {
        for (const ExpandBand& band : ExpandingBands(rows, height, k, n, downwards)) {
            // Early steps can round a low run down to nothing: 10 pixels at step 1 of 20 give 0.
            if (band.dstHeight <= 0 || band.srcHeight <= 0)
                continue;
            win::StretchBlt(dc->GetSafeHdc(), 0, band.dstTop, width, band.dstHeight, memoryDC->GetSafeHdc(), 0,
                            band.srcTop, width, band.srcHeight, win::SRCCOPY);
        }
        win::Sleep(static_cast<win::DWORD>(m_nAnimationTime / n));
    }
}

}  // namespace VNT

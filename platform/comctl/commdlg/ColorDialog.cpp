// The colour dialog.
#include "platform/comctl/commdlg/ColorDialog.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace win {

// The index into this table is the swatch's offset from kColorBasicFirst, so the order here is the
// order on screen. The dialog lays the swatches out eight to a row, not five as listed: entry 10,
// RGB(128, 255, 0), is the third swatch of the second row.
const COLORREF kBasicColors[kBasicColorCount] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255),
    RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),
    RGB(128, 255, 0),   RGB(0, 255, 64),    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192),
    RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),   RGB(128, 0, 0),
    RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),
    RGB(0, 64, 64),     RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),
    RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

namespace {

constexpr int ccdlgScale = 240;  // hue, saturation and luminance run 0..240
constexpr int ccdlgRgbMax = 255;
// The hue reported for greys, which have none of their own: 160.
constexpr int ccdlgGreyHue = ccdlgScale * 2 / 3;

// Gives one colour channel at a hue: it climbs from low to high over hues 0..40, stays high up to
// 120, falls back by 160 and is low for the rest. The added ccdlgScale / 12 is half the divisor
// and rounds: low 0, high 240, hue 20 gives 4820 / 40 = 120.
int ccdlgHueToValue(int low, int high, int hue) {
    // The caller passes hue + 80 and hue - 80, so the value can leave the circle on either side. A
    // C++ remainder keeps the sign, hence the second step: -80 becomes 160.
    hue = (hue % ccdlgScale + ccdlgScale) % ccdlgScale;
    if (hue < ccdlgScale / 6)
        return low + ((high - low) * hue + ccdlgScale / 12) / (ccdlgScale / 6);
    if (hue < ccdlgScale / 2)
        return high;
    if (hue < ccdlgScale * 2 / 3)
        return low + ((high - low) * (ccdlgScale * 2 / 3 - hue) + ccdlgScale / 12) / (ccdlgScale / 6);
    return low;
}

}  // namespace

// Works in integers, adding half of each divisor to round. Luminance comes from the sum of the
// largest and smallest channel, saturation from their difference, and hue from which channel is
// largest and how far the others lie below it.
void ColorRGBToHLS(COLORREF rgb, WORD* hue, WORD* luminance, WORD* saturation) {
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const int sum = hi + lo, span = hi - lo;
    const int l = (sum * ccdlgScale + ccdlgRgbMax) / (2 * ccdlgRgbMax);
    int h = ccdlgGreyHue, s = 0;
    if (span != 0) {
        // The span is measured against the widest one possible at this luminance, which shrinks
        // towards black and towards white. A nonzero span keeps both divisors above zero. Pure red
        // has luminance 120 and saturation (255 * 240 + 127) / 255 = 240.
        s = l <= ccdlgScale / 2 ? (span * ccdlgScale + sum / 2) / sum
                                : (span * ccdlgScale + (2 * ccdlgRgbMax - sum) / 2) / (2 * ccdlgRgbMax - sum);
        // Each channel's distance below the largest, scaled to 0..40, a sixth of the hue circle.
        const int dr = ((hi - r) * (ccdlgScale / 6) + span / 2) / span;
        const int dg = ((hi - g) * (ccdlgScale / 6) + span / 2) / span;
        const int db = ((hi - b) * (ccdlgScale / 6) + span / 2) / span;
        // Red sits at hue 0, green at 80 and blue at 160, and the other two channels pull the hue
        // to either side. RGB(255, 128, 0) has dg 20 and db 40, so its hue is 20.
        if (r == hi)
            h = db - dg;
        else if (g == hi)
            h = ccdlgScale / 3 + dr - db;
        else
            h = ccdlgScale * 2 / 3 + dg - dr;
        // Colours between red and blue come out negative in the red case: magenta gives 0 - 40,
        // which wraps to 200.
        h = (h % ccdlgScale + ccdlgScale) % ccdlgScale;
    }
    // Each output may be null when the caller has no use for it.
    if (hue)
        *hue = WORD(h);
    if (luminance)
        *luminance = WORD(std::min(l, ccdlgScale));
    if (saturation)
        *saturation = WORD(std::min(s, ccdlgScale));
}

// Takes luminance before saturation, while the hls arrays in this file hold hue, saturation,
// luminance, so calls swap the last two. Luminance and saturation are capped at 240; the hue is
// wrapped later, in ccdlgHueToValue.
COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation) {
    const int l = std::min<int>(luminance, ccdlgScale), s = std::min<int>(saturation, ccdlgScale);
    if (s == 0) {
        const int v = (l * ccdlgRgbMax + ccdlgScale / 2) / ccdlgScale;
        return RGB(v, v, v);
    }
    // The largest channel on the 0..240 scale; the smallest lies equally far below the luminance.
    // Luminance 120 at full saturation gives high 240 and low 0, the purest form of a hue.
    const int high = l <= ccdlgScale / 2 ? (l * (ccdlgScale + s) + ccdlgScale / 2) / ccdlgScale
                                         : l + s - (l * s + ccdlgScale / 2) / ccdlgScale;
    const int low = 2 * l - high;
    auto channel = [&](int h) {
        const int v = (ccdlgHueToValue(low, high, h) * ccdlgRgbMax + ccdlgScale / 2) / ccdlgScale;
        return std::clamp(v, 0, ccdlgRgbMax);
    };
    // The three channels read the same curve a third of the circle apart. At hue 0 with full
    // saturation and luminance 120, red reads hue 80 and is high, while green at 0 and blue at 160
    // are low: RGB(255, 0, 0).
    return RGB(channel(hue + ccdlgScale / 3), channel(hue), channel(hue - ccdlgScale / 3));
}

namespace {

// Sent by the field and the bar to the dialog: wParam the control's id,
// lParam the point in its client area, clamped to it.
constexpr UINT WM_CCDLG_PICK = WM_USER + 0x3F1;
constexpr const char* ccdlgSpectrumClass = "VantorColorSpectrum";

// The state of one ChooseColor call, held on its stack and reached through the dialog's DWLP_USER.
// The edits, the swatches and the spectrum windows all change the colour through ccdlgSetColor,
// which keeps the fields below and the controls in step.
struct CcdlgState {
    CHOOSECOLORA* cc = nullptr;
    COLORREF color = 0;
    // Kept beside the colour because the colour alone can't give them back: black and the greys
    // carry no hue, and conversion rounds.
    int hue = ccdlgGreyHue, sat = 0, lum = 0;
    // A working copy, written back to the caller's array on OK.
    COLORREF custom[kCustomColorCount] = {};
    // The slot the next added colour goes to. Clicking a custom swatch moves it there, and each
    // addition steps it on, wrapping to 0 after the last.
    int customSlot = 0;
    int selected = -1;  // the selected swatch's id, -1 none
    // True while ccdlgSetColor fills the edits, so that their EN_CHANGE isn't taken for typing.
    bool updating = false;
    int fullWidth = 0;  // pixels
    // Set on WM_INITDIALOG, so that ChooseColor can find the window when it cleans up.
    HWND dialog = nullptr;
};

// Null until WM_INITDIALOG has stored the pointer, and again once ChooseColor has detached it, so
// callers test the result.
CcdlgState* ccdlgStateOf(HWND dialog) { return reinterpret_cast<CcdlgState*>(GetWindowLongPtr(dialog, DWLP_USER)); }

BOOL ccdlgFail(DWORD error) {
    SetCommDlgExtendedError(error);
    return FALSE;
}

void ccdlgInvalidate(HWND dialog, int id) {
    if (HWND item = GetDlgItem(dialog, id))
        InvalidateRect(item, nullptr, FALSE);
}

// Makes `color` current; hls gives its hue, saturation and luminance when
// they came from the user (a grey keeps the hue the user chose).
void ccdlgSetColor(HWND dialog, CcdlgState& st, COLORREF color, const int* hls = nullptr) {
    // Only the three colour bytes are kept, so that comparisons with the tables aren't upset by
    // the top byte.
    st.color = color & 0xFFFFFF;
    if (hls) {
        st.hue = hls[0];
        st.sat = hls[1];
        st.lum = hls[2];
    } else {
        WORD h = 0, l = 0, s = 0;
        ColorRGBToHLS(st.color, &h, &l, &s);
        st.hue = h;
        st.sat = s;
        st.lum = l;
    }
    // Setting an edit's text sends EN_CHANGE at once. Without the flag each write would re-enter
    // ccdlgEditChanged while the other edits still show the old colour.
    st.updating = true;
    const int values[] = {st.hue, st.sat, st.lum, GetRValue(st.color), GetGValue(st.color), GetBValue(st.color)};
    const int ids[] = {kColorHue, kColorSat, kColorLum, kColorRed, kColorGreen, kColorBlue};
    for (int i = 0; i < 6; ++i) {
        BOOL same = FALSE;
        // An edit that already shows the right number is left alone, so the caret stays put for a
        // user typing in it. A value that was capped differs and is rewritten: 300 in the red edit
        // becomes 255.
        if (int(GetDlgItemInt(dialog, ids[i], &same, FALSE)) != values[i] || !same)
            SetDlgItemInt(dialog, ids[i], UINT(values[i]), FALSE);
    }
    st.updating = false;
    // All three depend on the colour: the field for its marker, the bar for its shades and marker,
    // the sample for its fill.
    for (int id : {kColorField, kColorLumBar, kColorSample})
        ccdlgInvalidate(dialog, id);
}

// Moves the selection mark, repainting the swatch that loses it and the one that gains it. An id
// of -1 clears it.
void ccdlgSelect(HWND dialog, CcdlgState& st, int id) {
    const int before = st.selected;
    st.selected = id;
    if (before >= 0)
        ccdlgInvalidate(dialog, before);
    if (id >= 0)
        ccdlgInvalidate(dialog, id);
}

// The id must have passed ccdlgIsSwatch: whatever isn't a basic swatch is used as a custom index
// with no further check.
COLORREF ccdlgSwatchColor(const CcdlgState& st, int id) {
    if (id >= kColorBasicFirst && id < kColorBasicFirst + kBasicColorCount)
        return kBasicColors[id - kColorBasicFirst];
    return st.custom[id - kColorCustomFirst];
}

bool ccdlgIsSwatch(int id) {
    return (id >= kColorBasicFirst && id < kColorBasicFirst + kBasicColorCount) ||
           (id >= kColorCustomFirst && id < kColorCustomFirst + kCustomColorCount);
}

void ccdlgFill(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

RECT ccdlgInset(RECT r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

void ccdlgDrawSwatch(const CcdlgState& st, const DRAWITEMSTRUCT& di) {
    RECT r = di.rcItem;
    // The margin is painted in both cases, so a swatch that loses the selection has its black ring
    // covered by the button face colour.
    if (int(di.CtlID) == st.selected) {
        ccdlgFill(di.hDC, r, RGB(0, 0, 0));
        r = ccdlgInset(r, 1);
    } else {
        ccdlgFill(di.hDC, r, GetSysColor(COLOR_BTNFACE));
    }
    RECT inner = ccdlgInset(r, 1);
    // BF_ADJUST shrinks inner to what lies within the edge, so the colour fill after it leaves the
    // edge visible.
    DrawEdge(di.hDC, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    ccdlgFill(di.hDC, inner, ccdlgSwatchColor(st, int(di.CtlID)));
    if (di.itemState & ODS_FOCUS) {
        RECT focus = di.rcItem;
        DrawFocusRect(di.hDC, &focus);
    }
}

// Draws the field (hue across, saturation up, at mid luminance), the bar
// (luminance up, at the current hue and saturation) or the sample.
void ccdlgPaintSpectrum(HWND hwnd, HDC dc, const CcdlgState& st) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    // An empty client area has nothing to draw.
    if (w <= 0 || h <= 0)
        return;
    const int id = GetDlgCtrlID(hwnd);
    if (id == kColorSample) {
        ccdlgFill(dc, client, st.color);
        FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        // The top row gives 240 and the bottom row 0: with 101 rows, row 25 gives 75 * 240 / 100 =
        // 180. A single row would divide by zero, so it is given 0.
        const int up = h > 1 ? (h - 1 - y) * ccdlgScale / (h - 1) : 0;
        for (int x = 0; x < w; ++x) {
            COLORREF c = 0;
            // The field stops at hue 239 because 240 is hue 0 again. Its height is saturation, the
            // bar's is luminance, so `up` goes into a different argument in each call.
            if (id == kColorField)
                c = ColorHLSToRGB(WORD(w > 1 ? x * (ccdlgScale - 1) / (w - 1) : 0), WORD(ccdlgScale / 2), WORD(up));
            else
                c = ColorHLSToRGB(WORD(st.hue), WORD(up), WORD(st.sat));
            // A 32-bit DIB pixel has red in bits 16..23 and blue lowest, the reverse of a
            // COLORREF, so the channels are repacked.
            pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        }
    }
    BITMAPINFO bi;
    bi.bmiHeader.biWidth = w;
    // A negative height means the first row in memory is the top one, as the loop above filled it.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biBitCount = 32;
    StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, pixels.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
    // The marker: a cross on the field, an arrow-like notch on the bar.
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (id == kColorField) {
        // Reverses the mapping used for the pixels, so the marker sits where its colour is drawn:
        // in a field 240 pixels wide, x equals the hue.
        const int x = st.hue * (w - 1) / (ccdlgScale - 1);
        const int y = (h - 1) - st.sat * (h - 1) / ccdlgScale;
        const RECT across{x - 6, y - 1, x + 7, y + 2}, down{x - 1, y - 6, x + 2, y + 7};
        FillRect(dc, &across, black);
        FillRect(dc, &down, black);
    } else {
        const int y = (h - 1) - st.lum * (h - 1) / ccdlgScale;
        // Three rows high and only outlined, so the current shade still shows through the middle
        // row.
        const RECT notch{0, y - 1, w, y + 2};
        FrameRect(dc, &notch, black);
    }
}

// Serves the field, the bar and the sample, told apart by control id. It keeps no state: it paints
// from the parent dialog's and sends picks back as WM_CCDLG_PICK, and the repaint then follows
// from ccdlgSetColor.
LRESULT ccdlgSpectrumProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto pick = [hwnd](LPARAM at) {
        RECT client;
        GetClientRect(hwnd, &client);
        // During a drag the captured mouse can be outside the window, even at negative
        // coordinates. Clamping makes such a drag follow the border.
        const int x = std::clamp(GET_X_LPARAM(at), 0, std::max(0, int(client.right) - 1));
        const int y = std::clamp(GET_Y_LPARAM(at), 0, std::max(0, int(client.bottom) - 1));
        SendMessage(GetParent(hwnd), WM_CCDLG_PICK, WPARAM(GetDlgCtrlID(hwnd)), MAKELPARAM(x, y));
    };
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // A paint may come while the dialog has no state. BeginPaint and EndPaint still run then,
        // since they mark the area as painted.
        if (const CcdlgState* st = ccdlgStateOf(GetParent(hwnd)))
            ccdlgPaintSpectrum(hwnd, dc, *st);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Painting covers the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        if (GetDlgCtrlID(hwnd) == kColorSample)
            return 0;
        // The capture keeps the drag going outside the window and also serves as the sign that a
        // drag is on, which the next two cases test.
        SetCapture(hwnd);
        pick(lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd)
            pick(lParam);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void ccdlgRegisterSpectrum() {
    WNDCLASS wc;
    // The class stays registered after the dialog closes, so later calls find it and stop here.
    if (GetClassInfo(nullptr, ccdlgSpectrumClass, &wc))
        return;
    wc = WNDCLASS{};
    wc.lpfnWndProc = ccdlgSpectrumProc;
    wc.lpszClassName = ccdlgSpectrumClass;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}

// The dialog's width with and without the custom part, in dialog units.
constexpr int ccdlgSmallWidth = 152;
constexpr int ccdlgFullWidth = 300;

std::vector<BYTE> ccdlgTemplate() {
    DialogTemplateWriter t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, ccdlgSmallWidth, 184, "Color");
    t.control("STATIC", "&Basic colors:", 0xFFFF, WS_VISIBLE, 4, 4, 140, 9);
    // Eight swatches to a row, 18 units apart, rows 13 apart: swatch 10 lands at x 40, y 27. Only
    // the first has the tab stop and starts a group, so Tab enters the grid once and the arrow
    // keys move within it.
    for (int i = 0; i < kBasicColorCount; ++i)
        t.control("BUTTON", "", WORD(kColorBasicFirst + i),
                  WS_VISIBLE | BS_OWNERDRAW | (i == 0 ? WS_TABSTOP | WS_GROUP : 0), 4 + (i % 8) * 18, 14 + (i / 8) * 13,
                  16, 12);
    // WS_GROUP here ends the group of basic swatches, keeping the arrow keys from running on into
    // the custom ones.
    t.control("STATIC", "&Custom colors:", 0xFFFF, WS_VISIBLE | WS_GROUP, 4, 94, 140, 9);
    for (int i = 0; i < kCustomColorCount; ++i)
        t.control("BUTTON", "", WORD(kColorCustomFirst + i),
                  WS_VISIBLE | BS_OWNERDRAW | (i == 0 ? WS_TABSTOP | WS_GROUP : 0), 4 + (i % 8) * 18,
                  104 + (i / 8) * 13, 16, 12);
    t.control("BUTTON", "&Define Custom Colors >>", kColorDefineCustom, WS_VISIBLE | WS_TABSTOP | WS_GROUP, 4, 136, 140,
              14)
        .control("BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 4, 164, 44, 14)
        .control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 52, 164, 44, 14)
        .control(ccdlgSpectrumClass, "", kColorField, WS_VISIBLE | WS_BORDER, 156, 4, 118, 104)
        .control(ccdlgSpectrumClass, "", kColorLumBar, WS_VISIBLE | WS_BORDER, 280, 4, 10, 104)
        .control(ccdlgSpectrumClass, "", kColorSample, WS_VISIBLE, 156, 114, 40, 42);
    const char* labels[] = {"Hu&e:", "&Sat:", "&Lum:", "&Red:", "&Green:", "Bl&ue:"};
    const int ids[] = {kColorHue, kColorSat, kColorLum, kColorRed, kColorGreen, kColorBlue};
    // Two columns of three: i = 4, green, lands at x 248, y 128. Each label is created just before
    // its edit, because a label's Alt key moves the focus to the next control that can take it.
    for (int i = 0; i < 6; ++i) {
        const int x = i < 3 ? 200 : 248, y = 114 + (i % 3) * 14;
        t.control("STATIC", labels[i], 0xFFFF, WS_VISIBLE | SS_RIGHT, x, y + 2, 22, 9)
            .control("EDIT", "", WORD(ids[i]), WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, x + 24,
                     y, 18, 12);
    }
    t.control("BUTTON", "&Add to Custom Colors", kColorAddCustom, WS_VISIBLE | WS_TABSTOP, 156, 164, 134, 14);
    return t.bytes();
}

// The controls switched on and off together. The sample and the labels are left out, as they take
// no input.
constexpr int ccdlgCustomPart[] = {kColorField, kColorLumBar, kColorHue,  kColorSat,      kColorLum,
                                   kColorRed,   kColorGreen,  kColorBlue, kColorAddCustom};

// Shows the custom part: the dialog grows to its full width, and its
// controls (cut off and disabled before, so tabbing skips them) work.
void ccdlgOpenFull(HWND dialog, CcdlgState& st) {
    for (int id : ccdlgCustomPart)
        EnableWindow(GetDlgItem(dialog, id), TRUE);
    RECT r;
    GetWindowRect(dialog, &r);
    SetWindowPos(dialog, nullptr, 0, 0, st.fullWidth, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The dialog doesn't shrink again, so the button has no more work once it is open.
    EnableWindow(GetDlgItem(dialog, kColorDefineCustom), FALSE);
}

// The full width must be known before ccdlgOpenFull uses it, and the dialog has its final size
// before it is centred.
void ccdlgInit(HWND dialog, CcdlgState& st) {
    const CHOOSECOLORA& cc = *st.cc;
    // The template is as wide as the left part; the custom part lies past
    // its right edge until the dialog opens full.
    for (int id : ccdlgCustomPart)
        EnableWindow(GetDlgItem(dialog, id), FALSE);
    RECT r;
    GetWindowRect(dialog, &r);
    st.fullWidth = r.right - r.left;
    RECT small{0, 0, ccdlgSmallWidth, 0}, full{0, 0, ccdlgFullWidth, 0};
    MapDialogRect(dialog, &small);
    MapDialogRect(dialog, &full);
    // The window width includes the frame, so only the difference between the two client widths,
    // 148 dialog units turned into pixels by MapDialogRect, is added.
    st.fullWidth += full.right - small.right;
    if (cc.Flags & CC_FULLOPEN)
        ccdlgOpenFull(dialog, st);
    if (cc.Flags & CC_PREVENTFULLOPEN)
        EnableWindow(GetDlgItem(dialog, kColorDefineCustom), FALSE);
    // Three digits are enough for 240 and 255; larger entries such as 999 are capped in
    // ccdlgEditChanged.
    for (int id : {kColorHue, kColorSat, kColorLum})
        SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 3, 0);
    for (int id : {kColorRed, kColorGreen, kColorBlue})
        SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 3, 0);
    const COLORREF start = (cc.Flags & CC_RGBINIT) ? cc.rgbResult & 0xFFFFFF : 0;
    ccdlgSetColor(dialog, st, start);
    // The first match wins and the basic colours go first, so a colour found twice marks one
    // swatch: RGB(64, 0, 64) is entries 38 and 46, and 38 is taken. With no match nothing is
    // marked.
    int selected = -1;
    for (int i = 0; i < kBasicColorCount && selected < 0; ++i)
        if (kBasicColors[i] == start)
            selected = kColorBasicFirst + i;
    for (int i = 0; i < kCustomColorCount && selected < 0; ++i)
        if (st.custom[i] == start)
            selected = kColorCustomFirst + i;
    ccdlgSelect(dialog, st, selected);
    // Centre over the owner's window, or the screen.
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner)
        GetWindowRect(owner, &area);
    GetWindowRect(dialog, &r);
    const int visibleWidth = (cc.Flags & CC_FULLOPEN) ? st.fullWidth : r.right - r.left;
    // A dialog larger than its owner can come out at a negative position, such as (400 - 500) / 2
    // = -50; 0 is used instead.
    SetWindowPos(dialog, nullptr, std::max(0, int(area.left + (area.right - area.left - visibleWidth) / 2)),
                 std::max(0, int(area.top + (area.bottom - area.top - (r.bottom - r.top)) / 2)), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ccdlgEditChanged(HWND dialog, CcdlgState& st, int id) {
    if (st.updating)
        return;
    BOOL ok = FALSE;
    const int value = int(GetDlgItemInt(dialog, id, &ok, FALSE));
    // An edit that is empty for the moment leaves the colour as it was, so the user can clear it
    // and type anew.
    if (!ok)
        return;
    if (id == kColorHue || id == kColorSat || id == kColorLum) {
        int hls[] = {st.hue, st.sat, st.lum};
        // The index relies on the ids of hue, saturation and luminance being consecutive in that
        // order, as the one below does for red, green and blue. Hue stops at 239, since 240 would
        // be hue 0 again.
        hls[id - kColorHue] = std::min(value, id == kColorHue ? ccdlgScale - 1 : ccdlgScale);
        // Passing hls keeps the typed numbers; working them out again from the rounded colour
        // could change them under the user's hands.
        ccdlgSetColor(dialog, st, ColorHLSToRGB(WORD(hls[0]), WORD(hls[2]), WORD(hls[1])), hls);
    } else {
        int rgb[] = {GetRValue(st.color), GetGValue(st.color), GetBValue(st.color)};
        rgb[id - kColorRed] = std::min(value, ccdlgRgbMax);
        ccdlgSetColor(dialog, st, RGB(rgb[0], rgb[1], rgb[2]));
    }
    // A typed colour belongs to no swatch, so the mark is removed.
    ccdlgSelect(dialog, st, -1);
}

// Turns a point in the field or bar into a colour by reversing the mapping of ccdlgPaintSpectrum.
// A pick in the field sets hue and saturation, one in the bar only luminance.
void ccdlgPick(HWND dialog, CcdlgState& st, int id, LPARAM at) {
    HWND item = GetDlgItem(dialog, id);
    RECT client;
    GetClientRect(item, &client);
    // At least 2, so that the divisions by w - 1 and h - 1 below never divide by zero.
    const int w = std::max(2, int(client.right)), h = std::max(2, int(client.bottom));
    const int x = GET_X_LPARAM(at), y = GET_Y_LPARAM(at);
    const int up = (h - 1 - y) * ccdlgScale / (h - 1);
    int hls[] = {st.hue, st.sat, st.lum};
    if (id == kColorField) {
        hls[0] = x * (ccdlgScale - 1) / (w - 1);
        hls[1] = up;
        if (hls[2] == 0 || hls[2] == ccdlgScale)
            hls[2] = ccdlgScale / 2;  // black or white shows no hue: pick at mid luminance
    } else {
        hls[2] = up;
    }
    ccdlgSetColor(dialog, st, ColorHLSToRGB(WORD(hls[0]), WORD(hls[2]), WORD(hls[1])), hls);
    ccdlgSelect(dialog, st, -1);
}

bool ccdlgCommand(HWND dialog, CcdlgState& st, int id, int code) {
    // The second click of a quick pair arrives as BN_DOUBLECLICKED and has to count as a click
    // too.
    if (ccdlgIsSwatch(id) && (code == BN_CLICKED || code == BN_DOUBLECLICKED)) {
        ccdlgSetColor(dialog, st, ccdlgSwatchColor(st, id));
        if (id >= kColorCustomFirst)
            st.customSlot = id - kColorCustomFirst;
        ccdlgSelect(dialog, st, id);
        return true;
    }
    switch (id) {
    case kColorHue:
    case kColorSat:
    case kColorLum:
    case kColorRed:
    case kColorGreen:
    case kColorBlue:
        if (code == EN_CHANGE)
            ccdlgEditChanged(dialog, st, id);
        return true;
    case kColorDefineCustom:
        if (!(st.cc->Flags & CC_PREVENTFULLOPEN))
            ccdlgOpenFull(dialog, st);
        return true;
    // Stores the colour in the current slot and moves on, so repeated additions fill the slots in
    // turn. The caller's array isn't touched until OK.
    case kColorAddCustom: {
        const int slot = st.customSlot;
        st.custom[slot] = st.color;
        st.customSlot = (slot + 1) % kCustomColorCount;
        ccdlgInvalidate(dialog, kColorCustomFirst + slot);
        return true;
    }
    case IDOK:
        // Only OK writes the colour and the custom slots to the caller's structure; the Cancel
        // case below just closes. lpCustColors must have room for kCustomColorCount entries.
        st.cc->rgbResult = st.color;
        std::copy(std::begin(st.custom), std::end(st.custom), st.cc->lpCustColors);
        EndDialog(dialog, IDOK);
        return true;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return true;
    default: return false;
    }
}

INT_PTR ccdlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    CcdlgState* st = ccdlgStateOf(dialog);
    if (message == WM_INITDIALOG) {
        // The state arrives as the lParam of WM_INITDIALOG and is stored before anything else,
        // since the hook and the handlers below need it.
        st = reinterpret_cast<CcdlgState*>(lParam);
        SetWindowLongPtr(dialog, DWLP_USER, LONG_PTR(st));
        st->dialog = dialog;
    }
    if (!st)
        return FALSE;
    // The hook sees each message first, and a nonzero result ends the handling here. On
    // WM_INITDIALOG it gets the caller's CHOOSECOLORA in place of the private state.
    if ((st->cc->Flags & CC_ENABLEHOOK) &&
        st->cc->lpfnHook(dialog, message, wParam, message == WM_INITDIALOG ? LPARAM(st->cc) : lParam))
        return TRUE;
    switch (message) {
    case WM_INITDIALOG: ccdlgInit(dialog, *st); return TRUE;
    case WM_DRAWITEM: {
        const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!di || !ccdlgIsSwatch(int(di->CtlID)))
            return FALSE;
        ccdlgDrawSwatch(*st, *di);
        return TRUE;
    }
    case WM_CCDLG_PICK: ccdlgPick(dialog, *st, int(wParam), lParam); return TRUE;
    case WM_COMMAND: return ccdlgCommand(dialog, *st, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

// Checks the structure, then runs the dialog modally. Cancel and failure both return FALSE; the
// extended error, cleared at the start, tells them apart, as it stays 0 on Cancel.
BOOL ChooseColor(CHOOSECOLORA* cc) {
    SetCommDlgExtendedError(0);
    if (!cc)
        return ccdlgFail(CDERR_INITIALIZATION);
    if (cc->lStructSize != sizeof(CHOOSECOLORA))
        return ccdlgFail(CDERR_STRUCTSIZE);
    if (!cc->lpCustColors)
        return ccdlgFail(CDERR_INITIALIZATION);
    // ccdlgProc calls the hook without testing it for null, so the flag without a function is
    // refused here.
    if ((cc->Flags & CC_ENABLEHOOK) && !cc->lpfnHook)
        return ccdlgFail(CDERR_NOHOOK);
    if (cc->Flags & (CC_ENABLETEMPLATE | CC_ENABLETEMPLATEHANDLE))
        return ccdlgFail(CDERR_NOTEMPLATE);
    // The template names this class, so it must exist before the dialog creates its controls.
    ccdlgRegisterSpectrum();
    CcdlgState st;
    // The state lives only as long as this call, which a failing script
    // may leave by an exception: a dialog left behind then forgets it.
    struct Detach {
        CcdlgState& st;
        ~Detach() {
            // Clears the pointer only if the window still exists and still holds this very state.
            // When no dialog was created the handle is null and nothing happens.
            if (IsWindow(st.dialog) && ccdlgStateOf(st.dialog) == &st)
                SetWindowLongPtr(st.dialog, DWLP_USER, 0);
        }
    } detach{st};
    // Must be set before the dialog runs, because ccdlgProc reads the flags through it from
    // WM_INITDIALOG on.
    st.cc = cc;
    // Masked like the starting colour, so that ccdlgInit can find a match by plain comparison.
    for (int i = 0; i < kCustomColorCount; ++i)
        st.custom[i] = cc->lpCustColors[i] & 0xFFFFFF;
    const std::vector<BYTE> tmpl = ccdlgTemplate();
    const INT_PTR answer =
        dialogBoxFromBytes(nullptr, tmpl.data(), DWORD(tmpl.size()), cc->hwndOwner, ccdlgProc, LPARAM(&st));
    if (answer == IDOK)
        return TRUE;
    if (answer == IDCANCEL)
        return FALSE;
    // Any answer other than the two buttons' ids counts as a dialog that couldn't be run.
    return ccdlgFail(CDERR_DIALOGFAILURE);
}

}  // namespace win

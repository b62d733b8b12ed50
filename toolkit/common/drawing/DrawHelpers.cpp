/*
 * Draws gradients and triangles, converts and blends colours, and answers small questions about
 * fonts, windows and DC layout. A gradient call narrows step by step: the split fill cuts the
 * rectangle into two halves, the clipped fill cuts each to the clip and recomputes the end
 * colours, and the plain fill picks a solid fill, the system's GradientFill or a loop of one-pixel
 * strips. The shared instance holds the msimg32 entry points, looked up once when it is built,
 * while the GDI layout functions are looked up on first use and cached in file-level variables.
 */
#include "toolkit/common/drawing/DrawHelpers.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/color/PaintManagerColor.h"
#include "toolkit/common/system/OsVersion.h"
#include "toolkit/common/system/SystemLibraries.h"

#include <algorithm>
#include <strings.h>

namespace VNT {

using namespace win;

CSTKDrawHelpers& CSTKDrawHelpers::Instance() {
    static CSTKDrawHelpers instance;
    return instance;
}

// Without the library the constructor stops early, and gradients are then drawn by gradientLoop
// instead.
CSTKDrawHelpers::CSTKDrawHelpers() {
    const STKSystemLibraries& libraries = STKSystemLibraryTable();
    m_hMsImgDll = libraries.loadLibrary("msimg32.dll");
    if (!m_hMsImgDll)
        return;
    m_pfnGradientFill = reinterpret_cast<GradientFillProc>(libraries.getProcAddress(m_hMsImgDll, "GradientFill"));
    m_pfnAlphaBlend = reinterpret_cast<AlphaBlendProc>(libraries.getProcAddress(m_hMsImgDll, "AlphaBlend"));
    m_pfnTransparentBlt = reinterpret_cast<TransparentBltProc>(libraries.getProcAddress(m_hMsImgDll, "TransparentBlt"));
}

BOOL CSTKDrawHelpers::CallGradientFill(HDC hdc, const TRIVERTEX* vertices, UINT count, const void* mesh, UINT meshCount,
                                       DWORD mode) const {
    return m_pfnGradientFill ? m_pfnGradientFill(hdc, vertices, count, mesh, meshCount, mode) : FALSE;
}

void CSTKDrawHelpers::GradientFill(CDC* dc, const RECT* rect, COLORREF from, COLORREF to, BOOL horizontal) const {
    if (!dc || !dc->m_hDC || !rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    // With equal ends, or too few colours to show a ramp, the whole rectangle takes the first
    // colour.
    if (IsLowResolution(dc->m_hDC) || from == to) {
        dc->FillSolidRect(rect, from);
        return;
    }
    if (!m_pfnGradientFill || (CSTKOsVersion::Instance().IsWin9x() && IsDCRightToLeft(dc))) {
        gradientLoop(dc, *rect, from, to, horizontal != FALSE);
        return;
    }
    auto vertex = [](LONG x, LONG y, COLORREF c) {
        TRIVERTEX v;
        v.x = x;
        v.y = y;
        // TRIVERTEX channels are 16 bits wide, so the 8-bit value goes into the high byte: 0xFF
        // becomes 0xFF00.
        v.Red = static_cast<COLOR16>(GetRValue(c) << 8);
        v.Green = static_cast<COLOR16>(GetGValue(c) << 8);
        v.Blue = static_cast<COLOR16>(GetBValue(c) << 8);
        v.Alpha = 0;
        return v;
    };
    // A rectangle gradient needs just two opposite corners; the mode passed below decides whether
    // the colour runs across or down between them.
    const TRIVERTEX vertices[2] = {vertex(rect->left, rect->top, from), vertex(rect->right, rect->bottom, to)};
    GRADIENT_RECT mesh;
    mesh.UpperLeft = 0;
    mesh.LowerRight = 1;
    CallGradientFill(dc->m_hDC, vertices, 2, &mesh, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

// Paints one-pixel strips, limited to the clip box to save work. The colour still follows the
// position in the full rectangle, so a partial repaint matches what is already on screen: 25
// pixels into a width of 100 the factor is 0.75, three quarters of the first colour.
void CSTKDrawHelpers::gradientLoop(CDC* dc, const RECT& rect, COLORREF from, COLORREF to, bool horizontal) const {
    const int w = std::max(1, rect.right - rect.left);
    const int h = std::max(1, rect.bottom - rect.top);
    RECT box{0, 0, 0, 0};
    RECT work = rect;
    // When the clip box is empty or cannot be read, the loop covers the whole rectangle and leaves
    // the clipping to GDI.
    if (GetClipBox(dc->m_hDC, &box) != NULLREGION && box.right > box.left && box.bottom > box.top) {
        work.left = std::max(rect.left, box.left);
        work.top = std::max(rect.top, box.top);
        work.right = std::min(rect.right, box.right);
        work.bottom = std::min(rect.bottom, box.bottom);
    }
    if (horizontal) {
        for (int x = work.left; x < work.right; ++x) {
            const RECT strip{x, work.top, x + 1, work.bottom};
            dc->FillSolidRect(&strip, BlendColors(from, to, 1.0 - double(x - rect.left) / w));
        }
    } else {
        for (int y = work.top; y < work.bottom; ++y) {
            const RECT strip{work.left, y, work.right, y + 1};
            dc->FillSolidRect(&strip, BlendColors(from, to, 1.0 - double(y - rect.top) / h));
        }
    }
}

namespace {

// One axis of a clipped gradient: the fill's extent along the gradient
// (lo..hi, the rectangle's at first) is cut to the clip's, and the end
// colours become those of the whole gradient at the cuts. False when the
// clip lies wholly outside.
bool clipAlong(LONG& lo, LONG& hi, LONG clipLo, LONG clipHi, COLORREF from, COLORREF to, COLORREF& start,
               COLORREF& end) {
    // Both blends measure from the original far edge, so the extent is saved before lo and hi are
    // cut. For 0..100 clipped to 25..75 the start colour gets factor 0.75 and the end colour 0.25.
    const LONG rectLo = lo, rectHi = hi;
    if (clipHi <= rectLo || clipLo >= rectHi)
        return false;
    const double length = rectHi - rectLo;
    if (clipLo > rectLo) {
        lo = clipLo;
        start = CSTKDrawHelpers::BlendColors(from, to, (rectHi - clipLo) / length);
    }
    if (clipHi < rectHi) {
        hi = clipHi;
        end = CSTKDrawHelpers::BlendColors(from, to, (rectHi - clipHi) / length);
    }
    return true;
}

}  // namespace

void CSTKDrawHelpers::GradientFillClipped(CDC* dc, const RECT* rect, COLORREF from, COLORREF to, BOOL horizontal,
                                          const RECT* clip) const {
    if (!clip) {
        GradientFill(dc, rect, from, to, horizontal);
        return;
    }
    // Besides skipping empty rectangles, this keeps the length that clipAlong divides by above
    // zero.
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    RECT fill = *rect;
    COLORREF start = from, end = to;
    // Across the gradient the colour does not change, so that axis is simply cut; if nothing is
    // left of it, GradientFill rejects the rectangle. Along the gradient the end colours must move
    // with the cut.
    if (horizontal) {
        fill.top = std::max(fill.top, clip->top);
        fill.bottom = std::min(fill.bottom, clip->bottom);
        if (!clipAlong(fill.left, fill.right, clip->left, clip->right, from, to, start, end))
            return;
    } else {
        fill.left = std::max(fill.left, clip->left);
        fill.right = std::min(fill.right, clip->right);
        if (!clipAlong(fill.top, fill.bottom, clip->top, clip->bottom, from, to, start, end))
            return;
    }
    GradientFill(dc, &fill, start, end, horizontal);
}

void CSTKDrawHelpers::GradientFillSplit(CDC* dc, const RECT* rect, const CSTKPaintManagerColorGradient& gradient,
                                        BOOL horizontal, const RECT* clip) const {
    if (!rect)
        return;
    const COLORREF light = gradient.clrLight.GetColor(), dark = gradient.clrDark.GetColor();
    const float factor = gradient.fGradientFactor;
    // At 0.5 the middle colour is the plain average, which a single gradient passes through
    // anyway.
    if (factor == 0.5f) {
        GradientFillClipped(dc, rect, light, dark, horizontal, clip);
        return;
    }
    // The factor is the light colour's share at the midpoint: 0.75 keeps the first half close to
    // the light colour and leaves most of the change to the second.
    const COLORREF mid = BlendColors(light, dark, factor);
    RECT first = *rect, second = *rect;
    if (horizontal) {
        // The halves share this edge, so no gap or overlap arises, and an odd pixel goes to the
        // first: a width of 101 splits into 51 and 50.
        first.right = second.left = rect->right - (rect->right - rect->left) / 2;
    } else {
        first.bottom = second.top = rect->bottom - (rect->bottom - rect->top) / 2;
    }
    GradientFillClipped(dc, &first, light, mid, horizontal, clip);
    GradientFillClipped(dc, &second, mid, dark, horizontal, clip);
}

// The factor is the share of the first colour, and fractions are cut off: 200 and 100 at 0.25 give
// 125. The clamp keeps a channel within a byte when the factor lies outside 0 to 1.
COLORREF CSTKDrawHelpers::BlendColors(COLORREF a, COLORREF b, double factor) {
    auto channel = [factor](int x, int y) {
        const int v = static_cast<int>(factor * x + (1 - factor) * y);
        return std::min(std::max(v, 0), 255);
    };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

// Packs hue (0 to 239) into the low byte, then saturation and luminance (0 to 240 each). Integer
// steps lose a little: pure red becomes hue 0, saturation 239, luminance 120, and HSLtoRGB turns
// that into RGB(253, 0, 0). Greys have no hue; they get saturation 0 and hue 239.
COLORREF CSTKDrawHelpers::RGBtoHSL(COLORREF color) {
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int sum = max + min;
    const int l = (sum + 1) / 2;
    int hue = 255, saturation = 0;
    if (max != min) {
        const int d = max - min;
        // Neither divisor can be zero here: unequal channels make the sum at least 1 and keep it
        // below 510. Very dark colours can overshoot, as RGB(1, 0, 0) gives 512, which the limit
        // of 240 below catches.
        saturation = l < 127 ? ((d + 1) * 256) / sum : (d * 256) / (512 - sum);
        if (r == max)
            hue = ((g - b) * 256) / d;
        else if (g == max)
            hue = ((b - r) * 256) / d + 512;
        else
            hue = ((r - g) * 256) / d + 1024;
        // The largest channel chose an offset of 0, 512 or 1024 on a circle of 1536 steps; a sixth
        // of that fits 0 to 255. A red with more blue than green comes out negative and wraps
        // round.
        hue /= 6;
        if (hue < 0)
            hue += 256;
    }
    const int H = std::min(hue * 239 / 255, 239);
    const int S = std::min(saturation * 240 / 255, 240);
    const int L = std::min(l * 240 / 255, 240);
    return static_cast<COLORREF>(H | S << 8 | L << 16);
}

namespace {

// Gives one channel for a position on a hue circle of 255 steps. The value climbs from m1 to m2 up
// to 42, stays at m2 up to 127, falls back until 169 and is m1 from there on. Both levels carry a
// factor of 255, which the last division removes.
int hueChannel(int m1, int m2, int x) {
    if (x < 0)
        x += 255;
    else if (x > 255)
        x -= 255;
    int v;
    if (6 * x < 255)
        v = m1 + ((m2 - m1) / 255) * x * 6;
    else if (2 * x < 255)
        v = m2;
    else if (3 * x < 510)
        v = m1 + ((m2 - m1) / 255) * (170 - x) * 6;
    else
        v = m1;
    return std::min(std::max(v / 255, 0), 255);
}

}  // namespace

COLORREF CSTKDrawHelpers::HSLtoRGB(COLORREF hsl) {
    const int h = int(hsl & 0xFF) * 255 / 239;
    const int s = int((hsl >> 8) & 0xFF) * 255 / 240;
    const int l = int((hsl >> 16) & 0xFF) * 255 / 240;
    if (s == 0) {
        const int v = std::min(l, 255);
        return RGB(v, v, v);
    }
    // For hue 0, saturation 240 and luminance 120, s is 255 and l is 127, so m2 is 64770 and m1 is
    // 0. Red is read at 85 and gets 254; green at 0 and blue at 170 get 0.
    const int m2 = l <= 127 ? l * (s + 255) : (l + s - l * s / 255) * 255;
    const int m1 = l * 510 - m2;
    return RGB(hueChannel(m1, m2, h + 85), hueChannel(m1, m2, h), hueChannel(m1, m2, h - 85));
}

// Works in place, since the write position cannot overtake the read position. An ampersand is kept
// when another follows it, so a pair shrinks to one: "Save && &Exit" becomes "Save & Exit".
void CSTKDrawHelpers::StripMnemonics(char* text) {
    if (!text)
        return;
    char* to = text;
    for (const char* from = text; *from; ++from)
        if (*from != '&' || from[1] == '&')
            *to++ = *from;
    *to = 0;
}

void CSTKDrawHelpers::StripMnemonics(CString& text) {
    std::string s = text.str();
    // The string object keeps its old length after stripping; assigning through c_str below takes
    // the text up to the new terminator.
    StripMnemonics(s.data());
    text = s.c_str();
}

namespace {

// Being called at all proves that the face exists, so returning 0 ends the enumeration at the
// first match.
int matchFace(const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM_FONT found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

}  // namespace

BOOL CSTKDrawHelpers::FontExists(const char* faceName) {
    if (!faceName || !*faceName)
        return FALSE;
    LOGFONT wanted;
    // This character set makes the enumeration match on the face name in whatever character set
    // the font has.
    wanted.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(wanted.lfFaceName, faceName, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesEx(screen, &wanted, &matchFace, reinterpret_cast<LPARAM_FONT>(&found), 0);
    if (screen)
        ReleaseDC(nullptr, screen);
    return found ? TRUE : FALSE;
}

// The stock GUI font's own face is returned when it passes all three tests below, and also when
// Arial is missing. Tahoma is considered just when Arial exists too.
CString CSTKDrawHelpers::GetDefaultFontFace(BOOL preferTahoma) {
    LOGFONT guiFont;
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof guiFont, &guiFont);
    const CString own = guiFont.lfFaceName;
    if (guiFont.lfCharSet >= 3 && CSTKOsVersion::Instance().IsWin2000OrGreater() &&
        strcasecmp(guiFont.lfFaceName, "MS Shell Dlg") != 0)
        return own;
    if (FontExists("Arial"))
        return preferTahoma && FontExists("Tahoma") ? CString("Tahoma") : CString("Arial");
    return own;
}

BOOL CSTKDrawHelpers::IsLowResolution(HDC hdc) { return CSTKColorManager::Instance().IsLowResolution(hdc); }

BOOL CSTKDrawHelpers::IsDCRightToLeft(const CDC* dc) { return dc && STKGetLayout(dc->m_hDC) != 0 ? TRUE : FALSE; }

void CSTKDrawHelpers::SetDCLayout(CDC* dc, DWORD layout) {
    if (dc)
        STKSetLayout(dc->m_hDC, layout);
}

// GetParent gives the owner for an owned popup, so both climbs pass through owners as well as
// parents. With no foreground window the second loop does not run and the answer is FALSE.
BOOL CSTKDrawHelpers::IsTopParentActive(HWND hwnd) {
    if (!IsWindow(hwnd))
        return FALSE;
    HWND top = hwnd;
    for (HWND up = GetParent(top); up; up = GetParent(up))
        top = up;
    // The foreground window counts when it is the top window itself or a
    // popup it owns (the last active popup of the top window).
    HWND foreground = GetForegroundWindow();
    for (HWND w = foreground; w; w = GetParent(w))
        if (w == top)
            return TRUE;
    return FALSE;
}

void CSTKDrawHelpers::DrawTriangle(CDC* dc, POINT p1, POINT p2, POINT p3) {
    if (!dc)
        return;
    const POINT points[3] = {p1, p2, p3};
    Polygon(dc->m_hDC, points, 3);
}

// The outline pen has the fill's colour, so the edge pixels match the inside. The old objects go
// back into the DC before the new ones are deleted.
void CSTKDrawHelpers::Triangle(CDC* dc, POINT p1, POINT p2, POINT p3, COLORREF color) {
    if (!dc)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldPen = SelectObject(dc->m_hDC, pen);
    HGDIOBJ oldBrush = SelectObject(dc->m_hDC, brush);
    DrawTriangle(dc, p1, p2, p3);
    SelectObject(dc->m_hDC, oldBrush);
    SelectObject(dc->m_hDC, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

namespace {

using GetLayoutProc = DWORD (*)(HDC);
using SetLayoutProc = DWORD (*)(HDC, DWORD);

// Looked up once; the sentinel says the look-up has not happened yet.
const FARPROC kNotLookedUp = reinterpret_cast<FARPROC>(static_cast<std::uintptr_t>(-1));
FARPROC getLayout = kNotLookedUp;
FARPROC setLayout = kNotLookedUp;

// A failed look-up is cached as null, which differs from the sentinel, so the library is not
// searched again on later calls.
FARPROC gdiEntry(FARPROC& cached, const char* name) {
    if (cached == kNotLookedUp) {
        const STKSystemLibraries& libraries = STKSystemLibraryTable();
        const HMODULE gdi = libraries.getModuleHandle("GDI32.DLL");
        cached = gdi ? libraries.getProcAddress(gdi, name) : nullptr;
    }
    return cached;
}

}  // namespace

// Without the system function the answer is 0, which IsDCRightToLeft reads as left to right.
DWORD STKGetLayout(HDC hdc) {
    const FARPROC p = gdiEntry(getLayout, "GetLayout");
    return p ? reinterpret_cast<GetLayoutProc>(p)(hdc) : 0;
}

void STKSetLayout(HDC hdc, DWORD layout) {
    if (const FARPROC p = gdiEntry(setLayout, "SetLayout"))
        reinterpret_cast<SetLayoutProc>(p)(hdc, layout);
}

void STKMirrorArrowKey(HWND hwnd, UINT& key) {
    if (!IsWindow(hwnd) || !(GetWindowLongPtr(hwnd, GWL_EXSTYLE) & STKWsExLayoutRtl))
        return;
    if (key == VK_LEFT)
        key = VK_RIGHT;
    else if (key == VK_RIGHT)
        key = VK_LEFT;
}

// In a mirrored window x counts from the right edge: with a window from 100 to 300, a screen x of
// 280 becomes 20 instead of 180. The point stays as it was when the window has no rectangle.
void STKScreenToWindow(HWND hwnd, POINT& point) {
    RECT rect;
    if (!GetWindowRect(hwnd, &rect))
        return;
    point.y -= rect.top;
    if (GetWindowLongPtr(hwnd, GWL_EXSTYLE) & STKWsExLayoutRtl)
        point.x = rect.right - point.x;
    else
        point.x -= rect.left;
}

POINT STKGetCursorClientPos(HWND hwnd) {
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(hwnd, &point);
    return point;
}

// The array alternates a position and an offset from it, and count is the number of points, so an
// odd last one is ignored. With (10, 5) and (1, 0), pixel (10, 5) becomes the average of itself
// and (11, 5). Results are written at once, so later pairs can read pixels already averaged.
void STKAveragePixelPairs(CDC* dc, const POINT* points, int count) {
    if (!dc || !points || count <= 0)
        return;
    for (int i = 0; i + 1 < count; i += 2) {
        const POINT at = points[i], offset = points[i + 1];
        const COLORREF a = GetPixel(dc->m_hDC, at.x, at.y);
        const COLORREF b = GetPixel(dc->m_hDC, at.x + offset.x, at.y + offset.y);
        // GetPixel reports this for a point outside the clipping region; averaging it would write
        // a false colour.
        if (a == CLR_INVALID || b == CLR_INVALID)
            continue;
        SetPixelV(dc->m_hDC, at.x, at.y,
                  RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
                      (GetBValue(a) + GetBValue(b)) / 2));
    }
}

RECT EmptyRect() { return RECT{0, 0, 0, 0}; }

RECT GetWindowRectOrEmpty(HWND hwnd) {
    RECT rect{0, 0, 0, 0};
    if (!IsWindow(hwnd) || !GetWindowRect(hwnd, &rect))
        return EmptyRect();
    return rect;
}

// A null object becomes a null handle, which fails the IsWindow test and so gives the empty
// rectangle.
RECT GetWindowRectOrEmpty(const CWnd* wnd) { return GetWindowRectOrEmpty(wnd ? wnd->m_hWnd : nullptr); }

RECT GetClientRectOrEmpty(const CWnd* wnd) {
    RECT rect{0, 0, 0, 0};
    if (!wnd || !IsWindow(wnd->m_hWnd) || !GetClientRect(wnd->m_hWnd, &rect))
        return EmptyRect();
    return rect;
}

}  // namespace VNT

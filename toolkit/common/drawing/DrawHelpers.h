// The drawing helpers every toolkit window paints through: gradients (by
// msimg32's GradientFill when the system offers it, else an own loop),
// colour blends, HSL conversion, mnemonic stripping, font-face choice,
// right-to-left layout support and small geometry utilities. Colours are
// COLORREF values 0x00BBGGRR.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/strings/CString.h"
#include "platform/window/Modules.h"
#include "platform/window/WinTypes.h"

namespace win {
class CDC;
class CWnd;
}  // namespace win

namespace VNT {

class CSTKPaintManagerColorGradient;

// The extended window style of a right-to-left (mirrored) window.
constexpr win::DWORD STKWsExLayoutRtl = 0x00400000;

class CSTKDrawHelpers {
public:
    using AlphaBlendProc = win::BOOL (*)(win::HDC, int, int, int, int, win::HDC, int, int, int, int,
                                         win::BLENDFUNCTION);
    using TransparentBltProc = win::BOOL (*)(win::HDC, int, int, int, int, win::HDC, int, int, int, int, win::UINT);
    using GradientFillProc = win::BOOL (*)(win::HDC, const win::TRIVERTEX*, win::UINT, const void*, win::UINT,
                                           win::DWORD);

    // The one object, built on first use: msimg32 is loaded and its three
    // entry points resolved (each null when missing).
    static CSTKDrawHelpers& Instance();
    CSTKDrawHelpers();
    virtual ~CSTKDrawHelpers() = default;
    CSTKDrawHelpers(const CSTKDrawHelpers&) = delete;
    CSTKDrawHelpers& operator=(const CSTKDrawHelpers&) = delete;

    // msimg32's GradientFill; FALSE when it is missing.
    win::BOOL CallGradientFill(win::HDC hdc, const win::TRIVERTEX* vertices, win::UINT count, const void* mesh,
                               win::UINT meshCount, win::DWORD mode) const;
    void GradientFill(win::CDC* dc, const win::RECT* rect, win::COLORREF from, win::COLORREF to,
                      win::BOOL horizontal) const;
    // The part of the gradient inside `clip`, looking exactly as that part
    // of the whole gradient; without a clip the whole gradient.
    void GradientFillClipped(win::CDC* dc, const win::RECT* rect, win::COLORREF from, win::COLORREF to,
                             win::BOOL horizontal, const win::RECT* clip) const;
    // Light to dark through the blend of the two by the gradient's factor
    // at the middle (one gradient for a factor of exactly 0.5).
    void GradientFillSplit(win::CDC* dc, const win::RECT* rect, const CSTKPaintManagerColorGradient& gradient,
                           win::BOOL horizontal, const win::RECT* clip = nullptr) const;

    // Per channel factor * a + (1 - factor) * b, truncated, within 0..255.
    static win::COLORREF BlendColors(win::COLORREF a, win::COLORREF b, double factor);
    // Hue, saturation and luminance on the 0..240 scale, packed hue in the
    // low byte, saturation in the second, luminance in the third.
    static win::COLORREF RGBtoHSL(win::COLORREF color);
    static win::COLORREF HSLtoRGB(win::COLORREF hsl);
    // Removes every "&" not followed by another "&".
    static void StripMnemonics(win::CString& text);
    static void StripMnemonics(char* text);
    static win::BOOL FontExists(const char* faceName);
    static win::CString GetDefaultFontFace(win::BOOL preferTahoma);
    static win::BOOL IsLowResolution(win::HDC hdc = nullptr);
    static win::BOOL IsDCRightToLeft(const win::CDC* dc);
    static void SetDCLayout(win::CDC* dc, win::DWORD layout);
    // Whether the foreground window is the active popup of the window's
    // top-level parent or owner.
    static win::BOOL IsTopParentActive(win::HWND hwnd);
    // A three-point polygon with the selected pen and brush; Triangle makes
    // a one-pixel pen and a brush of the colour for the call.
    static void DrawTriangle(win::CDC* dc, win::POINT p1, win::POINT p2, win::POINT p3);
    static void Triangle(win::CDC* dc, win::POINT p1, win::POINT p2, win::POINT p3, win::COLORREF color);

    AlphaBlendProc m_pfnAlphaBlend = nullptr;
    TransparentBltProc m_pfnTransparentBlt = nullptr;
    GradientFillProc m_pfnGradientFill = nullptr;
    win::HMODULE m_hMsImgDll = nullptr;  // stays loaded for the run

private:
    void gradientLoop(win::CDC* dc, const win::RECT& rect, win::COLORREF from, win::COLORREF to, bool horizontal) const;
};

// GDI's GetLayout and SetLayout, looked up once in GDI32; 0 and nothing
// when missing.
win::DWORD STKGetLayout(win::HDC hdc);
void STKSetLayout(win::HDC hdc, win::DWORD layout);
// Swaps VK_LEFT and VK_RIGHT for a right-to-left window.
void STKMirrorArrowKey(win::HWND hwnd, win::UINT& key);
// A screen point in window coordinates (mirrored for right-to-left).
void STKScreenToWindow(win::HWND hwnd, win::POINT& point);
win::POINT STKGetCursorClientPos(win::HWND hwnd);
// For each pair (point, offset) of `points` the pixel at the point becomes
// the per-channel average of itself and the pixel at point + offset.
void STKAveragePixelPairs(win::CDC* dc, const win::POINT* points, int count);

win::RECT EmptyRect();
win::RECT GetWindowRectOrEmpty(win::HWND hwnd);
win::RECT GetWindowRectOrEmpty(const win::CWnd* wnd);
win::RECT GetClientRectOrEmpty(const win::CWnd* wnd);

}  // namespace VNT

// The process-wide colour table every toolkit painter reads: 63 indexes,
// 0 to 29 the system colours and 30 to 62 toolkit colours derived from
// them by blends and contrast corrections, each overridable by a custom
// value; per visual style a second table of fixed colours and ten
// gradients. This system has no visual styles, so the detected style is 0
// (the classic look); the forced-style field still selects the styles'
// tables.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/base/CCmdTarget.h"
#include "toolkit/common/color/PaintManagerColor.h"

namespace VNT {

// The toolkit's colour indexes beyond the system colours.
constexpr int STKCOLOR_BASE = 30;
constexpr int STKCOLOR_LAST = 62;
constexpr int STKCOLOR_COUNT = 63;

// System styles: 0 none (classic), 1 blue, 2 olive, 3 silver, 4 Royale,
// 5 Aero; forced values 6 and 7 mean "as detected".
enum STKSystemTheme {
    stkSystemThemeNone = 0,
    stkSystemThemeBlue = 1,
    stkSystemThemeOlive = 2,
    stkSystemThemeSilver = 3,
    stkSystemThemeRoyale = 4,
    stkSystemThemeAero = 5,
    stkSystemThemeAuto = 6,
    stkSystemThemeDefault = 7,
};

class CSTKColorManager : public win::CCmdTarget {
public:
    // The one manager, built (with its table) on first use.
    static CSTKColorManager& Instance();
    CSTKColorManager();

    // For an index up to 62 the custom value when set, else the standard
    // value; any larger value is answered unchanged (a literal colour).
    win::COLORREF GetColor(win::COLORREF index) const;
    // For 30 to 62 the style table's entry when set, else GetColor.
    win::COLORREF GetLunaColor(win::COLORREF index) const;
    // A custom value (-1 clears it); indexes above 62 are ignored.
    void SetColor(win::COLORREF index, win::COLORREF value);

    // Per channel (p*a + (d-p)*b + h) / d with d = 100, h = 50 below 100,
    // else d = 1000, h = 500: 30 is 30 % of a, 165 is 16.5 %.
    static win::COLORREF BlendColors(win::COLORREF a, win::COLORREF b, int percent);
    // TRUE when the DC (null: the desktop) has 1 to 8 bits per pixel; a
    // desktop DC that cannot be had answers FALSE.
    win::BOOL IsLowResolution(win::HDC hdc = nullptr) const;

    int GetCurrentSystemTheme() const;
    int GetDetectedSystemTheme() const { return m_nDetectedSystemTheme; }
    void RefreshColors();
    static void RefreshGlobalColors() { Instance().RefreshColors(); }

    // Contrast in the weighted colour space (see the source).
    static float ColorDistance(win::COLORREF a, win::COLORREF b);
    static win::BOOL HasContrast(win::COLORREF reference, win::COLORREF color, int threshold);
    static win::COLORREF PushAwayColor(win::COLORREF reference, win::COLORREF color, int threshold);
    static win::COLORREF PullTowardsColor(win::COLORREF reference, win::COLORREF color, int threshold);

    // The ten gradients, numbered as the painters use them.
    CSTKPaintManagerColorGradient m_grcGradients[10];
    win::BOOL m_bEnableRoyaleDetection = win::TRUE;
    win::BOOL m_bEnableAeroDetection = win::TRUE;
    // Set: the style's colours are ignored (the classic colours apply).
    win::BOOL m_bDisableLunaColors = win::FALSE;
    win::COLORREF m_arrStandardColor[STKCOLOR_COUNT] = {};
    win::COLORREF m_arrCustomColor[STKCOLOR_COUNT];
    win::COLORREF m_arrLunaColor[STKCOLOR_COUNT];
    // In place of GetSysColor when set.
    win::COLORREF (*m_pfnGetSysColor)(int index) = nullptr;
    int m_nForcedSystemTheme = stkSystemThemeAuto;
    int m_nDetectedSystemTheme = stkSystemThemeNone;
    // In place of asking the desktop DC for its depth when set (tests stand
    // in a low-resolution desktop so).
    int (*m_pfnDesktopBitsPerPixel)() = nullptr;

private:
    int detectSystemTheme();
    int styleForTables() const;
    void refreshStyleTable();
    void refreshGradients(bool lowResolution);
    win::COLORREF sysColor(int index) const;
    win::COLORREF effective(int index) const { return GetColor(static_cast<win::COLORREF>(index)); }
};

}  // namespace VNT

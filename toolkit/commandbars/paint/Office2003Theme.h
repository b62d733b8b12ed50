// The gradient looks of the command bars. The 2003 look paints bars and
// dock areas in soft gradients, tool bars with rounded ends and a dark
// bottom line, hot, pressed and checked items in orange gradients, and
// follows the system's visual style (blue, olive green, silver) when it
// has one; without one it keeps colours derived from the system colours
// and draws items the flat way. The neutral look (theme 4) is the same
// with the style scheme off, its own neutral gradients and single-line
// separators.
#pragma once

#include "toolkit/commandbars/paint/OfficeTheme.h"

namespace VNT::STKPaintThemes {

class CSTKOffice2003Theme : public CSTKOfficeTheme {
public:
    CSTKOffice2003Theme();

    void RefreshMetrics() override;
    void FillDockBar(win::CDC* dc, win::CWnd* window) override;
    void FillCommandBar(win::CDC* dc, CSTKCommandBar* bar) override;
    void DrawRectangle(win::CDC* dc, const win::RECT& rect, win::BOOL selected, win::BOOL pressed, int enabled,
                       int checked, win::BOOL popuped, int barType, int barPosition) override;
    void FillPopupIconColumn(win::CDC* dc, int x, int y, int cx, int cy, win::BOOL rarelyUsed) override;
    win::RECT GetCommandBarBorders(CSTKCommandBar* bar) override;
    win::CSize DrawCommandBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) override;
    win::CSize DrawDialogBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) override;
    win::CSize DrawCommandBarSeparator(win::CDC* dc, CSTKCommandBar* bar, CSTKControl* control,
                                       win::BOOL draw) override;
    win::CSize DrawSpecialControl(win::CDC* dc, int kind, CSTKControl* control, CSTKCommandBar* bar, win::BOOL draw,
                                  void* parameter) override;
    win::CSize DrawTearOffGripper(win::CDC* dc, const win::RECT& rect, win::BOOL selected, win::BOOL draw) override;
    void DrawStatusBarPaneBorder(win::CDC* dc, const win::RECT& rect, CSTKStatusBarPane* pane,
                                 win::BOOL gripperPane) override;
    void DrawStatusBarGripper(win::CDC* dc, const win::RECT& rect) override;

    // A bar that is not flat and may dock on some side gets the gradient
    // face when floating.
    virtual win::BOOL IsGradientFloatingBar(CSTKCommandBar* bar);

    // The gradient between the light and dark colours, through their blend
    // by the factor at the middle.
    void FillGradient(win::CDC* dc, const win::RECT& rect, const CSTKPaintManagerColorGradient& gradient,
                      win::BOOL horizontal, const win::RECT* clip = nullptr);

    CSTKPaintManagerColorGradient m_grcDockBar;
    CSTKPaintManagerColorGradient m_grcToolBar;
    CSTKPaintManagerColorGradient m_grcExpandButton;
    CSTKPaintManagerColorGradient m_grcExpandCircle;
    CSTKPaintManagerColorGradient m_grcIconColumn;
    CSTKPaintManagerColorGradient m_grcPopuped;
    CSTKPaintManagerColor m_clrToolBarBottomLine;
    CSTKPaintManagerColor m_clrStatusPaneBorder;
    CSTKPaintManagerColor m_clrTearOff;
    // A visual-style colour scheme is applied.
    win::BOOL m_bSchemeColors = win::FALSE;
    // Tool-bar separators without their highlight line.
    win::BOOL m_bFlatSeparators = win::FALSE;
    CSTKPaintManagerColorGradient m_grcChecked;
    CSTKPaintManagerColorGradient m_grcPushed;
    CSTKPaintManagerColorGradient m_grcHot;
    // The 16 x 16 shaded circle of the popup expand button (rebuilt with
    // the metrics), one colour per pixel, row by row; the mask colour
    // marks transparent pixels.
    static constexpr win::COLORREF ExpandCircleMask = 0x0000FF00;
    win::COLORREF m_expandCircle[16 * 16] = {};

protected:
    // Draws the gradient face of a docked tool bar below its gradient
    // background (positions 0 to 3).
    void fillDockedToolBar(win::CDC* dc, CSTKCommandBar* bar, const win::RECT& client);
    // The dock-bar gradient over the bar, aligned to the dock bar it sits
    // in so that the bar continues the dock area.
    void fillAlignedDockGradient(win::CDC* dc, CSTKCommandBar* bar, const win::RECT& client);
    void createExpandCircleImage();
};

class CSTKWhidbeyTheme : public CSTKOffice2003Theme {
public:
    CSTKWhidbeyTheme();
    void RefreshMetrics() override;
};

}  // namespace VNT::STKPaintThemes

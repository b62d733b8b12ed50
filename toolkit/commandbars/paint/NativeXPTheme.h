// The command-bar look drawn with the parts of the system's visual style:
// bars over the rebar background, buttons as tool-bar buttons, grippers,
// separators, edit and combo frames and spin buttons from their classes.
// Without a visual style (the classes cannot be opened, as always on this
// system) every operation draws exactly as the classic look.
#pragma once

#include "toolkit/commandbars/paint/ClassicTheme.h"
#include "toolkit/common/theme/WinThemeWrapper.h"

namespace VNT::STKPaintThemes {

class CSTKNativeXPTheme : public CSTKDefaultTheme {
public:
    CSTKNativeXPTheme();

    void RefreshMetrics() override;
    // The rebar and tool-bar classes are open and the style is active.
    win::BOOL IsThemed();
    win::COLORREF GetControlTextColor(CSTKControl* control) override;
    void DrawRectangle(win::CDC* dc, const win::RECT& rect, win::BOOL selected, win::BOOL pressed, int enabled,
                       int checked, win::BOOL popuped, int barType, int barPosition) override;
    void FillCommandBar(win::CDC* dc, CSTKCommandBar* bar) override;
    void FillDockBar(win::CDC* dc, win::CWnd* window) override;
    win::CSize DrawCommandBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) override;
    win::CSize DrawDialogBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) override;
    win::CSize DrawCommandBarSeparator(win::CDC* dc, CSTKCommandBar* bar, CSTKControl* control,
                                       win::BOOL draw) override;
    void AdjustExcludeRect(win::RECT& rect, CSTKControl* control, win::BOOL vertical) override;
    void DrawSplitButtonFrame(win::CDC* dc, CSTKControl* control, const win::RECT& rect) override;
    void DrawControlEditFrame(win::CDC* dc, const win::RECT& rect, win::BOOL enabled, int selected) override;
    void DrawControlComboBoxButton(win::CDC* dc, win::RECT rect, win::BOOL enabled, win::BOOL selected,
                                   win::BOOL dropped) override;
    void DrawControlEditSpin(win::CDC* dc, CSTKControlEdit* edit) override;
    // The window's client area in the rebar background, lined up with the
    // relative window (the face colour without a style).
    void FillRebarBackground(win::CDC* dc, win::CWnd* window, win::CWnd* relative);

    win::BOOL IsFlatMenus() const { return m_bFlatMenus; }

    CSTKWinThemeWrapper m_themeRebar;
    CSTKWinThemeWrapper m_themeToolbar;
    CSTKWinThemeWrapper m_themeComboBox;
    CSTKWinThemeWrapper m_themeWindow;
    CSTKWinThemeWrapper m_themeSpin;
    win::COLORREF m_clrEdgeShadowColor = 0;
    win::COLORREF m_clrEdgeHighlightColor = 0;

private:
    // A floating bar's caption as the style's small caption with the
    // bar's title; (0, 0) without a device context.
    win::CSize drawFloatingCaption(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw);

    win::BOOL m_bFlatMenus = win::TRUE;
};

}  // namespace VNT::STKPaintThemes

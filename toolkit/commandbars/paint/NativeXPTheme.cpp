/*
 * Paints command bars with the parts of the Windows visual style and hands the work to the classic
 * look of the base class when no style is active. RefreshMetrics opens the theme handles and
 * derives the colours and flags that the drawing methods read, so it has to run before they can
 * show the style and again when the style changes. Most methods first ask IsThemed, while the edit
 * frame and combo box button ask the combo box theme alone. Bars docked at the top and their dock
 * bar share FillRebarBackground, which keeps the pattern continuous between them.
 */
#include "toolkit/commandbars/paint/NativeXPTheme.h"

#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/controls/ControlKinds.h"

#include <algorithm>

namespace VNT::STKPaintThemes {

namespace {

// Visual-style parts and properties the look uses.
constexpr int kNxpWindowSmallCaption = 2;
constexpr int kNxpRebarGripper = 1;
constexpr int kNxpRebarGripperVert = 2;
constexpr int kNxpRebarBand = 3;
constexpr int kNxpToolbarButton = 1;
constexpr int kNxpToolbarSplit = 3;
constexpr int kNxpToolbarSplitDropDown = 4;
constexpr int kNxpToolbarSeparator = 5;
constexpr int kNxpToolbarSeparatorVert = 6;
constexpr int kNxpPropBorderColor = 3801;
constexpr int kNxpPropTextColor = 3803;
constexpr int kNxpPropEdgeHighlight = 3805;
constexpr int kNxpPropEdgeShadow = 3806;
constexpr int kNxpSysFlatMenus = 1001;

}  // namespace

// The text colour index is provisional, since RefreshMetrics sets it again once it knows whether a
// style is active.
CSTKNativeXPTheme::CSTKNativeXPTheme() {
    m_nMenuTextColorIndex = 7;
    m_bThemedStatusBar = win::TRUE;
    m_bThemedCheckBox = win::TRUE;
}

// Both the rebar and the toolbar theme must be open; one of them alone leaves the classic look in
// force.
win::BOOL CSTKNativeXPTheme::IsThemed() {
    return m_themeRebar.IsAppThemed() && m_themeToolbar.IsAppThemed() ? win::TRUE : win::FALSE;
}

// The base class runs first, so that the assignments below have the last word on the colours and
// flags they touch.
void CSTKNativeXPTheme::RefreshMetrics() {
    CSTKDefaultTheme::RefreshMetrics();
    win::CWinApp* app = win::AfxGetApp();
    // Without an application or main window the handle stays null, which OpenThemeData accepts.
    win::CWnd* main = app ? app->GetMainWnd() : nullptr;
    const win::HWND hwnd = main ? main->GetSafeHwnd() : nullptr;
    m_themeRebar.OpenThemeData(hwnd, "REBAR");
    m_themeToolbar.OpenThemeData(hwnd, "TOOLBAR");
    m_themeComboBox.OpenThemeData(hwnd, "COMBOBOX");
    m_themeWindow.OpenThemeData(hwnd, "WINDOW");
    m_themeSpin.OpenThemeData(hwnd, "SPIN");
    // The faded idle icons belong to the styled look; without a style the
    // icons stay as the classic look draws them.
    const win::BOOL themed = IsThemed();
    m_bEnableFadedIcons = themed;
    m_nMenuTextColorIndex = themed ? 7 : 18;
    win::BOOL flat = win::FALSE;
    // A failed call counts as menus that are not flat.
    if (!win::SystemParametersInfo(win::SPI_GETFLATMENU, 0, &flat, 0))
        flat = win::FALSE;
    m_bFlatMenus = flat;
    win::COLORREF color = 0;
    // GetThemeColor returns 0 on success. A style that lacks the property leaves the edge at
    // system colour 16, and the highlight below at 20.
    m_clrEdgeShadowColor =
        m_themeRebar.GetThemeColor(kNxpRebarBand, 0, kNxpPropEdgeShadow, &color) == 0 ? color : GetColor(16);
    m_clrEdgeHighlightColor =
        m_themeRebar.GetThemeColor(kNxpRebarBand, 0, kNxpPropEdgeHighlight, &color) == 0 ? color : GetColor(20);
    // Replaces the standard value of the very colour that unthemed popup text uses, with the
    // style's toolbar text colour.
    if (m_themeToolbar.IsAppThemed() && m_themeToolbar.GetThemeColor(0, 0, kNxpPropTextColor, &color) == 0)
        m_arrColor[18].SetStandardValue(color);
    // The style may still ask for flat menus when the system setting does not. If neither does,
    // colour 29 takes the value of colour 13, and the selected popup item, filled with 29 and
    // framed with 13, becomes one solid block.
    if (!m_bFlatMenus && themed) {
        m_bFlatMenus = m_themeRebar.GetThemeSysBool(kNxpSysFlatMenus);
        if (!m_bFlatMenus)
            m_arrColor[29].SetStandardValue(GetColor(13));
    }
}

// Colour 14 is for an active popup control directly on a menu bar with m_bFlatMenuBar set, which
// is a different flag from m_bFlatMenus. Other controls, and those without a bar, take the classic
// colour.
win::COLORREF CSTKNativeXPTheme::GetControlTextColor(CSTKControl* control) {
    CSTKCommandBar* bar = control->GetParent();
    if (IsThemed() && control->GetType() == stkControlPopup && bar && bar->GetType() == stkBarTypeMenuBar &&
        bar->GetPosition() != stkBarPopup && m_bFlatMenuBar &&
        (control->GetSelected() || control->GetPopuped() || control->GetPressed()))
        return GetColor(14);
    return CSTKDefaultTheme::GetControlTextColor(control);
}

void CSTKNativeXPTheme::DrawRectangle(win::CDC* dc, const win::RECT& rect, win::BOOL selected, win::BOOL pressed,
                                      int enabled, int checked, win::BOOL popuped, int barType, int barPosition) {
    if (!IsThemed()) {
        CSTKDefaultTheme::DrawRectangle(dc, rect, selected, pressed, enabled, checked, popuped, barType, barPosition);
        return;
    }
    // An idle popup item draws nothing, so the bar's own background stays visible. Checked popup
    // items go on to the toolbar button below.
    if (barType == stkBarTypePopup && !checked) {
        if (selected || pressed)
            FillAndFrameRect(dc, rect, 29, 13);
        return;
    }
    // An enabled button with a check value of 2 is drawn as unchecked; a disabled one keeps the
    // value and gets the checked state 3.
    if (enabled && checked == 2)
        checked = 0;
    int state;
    // An open popup wins over the rest. Otherwise selected alone gives 2, selected and pressed 3,
    // and checked 5, or 6 when also selected. Pressed values 2 and 3 give state 3 even without
    // selection, while a value of 1 needs it.
    if (enabled) {
        if (popuped)
            state = 3;
        else if (!checked || pressed)
            state = (selected && pressed) || pressed == 2 || pressed == 3 ? 3 : selected ? 2 : 1;
        else
            state = selected ? 6 : 5;
    } else {
        state = checked ? 3 : 4;
    }
    m_themeToolbar.DrawThemeBackground(dc->GetSafeHdc(), kNxpToolbarButton, state, &rect, nullptr);
}

// Draws the rebar background as if it covered the whole of relative, clipped to the client area of
// window. A bar thus shows the slice of its parent's pattern that lies beneath it.
void CSTKNativeXPTheme::FillRebarBackground(win::CDC* dc, win::CWnd* window, win::CWnd* relative) {
    win::RECT client{0, 0, 0, 0};
    window->GetClientRect(&client);
    if (!IsThemed() || !relative) {
        dc->FillSolidRect(&client, GetColor(15));
        return;
    }
    win::RECT area{0, 0, 0, 0};
    relative->GetWindowRect(&area);
    // The area has to be in the client coordinates of window, since that is where the device
    // context draws. A relative at screen (100, 50) and a client origin at (120, 60) put its
    // corner at (-20, -10).
    win::POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
    win::ScreenToClient(window->GetSafeHwnd(), &corners[0]);
    win::ScreenToClient(window->GetSafeHwnd(), &corners[1]);
    area = win::RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    m_themeRebar.DrawThemeBackground(dc->GetSafeHdc(), 0, 0, &area, &client);
}

// The position picks the background: popup, docked or floating, with anything else left to the
// classic look.
void CSTKNativeXPTheme::FillCommandBar(win::CDC* dc, CSTKCommandBar* bar) {
    if (!IsThemed()) {
        CSTKDefaultTheme::FillCommandBar(dc, bar);
        return;
    }
    win::RECT client{0, 0, 0, 0};
    bar->GetClientRect(&client);
    const int position = bar->GetPosition();
    if (position == stkBarPopup) {
        if (m_bFlatMenus) {
            FillAndFrameRect(dc, client, 4, 16);
        } else {
            dc->FillSolidRect(&client, GetColor(4));
            // Two nested one-pixel edges give the raised border of menus that are not flat.
            Draw3dRectIndexed(dc, client, 15, 21);
            const win::RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
            Draw3dRectIndexed(dc, inner, 20, 16);
        }
    } else if (position >= stkBarTop && position <= stkBarRight) {
        // At the top the parent's pattern must show through beneath the band; the other three
        // sides start from a plain face colour.
        if (position == stkBarTop)
            FillRebarBackground(dc, bar, bar->GetParent());
        else
            dc->FillSolidRect(&client, GetColor(15));
        m_themeRebar.DrawThemeBackground(dc->GetSafeHdc(), kNxpRebarBand, 0, &client, nullptr);
        if (!m_bFlatToolBar)
            CSTKPaintManager::Draw3dRectColors(dc, client, m_clrEdgeHighlightColor, m_clrEdgeShadowColor);
    } else if (position == stkBarFloating) {
        if (bar->GetType() == stkBarTypePopup) {
            dc->FillSolidRect(&client, GetColor(4));
        } else {
            dc->FillSolidRect(&client, GetColor(15));
            m_themeToolbar.DrawThemeBackground(dc->GetSafeHdc(), 0, 0, &client, nullptr);
        }
        // The frame strips are three pixels wide and go over the fill. The bottom one comes last
        // and covers the lower ends of the side strips. The caption is drawn separately, by
        // DrawCommandBarGripper.
        const win::RECT left{client.left, client.top, client.left + 3, client.bottom};
        const win::RECT right{client.right - 3, client.top, client.right, client.bottom};
        const win::RECT bottom{client.left, client.bottom - 3, client.right, client.bottom};
        m_themeWindow.DrawThemeBackground(dc->GetSafeHdc(), 10, 1, &left, nullptr);
        m_themeWindow.DrawThemeBackground(dc->GetSafeHdc(), 11, 1, &right, nullptr);
        m_themeWindow.DrawThemeBackground(dc->GetSafeHdc(), 12, 1, &bottom, nullptr);
    } else {
        CSTKDefaultTheme::FillCommandBar(dc, bar);
    }
}

void CSTKNativeXPTheme::FillDockBar(win::CDC* dc, win::CWnd* window) {
    // The dock bars are plain windows that know their side (0 the top).
    auto* bar = dynamic_cast<CSTKDockBar*>(window);
    // The dock bar is its own reference here, so its pattern starts at the same corner as that of
    // the bars docked in it. The cast yields null for any other window, which then gets the
    // classic fill.
    if (IsThemed() && bar && bar->GetPosition() == stkBarTop)
        FillRebarBackground(dc, window, window);
    else
        CSTKDefaultTheme::FillDockBar(dc, window);
}

// Returns the room the gripper takes, also when draw is FALSE or there is no device context, so it
// serves for layout as well as painting.
win::CSize CSTKNativeXPTheme::DrawCommandBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) {
    const int position = bar->GetPosition();
    if (IsThemed() && position == stkBarFloating)
        return drawFloatingCaption(dc, bar, draw);
    if (!IsThemed() || position > stkBarRight)
        return CSTKDefaultTheme::DrawCommandBarGripper(dc, bar, draw);
    win::RECT client{0, 0, 0, 0};
    bar->GetClientRect(&client);
    if (position == stkBarTop || position == stkBarBottom) {
        if (draw && dc) {
            // The grip fills pixels 2 to 8 of the eight reserved, leaving a gap of two at the
            // edge. Bars at the left and right do the same from the top.
            const win::RECT grip{client.left + 2, client.top, client.left + 8, client.bottom};
            m_themeRebar.DrawThemeBackground(dc->GetSafeHdc(), kNxpRebarGripper, 1, &grip, nullptr);
        }
        return win::CSize(8, 0);
    }
    if (draw && dc) {
        const win::RECT grip{client.left, client.top + 2, client.right, client.top + 8};
        m_themeRebar.DrawThemeBackground(dc->GetSafeHdc(), kNxpRebarGripperVert, 1, &grip, nullptr);
    }
    return win::CSize(0, 8);
}

// Measures the caption and draws it on request. The height depends on the font, so without a
// device context the size is empty.
win::CSize CSTKNativeXPTheme::drawFloatingCaption(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) {
    if (!dc)
        return win::CSize(0, 0);
    win::RECT client{0, 0, 0, 0};
    if (bar->GetSafeHwnd())
        bar->GetClientRect(&client);
    // The caption font must be selected before the measurement below, and stays selected for the
    // title.
    win::CFont* old = dc->SelectObject(GetSmCaptionFont());
    win::SIZE blank{0, 0};
    win::GetTextExtentPoint32(dc->GetSafeHdc(), " ", 1, &blank);
    const int textHeight = static_cast<int>(blank.cy);
    // The strip is three pixels taller than the height returned at the end. A text height of 13
    // gives 18 here and returns 15; a height of 20 gives 23 and returns 20.
    const win::RECT caption{0, 0, client.right, textHeight < 15 ? 18 : textHeight + 3};
    if (draw) {
        m_themeWindow.DrawThemeBackground(dc->GetSafeHdc(), kNxpWindowSmallCaption, 1, &caption, nullptr);
        const int height = caption.bottom - caption.top;
        // Keeps the title clear of the right end by twice the caption height less three: 200 wide
        // and 18 high, it stops at 167.
        win::RECT text{5, 3, caption.right - 2 * height + 3, caption.bottom};
        const win::COLORREF oldColor = dc->SetTextColor(GetColor(m_clrFloatingCaptionText));
        const int oldMode = dc->SetBkMode(win::TRANSPARENT);
        dc->DrawText(bar->GetTitle(), bar->GetTitle().GetLength(), &text,
                     win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX);
        dc->SetBkMode(oldMode);
        dc->SetTextColor(oldColor);
    }
    dc->SelectObject(old);
    return win::CSize(client.right, std::max(textHeight, 15));
}

win::CSize CSTKNativeXPTheme::DrawDialogBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) {
    if (!IsThemed())
        return CSTKDefaultTheme::DrawDialogBarGripper(dc, bar, draw);
    const int line = GetTextHeight() + 4;
    // Small fonts jump to 22 instead of stopping at 18. A text height of 14 gives 18, but 13 would
    // give 17 and so becomes 22.
    const int height = line >= 18 ? line : 22;
    if (draw && dc) {
        const win::RECT grip{2, 3, 8, height};
        m_themeRebar.DrawThemeBackground(dc->GetSafeHdc(), kNxpRebarGripper, 1, &grip, nullptr);
    }
    return win::CSize(8, height);
}

win::CSize CSTKNativeXPTheme::DrawCommandBarSeparator(win::CDC* dc, CSTKCommandBar* bar, CSTKControl* control,
                                                      win::BOOL draw) {
    const int position = bar->GetPosition();
    // Measured without drawing, so a themed separator takes the same room as a classic one and
    // only its picture differs.
    const win::CSize size = CSTKDefaultTheme::DrawCommandBarSeparator(nullptr, bar, control, win::FALSE);
    if (!IsThemed() || !draw || !dc || bar->GetType() == stkBarTypePopup || position == stkBarPopup)
        return CSTKDefaultTheme::DrawCommandBarSeparator(dc, bar, control, draw);
    const win::RECT& r = control->GetRect();
    const win::RECT& w = control->GetRowRect();
    const bool vertical = position == stkBarLeft || position == stkBarRight;
    // A control that starts a new row has its separator between the rows, across the usual
    // direction, so both the part and the rectangle change.
    const bool newRow = control->GetWrap() != 0;
    win::RECT at;
    int part;
    if (vertical) {
        part = newRow ? kNxpToolbarSeparator : kNxpToolbarSeparatorVert;
        at = newRow ? win::RECT{w.right, w.top + 4, w.right + 5, w.bottom}
                    : win::RECT{w.left, r.top - 6, w.right, r.top};
    } else {
        part = newRow ? kNxpToolbarSeparatorVert : kNxpToolbarSeparator;
        // In a horizontal bar a control at x = 50 gets its separator from 44 to 50 over the full
        // row height. On a new row it is a strip five pixels high above the row, starting four
        // pixels in.
        at = newRow ? win::RECT{w.left + 4, w.top - 5, w.right, w.top} : win::RECT{r.left - 6, w.top, r.left, w.bottom};
    }
    m_themeToolbar.DrawThemeBackground(dc->GetSafeHdc(), part, 0, &at, nullptr);
    return size;
}

void CSTKNativeXPTheme::AdjustExcludeRect(win::RECT& rect, CSTKControl* control, win::BOOL vertical) {
    if (!IsThemed()) {
        CSTKDefaultTheme::AdjustExcludeRect(rect, control, vertical);
        return;
    }
    // The null test on the bar also covers a null control, since it ends the condition below
    // before the control is used.
    CSTKCommandBar* bar = control ? control->GetParent() : nullptr;
    if (!bar || control->GetType() == stkControlComboBox)
        return;
    if (bar->GetPosition() == stkBarPopup) {
        // In a popup the rectangle gets narrower and taller: (0, 0, 100, 20) becomes (3, -3, 97,
        // 23).
        rect.left += 3;
        rect.right -= 3;
        rect.top -= 3;
        rect.bottom += 3;
    }
}

void CSTKNativeXPTheme::DrawSplitButtonFrame(win::CDC* dc, CSTKControl* control, const win::RECT& rect) {
    if (!IsThemed()) {
        CSTKDefaultTheme::DrawSplitButtonFrame(dc, control, rect);
        return;
    }
    const int s = control->GetSelected(), p = control->GetPressed(), e = control->GetEnabled();
    const int c = control->GetChecked();
    const win::BOOL o = control->GetPopuped();
    // The order matters: disabled beats pressed, pressed counts only together with selected, and
    // checked hides the hot state.
    const int state = !e ? 4 : p && s ? 3 : c ? 5 : s || o ? 2 : 1;
    const win::RECT command{rect.left, rect.top, rect.right - 12, rect.bottom};
    const win::RECT arrow{rect.right - 12, rect.top, rect.right, rect.bottom};
    m_themeToolbar.DrawThemeBackground(dc->GetSafeHdc(), kNxpToolbarSplit, state, &command, nullptr);
    // The arrow half departs from the command half in two cases. An enabled value of 3 disables
    // the arrow alone, and an open popup presses it: open but neither checked nor pressed, the
    // command shows 2 and the arrow 3.
    m_themeToolbar.DrawThemeBackground(dc->GetSafeHdc(), kNxpToolbarSplitDropDown,
                                       e == 3 ? 4
                                       : o    ? 3
                                              : state,
                                       &arrow, nullptr);
}

void CSTKNativeXPTheme::DrawControlEditFrame(win::CDC* dc, const win::RECT& rect, win::BOOL enabled, int selected) {
    if (!m_themeComboBox.IsAppThemed()) {
        CSTKDefaultTheme::DrawControlEditFrame(dc, rect, enabled, selected);
        return;
    }
    win::COLORREF color = 0;
    if (m_themeComboBox.GetThemeColor(1, enabled ? 1 : 4, kNxpPropBorderColor, &color) != 0)
        color = GetColor(16);
    // One colour for both pairs of edges gives a flat frame instead of a 3D one.
    CSTKPaintManager::Draw3dRectColors(dc, rect, color, color);
}

void CSTKNativeXPTheme::DrawControlComboBoxButton(win::CDC* dc, win::RECT rect, win::BOOL enabled, win::BOOL selected,
                                                  win::BOOL dropped) {
    if (!m_themeComboBox.IsAppThemed()) {
        CSTKDefaultTheme::DrawControlComboBoxButton(dc, rect, enabled, selected, dropped);
        return;
    }
    // Reaches two pixels further left and leaves one free at the top, right and bottom: (80, 0,
    // 100, 20) becomes (78, 1, 99, 19).
    const win::RECT at{rect.left - 2, rect.top + 1, rect.right - 1, rect.bottom - 1};
    const int state = !enabled ? 4 : dropped ? 3 : selected ? 2 : 1;
    m_themeComboBox.DrawThemeBackground(dc->GetSafeHdc(), 1, state, &at, nullptr);
}

void CSTKNativeXPTheme::DrawControlEditSpin(win::CDC* dc, CSTKControlEdit* edit) {
    if (!IsThemed()) {
        CSTKDefaultTheme::DrawControlEditSpin(dc, edit);
        return;
    }
    const win::RECT s = edit->GetSpinButtonsRect();
    // An odd height gives the extra pixel to the lower button: 21 rows split into 10 and 11.
    const int middle = (s.top + s.bottom) / 2;
    const win::RECT up{s.left, s.top, s.right, middle};
    const win::RECT down{s.left, middle, s.right, s.bottom};
    const bool enabled = edit->GetEnabled() != 0;
    // The edit reports its upper and lower buttons as 3 and 4 in both its selected and pressed
    // values. With both at 3, the upper button is drawn pressed and the lower one normal.
    auto state = [&](int half) {
        return !enabled                                            ? 4
               : edit->GetSelected() && edit->GetPressed() == half ? 3
               : edit->GetSelected() == half                       ? 2
                                                                   : 1;
    };
    m_themeSpin.DrawThemeBackground(dc->GetSafeHdc(), 1, state(3), &up, nullptr);
    m_themeSpin.DrawThemeBackground(dc->GetSafeHdc(), 2, state(4), &down, nullptr);
}

}  // namespace VNT::STKPaintThemes

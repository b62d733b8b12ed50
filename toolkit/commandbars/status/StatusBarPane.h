// One pane of a status bar: its text, width, style bits, colours, font,
// icon, tooltip and margins, and whether it acts as a button. The paint
// manager draws a pane from these; the status bar lays the panes out,
// keeps the common control's parts in step and marks the pane under the
// mouse as hot.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/window/WinTypes.h"

namespace VNT {

class CSTKImageManagerIcon;

// Style bits of a pane (the low word goes to the common control).
constexpr win::UINT STK_SBPS_NOBORDERS = 0x0100;
// The pop-out bit: the pane's checked state.
constexpr win::UINT STK_SBPS_POPOUT = 0x0200;
constexpr win::UINT STK_SBPS_OWNERDRAW = 0x1000;
constexpr win::UINT STK_SBPS_DISABLED = 0x04000000;
constexpr win::UINT STK_SBPS_STRETCH = 0x08000000;

// A text or background colour that follows the paint manager.
constexpr win::COLORREF STK_PANE_DEFAULT_COLOR = static_cast<win::COLORREF>(-1);

class CSTKStatusBarPane : public win::CCmdTarget {
public:
    CSTKStatusBarPane() = default;
    CSTKStatusBarPane(const CSTKStatusBarPane&) = delete;
    CSTKStatusBarPane& operator=(const CSTKStatusBarPane&) = delete;

    // Its own font when it has one; null tells the painter to use the
    // bar's status font.
    virtual win::CFont* GetTextFont();
    // The icon of its icon id (none for -1).
    virtual CSTKImageManagerIcon* GetImage() const;

    const win::RECT& GetMargins() const { return m_rcMargins; }
    win::BOOL IsEnabled() const { return (m_nStyle & STK_SBPS_DISABLED) == 0; }
    win::BOOL IsChecked() const { return (m_nStyle & STK_SBPS_POPOUT) != 0; }
    win::BOOL HasBorders() const { return (m_nStyle & STK_SBPS_NOBORDERS) == 0; }

    win::UINT m_nID = 0;
    // The text width in pixels, without the pane's frame.
    int m_cxText = 0;
    win::UINT m_nStyle = 0;
    win::CString m_strText;
    win::BOOL m_bVisible = win::TRUE;
    win::COLORREF m_clrText = STK_PANE_DEFAULT_COLOR;
    win::COLORREF m_clrBackground = STK_PANE_DEFAULT_COLOR;
    win::CString m_strToolTip;
    win::CFont m_fntText;
    int m_nIconId = -1;
    win::RECT m_rcMargins{2, 1, 2, 1};
    win::BOOL m_bButton = win::FALSE;
    win::BOOL m_bPressed = win::FALSE;
    // Set by the bar while the pane is its hot (button) pane.
    win::BOOL m_bHot = win::FALSE;
    // The text has not reached the status-bar control yet.
    win::BOOL m_bTextPending = win::TRUE;
    // Its index among all panes, and among the visible ones (the control's
    // part), -1 while hidden.
    int m_nIndex = -1;
    int m_nVisibleIndex = -1;
    // A window placed over the pane (not owned).
    win::HWND m_hwndChild = nullptr;
};

}  // namespace VNT

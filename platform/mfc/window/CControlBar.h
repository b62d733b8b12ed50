// CControlBar: a bar along a side of its frame. It takes its part of the
// frame's client area when the frame lays out (WM_SIZEPARENT, by its
// CBRS_ALIGN_ style and CalcFixedLayout) and updates its items at idle
// (WM_IDLEUPDATECMDUI calls OnUpdateCmdUI with the frame as the target).
// Docking styles are kept as data: the toolkit's bars dock themselves.
#pragma once

#include "platform/mfc/window/CWnd.h"

namespace win {

constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;

// CalcDynamicLayout modes.
constexpr DWORD LM_STRETCH = 0x01;
constexpr DWORD LM_HORZ = 0x02;

class CFrameWnd;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;

    // The bar's size when docked: by default the fixed size it was given,
    // stretched to the frame's width (or height) when asked.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
    virtual CSize CalcDynamicLayout(int length, DWORD mode);
    // Updates the bar's items through the target's command routing.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    void EnableDocking(DWORD dockStyle) { m_dwDockStyle = dockStyle; }
    DWORD GetDockStyle() const { return m_dwDockStyle; }
    BOOL IsVisible() const { return IsWindowVisible(); }

    // The size CalcFixedLayout answers before stretching.
    CSize m_sizeFixed;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    virtual LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    virtual void OnIdleUpdateCmdUI(BOOL disableIfNoHandler);

    DWORD m_dwStyle = CBRS_TOP;
    DWORD m_dwDockStyle = 0;
};

}  // namespace win

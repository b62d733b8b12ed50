// The dockable tool bar: a command bar that lives in a dock bar on one side
// of the frame, floats in a window of its own, or stands alone. It keeps
// where it was last docked (its MRU dock rectangle, in the dock bar's client
// coordinates, and the side) and where it last floated, and measures itself
// for a row of a dock bar through CalcDockingLayout.
#pragma once

#include "toolkit/commandbars/bars/CommandBar.h"

namespace VNT {

class CSTKDockBar;

// Bar flags of tool bars: the sides it may dock at, floating, and the two
// layout bits (0x20 may hide controls that do not fit, 0x40 stretches over
// its own row); 0x100000 widens the bar over the free room of its row.
constexpr win::DWORD kBarFlagDockTop = 0x01;
constexpr win::DWORD kBarFlagDockBottom = 0x02;
constexpr win::DWORD kBarFlagDockLeft = 0x04;
constexpr win::DWORD kBarFlagDockRight = 0x08;
constexpr win::DWORD kBarFlagFloat = 0x10;
constexpr win::DWORD kBarFlagHideWrap = 0x20;
constexpr win::DWORD kBarFlagStretched = 0x40;
constexpr win::DWORD kBarFlagStretchedShared = 0x100000;
// Layout mode bits beyond the stretch and horizontal ones: the MRU width,
// docked in a horizontal or vertical row, the length is a height, and the
// layout is final (controls keep its rectangles).
constexpr win::DWORD LM_MRUWIDTH = 0x04;
constexpr win::DWORD LM_HORZDOCK = 0x08;
constexpr win::DWORD LM_VERTDOCK = 0x10;
constexpr win::DWORD LM_LENGTHY = 0x20;
constexpr win::DWORD LM_COMMIT = 0x40;
// Layout mode bit: controls that do not fit are hidden.
constexpr win::DWORD kLayoutHideWrap = 0x80;

class CSTKToolBar : public CSTKCommandBar {
    DECLARE_DYNCREATE(CSTKToolBar)
public:
    CSTKToolBar();

    // The dock bar holding the bar while docked (null otherwise).
    CSTKDockBar* GetDockBar() const { return m_pDockBar; }
    void SetDockBar(CSTKDockBar* dockBar) { m_pDockBar = dockBar; }

    const win::RECT& GetMRUDockRect() const { return m_rcMRUDock; }
    void SetMRUDockRect(const win::RECT& rect) { m_rcMRUDock = rect; }
    int GetMRUDockPosition() const { return m_nMRUDockPosition; }
    void SetMRUDockPosition(int position) { m_nMRUDockPosition = position; }
    win::POINT GetMRUFloatPosition() const { return m_ptMRUFloat; }
    void SetMRUFloatPosition(win::POINT point) { m_ptMRUFloat = point; }

    win::BOOL IsBuiltIn() const { return m_bBuiltIn; }
    void SetBuiltIn(win::BOOL builtIn) { m_bBuiltIn = builtIn; }
    win::BOOL IsTearOff() const { return m_bTearOff; }
    void SetTearOff(win::BOOL tearOff) { m_bTearOff = tearOff; }

    // The size of the docked bar for a row of the length in the layout
    // mode (LM_* bits and kLayoutHideWrap); width is the least thickness.
    // With LM_COMMIT the controls keep the rectangles of the layout.
    virtual win::SIZE CalcDockingLayout(int length, win::DWORD mode, int width = 0);

    // Makes (or converts) the bar's window: a child of the parent while
    // docked, a pop-up owned by it while floating.
    win::BOOL CreateBarWindow(win::CWnd* parent, win::BOOL floating);

private:
    CSTKDockBar* m_pDockBar = nullptr;
    win::RECT m_rcMRUDock{0, 0, 0, 0};
    int m_nMRUDockPosition = 0;
    win::POINT m_ptMRUFloat{0, 0};
    win::BOOL m_bBuiltIn = win::TRUE;
    win::BOOL m_bTearOff = win::FALSE;
};

}  // namespace VNT

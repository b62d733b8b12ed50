/*
 * Shares out a client area among the child windows in two passes. The first sends one layout
 * record to each bar in turn, and its rectangle ends as the space left over. The second applies
 * the moves gathered in the record and gives that space to the left-over child.
 */
#include "platform/mfc/window/CWnd.h"

#include "platform/window/Messaging.h"

namespace win {

void CWnd::RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags, RECT* rectParam, const RECT* rectClient,
                          BOOL stretch) {
    AFX_SIZEPARENTPARAMS layout;
    layout.bStretch = stretch;
    if (rectClient)
        layout.rect = *rectClient;
    else
        GetClientRect(&layout.rect);
    const RECT whole = layout.rect;
    HWND leftOverWnd = nullptr;
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const UINT id = static_cast<UINT>(::win::GetDlgCtrlID(child));
        // Tested before the range, so the left-over child is not asked for a part even when its id
        // lies within first to last.
        if (id == leftOver)
            leftOverWnd = child;
        else if (id >= first && id <= last)
            ::win::SendMessage(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    layout.sizeTotal.cx = (whole.right - whole.left) - (layout.rect.right - layout.rect.left);
    layout.sizeTotal.cy = (whole.bottom - whole.top) - (layout.rect.bottom - layout.rect.top);
    // The flags are compared as whole values, not bits: reposQuery combined with reposExtra
    // matches neither branch.
    if (flags == reposQuery) {
        if (rectParam)
            *rectParam = layout.rect;
        return;
    }
    // Here rectParam holds four margins, not a rectangle: left 2 and right 2 turn a span of 0 to
    // 400 into 2 to 398.
    if (flags == reposExtra && rectParam) {
        layout.rect.left += rectParam->left;
        layout.rect.top += rectParam->top;
        layout.rect.right -= rectParam->right;
        layout.rect.bottom -= rectParam->bottom;
    }
    for (int i = 0; i < layout.moveCount; ++i) {
        const RECT& r = layout.moves[i].rect;
        ::win::MoveWindow(layout.moves[i].hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    if (leftOverWnd) {
        if (CWnd* wnd = FromHandlePermanent(leftOverWnd))
            wnd->CalcWindowRect(&layout.rect, adjustBorder);
        const RECT& r = layout.rect;
        ::win::MoveWindow(leftOverWnd, r.left, r.top, r.right - r.left > 0 ? r.right - r.left : 0,
                          r.bottom - r.top > 0 ? r.bottom - r.top : 0, TRUE);
    }
}

void CWnd::CalcWindowRect(RECT*, UINT) {}

}  // namespace win

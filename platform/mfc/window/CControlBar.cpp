/*
 * Lays a bar out along one side of its parent and refreshes its items at idle, both driven by
 * messages caught in OnWndMsg. During layout the bars share one rectangle: a bar cuts its strip
 * from it and leaves the rest to the next, so the order in which they get the message decides who
 * lies outermost.
 */
#include "platform/mfc/window/CControlBar.h"

#include "platform/mfc/window/CFrameWnd.h"

#include <algorithm>

namespace win {

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    CSize size = m_sizeFixed;
    // 32767 stands for as long as possible; OnSizeParent cuts it down to the room that is left.
    if (stretch && horz)
        size.cx = 32767;
    if (stretch && !horz)
        size.cy = 32767;
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD mode) {
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

BOOL CControlBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_SIZEPARENT) {
        *result = OnSizeParent(wParam, lParam);
        return TRUE;
    }
    if (message == WM_IDLEUPDATECMDUI) {
        OnIdleUpdateCmdUI(static_cast<BOOL>(wParam));
        *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // A hidden bar leaves the rectangle untouched, so its room goes to the others.
    if (!layout || !IsWindowVisible())
        return 0;
    const DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    const BOOL horz = (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    const CSize size = CalcFixedLayout(layout->bStretch, horz);
    // This is a reference: changing it shrinks the room the next bar sees, while r is a copy that
    // becomes this bar's place.
    RECT& left = layout->rect;
    RECT r = left;
    const LONG width = std::min<LONG>(size.cx, left.right - left.left);
    const LONG height = std::min<LONG>(size.cy, left.bottom - left.top);
    if (align & CBRS_ALIGN_TOP) {
        // With 0,0,800,600 left and a fixed height of 28, the bar gets 0,0,800,28 and 0,28,800,600
        // remains.
        r.bottom = r.top + height;
        left.top += height;
    } else if (align & CBRS_ALIGN_BOTTOM) {
        r.top = r.bottom - height;
        left.bottom -= height;
    } else if (align & CBRS_ALIGN_LEFT) {
        r.right = r.left + width;
        left.left += width;
    } else if (align & CBRS_ALIGN_RIGHT) {
        r.left = r.right - width;
        left.right -= width;
    } else {
        return 0;  // floating: takes nothing
    }
    // Moves are queued for the sender of the message to carry out; once the array is full, the bar
    // moves itself at once.
    if (layout->moveCount < static_cast<int>(sizeof layout->moves / sizeof layout->moves[0]))
        layout->moves[layout->moveCount++] = {m_hWnd, r};
    else
        MoveWindow(r);
    return 0;
}

void CControlBar::OnIdleUpdateCmdUI(BOOL disableIfNoHandler) {
    if (!IsWindowVisible())
        return;
    CWnd* owner = GetOwner();
    CFrameWnd* target = owner && owner->IsFrameWnd() ? static_cast<CFrameWnd*>(owner) : GetParentFrame();
    if (target)
        OnUpdateCmdUI(target, disableIfNoHandler);
}

}  // namespace win

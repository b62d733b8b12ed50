/*
 * Forwards each scroll-bar call to the free function of the same purpose, with SB_CTL to say that
 * the window itself is the bar. The ::win:: prefix is needed where a member has the same name,
 * since the member would otherwise hide the function.
 */
#include "platform/mfc/controls/CScrollBar.h"

#include "platform/comctl/ControlClasses.h"

namespace win {

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    RegisterControlClasses();
    return CWnd::Create("SCROLLBAR", nullptr, style, rect, parent, id);
}

int CScrollBar::GetScrollPos() const { return ::win::GetScrollPos(m_hWnd, SB_CTL); }
int CScrollBar::SetScrollPos(int pos, BOOL redraw) { return ::win::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const {
    ::win::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos);
}
void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
    ::win::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw);
}
void CScrollBar::ShowScrollBar(BOOL show) { ::win::ShowScrollBar(m_hWnd, SB_CTL, show); }
BOOL CScrollBar::EnableScrollBar(UINT arrows) { return ::win::EnableScrollBar(m_hWnd, SB_CTL, arrows); }
BOOL CScrollBar::SetScrollInfo(SCROLLINFO* info, BOOL redraw) {
    if (!info)
        return FALSE;
    ::win::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    // The position the free function returns is dropped; TRUE says only that info was not null.
    return TRUE;
}
BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const {
    if (!info)
        return FALSE;
    // The mask argument replaces whatever fMask the caller had stored.
    info->fMask = mask;
    return ::win::GetScrollInfo(m_hWnd, SB_CTL, info);
}
int CScrollBar::GetScrollLimit() const { return scrollLimit(m_hWnd, SB_CTL); }

}  // namespace win

// CScrollBar: the framework's object for a SCROLLBAR window; its calls are
// the SB_CTL forms of the scroll-bar calls (platform/window/ScrollBars.h).
// A parent's OnHScroll/OnVScroll receives it for the control's requests.
#pragma once

#include "platform/mfc/window/CWnd.h"
#include "platform/window/ScrollBars.h"

namespace win {

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar() = default;

    // SBS_HORZ or SBS_VERT among the styles.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetScrollPos() const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    void GetScrollRange(int* minPos, int* maxPos) const;
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    void ShowScrollBar(BOOL show = TRUE);
    BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH);
    BOOL SetScrollInfo(SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const;
    int GetScrollLimit() const;
};

}  // namespace win

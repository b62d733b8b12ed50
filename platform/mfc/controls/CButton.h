// CButton: the framework's object for a BUTTON window; every call is the
// matching BM_ message. An owner-drawn button's WM_DRAWITEM, reflected by
// its parent (a CWnd without its own handler), reaches DrawItem.
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/mfc/window/CWnd.h"

namespace win {

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;

    virtual BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL highlight);
    UINT GetButtonStyle() const;  // the BS_ kind and the button's own style bits
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    // As a press and release of the left button.
    void Click();

    // Owner-drawn buttons draw here; the default draws nothing.
    virtual void DrawItem(DRAWITEMSTRUCT* item);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

}  // namespace win

// CStatic: the framework's object for a STATIC window; its images go by
// the STM_ messages. An owner-drawn static's WM_DRAWITEM, reflected by its
// parent, reaches DrawItem.
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/mfc/window/CWnd.h"

namespace win {

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;

    // A static's id is 0xFFFF (IDC_STATIC) unless it needs one.
    virtual BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;

    virtual void DrawItem(DRAWITEMSTRUCT* item);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

}  // namespace win

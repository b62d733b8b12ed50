/*
 * Creates a STATIC window, exchanges its icon or bitmap by message, and routes reflected
 * WM_DRAWITEM requests to the virtual DrawItem.
 */
#include "platform/mfc/controls/CStatic.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/res/ImageResources.h"

namespace win {

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    RegisterControlClasses();
    return CWnd::Create("STATIC", text, style, rect, parent, id);
}

HICON CStatic::SetIcon(HICON icon) {
    // The control answers with the icon it held before, or null.
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }

// Draws nothing by default; a derived class overrides it for owner-drawn statics.
void CStatic::DrawItem(DRAWITEMSTRUCT*) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Other reflected messages keep the base class handling.
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    // The caller may pass no result slot; returning TRUE still marks the message as handled.
    if (result)
        *result = TRUE;
    return TRUE;
}

}  // namespace win

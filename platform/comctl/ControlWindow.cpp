#include "platform/comctl/ControlWindow.h"

#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"

namespace win {

void registerControlClass(const char* name, WNDPROC proc, HCURSOR cursor)
{
    WNDCLASS wc;
    if (GetClassInfo(nullptr, name, &wc))
        return;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hCursor = cursor;
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

HBRUSH askParentColors(HWND control, HDC dc, UINT message)
{
    HWND parent = GetParent(control);
    if (!parent || !(GetWindowLongPtr(control, GWL_STYLE) & WS_CHILD))
        return nullptr;
    return reinterpret_cast<HBRUSH>(
        SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
}

}  // namespace win

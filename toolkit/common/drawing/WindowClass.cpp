/*
 * Registers a window class at most once per name and instance, answering TRUE for one that already
 * exists.
 */
#include "toolkit/common/drawing/WindowClass.h"

#include "platform/res/Resources.h"
#include "platform/window/Input.h"
#include "platform/window/Windows.h"

namespace VNT {

using namespace win;

BOOL STKRegisterWindowClass(HINSTANCE instance, const char* className, UINT style, HICON icon) {
    if (!className || !*className)
        return FALSE;
    if (!instance)
        instance = toInstance(GetModuleHandle(nullptr));
    // An existing class is left untouched, so a style or icon that differs from the first
    // registration has no effect.
    WNDCLASS existing;
    if (GetClassInfo(instance, className, &existing))
        return TRUE;
    WNDCLASS wc;
    wc.style = style;
    wc.lpfnWndProc = &DefWindowProc;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = className;
    return RegisterClass(&wc) != 0 ? TRUE : FALSE;
}

}  // namespace VNT

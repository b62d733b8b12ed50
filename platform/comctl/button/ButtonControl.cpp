#include "platform/comctl/button/Button.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

namespace win {

LRESULT buttonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return DLGC_BUTTON;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void registerButtonClass() { registerControlClass("BUTTON", &buttonWindowProc, LoadCursor(nullptr, IDC_ARROW)); }

}  // namespace win

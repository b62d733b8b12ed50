/*
 * Decides whether a key message belongs to the text control that has the focus: first by message
 * range and key, then by the focused window's class, and last by the general text box test.
 */
#include "toolkit/commandbars/frame/CommandBarsSiteBase.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/mfc/window/TextBoxKeys.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/commandbars/controls/Edit.h"

namespace VNT {

namespace {

// WM_KEYDOWN (256) to WM_UNICHAR (265).
constexpr win::UINT kFirstKeyMessage = 0x0100;
constexpr win::UINT kLastKeyMessage = 0x0109;

}  // namespace

win::BOOL STKIsKeyForFocusedEdit(const win::MSG* msg) {
    if (!msg || msg->message < kFirstKeyMessage || msg->message > kLastKeyMessage)
        return win::FALSE;
    // The same values name the keys and their characters.
    for (const int passed : {win::VK_TAB, win::VK_RETURN, win::VK_ESCAPE})
        if (msg->wParam == static_cast<win::WPARAM>(passed))
            return win::FALSE;
    const win::HWND focus = win::GetFocus();
    // Stays null without a focus or when the focused handle has no permanent window object; both
    // cases fall through to AfxIsTextBoxKey.
    win::CWnd* window = focus ? win::CWnd::FromHandlePermanent(focus) : nullptr;
    if (window && window->IsKindOf(RUNTIME_CLASS(CSTKEdit)))
        return win::TRUE;
    return win::AfxIsTextBoxKey(msg);
}

}  // namespace VNT

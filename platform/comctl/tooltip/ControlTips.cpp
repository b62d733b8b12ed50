#include "platform/comctl/tooltip/ControlTips.h"

#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

namespace win {

HWND createControlTip(HWND control)
{
    return CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, control, nullptr, nullptr,
                          nullptr);
}

void setControlTipTools(HWND tip, HWND control, const std::vector<ControlTipTool>& tools, std::vector<UINT_PTR>* ids)
{
    if (!tip || !IsWindow(tip))
        return;
    for (UINT_PTR id : *ids) {
        TOOLINFO gone;
        gone.cbSize = TTTOOLINFO_V2_SIZE;
        gone.hwnd = control;
        gone.uId = id;
        SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&gone));
    }
    ids->clear();
    for (const ControlTipTool& tool : tools) {
        if (tool.rect.right <= tool.rect.left || tool.rect.bottom <= tool.rect.top)
            continue;
        std::string text = tool.text;
        TOOLINFO ti;
        ti.cbSize = TTTOOLINFO_V2_SIZE;
        ti.hwnd = control;
        ti.uId = tool.id;
        ti.rect = tool.rect;
        ti.lpszText = tool.callback ? LPSTR_TEXTCALLBACK : text.data();
        if (SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)))
            ids->push_back(tool.id);
    }
}

bool controlTipMessage(HWND* tip, HWND control, bool wanted, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT* result)
{
    if (message == WM_CREATE && wanted && !*tip) {
        *tip = createControlTip(control);
        return false;
    }
    if (!*tip)
        return false;
    if (message == WM_DESTROY) {
        if (IsWindow(*tip))
            DestroyWindow(*tip);
        *tip = nullptr;
    } else if (message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK && IsWindow(*tip)) {
        MSG msg{};
        msg.hwnd = control;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        msg.time = GetTickCount();
        GetCursorPos(&msg.pt);
        SendMessage(*tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    } else if (message == WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (!hdr || hdr->hwndFrom != *tip)
            return false;
        HWND parent = GetParent(control);
        *result = parent ? SendMessage(parent, WM_NOTIFY, wParam, lParam) : 0;
        return true;
    }
    return false;
}

}  // namespace win

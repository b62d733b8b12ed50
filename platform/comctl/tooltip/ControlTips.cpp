/*
 * Keeps a tooltip in step with the parts of one control and routes the control's messages to it.
 * setControlTipTools drops empty parts, then either updates the tip's tools in place or deletes
 * and adds them again, and leaves in `current` the list the next call compares against.
 * controlTipMessage ties the tip's life to the control's, relays mouse messages to it and hands
 * its notifications to the control's parent.
 */
#include "platform/comctl/tooltip/ControlTips.h"

#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

namespace win {

HWND createControlTip(HWND control) {
    return CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, control, nullptr, nullptr,
                          nullptr);
}

namespace {

TOOLINFO controlTipInfo(HWND control, const ControlTipTool& tool) {
    TOOLINFO ti;
    ti.cbSize = TTTOOLINFO_V2_SIZE;
    ti.hwnd = control;
    ti.uId = tool.id;
    ti.rect = tool.rect;
    return ti;
}

// Order counts: ids 1, 2 against 2, 1 do not match, so the caller may pair the two lists by index
// once this answers true. Rectangles and texts are left out because they can be changed on a
// living tool.
bool sameParts(const std::vector<ControlTipTool>& a, const std::vector<ControlTipTool>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].callback != b[i].callback)
            return false;
    return true;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void setControlTipTools(HWND tip, HWND control, const std::vector<ControlTipTool>& tools,
                        std::vector<ControlTipTool>* current) {
    if (!tip || !IsWindow(tip))
        return;
    // Parts without room have no tool.
    std::vector<ControlTipTool> wanted;
    for (const ControlTipTool& tool : tools)
        if (tool.rect.right > tool.rect.left && tool.rect.bottom > tool.rect.top)
            wanted.push_back(tool);
    if (sameParts(wanted, *current)) {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            TOOLINFO ti = controlTipInfo(control, wanted[i]);
            if (!sameRect(wanted[i].rect, (*current)[i].rect))
                SendMessage(tip, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
            // A callback tool has no text to push: the tip asks for it when it shows.
            if (!wanted[i].callback && wanted[i].text != (*current)[i].text) {
                std::string text = wanted[i].text;
                ti.lpszText = text.data();
                SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
            }
        }
        *current = std::move(wanted);
        return;
    }
    for (const ControlTipTool& gone : *current) {
        TOOLINFO ti = controlTipInfo(control, gone);
        SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
    current->clear();
    for (const ControlTipTool& tool : wanted) {
        // The tool is const but lpszText takes a writable pointer, so a copy is passed; it lives
        // until SendMessage has returned.
        std::string text = tool.text;
        TOOLINFO ti = controlTipInfo(control, tool);
        ti.lpszText = tool.callback ? LPSTR_TEXTCALLBACK : text.data();
        // Only accepted tools are recorded. A refused one makes the lists differ next time, so the
        // whole set is tried again.
        if (SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)))
            current->push_back(tool);
    }
}

bool controlTipMessage(HWND* tip, HWND control, bool wanted, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT* result) {
    if (message == WM_CREATE && wanted && !*tip) {
        *tip = createControlTip(control);
        // The control's own WM_CREATE handling still has to run.
        return false;
    }
    if (!*tip)
        return false;
    if (message == WM_DESTROY) {
        if (IsWindow(*tip))
            DestroyWindow(*tip);
        *tip = nullptr;
    } else if (message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK && IsWindow(*tip)) {
        // The coordinates go on unchanged, since the tip reads them as client coordinates of
        // msg.hwnd.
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
        // Notifications from other windows are left to the control.
        if (!hdr || hdr->hwndFrom != *tip)
            return false;
        HWND parent = GetParent(control);
        *result = parent ? SendMessage(parent, WM_NOTIFY, wParam, lParam) : 0;
        return true;
    }
    return false;
}

}  // namespace win

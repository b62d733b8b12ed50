// Shared pieces of the bar tests: a site window that logs what bars send
// it, and builders of menus and bars on a headless screen.
#pragma once

#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <functional>
#include <string>
#include <vector>

namespace bartest {

// A top-level window owning the bars: logs commands, the popup messages
// and button presses; its update handlers run `update`.
class Site : public win::CWnd {
public:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override {
        switch (message) {
        case win::WM_COMMAND:
            commands.push_back(static_cast<int>(wParam & 0xFFFF));
            if (onCommand)
                onCommand(static_cast<int>(wParam & 0xFFFF));
            return 0;
        case VNT::STKWM_POPUPCLOSED: ++closed; return 0;
        case VNT::STKWM_POPUPSHOWING: ++showing; return 0;
        case win::WM_LBUTTONDOWN:
        case win::WM_RBUTTONDOWN:
            ++presses;
            if (onPress)
                onPress(message);
            return 0;
        case win::WM_LBUTTONUP: ++releases; return 0;
        case win::WM_MOUSEMOVE:
            ++moves;
            lastMove = win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
            return 0;
        case VNT::STKWM_SELECTIONCHANGED: selections.push_back(reinterpret_cast<VNT::CSTKControl*>(wParam)); return 0;
        case win::WM_SETMESSAGESTRING: status.push_back(reinterpret_cast<const char*>(lParam)); return 0;
        case win::WM_POPMESSAGESTRING: status.push_back("<idle>"); return 0;
        case win::WM_KEYDOWN:
        case win::WM_SYSKEYDOWN: keys.push_back(static_cast<int>(wParam)); return 0;
        default: return win::CWnd::WindowProc(message, wParam, lParam);
        }
    }
    win::BOOL OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* info) override {
        if (code == win::CN_UPDATE_COMMAND_UI && update) {
            update(static_cast<int>(id), static_cast<win::CCmdUI*>(extra));
            return win::TRUE;
        }
        // Every command has a handler here.
        return code == win::CN_COMMAND ? win::TRUE : win::CWnd::OnCmdMsg(id, code, extra, info);
    }

    bool make(win::RECT rect) {
        const char* cls = win::AfxRegisterWndClass(0, win::LoadCursor(nullptr, win::IDC_ARROW));
        if (!CreateEx(0, cls, "site", win::WS_POPUP | win::WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                      rect.bottom - rect.top, nullptr, nullptr))
            return false;
        win::SetForegroundWindow(m_hWnd);
        return true;
    }

    std::vector<int> commands;
    std::vector<int> keys;
    std::vector<VNT::CSTKControl*> selections;
    std::vector<std::string> status;
    int closed = 0;
    int showing = 0;
    int presses = 0;
    int releases = 0;
    int moves = 0;
    win::POINT lastMove{-1, -1};
    std::function<void(win::UINT)> onPress;
    std::function<void(int)> onCommand;
    std::function<void(int, win::CCmdUI*)> update;
};

// A popup bar of `count` items with ids from `firstId`, captioned "Item N".
inline VNT::CSTKPopupBar* makeMenu(VNT::CSTKCommandBars* bars, int count, int firstId = 1000) {
    VNT::CSTKPopupBar* menu = VNT::CSTKPopupBar::CreatePopupBar(bars);
    for (int i = 0; i < count; ++i)
        menu->GetControls()->Add(VNT::stkControlButton, firstId + i)->SetCaption(("Item " + std::to_string(i)).c_str());
    return menu;
}

// A popup control in the bar opening the menu (the control takes over the
// menu's reference).
inline VNT::CSTKControlPopup* addPopup(VNT::CSTKCommandBar* bar, const char* caption, VNT::CSTKCommandBar* menu,
                                       int type = VNT::stkControlPopup) {
    auto* control = static_cast<VNT::CSTKControlPopup*>(bar->GetControls()->Add(type, 0));
    control->SetCaption(caption);
    control->SetCommandBar(menu);
    return control;
}

inline win::RECT windowRect(const win::CWnd* wnd) {
    win::RECT r{0, 0, 0, 0};
    if (wnd && wnd->GetSafeHwnd())
        win::GetWindowRect(wnd->GetSafeHwnd(), &r);
    return r;
}

inline win::POINT centreOf(const VNT::CSTKControl* control) {
    const win::RECT& r = control->GetRect();
    return win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A site with command bars and a 600 x 30 tool bar of its own across the
// site's top (not in a dock bar, so the pointer reaches it at once),
// holding a captioned button with the id.
struct BarOnSite {
    Site site;
    VNT::CSTKCommandBars bars;
    VNT::CSTKToolBar* bar = new VNT::CSTKToolBar;

    explicit BarOnSite(int type = VNT::stkControlButton, int id = 300, const char* caption = "Go") {
        site.make(win::RECT{0, 0, 600, 400});
        bars.SetSite(&site);
        bar->SetCommandBars(&bars);
        bar->SetPosition(VNT::stkBarTop);
        bar->CreateBar(&site, win::RECT{0, 0, 600, 30});
        bar->GetControls()->Add(type, id)->SetCaption(caption);
    }
    ~BarOnSite() { bar->InternalRelease(); }
    BarOnSite(const BarOnSite&) = delete;
    BarOnSite& operator=(const BarOnSite&) = delete;

    VNT::CSTKControl* first() const { return bar->GetControl(0); }
    // Lays the bar out as docked at the top, placing its controls.
    void layout() { bar->CalcDockingLayout(600, win::LM_HORZ | VNT::LM_HORZDOCK | VNT::LM_COMMIT); }
};

}  // namespace bartest

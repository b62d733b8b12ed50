// Frames with command bars for the frame tests: a frame that makes its
// command bars when it is created (as an application's frame does) and
// logs what the bars and accelerators send it, and a
// message pump that pre-translates through the application as the
// program's message loop does.
#pragma once

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/frame/FrameWnd.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"

#include <string>
#include <vector>

namespace frametest {

template <class Base>
class LoggingFrame : public Base {
public:
    // Whether WM_CREATE makes the command bars.
    bool makeBars = true;
    // Accelerators the command bars' shortcut manager gets when made.
    std::vector<win::ACCEL> shortcuts;
    std::vector<std::string> log;
    VNT::CSTKPopupBar* shownPopup = nullptr;

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override {
        switch (message) {
        case VNT::STKWM_TRACKINGSTARTED: log.push_back("10328"); break;
        case VNT::STKWM_POPUPSHOWING:
            log.push_back("10331");
            shownPopup = reinterpret_cast<VNT::CSTKPopupBar*>(lParam);
            break;
        case VNT::STKWM_POPUPCLOSED: log.push_back("10333"); break;
        case VNT::STKWM_CONTROLNOTIFY: log.push_back("10338 " + std::to_string(wParam)); break;
        case win::WM_COMMAND: log.push_back("WM_COMMAND " + std::to_string(wParam & 0xFFFF)); break;
        default: break;
        }
        const win::LRESULT result = Base::WindowProc(message, wParam, lParam);
        if (message == win::WM_CREATE && result == 0 && makeBars) {
            this->m_pCommandBars = new VNT::CSTKCommandBars;
            this->m_pCommandBars->SetSite(this);
            this->m_pCommandBars->EnableDocking();
            if (!shortcuts.empty())
                this->m_pCommandBars->GetShortcutManager()->SetAccelerators(shortcuts.data(),
                                                                            static_cast<int>(shortcuts.size()));
        }
        return result;
    }
};

using SdiFrame = LoggingFrame<VNT::CSTKFrameWnd>;
using MdiFrame = LoggingFrame<VNT::CSTKMDIFrameWnd>;

// Loads the frame (whose window then owns it) on the application, shows
// it and makes it the foreground window; null when it cannot be made.
template <class Frame>
Frame* loadFrame(win::CWinApp& app, Frame* frame, win::HACCEL mfcAccelerators = nullptr) {
    frame->m_hAccelTable = mfcAccelerators;
    // No resource has this id: the frame keeps the table it was given.
    if (!frame->LoadFrame(4321, win::WS_POPUP)) {
        return nullptr;
    }
    app.m_pMainWnd = frame;
    frame->MoveWindow(win::RECT{0, 0, 700, 500});
    frame->ShowWindow(win::SW_SHOW);
    win::SetForegroundWindow(frame->m_hWnd);
    uitest::Screen::pump();
    return frame;
}

// Dispatches what is queued, offering each message to the application's
// pre-translation first, as the program's message loop does.
inline void pumpThroughApp(win::CWinApp& app) {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        if (!app.PreTranslateMessage(&m)) {
            win::TranslateMessage(&m);
            win::DispatchMessage(&m);
        }
    }
}

// Runs the screen's script through that pump.
inline void runThroughApp(uitest::Screen& screen, win::CWinApp& app) {
    for (;;) {
        pumpThroughApp(app);
        if (!screen.backend().hasSteps())
            return;
        screen.backend().runStep();
    }
}

}  // namespace frametest

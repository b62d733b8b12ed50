// A frame on a headless screen holding one view that fills it, for the
// studio panes' view tests.
#pragma once

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"

namespace studiotest {

template <class View>
struct ViewFrame {
    ViewFrame() {
        frame->Create(nullptr, "Pane", win::WS_POPUP | win::WS_VISIBLE, win::RECT{0, 0, 400, 300});
        app.m_pMainWnd = frame;
        view->Create(nullptr, "view", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 400, 300}, frame,
                     win::AFX_IDW_PANE_FIRST);
    }
    ~ViewFrame() {
        if (win::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }

    uitest::Screen screen{win::SIZE{800, 600}};
    win::CWinApp app{"StudioViewTests"};
    win::CFrameWnd* frame = new win::CFrameWnd;
    View* view = new View;
};

}  // namespace studiotest

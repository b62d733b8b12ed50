// A frame on a headless screen, with the program's resources, for the
// studio panes' window tests; ViewFrame adds one view that fills it.
#pragma once

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"
#include "resources/studio_resources.h"

namespace studiotest {

struct StudioFrame {
    StudioFrame() {
        app.m_hInstance = registerStudioResources();
        frame->Create(nullptr, "Studio", win::WS_POPUP | win::WS_VISIBLE, win::RECT{0, 0, 800, 600});
        app.m_pMainWnd = frame;
    }
    ~StudioFrame() {
        if (win::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }

    uitest::Screen screen{win::SIZE{1024, 768}};
    win::CWinApp app{"StudioPaneTests"};
    win::CFrameWnd* frame = new win::CFrameWnd;
};

template <class View>
struct ViewFrame : StudioFrame {
    ViewFrame() {
        view->Create(nullptr, "view", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 400, 300}, frame,
                     win::AFX_IDW_PANE_FIRST);
    }

    View* view = new View;
};

}  // namespace studiotest

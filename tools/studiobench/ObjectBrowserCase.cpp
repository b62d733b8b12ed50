// object-browser: opening the object browser on the headless screen with
// every registered class and enum: the window and its panes made, the
// class list filled at the initial update, and the first complete paint of
// the window and all its panes. The declaration page is a web view, which
// the headless screen does not have: its page load is not timed here.
#include "StudioBenchCase.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "resources/studio_resources.h"
#include "studio/panes/ObjectBrowser.h"

#include <cstdio>

namespace studiobench {

void runObjectBrowserCase(const Options& options) {
    uitest::Screen screen{win::SIZE{1280, 1024}};
    win::CWinApp app{"ObjectBrowserBench"};
    app.m_hInstance = registerStudioResources();
    win::CFrameWnd* frame = nullptr;
    VNT::CObjectBrowser* browser = nullptr;
    const auto close = [&] {
        if (frame && win::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        browser = nullptr;
        app.m_pMainWnd = nullptr;
    };
    const double openMs = medianMs(options.runs, close, [&] {
        frame = new win::CFrameWnd;
        frame->Create(nullptr, "Object Browser", win::WS_POPUP | win::WS_VISIBLE, win::RECT{0, 0, 1024, 768});
        app.m_pMainWnd = frame;
        browser = new VNT::CObjectBrowser;
        browser->Create(nullptr, "browser", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 1024, 768}, frame,
                        win::AFX_IDW_PANE_FIRST);
        frame->SendMessageToDescendants(win::WM_INITIALUPDATE, 0, 0, win::TRUE, win::TRUE);
        win::RedrawWindow(frame->GetSafeHwnd(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    });
    const std::size_t entries = browser && browser->classList() ? browser->classList()->entries().size() : 0;
    close();
    std::printf("object-browser open_ms=%.2f entries=%zu runs=%d\n", openMs, entries, options.runs);
}

}  // namespace studiobench

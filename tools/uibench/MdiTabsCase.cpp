// The MDI tabs case: a toolkit MDI frame with 100 open children whose
// client the tab client has taken over, on the headless screen. Times
// activating a child (the tabs follow it) and counts the frame layouts an
// idle pass with nothing changed makes.
//
//   mditabs children=100 activate_ms=MS idle_layouts=N
#include "BenchCase.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/dockingpane/mditabs/TabClientWnd.h"

#include <cstdio>
#include <string>
#include <vector>

namespace uibench {

namespace {

using namespace win;

constexpr int kMdiTabsChildren = 100;

}  // namespace

void runMdiTabs(const Options& options) {
    uitest::Screen screen(SIZE{1024, 768});
    auto* frame = new VNT::CSTKMDIFrameWnd;  // deleted with its window
    if (!frame->Create(nullptr, "Frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 1024, 768})) {
        std::printf("mditabs error=frame\n");
        return;
    }
    VNT::CSTKTabClientWnd tabs;
    if (!tabs.Attach(frame)) {
        std::printf("mditabs error=attach\n");
        frame->DestroyWindow();
        return;
    }
    std::vector<CMDIChildWnd*> children;
    for (int i = 0; i < kMdiTabsChildren; ++i) {
        auto* child = new CMDIChildWnd;  // deleted with its window
        const std::string title = "Doc" + std::to_string(i + 1);
        child->Create(nullptr, title.c_str(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                      frame);
        children.push_back(child);
    }
    uitest::Screen::pump();
    int next = 0;
    const double activateMs = medianMs(
        options.runs, [] {},
        [&] {
            frame->MDIActivate(children[static_cast<size_t>(next)]);
            next = (next + 37) % kMdiTabsChildren;
        });
    uitest::Screen::pump();
    const long before = tabs.m_nLayouts;
    SendMessage(tabs.GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
    const long idleLayouts = tabs.m_nLayouts - before;
    std::printf("mditabs children=%d activate_ms=%.3f idle_layouts=%ld\n", kMdiTabsChildren, activateMs, idleLayouts);
    tabs.Detach();
    frame->DestroyWindow();
}

}  // namespace uibench

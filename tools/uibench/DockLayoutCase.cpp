// The docking layout case: a frame with 50 docking panes in 10 tab groups
// (two of them auto-hidden) on the headless screen. Times saving the layout
// into an XML section and loading it back through the manager (which checks
// the file whole and copies it into the live layout).
//
//   docklayout panes=50 nodes=N save_ms=MS load_ms=MS loaded=1
#include "BenchCase.h"

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace uibench {

void runDockLayout(const Options& options) {
    using namespace win;
    uitest::Screen screen(SIZE{1280, 1024});
    auto* frame = new CFrameWnd;  // deleted with its window
    if (!frame->Create(nullptr, "docklayout", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 1200, 900})) {
        std::printf("docklayout error=frame\n");
        return;
    }
    VNT::CSTKDockingPaneManager manager;
    manager.InstallDockingPanes(frame);
    std::vector<VNT::CSTKDockingPane*> firsts;
    int id = 1;
    for (int group = 0; group < 10; ++group) {
        VNT::CSTKDockingPane* first = manager.CreatePane(static_cast<UINT>(id++), RECT{0, 0, 160, 120}, group % 4);
        first->SetTitle("Pane");
        firsts.push_back(first);
        for (int i = 1; i < 5; ++i) {
            VNT::CSTKDockingPane* pane = manager.CreatePane(static_cast<UINT>(id++), RECT{0, 0, 160, 120}, group % 4);
            pane->SetTitle("Pane");
            manager.AttachPane(pane, first);
        }
    }
    manager.HidePane(firsts[8]);
    manager.HidePane(firsts[9]);
    frame->RecalcLayout();
    auto save = [&] {
        auto out = std::make_unique<VNT::CSTKPropExchangeXMLNode>(FALSE, nullptr, "DockingPane");
        manager.DoPropExchange(out.get());
        return out->GetDocument();
    };
    VNT::STKXmlDocumentPtr saved = save();
    // What a load posts (delayed layouts, closing windows) runs between the
    // timings, as an idle message loop would run it.
    auto idle = [] { uitest::Screen::pump(); };
    const double saveMs = medianMs(options.runs, idle, [&] { save(); });
    BOOL loaded = TRUE;
    const double loadMs = medianMs(options.runs, idle, [&] {
        VNT::CSTKPropExchangeXMLNode in(TRUE, &saved->document.root(), "DockingPane", saved);
        loaded = loaded && manager.DoPropExchange(&in);
    });
    std::printf("docklayout panes=%d nodes=%d save_ms=%.3f load_ms=%.3f loaded=%d\n",
                static_cast<int>(manager.GetPaneList().size()), static_cast<int>(manager.GetPaneStack().size()), saveMs,
                loadMs, loaded ? 1 : 0);
    manager.DestroyAll();
    frame->DestroyWindow();
}

}  // namespace uibench

// The dock drag case: a frame with a docking manager holding 20 tab groups
// around the client, on the headless screen. Drags one group across the
// frame and times one step of the drag (finding the group or edge under the
// pointer and redrawing the preview), first with the inverted frame, then
// with the translucent preview and the docking guides (the headless screen
// then composes layered windows).
//
//   dockdrag groups=20 steps=N frame_step_ms=MS guides_step_ms=MS
#include "BenchCase.h"

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneContext.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"

#include <cstdio>
#include <vector>

namespace uibench {

namespace {

using namespace win;

constexpr int kDragGroups = 20;
constexpr int kDragSteps = 40;

void dockDragPump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// The median time of one drag step along a diagonal of the frame.
double dockDragStepMs(const Options& options, VNT::CSTKDockingPaneContext& context, VNT::CSTKDockingPaneBase* node,
                      const RECT& frame) {
    const RECT from = node->GetWindowRect();
    const POINT start{(from.left + from.right) / 2, from.top + 5};
    context.BeginDrag(node, start);
    context.InitLoop();
    int step = 0;
    const double ms = medianMs(
        options.runs * kDragSteps, [] {},
        [&] {
            const int i = step++ % kDragSteps;
            context.Move(POINT{frame.left + (frame.right - frame.left) * i / kDragSteps,
                               frame.top + (frame.bottom - frame.top) * i / kDragSteps});
        });
    context.EndLoop();
    context.EndDrag();
    dockDragPump();
    return ms;
}

}  // namespace

void runDockDrag(const Options& options) {
    uitest::Screen screen(SIZE{1280, 1024});
    auto* frame = new CFrameWnd;  // deleted with its window
    if (!frame->Create(nullptr, "dockdrag", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 1200, 900})) {
        std::printf("dockdrag error=frame\n");
        return;
    }
    VNT::CSTKDockingPaneManager manager;
    manager.InstallDockingPanes(frame);
    std::vector<VNT::CSTKDockingPane*> panes;
    for (int group = 0; group < kDragGroups; ++group) {
        VNT::CSTKDockingPaneBase* neighbour = group >= 4 ? panes[static_cast<size_t>(group - 4)] : nullptr;
        panes.push_back(manager.CreatePane(static_cast<UINT>(group + 1), RECT{0, 0, 120, 90}, group % 4, neighbour));
    }
    manager.GetCurrentLayout()->Normalize();
    frame->RecalcLayout();
    dockDragPump();
    RECT area{};
    GetWindowRect(frame->m_hWnd, &area);
    VNT::CSTKDockingPaneContext& context = *manager.GetDockingContext();
    VNT::CSTKDockingPaneBase* node = panes.front()->GetContainer();
    const double frameMs = dockDragStepMs(options, context, node, area);
    screen.backend().setCompositor(true);
    context.m_pfnSetLayeredWindowAttributes = VNT::STKDockingLayeredAttributes();
    manager.m_bAlphaDockingContext = TRUE;
    manager.m_bShowDockingContextStickers = TRUE;
    const double guidesMs = dockDragStepMs(options, context, node, area);
    std::printf("dockdrag groups=%d steps=%d frame_step_ms=%.3f guides_step_ms=%.3f\n", kDragGroups, kDragSteps,
                frameMs, guidesMs);
    manager.DestroyAll();
    frame->DestroyWindow();
}

}  // namespace uibench

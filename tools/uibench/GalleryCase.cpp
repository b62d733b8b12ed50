// The gallery case: a command-bar gallery of 5,000 items of 40 x 30 with a
// label every 100 items, in a tool bar on the headless screen. Times one
// layout of every item and one wheel step (the scroll, a layout and the
// gallery's paint).
//
//   gallery items=5000 layout_ms=MS wheel_ms=MS
#include "BenchCase.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/ControlGallery.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <cstdio>
#include <string>

namespace uibench {

namespace {

using namespace win;

constexpr int kGalleryItems = 5000;

}  // namespace

void runGallery(const Options& options) {
    uitest::Screen screen(SIZE{1280, 1024});
    CWnd site;
    const char* cls = AfxRegisterWndClass(0);
    if (!site.CreateEx(0, cls, "gallery", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr)) {
        std::printf("gallery error=window\n");
        return;
    }
    double layoutMs = 0;
    double wheelMs = 0;
    {
        // Declared before the bars, so it is destroyed after them and outlives the gallery control
        // that uses it.
        VNT::CSTKControlAction action;
        action.SetID(900);
        auto* items = new VNT::CSTKGalleryItemCollection;
        items->SetItemSize(SIZE{40, 30});
        // A label goes in ahead of items 0, 100, ... 4900, which makes 50 groups. Item ids are i +
        // 1 and run from 1 to 5000.
        for (int i = 0; i < kGalleryItems; ++i) {
            if (i % 100 == 0)
                items->AddLabel(("Group " + std::to_string(i / 100)).c_str());
            items->AddItem(i + 1, ("Item " + std::to_string(i)).c_str());
        }
        action.SetGalleryItems(items);
        // Gives up the creating reference now that the action has the collection; the pointer is
        // not used after this.
        items->InternalRelease();
        VNT::CSTKCommandBars bars;
        bars.SetSite(&site);
        bars.EnableDocking();
        VNT::CSTKToolBar* bar = bars.AddToolBar("Bench", 7201);
        auto* gallery = static_cast<VNT::CSTKControlGallery*>(bar->GetControls()->Add(VNT::stkControlGallery, 900));
        gallery->SetGalleryAction(&action);
        // A row 400 wide holds at most ten 40-pixel items, so the 5,000 items need at least 500
        // rows, or 15,000 pixels, in a view 200 high.
        gallery->SetWidth(400);
        gallery->SetHeight(200);
        site.RepositionBars(0, 0xFFFF, 0);
        screen.run();
        layoutMs = medianMs(
            options.runs, [] {}, [&] { gallery->RepositionItems(); });
        // Each run starts again from the middle of the content, so the step has room to scroll and
        // covers the same stretch every time.
        wheelMs = medianMs(
            options.runs, [&] { gallery->ScrollTo(gallery->GetContentHeight() / 2); },
            [&] {
                // A negative delta turns the wheel towards the user, which scrolls down; 120 is
                // one notch.
                gallery->OnHookMouseWheel(-120);
                UpdateWindow(bar->GetSafeHwnd());
            });
    }
    // The block above has already destroyed the bars that were attached to this window.
    site.DestroyWindow();
    VNT::CSTKPaintManager::Done();
    std::printf("gallery items=%d layout_ms=%.3f wheel_ms=%.3f\n", kGalleryItems, layoutMs, wheelMs);
}

}  // namespace uibench

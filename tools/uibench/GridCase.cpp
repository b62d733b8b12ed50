// The grid case: a property grid of 1,000 items in 50 categories on the
// headless screen. Times filling it inside BeginUpdate/EndUpdate, and one
// wheel step with its repaint of a 600-pixel-high grid; then refills the
// same items ten times over and reports the resident memory gained
// between the first refill and the last.
//
//   grid items=N categories=N fill_ms=MS wheel_ms=MS rounds=R growth_kb=K
#include "BenchCase.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/propertygrid/grid/PropertyGrid.h"
#include "toolkit/propertygrid/item/PropertyGridItem.h"
#include "toolkit/propertygrid/item/PropertyGridItemKinds.h"
#include "toolkit/propertygrid/view/PropertyGridView.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace uibench {

namespace {

using namespace win;

constexpr int kGridCategories = 50;
constexpr int kGridPerCategory = 20;
constexpr int kGridRounds = 10;

// Adds every category and item under one update context. Ids run on through both: category 0 is 1,
// its items are 2 to 21, category 1 is 22, and the last item is 50 * 21 = 1050.
void gridFill(VNT::CSTKPropertyGrid& grid) {
    VNT::CSTKPropertyGridUpdateContext context;
    grid.BeginUpdate(context);
    char text[32];
    UINT id = 1;
    for (int c = 0; c < kGridCategories; ++c) {
        std::snprintf(text, sizeof text, "Category %d", c);
        VNT::CSTKPropertyGridItem* category = grid.AddCategory(text);
        category->SetID(id++);
        for (int i = 0; i < kGridPerCategory; ++i) {
            std::snprintf(text, sizeof text, "Item %d.%d", c, i);
            // Odd items are numbers and even ones booleans, so each category has ten of either
            // kind. The cast gives both branches of the conditional the same type.
            VNT::CSTKPropertyGridItem* item =
                i % 2 ? static_cast<VNT::CSTKPropertyGridItem*>(new VNT::CSTKPropertyGridItemNumber(text, i))
                      : new VNT::CSTKPropertyGridItemBool(text, TRUE);
            category->AddChildItem(item)->SetID(id++);
        }
        category->Expand();
    }
    grid.EndUpdate(context);
}

// Reads the second field of statm, the resident size in pages, and counts each page as 4 KB. Both
// values start at 0, so the result is 0 if the file cannot be opened.
long gridResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4;
}

}  // namespace

void runGrid(const Options& options) {
    uitest::Screen screen(SIZE{1280, 1024});
    setMessageObserver(nullptr);
    const char* cls = AfxRegisterWndClass(0);
    CWnd owner;
    owner.CreateEx(0, cls, "grid", WS_POPUP | WS_VISIBLE, 0, 0, 420, 640, nullptr, nullptr);
    VNT::CSTKPropertyGrid grid;
    if (!grid.Create(RECT{0, 0, 400, 600}, &owner, 1)) {
        std::printf("grid failed=create\n");
        return;
    }
    // Emptying the grid is the untimed half of each run. The last run leaves the grid filled for
    // the wheel timing.
    const double fillMs = medianMs(
        options.runs, [&] { grid.ResetContent(); }, [&] { gridFill(grid); });
    UpdateWindow(owner.GetSafeHwnd());
    const HWND view = grid.GetGridView().GetSafeHwnd();
    const double wheelMs = medianMs(
        options.runs,
        [&] {
            // Goes back to the top and paints that before the clock starts, so the timed part
            // repaints only what the wheel step changed.
            grid.SetTopIndex(0);
            UpdateWindow(view);
        },
        [&] {
            // The delta travels in the high word of the parameter. As a WORD, -120 is 0xFF88, and
            // widening it before the shift gives 0xFF880000 with the low word, the key flags,
            // clear.
            SendMessage(view, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-120)) << 16, 0);
            UpdateWindow(view);
        });
    gridFill(grid);
    // Sampled after a fill, so that memory the process takes once and then keeps is not counted as
    // growth. The difference is signed and can come out negative.
    const long first = gridResidentKb();
    for (int round = 0; round < kGridRounds; ++round)
        gridFill(grid);
    const long last = gridResidentKb();
    std::printf("grid items=%d categories=%d fill_ms=%.3f wheel_ms=%.3f rounds=%d growth_kb=%ld\n",
                kGridCategories * kGridPerCategory, kGridCategories, fillMs, wheelMs, kGridRounds, last - first);
    // The grid is a child of the owner window, so it goes first.
    grid.DestroyWindow();
    owner.DestroyWindow();
}

}  // namespace uibench

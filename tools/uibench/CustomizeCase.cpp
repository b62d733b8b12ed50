// The customize case: a frame's command bars on the headless screen with
// 1,000 commands in 30 menus. Times opening the customise sheet with a
// category per menu (made, shown and idle), and one step of dragging a
// control over a tool bar of 30 buttons.
//
//   customize commands=1000 categories=30 open_ms=MS drag_step_ms=MS
#include "BenchCase.h"

#include "platform/comctl/propsheet/PropertySheets.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Menus.h"
#include "platform/window/Windows.h"
#include "platform/window/Painting.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/customize/pages/CommandsPage.h"
#include "toolkit/customize/sheet/CustomizeSheet.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace uibench {

namespace {

using namespace win;

constexpr int kCustomizeMenus = 30;
constexpr int kCustomizeCommands = 1000;

class CustomizeBenchApp : public CWinApp {
public:
    CustomizeBenchApp() : CWinApp("uibench") {}
};

// Deals the commands out in turn: menu m takes m, m + 30, m + 60 and so on. Since 1,000 is 33 * 30
// + 10, menus 0 to 9 hold 34 commands and menus 10 to 29 hold 33. The caller owns the returned
// menu.
HMENU customizeBenchMenu() {
    HMENU bar = CreateMenu();
    for (int m = 0; m < kCustomizeMenus; ++m) {
        HMENU popup = CreatePopupMenu();
        for (int i = m; i < kCustomizeCommands; i += kCustomizeMenus)
            AppendMenu(popup, MF_STRING, static_cast<UINT_PTR>(1000 + i), ("Command " + std::to_string(i)).c_str());
        // An appended popup belongs to the bar, so destroying the bar also destroys its popups.
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), ("Menu " + std::to_string(m)).c_str());
    }
    return bar;
}

}  // namespace

void runCustomize(const Options& options) {
    uitest::Screen screen(SIZE{1280, 1024});
    // Declared before the site window, so the application object outlives it.
    CustomizeBenchApp app;
    CWnd site;
    const char* cls = AfxRegisterWndClass(0);
    if (!site.CreateEx(0, cls, "customize", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr)) {
        std::printf("customize error=window\n");
        return;
    }
    // The results are kept outside the block below, which ends the life of the bars before their
    // site window is destroyed.
    double openMs = 0;
    double dragMs = 0;
    {
        VNT::CSTKCommandBars bars;
        bars.SetSite(&site);
        bars.SetCustomizable(TRUE);
        bars.EnableDocking();
        VNT::CSTKToolBar* bar = bars.AddToolBar("Bench", 7301);
        // The ids 1000 to 1029 are also those of the first command in each of the 30 menus.
        for (int i = 0; i < 30; ++i)
            bar->GetControls()->Add(VNT::stkControlButton, 1000 + i)->SetCaption(("B" + std::to_string(i)).c_str());
        // The bar has to be laid out before the drag part reads its button rectangles.
        site.RepositionBars(0, 0xFFFF, 0);
        screen.run();
        HMENU menu = customizeBenchMenu();
        openMs = medianMs(
            options.runs, [] {},
            [&] {
                // Each run makes its own sheet, so filling the categories is part of every timing.
                VNT::CSTKCustomizeSheet sheet(&bars);
                sheet.GetCommandsPage()->AddMenuCategories(menu);
                sheet.SetActivePage(1);
                // Timed up to the sheet's first idle moment, then closed.
                auto& s = screen.script();
                // DoModal returns only once the sheet is closed, so the next step has to run
                // inside its modal loop, where it presses Cancel. Both steps hold the local sheet
                // by reference and must be finished when run() returns.
                s.call([&] { sheet.DoModal(); });
                s.call([&] { sheet.PressButton(PSBTN_CANCEL); });
                screen.run();
            });
        DestroyMenu(menu);
        bars.SetCustomizeMode(TRUE);
        VNT::CSTKControl* dragged = bar->GetControl(0);
        const RECT last = bar->GetControl(29)->GetRect();
        int x = 0;
        // The pointer moves 7 pixels before each timed step (7, 14, 21, ...) and wraps before the
        // last button's right edge, so it stays over the row. That edge is the divisor and must
        // not be 0.
        dragMs = medianMs(
            options.runs, [&] { x = (x + 7) % static_cast<int>(last.right); },
            [&] {
                bar->CustomizeDragOver(dragged, POINT{x, (last.top + last.bottom) / 2}, 2);
                // Paints at once, so that the redraw a step causes counts in its time.
                UpdateWindow(bar->GetSafeHwnd());
            });
        // The drag is ended before customize mode is switched off, while the bar still exists.
        bar->CustomizeDragLeave();
        bars.SetCustomizeMode(FALSE);
        VNT::CSTKMouseManager::Instance().SendTrackLostAll();
    }
    site.DestroyWindow();
    VNT::CSTKPaintManager::Done();
    std::printf("customize commands=%d categories=%d open_ms=%.3f drag_step_ms=%.3f\n", kCustomizeCommands,
                kCustomizeMenus, openMs, dragMs);
}

}  // namespace uibench

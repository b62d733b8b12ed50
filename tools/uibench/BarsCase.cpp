// The bars case: a tool bar of 30 buttons docked at the top of a window on
// the headless screen, drawn whole in each command-bar look (themes 0, 1, 2
// and 4). Times one paint of the bar into a memory DC, and in theme 4 one
// repaint of its window from the bar's cached picture.
//
//   bars theme=N buttons=30 paint_ms=MS
//   bars theme=4 buttons=30 cached_paint_ms=MS
#include "BenchCase.h"

#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <cstdio>
#include <string>

namespace uibench {

void runBars(const Options& options) {
    using namespace win;
    VNT::registerToolkitCommon();
    VNT::registerToolkitCommandBars();
    uitest::Screen screen(SIZE{1280, 200});
    for (int theme : {0, 1, 2, 4}) {
        VNT::CSTKPaintManager::SetTheme(theme);
        VNT::CSTKToolBar bar;
        if (!bar.CreateBar(nullptr, RECT{0, 0, 1200, 26})) {
            std::fprintf(stderr, "uibench: the bar cannot be made\n");
            break;
        }
        bar.SetPosition(VNT::stkBarTop);
        for (int i = 0; i < 30; ++i) {
            VNT::CSTKControl* button = bar.GetControls()->Add(VNT::stkControlButton, 500 + i);
            button->SetCaption(("B" + std::to_string(i + 1)).c_str());
            button->SetStyle(VNT::stkButtonCaption);
            button->SetBeginGroup(i % 5 == 0 && i > 0);
        }
        bar.CalcLayout(32767, VNT::stkLayoutHorzDock | VNT::stkLayoutCommit);
        CDC* screenDC = CDC::FromHandle(GetDC(nullptr));
        CDC dc;
        dc.CreateCompatibleDC(screenDC);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(screenDC, 1200, 26);
        ReleaseDC(nullptr, screenDC->GetSafeHdc());
        CBitmap* old = dc.SelectObject(&bitmap);
        const RECT all{0, 0, 1200, 26};
        const double paintMs = medianMs(
            options.runs, [] {}, [&] { bar.DrawCommandBar(&dc, all); });
        std::printf("bars theme=%d buttons=30 paint_ms=%.3f\n", theme, paintMs);
        dc.SelectObject(old);
        if (theme == 4) {
            bar.EnableCachedPaint(TRUE);
            UpdateWindow(bar.GetSafeHwnd());
            const double cachedMs = medianMs(
                options.runs, [&] { InvalidateRect(bar.GetSafeHwnd(), nullptr, FALSE); },
                [&] { UpdateWindow(bar.GetSafeHwnd()); });
            std::printf("bars theme=4 buttons=30 cached_paint_ms=%.3f\n", cachedMs);
        }
        bar.DestroyWindow();
    }
    VNT::CSTKPaintManager::Done();
}

}  // namespace uibench

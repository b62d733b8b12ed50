// The combo case: a command-bar combo box of 10,000 items in a tool bar on
// the headless screen. Times opening its list (placing and showing it,
// then the first paint) and one completion of a typed prefix (the list
// searched, the edit text and selection replaced).
//
//   combo items=10000 open_ms=MS complete_ms=MS
#include "BenchCase.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlComboBox.h"
#include "toolkit/commandbars/controls/ComboBoxList.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <cstdio>
#include <string>

namespace uibench {

namespace {

using namespace win;

constexpr int kComboItems = 10000;

}  // namespace

void runCombo(const Options& options) {
    uitest::Screen screen(SIZE{1280, 1024});
    CWnd site;
    const char* cls = AfxRegisterWndClass(0);
    if (!site.CreateEx(0, cls, "combo", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr)) {
        std::printf("combo error=window\n");
        return;
    }
    double openMs = 0;
    double completeMs = 0;
    {
        VNT::CSTKCommandBars bars;
        bars.SetSite(&site);
        bars.EnableDocking();
        VNT::CSTKToolBar* bar = bars.AddToolBar("Bench", 7201);
        auto* combo = static_cast<VNT::CSTKControlComboBox*>(bar->GetControls()->Add(VNT::stkControlComboBox, 900));
        combo->SetWidth(200);
        combo->SetAutoCompleteOn(TRUE);
        for (int i = 0; i < kComboItems; ++i)
            combo->AddString(("Entry " + std::to_string(i)).c_str());
        site.RepositionBars(0, 0xFFFF, 0);
        screen.run();
        combo->SetFocused(TRUE);
        VNT::CSTKControlComboBoxList* list = combo->GetList();
        openMs = medianMs(
            options.runs, [&] { combo->OnSetPopup(FALSE); },
            [&] {
                combo->OnSetPopup(TRUE);
                UpdateWindow(list->GetSafeHwnd());
            });
        combo->OnSetPopup(FALSE);
        // The last items begin "Entry 99": the search runs nearly to the end.
        completeMs = medianMs(
            options.runs,
            [&] {
                combo->SetEditText("Entry 99");
                combo->GetEditCtrl()->SetSel(8, 8);
                combo->OnHookKeyDown('9', 0);
            },
            [&] { combo->OnEditChanged(); });
        combo->SetFocused(FALSE);
    }
    site.DestroyWindow();
    VNT::CSTKPaintManager::Done();
    std::printf("combo items=%d open_ms=%.3f complete_ms=%.3f\n", kComboItems, openMs, completeMs);
}

}  // namespace uibench

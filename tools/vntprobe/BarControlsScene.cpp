/*
 * Puts a tool bar with two edit controls on a headless screen, drives the second through its spin
 * and key handling, and records the resulting texts and a picture. The site window lays the bar
 * out and claims its commands. The command bars live in an inner scope, so they are gone before
 * the site window is destroyed and the paint manager is shut down.
 */
#include "BarControlsScene.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <string>

namespace VNT::Probe {

namespace {

using namespace win;

class BarControlsSite : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Lays the bars out again on each size change; 0 to 0xFFFF covers the full range of child
        // ids.
        if (message == WM_SIZE) {
            RepositionBars(0, 0xFFFF, 0);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Claims every command and every update query without acting on it, so ids 600 and 601 need no
    // handlers. Other notifications take the usual route.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        return code == CN_COMMAND || code == CN_UPDATE_COMMAND_UI ? TRUE : CWnd::OnCmdMsg(id, code, extra, info);
    }
};

}  // namespace

// Both pointers must be valid. On false the last fact is the reason and pixels is left untouched.
bool runBarControlsScene(std::vector<std::string>* facts, win::PixelBuffer* pixels)
{
    registerToolkitCommon();
    registerToolkitCommandBars();
    uitest::Screen screen(SIZE{800, 600});
    CSTKPaintManager::SetTheme(0);
    BarControlsSite site;
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_APPWORKSPACE));
    if (!site.CreateEx(0, cls, "bar-controls", WS_POPUP | WS_VISIBLE, 40, 40, 640, 400, nullptr, nullptr)) {
        facts->push_back("the window cannot be made");
        // Matches the SetTheme above on this early way out too.
        CSTKPaintManager::Done();
        return false;
    }
    bool made = true;
    {
        CSTKCommandBars bars;
        bars.SetSite(&site);
        bars.EnableDocking();
        CSTKToolBar* bar = bars.AddToolBar("Controls", 7101);
        if (!bar) {
            facts->push_back("the bar cannot be made");
            // Falls through to the common cleanup instead of returning, so the window and the
            // paint manager are still released.
            made = false;
        } else {
            auto* find = static_cast<CSTKControlEdit*>(bar->GetControls()->Add(stkControlEdit, 600));
            find->SetCaption("Find");
            find->SetWidth(140);
            find->SetEditHint("Search");
            auto* count = static_cast<CSTKControlEdit*>(bar->GetControls()->Add(stkControlEdit, 601));
            count->SetCaption("Count");
            count->SetWidth(80);
            count->ShowSpinButtons(TRUE);
            // The controls were added after the window got its size, so the layout is asked for
            // explicitly before the first run.
            site.RepositionBars(0, 0xFFFF, 0);
            screen.run();

            count->SetEditText("7");
            count->SetFocused(TRUE);
            screen.run();
            count->OnHookKeyDown(VK_UP, 0);
            // Copied into a string of its own, because the text of count is replaced on the next
            // line.
            const std::string stepped = count->GetEditText().GetString();
            count->SetEditText("27");
            // Applies the step for a button held 5,200 ms directly, so the scene need not wait
            // that long.
            count->IncrementValue(CSTKControlEdit::SpinStepForHeldTime(5200), 1);
            const std::string held = count->GetEditText().GetString();
            count->OnHookKeyDown(VK_ESCAPE, 0);
            // Set after the escape key, and after both facts were copied, so it affects the
            // picture only.
            count->SetEditText("12");
            screen.run();
            facts->push_back("spin 7=" + stepped + " held27=" + held);
            facts->push_back(std::string("hint ") + find->GetEditTextRaw().GetString() + " \"" +
                             find->GetEditText().GetString() + "\"");
            *pixels = screen.screen();
        }
    }
    site.DestroyWindow();
    CSTKPaintManager::Done();
    return made;
}

}  // namespace VNT::Probe

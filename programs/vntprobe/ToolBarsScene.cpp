/*
 * Builds a frame with four command bars, docks or floats them, then records facts about docking,
 * shortcut text, keyboard tips and hidden buttons. The site window passes size changes on to the
 * bars and answers their command queries. Layout must run before positions are read, because later
 * docking rectangles are derived from where the first bar ended up. The picture is taken before a
 * last experiment rearranges the top row. The bars live in an inner block, so they are gone before
 * the site window is destroyed and the paint manager is shut down.
 */
#include "ToolBarsScene.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/res/ResourceTable.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/keys/KeyboardTips.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <string>

namespace VNT::Probe {

namespace {

using namespace win;

constexpr int kFrameW = 640, kFrameH = 400;

// A tool bar resource: version 1, a 16-pixel strip 15 high, five ids with
// a separator.
const unsigned char kToolBarBytes[] = {1, 0, 16, 0, 15, 0, 6, 0, 100, 0, 101, 0, 0, 0, 102, 0, 103, 0, 104, 0};

// Registers the resource on the first call and returns the same module afterwards. The table is
// static so that it outlives the call. Its id 7001 is the one both LoadToolBar calls ask for.
HINSTANCE sceneModule() {
    static const ResourceEntry entries[] = {
        {241, nullptr, 7001, nullptr, 1033, kToolBarBytes, sizeof kToolBarBytes},
    };
    static HINSTANCE module = registerResourceModule("vntprobe-toolbars", false, entries, 1);
    return module;
}

// The frame the bars attach to, standing in for an application's main window.
class ToolBarsSite : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // A new size lays the bars out again across all child ids, 0 to 0xFFFF, and the message
        // goes no further.
        if (message == WM_SIZE) {
            RepositionBars(0, 0xFFFF, 0);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        // Claims every command and every update query as handled, so button ids such as 300 or 400
        // need no handler of their own. Other codes take the usual route through CWnd.
        return code == CN_COMMAND || code == CN_UPDATE_COMMAND_UI ? TRUE : CWnd::OnCmdMsg(id, code, extra, info);
    }
};

// Captions the bar's own buttons (not the expand button a layout made).
void captionButtons(CSTKToolBar* bar, const char* prefix) {
    int n = 0;
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        CSTKControl* control = bar->GetControl(i);
        if (control->IsTemporary())
            continue;
        // The counter advances only past the temporary check, so captions stay consecutive: S1, S2
        // and so on.
        control->SetCaption((prefix + std::to_string(++n)).c_str());
        control->SetStyle(stkButtonCaption);
    }
}

// The dock bar's answer for a point d pixels above the top dock bar.
std::string canDockAbove(CSTKCommandBars& bars, int d) {
    RECT top;
    GetWindowRect(bars.GetDockBar(0)->GetSafeHwnd(), &top);
    // The probe point is in screen coordinates, centred on the dock bar. With the bar's top at 40,
    // a d of 19 asks about y 21 and a d of 20 about y 20.
    CSTKDockBar* found = bars.CanDock(POINT{(top.left + top.right) / 2, top.top - d});
    // Null means the point is near no dock bar; a dock bar other than the top one is reported as
    // "other".
    return found == bars.GetDockBar(0) ? "top" : found ? "other" : "none";
}

}  // namespace

// Once the theme is set, each way out passes through Done(). A failure to make the bars is kept in
// a flag instead of returning at once, so it shares the normal teardown.
bool runToolBarsScene(std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    registerToolkitCommon();
    registerToolkitCommandBars();
    uitest::Screen screen(SIZE{800, 600});
    CSTKPaintManager::SetTheme(0);
    ToolBarsSite site;
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_APPWORKSPACE));
    if (!site.CreateEx(0, cls, "toolbars", WS_POPUP | WS_VISIBLE, 40, 40, kFrameW, kFrameH, nullptr, nullptr)) {
        facts->push_back("the window cannot be made");
        CSTKPaintManager::Done();
        return false;
    }
    bool made = true;
    {
        CSTKCommandBars bars;
        bars.SetSite(&site);
        bars.EnableDocking();
        // With this off, an expand button is left to the bars that need one, such as the short
        // bar.
        bars.GetOptions().bShowExpandButtonAlways = FALSE;
        CSTKToolBar* standard = bars.AddToolBar("Standard", 7001);
        CSTKToolBar* format = bars.AddToolBar("Format", 7002);
        CSTKToolBar* floating = bars.AddToolBar("Floating", 7003, TRUE);
        CSTKToolBar* shortBar = bars.AddToolBar("Short", 7004);
        // Both loaded bars read the same resource, so they hold the same buttons; the captions S
        // and F tell them apart. The floating and short bars are filled by hand below.
        if (!standard || !format || !floating || !shortBar || !standard->LoadToolBar(sceneModule(), 7001, FALSE) ||
            !format->LoadToolBar(sceneModule(), 7001, FALSE)) {
            facts->push_back("the bars cannot be made");
            made = false;
        } else {
            captionButtons(standard, "S");
            captionButtons(format, "F");
            for (int i = 0; i < 3; ++i)
                floating->GetControls()->Add(stkControlButton, 300 + i);
            captionButtons(floating, "T");
            // Thirty captioned buttons are more than a 640-pixel frame can show in one row, so
            // some end up behind the expand button.
            for (int i = 0; i < 30; ++i)
                shortBar->GetControls()->Add(stkControlButton, 400 + i);
            captionButtons(shortBar, "Button ");
            site.RepositionBars(0, 0xFFFF, 0);
            // The format bar joins the standard bar's row, to its right.
            RECT row;
            GetWindowRect(standard->GetSafeHwnd(), &row);
            // The target starts 8 pixels right of the standard bar and is 100 wide, with the same
            // top and bottom so that it falls in the same row. The layout just before this gives
            // the standard bar the position being read.
            RECT beside{row.right + 8, row.top, row.right + 108, row.bottom};
            bars.GetDockBar(0)->DockCommandBar(format, &beside);
            // The short bar docks at the bottom.
            bars.DockCommandBar(shortBar, 1);
            // The floating bar in its own window, lower right.
            const SIZE size = floating->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
            floating->MoveWindow(RECT{420, 200, 420 + size.cx, 200 + size.cy});
            // Laid out again because two bars have been docked since the first pass.
            site.RepositionBars(0, 0xFFFF, 0);
            screen.run();

            facts->push_back("candock 19=" + canDockAbove(bars, 19) + " 20=" + canDockAbove(bars, 20));
            ACCEL f1;
            f1.fVirt = FCONTROL | FSHIFT | FVIRTKEY;
            // FVIRTKEY makes 0x70 a virtual key, F1; without the flag it would be read as a
            // character.
            f1.key = 0x70;
            facts->push_back(std::string("shortcut ") + bars.GetShortcutManager()->Format(f1).GetString());
            std::vector<STKKeyboardTipText> tips(3);
            tips[0].caption = "&File";
            tips[1].caption = "&Format";
            tips[2].caption = "Favorites";
            // The tips are worked out together because they must differ: all three captions begin
            // with F, so a second letter separates them as FI, FO and FA.
            STKCalcKeyboardTipTexts(tips);
            std::string tipLine = "tips";
            for (const STKKeyboardTipText& tip : tips)
                tipLine += std::string(" ") + tip.text.GetString();
            facts->push_back(tipLine);

            // The count and the picture are taken here, before the extra bar disturbs the top row.
            facts->push_back("hidden " + std::to_string(shortBar->GetHiddenControls().size()));
            *pixels = screen.screen();

            // A third bar joins the top row; the middle bar of the row
            // then stretches, and the next docking gives it a row of its own.
            CSTKDockBar* top = bars.GetDockBar(0);
            CSTKToolBar* extra = bars.AddToolBar("Extra", 7005);
            extra->GetControls()->Add(stkControlButton, 500);
            RECT over;
            GetWindowRect(standard->GetSafeHwnd(), &over);
            top->DockCommandBar(extra, &over);
            // Adds the stretched flag to those the format bar already has. It must be set between
            // the two dockings, as the second one is what splits the row.
            format->SetFlags(format->GetFlags() | kBarFlagStretched);
            // Shifts the target 4 pixels right but keeps its height, so the second docking still
            // aims at the old row. The dock bar then counts three rows.
            over.left += 4;
            over.right += 4;
            top->DockCommandBar(extra, &over);
            facts->push_back("rows-after-0x40 " + std::to_string(top->GetRowCount()));
        }
    }
    site.DestroyWindow();
    CSTKPaintManager::Done();
    return made;
}

}  // namespace VNT::Probe

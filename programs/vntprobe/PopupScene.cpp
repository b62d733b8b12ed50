/*
 * Drives a context menu and a long drop-down with scripted mouse and key input, and turns what
 * happened into three facts and one picture. The frame counts the popup messages and presses it
 * receives; script callbacks read those counters and the popups' state between steps, and the
 * facts are put together after the last run. Script steps are only queued where they are written
 * and take effect in screen.run(). The toolkit is registered before a window or bar is made, and
 * each return comes after CSTKPaintManager::Done().
 */
#include "PopupScene.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace VNT::Probe {

namespace {

using namespace win;

constexpr int kScreenW = 1280, kScreenH = 1024;
// The bar spans y 960 to 986, which leaves 38 pixels below it: far too few for a 60-item menu, so
// the drop-down has to open upwards.
constexpr int kBarTop = 960, kBarHeight = 26;
// The picture: the screen's lower left, the drop-down's end, its scroll
// button and the bar.
constexpr int kPictureW = 360, kPictureH = 400;

// The frame: opens the context menu on a right press and logs the popup
// messages and presses it receives.
class PopupSite : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_RBUTTONDOWN:
            // Null until the scene has built the menu and again once it is released; a right press
            // then does nothing.
            if (context) {
                // lParam packs the client x in the low word and y in the high word. The cast to
                // short keeps the sign, so 0xFFFF reads as -1 and not 65535. The menu is placed in
                // screen coordinates, hence the conversion.
                POINT at{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
                ClientToScreen(m_hWnd, &at);
                CSTKCommandBars::TrackPopupMenu(context, TPM_RIGHTBUTTON, at.x, at.y, this);
            }
            return 0;
        case WM_LBUTTONDOWN: ++presses; return 0;
        case STKWM_POPUPSHOWING:
            // lParam names the command bar being shown. Only the first showing of the watched one
            // is timed, so a reopening leaves shownAt alone.
            if (reinterpret_cast<CSTKCommandBar*>(lParam) == watched && !shown) {
                shown = true;
                shownAt = GetTickCount();
            }
            return 0;
        // Counts closings of whichever popup, so the scene has to take differences around the step
        // it measures.
        case STKWM_POPUPCLOSED: ++closed; return 0;
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
    }
    // Every command of the scene has a handler, so the menus show enabled.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        return code == CN_COMMAND ? TRUE : CWnd::OnCmdMsg(id, code, extra, info);
    }

    CSTKPopupBar* context = nullptr;
    CSTKCommandBar* watched = nullptr;
    bool shown = false;
    // Meaningful only once shown is true.
    DWORD shownAt = 0;
    int presses = 0;
    int closed = 0;
};

// The test menu: commands, a separator and a "More" submenu.
HMENU makeTestMenu() {
    HMENU menu = CreatePopupMenu();
    HMENU more = CreatePopupMenu();
    AppendMenu(more, MF_STRING, 121, "&Alpha");
    AppendMenu(more, MF_STRING, 122, "&Beta");
    AppendMenu(menu, MF_STRING, 111, "&Open");
    AppendMenu(menu, MF_STRING, 112, "&Save");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    // The submenu's handle goes where an id would. From here it belongs to menu, so destroying
    // menu frees both.
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), "&More");
    AppendMenu(menu, MF_STRING, 113, "E&xit");
    return menu;
}

// The result is in the control's own bar coordinates, so callers convert it before using it on the
// screen. A rectangle from (10, 0) to (50, 20) gives (30, 10).
POINT centreOf(const CSTKControl* control) {
    const RECT& r = control->GetRect();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

bool runPopupScene(std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    registerToolkitCommon();
    registerToolkitCommandBars();
    uitest::Screen screen(SIZE{kScreenW, kScreenH});
    screen.backend().setWorkArea(RECT{0, 0, kScreenW, kScreenH});
    CSTKPaintManager::SetTheme(0);

    PopupSite site;
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_APPWORKSPACE));
    if (!site.CreateEx(0, cls, "popup", WS_POPUP | WS_VISIBLE, 0, 0, kScreenW, kScreenH, nullptr, nullptr)) {
        facts->push_back("the window cannot be made");
        CSTKPaintManager::Done();
        return false;
    }
    SetForegroundWindow(site.GetSafeHwnd());
    {
        // The inner block makes the command bars go away before the frame they are sited on is
        // destroyed below.
        CSTKCommandBars bars;
        bars.SetSite(&site);
        bars.GetOptions().animation = 5;
        auto* bar = static_cast<CSTKToolBar*>(bars.AddToolBar());
        bar->SetPosition(stkBarBottom);
        if (!bar->CreateBar(&site, RECT{0, kBarTop, kScreenW, kBarTop + kBarHeight})) {
            facts->push_back("the bar cannot be made");
            site.DestroyWindow();
            CSTKPaintManager::Done();
            return false;
        }
        CSTKPopupBar* longMenu = CSTKPopupBar::CreatePopupBar(&bars);
        // Ids 200 to 259 stay clear of the test menu's 111 to 122 and of the bar's 131. Captions
        // count from 1, so id 200 is "Command 1".
        for (int i = 0; i < 60; ++i)
            longMenu->GetControls()
                ->Add(stkControlButton, 200 + i)
                ->SetCaption(("Command " + std::to_string(i + 1)).c_str());
        auto* longItem = static_cast<CSTKControlPopup*>(bar->GetControls()->Add(stkControlButtonPopup, 0));
        longItem->SetCaption("&Long");
        longItem->SetStyle(stkButtonCaption);
        longItem->SetCommandBar(longMenu);
        bar->GetControls()->Add(stkControlButton, 131)->SetCaption("&Plain");
        bar->GetControls()->GetAt(1)->SetStyle(stkButtonCaption);
        bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);

        HMENU menu = makeTestMenu();
        site.context = CSTKPopupBar::CreatePopupBar(&bars);
        site.context->LoadMenu(menu);
        DestroyMenu(menu);
        // The submenu item is found by its kind. If it is missing, the rest step returns early and
        // the fact reads "submenu after=none".
        CSTKControl* more = site.context->GetControls()->FindControl(stkControlPopup, 0, FALSE, FALSE);
        site.watched = more ? more->GetCommandBar() : nullptr;
        screen.run();

        // The callbacks below capture these by reference and fill them during the second run(), so
        // they must outlive it.
        bool rested = false;
        DWORD restedAt = 0;
        int above = 0, scrollButton = 0, closedBefore = 0, pressesBefore = 0;
        auto& s = screen.script();
        s.move(site.GetSafeHwnd(), POINT{300, 300}).down(1).up(1);
        s.call([&] {
            // The context menu is open at the pointer: rest on "More".
            if (!more || !site.context->GetSafeHwnd())
                return;
            // Item rectangles are relative to the popup's window, whose place is known only once
            // it is open, so this is worked out when the step runs and not when it is queued.
            POINT at = centreOf(more);
            ClientToScreen(site.context->GetSafeHwnd(), &at);
            SetCursorPos(at.x, at.y);
            rested = true;
            restedAt = GetTickCount();
        });
        s.advance(1000);
        // One Escape for each open level: the submenu, then the context menu.
        s.key(VK_ESCAPE).key(VK_ESCAPE);
        // centreOf() is evaluated while the step is being queued, so the bar's layout must already
        // have been committed.
        s.click(bar->GetSafeHwnd(), centreOf(longItem));
        s.call([&] {
            const RECT& item = longItem->GetRect();
            POINT itemTop{item.left, item.top};
            ClientToScreen(bar->GetSafeHwnd(), &itemTop);
            RECT r{0, 0, 0, 0};
            if (longMenu->GetSafeHwnd())
                GetWindowRect(longMenu->GetSafeHwnd(), &r);
            // Both values are screen coordinates. With the item's top at 962, a popup bottom of
            // 962 counts as above and 963 does not.
            above = longMenu->IsVisible() && r.bottom <= itemTop.y ? 1 : 0;
            const RECT& button = longMenu->GetScrollDownRect();
            scrollButton = longMenu->IsScrolling() ? button.bottom - button.top : 0;
            // Copied inside the script because the next click closes the drop-down.
            const PixelBuffer whole = screen.screen();
            pixels->resize(kPictureW, kPictureH);
            for (int y = 0; y < kPictureH; ++y) {
                // Picture row 0 is screen row 1024 - 400 = 624 and the last is 1023; the columns
                // are 0 to 359.
                const std::uint32_t* from = whole.row(kScreenH - kPictureH + y);
                std::copy(from, from + kPictureW, pixels->row(y));
            }
            // The popups closed by Escape have been counted already, so the outside click is
            // measured from here.
            closedBefore = site.closed;
            pressesBefore = site.presses;
        });
        s.click(site.GetSafeHwnd(), POINT{1000, 400});
        screen.run();

        // The two tick counts can be subtracted only when both were taken: resting at 1200 and
        // showing at 1600 would give 400.
        const bool opened = site.shown && rested;
        facts->push_back("submenu after=" + (opened ? std::to_string(site.shownAt - restedAt) : std::string("none")));
        facts->push_back("long-popup above=" + std::to_string(above) +
                         " scroll-button=" + std::to_string(scrollButton));
        facts->push_back("outside-click closed=" + std::to_string(site.closed - closedBefore) +
                         " delivered=" + std::to_string(site.presses - pressesBefore));
        CSTKMouseManager::Instance().SendTrackLostAll();
        // Drops the scene's reference while the command bars still exist; clearing the pointer
        // leaves a late right press nothing to open.
        site.context->InternalRelease();
        site.context = nullptr;
    }
    site.DestroyWindow();
    CSTKPaintManager::Done();
    return true;
}

}  // namespace VNT::Probe

#include "toolkit/commandbars/frame/MDIFrameWnd.h"

#include "FrameFixture.h"

#include "platform/window/Menus.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/MenuBar.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace frametest;

namespace {

constexpr UINT kNew = 57600;

// The frame's own command map: the workspace commands and New.
class MappedFrame : public MdiFrame {
protected:
    void OnMapped(UINT id) { log.push_back("map " + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};

using FrameBase = MdiFrame;
BEGIN_MESSAGE_MAP(MappedFrame, FrameBase)
    ON_COMMAND_RANGE(kIdTabGroupFirst, kIdTabGroupLast, OnMapped)
    ON_COMMAND_RANGE(kNew, kNew, OnMapped)
END_MESSAGE_MAP()

// Stands for the tab client over the MDI client: it handles the first
// workspace command and New, and logs into the frame's log.
class TabClient : public CWnd {
public:
    std::vector<std::string>* log = nullptr;

protected:
    void OnHandled(UINT id) { log->push_back("client " + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TabClient, CWnd)
    ON_COMMAND_RANGE(kIdTabGroupFirst, kIdTabGroupFirst, OnHandled)
    ON_COMMAND_RANGE(kNew, kNew, OnHandled)
END_MESSAGE_MAP()

std::vector<std::string> sendCommand(MappedFrame* frame, UINT id) {
    frame->log.clear();
    frame->SendMessage(WM_COMMAND, id, 0);
    std::vector<std::string> handled;
    for (const std::string& line : frame->log)
        if (line.rfind("WM_COMMAND", 0) != 0)
            handled.push_back(line);
    return handled;
}

}  // namespace

TEST(CSTKMDIFrameWnd, WorkspaceCommandsGoToTheClientsWindowObjectFirst) {
    uitest::Screen screen{SIZE{800, 600}};
    CWinApp app{"MdiFrameTests"};
    auto* frame = new MappedFrame;
    ASSERT_NE(loadFrame(app, frame), nullptr);
    ASSERT_NE(frame->m_hWndMDIClient, nullptr);

    // Without a window object on the client the frame handles them all.
    EXPECT_EQ(sendCommand(frame, kIdTabGroupFirst), std::vector<std::string>{"map 9155"});

    TabClient client;
    client.log = &frame->log;
    ASSERT_TRUE(client.SubclassWindow(frame->m_hWndMDIClient));
    const struct {
        UINT id;
        const char* handledBy;
    } cases[] = {
        {kIdTabGroupFirst, "client 9155"},
        // The client does not handle it: the frame's own map does.
        {kIdTabGroupFirst + 1, "map 9156"},
        {kIdTabGroupLast, "map 9158"},
        // Not a workspace command: the client is not asked.
        {kNew, "map 57600"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sendCommand(frame, c.id), std::vector<std::string>{c.handledBy}) << c.id;
    client.UnsubclassWindow();
    frame->DestroyWindow();
}

namespace {

// A menu bar docked at the frame's top from a menu of File, Edit and
// Window (the frame's menu, which the bar takes away).
CSTKMenuBar* addMenuBar(MappedFrame* frame) {
    HMENU menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kNew, "&New");
    AppendMenu(file, MF_STRING, 57601, "&Open");
    HMENU edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING, 57643, "&Undo");
    HMENU window = CreatePopupMenu();
    AppendMenu(window, MF_STRING, 57650, "&Cascade");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(window), "&Window");
    SetMenu(frame->m_hWnd, menu);

    CSTKCommandBars* bars = frame->GetCommandBars();
    auto* bar = dynamic_cast<CSTKMenuBar*>(STKMenuBarClass->CreateObject());
    bar->SetCommandBars(bars);
    bar->SetTitle("Menu Bar");
    bars->SetMenuBar(bar);
    if (!bars->DockCommandBar(bar, 0) || !bar->LoadMenu(menu, TRUE) || !bar->LoadMenuBar(0))
        return nullptr;
    bars->RecalcFrameLayout();
    return bar;
}

// The item's bottom-left on the screen, as the paint manager leaves the
// item's rectangle free of the popup.
POINT bottomLeftOnScreen(CSTKCommandBars* bars, const CSTKCommandBar* bar, CSTKControl* control) {
    RECT free = control->GetRect();
    bars->GetPaintManager()->AdjustExcludeRect(free, control, FALSE);
    POINT p{free.left, free.bottom};
    ClientToScreen(bar->GetSafeHwnd(), &p);
    return p;
}

}  // namespace

TEST(CSTKMDIFrameWnd, AltAndAMnemonicOpenTheMenuAndItsCommandReachesTheFrame) {
    uitest::Screen screen{SIZE{800, 600}};
    CWinApp app{"MdiFrameTests"};
    auto* frame = new MappedFrame;
    ASSERT_NE(loadFrame(app, frame), nullptr);
    CSTKMenuBar* bar = addMenuBar(frame);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenu(frame->m_hWnd), nullptr);
    runThroughApp(screen, app);
    CSTKControl* fileItem = bar->GetControl(0);
    ASSERT_EQ(std::string(fileItem->GetCaption().GetString()), "&File");

    // Alt, then F: the bar tracks, then File's popup shows below the item.
    frame->log.clear();
    screen.script().key(VK_MENU).key('F');
    runThroughApp(screen, app);
    EXPECT_EQ(frame->log, (std::vector<std::string>{"10328", "10331"}));
    ASSERT_NE(frame->shownPopup, nullptr);
    RECT popupRect;
    GetWindowRect(frame->shownPopup->GetSafeHwnd(), &popupRect);
    const POINT corner = bottomLeftOnScreen(frame->GetCommandBars(), bar, fileItem);
    EXPECT_EQ(popupRect.left, corner.x);
    EXPECT_EQ(popupRect.top, corner.y);

    // Escape closes it.
    frame->log.clear();
    screen.script().key(VK_ESCAPE);
    runThroughApp(screen, app);
    ASSERT_FALSE(frame->log.empty());
    EXPECT_EQ(frame->log.front(), "10333");
    screen.script().key(VK_ESCAPE);
    runThroughApp(screen, app);

    // Open it again and click New: the site hears of it, then the command.
    frame->shownPopup = nullptr;
    screen.script().key(VK_MENU).key('F');
    runThroughApp(screen, app);
    ASSERT_NE(frame->shownPopup, nullptr);
    CSTKCommandBar* popup = frame->shownPopup;
    const CSTKControl* item = popup->GetControls()->FindControl(kNew);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->GetEnabled());
    const RECT r = item->GetRect();
    frame->log.clear();
    screen.script().click(popup->GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    runThroughApp(screen, app);
    std::vector<std::string> commands;
    for (const std::string& line : frame->log)
        if (line.rfind("10338", 0) == 0 || line.rfind("WM_COMMAND", 0) == 0 || line.rfind("map", 0) == 0)
            commands.push_back(line);
    EXPECT_EQ(commands, (std::vector<std::string>{"10338 57600", "WM_COMMAND 57600", "map 57600"}));
    CSTKMouseManager::Instance().SendTrackLostAll();
    frame->DestroyWindow();
}

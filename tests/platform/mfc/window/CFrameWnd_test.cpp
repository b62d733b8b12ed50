/*
 * Exercises a frame window's work: routing commands, updating bars at idle, sharing out its client
 * area, entering and leaving print preview, translating keys, showing status text and loading
 * resources. Most tests start from a FrameSet holding a frame with a bar, a view and a document.
 * They act through messages or idle calls and then read counters, rectangles or window text.
 */
#include "FrameFixture.h"

#include "platform/res/ImageResources.h"
#include "platform/res/Resources.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "resources/studio_resources.h"
#include "platform/window/Messaging.h"

#include <gtest/gtest.h>

using namespace mfctest;

namespace {

// Points visits() at a local log for the length of one command and clears it again, because the
// log ends with this call. SendMessage returns only once the walk is over, so the list is
// complete.
std::vector<std::string> routeOf(FrameSet& set, UINT id) {
    std::vector<std::string> log;
    visits() = &log;
    // A zero high word and a zero lParam are the form a menu command takes, so no control is named
    // as the source.
    SendMessage(set.frame->m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), 0);
    visits() = nullptr;
    return log;
}

}  // namespace

TEST(CFrameWnd, ACommandRoutesThroughViewDocumentFrameAndApplication) {
    FrameSet set;
    // Only the application handles this id, so the command passes all four targets in turn.
    EXPECT_EQ(routeOf(set, ID_APP_ONLY), (std::vector<std::string>{"view", "document", "frame", "app"}));
    EXPECT_EQ(set.app.appCommands, 1);
    // A handler in the view ends the walk there; one in the document after it.
    EXPECT_EQ(routeOf(set, ID_VIEW_CMD), (std::vector<std::string>{"view"}));
    EXPECT_EQ(set.view->viewCommands, 1);
    EXPECT_EQ(routeOf(set, ID_DOC_CMD), (std::vector<std::string>{"view", "document"}));
    EXPECT_EQ(set.doc.docCommands, 1);
}

TEST(CFrameWnd, IdleUpdateDisablesBarItemsWithoutAHandler) {
    FrameSet set;
    set.app.OnIdle(0);
    // Nothing on the route handles ID_NOBODY, so its item is switched off. ID_DOC_CMD stays
    // enabled because the document would take it.
    EXPECT_EQ(set.bar.states[ID_NOBODY].enabled, 0);
    EXPECT_EQ(set.bar.states[ID_DOC_CMD].enabled, 1);
    EXPECT_EQ(set.bar.idleUpdates, 1);
    EXPECT_EQ(set.frame->idleUpdates, 1);
}

TEST(CFrameWnd, BarsTakeTheirPartThroughSizeParentAndTheViewTheRest) {
    FrameSet set;
    RECT client;
    set.frame->GetClientRect(&client);
    ASSERT_EQ(client, (RECT{0, 0, 400, 300}));
    EXPECT_EQ(set.childRect(set.bar), (RECT{0, 0, 400, 24}));
    // The bar takes 24 of the 300 rows from the top, and the view starts where the bar ends.
    EXPECT_EQ(set.childRect(*set.view), (RECT{0, 24, 400, 300}));

    // A delayed layout moves nothing until idle, then runs once.
    set.bar.m_sizeFixed = CSize(0, 30);
    const int before = set.frame->layouts;
    set.frame->DelayRecalcLayout();
    set.frame->DelayRecalcLayout();
    EXPECT_EQ(set.childRect(*set.view), (RECT{0, 24, 400, 300}));
    set.app.OnIdle(0);
    // Two requests before idle make one layout, hence before + 1 and not + 2.
    EXPECT_EQ(set.frame->layouts, before + 1);
    EXPECT_EQ(set.childRect(set.bar), (RECT{0, 0, 400, 30}));
    EXPECT_EQ(set.childRect(*set.view), (RECT{0, 30, 400, 300}));
    set.app.OnIdle(0);
    // The request was used up by the first idle call, so a second one lays out nothing.
    EXPECT_EQ(set.frame->layouts, before + 1);

    // A hidden bar takes nothing.
    set.frame->ShowControlBar(&set.bar, FALSE, FALSE);
    EXPECT_EQ(set.childRect(*set.view), (RECT{0, 0, 400, 300}));
}

TEST(CFrameWnd, PrintPreviewPutsMenuAcceleratorsAndBarsAsideAndBringsThemBack) {
    FrameSet set;
    HMENU menu = CreateMenu();
    SetMenu(set.frame->m_hWnd, menu);
    ACCEL accel{FCONTROL | FVIRTKEY, 'N', 57600};
    set.frame->m_hAccelTable = CreateAcceleratorTable(&accel, 1);
    set.frame->RecalcLayout();
    // Kept so that the end of the test compares with the layout that really existed before
    // preview.
    const RECT withMenu = set.childRect(*set.view);
    // Client coordinates begin under the menu, so 24 is the height of the bar alone.
    EXPECT_EQ(withMenu.top, 24) << "below the bar";
    CPrintPreviewState state;
    // The same state object goes to both calls, as it carries what was put aside. It must live
    // until preview ends.
    set.frame->OnSetPreviewMode(TRUE, &state);
    EXPECT_TRUE(set.frame->IsInPreviewMode());
    EXPECT_EQ(GetMenu(set.frame->m_hWnd), nullptr);
    EXPECT_EQ(set.frame->m_hAccelTable, nullptr);
    EXPECT_FALSE(IsWindowVisible(set.bar.m_hWnd));
    EXPECT_EQ(set.childRect(*set.view), (RECT{0, 0, 400, 300})) << "the view takes the bar's place";
    set.frame->OnSetPreviewMode(FALSE, &state);
    EXPECT_FALSE(set.frame->IsInPreviewMode());
    EXPECT_EQ(GetMenu(set.frame->m_hWnd), menu);
    EXPECT_NE(set.frame->m_hAccelTable, nullptr);
    EXPECT_TRUE(IsWindowVisible(set.bar.m_hWnd));
    EXPECT_EQ(set.childRect(*set.view), withMenu);
    // The table was made by this test. The handle is cleared too, so the frame does not keep one
    // that is no longer valid.
    DestroyAcceleratorTable(set.frame->m_hAccelTable);
    set.frame->m_hAccelTable = nullptr;
}

TEST(CFrameWnd, AKeyInTheViewReachesTheFramesAcceleratorTable) {
    FrameSet set;
    ACCEL entry;
    entry.fVirt = FVIRTKEY | FCONTROL;
    entry.key = 'N';
    entry.cmd = static_cast<WORD>(ID_FILE_NEW);
    set.frame->m_hAccelTable = CreateAcceleratorTable(&entry, 1);
    // With the focus here the keys go to the view. The frame sees Ctrl+N only because the message
    // loop offers a key to the parent windows before dispatching it.
    SetFocus(set.view->m_hWnd);
    // The quit comes last in the script, so Run has handled the keys by the time it returns.
    set.scr.script().keyDown(VK_CONTROL).key('N').keyUp(VK_CONTROL).call([] { PostQuitMessage(0); });
    set.app.Run();
    EXPECT_EQ(set.frame->fileNew, 1);
}

TEST(CFrameWnd, TheStatusTextFollowsSetAndPopMessageString) {
    FrameSet set;
    CWnd status;
    // The frame finds its status window by this child id, so a plain CWnd is enough to receive the
    // text.
    ASSERT_TRUE(status.Create(nullptr, "", WS_VISIBLE, RECT{0, 0, 10, 10}, set.frame, AFX_IDW_STATUS_BAR));
    set.frame->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>("Loading"));
    EXPECT_EQ(windowText(status.m_hWnd), "Loading");
    set.frame->SendMessage(WM_POPMESSAGESTRING, 0, reinterpret_cast<LPARAM>("Ready"));
    EXPECT_EQ(windowText(status.m_hWnd), "Ready");
    status.DestroyWindow();
}

TEST(CFrameWnd, LoadFrameTakesMenuAcceleratorsIconAndTitleFromResources) {
    uitest::Screen scr;
    CWinApp app("Loaded");
    // Set before LoadFrame, since resources are looked up in this module. The single id 128 stands
    // for menu, accelerators, icon and title alike.
    app.m_hInstance = registerStudioResources();
    auto* frame = new CFrameWnd;  // deleted with its window
    ASSERT_TRUE(frame->LoadFrame(128, WS_POPUP | FWS_ADDTOTITLE));
    EXPECT_NE(GetMenu(frame->m_hWnd), nullptr);
    EXPECT_NE(frame->m_hAccelTable, nullptr);
    EXPECT_EQ(GetClassLongPtr(frame->m_hWnd, GCLP_HICON),
              reinterpret_cast<ULONG_PTR>(LoadIcon(app.m_hInstance, MAKEINTRESOURCE(128))));
    EXPECT_FALSE(windowText(frame->m_hWnd).empty());
    // An id the module has nothing of still makes a plain frame.
    auto* plain = new CFrameWnd;
    ASSERT_TRUE(plain->LoadFrame(4321, WS_POPUP));
    EXPECT_EQ(GetMenu(plain->m_hWnd), nullptr);
    EXPECT_EQ(plain->m_hAccelTable, nullptr);
    // Without a title string for the id, the application's name is used.
    EXPECT_EQ(windowText(plain->m_hWnd), "Loaded");
    plain->DestroyWindow();
    frame->DestroyWindow();
}

/*
 * Drives an MDI client window through window messages and scripted keys, then checks activation,
 * z-order, child ids, the window list and layout. Each test builds an MdiSet, which registers the
 * classes, creates frame and client, and publishes the client in g_client so that frameProc can
 * hand it to DefFrameProc. Children made by create() run childProc, which calls the g_onActivate
 * hook before the default handling. Results are read back from the windows, the menus or the
 * screen's message log. Since the window procedures share file-level globals, two MdiSets must not
 * be alive at once.
 */
#include "platform/comctl/mdi/MdiClient.h"

#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace win;

namespace {

// The same number serves as a child's control id and as its command in the window list, so 0xFF01
// means the second child in both places.
constexpr UINT kFirstChild = 0xFF00;
constexpr int kF6 = 0x75;

// Null while the frame is being created, because the client needs the frame as its parent first;
// frameProc then passes null on to DefFrameProc.
HWND g_client = nullptr;
// Runs inside a child's WM_MDIACTIVATE, when set.
std::function<void(HWND, WPARAM, LPARAM)> g_onActivate;
// The procedure that subclassProc replaced. It must be set by the SetWindowLongPtr call that
// installs subclassProc, since everything the subclass receives is forwarded to it.
WNDPROC g_clientProc = nullptr;
// Points at a vector local to one test. That test has to null it before the vector dies, because
// subclassProc keeps running while the MdiSet is torn down.
std::vector<UINT>* g_subclassSeen = nullptr;

LRESULT frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefFrameProc(hwnd, g_client, message, wParam, lParam);
}

LRESULT childProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The hook runs before the default handling and may destroy hwnd, in which case
    // DefMDIChildProc is called with a handle that no longer names a window. The destruction test
    // relies on this order.
    if (message == WM_MDIACTIVATE && g_onActivate)
        g_onActivate(hwnd, wParam, lParam);
    return DefMDIChildProc(hwnd, message, wParam, lParam);
}

LRESULT subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_subclassSeen && (message == WM_MDICREATE || message == WM_MDIDESTROY))
        g_subclassSeen->push_back(message);
    return CallWindowProc(g_clientProc, hwnd, message, wParam, lParam);
}

// A borderless 400x300 frame whose client window fills it, with a window
// menu for the window list.
struct MdiSet {
    // Declared first, so it is constructed before the other members and still exists while the
    // destructor body takes the windows down.
    uitest::Screen scr{SIZE{800, 600}};
    HWND frame = nullptr;
    HWND client = nullptr;
    HMENU windowMenu = CreatePopupMenu();

    MdiSet() {
        RegisterMdiClientClass();
        WNDCLASS wc;
        wc.lpfnWndProc = &frameProc;
        wc.lpszClassName = "MdiTestFrame";
        RegisterClass(&wc);
        wc.lpfnWndProc = &childProc;
        wc.lpszClassName = "MdiTestChild";
        RegisterClass(&wc);
        frame = CreateWindowEx(0, "MdiTestFrame", "Frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
        // This one item is the menu's fixed part. The counts in the tests build on it: 1 item,
        // plus a separator, plus one item per listed child.
        AppendMenu(windowMenu, MF_STRING, 100, "&Cascade");
        // Tells the client which menu carries the window list and where child ids start.
        CLIENTCREATESTRUCT ccs{windowMenu, kFirstChild};
        // For a child window the menu argument is its control id, here 1, and not a menu.
        client = CreateWindowEx(0, MDICLIENT_CLASS, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300,
                                frame, reinterpret_cast<HMENU>(1), nullptr, &ccs);
        g_client = client;
    }
    // The hook goes first, because taking the children down may activate others and the hook can
    // hold references to a test's locals. Destroying the frame takes the client and its children
    // with it, and g_client stays set until then so that frameProc can still name the client. The
    // window menu was never the frame's menu bar, so it is destroyed by hand.
    ~MdiSet() {
        g_onActivate = nullptr;
        DestroyWindow(frame);
        DestroyMenu(windowMenu);
        g_client = nullptr;
    }
    MdiSet(const MdiSet&) = delete;
    MdiSet& operator=(const MdiSet&) = delete;

    // Sends WM_MDICREATE and returns what the client answers, which is null when the child
    // destroys itself during its first activation. Activation happens inside the call, so a hook
    // that is already set runs before create() returns.
    HWND create(const char* title, DWORD style = WS_VISIBLE, int x = CW_USEDEFAULT, int y = CW_USEDEFAULT,
                int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT) {
        MDICREATESTRUCT mcs;
        mcs.szClass = "MdiTestChild";
        mcs.szTitle = title;
        mcs.x = x;
        mcs.y = y;
        mcs.cx = cx;
        mcs.cy = cy;
        mcs.style = style;
        HWND child = reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
        scr.log().name(child, title);
        return child;
    }
    // With no argument the lParam is 0 and just the handle is asked for; otherwise the client also
    // writes the maximised state of the active child.
    HWND active(BOOL* maximized = nullptr) const {
        return reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    }
    RECT rectOf(HWND child) const {
        RECT r;
        GetWindowRect(child, &r);
        // Treats the rectangle as two points and maps them from the screen to the client, so
        // expected values count from the client's top left corner.
        MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Runs the script in a loop that offers keys to the client first, as a
    // frame's loop does.
    void runKeys() {
        // Queued behind whatever the test has already scripted, so the quit message arrives after
        // the keys and GetMessage then returns 0. Without it the loop would not end.
        scr.script().call([] { PostQuitMessage(0); }, "quit");
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0) {
            // A key the client takes, such as Ctrl+F4, must not also be dispatched to the focused
            // window.
            if (TranslateMDISysAccel(client, &m))
                continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // The WM_MDIACTIVATE pairs the children got: "receiver:losing>gaining".
    std::vector<std::string> activations() {
        std::vector<std::string> out;
        // A null handle, meaning no child on that side, becomes "-". Titles are read now and not
        // when the message was logged, so call this while the children still exist.
        auto label = [](HWND h) { return h ? windowText(h) : std::string("-"); };
        // The client is left out because WM_MDIACTIVATE sent to it is a request to switch, while
        // the children receive it as a notice.
        for (const uitest::LoggedMessage& m : scr.log().only({WM_MDIACTIVATE}).entries())
            if (m.hwnd != client)
                out.push_back(label(m.hwnd) + ":" + label(reinterpret_cast<HWND>(m.wParam)) + ">" +
                              label(reinterpret_cast<HWND>(m.lParam)));
        return out;
    }
};

}  // namespace

// Making three children gives five notices: one for A, which has no predecessor, and two for each
// later child. The losing child hears first, and both get the same pair, as in "A:A>B" followed by
// "B:A>B".
TEST(MdiClient, CreatingChildrenActivatesEachInTurnWithPairedMessages) {
    MdiSet set;
    set.scr.log().clear();
    HWND a = set.create("A");
    HWND b = set.create("B");
    HWND c = set.create("C");
    EXPECT_EQ(set.activations(), (std::vector<std::string>{"A:->A", "A:A>B", "B:A>B", "B:B>C", "C:B>C"}));
    // Starts as TRUE so that the check below fails if the client leaves the flag unwritten.
    BOOL maximized = TRUE;
    EXPECT_EQ(set.active(&maximized), c);
    EXPECT_FALSE(maximized);
    EXPECT_EQ(GetFocus(), c);
    // Ids run from the first child id in creation order.
    EXPECT_EQ(GetDlgCtrlID(a), static_cast<int>(kFirstChild));
    EXPECT_EQ(GetDlgCtrlID(b), static_cast<int>(kFirstChild + 1));
    EXPECT_EQ(GetDlgCtrlID(c), static_cast<int>(kFirstChild + 2));
    // The newest child is on top.
    EXPECT_EQ(GetWindow(set.client, GW_CHILD), c);
}

TEST(MdiClient, NextCyclesThroughTheZOrderAndControlKeysCloseAndCycle) {
    MdiSet set;
    HWND a = set.create("A");
    HWND b = set.create("B");
    HWND c = set.create("C");
    std::vector<HWND> seen;
    for (int i = 0; i < 4; ++i) {
        SendMessage(set.client, WM_MDINEXT, 0, 0);
        seen.push_back(set.active());
    }
    // The order starts as C, B, A from the top. Each step sends the active child to the bottom: B,
    // A, C, then A, C, B, then C, B, A, then B, A, C. Had the old child stayed just below the new
    // one, the steps would swap between two children and never reach A.
    EXPECT_EQ(seen, (std::vector<HWND>{b, a, c, b}));
    // With previous set the bottom child comes forward.
    HWND bottom = GetWindow(GetWindow(set.client, GW_CHILD), GW_HWNDLAST);
    // From B, A, C this brings C forward again.
    SendMessage(set.client, WM_MDINEXT, 0, 1);
    EXPECT_EQ(set.active(), bottom);

    // Ctrl+F6 is the same step, Ctrl+F4 closes through SC_CLOSE.
    HWND before = set.active();
    // Read before the keys run, because the activation itself changes the z-order.
    HWND expected = GetWindow(before, GW_HWNDNEXT);
    // This just queues the keys; nothing is pressed until runKeys pumps messages.
    set.scr.script().keyDown(VK_CONTROL).key(kF6).keyUp(VK_CONTROL);
    set.runKeys();
    EXPECT_EQ(set.active(), expected);

    set.scr.log().clear();
    HWND closing = set.active();
    set.scr.script().keyDown(VK_CONTROL).key(VK_F4).keyUp(VK_CONTROL);
    set.runKeys();
    EXPECT_FALSE(IsWindow(closing));
    // The window is gone by now, but its handle still selects its entries in the log.
    const auto sys = set.scr.log().of(closing).only({WM_SYSCOMMAND}).entries();
    ASSERT_EQ(sys.size(), 1u);
    // The low four bits of a WM_SYSCOMMAND wParam are reserved for the system and have to be
    // masked off before comparing.
    EXPECT_EQ(sys[0].wParam & 0xFFF0, SC_CLOSE);
    EXPECT_NE(set.active(), nullptr);
    EXPECT_TRUE(IsWindow(set.active()));
}

TEST(MdiClient, ASubclassedClientSeesCreationAndDestruction) {
    MdiSet set;
    std::vector<UINT> seen;
    g_subclassSeen = &seen;
    g_clientProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(set.client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclassProc)));
    HWND a = set.create("A");
    ASSERT_NE(a, nullptr);
    // The close goes to the child, yet the client has to hear WM_MDIDESTROY. A child's closing
    // must therefore pass through the client's window procedure, where a subclass can see it.
    SendMessage(a, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(seen, (std::vector<UINT>{WM_MDICREATE, WM_MDIDESTROY}));
    // The vector is destroyed before the MdiSet, whose teardown still sends messages through
    // subclassProc.
    g_subclassSeen = nullptr;
}

TEST(MdiClient, AMaximisedChildFillsTheClientAndPassesTheStateOn) {
    MdiSet set;
    HWND a = set.create("A", WS_VISIBLE, 10, 10, 200, 150);
    HWND b = set.create("B", WS_VISIBLE, 40, 40, 200, 150);
    // B became active when it was created, so A is brought back before it is maximised.
    SendMessage(set.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    set.scr.log().clear();
    SendMessage(set.client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a), 0);
    // Several WM_SIZE messages may arrive on the way; the last one describes the final state.
    const auto sizes = set.scr.log().of(a).only({WM_SIZE}).entries();
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, SIZE_MAXIMIZED);
    EXPECT_EQ(sizes.back().lParam, MAKELPARAM(400, 300));
    // The caption lies outside the client: the child's client area is the
    // client's.
    POINT origin{0, 0};
    ClientToScreen(a, &origin);
    POINT clientOrigin{0, 0};
    ClientToScreen(set.client, &clientOrigin);
    EXPECT_EQ(origin.x, clientOrigin.x);
    EXPECT_EQ(origin.y, clientOrigin.y);
    BOOL maximized = FALSE;
    EXPECT_EQ(set.active(&maximized), a);
    EXPECT_TRUE(maximized);

    // Activating the other child keeps the maximised state: it moves over.
    SendMessage(set.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(b), 0);
    EXPECT_TRUE(IsZoomed(b));
    EXPECT_FALSE(IsZoomed(a));
    // A returns to the place it was created with: 10 + 200 = 210 and 10 + 150 = 160.
    EXPECT_EQ(set.rectOf(a), (RECT{10, 10, 210, 160}));
    EXPECT_EQ(set.active(&maximized), b);
    EXPECT_TRUE(maximized);

    SendMessage(set.client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(b), 0);
    EXPECT_EQ(set.active(&maximized), b);
    EXPECT_FALSE(maximized);
    EXPECT_EQ(set.rectOf(b), (RECT{40, 40, 240, 190}));

    // A new child made while one is maximised comes maximised.
    SendMessage(set.client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b), 0);
    HWND c = set.create("C");
    EXPECT_TRUE(IsZoomed(c));
    EXPECT_FALSE(IsZoomed(b));
}

TEST(MdiClient, CascadeStepsEvenlyAndTileSplitsTheClient) {
    MdiSet set;
    // The uneven starting places make sure that equal steps can come from the cascade alone.
    HWND a = set.create("A", WS_VISIBLE, 5, 5, 100, 100);
    HWND b = set.create("B", WS_VISIBLE, 50, 7, 100, 100);
    HWND c = set.create("C", WS_VISIBLE, 90, 3, 100, 100);
    SendMessage(set.client, WM_MDICASCADE, 0, 0);
    const RECT ra = set.rectOf(a), rb = set.rectOf(b), rc = set.rectOf(c);
    // The step is measured between A and B and not fixed to a number; the same value must then
    // hold down as well as across, and again between B and C.
    const int step = rb.left - ra.left;
    EXPECT_GT(step, 0);
    EXPECT_EQ(rb.top - ra.top, step);
    EXPECT_EQ(rc.left - rb.left, step);
    EXPECT_EQ(rc.top - rb.top, step);
    EXPECT_EQ(ra.left, 0);
    EXPECT_EQ(ra.top, 0);
    // The active child ends in front.
    EXPECT_EQ(GetWindow(set.client, GW_CHILD), c);

    // Two children remain, so each tile is half of the 400x300 client: 200 wide when side by side,
    // 150 high when stacked.
    SendMessage(c, WM_CLOSE, 0, 0);
    struct Case {
        WPARAM how;
        RECT first, second;
    };
    const Case cases[] = {
        {MDITILE_VERTICAL, {0, 0, 200, 300}, {200, 0, 400, 300}},
        {MDITILE_HORIZONTAL, {0, 0, 400, 150}, {0, 150, 400, 300}},
    };
    for (const Case& k : cases) {
        SendMessage(set.client, WM_MDITILE, k.how, 0);
        // The top of the z-order takes the first place.
        HWND top = GetWindow(set.client, GW_CHILD);
        HWND second = GetWindow(top, GW_HWNDNEXT);
        EXPECT_EQ(set.rectOf(top), k.first) << "tile " << k.how;
        EXPECT_EQ(set.rectOf(second), k.second) << "tile " << k.how;
    }
}

TEST(MdiClient, IdsAreRenumberedAndTheWindowListFollows) {
    MdiSet set;
    HWND a = set.create("A");
    HWND b = set.create("B");
    HWND c = set.create("C");
    // The list: separator and one checked item per child after "Cascade".
    ASSERT_EQ(GetMenuItemCount(set.windowMenu), 5);
    EXPECT_EQ(GetMenuItemID(set.windowMenu, 2), kFirstChild);
    // C was created last and is active, so its item, the first id plus 2, carries the check mark.
    EXPECT_EQ(GetMenuState(set.windowMenu, kFirstChild + 2, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    char text[32];
    GetMenuString(set.windowMenu, kFirstChild + 1, text, sizeof text, MF_BYCOMMAND);
    // The digit is the id's offset plus one: B has offset 1 and shows as 2.
    EXPECT_STREQ(text, "&2 B");

    // When A goes, C (the highest id) takes A's id.
    SendMessage(set.client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_EQ(GetDlgCtrlID(c), static_cast<int>(kFirstChild));
    // B keeps its id. Moving the highest id into the gap closes it with one change, so ids stay
    // consecutive but no longer follow creation order.
    EXPECT_EQ(GetDlgCtrlID(b), static_cast<int>(kFirstChild + 1));
    EXPECT_EQ(GetMenuItemCount(set.windowMenu), 4);
    GetMenuString(set.windowMenu, kFirstChild, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&1 C");

    // The frame activates a child from its id.
    SendMessage(set.frame, WM_COMMAND, kFirstChild + 1, 0);
    // C was still active before the command, so B can have become active through its id alone.
    EXPECT_EQ(set.active(), b);
}

// B is active when A is asked for. If A destroys itself while gaining, B must stay active; if B
// destroys itself while losing, A must take over. Neither case may leave the client holding the
// dead handle.
TEST(MdiClient, AChildDestroyedWhileBeingActivatedLeavesAValidActiveChild) {
    struct Case {
        const char* name;
        bool destroyGaining;  // else the one losing activation destroys itself
    };
    for (const Case& k : {Case{"gaining", true}, Case{"losing", false}}) {
        MdiSet set;
        HWND a = set.create("A");
        HWND b = set.create("B");
        HWND victim = k.destroyGaining ? a : b;
        // Set after both children exist, so the activations during creation do not trigger it.
        g_onActivate = [victim](HWND self, WPARAM, LPARAM) {
            if (self == victim)
                DestroyWindow(self);
        };
        SendMessage(set.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
        g_onActivate = nullptr;
        EXPECT_FALSE(IsWindow(victim)) << k.name;
        HWND active = set.active();
        ASSERT_NE(active, nullptr) << k.name;
        EXPECT_TRUE(IsWindow(active)) << k.name;
        EXPECT_NE(active, victim) << k.name;
        // The survivor holds the first id in both cases: A had it from the start, and B moves down
        // to it when A goes.
        EXPECT_EQ(GetDlgCtrlID(active), static_cast<int>(kFirstChild)) << k.name;
    }
    // The last child destroying itself leaves none.
    MdiSet set;
    // Fires during the child's own creation, when it is the one gaining, so the client has no
    // window to hand back.
    g_onActivate = [](HWND self, WPARAM, LPARAM gaining) {
        if (reinterpret_cast<HWND>(gaining) == self)
            DestroyWindow(self);
    };
    HWND only = set.create("Only");
    g_onActivate = nullptr;
    EXPECT_EQ(only, nullptr);
    EXPECT_EQ(set.active(), nullptr);
}

TEST(MdiClient, SetMenuIsAnsweredAndStored) {
    MdiSet set;
    HMENU first = CreateMenu();
    HMENU second = CreateMenu();
    HMENU newWindowMenu = CreatePopupMenu();
    set.create("A");
    SendMessage(set.client, WM_MDISETMENU, reinterpret_cast<WPARAM>(first), 0);
    // The answer is the frame's previous menu. The first call passed no window menu, so the list
    // stays where it was until this one.
    const LRESULT old = SendMessage(set.client, WM_MDISETMENU, reinterpret_cast<WPARAM>(second),
                                    reinterpret_cast<LPARAM>(newWindowMenu));
    EXPECT_EQ(reinterpret_cast<HMENU>(old), first);
    EXPECT_EQ(GetMenu(set.frame), second);
    // The window list moved to the new window menu.
    EXPECT_EQ(GetMenuItemCount(set.windowMenu), 1);
    // A separator and the item for A; the old window menu is back to its single "Cascade" item.
    EXPECT_EQ(GetMenuItemCount(newWindowMenu), 2);
    // A window destroys the menu attached to it, so the second menu is detached before it is
    // destroyed by hand.
    SetMenu(set.frame, nullptr);
    DestroyMenu(first);
    DestroyMenu(second);
    DestroyMenu(newWindowMenu);
}

TEST(MdiClient, MinimisedChildrenLineUpAlongTheBottom) {
    MdiSet set;
    HWND a = set.create("A", WS_VISIBLE, 10, 10, 100, 100);
    HWND b = set.create("B", WS_VISIBLE, 20, 20, 100, 100);
    SendMessage(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    SendMessage(b, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(a));
    const int w = GetSystemMetrics(SM_CXMINIMIZED), h = GetSystemMetrics(SM_CYMINIMIZED);
    // Slots fill from the left in the order of minimising: A takes 0 to w, B takes w to 2w, both
    // resting on the client's bottom edge at 300.
    EXPECT_EQ(set.rectOf(a), (RECT{0, 300 - h, w, 300}));
    EXPECT_EQ(set.rectOf(b), (RECT{w, 300 - h, 2 * w, 300}));
    SendMessage(set.client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_EQ(set.rectOf(a), (RECT{10, 10, 110, 110}));
    // Restoring A leaves a gap in the first slot; arranging moves B into it.
    SendMessage(set.client, WM_MDIICONARRANGE, 0, 0);
    EXPECT_EQ(set.rectOf(b), (RECT{0, 300 - h, w, 300}));
}

TEST(MdiClient, EachChildHasItsOwnSystemMenuWithTheChildKeys) {
    MdiSet set;
    HWND a = set.create("A");
    HMENU menu = GetSystemMenu(a, FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu, GetSystemMenu(set.frame, FALSE));
    char text[64];
    GetMenuString(menu, static_cast<UINT>(SC_CLOSE), text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Close\tCtrl+F4");
    GetMenuString(menu, static_cast<UINT>(SC_NEXTWINDOW), text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Nex&t\tCtrl+F6");
    // The child's commands act on the child within the client.
    HWND b = set.create("B");
    SendMessage(b, WM_SYSCOMMAND, SC_NEXTWINDOW, 0);
    EXPECT_EQ(set.active(), a);
    SendMessage(a, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(a));
    SendMessage(a, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(a));
}

namespace {

TEST(MdiClient, PastNineChildrenMoreWindowsListsThemAllAndActivatesTheChoice) {
    MdiSet set;
    std::vector<HWND> children;
    for (int i = 1; i <= 11; ++i)
        children.push_back(set.create(("Doc" + std::to_string(i)).c_str()));
    // Cascade, separator, nine children, More Windows.
    ASSERT_EQ(GetMenuItemCount(set.windowMenu), 12);
    // The id is taken from the last position, so the test does not depend on which number the
    // client picks for this entry.
    const UINT more = GetMenuItemID(set.windowMenu, 11);
    char text[64] = {};
    GetMenuString(set.windowMenu, more, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&More Windows...");
    int listed = -1;
    // Queued before the command is sent, because the dialog runs its own loop and SendMessage does
    // not return until it closes. The focus is expected to be in the dialog's list box at that
    // moment.
    set.scr.script().call([&] { listed = static_cast<int>(SendMessage(GetFocus(), 0x018B /* LB_GETCOUNT */, 0, 0)); });
    set.scr.script().key(VK_HOME).key(VK_RETURN);  // the first child, then OK
    SendMessage(set.frame, WM_COMMAND, more, 0);
    EXPECT_EQ(listed, 11);
    EXPECT_EQ(set.active(), children[0]);
    // Back to nine: the entry goes.
    DestroyWindow(children[10]);
    DestroyWindow(children[9]);
    // One item, a separator and nine children. Both windows were destroyed directly, without
    // WM_MDIDESTROY, and the list must still follow.
    EXPECT_EQ(GetMenuItemCount(set.windowMenu), 11);
}

}  // namespace

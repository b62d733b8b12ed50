/*
 * Checks how a CWnd object and its window are tied together and how messages travel through
 * message maps. Small test classes record the handlers that run, in g_log or in their own lists,
 * and the tests compare the order and the results. The covered paths are reflection to child
 * controls, subclassing a window made elsewhere, temporary and permanent handle maps, lifetimes in
 * which the object or the window goes first, and the unpacking of message arguments.
 */
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;

namespace {

// Shared by the handlers of several classes so that their relative order shows. It outlives a
// single test, so each check clears it just before sending.
std::vector<std::string> g_log;
constexpr UINT NM_TESTCLICK = static_cast<UINT>(-2);
constexpr UINT kChildId = 7;

class NotifiedParent : public CWnd {
protected:
    // An ON_NOTIFY handler returns nothing and counts as having handled the message; its answer to
    // the sender goes through `result`.
    void OnChildClick(NMHDR*, LRESULT* result) {
        g_log.push_back("parent");
        *result = 11;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NotifiedParent, CWnd)
    ON_NOTIFY(NM_TESTCLICK, kChildId, OnChildClick)
END_MESSAGE_MAP()

// Reflects the click to itself; answers `claim` (the _EX form).
class ReflectingChildEx : public CWnd {
public:
    BOOL claim = TRUE;

protected:
    // With the _EX form the return value decides: TRUE stops the notification here, FALSE lets it
    // go on to the parent's map.
    BOOL OnReflectedClick(NMHDR*, LRESULT*) {
        g_log.push_back("child");
        return claim;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingChildEx, CWnd)
    ON_NOTIFY_REFLECT_EX(NM_TESTCLICK, OnReflectedClick)
END_MESSAGE_MAP()

class ReflectingChild : public CWnd {
protected:
    // Without _EX the handler cannot decline, so the parent's map is not reached and 22 is the
    // sender's answer.
    void OnReflectedClick(NMHDR*, LRESULT* result) {
        g_log.push_back("child");
        *result = 22;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingChild, CWnd)
    ON_NOTIFY_REFLECT(NM_TESTCLICK, OnReflectedClick)
END_MESSAGE_MAP()

LRESULT sendClick(CWnd& parent, CWnd& child) {
    NMHDR header;
    // Reflection finds the child through this handle, so it must be the child's own window and not
    // the parent's.
    header.hwndFrom = child.m_hWnd;
    header.idFrom = kChildId;
    header.code = NM_TESTCLICK;
    return SendMessage(parent.m_hWnd, WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&header));
}

}  // namespace

TEST(CWnd, ANotificationIsReflectedToTheChildBeforeTheParentSeesIt) {
    uitest::Screen scr;
    NotifiedParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    struct Case {
        BOOL claim;
        std::vector<std::string> expected;
        LRESULT result;
    };
    // A claimed click leaves the result at 0, as the child writes none. An unclaimed one is logged
    // by both, and the parent's 11 comes back.
    for (const Case& c : {Case{TRUE, {"child"}, 0}, Case{FALSE, {"child", "parent"}, 11}}) {
        ReflectingChildEx child;
        child.claim = c.claim;
        ASSERT_TRUE(child.Create(nullptr, "child", 0, RECT{0, 0, 10, 10}, &parent, kChildId));
        g_log.clear();
        EXPECT_EQ(sendClick(parent, child), c.result);
        EXPECT_EQ(g_log, c.expected) << "claim " << c.claim;
        child.DestroyWindow();
    }
    ReflectingChild plain;
    ASSERT_TRUE(plain.Create(nullptr, "plain", 0, RECT{0, 0, 10, 10}, &parent, kChildId));
    g_log.clear();
    EXPECT_EQ(sendClick(parent, plain), 22);
    EXPECT_EQ(g_log, (std::vector<std::string>{"child"}));
    plain.DestroyWindow();
    parent.DestroyWindow();
}

namespace {

// Stands for a window's own procedure before it is subclassed: it logs and answers one probe
// message and leaves the others to the default.
LRESULT originalProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 1) {
        g_log.push_back("original");
        return 1;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Subclasser : public CWnd {
protected:
    LRESULT OnProbe(WPARAM, LPARAM) {
        g_log.push_back("subclass");
        // Default() passes the current message on to the procedure that was there before
        // subclassing. That one answers 1, so the sender gets 2.
        return Default() + 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Subclasser, CWnd)
    ON_MESSAGE(WM_USER + 1, OnProbe)
END_MESSAGE_MAP()

HWND foreignWindow() {
    WNDCLASS wc;
    wc.lpfnWndProc = originalProc;
    wc.lpszClassName = "ForeignTestClass";
    // The result is not checked because more than one test calls this function, and the class may
    // already be registered by then; creating the window needs just that it exists.
    RegisterClass(&wc);
    return CreateWindowEx(0, "ForeignTestClass", "foreign", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(CWnd, AForeignWindowGetsATemporaryObjectUntilIdle) {
    uitest::Screen scr;
    CWinApp app("TempMaps");
    HWND foreign = foreignWindow();
    ASSERT_TRUE(foreign);
    CWnd* temp = CWnd::FromHandle(foreign);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, foreign);
    // Asking twice must give the same temporary object, while the permanent map still knows
    // nothing of the handle.
    EXPECT_EQ(CWnd::FromHandle(foreign), temp);
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    // The idle pass deletes it (the leak checker would report it otherwise);
    // afterwards the window can be joined permanently.
    app.OnIdle(0);
    app.OnIdle(1);
    CWnd joined;
    // From here on `temp` points to a deleted object and must not be used.
    ASSERT_TRUE(joined.Attach(foreign));
    EXPECT_EQ(CWnd::FromHandle(foreign), &joined);
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), &joined);
    // Detach unties the object from the handle without destroying the window, so the test has to
    // destroy it itself.
    EXPECT_EQ(joined.Detach(), foreign);
    DestroyWindow(foreign);
}

TEST(CWnd, ASubclassedWindowsHandlerRunsBeforeTheOriginalProcedure) {
    uitest::Screen scr;
    HWND foreign = foreignWindow();
    Subclasser sub;
    ASSERT_TRUE(sub.SubclassWindow(foreign));
    // The handle already belongs to `sub`, so a second object is refused. The unnamed object dies
    // at the end of this line and must leave the existing subclassing intact.
    EXPECT_FALSE(Subclasser().SubclassWindow(foreign));  // already joined
    g_log.clear();
    EXPECT_EQ(SendMessage(foreign, WM_USER + 1, 0, 0), 2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"subclass", "original"}));
    EXPECT_EQ(sub.UnsubclassWindow(), foreign);
    // Unsubclassing puts the first procedure back, so the next probe is answered with 1 and logged
    // once.
    EXPECT_EQ(GetWindowLongPtr(foreign, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&originalProc));
    g_log.clear();
    EXPECT_EQ(SendMessage(foreign, WM_USER + 1, 0, 0), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"original"}));
    DestroyWindow(foreign);
}

namespace {

class SelfDestroying : public CWnd {
public:
    // Static, because the count is read after the object itself is gone.
    static int deleted;
    ~SelfDestroying() override { ++deleted; }

protected:
    LRESULT OnClosePlease(WPARAM, LPARAM) {
        // Destroying the window leads to PostNcDestroy, which deletes this object while the
        // handler is still running. After this call no member may be touched; returning a constant
        // is fine.
        DestroyWindow();
        return 9;
    }
    // Requires that the object was made with new, and that nobody else deletes it.
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};
int SelfDestroying::deleted = 0;

BEGIN_MESSAGE_MAP(SelfDestroying, CWnd)
    ON_MESSAGE(WM_USER + 2, OnClosePlease)
END_MESSAGE_MAP()

}  // namespace

TEST(CWnd, AWindowDestroyedInItsOwnHandlerIsNotTouchedAfterwards) {
    uitest::Screen scr;
    auto* wnd = new SelfDestroying;
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, "self", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr));
    // Copied now, because `wnd` is a dangling pointer once the message below has been sent.
    HWND hwnd = wnd->m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), wnd);
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 2, 0, 0), 9);
    EXPECT_EQ(SelfDestroying::deleted, 1);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST(CWnd, TheCurrentMessageIsTheOneBeingHandled) {
    uitest::Screen scr;
    struct Probe : CWnd {
        UINT seen = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_USER + 3)
                seen = GetCurrentMessage()->message;
            // Passing the message on keeps normal handling, including the messages that creation
            // and destruction need.
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } probe;
    ASSERT_TRUE(probe.CreateEx(0, nullptr, "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    probe.SendMessage(WM_USER + 3);
    EXPECT_EQ(probe.seen, WM_USER + 3);
    probe.DestroyWindow();
}

namespace {

// A variable and not a constant, because ON_REGISTERED_MESSAGE stores its address; a registered
// message gets its number at run time.
UINT g_registered = WM_USER + 50;  // as RegisterWindowMessage would answer
constexpr UINT kBnClicked = 0;

class MapUser : public CWnd {
public:
    std::vector<std::string> seen;

protected:
    LRESULT OnRegistered(WPARAM w, LPARAM) {
        seen.push_back("registered " + std::to_string(w));
        return 5;
    }
    void OnRangeClick(UINT id, NMHDR*, LRESULT*) { seen.push_back("range " + std::to_string(id)); }
    void OnButton() { seen.push_back("button"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MapUser, CWnd)
    ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
    ON_NOTIFY_RANGE(NM_TESTCLICK, 20, 29, OnRangeClick)
    ON_BN_CLICKED(31, OnButton)
END_MESSAGE_MAP()

class SelfClicking : public CWnd {
public:
    int clicks = 0;

protected:
    void OnClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SelfClicking, CWnd)
    ON_CONTROL_REFLECT(kBnClicked, OnClicked)
END_MESSAGE_MAP()

}  // namespace

TEST(CWnd, RegisteredMessagesRangesAndControlReflectionReachTheirHandlers) {
    uitest::Screen scr;
    MapUser wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "maps", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_EQ(wnd.SendMessage(g_registered, 3, 0), 5);
    NMHDR header;
    header.idFrom = 25;
    header.code = NM_TESTCLICK;
    wnd.SendMessage(WM_NOTIFY, 25, reinterpret_cast<LPARAM>(&header));
    header.idFrom = 30;  // outside the range: nobody
    wnd.SendMessage(WM_NOTIFY, 30, reinterpret_cast<LPARAM>(&header));
    // A control that reflects its own click keeps it from the parent's map;
    // one that does not lets the parent see it.
    SelfClicking reflecting;
    // Both controls use id 31, so the window handle in lParam is what tells them apart.
    ASSERT_TRUE(reflecting.Create(nullptr, "r", 0, RECT{0, 0, 5, 5}, &wnd, 31));
    CWnd plain;
    ASSERT_TRUE(plain.Create(nullptr, "p", 0, RECT{0, 0, 5, 5}, &wnd, 31));
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(31, kBnClicked), reinterpret_cast<LPARAM>(reflecting.m_hWnd));
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(31, kBnClicked), reinterpret_cast<LPARAM>(plain.m_hWnd));
    EXPECT_EQ(reflecting.clicks, 1);
    // The button entry appears once: it comes from the plain control, as the reflecting one kept
    // its click. Id 30 left no entry because the range ends at 29.
    EXPECT_EQ(wnd.seen, (std::vector<std::string>{"registered 3", "range 25", "button"}));
    plain.DestroyWindow();
    reflecting.DestroyWindow();
    wnd.DestroyWindow();
}

TEST(CWnd, AnObjectDeletedBeforeItsWindowTakesTheWindowAlong) {
    uitest::Screen scr;
    auto* wnd = new Subclasser;
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, "early", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr));
    HWND hwnd = wnd->m_hWnd;
    // The destructor has to destroy the window and clear the handle map, since the window would
    // otherwise keep a link to freed memory.
    delete wnd;  // no message may reach the freed object
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    // Delivers whatever is still queued; a leftover message for the destroyed window must do no
    // harm.
    uitest::Screen::pump();
}

namespace {

class Handlers : public CWnd {
public:
    bool refuse = false;
    std::vector<std::string> seen;

protected:
    int OnCreate(LPCREATESTRUCT cs) {
        seen.push_back(std::string("create ") + cs->lpszName);
        // Answering -1 to WM_CREATE makes the whole creation fail, while 0 lets it go on.
        return refuse ? -1 : 0;
    }
    void OnSize(UINT, int cx, int cy) { seen.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    void OnLButtonDown(UINT, CPoint p) { seen.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void OnTimer(UINT_PTR id) { seen.push_back("timer " + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Handlers, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_TIMER()
END_MESSAGE_MAP()

}  // namespace

TEST(CWnd, WindowMessagesReachHandlersWithTheirUnpackedArguments) {
    uitest::Screen scr;
    Handlers wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "h", WS_POPUP, 0, 0, 30, 20, nullptr, nullptr));
    // Looks at the first entry alone, since creation may bring further messages, such as a size,
    // after it.
    EXPECT_EQ(wnd.seen.front(), "create h");
    wnd.seen.clear();
    wnd.SendMessage(WM_SIZE, 0, MAKELPARAM(70, 40));
    // The -3 travels as an unsigned 16 bit word, 0xFFFD, and must be sign-extended again;
    // otherwise the handler would see 65533.
    wnd.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(-3, 9));
    wnd.SendMessage(WM_TIMER, 12, 0);
    EXPECT_EQ(wnd.seen, (std::vector<std::string>{"size 70x40", "down -3,9", "timer 12"}));
    wnd.DestroyWindow();

    // A creation its handler refuses fails and leaves the object unjoined.
    Handlers refused;
    refused.refuse = true;
    EXPECT_FALSE(refused.CreateEx(0, nullptr, "r", WS_POPUP, 0, 0, 30, 20, nullptr, nullptr));
    EXPECT_EQ(refused.m_hWnd, nullptr);
}

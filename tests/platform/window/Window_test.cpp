// The window tree and the messages its changes send, in the pinned orders.
#include "TestWindows.h"

// The drawing layer and the window layer in one source: their region
// constants are defined once.
#include "platform/gdi/drawing/Regions.h"

#include <thread>

using namespace win;
using wt::make;
using Names = std::vector<std::string>;

// Gives each test a visible popup, frame, at the screen's origin and a log that starts empty. With
// the frame at 0,0, a child's coordinates in its parent are also its screen coordinates.
class WindowOrder : public wt::WindowTest {
protected:
    HWND frame = nullptr;

    void SetUp() override {
        frame = make("Plain", "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
        scr.log().name(frame, "frame");
        // Run before clearing, so that what the creation left pending is logged now and wiped, and
        // does not turn up in a test's expected list.
        scr.run();
        scr.log().clear();
    }

    // The handle can be named only once make has returned, when the creation messages are already
    // logged. Labels still appear on them, because labelled() looks the names up when it is
    // called.
    HWND child(const char* name, DWORD style, RECT r, int id = 0) {
        HWND h = make("Plain", name, style, r, frame, id);
        scr.log().name(h, name);
        return h;
    }
};

TEST_F(WindowOrder, VisibleChildCreationSendsThePinnedOrder) {
    HWND c = child("child", WS_CHILD | WS_VISIBLE, RECT{10, 20, 110, 70}, 5);
    scr.log().name(c, "child");
    const Names expected{"child:WM_NCCREATE",
                         "child:WM_NCCALCSIZE",
                         "child:WM_CREATE",
                         "child:WM_SIZE",
                         "child:WM_MOVE",
                         "frame:WM_PARENTNOTIFY",
                         "child:WM_SHOWWINDOW",
                         "child:WM_WINDOWPOSCHANGING",
                         "child:WM_WINDOWPOSCHANGED"};
    EXPECT_EQ(scr.log().labelled(), expected) << scr.log().text();
    // The indices below rely on the order just checked: entry 3 is WM_SIZE, 4 is WM_MOVE, 5 is
    // WM_PARENTNOTIFY and 6 is WM_SHOWWINDOW.
    auto entries = scr.log().entries();
    // The rectangle 10,20 to 110,70 gives 100 by 50, and without a border the client area is the
    // whole window.
    EXPECT_EQ(entries[3].lParam, MAKELPARAM(100, 50));  // WM_SIZE: client size
    EXPECT_EQ(entries[4].lParam, MAKELPARAM(10, 20));   // WM_MOVE: client origin in the parent
    // The low word tells the parent what happened, the high word carries the child's id.
    EXPECT_EQ(entries[5].wParam, MAKEWPARAM(WM_CREATE, 5));
    EXPECT_EQ(reinterpret_cast<HWND>(entries[5].lParam), c);
    EXPECT_EQ(entries[6].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_TRUE(IsWindowVisible(c));
}

TEST_F(WindowOrder, DestroyingAParentSendsDestroyParentFirstAndNcDestroyChildrenFirst) {
    HWND parent = child("parent", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 200});
    HWND a = make("Plain", "a", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, parent);
    HWND b = make("Plain", "b", WS_CHILD | WS_VISIBLE, RECT{50, 0, 100, 50}, parent);
    scr.log().name(a, "a");
    scr.log().name(b, "b");
    scr.run();
    scr.log().clear();
    ASSERT_TRUE(DestroyWindow(parent));
    // Children go top of the z-order first: a new child goes to the bottom,
    // so a, created first, is on top.
    const Names expected{"parent:WM_DESTROY", "a:WM_DESTROY",   "b:WM_DESTROY",
                         "a:WM_NCDESTROY",    "b:WM_NCDESTROY", "parent:WM_NCDESTROY"};
    // Two passes over the tree: WM_DESTROY goes down from the parent, WM_NCDESTROY comes back up,
    // so a parent still exists while its children finish.
    EXPECT_EQ(scr.log().only({WM_DESTROY, WM_NCDESTROY}).labelled(), expected) << scr.log().text();
    // The visible parent is hidden first, which gives the position pair, and the frame is notified
    // before any WM_DESTROY. Only the window that was asked to go is announced: a and b send no
    // notification of their own.
    const Names whole{"parent:WM_WINDOWPOSCHANGING",
                      "parent:WM_WINDOWPOSCHANGED",
                      "frame:WM_PARENTNOTIFY",
                      "parent:WM_DESTROY",
                      "a:WM_DESTROY",
                      "b:WM_DESTROY",
                      "a:WM_NCDESTROY",
                      "b:WM_NCDESTROY",
                      "parent:WM_NCDESTROY"};
    EXPECT_EQ(scr.log().labelled(), whole) << scr.log().text();
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
}

TEST_F(WindowOrder, StaleHandlesStayInvalidWhenTheirSlotIsReused) {
    HWND first = child("first", WS_CHILD, RECT{0, 0, 10, 10});
    DestroyWindow(first);
    HWND second = child("second", WS_CHILD, RECT{0, 0, 10, 10});
    // A handle must differ from the one before it even if the same slot serves both, or a caller
    // holding the old value would reach the new window.
    EXPECT_NE(first, second);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(second));
    EXPECT_FALSE(PostMessage(first, WM_USER, 0, 0));
    EXPECT_FALSE(SetWindowPos(first, nullptr, 1, 1, 1, 1, SWP_NOZORDER));
}

// Each row runs one change on a fresh pair of siblings, a and b, and compares the full list of
// messages, so an extra message fails as surely as a missing one.
TEST_F(WindowOrder, ChangesSendThePinnedOrders) {
    struct Case {
        const char* what;
        std::function<void(HWND a, HWND b)> change;
        Names expected;
    };
    const std::vector<Case> cases{
        {"move only",
         [](HWND a, HWND) { SetWindowPos(a, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
         {"a:WM_WINDOWPOSCHANGING", "a:WM_WINDOWPOSCHANGED", "a:WM_MOVE"}},
        {"move and size",
         [](HWND a, HWND) { MoveWindow(a, 5, 6, 70, 80, TRUE); },
         {"a:WM_WINDOWPOSCHANGING", "a:WM_NCCALCSIZE", "a:WM_WINDOWPOSCHANGED", "a:WM_MOVE", "a:WM_SIZE"}},
        {"z-order only",
         [](HWND a, HWND) { SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
         {"a:WM_WINDOWPOSCHANGING", "a:WM_WINDOWPOSCHANGED"}},
        {"hide",
         [](HWND a, HWND) { ShowWindow(a, SW_HIDE); },
         {"a:WM_SHOWWINDOW", "a:WM_WINDOWPOSCHANGING", "a:WM_WINDOWPOSCHANGED"}},
        {"hide hidden",
         [](HWND a, HWND) {
             ShowWindow(a, SW_HIDE);
             // The second hide must add nothing: the expected list is that of a single hide.
             ShowWindow(a, SW_HIDE);
         },
         {"a:WM_SHOWWINDOW", "a:WM_WINDOWPOSCHANGING", "a:WM_WINDOWPOSCHANGED"}},
        {"focus moves",
         [](HWND a, HWND b) {
             // The frame holds the focus when a case starts, so its WM_KILLFOCUS leads the list.
             // The loser is told before the winner each time.
             SetFocus(a);
             SetFocus(b);
         },
         {"frame:WM_KILLFOCUS", "a:WM_SETFOCUS", "a:WM_KILLFOCUS", "b:WM_SETFOCUS"}},
        {"hiding the focus gives it to the parent",
         [](HWND a, HWND) {
             SetFocus(a);
             // The focus moves in the middle of the hide, between WM_WINDOWPOSCHANGING and
             // WM_WINDOWPOSCHANGED.
             ShowWindow(a, SW_HIDE);
         },
         {"frame:WM_KILLFOCUS", "a:WM_SETFOCUS", "a:WM_SHOWWINDOW", "a:WM_WINDOWPOSCHANGING", "a:WM_KILLFOCUS",
          "frame:WM_SETFOCUS", "a:WM_WINDOWPOSCHANGED"}},
        {"capture moves",
         [](HWND a, HWND b) {
             // Nothing had the capture yet, so this sends no message. Then a hears of its loss to
             // b, and b of the release.
             SetCapture(a);
             SetCapture(b);
             ReleaseCapture();
         },
         {"a:WM_CAPTURECHANGED", "b:WM_CAPTURECHANGED"}},
        {"reparent a visible child",
         [](HWND a, HWND b) { SetParent(a, b); },
         {"a:WM_WINDOWPOSCHANGING", "a:WM_WINDOWPOSCHANGED", "a:WM_WINDOWPOSCHANGING", "a:WM_WINDOWPOSCHANGED"}},
        {"style change",
         [](HWND a, HWND) { SetWindowLongPtr(a, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_BORDER); },
         {"a:WM_STYLECHANGING", "a:WM_STYLECHANGED"}},
        {"disable", [](HWND a, HWND) { EnableWindow(a, FALSE); }, {"a:WM_CANCELMODE", "a:WM_ENABLE"}},
        {"disabling the focus",
         [](HWND a, HWND) {
             SetFocus(a);
             // Unlike hiding, disabling does not hand the focus to the parent: a gets WM_KILLFOCUS
             // and the frame gets no WM_SETFOCUS. WM_ENABLE comes last.
             EnableWindow(a, FALSE);
         },
         {"frame:WM_KILLFOCUS", "a:WM_SETFOCUS", "a:WM_CANCELMODE", "a:WM_KILLFOCUS", "a:WM_ENABLE"}},
    };
    for (const Case& c : cases) {
        HWND a = child("a", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50});
        HWND b = child("b", WS_CHILD | WS_VISIBLE, RECT{60, 0, 110, 50});
        // The rows that move the focus count on the frame holding it. This has to come before the
        // clear, or its own messages would join the row's list.
        SetFocus(frame);
        scr.run();
        scr.log().clear();
        c.change(a, b);
        // Painting and pointer messages are filtered out, since the rows pin only the order of the
        // change itself.
        EXPECT_EQ(scr.log().without({WM_NCHITTEST, WM_SETCURSOR, WM_PAINT, WM_ERASEBKGND, WM_NCPAINT}).labelled(),
                  c.expected)
            << c.what << "\n"
            << scr.log().text();
        ReleaseCapture();
        // The order matters after the reparenting row, which leaves a inside b: destroying b first
        // would take a with it.
        DestroyWindow(a);
        DestroyWindow(b);
    }
}

TEST_F(WindowOrder, ShowingATopLevelActivatesItBeforeWindowPosChanged) {
    HWND other = make("Plain", "other", WS_POPUP, RECT{0, 0, 100, 100});
    scr.log().name(other, "other");
    // A top-level is asked for its size limits before WM_NCCREATE, which the child above was not.
    // Made without WS_VISIBLE, it stops after WM_MOVE, with no show or position messages.
    const Names creation{"other:WM_GETMINMAXINFO", "other:WM_NCCREATE", "other:WM_NCCALCSIZE",
                         "other:WM_CREATE",        "other:WM_SIZE",     "other:WM_MOVE"};
    EXPECT_EQ(scr.log().labelled(), creation);
    scr.log().clear();
    ShowWindow(other, SW_SHOW);
    // The frame held the focus; the new window's default activation takes it.
    const Names expected{"other:WM_SHOWWINDOW", "other:WM_WINDOWPOSCHANGING", "frame:WM_NCACTIVATE",
                         "frame:WM_ACTIVATE",   "other:WM_NCACTIVATE",        "other:WM_ACTIVATE",
                         "frame:WM_KILLFOCUS",  "other:WM_SETFOCUS",          "other:WM_WINDOWPOSCHANGED"};
    EXPECT_EQ(scr.log().labelled(), expected) << scr.log().text();
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), other);
}

TEST_F(WindowOrder, CreationFailsCleanlyWhenCreateAnswersMinusOne) {
    // An answer from the handler stands as the message's result; an empty optional leaves the
    // message to the usual handling.
    wt::handler() = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE)
            return -1;
        return std::nullopt;
    };
    HWND h = make("Plain", "refused", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, frame);
    EXPECT_EQ(h, nullptr);
    // The names are compared without labels, since a refused creation returns no handle to label.
    const Names names = scr.log().names();
    // The refused window is still taken down with WM_DESTROY and WM_NCDESTROY, so a procedure can
    // free what it set up. WM_SIZE, WM_MOVE and the parent's notification are never sent.
    const Names expected{"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_DESTROY", "WM_NCDESTROY"};
    EXPECT_EQ(names, expected) << scr.log().text();
}

TEST_F(WindowOrder, GeometryAndTreeQueries) {
    HWND a = child("a", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 110, 60}, 7);
    HWND b = child("b", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5}, 8);
    RECT r;
    GetClientRect(a, &r);
    // WS_BORDER takes one pixel on each side: 100 - 2 = 98 and 50 - 2 = 48. The same pixel moves
    // the client origin from 10,10 to 11,11 below.
    EXPECT_EQ(r, (RECT{0, 0, 98, 48}));
    GetWindowRect(a, &r);
    EXPECT_EQ(r, (RECT{10, 10, 110, 60}));
    POINT p{0, 0};
    ClientToScreen(a, &p);
    EXPECT_EQ(p, (POINT{11, 11}));
    EXPECT_EQ(GetDlgItem(frame, 7), a);
    EXPECT_EQ(GetParent(a), frame);
    // A new child goes to the bottom: creation order is the GW_CHILD,
    // GW_HWNDNEXT order (and a dialog's tab order).
    EXPECT_EQ(GetWindow(frame, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    // Raising b puts it in front of a, so the GW_CHILD walk now starts with it although it was
    // created second.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(frame, GW_CHILD), b);
    EXPECT_TRUE(IsChild(frame, a));
    EXPECT_EQ(GetAncestor(a, GA_ROOT), frame);
    SetProp(a, "Key", reinterpret_cast<HANDLE>(42));
    // Property names are matched without regard to case: set as "Key", found as "key".
    EXPECT_EQ(GetProp(a, "key"), reinterpret_cast<HANDLE>(42));
    EXPECT_EQ(windowText(a), "a");
    SetWindowText(a, "renamed");
    EXPECT_EQ(windowText(a), "renamed");
}

// A subclassing procedure sees messages first and passes them on.
namespace {
// The procedure that subclassProc passes on to. It lives at file scope because a window procedure
// is a plain function pointer and cannot capture, and it must be set before subclassProc handles a
// message.
WNDPROC previous = nullptr;
int subclassSeen = 0;
LRESULT subclassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 9)
        ++subclassSeen;
    // Every message goes on, counted or not, and the older procedure's answer is returned
    // unchanged.
    return CallWindowProc(previous, h, m, w, l);
}
}  // namespace

TEST_F(WindowOrder, SubclassingChainsWindowProcedures) {
    int original = 0;
    subclassSeen = 0;
    // Answers with a running count, so the 1 that SendMessage returns below proves that the
    // message got past the subclass to the original procedure and that the answer came back.
    wt::handler() = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 9)
            return ++original;
        return std::nullopt;
    };
    previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclassProc)));
    EXPECT_EQ(SendMessage(frame, WM_USER + 9, 0, 0), 1);
    EXPECT_EQ(subclassSeen, 1);
    // With the old procedure restored, the next message raises only original to 2, while
    // subclassSeen stays at 1.
    SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    SendMessage(frame, WM_USER + 9, 0, 0);
    EXPECT_EQ(subclassSeen, 1);
    EXPECT_EQ(original, 2);
}

TEST_F(WindowOrder, MaximizeMinimizeAndRestoreKeepTheNormalRectangle) {
    HWND top = make("Plain", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 500, 400});
    scr.log().name(top, "top");
    // The work area is set before maximizing, since the maximized window is expected to fill
    // exactly this rectangle.
    scr.backend().setWorkArea(RECT{0, 0, 1280, 984});
    scr.run();
    scr.log().clear();
    ShowWindow(top, SW_SHOWMAXIMIZED);
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r, (RECT{0, 0, 1280, 984}));
    EXPECT_TRUE(IsZoomed(top));
    auto sizes = scr.log().of(top).only({WM_SIZE}).entries();
    // One state change gives one WM_SIZE. The assertion also guards the index on the next line.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_MAXIMIZED);

    WINDOWPLACEMENT p;
    ASSERT_TRUE(GetWindowPlacement(top, &p));
    EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // While maximized, the placement still reports the rectangle from before, which is what a
    // later restore returns to.
    EXPECT_EQ(p.rcNormalPosition, (RECT{100, 100, 500, 400}));

    // WM_GETMINMAXINFO may give another maximized rectangle.
    ShowWindow(top, SW_RESTORE);
    // The handler edits the structure in place and returns no answer, so the usual handling still
    // follows and must leave the 800 by 600 alone.
    wt::handler() = [](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_GETMINMAXINFO)
            reinterpret_cast<MINMAXINFO*>(lp)->ptMaxSize = POINT{800, 600};
        return std::nullopt;
    };
    ShowWindow(top, SW_SHOWMAXIMIZED);
    GetWindowRect(top, &r);
    EXPECT_EQ(r, (RECT{0, 0, 800, 600}));
    // Removed here so that the override touches only the one maximize above.
    wt::handler() = nullptr;

    // The window is minimized straight from the maximized state, which clears the zoomed state,
    // and the restore brings back the normal rectangle, not the maximized one.
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    EXPECT_FALSE(IsZoomed(top));
    ShowWindow(top, SW_RESTORE);
    GetWindowRect(top, &r);
    EXPECT_EQ(r, (RECT{100, 100, 500, 400}));

    // A stored placement restores position and state; a record of the wrong
    // length is refused.
    p.rcNormalPosition = RECT{10, 20, 310, 220};
    p.showCmd = SW_SHOWNORMAL;
    ASSERT_TRUE(SetWindowPlacement(top, &p));
    GetWindowRect(top, &r);
    EXPECT_EQ(r, (RECT{10, 20, 310, 220}));
    // Only the length differs from the record accepted just before, so the refusal can come from
    // nothing else.
    p.length = 40;
    EXPECT_FALSE(SetWindowPlacement(top, &p));
}

TEST_F(WindowOrder, DeferredPositionsApplyInOrderWhenTheSetEnds) {
    HWND a = child("a", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10});
    HWND b = child("b", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10});
    HDWP set = BeginDeferWindowPos(2);
    // Each call returns the handle to use for the next one, or null once an entry has failed, so
    // the result has to be stored every time.
    set = DeferWindowPos(set, a, nullptr, 0, 0, 100, 24, SWP_NOZORDER);
    set = DeferWindowPos(set, b, nullptr, 0, 24, 100, 76, SWP_NOZORDER);
    RECT r;
    GetWindowRect(a, &r);
    EXPECT_EQ(r, (RECT{0, 0, 10, 10})) << "nothing moves before the set ends";
    scr.log().clear();
    ASSERT_TRUE(EndDeferWindowPos(set));
    GetWindowRect(b, &r);
    // The entry gave a position and a size: left 0 and width 100, top 24 and height 76, so the
    // bottom is 24 + 76 = 100.
    EXPECT_EQ(r, (RECT{0, 24, 100, 100}));
    const Names order = scr.log().only({WM_WINDOWPOSCHANGED}).labelled();
    EXPECT_EQ(order, (Names{"a:WM_WINDOWPOSCHANGED", "b:WM_WINDOWPOSCHANGED"}));
    // Ending a set uses it up, so the same handle cannot be ended again.
    EXPECT_FALSE(EndDeferWindowPos(set));
    HDWP bad = BeginDeferWindowPos(1);
    EXPECT_EQ(DeferWindowPos(bad, reinterpret_cast<HWND>(0x7777), nullptr, 0, 0, 1, 1, 0), nullptr);
    EXPECT_FALSE(EndDeferWindowPos(bad)) << "a failed entry frees the set";
}

TEST_F(WindowOrder, TopmostTopLevelsStayAboveOthers) {
    HWND pinned = make("Plain", "pinned", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    SetWindowPos(pinned, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND later = make("Plain", "later", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    // Raising a normal window takes it only to the top of the normal ones; the topmost window
    // stays in front.
    BringWindowToTop(later);
    EXPECT_EQ(GetTopWindow(nullptr), pinned);
    EXPECT_EQ(GetWindow(pinned, GW_HWNDNEXT), later);
    // The back end's stacking has to agree with the window tree, or the screen would show another
    // order than the one the queries report.
    EXPECT_EQ(scr.backend().stacking().front(), pinned);
    // Once it has left the topmost group, pinned can be passed by the same call that failed to
    // pass it before.
    SetWindowPos(pinned, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    BringWindowToTop(later);
    EXPECT_EQ(GetTopWindow(nullptr), later);
}

// An in-place drop-down list: a child turned into a topmost popup owned by the
// view, shown without activation.
TEST_F(WindowOrder, AChildBecomesAPopupWithItsOwnSurface) {
    HWND list = child("list", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 90});
    // Hidden first, so that none of the half-made states between child and popup is shown.
    ShowWindow(list, SW_HIDE);
    SetParent(list, nullptr);
    // The style is replaced as a whole, so WS_CHILD and WS_VISIBLE both go. The window has to
    // count as a popup before the next call, which then sets an owner and not a parent.
    SetWindowLongPtr(list, GWL_STYLE, WS_POPUP);
    SetWindowLongPtr(list, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(frame));
    // Places and shows the list in one step: 300 + 50 and 300 + 80 give the 350,380 corner checked
    // below. SWP_NOACTIVATE is why the frame stays the active window.
    SetWindowPos(list, HWND_TOPMOST, 300, 300, 50, 80, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    EXPECT_EQ(GetAncestor(list, GA_ROOT), list);
    EXPECT_EQ(GetParent(list), frame) << "a popup's parent is its owner";
    EXPECT_EQ(GetActiveWindow(), frame);
    // The count is asserted first because at() throws when the list has no surface of its own.
    ASSERT_EQ(scr.backend().surfaces().count(list), 1u);
    EXPECT_EQ(scr.backend().surfaces().at(list).rect, (RECT{300, 300, 350, 380}));
    DestroyWindow(frame);
    EXPECT_FALSE(IsWindow(list)) << "owned popups go with their owner";
}

TEST_F(WindowOrder, DestroyingTheActiveTopLevelHandsActivationOnBeforeDestroy) {
    HWND other = make("Plain", "other", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND top = make("Plain", "top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND c = make("Plain", "c", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, top);
    scr.log().name(other, "other");
    scr.log().name(top, "top");
    scr.log().name(c, "c");
    // Focus and capture both sit in a child of the window about to go, so the destruction has to
    // take them from inside the tree, not only from top itself.
    SetFocus(c);
    SetCapture(c);
    scr.run();
    scr.log().clear();
    DestroyWindow(top);
    // Activation and focus move to other during the hide, and the capture is dropped after it, all
    // before the first WM_DESTROY. By then no window in the doomed tree holds any of them.
    const Names expected{
        "top:WM_WINDOWPOSCHANGING", "top:WM_NCACTIVATE", "top:WM_ACTIVATE",   "other:WM_NCACTIVATE",
        "other:WM_ACTIVATE",        "c:WM_KILLFOCUS",    "other:WM_SETFOCUS", "top:WM_WINDOWPOSCHANGED",
        "c:WM_CAPTURECHANGED",      "top:WM_DESTROY",    "c:WM_DESTROY",      "c:WM_NCDESTROY",
        "top:WM_NCDESTROY"};
    EXPECT_EQ(scr.log().labelled(), expected) << scr.log().text();
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowOrder, AChildMadeDuringItsParentsDestructionGoesWithIt) {
    HWND parent = child("parent", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND late = nullptr;
    wt::handler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The child appears after its parent's destruction has begun. The children therefore have
        // to be looked up after WM_DESTROY returns; a list taken earlier would miss late and leave
        // it without a parent.
        if (h == parent && m == WM_DESTROY)
            late = make("Plain", "late", WS_CHILD, RECT{0, 0, 5, 5}, parent);
        return std::nullopt;
    };
    DestroyWindow(parent);
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(IsWindow(late));
    EXPECT_FALSE(IsWindow(parent));
}

// An in-place list ends its edit and destroys itself when it loses
// the focus; the focus goes on to the new window and nowhere else.
TEST_F(WindowOrder, AWindowDestroyingItselfOnKillFocusLeavesTheFocusToTheNewWindow) {
    HWND list = child("list", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50});
    HWND view = child("view", WS_CHILD | WS_VISIBLE, RECT{60, 0, 110, 50});
    HWND focusDuringKill = nullptr;
    wt::handler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == list && m == WM_KILLFOCUS) {
            // The focus has already moved when WM_KILLFOCUS arrives, so the loser can ask who gets
            // it, and here finds view.
            focusDuringKill = GetFocus();
            DestroyWindow(list);
            // Answering here ends the handling, as the window is already gone.
            return 0;
        }
        return std::nullopt;
    };
    SetFocus(list);
    scr.run();
    scr.log().clear();
    SetFocus(view);
    // There is no WM_SETFOCUS for the frame: the list no longer holds the focus when it is
    // destroyed, so nothing is handed to its parent, and view still gets its message last.
    const Names expected{"list:WM_KILLFOCUS",     "list:WM_WINDOWPOSCHANGING", "list:WM_WINDOWPOSCHANGED",
                         "frame:WM_PARENTNOTIFY", "list:WM_DESTROY",           "list:WM_NCDESTROY",
                         "view:WM_SETFOCUS"};
    EXPECT_EQ(scr.log().without({WM_PAINT, WM_ERASEBKGND, WM_NCPAINT}).labelled(), expected) << scr.log().text();
    EXPECT_EQ(focusDuringKill, view);
    EXPECT_EQ(GetFocus(), view);
}

TEST_F(WindowOrder, ClassesAreFoundByNameWithoutRegardToCaseAndRegisteredOnce) {
    WNDCLASS wc;
    wc.lpfnWndProc = wt::testProc;
    wc.style = CS_DBLCLKS;
    // Eight extra bytes hold one pointer-sized value at offset 0. Offset 8 is the first one
    // outside, and the write to it below is refused.
    wc.cbWndExtra = 8;
    wc.lpszClassName = "Afx:Test";
    const ATOM atom = RegisterClass(&wc);
    ASSERT_NE(atom, 0);
    EXPECT_EQ(RegisterClass(&wc), 0) << "a second registration fails";
    WNDCLASS found;
    ASSERT_TRUE(GetClassInfo(nullptr, "AFX:TEST", &found));
    EXPECT_EQ(found.style, static_cast<UINT>(CS_DBLCLKS));
    HWND h = make("afx:test", "x", WS_CHILD, RECT{0, 0, 1, 1}, frame);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetClassLongPtr(h, GCW_ATOM), atom);
    SetWindowLongPtr(h, 0, 0x1234);
    EXPECT_EQ(GetWindowLongPtr(h, 0), 0x1234) << "the class's extra window bytes";
    EXPECT_EQ(SetWindowLongPtr(h, 8, 1), 0) << "past the extra bytes";
    EXPECT_FALSE(UnregisterClass("Afx:Test", nullptr)) << "a window of the class exists";
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass("Afx:Test", nullptr));
    // After unregistering, the name is unknown again and creation gives a null handle.
    EXPECT_EQ(make("Afx:Test", "x", WS_CHILD, RECT{0, 0, 1, 1}, frame), nullptr);
}

TEST_F(WindowOrder, SizesAreBoundedWhateverTheCallerAsks) {
    HWND top = make("Plain", "top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    WINDOWPLACEMENT p;
    GetWindowPlacement(top, &p);
    p.rcNormalPosition = RECT{-2000000000, 0, 2000000000, 2000000000};  // a hostile stored placement
    SetWindowPlacement(top, &p);
    RECT r;
    GetWindowRect(top, &r);
    // The request is 4,000,000,000 pixels wide, more than a 32-bit signed integer holds, so a
    // plain right - left would overflow before any limit applied. Position and size are bounded
    // separately: left to -32767, each side to 8192.
    EXPECT_EQ(r.left, -32767);
    EXPECT_EQ(r.right - r.left, 8192);
    EXPECT_EQ(r.bottom - r.top, 8192);
    scr.run();
    // The drawing surface has to follow the bounded size, since its memory is taken from it.
    const PixelBuffer* buffer = topLevelSurface(top);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->width(), 8192);
}

TEST_F(WindowOrder, OnlyTheOwnerThreadDestroysAWindow) {
    HWND w = make("Plain", "w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    // Starts as TRUE, so the check below passes only if the other thread's call really answered
    // FALSE. The join comes before the read, which makes that answer visible here.
    BOOL answer = TRUE;
    // The owner waits for the other thread: the call must neither destroy
    // the window from the wrong thread nor wait for the owner.
    std::thread other([&] { answer = DestroyWindow(w); });
    other.join();
    EXPECT_FALSE(answer);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_TRUE(DestroyWindow(w));
    static_assert(ERROR == 0 && NULLREGION == 1 && SIMPLEREGION == 2 && COMPLEXREGION == 3, "one set of region kinds");
}

TEST_F(WindowOrder, PropertiesTakeAtomsAsWellAsNames) {
    HWND w = make("Plain", "w", WS_POPUP, RECT{0, 0, 10, 10});
    // A pointer value below 0x10000 stands for an atom, not for text. It must be compared as a
    // number, since reading characters through it would touch invalid memory.
    const char* atom = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(0xC001));
    ASSERT_TRUE(SetProp(w, atom, reinterpret_cast<HANDLE>(7)));
    ASSERT_TRUE(SetProp(w, "Name", reinterpret_cast<HANDLE>(8)));
    EXPECT_EQ(GetProp(w, atom), reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(GetProp(w, "Name"), reinterpret_cast<HANDLE>(8));
    // Removing returns the stored value, and the lookup after it finds nothing.
    EXPECT_EQ(RemoveProp(w, atom), reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(GetProp(w, atom), nullptr);
    EXPECT_EQ(GetProp(w, nullptr), nullptr);
}

TEST_F(WindowOrder, AShortTextBufferNeverSplitsACharacter) {
    // Six bytes in all: g and r take one each, the two letters after them two each.
    HWND w = make("Plain", "gr\xC3\xBC\xC3\x9F", WS_POPUP, RECT{0, 0, 10, 10});  // "grüß"
    char buffer[5];
    // Five bytes leave four for text beside the terminator, which is exactly g, r and the whole
    // two-byte letter.
    EXPECT_EQ(GetWindowText(w, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "gr\xC3\xBC");
    char four[4];
    // Three bytes of text would end in the middle of that letter, so the copy stops after two and
    // leaves one byte unused.
    EXPECT_EQ(GetWindowText(w, four, sizeof four), 2) << "the third byte would start the u";
    EXPECT_STREQ(four, "gr");
    char two[2];
    EXPECT_EQ(GetWindowText(w, two, sizeof two), 1);
    EXPECT_STREQ(two, "g");
}

// Mouse and keyboard input turned into messages: hit-testing, cursor,
// double clicks, capture loops, hooks and system keys.
#include "TestWindows.h"

#include "platform/window/RawInput.h"

using namespace win;
using wt::make;
using Names = std::vector<std::string>;

class Input : public wt::WindowTest {
protected:
    HWND frame = nullptr;

    void SetUp() override {
        frame = make("Plain", "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
        scr.log().name(frame, "frame");
        scr.run();
        scr.log().clear();
    }

    HWND child(const char* name, RECT r, const char* cls = "Plain", DWORD style = 0) {
        HWND h = make(cls, name, WS_CHILD | WS_VISIBLE | style, r, frame);
        scr.log().name(h, name);
        return h;
    }
};

TEST_F(Input, AClickOnATransparentChildReachesTheSiblingBelowAndSetCursorPrecedesMouseMove) {
    // Children created earlier lie above those created later.
    HWND glass = child("glass", RECT{10, 10, 110, 110});
    HWND below = child("below", RECT{10, 10, 110, 110});
    wt::handler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == glass && m == WM_NCHITTEST)
            return HTTRANSPARENT;
        return std::nullopt;
    };
    scr.run();
    scr.log().clear();
    scr.script().move(frame, POINT{50, 50}).down().up();
    scr.run();
    // Each item is hit-tested once: the transparent child first, then the
    // sibling below; WM_SETCURSOR goes to the target and on to its parent.
    // The press asks the child (not the active window itself) whether to
    // activate, and the default answer asks its parent.
    const Names expected{"glass:WM_NCHITTEST",     "below:WM_NCHITTEST", "below:WM_SETCURSOR", "frame:WM_SETCURSOR",
                         "below:WM_MOUSEMOVE",     "glass:WM_NCHITTEST", "below:WM_NCHITTEST", "below:WM_MOUSEACTIVATE",
                         "frame:WM_MOUSEACTIVATE", "below:WM_SETCURSOR", "frame:WM_SETCURSOR", "below:WM_LBUTTONDOWN",
                         "glass:WM_NCHITTEST",     "below:WM_NCHITTEST", "below:WM_SETCURSOR", "frame:WM_SETCURSOR",
                         "below:WM_LBUTTONUP"};
    EXPECT_EQ(scr.log().labelled(), expected) << scr.log().text();
    auto downs = scr.log().of(below).only({WM_LBUTTONDOWN}).entries();
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(40, 40));
    EXPECT_EQ(downs[0].wParam, MK_LBUTTON);
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), below);
}

TEST_F(Input, ASecondClickWithinTheDoubleClickTimeIsADoubleClick) {
    struct Case {
        DWORD gap;
        const char* cls;
        UINT second;
    };
    const Case cases[] = {
        {499, "Clicks", WM_LBUTTONDBLCLK},
        {501, "Clicks", WM_LBUTTONDOWN},
        {100, "Plain", WM_LBUTTONDOWN},  // the class does not ask for double clicks
    };
    for (const Case& c : cases) {
        HWND target = child("target", RECT{0, 0, 100, 100}, c.cls);
        scr.log().clear();
        scr.script().move(target, POINT{5, 5}).down().up().advance(c.gap).down().up();
        scr.run();
        const auto presses = scr.log().of(target).only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}).entries();
        ASSERT_EQ(presses.size(), 2u) << c.gap;
        EXPECT_EQ(presses[0].message, WM_LBUTTONDOWN) << c.gap;
        EXPECT_EQ(presses[1].message, c.second) << c.gap << " ms, class " << c.cls;
        DestroyWindow(target);
        scr.script().advance(1000);  // no click of this case pairs with the next
        scr.run();
    }
}

// A device that stamps its items (the X server) times the double click: two
// presses it stamped close together pair even when the UI thread read the
// second late, and two it stamped apart do not pair though read together.
TEST_F(Input, ADoubleClickIsTimedByTheDevicesOwnClockWhenItGivesOne) {
    struct Case {
        DWORD stampedGap;  // between the presses, on the device's clock
        DWORD readGap;     // between reading them, on the tick count
        UINT second;
    };
    const Case cases[] = {
        {10, 600, WM_LBUTTONDBLCLK},
        {600, 0, WM_LBUTTONDOWN},
    };
    DWORD stamp = 100000;
    for (const Case& c : cases) {
        HWND target = child("target", RECT{0, 0, 100, 100}, "Clicks");
        POINT at{5, 5};
        ClientToScreen(target, &at);
        const auto press = [&](RawInput::Kind kind, DWORD time) {
            return [kind, time, at] {
                RawInput in;
                in.kind = kind;
                in.point = at;
                in.timed = true;
                in.deviceTime = time;
                injectInput(in);
            };
        };
        scr.log().clear();
        scr.script()
            .move(target, POINT{5, 5})
            .call(press(RawInput::Kind::ButtonDown, stamp))
            .call(press(RawInput::Kind::ButtonUp, stamp + 1))
            .advance(c.readGap)
            .call(press(RawInput::Kind::ButtonDown, stamp + c.stampedGap))
            .call(press(RawInput::Kind::ButtonUp, stamp + c.stampedGap + 1));
        scr.run();
        const auto presses = scr.log().of(target).only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}).entries();
        ASSERT_EQ(presses.size(), 2u);
        EXPECT_EQ(presses[1].message, c.second) << c.stampedGap << " ms apart, read " << c.readGap << " ms apart";
        DestroyWindow(target);
        stamp += 100000;
        scr.script().advance(1000);
        scr.run();
    }
}

// A press in a child of the active window asks the child; an answer that
// eats the click keeps the button message from it, and the active window
// stays active either way.
TEST_F(Input, APressInAChildOfTheActiveWindowAsksItAndMayBeEaten) {
    HWND pane = child("pane", RECT{10, 10, 110, 110});
    scr.run();
    ASSERT_EQ(GetActiveWindow(), frame);
    for (LRESULT answer : {LRESULT(MA_ACTIVATE), LRESULT(MA_NOACTIVATEANDEAT)}) {
        wt::handler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (h == pane && m == WM_MOUSEACTIVATE)
                return answer;
            return std::nullopt;
        };
        scr.log().clear();
        scr.script().move(frame, POINT{50, 50}).down().up();
        scr.run();
        EXPECT_EQ(scr.log().of(pane).only({WM_MOUSEACTIVATE}).entries().size(), 1u) << answer;
        EXPECT_EQ(scr.log().of(pane).only({WM_LBUTTONDOWN}).entries().size(), answer == MA_ACTIVATE ? 1u : 0u)
            << answer;
        EXPECT_EQ(GetActiveWindow(), frame);
    }
    // A press on the active window itself asks nothing.
    scr.log().clear();
    scr.script().move(frame, POINT{300, 200}).down().up();
    scr.run();
    EXPECT_TRUE(scr.log().only({WM_MOUSEACTIVATE}).entries().empty()) << scr.log().text();
}

TEST_F(Input, ACaptureLoopEndsWhenAnotherWindowTakesTheCapture) {
    HWND strip = child("strip", RECT{0, 0, 100, 30});
    HWND other = child("other", RECT{0, 50, 100, 80});
    scr.run();
    scr.log().clear();
    bool clicked = false, loopEnded = false;
    UINT breaking = 0;
    wt::handler() = [&](HWND h, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (h == strip && m == WM_LBUTTONDOWN) {
            // The tab strip's click loop: GetMessage while the strip holds the
            // capture; a lost capture dispatches the message just taken.
            SetCapture(strip);
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) {
                if (GetCapture() != strip) {
                    breaking = msg.message;
                    DispatchMessage(&msg);
                    break;
                }
                if (msg.message == WM_LBUTTONUP) {
                    clicked = true;
                    break;
                }
                DispatchMessage(&msg);
            }
            loopEnded = true;
            if (GetCapture() == strip)
                ReleaseCapture();
            return 0;
        }
        if (h == other && m == WM_TIMER && wp == 9) {
            KillTimer(other, 9);
            SetCapture(other);
            return 0;
        }
        return std::nullopt;
    };
    scr.script()
        .move(strip, POINT{10, 10})
        .call([&] { scr.log().clear(); }, "forget the approach")
        .down()
        .call([&] { SetTimer(other, 9, 50, nullptr); }, "other takes the capture soon")
        .advance(50)
        .move(strip, POINT{12, 10})
        .up();
    scr.run();
    EXPECT_TRUE(loopEnded);
    EXPECT_FALSE(clicked);
    EXPECT_EQ(breaking, WM_MOUSEMOVE);
    auto changed = scr.log().of(strip).only({WM_CAPTURECHANGED}).entries();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(changed[0].lParam), other);
    // Inside the loop (depth 1): the timer, during whose handling the strip
    // learns of the loss (depth 2), then the breaking message, dispatched
    // before the loop ends; the release goes to the new holder.
    const Names expected{"strip:WM_LBUTTONDOWN", "other:WM_TIMER", "strip:WM_CAPTURECHANGED", "other:WM_MOUSEMOVE",
                         "other:WM_LBUTTONUP"};
    const auto quiet = {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE};
    EXPECT_EQ(scr.log().without(quiet).labelled(), expected) << scr.log().text();
    std::vector<int> depths;
    for (const auto& e : scr.log().without(quiet).entries())
        depths.push_back(e.depth);
    EXPECT_EQ(depths, (std::vector<int>{0, 1, 2, 1, 0}));
    EXPECT_EQ(GetCapture(), other);
}

namespace {
HHOOK mouseHook = nullptr;
int hookSeen = 0;
}  // namespace

TEST_F(Input, AMouseHookAnsweringOneSwallowsTheClickAndMayUnhookItself) {
    HWND target = child("target", RECT{0, 0, 100, 100});
    hookSeen = 0;
    mouseHook = SetWindowsHookEx(
        WH_MOUSE,
        [](int code, WPARAM msg, LPARAM lp) -> LRESULT {
            if (msg == WM_LBUTTONDOWN) {
                ++hookSeen;
                EXPECT_NE(reinterpret_cast<MOUSEHOOKSTRUCT*>(lp)->hwnd, nullptr);
                UnhookWindowsHookEx(mouseHook);
                return 1;
            }
            return CallNextHookEx(mouseHook, code, msg, lp);
        },
        nullptr, 0);
    scr.script().move(target, POINT{5, 5}).down().up().advance(600).down().up();
    scr.run();
    EXPECT_EQ(hookSeen, 1);
    EXPECT_EQ(scr.log().of(target).count(WM_LBUTTONDOWN), 1) << "the first press was swallowed";
    EXPECT_EQ(scr.log().of(target).count(WM_LBUTTONUP), 2);
    EXPECT_FALSE(UnhookWindowsHookEx(mouseHook));
}

TEST_F(Input, AltFGivesSystemKeysWithTheContextBitThenTheSystemCharacter) {
    HWND target = child("target", RECT{0, 0, 100, 100});
    SetFocus(target);
    scr.run();
    scr.log().clear();
    scr.script().keyDown(VK_MENU).keyDown('F').keyUp('F').keyUp(VK_MENU);
    scr.run();
    const auto keys = scr.log().of(target).without({WM_SETFOCUS, WM_KILLFOCUS}).entries();
    const Names expected{"WM_SYSKEYDOWN", "WM_SYSKEYDOWN", "WM_SYSCHAR", "WM_SYSKEYUP", "WM_SYSKEYUP"};
    EXPECT_EQ(scr.log().of(target).without({WM_SETFOCUS, WM_KILLFOCUS}).names(), expected);
    ASSERT_EQ(keys.size(), 5u);
    constexpr std::uint32_t context = 1u << 29, previous = 1u << 30, released = 1u << 31;
    auto bits = [](LPARAM l) { return static_cast<std::uint32_t>(l); };
    EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(bits(keys[0].lParam), 1u | (0x38u << 16) | context);
    EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>('F'));
    EXPECT_EQ(bits(keys[1].lParam), 1u | (0x21u << 16) | context);
    EXPECT_EQ(keys[2].wParam, static_cast<WPARAM>('f'));
    EXPECT_EQ(bits(keys[2].lParam) & context, context);
    EXPECT_EQ(bits(keys[3].lParam), 1u | (0x21u << 16) | context | previous | released);
    EXPECT_EQ(keys[4].wParam, static_cast<WPARAM>(VK_MENU));
}

TEST_F(Input, ARepeatedKeySetsThePreviousStateBitAndKeyHooksCanSwallow) {
    HWND target = child("target", RECT{0, 0, 100, 100});
    SetFocus(target);
    scr.run();
    scr.log().clear();
    scr.script().keyDown('A').keyDown('A').keyUp('A');
    scr.run();
    const auto downs = scr.log().of(target).only({WM_KEYDOWN}).entries();
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(static_cast<std::uint32_t>(downs[0].lParam) & (1u << 30), 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(downs[1].lParam) & (1u << 30), 1u << 30);
    const auto chars = scr.log().of(target).only({WM_CHAR}).entries();
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));

    static HHOOK keyHook = nullptr;
    keyHook = SetWindowsHookEx(
        WH_KEYBOARD, [](int, WPARAM vk, LPARAM) -> LRESULT { return vk == 'B' ? 1 : 0; }, nullptr, 0);
    scr.log().clear();
    scr.script().key('B').key('C');
    scr.run();
    const Names expected{"WM_KEYDOWN", "WM_CHAR", "WM_KEYUP"};
    EXPECT_EQ(scr.log().of(target).names(), expected);
    EXPECT_EQ(scr.log().of(target).entries()[0].wParam, static_cast<WPARAM>('C'));
    UnhookWindowsHookEx(keyHook);
}

TEST_F(Input, ClickingAnInactiveTopLevelActivatesItThroughMouseActivate) {
    HWND other = make("Plain", "other", WS_POPUP | WS_VISIBLE, RECT{500, 0, 600, 100});
    scr.log().name(other, "other");
    SetActiveWindow(frame);
    scr.run();
    scr.log().clear();
    scr.script().moveTo(POINT{550, 50}).down();
    scr.run();
    const Names expected{"other:WM_NCHITTEST",        "other:WM_SETCURSOR",     "other:WM_MOUSEMOVE",
                         "other:WM_NCHITTEST",        "other:WM_MOUSEACTIVATE", "other:WM_WINDOWPOSCHANGING",
                         "other:WM_WINDOWPOSCHANGED", "frame:WM_NCACTIVATE",    "frame:WM_ACTIVATE",
                         "other:WM_NCACTIVATE",       "other:WM_ACTIVATE",      "frame:WM_KILLFOCUS",
                         "other:WM_SETFOCUS",         "other:WM_SETCURSOR",     "other:WM_LBUTTONDOWN"};
    EXPECT_EQ(scr.log().labelled(), expected) << scr.log().text();
    auto activate = scr.log().of(other).only({WM_ACTIVATE}).entries();
    ASSERT_EQ(activate.size(), 1u);
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_CLICKACTIVE);
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(Input, MouseLeaveAndHoverArePostedForTrackedWindows) {
    HWND a = child("a", RECT{0, 0, 100, 100});
    child("b", RECT{100, 0, 200, 100});
    wt::handler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == a && m == WM_MOUSEMOVE) {
            TRACKMOUSEEVENT t;
            t.dwFlags = TME_LEAVE | TME_HOVER;
            t.hwndTrack = a;
            t.dwHoverTime = HOVER_DEFAULT;
            TrackMouseEvent(&t);
        }
        return std::nullopt;
    };
    using namespace std::chrono_literals;
    scr.script().move(a, POINT{10, 10}).advance(399ms);
    scr.run();
    EXPECT_FALSE(scr.log().of(a).contains(WM_MOUSEHOVER));
    scr.script().advance(1);
    scr.run();
    EXPECT_EQ(scr.log().of(a).count(WM_MOUSEHOVER), 1);
    scr.script().moveTo(POINT{150, 10});
    scr.run();
    EXPECT_EQ(scr.log().of(a).count(WM_MOUSELEAVE), 1);
}

TEST_F(Input, AcceleratorsTurnKeysIntoCommands) {
    HWND target = child("target", RECT{0, 0, 100, 100});
    SetFocus(target);
    const ACCEL table[] = {{FVIRTKEY | FCONTROL, 'S', 100}, {FVIRTKEY, VK_F1, 101}, {0, 'x', 102}};
    HACCEL accel = CreateAcceleratorTable(table, 3);
    ASSERT_NE(accel, nullptr);
    std::vector<WPARAM> commands;
    wt::handler() = [&](HWND h, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (h == frame && m == WM_COMMAND)
            commands.push_back(wp);
        return std::nullopt;
    };
    scr.script().keyDown(VK_CONTROL).key('S').keyUp(VK_CONTROL).key('S').key(VK_F1).chars("x");
    // The application's loop: accelerators before translation.
    while (scr.backend().hasSteps()) {
        scr.backend().runStep();
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (!TranslateAccelerator(frame, accel, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
    }
    const std::vector<WPARAM> expected{MAKEWPARAM(100, 1), MAKEWPARAM(101, 1), MAKEWPARAM(102, 1)};
    EXPECT_EQ(commands, expected);
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
}

TEST_F(Input, TheClassCursorIsSetThroughSetCursorAndParentsMayOverride) {
    WNDCLASSEX wc;
    wc.lpfnWndProc = wt::testProc;
    wc.lpszClassName = "Beam";
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    RegisterClassEx(&wc);
    HWND edit = child("edit", RECT{0, 0, 100, 20}, "Beam");
    EXPECT_EQ(GetClassLongPtr(edit, GCLP_HCURSOR), reinterpret_cast<ULONG_PTR>(IDC_IBEAM));
    scr.script().move(edit, POINT{5, 5});
    scr.run();
    EXPECT_EQ(scr.backend().cursor(), IDC_IBEAM);
    wt::handler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == frame && m == WM_SETCURSOR) {
            SetCursor(LoadCursor(nullptr, IDC_WAIT));
            return TRUE;
        }
        return std::nullopt;
    };
    scr.script().move(edit, POINT{6, 5});
    scr.run();
    EXPECT_EQ(scr.backend().cursor(), IDC_WAIT);
}

TEST_F(Input, DisabledChildrenPassClicksToTheirParentAndClipCursorConfinesThePointer) {
    HWND off = child("off", RECT{0, 0, 50, 50});
    EnableWindow(off, FALSE);
    scr.run();
    scr.log().clear();
    scr.script().move(off, POINT{10, 10}).down().up();
    scr.run();
    EXPECT_FALSE(scr.log().of(off).contains(WM_LBUTTONDOWN));
    EXPECT_EQ(scr.log().of(frame).count(WM_LBUTTONDOWN), 1);

    RECT box{0, 0, 20, 20};
    ClipCursor(&box);
    scr.script().moveTo(POINT{300, 5});
    scr.run();
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p, (POINT{19, 5}));
    ClipCursor(nullptr);
}

// The wheel scrolls the window under the pointer, whichever window has the
// focus; over none of ours it goes to the focus.
TEST_F(Input, TheWheelGoesToTheWindowUnderThePointerElseToTheFocus) {
    HWND left = child("left", RECT{0, 0, 100, 100});
    HWND right = child("right", RECT{200, 0, 300, 100});
    SetFocus(left);
    scr.run();
    const struct {
        POINT at;  // on the frame
        HWND target;
    } cases[] = {{{250, 50}, right}, {{50, 50}, left}, {{150, 50}, frame}};
    for (const auto& c : cases) {
        scr.log().clear();
        scr.script().move(frame, c.at).wheel(120);
        scr.run();
        const auto wheels = scr.log().only({WM_MOUSEWHEEL}).entries();
        ASSERT_FALSE(wheels.empty()) << c.at.x;
        EXPECT_EQ(wheels[0].hwnd, c.target) << c.at.x;
    }
    // Outside every window: the focus.
    scr.log().clear();
    scr.script().moveTo(POINT{900, 900}).wheel(120);
    scr.run();
    const auto wheels = scr.log().only({WM_MOUSEWHEEL}).entries();
    ASSERT_FALSE(wheels.empty());
    EXPECT_EQ(wheels[0].hwnd, left);
}

// A top-level activated again gives the focus back to the window inside it
// that had it when another top-level (a dialog it owns) took the activation;
// a window that went meanwhile, or that can no longer take the focus, leaves
// it to the top-level itself.
TEST_F(Input, AnActivatedTopLevelGivesTheFocusBackToTheWindowThatHadIt) {
    // `owner` happens to the frame before the dialog takes the
    // activation, `meanwhile` to the text box while the dialog has it.
    struct Case {
        const char* what;
        std::function<void()> owner;
        std::function<void(HWND)> meanwhile;
        bool back;
    };
    const auto nothing = [] {};
    // A top-level of its own for each case: nothing it remembers stays.
    HWND top = nullptr;
    const std::vector<Case> cases = {
        {"the text box is still there", nothing, [](HWND) {}, true},
        // A modal dialog's owner is disabled while it shows.
        {"the frame was disabled while the dialog showed", [&] { EnableWindow(top, FALSE); },
         [&](HWND) { EnableWindow(top, TRUE); }, true},
        {"the text box went", nothing, [](HWND box) { DestroyWindow(box); }, false},
        {"the text box was hidden", nothing, [](HWND box) { ShowWindow(box, SW_HIDE); }, false},
        {"the text box was disabled", nothing, [](HWND box) { EnableWindow(box, FALSE); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        top = make("Plain", "top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
        HWND box = make("Plain", "box", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 40}, top);
        make("Plain", "other", WS_CHILD | WS_VISIBLE, RECT{10, 50, 110, 80}, top);
        SetActiveWindow(top);
        SetFocus(box);
        ASSERT_EQ(GetFocus(), box);
        c.owner();
        // A popup made with a parent is owned by it.
        HWND dialog = make("Plain", "dialog", WS_POPUP | WS_VISIBLE, RECT{500, 0, 600, 100}, top);
        SetActiveWindow(dialog);
        ASSERT_EQ(GetActiveWindow(), dialog);
        c.meanwhile(box);
        // The dialog closes: its owner is activated again.
        DestroyWindow(dialog);
        scr.run();
        EXPECT_EQ(GetActiveWindow(), top);
        EXPECT_EQ(GetFocus(), c.back ? box : top);
        DestroyWindow(top);
    }
}

// A view that reads the keyboard itself (an embedded toolkit's) asks for
// each key whether the program would give it to the view as typed; where
// not, the key goes through the program's input, behind what waits there.
TEST_F(Input, AKeyReachesAViewAsTypedOnlyWithTheFocusNoMenuAndNothingPressedBefore) {
    HWND view = child("view", RECT{0, 0, 100, 100});
    HWND other = child("other", RECT{100, 0, 200, 100});
    struct Case {
        const char* name;
        HWND focus;
        bool menu;
        std::vector<RawInput::Kind> waiting;
        bool reaches;
    };
    using K = RawInput::Kind;
    const Case cases[] = {
        {"focus on the view, nothing waits", view, false, {}, true},
        {"focus elsewhere", other, false, {}, false},
        {"a menu takes the keys", view, true, {}, false},
        {"a key pressed before waits", view, false, {K::KeyDown}, false},
        {"a character waits", view, false, {K::Char}, false},
        {"a click waits", view, false, {K::MouseMove, K::ButtonDown}, false},
        {"only releases and moves wait", view, false, {K::KeyUp, K::ButtonUp, K::MouseMove}, true},
    };
    for (const Case& c : cases) {
        SetFocus(c.focus);
        scr.run();
        setMenuTakesKeys(c.menu);
        for (K kind : c.waiting) {
            RawInput in;
            in.kind = kind;
            in.vk = 'A';
            in.character = 'a';
            in.point = POINT{300, 200};
            injectInput(in);
        }
        EXPECT_EQ(keyReachesAsTyped(view), c.reaches) << c.name;
        setMenuTakesKeys(false);
        scr.run();
        EXPECT_TRUE(c.focus != view || keyReachesAsTyped(view)) << c.name << ": once the input is read";
    }
}

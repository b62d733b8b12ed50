// The up-down control over an ES_NUMBER buddy: positions after clicks and
// the buddy's arrow keys at the ends of the range, with and without
// UDS_WRAP and with a reversed range; a refused UDN_DELTAPOS; the step
// after holding a button following the acceleration table; the buddy's
// text read back and written with thousands.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/updown/UpDownMessages.h"

#include <functional>

using namespace win;

namespace {

// Fixture for the cases below. spin() builds the edit and its up-down, and a test then queues
// input on scr and calls scr.run() to play it before reading the result. Clicks and keys are
// merely queued by the helpers, so an expectation placed before run() would see the old position.
class UpDown : public ctltest::ControlTest {
public:
    using ctltest::ControlTest::scr;  // the cases' actions script the screen

    // An edit at (10,10) 80 wide with an up-down auto-buddied at its right.
    HWND spin(DWORD style, int lower, int upper, int pos) {
        // The edit has to exist first, because UDS_AUTOBUDDY takes the window just before the
        // up-down in z-order as the buddy.
        edit = make("EDIT", ES_NUMBER | WS_BORDER, RECT{10, 10, 90, 34}, 300);
        HWND h = make(UPDOWN_CLASS, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | style, RECT{0, 0, 16, 24}, 301);
        // The range goes in before the position, since a position outside the current range is
        // clamped: 1234 would not survive the control's default range.
        SendMessage(h, UDM_SETRANGE32, static_cast<WPARAM>(lower), lower == upper ? 0 : upper);
        SendMessage(h, UDM_SETPOS32, 0, pos);
        scr.run();
        return h;
    }
    static int pos(HWND h) { return static_cast<int>(SendMessage(h, UDM_GETPOS32, 0, 0)); }
    // A point near the top edge lands on the upper arrow; clickDown measures from the bottom edge
    // instead, so it holds whatever height the control took from its buddy.
    void clickUp(HWND h) { scr.script().click(h, POINT{8, 3}); }
    void clickDown(HWND h) {
        RECT r;
        GetClientRect(h, &r);
        scr.script().click(h, POINT{8, r.bottom - 3});
    }

    // Set by each spin() call, so it refers to the buddy made last.
    HWND edit = nullptr;
};

TEST_F(UpDown, PositionsAtTheEndsForClicksAndKeys) {
    struct Case {
        const char* name;
        DWORD style;
        int lower, upper, start;
        std::function<void(UpDown&, HWND)> act;
        int end;
    };
    auto up = [](UpDown& t, HWND h) { t.clickUp(h); };
    auto down = [](UpDown& t, HWND h) { t.clickDown(h); };
    // The virtual key is captured by value because the returned action runs after this lambda has
    // finished. Focus is set inside the script, just ahead of the key, so that the edit receives
    // it.
    auto key = [](int vk) {
        return [vk](UpDown& t, HWND) { t.scr.script().call([&t] { SetFocus(t.edit); }).key(vk); };
    };
    // With the range given as 255 to 0, the upper arrow still heads for the second bound, so 10
    // becomes 9 and 0 is the end where it stops.
    const std::vector<Case> cases = {
        {"up in the middle", 0, 0, 255, 10, up, 11},
        {"up at 255 stays", 0, 0, 255, 255, up, 255},
        {"down at 0 stays", 0, 0, 255, 0, down, 0},
        {"up at 255 wraps", UDS_WRAP, 0, 255, 255, up, 0},
        {"down at 0 wraps", UDS_WRAP, 0, 255, 0, down, 255},
        {"reversed range: up moves toward upper", 0, 255, 0, 10, up, 9},
        {"reversed range: up at upper stays", 0, 255, 0, 0, up, 0},
        {"buddy's Up key", UDS_ARROWKEYS, 0, 255, 7, key(VK_UP), 8},
        {"buddy's Down key at 0 stays", UDS_ARROWKEYS, 0, 255, 0, key(VK_DOWN), 0},
        {"no UDS_ARROWKEYS: keys stay the edit's", 0, 0, 255, 7, key(VK_UP), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = spin(c.style, c.lower, c.upper, c.start);
        EXPECT_EQ(text(edit), std::to_string(c.start));
        c.act(*this, h);
        scr.run();
        EXPECT_EQ(pos(h), c.end);
        EXPECT_EQ(text(edit), std::to_string(c.end));
        // Both windows go before the next case, so its auto-buddy search cannot meet leftovers
        // from this one.
        DestroyWindow(h);
        DestroyWindow(edit);
        scr.run();
    }
}

TEST_F(UpDown, ARefusedDeltaKeepsThePositionAndTheParentHearsTheProposal) {
    HWND h = spin(0, 0, 255, 100);
    std::vector<int> deltas;
    bool refuse = true;
    // A nonzero answer to UDN_DELTAPOS cancels the step. iPos still carries the position before
    // the change, hence the comparison with pos(h) from inside the notification.
    parent.answerNotify = [&](const NMHDR& n) -> LRESULT {
        if (n.code != UDN_DELTAPOS)
            return 0;
        const auto& nm = reinterpret_cast<const NMUPDOWN&>(n);
        deltas.push_back(nm.iDelta);
        EXPECT_EQ(nm.iPos, pos(h));
        return refuse ? 1 : 0;
    };
    clickUp(h);
    clickDown(h);
    scr.run();
    EXPECT_EQ(pos(h), 100);
    // Both proposals were heard although neither moved the position.
    EXPECT_EQ(deltas, (std::vector<int>{1, -1}));
    refuse = false;
    clickDown(h);
    scr.run();
    EXPECT_EQ(pos(h), 99);
    // The handler refers to locals of this test, so it is detached before they go out of scope.
    parent.answerNotify = nullptr;
}

TEST_F(UpDown, AHeldButtonStepsByTheAccelerationTable) {
    HWND h = spin(0, 0, 100000, 0);
    std::vector<int> deltas;
    parent.answerNotify = [&](const NMHDR& n) -> LRESULT {
        if (n.code == UDN_DELTAPOS)
            deltas.push_back(reinterpret_cast<const NMUPDOWN&>(n).iDelta);
        return 0;
    };
    // Each row is a number of seconds held and the step used from then on: 1 at once, 10 after two
    // seconds, 100 after four.
    const UDACCEL table[] = {{0, 1}, {2, 10}, {4, 100}};
    ASSERT_TRUE(SendMessage(h, UDM_SETACCEL, 3, reinterpret_cast<LPARAM>(table)));
    std::vector<int> before2s, after2s;
    // The first sample ends at 1900 ms, short of the change at 2 s. The deltas up to 2100 ms are
    // discarded, so the exact tick of the change does not matter, and the last sample ends at 2600
    // ms, well before the 100 row applies.
    scr.script()
        .move(h, POINT{8, 3})
        .down()
        .advance(1900)
        .call([&] { before2s = deltas; })
        .advance(200)
        .call([&] { deltas.clear(); })
        .advance(500)
        .call([&] { after2s = deltas; })
        .up();
    scr.run();
    ASSERT_GE(before2s.size(), 2u);  // the press, then repeats
    for (int d : before2s)
        EXPECT_EQ(d, 1);
    ASSERT_FALSE(after2s.empty());
    for (int d : after2s)
        EXPECT_EQ(d, 10);
    parent.answerNotify = nullptr;
    const int held = pos(h);
    scr.script().advance(1000);
    scr.run();
    EXPECT_EQ(pos(h), held) << "released: no more steps";
    // An empty table is refused.
    EXPECT_FALSE(SendMessage(h, UDM_SETACCEL, 0, reinterpret_cast<LPARAM>(table)));
}

TEST_F(UpDown, TheBuddyIsPlacedReadBackAndShowsThousands) {
    HWND h = spin(0, 0, 100000, 1234);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(h, UDM_GETBUDDY, 0, 0)), edit);
    EXPECT_EQ(text(edit), "1,234");
    RECT e, u;
    GetWindowRect(edit, &e);
    GetWindowRect(h, &u);
    EXPECT_EQ(e.right, u.left);  // the edit gave up its right end
    // The pair together still covers the 80 units the edit was created with.
    EXPECT_EQ(u.right - e.left, 80);

    // Text typed without a separator is read back as the position, and the next step writes it
    // with one: 5000 becomes "5,001".
    SetWindowText(edit, "5000");
    EXPECT_EQ(pos(h), 5000);
    clickUp(h);
    scr.run();
    EXPECT_EQ(text(edit), "5,001");
    SetWindowText(edit, "");
    BOOL error = FALSE;
    // Empty text is no number. UDM_GETPOS32 reports that through the BOOL, UDM_GETPOS through a
    // nonzero high word.
    SendMessage(h, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
    EXPECT_TRUE(error);
    EXPECT_NE(HIWORD(static_cast<std::uintptr_t>(SendMessage(h, UDM_GETPOS, 0, 0))), 0);

    SetWindowLongPtr(h, GWL_STYLE, GetWindowLongPtr(h, GWL_STYLE) | UDS_NOTHOUSANDS);
    SendMessage(h, UDM_SETPOS32, 0, 99999);
    EXPECT_EQ(text(edit), "99999");
    // UDM_SETBASE returns the previous base and rewrites the buddy at once: 99999 is 0x1869F. A
    // base other than 10 or 16 returns 0.
    EXPECT_EQ(SendMessage(h, UDM_SETBASE, 16, 0), 10);
    EXPECT_EQ(text(edit), "0x1869F");
    EXPECT_EQ(SendMessage(h, UDM_SETBASE, 7, 0), 0);
    SendMessage(h, UDM_SETPOS32, 0, 200000);
    EXPECT_EQ(pos(h), 100000) << "clamped to the range";

    DestroyWindow(edit);  // the control forgets a buddy that goes first
    scr.run();
    EXPECT_EQ(SendMessage(h, UDM_GETBUDDY, 0, 0), 0);
    clickUp(h);
    scr.run();
}

}  // namespace

namespace {

WNDPROC g_editProc = nullptr;
int g_laterCalls = 0;
// Stands in front of whatever procedure the edit had when it was installed and forwards to it,
// counting calls to prove that messages still pass through here.
LRESULT laterSubclass(HWND h, UINT m, WPARAM w, LPARAM l) {
    ++g_laterCalls;
    return CallWindowProc(g_editProc, h, m, w, l);
}

TEST_F(UpDown, ABuddySubclassedAfterTheControlKeepsWorkingWhenTheControlGoes) {
    HWND h = spin(UDS_ARROWKEYS, 0, 255, 3);
    // The control is already attached, so the saved procedure is the one in place with the control
    // alive. This later subclass keeps calling it after the control is destroyed, which is why the
    // chain below it must stay usable.
    g_editProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&laterSubclass)));
    DestroyWindow(h);
    // Messages sent during the destruction are not counted.
    g_laterCalls = 0;
    SetWindowText(edit, "77");
    EXPECT_EQ(text(edit), "77");
    EXPECT_GT(g_laterCalls, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 1) << "the edit's own procedure still answers";
    scr.script().call([this] { SetFocus(edit); }).key(VK_UP);
    scr.run();
    EXPECT_EQ(text(edit), "77") << "the arrow keys are no longer the control's";
    DestroyWindow(edit);
}

}  // namespace

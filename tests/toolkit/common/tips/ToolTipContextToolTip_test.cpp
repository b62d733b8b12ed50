// The drawn tip window on its own: the Office 2007 look without a theme
// resource, the left-press suppression, and tools whose window goes away.
#include "toolkit/common/tips/TipTestSupport.h"

#include "toolkit/common/images/ImageTestSupport.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIconImage.h"

#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace win;
using namespace VNT;
using namespace tiptest;

namespace {

// Packs red into the high byte, 0xRRGGBB, which is the order the snapshot pixels are compared in
// and the reverse of a COLORREF. For example (201, 217, 239) becomes 0xC9D9EF.
std::uint32_t rgbWord(int r, int g, int b) { return static_cast<std::uint32_t>((r << 16) | (g << 8) | b); }

// The largest difference in any one channel, ignoring the top byte. White against 0xC9D9EF differs
// by 54, 38 and 16, so the gap is 54.
int channelGap(std::uint32_t a, std::uint32_t b) {
    int gap = 0;
    for (int shift : {0, 8, 16})
        gap = std::max(gap, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return gap;
}

int asked = 0;

// Answers the tip's get-display-info question: the text in the record's
// buffer for id 1, a pointer of its own for id 2.
LRESULT answeringProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        auto* info = reinterpret_cast<STKToolTipDispInfo*>(lParam);
        if (info->hdr.code == STK_TTN_GETDISPINFO) {
            ++asked;
            // The pointer answer is a string literal, which stays valid after this handler
            // returns. A local buffer would not.
            if (info->hdr.idFrom == 1)
                std::strcpy(info->szText, "&Buffered");
            else
                info->lpszText = const_cast<char*>("Pointed");
            return 0;
        }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Every test starts with an active tip that knows two tools in the owner window, and a second
// window without tools. Mouse steps are queued by relay and take effect when scr.run() plays them,
// so checks belong after a run.
class DrawnTip : public ::testing::Test {
protected:
    void SetUp() override {
        const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
        // The popups have no border, so a client point is the screen point less the window's
        // origin: (20, 20) in the owner is (120, 120) on screen. The two windows do not overlap,
        // which lets a move leave one for the other.
        owner = CreateWindowEx(0, cls, "owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 100, nullptr, nullptr, nullptr,
                               nullptr);
        other = CreateWindowEx(0, cls, "other", WS_POPUP | WS_VISIBLE, 100, 300, 300, 100, nullptr, nullptr, nullptr,
                               nullptr);
        // The style is set before Create, which takes its window styles from the context.
        context.SetStyle(CSTKToolTipContext::Office2007);
        tip = std::make_unique<LoggingTip>(&context, &context.log, &context.shownAt);
        tip->office2007_ = true;
        ASSERT_TRUE(tip->Create(CWnd::FromHandle(owner), context.GetTipStyles()));
        addTool(owner, 1, RECT{10, 10, 60, 40}, "First tool");
        addTool(owner, 2, RECT{70, 10, 120, 40}, "Second");
        tip->SendMessage(STK_TTM_ACTIVATE, TRUE);
        scr.run();
    }
    void TearDown() override {
        // The tip goes first, while its owner window and the context it points into still exist.
        // The other window may already have been destroyed by the test.
        tip.reset();
        if (IsWindow(other))
            DestroyWindow(other);
        DestroyWindow(owner);
    }
    void addTool(HWND hwnd, UINT_PTR id, RECT rect, const char* text) {
        STKToolInfo info;
        info.cbSize = STK_TOOLINFO_SIZE;
        info.hwnd = hwnd;
        info.uId = id;
        info.rect = rect;
        info.lpszText = const_cast<char*>(text);
        // SendMessage returns only after the tip has handled the record, so a record on the stack
        // is enough.
        tip->SendMessage(STK_TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
    }
    // A tool of the extended form whose control rectangle is given.
    void addControlTool(HWND hwnd, UINT_PTR id, RECT rect, const char* text, RECT control) {
        STKToolInfoExtra extra;
        extra.rcControl = control;
        STKToolInfo info;
        // The size announces the extended form and so tells the tip that the extra pointer is
        // there to be read.
        info.cbSize = STK_TOOLINFO_EX_SIZE;
        info.hwnd = hwnd;
        info.uId = id;
        info.rect = rect;
        info.lpszText = const_cast<char*>(text);
        info.extra = &extra;
        tip->SendMessage(STK_TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
    }
    // Moves to the point of the window and relays the message there.
    void relay(HWND hwnd, POINT client, UINT message = WM_MOUSEMOVE) {
        // The relayed message is built inside the queued step, after the move, so GetCursorPos
        // reads the new position. Building it when relay is called would pick up the old one.
        // Everything is captured by value because the step runs after relay has returned.
        scr.script().move(hwnd, client).call([this, hwnd, message] {
            MSG msg;
            msg.hwnd = hwnd;
            msg.message = message;
            GetCursorPos(&msg.pt);
            tip->SendMessage(STK_TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
        });
    }
    // Gives 0 for a hidden tip, so tools in these tests need ids other than 0.
    UINT_PTR shown() const { return tip->IsShowing() ? tip->GetCurrentTool().id : 0; }

    uitest::Screen scr;
    LoggingContext context;
    std::unique_ptr<LoggingTip> tip;
    HWND owner = nullptr;
    HWND other = nullptr;
};

}  // namespace

TEST_F(DrawnTip, Office2007LookWithoutAThemeResource) {
    relay(owner, POINT{20, 20});
    scr.script().advance(500);
    scr.run();
    ASSERT_EQ(shown(), 1u);
    const PixelBuffer pixels = uitest::Screen::snapshot(*tip);
    const int w = pixels.width();
    const int h = pixels.height();
    ASSERT_GT(h, 8);
    // The probes lie one row inside the border, two rows from the
    // gradient's ends: two steps of the colour range spread over the
    // height, and rounding.
    const int step = 2 * ((255 - 201 + h - 1) / h) + 1;
    EXPECT_EQ(pixels.pixel(0, 0), rgbWord(118, 118, 118));
    EXPECT_EQ(pixels.pixel(w - 1, h - 1), rgbWord(118, 118, 118));
    // The tolerance comes from red, the channel with the widest range, 255 to 201. At a height of
    // 20 the colour changes by at most (54 + 19) / 20 = 3 a row, and two rows plus rounding allow
    // a gap of 7.
    EXPECT_LE(channelGap(pixels.pixel(w / 2, 1), rgbWord(255, 255, 255)), step);
    EXPECT_LE(channelGap(pixels.pixel(w / 2, h - 2), rgbWord(201, 217, 239)), step);
}

TEST_F(DrawnTip, ALeftPressedToolStaysSilentUntilAnotherTipShows) {
    relay(owner, POINT{20, 20});
    scr.script().advance(500);
    // Only the message is relayed; the pointer stays where it was. The press must both hide the
    // tip and silence its tool.
    relay(owner, POINT{20, 20}, WM_LBUTTONDOWN);
    scr.run();
    EXPECT_EQ(shown(), 0u);
    // Still inside the first tool's rectangle, so even a full second of waiting must not bring the
    // tip back.
    relay(owner, POINT{25, 25});
    scr.script().advance(1000);
    scr.run();
    EXPECT_EQ(shown(), 0u);
    relay(owner, POINT{80, 20});
    scr.script().advance(500);
    scr.run();
    EXPECT_EQ(shown(), 2u);
    // No time is advanced after this move: the tip has to appear at once, which also shows that
    // the other tool's tip ended the silence.
    relay(owner, POINT{20, 20});
    scr.run();
    EXPECT_EQ(shown(), 1u);  // within the reshow delay of B's tip
}

// Covers the window going away while the tip still waits for its delay and while it is on screen.
// In both cases the tool must leave the list and nothing may show.
TEST_F(DrawnTip, AToolWhoseWindowIsDestroyedIsDroppedAndNeverShown) {
    struct Case {
        const char* name;
        bool showFirst;
    };
    const Case cases[] = {{"pending", false}, {"showing", true}};
    for (const Case& c : cases) {
        // The previous case destroyed this window, so it is made again at the same place.
        if (!IsWindow(other)) {
            const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
            other = CreateWindowEx(0, cls, "other", WS_POPUP | WS_VISIBLE, 100, 300, 300, 100, nullptr, nullptr,
                                   nullptr, nullptr);
        }
        addTool(other, 7, RECT{0, 0, 100, 50}, "Gone");
        // The point (200, 80) lies outside both owner tools. Resting there for a second lets the
        // short reshow delay run out, so the pending case really waits and does not show at once.
        relay(owner, POINT{200, 80});
        scr.script().advance(1000);
        relay(other, POINT{20, 20});
        if (c.showFirst)
            scr.script().advance(500);
        scr.run();
        ASSERT_EQ(shown(), c.showFirst ? 7u : 0u) << c.name;
        // Counted before the window is destroyed, so the check below sees exactly one tool
        // dropped, whatever the fixture added.
        const int before = tip->GetToolCount();
        DestroyWindow(other);
        scr.script().advance(1000);
        relay(owner, POINT{200, 80});
        scr.run();
        EXPECT_EQ(shown(), 0u) << c.name;
        EXPECT_EQ(tip->GetToolCount(), before - 1) << c.name;
    }
}

TEST_F(DrawnTip, IconsWidenTheTipAndLargeOnesSetItsHeight) {
    CSTKImageManager manager;
    for (int size : {16, 32}) {
        CSTKImageManagerIconImage image;
        image.SetBitmap(image_test::solidBitmap(size, size, 0, 0, 255, 255));
        // The ids carry the size, 516 for the 16 pixel icon and 532 for the 32 pixel one, and are
        // looked up that way below.
        ASSERT_TRUE(manager.SetIcon(image, 500 + size, SIZE{}, stkImageNormal));
    }
    relay(owner, POINT{20, 20});
    scr.script().advance(500);
    scr.run();
    ASSERT_EQ(shown(), 1u);
    // Measures the same text with a given icon, or with none for null, by asking CalcTipSize
    // directly, so only the icon differs between the three results.
    auto size = [&](CSTKImageManagerIcon* icon) {
        tip->SendMessage(STK_TTM_SETIMAGE, 0, reinterpret_cast<LPARAM>(icon));
        CSTKToolTipContextToolTip::TOOLITEM item;
        item.text = "First tool";
        item.hwnd = owner;
        return tip->CalcTipSize(&item);
    };
    const SIZE plain = size(nullptr);
    const SIZE small = size(manager.GetImage(516, 16));
    const SIZE large = size(manager.GetImage(532, 32));
    EXPECT_EQ(small.cx, plain.cx + 16 + 3);
    // A small icon raises the height only when the text is lower than 22: a plain height of 18
    // becomes 22, while 30 stays 30. The large icon below sets the height to 38 outright.
    EXPECT_EQ(small.cy, std::max<LONG>(plain.cy, 16 + 6));
    EXPECT_EQ(large.cx, plain.cx + 32 + 5);
    EXPECT_EQ(large.cy, 32 + 6);
    // The icons belong to the manager, a local that is gone before TearDown destroys the tip, so
    // the tip must let go of them here.
    tip->SendMessage(STK_TTM_SETIMAGE, 0, 0);
}

TEST_F(DrawnTip, ATextLeftToBeAskedForIsAskedOnceWhenFirstNeeded) {
    // A window class of its own is needed so that the tip's WM_NOTIFY question reaches
    // answeringProc.
    WNDCLASS wc;
    wc.lpfnWndProc = &answeringProc;
    wc.lpszClassName = "TipAnswering";
    RegisterClass(&wc);
    HWND answering = CreateWindowEx(0, "TipAnswering", "", WS_POPUP | WS_VISIBLE, 500, 100, 200, 100, nullptr, nullptr,
                                    nullptr, nullptr);
    context.ChangeTipStyles(STK_TTS_NOPREFIX, 0);  // the asked text loses its mnemonic
    addTool(answering, 1, RECT{0, 0, 100, 50}, STKTextCallback());
    addTool(answering, 2, RECT{100, 0, 200, 50}, STKTextCallback());
    asked = 0;
    struct Case {
        POINT at;
        const char* expected;
    };
    // The third stop returns to the first tool at another point. Its text must come from the
    // earlier answer, which is why three showings end with a count of two.
    const Case cases[] = {{{20, 20}, "Buffered"}, {{120, 20}, "Pointed"}, {{30, 30}, "Buffered"}};
    for (const Case& c : cases) {
        // Leaves the tools and waits, so each showing starts from a hidden tip.
        relay(owner, POINT{200, 80});
        scr.script().advance(1000);
        relay(answering, c.at);
        scr.script().advance(500);
        scr.run();
        ASSERT_TRUE(tip->IsShowing()) << c.expected;
        EXPECT_STREQ(tip->GetCurrentText().GetString(), c.expected);
    }
    EXPECT_EQ(asked, 2);
    DestroyWindow(answering);
}

TEST_F(DrawnTip, LeavingTheToolsWindowHidesTheTipThroughTheMouseHook) {
    relay(owner, POINT{20, 20});
    scr.script().advance(500);
    scr.run();
    ASSERT_EQ(shown(), 1u);
    // The other window relays nothing; the hook sees the move.
    scr.script().move(other, POINT{50, 50});
    scr.run();
    // The tip's own state and the window's visibility are checked separately, since one could
    // change without the other.
    EXPECT_EQ(shown(), 0u);
    EXPECT_FALSE(tip->IsWindowVisible());
}

TEST_F(DrawnTip, AToolWithAControlRectangleOpensItsTipBelowTheControl) {
    // The control is taller than the tool's rectangle: the tip's top is the
    // control's bottom, its left the tool's left, whatever the cursor.
    addControlTool(owner, 3, RECT{130, 10, 180, 40}, "Below", RECT{130, 5, 180, 52});
    relay(owner, POINT{150, 20});
    scr.script().advance(600);
    scr.run();
    ASSERT_EQ(shown(), 3u);
    RECT r;
    GetWindowRect(tip->GetSafeHwnd(), &r);
    // The owner's origin is (100, 100), so the tip belongs at (230, 152). Placing it by the tool's
    // own bottom would give 140, and the cursor is at (250, 120), so neither could pass by
    // accident.
    EXPECT_EQ(r.left, 100 + 130);
    EXPECT_EQ(r.top, 100 + 52);
    // A tool without one opens below the cursor.
    relay(owner, POINT{20, 20});
    scr.script().advance(600);
    scr.run();
    ASSERT_EQ(shown(), 1u);
    GetWindowRect(tip->GetSafeHwnd(), &r);
    EXPECT_GT(r.top, 100 + 20);
    // The control rectangle belongs to the third tool alone: its bottom at 152 must not carry over
    // to the next tip.
    EXPECT_NE(r.top, 100 + 52);
}

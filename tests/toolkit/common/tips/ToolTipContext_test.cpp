// The tooltip context driving its drawn tip through a frame's messages:
// the delays, hiding on keys and buttons, tool crossing, prefixes, empty
// texts, placement near the screen's bottom and the style rules.
#include "toolkit/common/tips/TipTestSupport.h"

#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/window/BandRegion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace win;
using namespace VNT;
using namespace tiptest;

namespace {

// Gives the tests a scripted screen, a logging context and a frame with tools on it. Members are
// destroyed in reverse order, so the frame, which was given the context's address, goes first and
// the context outlives it.
class TipFixture : public ::testing::Test {
protected:
    // Sets the style before the frame exists, then gives the frame a window whose class carries
    // the wanted cursor, or the arrow if none is passed. A failed assertion in here returns from
    // this helper only, not from the calling test.
    void open(int y = 100, int style = CSTKToolTipContext::Office, HCURSOR cursor = nullptr) {
        context.SetStyle(style);
        frame = std::make_unique<ToolFrame>(&context);
        const char* cls = AfxRegisterWndClass(0, cursor ? cursor : LoadCursor(nullptr, IDC_ARROW));
        ASSERT_TRUE(frame->CreateEx(0, cls, "tools", WS_POPUP | WS_VISIBLE, 100, y, 300, 60, nullptr, nullptr));
        SetForegroundWindow(*frame);
        SetFocus(*frame);
        scr.run();
    }
    // Some tests also call this at the end of each case, after which GoogleTest calls it once
    // more. The handle check lets it run again when the window has gone or was never made.
    void TearDown() override {
        context.SetStyle(CSTKToolTipContext::Standard);  // destroys the tip while the owner lives
        if (frame && frame->GetSafeHwnd())
            frame->DestroyWindow();
    }
    // The order of the checks matters: the tip object may not exist, or may have no window yet,
    // and the later calls need both.
    bool showing() const {
        return context.tip() && context.tip()->GetSafeHwnd() && context.tip()->IsWindowVisible() &&
               context.tip()->IsShowing();
    }
    // 0 stands for no visible tip, so the tools in these tests need ids other than 0.
    UINT_PTR shownTool() const { return showing() ? context.tip()->GetCurrentTool().id : 0; }

    uitest::Screen scr;
    LoggingContext context;
    std::unique_ptr<ToolFrame> frame;
    // Point a lies on tool 1 and b on tool 2; gap is between them on no tool, and empty is on a
    // tool without text.
    POINT a{20, 20}, b{80, 20}, gap{65, 20}, empty{140, 20};
};

}  // namespace

TEST_F(TipFixture, FirstTipWaitsHalfASecondNextOneWithinTheReshowDelayComesAtOnce) {
    open();
    DWORD movedAt = 0;
    // Starts as true so that the check below also fails if the scripted callback never runs.
    bool at499 = true;
    auto& s = scr.script();
    // The callbacks read the clock and the tip's state while the script plays, between two of its
    // steps. Reading them after run() would give the state at the end instead.
    s.move(*frame, a).call([&] { movedAt = GetTickCount(); }).advance(499).call([&] { at499 = showing(); });
    s.advance(1);
    scr.run();
    EXPECT_FALSE(at499);
    ASSERT_EQ(shownTool(), 1u);
    // The looks at 499 and 500 ms pin the delay to the millisecond. The difference is unsigned, so
    // it stays right even when the tick count wraps.
    EXPECT_EQ(context.shownAt - movedAt, 500u);

    // Crossing into B hides A and shows B at once.
    s.move(*frame, b).call([&] { movedAt = GetTickCount(); });
    scr.run();
    EXPECT_EQ(shownTool(), 2u);
    // No time is advanced after the move, so equal ticks mean the tip came without a delay.
    EXPECT_EQ(context.shownAt, movedAt);

    // Off every tool, a pause longer than the reshow delay, then A again.
    s.move(*frame, gap).advance(300).move(*frame, a).call([&] { movedAt = GetTickCount(); }).advance(499);
    s.call([&] { at499 = showing(); }).advance(1);
    scr.run();
    EXPECT_FALSE(at499);
    EXPECT_EQ(shownTool(), 1u);
    EXPECT_EQ(context.shownAt - movedAt, 500u);

    // Off the tool and back within 200 ms: at once.
    s.move(*frame, gap).advance(100).move(*frame, b).call([&] { movedAt = GetTickCount(); });
    scr.run();
    EXPECT_EQ(shownTool(), 2u);
    EXPECT_EQ(context.shownAt, movedAt);
}

TEST_F(TipFixture, KeysAndButtonsHideTheTip) {
    struct Case {
        const char* name;
        std::function<void(uitest::Script&)> press;
    };
    const Case cases[] = {
        {"key", [](uitest::Script& s) { s.keyDown(VK_SHIFT); }},
        {"left button", [](uitest::Script& s) { s.down(0); }},
        {"right button", [](uitest::Script& s) { s.down(1); }},
    };
    open();
    for (const Case& c : cases) {
        auto& s = scr.script();
        // A second on no tool outlasts the reshow delay, so each case starts with a hidden tip and
        // the full first delay, whatever the case before it left on the screen.
        s.move(*frame, gap).advance(1000).move(*frame, a).advance(500);
        scr.run();
        ASSERT_TRUE(showing()) << c.name;
        c.press(s);
        scr.run();
        EXPECT_FALSE(showing()) << c.name;
        // Releases both buttons and the key, whichever of them the case pressed, so that nothing
        // is still down when the next case starts.
        s.up(0).up(1).keyUp(VK_SHIFT);
        scr.run();
        // The pressed tool stays without tip until another tool's tip shows.
        s.move(*frame, POINT{25, 25}).advance(1000);
        scr.run();
        EXPECT_FALSE(showing()) << c.name;
        s.move(*frame, b).advance(500);
        scr.run();
        EXPECT_EQ(shownTool(), 2u) << c.name;
    }
}

TEST_F(TipFixture, CrossingToolsDeletesTheOldAndAddsTheNew) {
    open();
    auto& s = scr.script();
    s.move(*frame, a);
    scr.run();
    // Drops the messages of entering the first tool; what follows counts only the next move.
    context.log.clear();
    s.move(*frame, POINT{30, 30});
    scr.run();
    // A move within the same tool relays the mouse message and neither deletes nor adds a tool.
    EXPECT_EQ(context.log, (std::vector<UINT>{STK_TTM_RELAYEVENT}));
    context.log.clear();
    s.move(*frame, b);
    scr.run();
    // Must be an assertion that stops the test, since the next lines index the log. Only the first
    // two entries and the last are fixed; other messages may come between them.
    ASSERT_GE(context.log.size(), 2u);
    EXPECT_EQ(context.log[0], STK_TTM_DELTOOL);
    EXPECT_EQ(context.log[1], STK_TTM_ADDTOOL);
    EXPECT_EQ(context.log.back(), STK_TTM_RELAYEVENT);
    EXPECT_EQ(context.tip()->GetToolCount(), 1);
}

TEST_F(TipFixture, PrefixesAreStrippedUnlessTheNoPrefixStyleIsSet) {
    struct Case {
        DWORD remove, add;
        const char* expected;
    };
    const Case cases[] = {{STK_TTS_NOPREFIX, 0, "File"}, {0, STK_TTS_NOPREFIX, "&File"}};
    open();
    for (const Case& c : cases) {
        // The cases share one context and build on each other: the first takes the style away, the
        // second puts it back. Leaving the tool and returning makes the tip show afresh with the
        // changed styles.
        context.ChangeTipStyles(c.remove, c.add);
        auto& s = scr.script();
        s.move(*frame, gap).advance(1000).move(*frame, a).advance(500);
        scr.run();
        ASSERT_TRUE(showing()) << c.expected;
        EXPECT_STREQ(context.tip()->GetCurrentText().GetString(), c.expected);
    }
}

TEST_F(TipFixture, AnEmptyTextShowsNothing) {
    open();
    scr.script().move(*frame, empty).advance(1000);
    scr.run();
    EXPECT_FALSE(showing());
}

TEST_F(TipFixture, NearTheScreensBottomTheTipOpensAboveTheCursor) {
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        int frameY;
        bool above;
    };
    // In the second case the pointer is 20 rows into the frame, at work.bottom - 30. A tip opened
    // below it would start at work.bottom - 30 + 21, leaving just 9 rows.
    const Case cases[] = {{100, false}, {work.bottom - 50, true}};
    for (const Case& c : cases) {
        frame.reset();
        open(c.frameY);
        scr.script().move(*frame, gap).advance(1000).move(*frame, a).advance(500);
        scr.run();
        ASSERT_TRUE(showing());
        POINT cursor{};
        GetCursorPos(&cursor);
        RECT tip{};
        context.tip()->GetWindowRect(&tip);
        if (c.above)
            EXPECT_EQ(tip.bottom, cursor.y - 3);
        else
            EXPECT_EQ(tip.top, cursor.y + 21);
        TearDown();
    }
}

TEST_F(TipFixture, TheTipOpensBelowTheCursorsLastVisibleRow) {
    // A 16 x 16 cursor whose rows 0 to 11 show, hot spot in row 2: the tip
    // opens 10 rows below the pointer.
    BYTE andBits[16 * 2];
    // A row of 16 pixels takes two bytes. Clear mask bits show the cursor and set bits leave the
    // screen, so row 12 is the first free one: 12 - 2 for the hot spot gives the 10 rows.
    for (int row = 0; row < 16; ++row)
        andBits[row * 2] = andBits[row * 2 + 1] = row < 12 ? 0x00 : 0xFF;
    ICONINFO info;
    // FALSE makes this a cursor; for an icon the hot spot would be ignored.
    info.fIcon = FALSE;
    info.xHotspot = 0;
    info.yHotspot = 2;
    info.hbmMask = CreateBitmap(16, 16, 1, 1, andBits);
    info.hbmColor = CreateBitmap(16, 16, 1, 32, nullptr);
    HCURSOR cursor = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are released here whether or not it
    // succeeded.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    ASSERT_NE(cursor, nullptr);
    open(100, CSTKToolTipContext::Office, cursor);
    scr.script().move(*frame, gap).advance(1000).move(*frame, a).advance(500);
    scr.run();
    ASSERT_TRUE(showing());
    POINT at{};
    GetCursorPos(&at);
    RECT tip{};
    context.tip()->GetWindowRect(&tip);
    EXPECT_EQ(tip.top, at.y + 10);
    // The window class uses the cursor, so the tip and the frame go before the cursor is
    // destroyed.
    TearDown();
    frame.reset();
    DestroyIcon(cursor);
}

TEST_F(TipFixture, TitleAndDescriptionBecomeTheTipsTitleAndText) {
    struct Case {
        BOOL show;
        const char* title;
        const char* description;
        const char* expectedTitle;
        const char* expectedText;
    };
    // The drawn look keeps ampersands (the no-prefix style).
    const Case cases[] = {
        {TRUE, "Open", "Opens a document", "Open", "Opens a document"},
        {TRUE, "Open", nullptr, "", "&File"},  // both are needed
        {TRUE, "&File", "Menu", "", "&File"},  // a title equal to the text is dropped
        {FALSE, "Open", "Opens a document", "", "&File"},
    };
    open();
    for (const Case& c : cases) {
        context.m_bShowTitleAndDescription = c.show;
        // Both texts are set in each case, null included, so nothing carries over from the case
        // before.
        frame->title = c.title;
        frame->description = c.description;
        auto& s = scr.script();
        s.move(*frame, gap).advance(1000).move(*frame, a).advance(500);
        scr.run();
        ASSERT_TRUE(showing()) << c.title;
        EXPECT_STREQ(context.tip()->GetTitle().GetString(), c.expectedTitle) << c.title;
        EXPECT_STREQ(context.tip()->GetCurrentText().GetString(), c.expectedText) << c.title;
    }
}

TEST_F(TipFixture, StyleRules) {
    // Balloon tips need common controls 5.80.
    context.m_dwComCtlVersion = 0x5004F;
    context.SetStyle(CSTKToolTipContext::Balloon);
    EXPECT_EQ(context.GetStyle(), CSTKToolTipContext::Standard);
    context.m_dwComCtlVersion = 0x50050;
    context.SetStyle(CSTKToolTipContext::Balloon);
    EXPECT_EQ(context.GetStyle(), CSTKToolTipContext::Balloon);

    // The drawn look gets the light border and no shadow; others lose them.
    context.SetStyle(CSTKToolTipContext::Office);
    // Compares the whole style value, so a stray extra bit fails too. The Luna check below then
    // shows that both added bits are taken out again.
    EXPECT_EQ(context.GetTipStyles(), STK_TTS_NOPREFIX | STK_TTS_LIGHTBORDER | STK_TTS_NOSHADOW);
    context.SetStyle(CSTKToolTipContext::Luna);
    EXPECT_EQ(context.GetTipStyles(), STK_TTS_NOPREFIX);
}

// Standard and Balloon show through the common controls' tooltip (a
// balloon is shaped by its window region); rich text through the drawn tip
// over the windowless text services; HTML wants a browser control, which
// is not there, so it shows nothing.
TEST_F(TipFixture, EachStyleShowsThroughItsTipWindow) {
    struct Case {
        int style;
        bool shown;
        bool balloon;
    };
    const Case cases[] = {
        {CSTKToolTipContext::Standard, true, false},
        {CSTKToolTipContext::Balloon, true, true},
        {CSTKToolTipContext::Html, false, false},
        {CSTKToolTipContext::RichText, true, false},
    };
    for (const Case& c : cases) {
        frame.reset();
        open(100, c.style);
        scr.script().move(*frame, gap).advance(1000).move(*frame, a).advance(500);
        scr.run();
        CWnd* tip = context.GetToolTip();
        // Tolerates a missing tip or one without a window, which is how a style that shows nothing
        // may appear.
        const bool visible = tip && tip->GetSafeHwnd() && tip->IsWindowVisible();
        EXPECT_EQ(visible, c.shown) << c.style;
        if (visible && c.style == CSTKToolTipContext::RichText) {
            ASSERT_NE(dynamic_cast<CSTKRichEditToolTip*>(tip), nullptr);
            // The text "&File" (prefix kept) in the tip's text colour inside
            // the margins, its ink starting near the content's left edge.
            const PixelBuffer pixels = uitest::Screen::snapshot(*tip);
            const COLORREF ink = context.GetTipTextColor();
            // Pixels hold red in the high byte and a COLORREF holds it in the low one, so the
            // channels are compared one by one. The tolerance lets slightly blended glyph edges
            // count as ink.
            auto isInk = [ink](std::uint32_t p) {
                return std::abs(static_cast<int>((p >> 16) & 0xFF) - GetRValue(ink)) < 48 &&
                       std::abs(static_cast<int>((p >> 8) & 0xFF) - GetGValue(ink)) < 48 &&
                       std::abs(static_cast<int>(p & 0xFF) - GetBValue(ink)) < 48;
            };
            // Starts with an empty range: if no ink is found, inkRight - inkLeft is negative and
            // the width check fails.
            int inkLeft = pixels.width(), inkRight = -1;
            // Leaves out the outermost rows and columns, so that an edge line in the text colour
            // isn't taken for ink.
            for (int y = 1; y < pixels.height() - 1; ++y)
                for (int x = 1; x < pixels.width() - 1; ++x)
                    if (isInk(pixels.pixel(x, y))) {
                        inkLeft = std::min(inkLeft, x);
                        inkRight = std::max(inkRight, x);
                    }
            const RECT& margin = context.GetMargin();
            EXPECT_GE(inkLeft, margin.left + 3);
            // With a left margin of 0 the first ink must be in columns 3 to 6, which leaves room
            // for the first glyph's own side space.
            EXPECT_LT(inkLeft, margin.left + 3 + 4);
            EXPECT_GT(inkRight - inkLeft, 15) << "five characters of ink";
            EXPECT_LE(inkRight, pixels.width() - 1 - margin.right - 3);
        } else if (visible) {
            EXPECT_EQ(dynamic_cast<CSTKToolTipContextToolTip*>(tip), nullptr) << c.style;
            char text[80] = {};
            TOOLINFO ti;
            ti.cbSize = TTTOOLINFO_V1_SIZE;
            // The control writes the current tool's text into this buffer, so it has to be set
            // before the message is sent.
            ti.lpszText = text;
            EXPECT_TRUE(tip->SendMessage(TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&ti))) << c.style;
            EXPECT_STREQ(text, "&File") << c.style;  // the tip styles keep prefixes
            BandRegion shape;
            EXPECT_EQ(getWindowRegion(tip->GetSafeHwnd(), &shape), c.balloon) << c.style;
            EXPECT_EQ((tip->GetStyle() & TTS_BALLOON) != 0, c.balloon) << c.style;
        }
        // Drops the tip while its owner window still exists; the next case then resets the frame
        // and opens one with another style.
        TearDown();
    }
}

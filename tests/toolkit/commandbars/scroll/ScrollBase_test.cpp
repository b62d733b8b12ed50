// The self-drawn scroll bar's geometry and tracking: short bars, a thumb
// filling the track, the snap-back of a thumb dragged away, page repeat
// up to the pointer, and a page of 0.
#include "toolkit/commandbars/scroll/ScrollBase.h"

#include "toolkit/commandbars/paint/PaintManager.h"

#include "platform/uitest/Screen.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Plays the owner of the scroll bar: it answers rectangle and scroll info from plain fields and
// records what the base class asks it to scroll. Tests change rect_ or info_ directly and must
// then call RecalcScrollBar, since nothing here notices the change.
class TestBar : public CSTKScrollBase {
public:
    bool IsScrollBarEnabled() const override { return true; }
    void* GetScrollBarParent() const override { return nullptr; }
    void GetScrollBarRect(RECT* rect) override { *rect = rect_; }
    void GetScrollInfo(STKScrollInfo* info) override { *info = info_; }
    // Moves info_ as a real owner would, so that repeated commands see the new position. A page
    // step is at least 1, and paging down stops at nMax - nPage + 1, which is 99 - 10 + 1 = 90
    // with the default values.
    void DoScroll(int command, int position) override {
        log.emplace_back(command, position);
        if (command == STK_SB_PAGEDOWN)
            info_.nPos = std::min(info_.nPos + std::max(info_.nPage, 1), info_.nMax - info_.nPage + 1);
        else if (command == STK_SB_PAGEUP)
            info_.nPos = std::max(info_.nPos - std::max(info_.nPage, 1), info_.nMin);
        else if (command == STK_SB_THUMBTRACK || command == STK_SB_THUMBPOSITION)
            info_.nPos = position;
        // A thumb being dragged reports positions while tracking is still under way, so the
        // geometry is left to the tracking code; the other commands are followed by a
        // recalculation from info_.
        if (command != STK_SB_THUMBTRACK)
            RecalcScrollBar();
    }
    void RedrawScrollBar() override {}
    CSTKControlGalleryPaintManager* GetScrollBarPaintManager() const override { return painter_; }

    int arrow() const { return GetArrowSize(); }
    // Null unless a test lends a painter; the bar does not own it and must also work without one.
    CSTKControlGalleryPaintManager* painter_ = nullptr;
    RECT rect_{0, 0, 16, 200};
    STKScrollInfo info_{0, 99, 10, 0};
    std::vector<std::pair<int, int>> log;
};

class ScrollTracking : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = "ScrollProbe";
        RegisterClass(&wc);
        window = CreateWindowEx(0, "ScrollProbe", "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 300, nullptr, nullptr,
                                nullptr, nullptr);
        scr.run();
    }
    void TearDown() override { DestroyWindow(window); }
    // Only queues the steps; nothing happens until scr.run(). Callers append their moves and the
    // release after this, so those play once tracking has begun. The point is captured by value
    // because the lambda runs after press() has returned.
    void press(POINT at) {
        scr.script()
            .move(window, at)
            .down()
            .call([this, at] { bar.PerformTrackInit(window, at.x, at.y, &bar.m_geometry, false); }, "track");
    }
    int countOf(int command) const {
        int n = 0;
        for (const auto& entry : bar.log)
            n += entry.first == command;
        return n;
    }

    uitest::Screen scr;
    HWND window = nullptr;
    TestBar bar;
};

}  // namespace

TEST_F(ScrollTracking, ABarShorterThanTwoArrowsHalvesThem) {
    // Read before the rectangle changes, because the second case derives its length from the full
    // arrow size.
    const int arrow = bar.arrow();
    struct Case {
        int length;
        int arrowLength;
    };
    // A length of 20 leaves 10 for each arrow and no track, while two arrows plus 40 pixels leave
    // both at full size.
    for (const Case& c : {Case{20, 10}, Case{2 * arrow + 40, arrow}}) {
        bar.rect_ = RECT{0, 0, 16, c.length};
        bar.RecalcScrollBar();
        EXPECT_EQ(bar.m_geometry.upArrowEnd, c.arrowLength) << c.length;
        EXPECT_EQ(bar.m_geometry.downArrowStart, c.length - c.arrowLength) << c.length;
        // Probes both sides of the boundaries: at length 20, pixel 9 is the last of the upper
        // arrow and pixel 10 the first of the lower one.
        EXPECT_EQ(bar.HitTest(8, c.arrowLength - 1), STK_HT_LINEUP);
        EXPECT_EQ(bar.HitTest(8, c.length - c.arrowLength), STK_HT_LINEDOWN);
    }
    bar.m_geometry.vertical = false;
    bar.rect_ = RECT{0, 0, 20, 16};
    bar.RecalcScrollBar();
    EXPECT_EQ(bar.m_geometry.upArrowEnd, 10);
    // x = 30 lies past the right edge of the 20 wide bar, so it hits nothing.
    EXPECT_EQ(bar.HitTest(30, 5), STK_HT_NOWHERE);
}

TEST_F(ScrollTracking, ArrowsAndStyleComeFromTheScrollBarPainter) {
    std::unique_ptr<CSTKPaintManager> pm(CSTKPaintManager::CreateTheme(0));
    CSTKControlGalleryPaintManager* painter = pm->GetGalleryPaintManager();
    EXPECT_EQ(painter->m_cyVScroll, GetSystemMetrics(SM_CYVSCROLL));
    EXPECT_EQ(painter->m_cxHScroll, GetSystemMetrics(SM_CXHSCROLL));
    // Metrics of their own (a look or a test may set them) give the arrows:
    // a vertical bar's arrow height and a horizontal bar's arrow width.
    painter->m_cyVScroll = 25;
    painter->m_cxHScroll = 19;
    // The two metrics that must not be used get a value unlike 25 and 19, so a mix-up of width and
    // height would show in the arrow sizes.
    painter->m_cxVScroll = painter->m_cyHScroll = 7;
    bar.painter_ = painter;
    bar.rect_ = RECT{0, 0, 16, 200};
    bar.RecalcScrollBar();
    EXPECT_EQ(bar.m_geometry.upArrowEnd, 25);
    EXPECT_EQ(bar.m_geometry.downArrowStart, 200 - 25);
    bar.m_geometry.vertical = false;
    bar.rect_ = RECT{0, 0, 200, 16};
    bar.RecalcScrollBar();
    EXPECT_EQ(bar.m_geometry.upArrowEnd, 19);
    // A metrics refresh reads the system's again.
    pm->RefreshMetrics();
    EXPECT_EQ(painter->m_cyVScroll, GetSystemMetrics(SM_CYVSCROLL));

    struct Case {
        int theme;
        int explicitStyle;
        int style;
    };
    // Each case is theme, explicit style, expected style. An explicit style of 0 leaves the choice
    // to the theme; in the last case 6 wins over the 2 that theme 0 gives.
    for (const Case& c : {Case{0, 0, 2}, Case{1, 0, 3}, Case{5, 0, 5}, Case{6, 0, 5}, Case{9, 0, 3}, Case{0, 6, 6}}) {
        std::unique_ptr<CSTKPaintManager> themed(CSTKPaintManager::CreateTheme(c.theme));
        bar.painter_ = themed->GetGalleryPaintManager();
        bar.m_nExplicitStyle = c.explicitStyle;
        EXPECT_EQ(bar.GetScrollBarStyle(), c.style) << c.theme << " " << c.explicitStyle;
    }
    // The painter came from a manager destroyed at the end of the loop pass, so the pointer is
    // dropped before the bar is asked again.
    bar.painter_ = nullptr;
    bar.m_nExplicitStyle = 0;
    EXPECT_EQ(bar.GetScrollBarStyle(), 2);
}

TEST_F(ScrollTracking, APageOfZeroPlacesTheThumbAsAPageOfOne) {
    // The last position for a page of 1 in 0 to 9 is 9 - 1 + 1 = 9, so position 9 must put the
    // thumb at the very end of its travel.
    bar.info_ = STKScrollInfo{0, 9, 0, 9};
    bar.RecalcScrollBar();
    const auto& g = bar.m_geometry;
    EXPECT_EQ(g.thumbStart, g.thumbMin + g.thumbTravel);
    // Five pixels past the end of the travel still give 9: the position is clamped to the range.
    EXPECT_EQ(bar.PositionFromThumb(g.thumbMin + g.thumbTravel + 5), 9);
}

TEST_F(ScrollTracking, AThumbFillingTheTrackCannotBeDragged) {
    // A page of 10 covers all ten positions from 0 to 9, which leaves the thumb no room to move.
    bar.info_ = STKScrollInfo{0, 9, 10, 0};
    bar.RecalcScrollBar();
    const int y = (bar.m_geometry.thumbStart + bar.m_geometry.thumbEnd) / 2;
    press(POINT{8, y});
    scr.script().move(window, POINT{8, y + 50}).up();
    scr.run();
    // Not even an end-of-scroll command is expected, since no scrolling ever began.
    EXPECT_TRUE(bar.log.empty());
    EXPECT_EQ(bar.m_pTrack, nullptr);
}

TEST_F(ScrollTracking, ADraggedThumbSnapsBackFarOutsideAndResumesOnReturn) {
    bar.RecalcScrollBar();
    const int start = bar.m_geometry.thumbStart;
    const int y = start + 3;
    // Positions start at 0, so -1 would reveal a scripted call that never ran.
    int far = -1, back = -1, outside = -1;
    press(POINT{8, y});
    auto& s = scr.script();
    s.move(window, POINT{8, y + 60}).call([&] { far = bar.info_.nPos; });
    // Only x changes: 8 + 144 + 5 = 157 on a bar 16 wide, far off to the side at the same height.
    // The position must fall back to the 0 it had at the press.
    s.move(window, POINT{8 + 16 * 9 + 5, y + 60}).call([&] { outside = bar.info_.nPos; });
    s.call([&] { EXPECT_EQ(bar.m_geometry.thumbStart, start); });
    s.move(window, POINT{8, y + 60}).call([&] { back = bar.info_.nPos; });
    s.up();
    scr.run();
    EXPECT_GT(far, 0);
    EXPECT_EQ(outside, 0);
    // The same pointer place gives the same position again, so leaving the bar suspends the drag
    // without ending it.
    EXPECT_EQ(back, far);
    ASSERT_GE(bar.log.size(), 2u);
    // On release the final position is sent first and the end of scrolling last.
    EXPECT_EQ(bar.log[bar.log.size() - 2], std::make_pair(STK_SB_THUMBPOSITION, far));
    EXPECT_EQ(bar.log.back().first, STK_SB_ENDSCROLL);
}

TEST_F(ScrollTracking, AHeldPressOnTheTrackRepeatsPagesUntilTheThumbReachesThePointer) {
    bar.RecalcScrollBar();
    // The thumb starts at the top of the 200 pixel bar, so a press at 150 lands on the track below
    // it and pages down.
    const int pointer = 150;
    press(POINT{8, pointer});
    scr.script().advance(3000);
    int pagesHeld = 0;
    // The count is taken after 3000 of held time and compared after 1000 more; an equal count
    // shows that paging had stopped by itself and not because of the release.
    scr.script().call([&] { pagesHeld = countOf(STK_SB_PAGEDOWN); }).advance(1000).up();
    scr.run();
    EXPECT_GT(pagesHeld, 1);
    EXPECT_EQ(countOf(STK_SB_PAGEDOWN), pagesHeld);  // stopped at the pointer
    // The last page brought the thumb to the pointer, not beyond a page.
    EXPECT_GT(bar.m_geometry.thumbEnd, pointer);
    EXPECT_LT(bar.m_geometry.thumbStart, pointer + bar.m_geometry.thumbLength);
    EXPECT_EQ(bar.log.back().first, STK_SB_ENDSCROLL);
}

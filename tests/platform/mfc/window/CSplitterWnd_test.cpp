/*
 * Checks a splitter window inside a real frame on a simulated screen: layout arithmetic, hit
 * codes, dragging, painting, the active pane, and splitting and joining at run time. SplitSet
 * builds the frame and owns the splitter; makeStatic fills a fixed grid with PaneView panes, while
 * the dynamic test calls Create itself. Input is queued on the screen's script and takes effect in
 * run(), so checks on a drag's outcome come after that call. The expected rectangles rest on a 2
 * pixel border and a 7 pixel bar.
 */
#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CSplitterWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/gdi/objects/SysColors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace win;

namespace {

class PaneView : public CView {
    DECLARE_DYNCREATE(PaneView)
public:
    int initialUpdates = 0;
    // Counts calls, so that a test can tell that a pane added by a split was initialised exactly
    // once.
    void OnInitialUpdate() override { ++initialUpdates; }
};
IMPLEMENT_DYNCREATE(PaneView, CView)

// A 400x300 borderless frame at the screen's origin holding a splitter.
struct SplitSet {
    // Members are destroyed in reverse order, so the screen, declared first, outlives the splitter
    // and the windows on it.
    uitest::Screen scr{SIZE{800, 600}};
    // Not deleted here: an MFC frame deletes itself once its window is destroyed.
    CFrameWnd* frame = new CFrameWnd;
    std::unique_ptr<CSplitterWnd> splitter = std::make_unique<CSplitterWnd>();

    SplitSet() { frame->Create(nullptr, "Split", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}); }
    ~SplitSet() {
        // The frame's window goes first, taking its child windows along, while the splitter object
        // still exists; the unique_ptr frees that object after this body.
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    }
    SplitSet(const SplitSet&) = delete;
    SplitSet& operator=(const SplitSet&) = delete;

    // Fills the grid with panes. Just row 0 and column 0 get a size from `first`; the others pass
    // 0, as the last row and column take the space that is left. A failed ASSERT in here leaves
    // this helper alone, and the calling test runs on.
    void makeStatic(int rows, int cols, SIZE first) {
        ASSERT_TRUE(splitter->CreateStatic(frame, rows, cols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                ASSERT_TRUE(splitter->CreateView(r, c, RUNTIME_CLASS(PaneView),
                                                 SIZE{c == 0 ? first.cx : 0, r == 0 ? first.cy : 0}, nullptr));
        // The frame's layout gives the splitter its size, on which the pane positions depend.
        frame->RecalcLayout();
    }
    // The pane's rectangle in the splitter's client coordinates. GetWindowRect answers in screen
    // coordinates, so both corners are converted.
    RECT paneRect(int row, int col) const {
        RECT r;
        splitter->GetPane(row, col)->GetWindowRect(&r);
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ScreenToClient(splitter->m_hWnd, &tl);
        ScreenToClient(splitter->m_hWnd, &br);
        return RECT{tl.x, tl.y, br.x, br.y};
    }
    // The current height of row 0, without its border; 0 means the row is collapsed.
    int row0() const {
        int cur = 0, min = 0;
        splitter->GetRowInfo(0, cur, min);
        return cur;
    }
};

}  // namespace

TEST(CSplitterWnd, StaticRowsLayOutFromTheIdealSizeAndAnswerHitCodes) {
    SplitSet set;
    set.makeStatic(2, 1, SIZE{0, 100});
    RECT client;
    set.splitter->GetClientRect(&client);
    ASSERT_EQ(client, (RECT{0, 0, 400, 300}));
    // Every pane sits 2 pixels inside its border band.
    EXPECT_EQ(set.splitter->GetHitRect(CSplitterWnd::vSplitterBar1), (RECT{2, 102, 398, 109}));
    // Row 0 starts after the 2 pixel border and is 100 high, so it ends at 102. The bar takes 102
    // to 109, and row 1 gets the rest up to 300 - 2 = 298.
    EXPECT_EQ(set.paneRect(0, 0), (RECT{2, 2, 398, 102}));
    EXPECT_EQ(set.paneRect(1, 0), (RECT{2, 109, 398, 298}));
    EXPECT_EQ(set.row0(), 100);
    struct Case {
        CPoint at;
        int hit;
    };
    // The points probe the edges of the bar {2, 102, 398, 109}: y 102 is inside, while 101 and 109
    // are outside, because the bottom edge is exclusive. At x 1 the point lies in the border, left
    // of the bar.
    for (const Case& k : {Case{CPoint(200, 105), CSplitterWnd::vSplitterBar1},
                          Case{CPoint(200, 101), CSplitterWnd::noHit}, Case{CPoint(200, 109), CSplitterWnd::noHit},
                          Case{CPoint(5, 102), CSplitterWnd::vSplitterBar1}, Case{CPoint(1, 105), CSplitterWnd::noHit}})
        EXPECT_EQ(set.splitter->HitTest(k.at), k.hit) << k.at.x << "," << k.at.y;
    // A row whose ideal falls below its minimum is collapsed.
    set.splitter->SetRowInfo(0, 10, 20);
    set.splitter->RecalcLayout();
    EXPECT_EQ(set.row0(), 0);
}

TEST(CSplitterWnd, ColumnsAndCrossingsHaveTheirOwnCodes) {
    SplitSet set;
    set.makeStatic(2, 2, SIZE{150, 100});
    struct Case {
        CPoint at;
        int hit;
    };
    // Column 0 is 150 wide, so the bar between the columns covers x 152 to 159 and the one between
    // the rows y 102 to 109. The point (153, 103) lies in both and must get the crossing's own
    // code.
    for (const Case& k : {Case{CPoint(153, 40), CSplitterWnd::hSplitterBar1},
                          Case{CPoint(153, 103), CSplitterWnd::splitterIntersection1},
                          Case{CPoint(300, 103), CSplitterWnd::vSplitterBar1}})
        EXPECT_EQ(set.splitter->HitTest(k.at), k.hit) << k.at.x << "," << k.at.y;
    // The left edge is 2 + 150 + 7 = 159 and the top 2 + 100 + 7 = 109.
    EXPECT_EQ(set.paneRect(1, 1), (RECT{159, 109, 398, 298}));
}

TEST(CSplitterWnd, DraggingABarResizesAndEscapeCancels) {
    SplitSet set;
    set.makeStatic(2, 1, SIZE{0, 100});
    HWND sp = set.splitter->m_hWnd;
    const win::PixelBuffer before = set.scr.screen();
    bool trackerShown = false;
    set.scr.script()
        .move(sp, {200, 103})
        .down()
        .move(sp, {200, 153})
        .call([&] {
            // The tracker is inverted on the screen at its new place.
            const win::PixelBuffer during = set.scr.screen();
            // Two neighbouring pixels are compared, so a tracker pattern that leaves one of them
            // unchanged is still noticed. The check runs within the script because Escape removes
            // the tracker before run() returns.
            trackerShown =
                during.pixel(200, 152) != before.pixel(200, 152) || during.pixel(201, 152) != before.pixel(201, 152);
        })
        .keyDown(VK_ESCAPE)
        .keyUp(VK_ESCAPE)
        .up();
    set.scr.run();
    EXPECT_TRUE(trackerShown);
    // Escape came before the button was released, so the release must not apply the 50 pixel move.
    EXPECT_EQ(set.row0(), 100);
    EXPECT_FALSE(set.splitter->IsTracking());
    const win::PixelBuffer after = set.scr.screen();
    EXPECT_EQ(after.pixel(200, 152), before.pixel(200, 152));
    EXPECT_EQ(after.pixel(201, 152), before.pixel(201, 152));

    // Presses far apart in time, so that none is a double click.
    set.scr.script().advance(1000).move(sp, {200, 103}).down().move(sp, {200, 153}).up();
    set.scr.run();
    // The bar moved from y 103 to 153, which adds 50 to the row's 100.
    EXPECT_EQ(set.row0(), 150);
    EXPECT_EQ(set.splitter->GetHitRect(CSplitterWnd::vSplitterBar1).top, 2 + 150);
    // The drag stops at the far edge of the next row, inside the borders.
    set.scr.script().advance(1000).move(sp, {200, 155}).down().move(sp, {200, 500}).up();
    set.scr.run();
    // The limit is 300 less two borders and the bar, 289, which leaves no height for row 1.
    EXPECT_EQ(set.row0(), 300 - 2 * 2 - 7);
}

// Records what painting asks to draw.
class DrawnSplitter : public CSplitterWnd {
public:
    struct Drawn {
        ESplitType kind;
        RECT rect;
    };
    std::vector<Drawn> drawn;

protected:
    void OnDrawSplitter(HDC dc, ESplitType kind, const RECT& rect) override {
        // Recorded before the base class draws, so the test can check the requested rectangles as
        // well as the resulting pixels.
        drawn.push_back(Drawn{kind, rect});
        CSplitterWnd::OnDrawSplitter(dc, kind, rect);
    }
};

TEST(CSplitterWnd, PaintingDrawsABorderAroundEveryPaneInItsBand) {
    SplitSet set;
    auto* splitter = new DrawnSplitter;
    // Swapped in before makeStatic, while the default splitter has no window yet. The set owns the
    // new object; the local pointer just gives access to `drawn`.
    set.splitter.reset(splitter);
    set.makeStatic(2, 2, SIZE{150, 100});
    // Drops whatever was drawn during creation, so that the list holds the forced repaint below.
    splitter->drawn.clear();
    RedrawWindow(splitter->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::vector<RECT> borders;
    for (const DrawnSplitter::Drawn& d : splitter->drawn)
        if (d.kind == CSplitterWnd::splitBorder)
            borders.push_back(d.rect);
    // Each border is its pane grown by 2 pixels. Pane (0, 0) spans 2 to 152 by 2 to 102, giving
    // {0, 0, 154, 104}; column 1 starts at 159, so its border starts at 157. The order is row by
    // row.
    const std::vector<RECT> expected{RECT{0, 0, 154, 104}, RECT{157, 0, 400, 104}, RECT{0, 107, 154, 300},
                                     RECT{157, 107, 400, 300}};
    EXPECT_EQ(borders, expected);
    // The band is drawn (a sunken edge), not left to the panes.
    const win::PixelBuffer pixels = uitest::Screen::snapshot(set.frame->m_hWnd);
    EXPECT_EQ(colorFromPixel(pixels.pixel(0, 50)), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(colorFromPixel(pixels.pixel(399, 50)), GetSysColor(COLOR_BTNHIGHLIGHT));
    // The bars run on to the window's edges, past the bands (which end
    // at their panes), so no pixel at either end of a bar stays unpainted.
    std::vector<RECT> bars;
    for (const DrawnSplitter::Drawn& d : splitter->drawn)
        if (d.kind == CSplitterWnd::splitBar)
            bars.push_back(d.rect);
    EXPECT_EQ(bars, (std::vector<RECT>{RECT{0, 102, 400, 109}, RECT{152, 0, 159, 300}}));
}

TEST(CSplitterWnd, ActivePaneFollowsTheFramesActiveView) {
    SplitSet set;
    set.makeStatic(2, 1, SIZE{0, 100});
    set.splitter->SetActivePane(1, 0);
    EXPECT_EQ(set.frame->GetActiveView(), set.splitter->GetPane(1, 0));
    int row = -1, col = -1;
    // GetActivePane must find the row and column from the frame's active view, so the start values
    // of -1 have to be overwritten.
    EXPECT_EQ(set.splitter->GetActivePane(&row, &col), set.splitter->GetPane(1, 0));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
    // A click in a pane makes it the active view.
    set.scr.script().click(set.splitter->GetPane(0, 0)->m_hWnd, {10, 10});
    set.scr.run();
    EXPECT_EQ(set.frame->GetActiveView(), set.splitter->GetPane(0, 0));
}

TEST(CSplitterWnd, ADynamicSplitterSplitsFromItsBoxAndJoinsWhenAPaneGetsTooSmall) {
    SplitSet set;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(PaneView);
    ASSERT_TRUE(set.splitter->Create(set.frame, 2, 1, SIZE{20, 20}, &context));
    set.frame->RecalcLayout();
    HWND sp = set.splitter->m_hWnd;
    EXPECT_EQ(set.splitter->HitTest(CPoint(200, 3)), CSplitterWnd::vSplitterBox);
    EXPECT_EQ(set.paneRect(0, 0).top, 7 + 2);  // the box's band, then the border
    // Pressing in the box at y 3 and releasing at 123 moves the bar by 120, which becomes the
    // height of the new upper row.
    set.scr.script().move(sp, {200, 3}).down().move(sp, {200, 123}).up();
    set.scr.run();
    ASSERT_EQ(set.splitter->GetRowCount(), 2);
    auto* added = dynamic_cast<PaneView*>(set.splitter->GetPane(1, 0));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->initialUpdates, 1);
    EXPECT_EQ(set.row0(), 120);
    // Once split there is no box band, so the pane's top is back at 2 instead of 9.
    EXPECT_EQ(set.paneRect(0, 0), (RECT{2, 2, 398, 122}));
    // Dragging the bar nearly to the top leaves the upper pane below its
    // minimum: that row goes and the other takes the place.
    HWND lower = added->m_hWnd;
    // The bar covers y 122 to 129 after the split. Dragging it from 125 to 5 takes 120 off a row
    // of 120, which falls below the minimum of 20.
    set.scr.script().advance(1000).move(sp, {200, 125}).down().move(sp, {200, 5}).up();
    set.scr.run();
    EXPECT_EQ(set.splitter->GetRowCount(), 1);
    // The surviving pane keeps its window and moves up to row 0; it is not created anew.
    EXPECT_EQ(set.splitter->GetPane(0, 0)->m_hWnd, lower);
    EXPECT_EQ(set.splitter->HitTest(CPoint(200, 3)), CSplitterWnd::vSplitterBox);
}

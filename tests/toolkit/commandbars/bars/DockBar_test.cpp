/*
 * Checks how a dock bar arranges tool bars in rows, what room the rows take, and how the bar
 * collection picks a dock bar for a point and walks its bars. A dock bar keeps one list of entries
 * in which a null is a row break, so expectations are written as lists with a null at both ends.
 * The Docking fixture supplies a site, a collection and bars of known size, which makes positions
 * plain arithmetic. Drops are written in dock bar coordinates, turned into screen ones, and follow
 * a layout call that places the bars already docked.
 */
#include "toolkit/commandbars/bars/DockBar.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// A tool bar of a fixed size whatever the row asks.
class FixedBar : public CSTKToolBar {
public:
    FixedBar(int cx, int cy) : m_size{cx, cy} {}
    SIZE CalcDockingLayout(int, DWORD, int) override { return m_size; }

private:
    SIZE m_size;
};

// The member order matters: the destructor body releases the bars first, then the members go in
// reverse, so the collection is destroyed before the site it points to, and the site before the
// screen.
struct Docking {
    uitest::Screen screen;
    bartest::Site site;
    CSTKCommandBars bars;
    std::vector<FixedBar*> made;

    Docking() {
        site.make(RECT{100, 100, 900, 700});
        bars.SetSite(&site);
        bars.EnableDocking();
    }
    ~Docking() {
        for (FixedBar* bar : made)
            bar->InternalRelease();
    }
    CSTKDockBar* top() const { return bars.GetDockBar(0); }
    // The new bar has a window but is not yet among the dock bar's entries; the test docks it with
    // DockCommandBar.
    FixedBar* bar(int cx, int cy, DWORD flags = 0) {
        auto* b = new FixedBar(cx, cy);
        b->SetFlags(flags);
        // The fixture's own list lets a test go on using a bar after RemoveCommandBar has taken it
        // out of the dock bar.
        made.push_back(b);
        b->CreateBarWindow(top(), FALSE);
        return b;
    }
    // Lays the top dock bar out and places its bars.
    SIZE layout(int length) {
        AFX_SIZEPARENTPARAMS params;
        params.rect = RECT{0, 0, length, 600};
        // In this horizontal mode cy adds up the heights of the rows, so two rows of 20 give 40,
        // and a single row that wraps once gives 40 as well.
        return top()->CalcDockBarLayout(length, LM_HORZ | LM_HORZDOCK, &params);
    }
    RECT inDock(const CSTKToolBar* b) const {
        RECT r = bartest::windowRect(b);
        POINT a{r.left, r.top};
        POINT z{r.right, r.bottom};
        ScreenToClient(top()->GetSafeHwnd(), &a);
        ScreenToClient(top()->GetSafeHwnd(), &z);
        return RECT{a.x, a.y, z.x, z.y};
    }
    RECT toScreen(RECT r) const {
        POINT a{r.left, r.top};
        POINT z{r.right, r.bottom};
        ClientToScreen(top()->GetSafeHwnd(), &a);
        ClientToScreen(top()->GetSafeHwnd(), &z);
        return RECT{a.x, a.y, z.x, z.y};
    }
    // Copies the entries with their nulls, so one comparison checks both the order of the bars and
    // the row breaks.
    std::vector<CSTKToolBar*> entries() const {
        std::vector<CSTKToolBar*> out;
        for (int i = 0; i < top()->GetCount(); ++i)
            out.push_back(top()->GetAt(i));
        return out;
    }
};

}  // namespace

TEST(DockBar, ANewDockBarTakesNoRoomAcrossItsSide) {
    Docking d;
    // Sides 0 and 1 run horizontally and are measured by height, sides 2 and 3 run vertically and
    // are measured by width.
    for (int side = 0; side < 4; ++side) {
        AFX_SIZEPARENTPARAMS params;
        params.rect = RECT{0, 0, 800, 600};
        d.bars.GetDockBar(side)->SendMessage(WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&params));
        const RECT free = params.rect;
        EXPECT_EQ(free.right - free.left, 800) << side;
        EXPECT_EQ(free.bottom - free.top, 600) << side;
        EXPECT_EQ(side < 2 ? params.sizeTotal.cy : params.sizeTotal.cx, 0) << side;
        // Even a dock bar without thickness records one move for its window, with an empty extent
        // across its side.
        ASSERT_EQ(params.moveCount, 1);
        const RECT taken = params.moves[0].rect;
        EXPECT_EQ(side < 2 ? taken.bottom - taken.top : taken.right - taken.left, 0) << side;
    }
    // An empty dock bar holds a single row break. An index past the end throws instead of giving
    // null, which would look like another break.
    EXPECT_EQ(d.top()->GetCount(), 1);
    EXPECT_EQ(d.top()->GetAt(0), nullptr);
    EXPECT_THROW(d.top()->GetAt(1), std::out_of_range);
}

TEST(DockBar, DockingWithoutARectangleStartsANewLastRow) {
    Docking d;
    FixedBar* a = d.bar(100, 20);
    FixedBar* b = d.bar(100, 20);
    d.top()->DockCommandBar(a);
    d.top()->DockCommandBar(b);
    // The list grows from {null} to {null, a, null} and then to {null, a, null, b, null}: a bar
    // goes in after the last break and brings a new break behind it. Three breaks enclose two
    // rows.
    EXPECT_EQ(d.entries(), (std::vector<CSTKToolBar*>{nullptr, a, nullptr, b, nullptr}));
    EXPECT_EQ(b->GetDockBar(), d.top());
    EXPECT_EQ(b->GetPosition(), stkBarTop);
    // Docking it again without a rectangle changes nothing.
    d.top()->DockCommandBar(a);
    EXPECT_EQ(d.top()->GetRowCount(), 2);
    // The height of two rows.
    EXPECT_EQ(d.layout(800).cy, 40);
}

TEST(DockBar, RowsFollowWhereBarsAreDroppedAndEmptyRowsGo) {
    Docking d;
    FixedBar* a = d.bar(100, 20);
    FixedBar* b = d.bar(100, 20);
    FixedBar* c = d.bar(100, 20);
    d.top()->DockCommandBar(a);
    d.layout(800);
    // Dropped over the first row: into it, at its start.
    RECT over = d.toScreen(RECT{300, 2, 400, 18});
    d.top()->DockCommandBar(b, &over);
    EXPECT_EQ(d.entries(), (std::vector<CSTKToolBar*>{nullptr, b, a, nullptr}));
    // List order and horizontal place are separate: b comes first in the list, yet its remembered
    // left edge is the 300 it was dropped at, in dock bar coordinates.
    EXPECT_EQ(b->GetMRUDockRect().left, 300);
    d.layout(800);
    // Dropped below every row: a new last row.
    RECT below = d.toScreen(RECT{0, 30, 100, 50});
    d.top()->DockCommandBar(c, &below);
    EXPECT_EQ(d.entries(), (std::vector<CSTKToolBar*>{nullptr, b, a, nullptr, c, nullptr}));
    // Removing the only bar of a row removes its row break.
    d.top()->RemoveCommandBar(c);
    EXPECT_EQ(d.entries(), (std::vector<CSTKToolBar*>{nullptr, b, a, nullptr}));
    EXPECT_EQ(c->GetDockBar(), nullptr);
    // Removing one of two leaves the row.
    d.top()->RemoveCommandBar(b);
    EXPECT_EQ(d.entries(), (std::vector<CSTKToolBar*>{nullptr, a, nullptr}));
}

TEST(DockBar, AStretchedBarBetweenTwoBarsOfARowSplitsItIntoThreeRows) {
    Docking d;
    FixedBar* a = d.bar(100, 20);
    FixedBar* b = d.bar(100, 20);
    FixedBar* s = d.bar(100, 20);
    d.top()->DockCommandBar(a);
    d.layout(800);
    RECT over = d.toScreen(RECT{200, 2, 300, 18});
    d.top()->DockCommandBar(s, &over);
    d.layout(800);
    over = d.toScreen(RECT{400, 2, 500, 18});
    d.top()->DockCommandBar(b, &over);
    // Each drop over the row goes to its start, so docking a, then s, then b leaves them in
    // reverse order.
    EXPECT_EQ(d.entries(), (std::vector<CSTKToolBar*>{nullptr, b, s, a, nullptr}));
    EXPECT_EQ(d.top()->GetRowCount(), 1);
    // Setting the flag alone moves nothing; the list changes when a bar is next docked, here b
    // into the row it is already in.
    s->SetFlags(kBarFlagStretched);
    // The next docking isolates it.
    d.layout(800);
    over = d.toScreen(RECT{450, 2, 550, 18});
    d.top()->DockCommandBar(b, &over);
    // The breaks added on both sides of s make four in all, hence three rows.
    EXPECT_EQ(d.entries(), (std::vector<CSTKToolBar*>{nullptr, b, nullptr, s, nullptr, a, nullptr}));
    EXPECT_EQ(d.top()->GetRowCount(), 3);
}

TEST(DockBar, OverlappingBarsOfARowEndSideBySide) {
    struct Case {
        int mruFirst;   // the MRU left of the row's first entry
        int mruSecond;  // and of its second
        int leftFirst;
        int leftSecond;
    };
    // The bars are 120 and 100 wide. With edges 0 and 10 the first covers 0 to 120, so the second
    // moves from 10 to 120. With 10 and 0 the second covers 0 to 100 and the first starts at 100.
    // An edge of 700 would end at 820, so the bar moves back to 800 - 120 = 680. A -1 skips the
    // exact check.
    const Case cases[] = {
        {0, 10, 0, 120},   // the later entry is pushed right
        {10, 0, 100, 0},   // the later entry keeps its place, the first moves right
        {50, 50, -1, -1},  // equal edges: either order, never overlapping
        {700, 0, 680, 0},  // past the end: pushed back to end at the row's length
    };
    for (const Case& c : cases) {
        Docking d;
        FixedBar* first = d.bar(120, 20);
        FixedBar* second = d.bar(100, 20);
        // The second bar is docked first because the later drop puts its bar at the start of the
        // row.
        d.top()->DockCommandBar(second);
        d.layout(800);
        RECT over = d.toScreen(RECT{300, 2, 420, 18});
        d.top()->DockCommandBar(first, &over);
        ASSERT_EQ(d.entries(), (std::vector<CSTKToolBar*>{nullptr, first, second, nullptr}));
        first->SetMRUDockRect(RECT{c.mruFirst, 0, c.mruFirst + 120, 20});
        second->SetMRUDockRect(RECT{c.mruSecond, 0, c.mruSecond + 100, 20});
        EXPECT_EQ(d.layout(800).cy, 20);
        const RECT rf = d.inDock(first);
        const RECT rs = d.inDock(second);
        EXPECT_EQ(rf.right - rf.left, 120);
        EXPECT_EQ(rs.right - rs.left, 100);
        EXPECT_TRUE(rf.right <= rs.left || rs.right <= rf.left) << c.mruFirst << "," << c.mruSecond;
        if (c.leftFirst >= 0) {
            EXPECT_EQ(rf.left, c.leftFirst) << c.mruFirst << "," << c.mruSecond;
            EXPECT_EQ(rs.left, c.leftSecond) << c.mruFirst << "," << c.mruSecond;
        }
        std::vector<CSTKToolBar*> row;
        d.top()->GetRowBars(1, row);
        ASSERT_EQ(row.size(), 2u);
        // The row is returned from left to right as placed, which can differ from the order of the
        // entries.
        EXPECT_EQ(row[0], rf.left < rs.left ? first : second);
    }
}

TEST(DockBar, ARowTooShortWrapsItsLastBarButALoneBarNeverWraps) {
    struct Case {
        std::vector<int> widths;
        int length;
        int height;
    };
    // Two bars of 300 fill a length of 600 exactly and stay on one line. Of three bars of 200 in
    // 450, two take 400 and the third wraps, giving 40.
    const Case cases[] = {
        {{300}, 100, 20},
        {{300, 300}, 400, 40},
        {{300, 300}, 600, 20},
        {{200, 200, 200}, 450, 40},
    };
    for (const Case& c : cases) {
        Docking d;
        std::vector<FixedBar*> row;
        for (int w : c.widths)
            row.push_back(d.bar(w, 20));
        d.top()->DockCommandBar(row[0]);
        d.layout(800);
        for (std::size_t i = 1; i < row.size(); ++i) {
            RECT over = d.toScreen(RECT{0, 2, 10, 18});
            d.top()->DockCommandBar(row[i], &over);
            // Left edges of 250 and 500 set the order along the row. The width of 10 has no effect
            // on the result, since a FixedBar reports its own size. The casts avoid a narrowing
            // conversion inside the braces.
            row[i]->SetMRUDockRect(RECT{static_cast<LONG>(i) * 250, 0, static_cast<LONG>(i) * 250 + 10, 20});
        }
        ASSERT_EQ(d.top()->GetRowCount(), 1);
        EXPECT_EQ(d.layout(c.length).cy, c.height) << c.widths.size() << " in " << c.length;
        // The entries keep the one row.
        EXPECT_EQ(d.top()->GetRowCount(), 1);
    }
}

TEST(CommandBarsDocking, CanDockTakesPointsStrictlyWithinTwentyPixels) {
    Docking d;
    d.bars.DockCommandBar(d.bar(100, 24), 0);
    // Docking alone does not place the dock bar windows; the rectangles read below need this pass.
    d.site.RepositionBars(0, 0xFFFF, 0);
    const RECT top = bartest::windowRect(d.top());
    ASSERT_EQ(top.bottom - top.top, 24);
    struct Case {
        POINT at;
        CSTKDockBar* answer;
    };
    // The limit is exclusive: 19 pixels outside an edge still finds the dock bar, 20 does not. The
    // same distance holds above, below and beside it.
    const Case cases[] = {
        {{400, top.top - 19}, d.top()},           {{400, top.top - 20}, nullptr},
        {{400, top.bottom + 19}, d.top()},        {{top.right + 19, top.top + 5}, d.top()},
        {{top.right + 20, top.top + 5}, nullptr}, {{400, 400}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.bars.CanDock(c.at), c.answer) << c.at.x << "," << c.at.y;
    // The current dock bar is tried first.
    const RECT left = bartest::windowRect(d.bars.GetDockBar(2));
    // The point lies one pixel below the top dock bar and one pixel in from the left one's edge,
    // so both qualify. Without a current dock bar the top one wins.
    EXPECT_EQ(d.bars.CanDock(POINT{left.left + 1, top.bottom + 1}, d.bars.GetDockBar(2)), d.bars.GetDockBar(2));
    EXPECT_EQ(d.bars.CanDock(POINT{left.left + 1, top.bottom + 1}), d.top());
}

TEST(CommandBarsDocking, LookupAndVisibleBarWalk) {
    Docking d;
    CSTKCommandBars& bars = d.bars;
    // With no bars the walk answers -1 whatever the start.
    EXPECT_EQ(bars.GetNextVisibleBar(-1, 1), -1);
    EXPECT_EQ(bars.GetNextVisibleBar(0, 1), -1);
    CSTKCommandBar* only = bars.AddToolBar("Only", 0);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->GetBarID(), 0);
    EXPECT_TRUE(only->IsVisible());
    // A bar with ID 0 exists, but looking up 0 finds nothing. With a shared ID, as with 7 below,
    // the bar added first is found.
    EXPECT_EQ(bars.GetToolBar(0), nullptr);
    // With one visible bar the walk comes round to its own start in either direction.
    EXPECT_EQ(bars.GetNextVisibleBar(0, 1), 0);
    EXPECT_EQ(bars.GetNextVisibleBar(0, -1), 0);
    CSTKCommandBar* second = bars.AddToolBar("Second", 7);
    CSTKCommandBar* third = bars.AddToolBar("Third", 7);
    EXPECT_EQ(bars.GetToolBar(7), second);
    EXPECT_EQ(bars.GetToolBar(8), nullptr);
    second->ShowBar(FALSE);
    ASSERT_FALSE(second->IsVisible());
    ASSERT_TRUE(third->IsVisible());
    struct Case {
        int from;
        int direction;
        int answer;
    };
    // Bar 1 is hidden, so the walk steps from 0 to 2 and wraps from 2 to 0. A start of -1 lies
    // before the first bar going forward and past the last one going back.
    const Case cases[] = {
        {0, 1, 2}, {2, 1, 0}, {0, -1, 2}, {-1, -1, 2}, {-1, 1, 0}, {2, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bars.GetNextVisibleBar(c.from, c.direction), c.answer) << c.from << " " << c.direction;
}

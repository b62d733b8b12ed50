// The gallery: item and label layout, hit testing, keyboard moves, wheel
// scrolling with clamping, the drag threshold, the hover delay, item-size
// checks, an empty gallery, and the painter's button strip and glyphs.
#include "toolkit/commandbars/controls/ControlGallery.h"

#include "platform/mfc/window/CDC.h"
#include "support/AccessibleProbe.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/common/tips/ToolInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace bartest;
using acctest::child;

namespace {

// Keeps the code of each control notification in order of arrival and answers it with 0; other
// messages go on to Site. Nothing clears the list, so count() covers the whole life of the site.
class GallerySite : public Site {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == STKWM_CONTROLNOTIFY) {
            // lParam carries a pointer to the notification's header. Only the code is copied out,
            // so the list does not depend on how long the header lives.
            codes.push_back(reinterpret_cast<const STKNMHDR_CONTROL*>(lParam)->code);
            return 0;
        }
        return Site::WindowProc(message, wParam, lParam);
    }
    int count(UINT code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    std::vector<UINT> codes;
};

// A tool bar holding a gallery (id 600) over a collection of items whose
// spec is a string: 'i' an item, 'L' a label, 'w' a full-row item.
struct GalleryOnBar {
    // Builds from the outside in: site window, command bars, bar, gallery, then action and items.
    // The rectangle is set last, when the gallery already has its items and its scroll bar
    // setting.
    explicit GalleryOnBar(const std::string& spec, SIZE itemSize = SIZE{40, 30}, RECT rect = RECT{0, 0, 100, 200},
                          bool otherControl = false) {
        site.make(RECT{0, 0, 600, 400});
        bars.SetSite(&site);
        bar->SetCommandBars(&bars);
        bar->SetPosition(stkBarTop);
        bar->CreateBar(&site, RECT{0, 0, 600, 300});
        gallery = static_cast<CSTKControlGallery*>(bar->GetControls()->Add(stkControlGallery, 600));
        if (otherControl)
            bar->GetControls()->Add(stkControlButton, 601)->SetCaption("Other");
        action->SetID(600);
        gallery->SetGalleryAction(action);
        items->SetItemSize(itemSize);
        // Counts items only, so ids and indexes part after a label: in "iLi" the items have ids 1
        // and 2 but indexes 0 and 2.
        int n = 0;
        for (char c : spec) {
            if (c == 'L')
                items->AddLabel("Label");
            else {
                ++n;
                // A size of 0 by 0 leaves the item at the collection's item size, while a width of
                // 0 with a height makes it fill a row.
                items->AddItem(n, ("Item " + std::to_string(n)).c_str())->SetSize(c == 'w' ? SIZE{0, 30} : SIZE{0, 0});
            }
        }
        gallery->SetItems(items);
        // Gives up the fixture's own reference. From here on the gallery's hold on the collection
        // keeps `items` valid, so the pointer must not be used once the gallery is gone.
        items->InternalRelease();
        // Without the strip the rows have the whole width of the rectangle, which the expected
        // right edge of 100 for labels and full-row items counts on.
        gallery->ShowScrollBar(FALSE);
        gallery->SetRect(rect);
    }
    // Pointer tracking ends while the gallery still exists, and the action is deleted only after
    // the bar has been released. Members are destroyed after this body, so the bar is released
    // before bars and site go.
    ~GalleryOnBar() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        bar->InternalRelease();
        delete action;
    }
    // The destructor releases raw pointers, so a copy would release them a second time.
    GalleryOnBar(const GalleryOnBar&) = delete;
    GalleryOnBar& operator=(const GalleryOnBar&) = delete;

    // The index counts labels as well as items and is not range checked here, so callers must pass
    // one that exists.
    RECT at(int i) const { return gallery->GetPositions()[static_cast<std::size_t>(i)].rcItem; }
    // Gives the gallery the keyboard with item `index` highlighted.
    void focus(int index) {
        bar->SetSelected(gallery->GetIndex(), 2);
        gallery->SetSelectedItem(index);
    }

    // Declared before bars, which is given its address, so that it is destroyed after bars.
    GallerySite site;
    CSTKCommandBars bars;
    CSTKToolBar* bar = new CSTKToolBar;
    CSTKControlAction* action = new CSTKControlAction;
    CSTKGalleryItemCollection* items = new CSTKGalleryItemCollection;
    CSTKControlGallery* gallery = nullptr;
};

// Compares the four edges, so two empty rectangles at different places count as different.
bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace

TEST(ControlGallery, LaysItemsAndLabelsOutInRows) {
    struct Case {
        const char* spec;
        bool labels;
        // One rectangle for each character of spec, labels included.
        std::vector<RECT> expected;
        int contentHeight;
    };
    // Two 40-pixel items fit in 100 pixels and a third would need 120, so it wraps. A label takes
    // a row of its own, 19 pixels high with one more before the next row: in "iLi" the label
    // covers 30 to 49, the next item starts at 50 and the content ends at 80. A hidden label keeps
    // its index but gets an empty rectangle, and the item after it moves up beside the first.
    const std::vector<Case> cases{
        {"iii", true, {{0, 0, 40, 30}, {40, 0, 80, 30}, {0, 30, 40, 60}}, 60},
        {"iLi", true, {{0, 0, 40, 30}, {0, 30, 100, 49}, {0, 50, 40, 80}}, 80},
        {"Lii", true, {{0, 0, 100, 19}, {0, 20, 40, 50}, {40, 20, 80, 50}}, 50},
        {"iwi", true, {{0, 0, 40, 30}, {0, 30, 100, 60}, {0, 60, 40, 90}}, 90},
        {"iLi", false, {{0, 0, 40, 30}, {0, 0, 0, 0}, {40, 0, 80, 30}}, 30},
    };
    for (const Case& c : cases) {
        // Declared before the fixture, here and in the other tests that use both, so that the
        // screen outlives the windows made on it.
        uitest::Screen screen;
        GalleryOnBar g(c.spec);
        g.gallery->ShowLabels(c.labels ? TRUE : FALSE);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(sameRect(g.at(static_cast<int>(i)), c.expected[i]))
                << c.spec << " item " << i << " at " << text(g.at(static_cast<int>(i)));
        EXPECT_EQ(g.gallery->GetContentHeight(), c.contentHeight) << c.spec;
    }
}

// With labels shown, (50, 35) lies in the label's row and (10, 55) in item 2, which covers 50 to
// 80. Hiding the label moves item 2 to (40, 0)-(80, 30), so (50, 10) now hits it and (10, 55) lies
// below the content. The index of the hidden label is still there, and the search from 0 steps
// over it to 2.
TEST(ControlGallery, LabelsAreNeverHitAndHiddenLabelsTakeNoSpace) {
    uitest::Screen screen;
    GalleryOnBar g("iLi");
    EXPECT_EQ(g.gallery->HitTestItem(POINT{50, 35}), -1);
    EXPECT_EQ(g.gallery->HitTestItem(POINT{10, 55}), 2);
    g.gallery->ShowLabels(FALSE);
    EXPECT_EQ(g.gallery->HitTestItem(POINT{50, 10}), 2);
    EXPECT_EQ(g.gallery->HitTestItem(POINT{10, 55}), -1);
    EXPECT_EQ(g.gallery->FindNextSelectable(0, +1), 2);
}

TEST(ControlGallery, ArrowKeysMoveWithinRowsAndColumns) {
    // Rows of two: [0 1] [2 3] [4].
    struct Case {
        int from;
        UINT key;
        bool otherControl;
        int expected;
        // The return value of the key hook: 1 when the gallery used the key, 0 when it did not.
        int handled;
    };
    // Left and right wrap inside the row, so 1 goes to 0, and 4, alone in its row, stays put but
    // still uses the key. Up and down keep the column and wrap between the last and first rows, so
    // 0 goes up to 4. With another control on the bar, down from the last row is not used and the
    // selection stays at 4.
    for (const Case c : {Case{1, VK_RIGHT, false, 0, 1}, Case{0, VK_LEFT, false, 1, 1}, Case{2, VK_LEFT, false, 3, 1},
                         Case{3, VK_LEFT, false, 2, 1}, Case{4, VK_RIGHT, false, 4, 1}, Case{1, VK_DOWN, false, 3, 1},
                         Case{4, VK_UP, false, 2, 1}, Case{4, VK_DOWN, false, 0, 1}, Case{0, VK_UP, false, 4, 1},
                         Case{4, VK_DOWN, true, 4, 0}, Case{0, VK_END, false, 4, 1}, Case{4, VK_HOME, false, 0, 1}}) {
        uitest::Screen screen;
        GalleryOnBar g("iiiii", SIZE{40, 30}, RECT{0, 0, 100, 200}, c.otherControl);
        g.focus(c.from);
        ASSERT_TRUE(g.gallery->IsFocused());
        EXPECT_EQ(g.gallery->OnHookKeyDown(c.key, 0), c.handled) << c.from << " key " << c.key;
        EXPECT_EQ(g.gallery->GetSelectedItem(), c.expected) << c.from << " key " << c.key;
    }
}

TEST(ControlGallery, WheelScrollsThreeItemHeightsClampedToTheContent) {
    struct Case {
        int itemHeight;
        int items;
        std::vector<int> deltas;
        // The scroll position after the delta of the same index; steps add up within a case.
        std::vector<int> positions;
    };
    // 100 wide: two items a row; 60 visible.
    const std::vector<Case> cases{
        {10, 20, {-120, -120, -120, 120}, {30, 40, 40, 10}},
        {20, 10, {-120, 120, 120}, {40, 0, 0}},
        {30, 2, {-120}, {0}},
    };
    for (const Case& c : cases) {
        uitest::Screen screen;
        GalleryOnBar g(std::string(static_cast<std::size_t>(c.items), 'i'), SIZE{40, c.itemHeight},
                       RECT{0, 0, 100, 60});
        for (std::size_t i = 0; i < c.deltas.size(); ++i) {
            g.gallery->OnHookMouseWheel(c.deltas[i]);
            EXPECT_EQ(g.gallery->GetScrollPos(), c.positions[i]) << c.itemHeight << " step " << i;
        }
    }
}

TEST(ControlGallery, APressMovedMoreThanFourPixelsStartsOneDrag) {
    struct Case {
        std::vector<POINT> moves;  // from the press
        int drags;
    };
    // Each axis is compared with the press point by itself: (4, 4) is over five pixels away in a
    // straight line, yet starts nothing. The jump from (4, 4) to (-4, -4) shows that the previous
    // move does not matter. Once (5, 0) has started the drag, (9, 1) must not start another.
    const std::vector<Case> cases{
        {{{3, 0}, {4, 0}, {4, 4}, {-4, -4}}, 0},
        {{{4, 0}, {5, 0}, {9, 1}}, 1},
        {{{0, -5}, {0, -9}}, 1},
    };
    for (const Case& c : cases) {
        uitest::Screen screen;
        GalleryOnBar g("ii");
        const POINT press{20, 15};
        // Brings the pointer onto item 0 before the press; the later moves stay inside that item
        // too, so only the distance decides.
        g.gallery->OnMouseMove(press);
        g.gallery->OnClick(FALSE, press);
        ASSERT_TRUE(g.gallery->IsPressed());
        for (const POINT m : c.moves)
            g.gallery->OnMouseMove(POINT{press.x + m.x, press.y + m.y});
        EXPECT_EQ(g.site.count(STKN_GALLERY_BEGINDRAG), c.drags) << c.moves.back().x;
    }
}

TEST(ControlGallery, TheHoverDelayOfAnItemIsTwoHundredMilliseconds) {
    uitest::Screen screen;
    GalleryOnBar g("ii");
    g.bar->SetSelected(g.gallery->GetIndex(), 0);
    // The point lies in item 0, and the delay is counted from this move.
    g.gallery->OnMouseMove(POINT{10, 10});
    screen.script().advance(199);
    screen.run();
    EXPECT_EQ(g.site.count(STKN_GALLERY_PREVIEWSTART), 0);
    // Completes exactly 200 milliseconds, so the two checks together pin the delay to the
    // millisecond.
    screen.script().advance(1);
    screen.run();
    EXPECT_EQ(g.site.count(STKN_GALLERY_PREVIEWSTART), 1);
    EXPECT_TRUE(g.gallery->IsPreviewActive());
    // Just outside the gallery's top-left corner. Leaving cancels the running preview at once,
    // without the clock moving.
    g.gallery->OnMouseMove(POINT{-1, -1});
    EXPECT_EQ(g.site.count(STKN_GALLERY_PREVIEWCANCEL), 1);
    EXPECT_FALSE(g.gallery->IsPreviewActive());
}

TEST(ControlGallery, ItemSizesOfZeroHeightOrOverTheLimitAreRefused) {
    struct Case {
        SIZE size;
        BOOL accepted;
    };
    // A width of 0 is allowed because it stands for a full row, but a height of 0 would give a row
    // without extent. 4096 is the largest side accepted, and 4097 fails on either axis.
    for (const Case c : {Case{{40, 30}, TRUE}, Case{{0, 30}, TRUE}, Case{{4096, 4096}, TRUE}, Case{{40, 0}, FALSE},
                         Case{{4097, 30}, FALSE}, Case{{40, 4097}, FALSE}, Case{{-1, 30}, FALSE}}) {
        CSTKGalleryItemCollection items;
        EXPECT_EQ(items.SetItemSize(c.size), c.accepted) << c.size.cx << "x" << c.size.cy;
        const SIZE kept = items.GetItemSize();
        if (c.accepted)
            EXPECT_EQ(kept.cx, c.size.cx);
        else
            EXPECT_EQ(kept.cx, 20);
    }
}

TEST(ControlGallery, AnEmptyGalleryDrawsAndFindsNothing) {
    uitest::Screen screen;
    GalleryOnBar g("");
    // The first pixel, one in the middle and the last pixel of the 100 by 200 rectangle.
    for (const POINT p : {POINT{0, 0}, POINT{50, 50}, POINT{99, 199}})
        EXPECT_EQ(g.gallery->HitTestItem(p), -1);
    // A start of -1 means before the first entry, while the 0 in the next call is an index that
    // does not exist here. Both must answer -1.
    EXPECT_EQ(g.gallery->FindNextSelectable(-1, +1), -1);
    EXPECT_EQ(g.gallery->GetNextInRow(0, +1), -1);
    EXPECT_EQ(g.gallery->FindItem(-1, "Item", FALSE), -1);
    // The wheel message counts as handled even though there is nothing to scroll.
    EXPECT_EQ(g.gallery->OnHookMouseWheel(-120), TRUE);
    EXPECT_EQ(g.gallery->GetScrollPos(), 0);
    CClientDC dc(g.bar);
    // There is no result to compare; the drawing only has to get through a gallery without items.
    g.gallery->Draw(&dc);
}

// The search starts after the given index, with -1 for the beginning, ignores case and wraps: from
// 2 it finds 3, from 3 it comes round to 0. TRUE asks for the whole caption, so "Item" matches
// none of "Item 1" to "Item 4". Empty text finds nothing, although it would fit the start of every
// caption.
TEST(ControlGallery, FindsItemsByCaptionFromAfterTheStart) {
    uitest::Screen screen;
    GalleryOnBar g("iiii");
    EXPECT_EQ(g.gallery->FindItem(-1, "item 3", TRUE), 2);
    EXPECT_EQ(g.gallery->FindItem(2, "ITEM", FALSE), 3);
    EXPECT_EQ(g.gallery->FindItem(3, "ITEM", FALSE), 0);
    EXPECT_EQ(g.gallery->FindItem(-1, "Item", TRUE), -1);
    EXPECT_EQ(g.gallery->FindItem(-1, "", FALSE), -1);
}

TEST(ControlGallery, TheButtonStripOfABarGalleryIsUpDownAndPopup) {
    // A gallery with a popup of its own: 19, 19 and the rest of a 60-pixel
    // strip (hit codes by row).
    uitest::Screen screen;
    // Eight items, two a row, make 120 pixels of content in 60 visible, so there is something to
    // scroll.
    GalleryOnBar g("iiiiiiii", SIZE{40, 30}, RECT{0, 0, 100, 60});
    // The popup is what gives the strip its third button.
    g.gallery->SetCommandBar(makeMenu(&g.bars, 1));
    g.gallery->ShowScrollBar(TRUE);
    RECT strip{};
    g.gallery->GetScrollBarRect(&strip);
    EXPECT_EQ(strip.right - strip.left, 16);
    std::vector<int> heights;
    // Must differ from the hit code of the first pixel row, so that heights has an entry before
    // back() is used.
    int last = -1;
    for (int y = strip.top; y < strip.bottom; ++y) {
        const int part = g.gallery->HitTest(strip.left + 2, y);
        // A change of hit code opens a new run and each pixel row adds one to the current run,
        // which turns the hit codes into button heights.
        if (part != last)
            heights.push_back(0);
        ++heights.back();
        last = part;
    }
    EXPECT_EQ(heights, (std::vector<int>{19, 19, 22}));
    // Nothing has scrolled yet, so the gallery stands at its top and only the way down is open.
    EXPECT_FALSE(g.gallery->IsScrollButtonEnabled(STK_HT_LINEUP));
    EXPECT_TRUE(g.gallery->IsScrollButtonEnabled(STK_HT_LINEDOWN));
}

TEST(ControlGallery, ArrowGlyphsNeedSixBySixPixels) {
    uitest::Screen screen;
    GalleryOnBar g("i");
    CClientDC dc(g.bar);
    CSTKControlGalleryPaintManager* painter = g.bar->GetPaintManager()->GetGalleryPaintManager();
    struct Case {
        RECT rect;
        BOOL drawn;
    };
    // The first two cases each fall one pixel short on one side while the other side is ample, so
    // both sides must reach 6.
    for (const Case c :
         {Case{{0, 0, 5, 10}, FALSE}, Case{{0, 0, 10, 5}, FALSE}, Case{{0, 0, 6, 6}, TRUE}, Case{{0, 0, 16, 16}, TRUE}})
        EXPECT_EQ(painter->DrawArrowGlyph(&dc, c.rect, FALSE, TRUE, TRUE), c.drawn) << text(c.rect);
}

TEST(ControlGallery, ItemsChangedUnderTheGalleryAreLaidOutBeforeUse) {
    uitest::Screen screen;
    GalleryOnBar g("iiiii");
    // Item 4 lies beyond the two items the collection will have after the change, so the highlight
    // has to be dropped.
    g.focus(4);
    ASSERT_EQ(g.gallery->GetSelectedItem(), 4);
    // The collection drops its items (freeing them) and gets two new ones.
    g.items->RemoveAll();
    g.items->AddItem(10, "Ten");
    g.items->AddItem(11, "Eleven")->SetSize(SIZE{0, 30});
    // No call tells the gallery of the change. In the old layout (10, 70) was item 4 and (10, 40)
    // was item 2; in the new one the content ends at 60 and the full-row item 1 covers 30 to 60.
    EXPECT_EQ(g.gallery->HitTestItem(POINT{10, 70}), -1);
    EXPECT_EQ(g.gallery->HitTestItem(POINT{10, 40}), 1);
    EXPECT_EQ(g.gallery->GetSelectedItem(), -1);
    // Searching backwards from -1 begins at the end, which gives the last item.
    EXPECT_EQ(g.gallery->FindNextSelectable(-1, -1), 1);
    EXPECT_TRUE(sameRect(g.at(1), RECT{0, 30, 100, 60}));
    CClientDC dc(g.bar);
    // Drawing must use the new items only, as the old ones have been freed.
    g.gallery->Draw(&dc);
}

TEST(ControlGallery, AnItemUnderThePointerIsATool) {
    uitest::Screen screen;
    GalleryOnBar g("iLi");
    g.items->GetAt(0)->SetTooltip("First");
    g.items->GetAt(0)->SetDescription("The first item");
    g.items->GetAt(2)->SetTooltipId(77);
    struct Case {
        POINT at;
        INT_PTR tool;
        const char* text;
    };
    // A hit answers with the item's tooltip id if one is set, else with its own id: the second
    // item has id 2 but reports 77. The label and the empty area below the items answer 0.
    for (const Case c : {Case{{10, 10}, 1, "First"}, Case{{10, 60}, 77, ""}, Case{{50, 35}, 0, nullptr},
                         Case{{90, 150}, 0, nullptr}}) {
        STKToolInfoExtra extra;
        STKToolInfo info;
        info.cbSize = STK_TOOLINFO_EX_SIZE;
        info.extra = &extra;
        EXPECT_EQ(g.gallery->OnToolHitTest(c.at, &info), c.tool) << c.at.y;
        if (c.text) {
            // An item without a tooltip may leave the text null or empty; both pass.
            EXPECT_STREQ(info.lpszText ? info.lpszText : "", c.text);
            EXPECT_EQ(info.hwnd, g.bar->GetSafeHwnd());
        }
        // The text is allocated for the caller, who frees it. Where there was no tool the pointer
        // is still null, which free accepts.
        std::free(info.lpszText);
    }
}

TEST(ControlGallery, ItsPopupOpensOverTheGalleryUnlessShownAsAButton) {
    // The bar's client origin is the screen's; the gallery is at
    // (20, 10)-(120, 70). A gallery's popup starts one pixel left of its
    // top-left corner; shown as a button it drops below like any button
    // (the classic look widens the button by a pixel at each side).
    struct Case {
        int style;
        POINT topLeft;
    };
    for (const Case c : {Case{stkButtonAutomatic, {19, 10}}, Case{stkButtonIcon, {19, 70}}}) {
        uitest::Screen screen;
        GalleryOnBar g("iiii", SIZE{40, 30}, RECT{20, 10, 120, 70});
        g.gallery->SetStyle(c.style);
        // Set again after the style, so that both cases open from the same rectangle.
        g.gallery->SetRect(RECT{20, 10, 120, 70});
        g.gallery->SetCommandBar(makeMenu(&g.bars, 2));
        g.bar->SetTrackingMode(1, FALSE, FALSE);
        ASSERT_TRUE(g.gallery->OnSetPopup(TRUE)) << c.style;
        RECT window{};
        GetWindowRect(g.gallery->GetCommandBar()->GetSafeHwnd(), &window);
        POINT origin{0, 0};
        // Taking off the bar's origin leaves positions in the bar's own coordinates, in which the
        // cases are written.
        ClientToScreen(g.bar->GetSafeHwnd(), &origin);
        EXPECT_EQ(window.left - origin.x, c.topLeft.x) << c.style;
        EXPECT_EQ(window.top - origin.y, c.topLeft.y) << c.style;
        // Ends tracking before the fixture releases the bar.
        g.bar->SetTrackingMode(0);
    }
}

TEST(ControlGallery, AccessibilityClientsSeeAListOfItems) {
    // Items: 1 "&Red" (checked), a label, 3 with no caption but a tooltip.
    uitest::Screen screen;
    // Child numbers are indexes plus one and count the label, so they differ from item ids: the
    // last item has id 2 but is child 3.
    GalleryOnBar g("iLi", SIZE{40, 30}, RECT{0, 0, 100, 200});
    g.items->GetAt(0)->SetCaption("&Red");
    g.items->GetAt(2)->SetCaption("");
    g.items->GetAt(2)->SetTooltip("Blue tip");
    // Takes an item id, whereas focus() below takes an index. That puts the selected state on
    // child 1 and the focused state on child 3.
    g.gallery->SetCheckedItem(1);
    g.focus(2);
    long count = 0;
    ASSERT_EQ(g.gallery->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    struct Case {
        long id;
        const char* name;
        long role;
        long state;
    };
    const long focusable = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    // The last two ids lie outside 1 to 3; for them the probes report "<error>" and -1.
    for (const Case& c : {Case{1, "Red", 34, focusable | STATE_SYSTEM_SELECTED}, Case{2, "Label", 34, focusable},
                          Case{3, "Blue tip", 34, focusable | STATE_SYSTEM_FOCUSED}, Case{4, "<error>", -1, -1},
                          Case{-2, "<error>", -1, -1}}) {
        EXPECT_EQ(acctest::name(*g.gallery, c.id), c.name) << c.id;
        EXPECT_EQ(acctest::role(*g.gallery, c.id), c.role) << c.id;
        EXPECT_EQ(acctest::state(*g.gallery, c.id), c.state) << c.id;
    }
    // Child 0 is the gallery itself.
    EXPECT_EQ(acctest::role(*g.gallery, 0), 33);

    // Selecting an item highlights it and tells the clients; a label or a
    // missing item is refused.
    acctest::EventLog log;
    EXPECT_EQ(g.gallery->accSelect(0, child(1)), S_OK);
    EXPECT_EQ(g.gallery->GetSelectedItem(), 0);
    ASSERT_FALSE(log.events().empty());
    EXPECT_EQ(log.events().back(), (acctest::Event{EVENT_OBJECT_FOCUS, g.bar->GetSafeHwnd(), OBJID_MENU, 1}));
    EXPECT_EQ(g.gallery->accSelect(0, child(2)), E_INVALIDARG);
    EXPECT_EQ(g.gallery->accDoDefaultAction(child(9)), E_INVALIDARG);
    EXPECT_EQ(g.gallery->accDoDefaultAction(child(3)), S_OK);
    EXPECT_EQ(g.gallery->GetSelectedItem(), 2);

    // Places and hit tests in screen coordinates.
    POINT origin{0, 0};
    ClientToScreen(g.bar->GetSafeHwnd(), &origin);
    long left = -1, top = -1, width = -1, height = -1;
    ASSERT_EQ(g.gallery->accLocation(&left, &top, &width, &height, child(3)), S_OK);
    EXPECT_EQ(left - origin.x, 0);
    EXPECT_EQ(top - origin.y, 50);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    // The label and the empty area are not items, so a hit there answers 0 for the gallery itself,
    // still with S_OK.
    struct Hit {
        POINT at;
        long id;
    };
    for (const Hit h : {Hit{{10, 10}, 1}, Hit{{10, 60}, 3}, Hit{{50, 35}, 0}, Hit{{90, 150}, 0}}) {
        VARIANT answer{};
        EXPECT_EQ(g.gallery->accHitTest(origin.x + h.at.x, origin.y + h.at.y, &answer), S_OK) << h.at.y;
        EXPECT_EQ(answer.vt, VT_I4) << h.at.y;
        EXPECT_EQ(answer.lVal, h.id) << h.at.y;
    }
}

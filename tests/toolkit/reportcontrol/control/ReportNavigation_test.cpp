// The report's header gestures (sorting and grouping clicks, column drags
// into the header and the group-by box), header painting details, focus and
// selection by clicks and keys, page and wheel scrolling, the navigator
// between sections, and the in-place edit cycle.
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/FakeLibraries.h"
#include "toolkit/reportcontrol/ReportFixture.h"
#include "toolkit/reportcontrol/control/ReportInplaceEdit.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/header/ReportHeaderWindows.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <algorithm>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

constexpr int kVkF2 = 0x71;

// A report that hears its own notifications, in a window whose body holds
// exactly `bodyRows` rows.
class NavReport : public reporttest::Report {
public:
    using reporttest::Report::Report;
    // Logs every code first, so refused and answered notifications still count. A focus refusal is
    // written into the header and then passed on to the base class, while a button press is
    // answered here and never reaches it.
    LRESULT NotifyOwner(int code, NMHDR* header) override {
        codes.push_back(code);
        if (code == kSTKReportNotifyFocusChanging && refuseFocus)
            reinterpret_cast<STK_NM_FOCUSCHANGING*>(header)->bCancel = TRUE;
        if (code == kSTKReportNotifyRClick) {
            // The fields are copied out during the call, as the header belongs to the sender and
            // the tests look at them later.
            const auto* item = reinterpret_cast<STK_NM_REPORTRECORDITEM*>(header);
            menuRow = item->pRow;
            menuItem = item->pItem;
            menuPoint = item->pt;
        }
        if (code == kSTKReportNotifyInplaceButtonDown) {
            // Runs before the answer is returned, that is, while the control is still handling the
            // press. A test can thus end the edit or remove a record in the middle of it.
            if (onButton)
                onButton();
            return answer;
        }
        return CSTKReportControl::NotifyOwner(code, header);
    }
    std::vector<int> codes;
    bool refuseFocus = false;
    // What the owner answers an in-place button press, and does meanwhile.
    LRESULT answer = 0;
    std::function<void()> onButton;
    // What the last right-click notification carried.
    CSTKReportRow* menuRow = nullptr;
    CSTKReportRecordItem* menuItem = nullptr;
    POINT menuPoint{};
};

struct NavScene {
    // Creates the window, fills it, and then resizes it so that the body holds exactly bodyRows
    // rows. Row texts are "row 0", "row 1" and so on, with "even" or "odd" as the kind. Tests
    // check made before going on, since a constructor cannot use the ASSERT macros.
    explicit NavScene(int rows = 10, int bodyRows = 5) {
        const char* cls = AfxRegisterWndClass(0);
        owner.CreateEx(0, cls, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr);
        made = report.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, RECT{0, 0, 400, 400}, &owner, 7) != FALSE;
        // Without auto sizing the columns keep their set widths, so the header points depend only
        // on those.
        report.GetReportHeader()->SetAutoColumnSizing(FALSE);
        for (int i = 0; i < rows; ++i)
            report.add({("row " + std::to_string(i)).c_str(), i % 2 ? "odd" : "even", ""});
        report.Populate();
        report.AdjustLayout();
        // With no rows there is no height to measure, and the window stays 400 pixels high.
        if (rows > 0) {
            rowHeight = report.GetRowsHeight(report.GetRows(), 300, 0);
            // Whatever the layout keeps below the body stays below it.
            const RECT body = report.GetBodyArea();
            RECT client{};
            GetClientRect(report.GetSafeHwnd(), &client);
            // The new height is the space above the body, the wanted rows, and whatever lies below
            // the body. For a body from 20 to 390 in a client of 400 and five rows of 18 pixels,
            // that is 20 + 90 + 10 = 120.
            SetWindowPos(report.GetSafeHwnd(), nullptr, 0, 0, 400,
                         body.top + bodyRows * rowHeight + (client.bottom - body.bottom), SWP_NOZORDER);
        }
        // The resize changes the body, so layout and scroll bars are worked out again before any
        // test reads a rectangle.
        report.AdjustLayout();
        report.UpdateScrollBars();
        screen.run();
        UpdateWindow(report.GetSafeHwnd());
        win::SetFocus(report.GetSafeHwnd());
        // Cleared last, so that a test counts only the notifications it causes itself.
        report.codes.clear();
    }
    LPARAM at(POINT p) const { return static_cast<LPARAM>(MAKELPARAM(p.x, p.y)); }
    // The messages are sent, not posted, so both are handled by the time this returns. The
    // modifier keys travel in the message's own flags, and MK_LBUTTON is absent from the release,
    // as in real input.
    void click(POINT p, WPARAM keys = 0) {
        report.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, at(p));
        report.SendMessage(WM_LBUTTONUP, keys, at(p));
    }
    // A press, a move and a release, the keys held throughout.
    void drag(POINT from, POINT to, WPARAM keys = 0) {
        report.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, at(from));
        // The halfway move comes first, so the control sees the pointer travel. For a drag of
        // three pixels it adds a move of one, which stays below the drag threshold.
        report.SendMessage(WM_MOUSEMOVE, MK_LBUTTON | keys, at(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}));
        report.SendMessage(WM_MOUSEMOVE, MK_LBUTTON | keys, at(to));
        report.SendMessage(WM_LBUTTONUP, keys, at(to));
    }
    // Repaints the whole window before reading the rectangle, so the point fits the current scroll
    // position. Only a row that is drawn gives a usable point. It lies 40 pixels into the row at
    // half its height.
    POINT rowPoint(int index) {
        UpdateWindow(report.GetSafeHwnd());
        InvalidateRect(report.GetSafeHwnd(), nullptr, FALSE);
        UpdateWindow(report.GetSafeHwnd());
        const RECT r = report.GetRows()->GetAt(index)->GetRect();
        return POINT{r.left + 40, (r.top + r.bottom) / 2};
    }
    // The centre of a column's header cell. A negative dx moves into its left half, which in a
    // drag means dropping before that column.
    POINT headerPoint(int column, int dx = 0) {
        const RECT r = report.column(column)->GetRect();
        return POINT{(r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2};
    }
    // Goes through the input script, unlike click and drag, because key messages carry no modifier
    // flags and the control has to ask for the state of Shift and Ctrl. The modifiers are released
    // in reverse order, and the queue is emptied before returning.
    void key(int vk, bool shift = false, bool ctrl = false) {
        if (shift)
            screen.script().keyDown(VK_SHIFT);
        if (ctrl)
            screen.script().keyDown(VK_CONTROL);
        screen.script().key(vk);
        if (ctrl)
            screen.script().keyUp(VK_CONTROL);
        if (shift)
            screen.script().keyUp(VK_SHIFT);
        screen.run();
    }
    int focused() const { return report.GetFocusIndex(0); }
    // The selected body rows as "a..b" ranges joined by commas.
    std::string selection() const {
        std::string out;
        // A block's end index is one past its last row, hence the 1 taken off: a block from 3 to 4
        // prints as "3..3".
        for (const auto& block : report.GetSelectedRows()->GetBlocks())
            out += (out.empty() ? "" : ",") + std::to_string(block.nIndexBegin) + ".." +
                   std::to_string(block.nIndexEnd - 1);
        return out;
    }
    int count(int code) const { return static_cast<int>(std::count(report.codes.begin(), report.codes.end(), code)); }
    // Keys in order of precedence, joined by "+", with a trailing "-" on a decreasing one.
    // "Name-+Date" is Name decreasing, then Date increasing.
    std::string sortOrder() const {
        std::string out;
        CSTKReportColumnOrder* order = report.GetColumns()->GetSortOrder();
        for (int i = 0; i < order->GetCount(); ++i)
            out += (i ? "+" : "") + order->GetAt(i)->GetCaption().str() +
                   (order->GetAt(i)->IsSortedIncreasing() ? "" : "-");
        return out;
    }
    std::string groupOrder() const {
        std::string out;
        CSTKReportColumnOrder* order = report.GetColumns()->GetGroupsOrder();
        for (int i = 0; i < order->GetCount(); ++i)
            out += (i ? "+" : "") + order->GetAt(i)->GetCaption().str();
        return out;
    }
    // One letter for each column in collection order: "NKD" is Name, Kind, Date. Hidden columns
    // are included, so hiding one does not change the string.
    std::string columnOrder() const {
        std::string out;
        for (int i = 0; i < report.GetColumns()->GetCount(); ++i)
            out += report.GetColumns()->GetAt(i)->GetCaption().str().substr(0, 1);
        return out;
    }

    // The screen comes first and the report last, so that destruction takes the report, then its
    // owner, then the screen they lived on.
    uitest::Screen screen{SIZE{800, 600}};
    CWnd owner;
    NavReport report;
    int rowHeight = 0;
    bool made = false;
};

// Header gestures.

TEST(ReportHeaderGestures, ClicksSortAndShiftAddsAKey) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, WPARAM>> clicks;  // column, keys
        const char* sort;
    };
    const Case cases[] = {
        {"one click sorts by the column alone", {{1, 0}}, "Kind"},
        {"a second click toggles", {{1, 0}, {1, 0}}, "Kind-"},
        {"a click on another column replaces the key", {{1, 0}, {0, 0}}, "Name"},
        {"shift adds a key", {{0, 0}, {2, MK_SHIFT}}, "Name+Date"},
        {"shift on a key toggles it in place", {{0, 0}, {2, MK_SHIFT}, {0, MK_SHIFT}}, "Name-+Date"},
    };
    // A new scene for each case, because a click's result depends on the keys left by earlier
    // clicks.
    for (const Case& c : cases) {
        NavScene s;
        ASSERT_TRUE(s.made);
        for (const auto& [column, keys] : c.clicks)
            s.click(s.headerPoint(column), keys);
        EXPECT_EQ(s.sortOrder(), c.sort) << c.name;
        // Each click changes the order once and must say so once, whether it adds, replaces or
        // toggles a key.
        EXPECT_EQ(s.count(kSTKReportNotifySortOrderChanged), static_cast<int>(c.clicks.size())) << c.name;
    }
}

TEST(ReportHeaderGestures, AMoveOfFourPixelsIsADragNotAClick) {
    NavScene s;
    ASSERT_TRUE(s.made);
    const POINT p = s.headerPoint(1);
    // The horizontal and vertical distances are added: 3 + 0 is below the limit of 4, while the 2
    // + 2 further down reaches it.
    s.drag(p, POINT{p.x + 3, p.y});
    EXPECT_EQ(s.sortOrder(), "Kind") << "three pixels still click";
    // A second click would have turned the key to "Kind-", so an unchanged "Kind" proves that this
    // was no click.
    s.drag(p, POINT{p.x + 2, p.y + 2});
    EXPECT_EQ(s.sortOrder(), "Kind") << "four pixels (two and two) drag, which sorts nothing";
    EXPECT_EQ(s.columnOrder(), "NKD");
}

TEST(ReportHeaderGestures, GroupingClickNotifiesInOrder) {
    NavScene s;
    ASSERT_TRUE(s.made);
    // With this set, a click on a header groups by the column and leaves the sort order empty.
    s.report.GetReportHeader()->m_bShowItemsInGroups = TRUE;
    s.click(s.headerPoint(1));
    EXPECT_EQ(s.groupOrder(), "Kind");
    EXPECT_EQ(s.sortOrder(), "");
    // Other notifications may come in between, so only the three codes of interest are kept, in
    // the order heard.
    std::vector<int> seen;
    for (int code : s.report.codes)
        if (code == kSTKReportNotifySortOrderChanging || code == kSTKReportNotifySortOrderChanged ||
            code == kSTKReportNotifyColumnOrderChanged)
            seen.push_back(code);
    EXPECT_EQ(seen, (std::vector<int>{-67, -56, -55}));
    EXPECT_TRUE(s.report.GetRows()->GetAt(0)->IsGroupRow()) << "re-populated into groups";
    // A column that cannot group sorts instead.
    s.report.column(0)->SetGroupable(FALSE);
    // The flag from above is still on, so it is the column's own setting that turns this click
    // into a sort.
    s.click(s.headerPoint(0));
    EXPECT_EQ(s.sortOrder(), "Name");
}

TEST(ReportHeaderGestures, DragsIntoTheHeaderAndTheGroupByBox) {
    struct Case {
        const char* name;
        int column;
        int target;  // a header column to drop left of, or -1 for the group-by box
        WPARAM keys;
        const char* order;
        const char* groups;
        bool visible;
    };
    // A drop in the left half of a column means before it. Before itself and before its right-hand
    // neighbour are both the place the column already has, so neither changes anything.
    const Case cases[] = {
        {"next to itself (its own left half) changes nothing", 1, 1, 0, "NKD", "", true},
        {"next to itself (the next column's left half) changes nothing", 1, 2, 0, "NKD", "", true},
        {"before the first column", 2, 0, 0, "DNK", "", true},
        {"into the box without Ctrl hides it", 1, -1, 0, "NKD", "Kind", false},
        {"into the box with Ctrl keeps it", 1, -1, MK_CONTROL, "NKD", "Kind", true},
    };
    for (const Case& c : cases) {
        NavScene s;
        ASSERT_TRUE(s.made);
        // The box is shown before any rectangle is read, as it takes room above the header and
        // moves it.
        s.report.ShowGroupBox(TRUE);
        const RECT box = s.report.GetGroupBoxArea();
        ASSERT_GT(box.bottom, box.top);
        const RECT target = c.target >= 0 ? s.report.column(c.target)->GetRect() : RECT{};
        // Three pixels from the left edge is well inside the left half. For the box, a point near
        // its right end is clear of any group shown at the left.
        const POINT to = c.target >= 0 ? POINT{target.left + 3, (target.top + target.bottom) / 2}
                                       : POINT{box.right - 20, (box.top + box.bottom) / 2};
        s.drag(s.headerPoint(c.column), to, c.keys);
        EXPECT_EQ(s.columnOrder(), c.order) << c.name;
        EXPECT_EQ(s.groupOrder(), c.groups) << c.name;
        // Grouping by drag hides the column from the header unless Ctrl is held. The column order
        // does not change in either case.
        EXPECT_EQ(s.report.column(c.column)->IsVisible() != FALSE, c.visible) << c.name;
        EXPECT_EQ(s.report.GetReportHeader()->GetMouseMode(), kSTKHeaderModeNone) << c.name;
    }
}

TEST(ReportHeaderGestures, AGroupColumnDraggedOutLeavesTheGroupsUnlessRemovalIsRefused) {
    for (BOOL allowRemove : {TRUE, FALSE}) {
        NavScene s;
        ASSERT_TRUE(s.made);
        // The group exists before the box is shown, so the box has a column header to take hold
        // of.
        s.report.GetColumns()->GetGroupsOrder()->Add(s.report.column(1));
        s.report.Populate();
        s.report.ShowGroupBox(TRUE);
        s.report.GetReportHeader()->m_bAllowColumnRemove = allowRemove;
        UpdateWindow(s.report.GetSafeHwnd());
        const RECT box = s.report.GetReportHeader()->GetGroupByColumnRect(0);
        ASSERT_GT(box.right, box.left);
        const RECT body = s.report.GetBodyArea();
        // Pressed inside the group's header in the box and released near the bottom of the body,
        // away from both header and box.
        s.drag(POINT{box.left + 5, box.top + 3}, POINT{200, body.bottom - 5});
        EXPECT_EQ(s.groupOrder(), allowRemove ? "" : "Kind") << allowRemove;
    }
}

TEST(ReportHeaderGestures, GroupByBoxHeightFollowsTheGroupCount) {
    NavScene s;
    ASSERT_TRUE(s.made);
    const int h = s.report.GetPaintManager()->GetHeaderHeight();
    CSTKReportHeader* header = s.report.GetReportHeader();
    // The halving is integer division and comes before the multiplication. For a header height of
    // 20, (20 - 3) / 2 is 8, which gives 8 * 2 + 15 = 31 with no groups and 8 * 4 + 15 = 47 with
    // three.
    EXPECT_EQ(header->GetGroupByHeight(), (h - 3) / 2 * 2 + 15);
    for (int i = 0; i < 3; ++i)
        s.report.GetColumns()->GetGroupsOrder()->Add(s.report.column(i));
    EXPECT_EQ(header->GetGroupByHeight(), (h - 3) / 2 * 4 + 15);
}

// Painting details.

class PromptPaint : public CSTKReportPaintManager {
public:
    void setPrompt(const char* text) { m_strDragHere = text; }
};

// A memory device context with a bitmap of 120 by 40 pixels to draw into and read back from,
// without any window.
struct PaintSurface {
    PaintSurface() {
        dc.CreateCompatibleDC(nullptr);
        HDC screenDc = GetDC(nullptr);
        // Made compatible with the screen's context on purpose: a fresh memory context holds a
        // monochrome bitmap, and one made to match it would have no colours.
        bitmap = CreateCompatibleBitmap(screenDc, 120, 40);
        ReleaseDC(nullptr, screenDc);
        old = SelectObject(dc, bitmap);
    }
    ~PaintSurface() {
        // A bitmap cannot be deleted while it is selected into a context, so the former one goes
        // back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    // Masks off the top byte, which lets results be compared with an inverted colour under the
    // same mask.
    COLORREF at(int x, int y) { return GetPixel(dc, x, y) & 0xFFFFFF; }
    CDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// Divider resizing: the tracker follows posted moves until the release
// (or Escape); widths stay within the column's minimum and, with auto
// sizing, what the columns after it leave.
TEST(ReportHeaderDividers, DraggingADividerResizes) {
    const struct {
        const char* name;
        bool autoSizing;
        int column;
        int dx;
        bool escape;
        int grows;    // how much wider the column ends
        int minimum;  // or the width it ends at when not -1
        bool divider;
    } cases[] = {
        {"widened by 40", false, 0, 40, false, 40, -1, true},
        {"narrowed past the minimum", false, 1, -200, false, 0, 10, true},
        {"Escape cancels", false, 0, 40, true, 0, -1, true},
        {"auto sizing: the next columns give room", true, 0, 30, false, 30, -1, true},
        {"auto sizing: the last column has no divider", true, 2, -30, false, 0, -1, false},
    };
    for (const auto& c : cases) {
        NavScene s;
        ASSERT_TRUE(s.made);
        CSTKReportHeader* header = s.report.GetReportHeader();
        if (c.autoSizing) {
            header->SetAutoColumnSizing(TRUE);
        }
        s.report.AdjustLayout();
        // Widths are taken after the layout, because auto sizing may just have changed them.
        const int before = s.report.column(c.column)->GetWidth();
        const RECT r = s.report.column(c.column)->GetRect();
        const POINT divider{r.right - 1, (r.top + r.bottom) / 2};
        // The hover comes first: moving over the divider puts the header into divider mode, which
        // the check below confirms before any press.
        s.report.SendMessage(WM_MOUSEMOVE, 0, s.at(divider));
        if (!c.divider) {
            EXPECT_EQ(header->MouseOverColumnResizeArea(divider), nullptr) << c.name;
            EXPECT_EQ(header->GetMouseMode(), kSTKHeaderModeNone) << c.name;
            continue;
        }
        ASSERT_EQ(header->GetMouseMode(), kSTKHeaderModeDivider) << c.name;
        const POINT to{divider.x + c.dx, divider.y};
        // The move and the release or Escape are queued before the press is sent. The press does
        // not return until the tracker has read one of those endings from the queue, so posting
        // them afterwards would come too late.
        PostMessage(s.report.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, s.at(to));
        if (c.escape)
            PostMessage(s.report.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
        else
            PostMessage(s.report.GetSafeHwnd(), WM_LBUTTONUP, 0, s.at(to));
        s.report.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, s.at(divider));
        // A drag by 40 adds 40 to the width, Escape adds nothing, and a drag far to the left stops
        // at the column's minimum of 10.
        EXPECT_EQ(s.report.column(c.column)->GetWidth(), c.minimum >= 0 ? c.minimum : before + c.grows) << c.name;
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        // Under auto sizing, what one column gains the columns after it give up, so the total must
        // still equal the header's width.
        if (c.autoSizing) {
            int sum = 0;
            for (int i = 0; i < 3; ++i)
                sum += s.report.column(i)->GetWidth();
            EXPECT_EQ(sum, header->GetWidth()) << c.name << ": the columns still fill the header";
        }
        // Nothing else started: no sort, no drag.
        EXPECT_EQ(s.sortOrder(), "") << c.name;
        EXPECT_EQ(header->GetMouseMode(), kSTKHeaderModeNone) << c.name;
    }
}

// A double click on a divider sets the column to its best fit. The expected width is rebuilt here
// from the same measurements, then capped or replaced as each case demands.
TEST(ReportHeaderDividers, DoubleClickFitsTheColumn) {
    const struct {
        const char* name;
        int bestFitMode;
        bool autoSizing;
        bool resizeAllowed;
    } cases[] = {
        {"the caption alone", 0, false, true},
        {"every row's item", 1, false, true},
        {"never past what the next columns leave", 1, true, true},
        {"not when resizing is off", 1, false, false},
    };
    for (const auto& c : cases) {
        NavScene s(3);
        ASSERT_TRUE(s.made);
        CSTKReportHeader* header = s.report.GetReportHeader();
        // Sixty wide letters make this item far wider than the caption, so the two fit modes
        // cannot give the same width by chance.
        s.report.GetRecords()->GetAt(1)->GetItem(0)->SetCaption(std::string(60, 'w').c_str());
        s.report.Populate();
        header->m_bAllowColumnResize = c.resizeAllowed;
        if (c.autoSizing)
            header->SetAutoColumnSizing(TRUE);
        // A known starting width, which is also the result expected when resizing is off.
        s.report.column(0)->SetWidth(100);
        s.report.column(0)->SetBestFitMode(c.bestFitMode);
        s.report.AdjustLayout();
        // The widths the fit is made of, measured as the report measures.
        CClientDC dc(&s.report);
        // Text is measured in the font selected into the context. The caption and the cells use
        // different fonts, so each is selected before its own text is measured.
        HGDIOBJ old = SelectObject(dc, s.report.GetPaintManager()->GetCaptionFont()->GetSafeHandle());
        const int caption = s.report.GetPaintManager()->GetTextWidth(&dc, "Name") + 6;
        SelectObject(dc, s.report.GetPaintManager()->GetTextFont()->GetSafeHandle());
        const int longest = s.report.GetPaintManager()->GetTextWidth(&dc, std::string(60, 'w').c_str()) + 7;
        SelectObject(dc, old);
        // Mode 1 takes the wider of caption and longest item, the other mode the caption alone.
        // The margins differ: 6 pixels for a caption and 7 for an item.
        int expected = c.bestFitMode == 1 ? std::max(caption, longest) : caption;
        // Asked before the double click, since the click itself changes how much room is left.
        if (c.autoSizing)
            expected = std::min(expected, header->GetMaxAvailWidth(s.report.column(0)));
        if (!c.resizeAllowed)
            expected = 100;
        const RECT r = s.report.column(0)->GetRect();
        // One pixel to the right of the edge. The resize test presses one pixel to its left, so
        // the divider is tested from both sides.
        const POINT divider{r.right + 1, (r.top + r.bottom) / 2};
        s.report.SendMessage(WM_MOUSEMOVE, 0, s.at(divider));
        s.report.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, s.at(divider));
        EXPECT_EQ(s.report.column(0)->GetWidth(), expected) << c.name;
        // Guards the case itself: if the item fitted into the free room, the cap would not have
        // been tested.
        if (c.autoSizing)
            EXPECT_LT(s.report.column(0)->GetWidth(), longest) << c.name << ": capped";
    }
}

TEST(ReportHeaderPaint, SortArrowNeedsSixteenPixels) {
    uitest::Screen screen;
    PaintSurface surface;
    CSTKReportPaintManager paint;
    // The arrow starts at x 4 and the cell ends at 19, leaving 15 pixels, one too few. Ending at
    // 20 leaves the 16 that are enough.
    EXPECT_FALSE(paint.DrawSortArrow(&surface.dc, 4, 0, 20, 4 + 15, FALSE));
    EXPECT_TRUE(paint.DrawSortArrow(&surface.dc, 4, 0, 20, 4 + 16, FALSE));
    // A 20-pixel column whose arrow would start 5 pixels in has no room.
    EXPECT_FALSE(paint.DrawSortArrow(&surface.dc, 5, 0, 20, 20, TRUE));
}

TEST(ReportHeaderPaint, PressedColumnInvertedOrPressedGradient) {
    uitest::Screen screen;
    CSTKReportColumns columns;
    // The caption is empty, so the pixel read from the middle of the cell is background and never
    // part of a letter.
    auto* column = new CSTKReportColumn(0, "", 100);
    columns.Add(column);
    for (int style : {stkColumnShaded, stkColumnOffice2003}) {
        PaintSurface surface;
        CSTKReportPaintManager paint;
        paint.SetColumnStyle(style);
        const RECT cell{0, 0, 100, 30};
        paint.FillHeaderBackground(&surface.dc, cell);
        paint.DrawColumn(&surface.dc, column, cell, FALSE);
        const COLORREF plain = surface.at(50, 15);
        // The background is filled again so that both drawings start from the same pixels.
        // Inverting on top of the first drawing would say nothing about the second.
        paint.FillHeaderBackground(&surface.dc, cell);
        paint.DrawColumn(&surface.dc, column, cell, TRUE);
        const COLORREF pressed = surface.at(50, 15);
        // Inversion flips each of the 24 colour bits, so a plain 0xC0C0C0 would become 0x3F3F3F.
        // The gradient style must differ from the plain colour without being that inverse.
        if (style == stkColumnShaded)
            EXPECT_EQ(pressed, ~plain & 0xFFFFFF) << "inverted";
        else
            EXPECT_NE(pressed, ~plain & 0xFFFFFF) << "the pressed gradient, not inverted";
        EXPECT_NE(pressed, plain) << style;
    }
}

TEST(ReportHeaderPaint, TheColumnUnderTheMouseIsHot) {
    const struct {
        const char* name;
        int style;
        bool hot;
        // Kept apart from hot because the column can be tracked and still look the same. The
        // tracking is checked on the header, the look on a pixel.
        bool looksHot;  // the tinted style's hot gradient is its plain one
    } cases[] = {
        {"gradient", stkColumnOffice2003, true, true},
        {"tinted gradient", stkColumnResource, true, false},
        {"shaded draws no hot column", stkColumnShaded, false, false},
    };
    for (const auto& c : cases) {
        NavScene s;
        ASSERT_TRUE(s.made);
        s.report.GetPaintManager()->SetColumnStyle(c.style);
        CSTKReportHeader* header = s.report.GetReportHeader();
        const POINT over = s.headerPoint(1);
        const RECT cell = s.report.column(1)->GetRect();
        // A pixel of the cell's background, clear of its caption.
        auto shade = [&] {
            s.report.RequestRedraw();
            UpdateWindow(s.report.GetSafeHwnd());
            // The report sits at the owner's top-left corner and the owner has no frame, so the
            // report's client coordinates also fit the owner's snapshot.
            return uitest::Screen::snapshot(s.owner.GetSafeHwnd()).pixel(cell.right - 6, cell.top + 3) & 0xFFFFFF;
        };
        // Taken before the mouse reaches the header, as the colour that the later readings are
        // held against.
        const std::uint32_t plain = shade();
        s.report.SendMessage(WM_MOUSEMOVE, 0, s.at(over));
        EXPECT_EQ(header->GetHotTrackingColumn(), c.hot ? s.report.column(1) : nullptr) << c.name;
        EXPECT_EQ(shade() != plain, c.looksHot) << c.name;
        // Into the body, and out of the window.
        s.report.SendMessage(WM_MOUSEMOVE, 0, s.at(s.rowPoint(2)));
        EXPECT_EQ(header->GetHotTrackingColumn(), nullptr) << c.name;
        // Back over the column first, so that leaving the window has a hot column to clear.
        s.report.SendMessage(WM_MOUSEMOVE, 0, s.at(over));
        s.report.SendMessage(WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(header->GetHotTrackingColumn(), nullptr) << c.name;
        EXPECT_EQ(shade(), plain) << c.name;
    }
}

TEST(ReportHeaderGestures, ColumnTips) {
    const struct {
        const char* name;
        const char* own;
        bool sortAllowed;
        const char* tip;
    } cases[] = {
        {"the caption after the sort prefix", "", true, "Sort by: Name"},
        {"the column's own tip", "Asset name", true, "Sort by: Asset name"},
        {"no prefix when clicks do not sort", "", false, "Name"},
    };
    for (const auto& c : cases) {
        NavScene s;
        ASSERT_TRUE(s.made);
        // An empty text leaves the caption as the tip; a text of its own takes the caption's place
        // behind the same prefix.
        s.report.column(0)->SetTooltip(c.own);
        s.report.GetReportHeader()->m_bAllowColumnSort = c.sortAllowed;
        TOOLINFO info{};
        const POINT at = s.headerPoint(0);
        // The hit test answers -1 where there is no tip, and otherwise fills in the text, the
        // window and the rectangle.
        const INT_PTR tool = s.report.OnToolHitTest(CPoint(at.x, at.y), &info);
        ASSERT_NE(tool, -1) << c.name;
        ASSERT_NE(info.lpszText, nullptr) << c.name;
        EXPECT_STREQ(info.lpszText, c.tip) << c.name;
        EXPECT_EQ(info.hwnd, s.report.GetSafeHwnd()) << c.name;
        EXPECT_EQ(info.rect.right, s.report.column(0)->GetRect().right) << c.name;
        // The hit test hands over an allocated copy of the text, which the caller has to free.
        std::free(info.lpszText);
    }
    NavScene s;
    TOOLINFO info{};
    // A separate scene, with a point in a body row, where the header's tips must not answer.
    const POINT body = s.rowPoint(1);
    EXPECT_EQ(s.report.OnToolHitTest(CPoint(body.x, body.y), &info), -1) << "no header tip over the body";
}

TEST(ReportHeaderPaint, DragImageAndDropArrowsFollowTheDrag) {
    const struct {
        const char* name;
        int column;
        int over;     // the column the pointer is over
        int dx;       // how far into it from its centre
        int arrowAt;  // the column whose left edge the arrows mark; -1: none
    } cases[] = {
        {"before the third column", 0, 2, -10, 2},
        {"to the front", 2, 0, -20, 0},
        {"next to itself: no arrows", 1, 1, 10, -1},
    };
    for (const auto& c : cases) {
        NavScene s;
        ASSERT_TRUE(s.made);
        CSTKReportHeader* header = s.report.GetReportHeader();
        const POINT from = s.headerPoint(c.column);
        // An offset to the left of the centre means before the column under the pointer. An offset
        // to the right in the dragged column itself means its present place.
        const POINT to = s.headerPoint(c.over, c.dx);
        s.report.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, s.at(from));
        // Eight pixels pass the drag threshold, so the drag is under way before the pointer
        // reaches its target.
        s.report.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, s.at(POINT{from.x + 8, from.y}));
        s.report.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, s.at(to));
        POINT screen = to;
        // The drag image and the arrows are windows of their own, placed in screen coordinates, so
        // the client point is converted for the comparison.
        ClientToScreen(s.report.GetSafeHwnd(), &screen);
        ASSERT_NE(header->GetDragWnd(), nullptr) << c.name;
        RECT image{};
        header->GetDragWnd()->GetWindowRect(&image);
        EXPECT_TRUE(header->GetDragWnd()->IsWindowVisible()) << c.name;
        // One pixel of slack, because the centre of an odd width is rounded.
        EXPECT_LE(std::abs((image.left + image.right) / 2 - screen.x), 1) << c.name << ": the image is on the pointer";
        EXPECT_EQ(image.right - image.left,
                  s.report.column(c.column)->GetRect().right - s.report.column(c.column)->GetRect().left)
            << c.name;
        // A drop that would change nothing shows no arrows at all, and so has no window for them.
        if (c.arrowAt < 0) {
            EXPECT_EQ(header->GetDropWnd(), nullptr) << c.name;
        } else {
            ASSERT_NE(header->GetDropWnd(), nullptr) << c.name;
            RECT arrows{};
            header->GetDropWnd()->GetWindowRect(&arrows);
            POINT edge{s.report.column(c.arrowAt)->GetRect().left,
                       (s.report.GetHeaderArea().top + s.report.GetHeaderArea().bottom) / 2};
            ClientToScreen(s.report.GetSafeHwnd(), &edge);
            // The arrow window is 12 pixels wide and centred on the column's left edge, which puts
            // that edge 6 pixels from the window's left side.
            EXPECT_EQ(arrows.left + 6, edge.x) << c.name;
            EXPECT_EQ(arrows.top + (arrows.bottom - arrows.top) / 2, edge.y) << c.name;
            EXPECT_EQ(arrows.right - arrows.left, 12) << c.name;
        }
        s.report.SendMessage(WM_LBUTTONUP, 0, s.at(to));
        EXPECT_EQ(header->GetDragWnd(), nullptr) << c.name;
        EXPECT_EQ(header->GetDropWnd(), nullptr) << c.name;
    }
    // Escape during a drag takes both windows away.
    NavScene s;
    CSTKReportHeader* header = s.report.GetReportHeader();
    const POINT from = s.headerPoint(0);
    s.report.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, s.at(from));
    // A single long move both starts the drag and reaches a drop place, so both windows exist
    // before Escape.
    s.report.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, s.at(s.headerPoint(2, -10)));
    ASSERT_NE(header->GetDropWnd(), nullptr);
    s.report.SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(header->GetDragWnd(), nullptr);
    EXPECT_EQ(header->GetDropWnd(), nullptr);
    EXPECT_EQ(header->GetMouseMode(), kSTKHeaderModeNone);
}

TEST(ReportHeaderPaint, HintBoxAndFooterHeights) {
    uitest::Screen screen;
    PaintSurface surface;
    PromptPaint paint;
    paint.setPrompt("a");
    EXPECT_EQ(paint.DrawGroupBoxPrompt(&surface.dc, RECT{0, 0, 120, 20}), 55);
    reporttest::Report report;
    EXPECT_EQ(paint.GetFooterHeight(&report, &surface.dc), 22) << "no footer text";
    // Without a context there is nothing to measure with, so the result is the manager's own
    // footer height.
    EXPECT_EQ(paint.GetFooterHeight(&report, nullptr), paint.GetFooterHeight());
}

TEST(ReportHeaderPaint, DragPastTheEdgeScrollsByTheOverhang) {
    struct Case {
        int overhang, step, interval;
    };
    // In these cases the pause is 100 less the overhang: 50 for 50 and 90 for 10. For 95 that
    // would be 5, but the pause does not fall below 10. Steps grow with the overhang, and no
    // overhang means no scroll at all.
    for (const Case& c : {Case{50, 5, 50}, Case{10, 3, 90}, Case{95, 7, 10}, Case{0, 0, 0}}) {
        const STKHeaderAutoScroll scroll = STKHeaderAutoScrollFor(c.overhang);
        EXPECT_EQ(scroll.step, c.step) << c.overhang;
        EXPECT_EQ(scroll.interval, c.interval) << c.overhang;
    }
}

// Focus and selection.

TEST(ReportFocus, ShiftDownExtendsFromTheClickedRow) {
    // Eight rows fit, so the rows used here are all visible and no key has to scroll.
    NavScene s(10, 8);
    ASSERT_TRUE(s.made);
    s.click(s.rowPoint(3));
    EXPECT_EQ(s.selection(), "3..3");
    s.report.codes.clear();
    // The clicked row 3 stays the anchor while the focus moves. Each Shift+Down therefore
    // lengthens the range at its lower end and notifies once.
    s.key(VK_DOWN, true);
    EXPECT_EQ(s.selection(), "3..4");
    EXPECT_EQ(s.count(kSTKReportNotifySelectionChanged), 1);
    s.key(VK_DOWN, true);
    EXPECT_EQ(s.selection(), "3..5");
    EXPECT_EQ(s.count(kSTKReportNotifySelectionChanged), 2);
    EXPECT_EQ(s.focused(), 5);
}

TEST(ReportFocus, ClicksWithCtrlAndWithinASelection) {
    NavScene s(10, 8);
    ASSERT_TRUE(s.made);
    s.click(s.rowPoint(2));
    // Shift extends from the row of the last plain click, giving rows 2 to 4.
    s.click(s.rowPoint(4), MK_SHIFT);
    EXPECT_EQ(s.selection(), "2..4");
    // Ctrl on a selected row removes it and focuses it.
    s.click(s.rowPoint(3), MK_CONTROL);
    EXPECT_FALSE(s.report.GetSelectedRows()->Contains(s.report.GetRows()->GetAt(3)));
    EXPECT_EQ(s.focused(), 3);
    s.click(s.rowPoint(3), MK_CONTROL);
    EXPECT_TRUE(s.report.GetSelectedRows()->Contains(s.report.GetRows()->GetAt(3))) << "and adds it back";
    // A plain press inside the selection keeps it until the release.
    const LPARAM p = s.at(s.rowPoint(4));
    s.report.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, p);
    // Collapsing the selection at the press would make it impossible to drag several selected
    // rows. It waits for the release, which then leaves only the clicked row.
    EXPECT_EQ(s.selection(), "2..4");
    s.report.SendMessage(WM_LBUTTONUP, 0, p);
    EXPECT_EQ(s.selection(), "4..4");
}

TEST(ReportFocus, AKeyboardContextMenuOpensAtTheFocusedRow) {
    {
        // No rows, so no focused row: the body's top-left corner, no row.
        NavScene empty(0, 8);
        ASSERT_TRUE(empty.made);
        POINT origin{0, 0};
        ClientToScreen(empty.report.GetSafeHwnd(), &origin);
        // A context menu message with both coordinates at -1 comes from the keyboard, so the
        // control has to choose the place itself.
        empty.report.SendMessage(WM_CONTEXTMENU, 0, empty.at(POINT{-1, -1}));
        ASSERT_EQ(empty.count(kSTKReportNotifyRClick), 1);
        EXPECT_EQ(empty.report.menuRow, nullptr);
        // The notification carries a screen point and the body area is in client coordinates,
        // hence the added origin.
        EXPECT_EQ(empty.report.menuPoint.x, origin.x + empty.report.GetBodyArea().left);
        EXPECT_EQ(empty.report.menuPoint.y, origin.y + empty.report.GetBodyArea().top);
    }
    NavScene s(10, 8);
    ASSERT_TRUE(s.made);
    POINT origin{0, 0};
    ClientToScreen(s.report.GetSafeHwnd(), &origin);
    // The focused row's left-bottom corner, with the row's first item.
    s.click(s.rowPoint(3));
    s.report.SendMessage(WM_CONTEXTMENU, 0, s.at(POINT{-1, -1}));
    ASSERT_EQ(s.count(kSTKReportNotifyRClick), 1);
    CSTKReportRow* row = s.report.GetRows()->GetAt(3);
    EXPECT_EQ(s.report.menuRow, row);
    EXPECT_NE(s.report.menuItem, nullptr);
    EXPECT_EQ(s.report.menuPoint.x, origin.x + row->GetRect().left);
    EXPECT_EQ(s.report.menuPoint.y, origin.y + row->GetRect().bottom);
    EXPECT_EQ(s.focused(), 3) << "the focus stays";
}

TEST(ReportFocus, MirroredArrowKeysSwap) {
    // On flat rows Left moves up and Right down; mirrored, they swap.
    for (bool mirrored : {false, true}) {
        NavScene s(3, 8);
        ASSERT_TRUE(s.made);
        // The middle one of three rows, so that a step in either direction has somewhere to go.
        s.report.SetFocusedRow(s.report.GetRows()->GetAt(1), FALSE);
        // The bit is added to the present extended style, so the other bits stay as they are.
        if (mirrored)
            SetWindowLongPtr(s.report.GetSafeHwnd(), GWL_EXSTYLE,
                             GetWindowLongPtr(s.report.GetSafeHwnd(), GWL_EXSTYLE) | 0x00400000);
        s.key(VK_LEFT);
        EXPECT_EQ(s.focused(), mirrored ? 2 : 0) << mirrored;
    }
}

TEST(ReportFocus, RefusedFocusChangeLeavesEverything) {
    NavScene s;
    ASSERT_TRUE(s.made);
    s.click(s.rowPoint(1));
    // Set after the click, which had to be allowed for row 1 to get the focus.
    s.report.refuseFocus = true;
    s.key(VK_DOWN);
    EXPECT_EQ(s.focused(), 1);
    // The selection follows the focus, so a refused focus change must not move the selection
    // either.
    EXPECT_EQ(s.selection(), "1..1");
}

TEST(ReportFocus, PageKeysCountTheRowsThatFit) {
    struct Case {
        int from, key, to;
    };
    // Five rows fit and a page moves by four, so one row stays in view: 0 goes to 4 and 9 to 5.
    // From 8 only one row is left below, so the move stops at 9.
    for (const Case& c :
         {Case{0, VK_NEXT, 4}, Case{8, VK_NEXT, 9}, Case{9, VK_PRIOR, 5}, Case{3, VK_END, 9}, Case{6, VK_HOME, 0}}) {
        NavScene s(10, 5);
        ASSERT_TRUE(s.made);
        s.report.SetFocusedRow(s.report.GetRows()->GetAt(c.from), FALSE);
        s.key(c.key);
        EXPECT_EQ(s.focused(), c.to) << c.from << " " << c.key;
    }
    {
        NavScene s(10, 5);
        const RECT body = s.report.GetBodyArea();
        // Checks the scene's own sizing, on which the page counts rest.
        EXPECT_EQ(body.bottom - body.top, 5 * s.rowHeight);
        // From row 0 a full page of five counts as 4. From row 8 the rows run out, and the count
        // is the 2 that remain.
        EXPECT_EQ(s.report.CountRowsInPage(0, TRUE), 4);
        EXPECT_EQ(s.report.CountRowsInPage(8, TRUE), 2);
    }
    NavScene empty(0, 5);
    EXPECT_EQ(empty.report.CountRowsInPage(0, TRUE), 0) << "nothing to scroll";
}

TEST(ReportFocus, WheelScrollsBySystemLines) {
    struct Case {
        int lines, delta, top;
    };
    // One notch is 120. Three lines a notch move the top row from 10 to 7, and half a notch is 1.5
    // lines, cut to 1, giving 9. A negative delta scrolls down to 13. A line setting of -1 means a
    // page, here four rows, giving 6.
    for (const Case& c : {Case{3, 120, 7}, Case{3, 60, 9}, Case{3, -120, 13}, Case{-1, 120, 6}}) {
        NavScene s(30, 5);
        ASSERT_TRUE(s.made);
        ASSERT_TRUE(s.report.IsVertScrollable());
        s.report.SetTopRow(10);
        s.report.m_nWheelScrollLines = c.lines;
        // The delta sits in the upper half of the parameter. Narrowing it to 16 unsigned bits
        // first keeps a negative delta from spreading its sign into the bits above.
        s.report.SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<unsigned short>(c.delta)) << 16, 0);
        EXPECT_EQ(s.report.GetTopRowIndex(), c.top) << c.lines << " " << c.delta;
    }
}

TEST(ReportFocus, ATallRowBecomesTheTopRow) {
    NavScene s(10, 5);
    ASSERT_TRUE(s.made);
    // Leaves a body of half a row, so no row can be shown in full. The requested row then has to
    // start at the top, where most of it can be seen.
    SetWindowPos(s.report.GetSafeHwnd(), nullptr, 0, 0, 400, s.report.GetBodyArea().top + s.rowHeight / 2,
                 SWP_NOZORDER);
    s.report.EnsureVisible(s.report.GetRows()->GetAt(6));
    EXPECT_EQ(s.report.GetTopRowIndex(), 6);
}

// The navigator between sections.

TEST(ReportNavigatorSections, DownIntoFooterRecordsAndUpBack) {
    struct Case {
        const char* name;
        BOOL shown, focusable;
        int footerFocus;
    };
    const Case cases[] = {
        {"shown and focusable", TRUE, TRUE, 0},
        {"not shown", FALSE, TRUE, -1},
        {"not focusable", TRUE, FALSE, -1},
    };
    for (const Case& c : cases) {
        NavScene s(10, 5);
        ASSERT_TRUE(s.made);
        s.report.GetFooterRecords()->Add(reporttest::textRecord({"total", "", ""}));
        s.report.GetFooterRecords()->Add(reporttest::textRecord({"mean", "", ""}));
        s.report.m_bShowFooterRecords = c.shown;
        s.report.m_bFooterRecordsFocusable = c.focusable;
        // Footer records become rows only when the report is populated, and showing them shrinks
        // the body, so the layout and scroll bars follow.
        s.report.Populate();
        s.report.AdjustLayout();
        s.report.UpdateScrollBars();
        s.report.SetFocusedRow(s.report.GetRows()->GetAt(9), FALSE);
        s.key(VK_DOWN);
        EXPECT_EQ(s.report.GetFocusIndex(2), c.footerFocus) << c.name;
        // Only one section has the focus at a time: once it is in the footer, the body's focus
        // index is -1.
        EXPECT_EQ(s.focused(), c.footerFocus == 0 ? -1 : 9) << c.name;
        if (c.footerFocus != 0)
            continue;
        s.report.SetTopRow(2);
        s.key(VK_UP);
        // With top row 2 and a page count of 4, for instance, the last visible row is 6.
        const int lastVisible = 2 + s.report.CountRowsInPage(2, TRUE);
        EXPECT_EQ(s.focused(), std::min(lastVisible, 9)) << "the last visible body row";
        // Row 9 is where the focus came from. A smaller index shows that Up goes by what is
        // visible and not by what was left.
        EXPECT_LT(s.focused(), 9);
    }
}

// In-place editing.

struct EditScene : NavScene {
    EditScene() : NavScene(4, 4) {
        report.m_bBodyEditable = TRUE;
        report.m_bCellFocus = TRUE;
        report.m_bEditOnSingleClick = FALSE;
        // An empty cell.
        report.GetRecords()->GetAt(0)->GetItem(0)->OnEditChanged(nullptr, "");
        report.SetFocusedRow(report.GetRows()->GetAt(0), FALSE);
        // The column is set after the row: an edit by key needs a focused cell, and a row alone is
        // not enough.
        report.SetFocusedColumn(report.column(0));
        // Emptying the cell and moving the focus may have notified, so the list starts again.
        report.codes.clear();
    }
    // Keeps only the four codes of an edit's life, so focus and selection changes in between do
    // not disturb the expected sequences.
    std::vector<int> editCodes() const {
        std::vector<int> out;
        for (int code : report.codes)
            if (code == kSTKReportNotifyRequestEdit || code == kSTKReportNotifyBeginEdit ||
                code == kSTKReportNotifyValueChanged || code == kSTKReportNotifyEditCanceled)
                out.push_back(code);
        return out;
    }
    std::string caption(int record, int item) const {
        return report.GetRecords()->GetAt(record)->GetItem(item)->GetCaption(nullptr).str();
    }
};

TEST(ReportInplaceEditing, KeysAndTheirNotifications) {
    struct Case {
        const char* name;
        const char* typed;
        int endKey;
        std::vector<int> codes;
        const char* caption;
        int focusedColumn;
    };
    // The first two codes are the same in each case, the request and the start. The last one tells
    // how the edit ended: -57 for a stored value and -72 for a cancelled one.
    const Case cases[] = {
        {"Enter commits", "xyz", VK_RETURN, {-62, -78, -57}, "xyz", 0},
        {"Escape restores and ends unchanged", "xyz", VK_ESCAPE, {-62, -78, -72}, "", 0},
        {"Tab commits and moves to the next cell", "ab", VK_TAB, {-62, -78, -57}, "ab", 1},
    };
    for (const Case& c : cases) {
        EditScene s;
        ASSERT_TRUE(s.made);
        s.key(kVkF2);
        ASSERT_TRUE(s.report.IsEditing()) << c.name;
        s.screen.script().chars(c.typed);
        s.screen.run();
        s.key(c.endKey);
        EXPECT_FALSE(s.report.IsEditing()) << c.name;
        EXPECT_EQ(s.editCodes(), c.codes) << c.name;
        EXPECT_EQ(s.caption(0, 0), c.caption) << c.name;
        // Tab stores the text and moves the focus one cell on, but does not start a new edit
        // there.
        EXPECT_EQ(s.report.GetFocusedColumn(), s.report.column(c.focusedColumn)) << c.name;
    }
}

TEST(ReportInplaceEditing, NoEditInRowModeOrForARefusal) {
    {
        EditScene s;
        ASSERT_TRUE(s.made);
        // With the cell focus off and no focused column there is no cell to edit, and the owner is
        // not even asked.
        s.report.m_bCellFocus = FALSE;
        s.report.SetFocusedColumn(nullptr);
        s.key(kVkF2);
        EXPECT_FALSE(s.report.IsEditing());
        EXPECT_TRUE(s.editCodes().empty());
    }
    {
        EditScene s;
        ASSERT_TRUE(s.made);
        s.report.m_bBodyEditable = FALSE;
        s.key(kVkF2);
        EXPECT_FALSE(s.report.IsEditing());
    }
}

TEST(ReportInplaceEditing, ACommitForARemovedRecordStoresNothing) {
    EditScene s;
    ASSERT_TRUE(s.made);
    CSTKReportRecord* record = s.report.GetRecords()->GetAt(0);
    // The collection lets go of the record when it is removed, and the test still reads it
    // afterwards, so it holds a reference of its own until the end.
    record->InternalAddRef();
    s.key(kVkF2);
    ASSERT_TRUE(s.report.IsEditing());
    s.screen.script().chars("gone");
    s.screen.run();
    // Removed while the edit box still holds "gone". The edit ends only with the re-population,
    // when its record is no longer in the report.
    s.report.GetRecords()->RemoveAt(0);
    s.report.Populate();
    EXPECT_FALSE(s.report.IsEditing()) << "the re-population ended the edit";
    EXPECT_EQ(record->GetItem(0)->GetCaption(nullptr).str(), "");
    // Neither a changed value nor a cancelled edit is reported, as the edit ended without either.
    EXPECT_EQ(s.editCodes(), (std::vector<int>{-62, -78}));
    record->InternalRelease();
}

}  // namespace

namespace {

// An edited cell whose item offers constraints: "aa", "ab", "ac", "ba",
// "bb", ... (25 of them).
struct ListScene : EditScene {
    ListScene() {
        CSTKReportRecordItem* item = report.GetRecords()->GetAt(0)->GetItem(0);
        CSTKReportRecordItemEditOptions* options = item->GetEditOptions(nullptr);
        for (int i = 0; i < 25; ++i) {
            // The first letter advances every three entries and the second cycles through a, b and
            // c: entry 4 is "bb" and entry 24 is "ia".
            const char text[3] = {static_cast<char>('a' + i / 3), static_cast<char>('a' + i % 3), 0};
            options->AddConstraint(text, static_cast<std::uintptr_t>(i));
        }
        // The list belongs to the cell being edited, so the edit has to start before the list can
        // drop down.
        key(kVkF2);
        opened = report.DropDownList() != FALSE;
        list = report.GetInplaceList();
    }
    std::string selected() const {
        char text[16] = {};
        // A negative index means that nothing is selected, and the result is then empty. The
        // buffer easily holds the two-letter entries.
        const int entry = list->GetCurSel();
        if (entry >= 0)
            list->GetText(entry, text);
        return text;
    }
    void type(char ch) { list->SendMessage(WM_CHAR, static_cast<WPARAM>(ch), 1); }
    bool opened = false;
    CSTKReportInplaceList* list = nullptr;
};

// In-place buttons: laid out at the cell's right end, the edit box before
// them; a press tells the owner (-58) and a combo button opens the list
// unless the owner answers 1; without typing the first button is pressed
// when editing starts.
TEST(ReportInplaceButtons, LayoutPressAndTheOwnersSay) {
    const struct {
        const char* name;
        bool combo, expand;
        bool allowEdit;
        LRESULT ownerAnswer;
        bool pressCombo;  // press the combo button after F2
        bool listOpens;
        bool editBox;
    } cases[] = {
        {"combo opens the list", true, false, true, 0, true, true, true},
        {"the owner handles it", true, false, true, 1, true, false, true},
        {"expand only tells the owner", false, true, true, 0, false, false, true},
        {"no typing: the first button is pressed", true, true, false, 0, false, true, false},
    };
    for (const auto& c : cases) {
        ListScene s;
        ASSERT_TRUE(s.made);
        // ListScene leaves the list open and the edit running. Both are ended here, because
        // buttons are laid out when an edit starts and these are added only now.
        s.list->Cancel();
        s.report.EditItem(nullptr);
        CSTKReportRecordItem* item = s.report.GetRecords()->GetAt(0)->GetItem(0);
        CSTKReportRecordItemEditOptions* options = item->GetEditOptions(nullptr);
        if (c.combo)
            options->AddComboButton();
        if (c.expand)
            options->AddExpandButton();
        options->m_bAllowEdit = c.allowEdit;
        int heard = 0;
        // Set before F2, because in a cell without typing the start of the edit already presses
        // the first button and needs the answer.
        s.report.answer = c.ownerAnswer;
        s.report.codes.clear();
        s.key(kVkF2);
        const int buttons = (c.combo ? 1 : 0) + (c.expand ? 1 : 0);
        ASSERT_EQ(s.report.GetInplaceButtonCount(), buttons) << c.name;
        const RECT cell = s.report.GetRows()->GetAt(0)->GetItemRect(item);
        // Inside buttons end at the cell's right edge, one after another.
        int right = cell.right;
        for (int i = 0; i < buttons; ++i) {
            RECT r{};
            CSTKReportInplaceButton* button = s.report.GetInplaceButton(i);
            GetWindowRect(button->GetSafeHwnd(), &r);
            POINT corner{r.right, r.top};
            ScreenToClient(s.report.GetSafeHwnd(), &corner);
            // Checked from right to left: for a cell ending at 100 and buttons 16 wide, the first
            // ends at 100, the second at 84, and the edit box must end by 68.
            EXPECT_EQ(corner.x, right) << c.name << " button " << i;
            right -= r.right - r.left;
            EXPECT_TRUE(button->IsWindowVisible()) << c.name;
        }
        EXPECT_EQ(s.report.GetInplaceEdit()->IsWindowVisible() != FALSE, c.editBox) << c.name;
        if (c.editBox) {
            RECT edit{};
            GetWindowRect(s.report.GetInplaceEdit()->GetSafeHwnd(), &edit);
            POINT corner{edit.right, edit.top};
            ScreenToClient(s.report.GetSafeHwnd(), &corner);
            EXPECT_LE(corner.x, right) << c.name << ": the edit box ends before the buttons";
        }
        // A combo button is pressed only where the case asks for it, and an expand button only
        // where it stands alone. Where typing is off F2 has pressed already, so each case hears
        // exactly one press.
        if (c.pressCombo || (c.expand && !c.combo)) {
            CSTKReportInplaceButton* button = s.report.GetInplaceButton(0);
            button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
            button->SendMessage(WM_LBUTTONUP, 0, 0);
        }
        for (int code : s.report.codes)
            heard += code == kSTKReportNotifyInplaceButtonDown;
        EXPECT_EQ(heard, 1) << c.name;
        EXPECT_EQ(s.list->IsOpen() != FALSE, c.listOpens) << c.name;
        if (!c.editBox) {
            // -58 comes before -78.
            const auto down =
                std::find(s.report.codes.begin(), s.report.codes.end(), kSTKReportNotifyInplaceButtonDown);
            const auto begun = std::find(s.report.codes.begin(), s.report.codes.end(), kSTKReportNotifyBeginEdit);
            EXPECT_TRUE(down < begun) << c.name;
        }
        // Ending the edit must also take the buttons away, down to a count of zero.
        s.list->Cancel();
        s.report.EditItem(nullptr);
        EXPECT_EQ(s.report.GetInplaceButtonCount(), 0) << c.name;
    }
}

TEST(ReportInplaceButtons, TheOwnerEndingTheEditInThePressIsSafe) {
    ListScene s;
    ASSERT_TRUE(s.made);
    s.list->Cancel();
    s.report.EditItem(nullptr);
    CSTKReportRecordItem* item = s.report.GetRecords()->GetAt(0)->GetItem(0);
    item->GetEditOptions(nullptr)->AddComboButton();
    s.key(kVkF2);
    ASSERT_EQ(s.report.GetInplaceButtonCount(), 1);
    CSTKReportInplaceButton* button = s.report.GetInplaceButton(0);
    // The owner ends the edit and removes its record from inside the notification. When the call
    // returns, the control must see that the edit it was serving is gone.
    s.report.onButton = [&] {
        s.report.EditItem(nullptr);
        s.report.GetRecords()->RemoveAt(0);
    };
    // The answer is left at 0, which for a live edit would open the list.
    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_FALSE(s.list->IsOpen()) << "nothing opens for an edit that ended";
    EXPECT_EQ(s.report.GetInplaceButtonCount(), 0);
    // The button object can still be asked after the edit has ended; it is only no longer shown.
    EXPECT_FALSE(button->IsWindowVisible());
}

// A stand-in visual style: each class its own handle, and what it was
// asked to draw.
struct StyledPart {
    std::string cls;
    int part, state;
};
std::vector<StyledPart> styledParts;
// The handles 1 and 2 are only marks to tell the classes apart. Nothing here follows them as
// pointers.
HTHEME styleOpen(HWND, const char* cls) {
    return std::string(cls) == "COMBOBOX" ? reinterpret_cast<HTHEME>(1) : reinterpret_cast<HTHEME>(2);
}
BOOL styleThemed() { return TRUE; }
HRESULT styleDraw(HTHEME theme, HDC, int part, int state, const RECT*, const RECT*) {
    styledParts.push_back(StyledPart{theme == reinterpret_cast<HTHEME>(1) ? "COMBOBOX" : "BUTTON", part, state});
    return 0;
}

// With visual styles the combo button is the style's drop-down button and
// the expand button its push button, hot and pressed by the pointer; the
// classic face is not drawn under them.
TEST(ReportInplaceButtons, WithAVisualStyleTheButtonsAreTheStylesParts) {
    tk::FakeLibraries fake;
    fake.add("uxtheme.dll", "OpenThemeData", &styleOpen);
    fake.add("uxtheme.dll", "IsAppThemed", &styleThemed);
    fake.add("uxtheme.dll", "DrawThemeBackground", &styleDraw);
    fake.add("uxtheme.dll");
    ListScene s;
    ASSERT_TRUE(s.made);
    s.list->Cancel();
    s.report.EditItem(nullptr);
    s.report.GetPaintManager()->RefreshMetrics();
    CSTKReportRecordItemEditOptions* options = s.report.GetRecords()->GetAt(0)->GetItem(0)->GetEditOptions(nullptr);
    // Added in this order, so button 0 is the combo button and button 1 the expand button, as the
    // cases assume.
    options->AddComboButton();
    options->AddExpandButton();
    s.key(kVkF2);
    ASSERT_EQ(s.report.GetInplaceButtonCount(), 2);
    struct Case {
        int button;
        bool hot, pressed;
        const char* cls;
        int state;
    };
    const Case cases[] = {{0, false, false, "COMBOBOX", 1}, {1, false, false, "BUTTON", 1}};
    for (const Case& c : cases) {
        CSTKReportInplaceButton* button = s.report.GetInplaceButton(c.button);
        CClientDC dc(button);
        RECT r{};
        button->GetClientRect(&r);
        dc.FillSolidRect(&r, RGB(1, 2, 3));
        styledParts.clear();
        s.report.GetPaintManager()->DrawInplaceButton(&dc, button);
        ASSERT_EQ(styledParts.size(), 1u) << c.cls;
        EXPECT_EQ(styledParts[0].cls, c.cls);
        EXPECT_EQ(styledParts[0].part, 1);
        EXPECT_EQ(styledParts[0].state, c.state) << c.cls;
        EXPECT_EQ(dc.GetPixel(r.right / 2, 1), RGB(1, 2, 3)) << c.cls << ": the classic face was drawn";
    }
    // Pressed by the pointer: the pressed state.
    CSTKReportInplaceButton* combo = s.report.GetInplaceButton(0);
    styledParts.clear();
    // The press has no release, so the button is still held down when it is drawn again.
    combo->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    CClientDC dc(combo);
    s.report.GetPaintManager()->DrawInplaceButton(&dc, combo);
    ASSERT_FALSE(styledParts.empty());
    // The press may itself have repainted the button, so only the last recorded part is looked at.
    EXPECT_EQ(styledParts.back().state, 3);
}

TEST(ReportInplaceList, TenRowsOfTwentyFiveAndTypeAhead) {
    ListScene s;
    ASSERT_TRUE(s.made);
    ASSERT_TRUE(s.opened);
    RECT client{};
    GetClientRect(s.list->GetSafeHwnd(), &client);
    // The list has 25 entries and its client area must be exactly as high as the limited number of
    // rows, leaving the rest to scrolling.
    EXPECT_EQ(client.bottom - client.top, kSTKInplaceListRows * s.list->GetItemHeight(0));
    struct Step {
        char ch;
        DWORD pauseMs;
        const char* selected;
    };
    // Letters typed within the reset time build up one prefix: "b" finds "ba", and "bb" finds
    // "bb". After a longer pause the prefix starts over, so "c" finds "ca" and then "a" finds
    // "aa".
    const Step steps[] = {
        {'b', 0, "ba"},
        {'b', 100, "bb"},
        {'c', 100, "bb"},  // "bbc" matches nothing: the selection stays
        {'c', kSTKInplaceListTypeResetMs + 100, "ca"},
        {'a', kSTKInplaceListTypeResetMs + 100, "aa"},
    };
    for (const Step& step : steps) {
        if (step.pauseMs) {
            // The script's clock moves on before the letter is typed, so the pause lies between
            // this letter and the last one.
            s.screen.script().advance(step.pauseMs);
            s.screen.run();
        }
        s.type(step.ch);
        EXPECT_EQ(s.selected(), step.selected) << step.ch << " after " << step.pauseMs;
    }
}

TEST(ReportInplaceList, EnterAppliesAndAClickOutsideDoesNot) {
    {
        ListScene s;
        ASSERT_TRUE(s.opened);
        s.type('c');
        // Enter closes the list, stores its entry and ends the edit in one go, so the last edit
        // code is the changed value.
        s.list->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
        EXPECT_FALSE(s.list->IsOpen());
        EXPECT_FALSE(s.report.IsEditing());
        EXPECT_EQ(s.caption(0, 0), "ca");
        EXPECT_EQ(s.editCodes().back(), kSTKReportNotifyValueChanged);
    }
    {
        ListScene s;
        ASSERT_TRUE(s.opened);
        s.type('c');
        // Cleared after the typing, so a changed value found below could only come from the press
        // outside.
        s.report.codes.clear();
        // A press far outside the list, in the list's coordinates (it holds
        // the mouse).
        s.list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, static_cast<LPARAM>((5000 << 16) | 5000));
        EXPECT_FALSE(s.list->IsOpen());
        EXPECT_EQ(s.caption(0, 0), "") << "nothing applied";
        EXPECT_TRUE(std::find(s.report.codes.begin(), s.report.codes.end(), kSTKReportNotifyValueChanged) ==
                    s.report.codes.end());
    }
}

}  // namespace

namespace {

TEST(ReportHeaderGestures, DraggingPastTheRightEdgeScrollsOnTheClock) {
    NavScene s;
    ASSERT_TRUE(s.made);
    // Three columns of 300 pixels make 900 in a window 400 wide, so there is something to scroll
    // to.
    for (int i = 0; i < 3; ++i)
        s.report.column(i)->SetWidth(300);
    s.report.AdjustLayout();
    s.report.UpdateScrollBars();
    RECT client{};
    GetClientRect(s.report.GetSafeHwnd(), &client);
    const POINT from = s.headerPoint(0);
    // The last pixel inside is client.right - 1, so 49 beyond client.right is 50 pixels past it.
    const POINT past{client.right + 49, from.y};  // 50 pixels out
    s.report.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, s.at(from));
    s.report.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, s.at(POINT{from.x + 20, from.y}));
    s.report.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, s.at(past));
    ASSERT_EQ(s.report.GetReportHeader()->GetMouseMode(), kSTKHeaderModeDragging);
    // Crossing the edge does not scroll by itself; the first step waits for the timer.
    EXPECT_EQ(s.report.GetHorizontalOffset(), 0);
    // An overhang of 50 means steps of 5 pixels every 50 milliseconds, so each round of the clock
    // adds one step.
    for (int expected : {5, 10, 15}) {
        s.screen.script().advance(50);
        s.screen.run();
        EXPECT_EQ(s.report.GetHorizontalOffset(), expected);
    }
    s.report.SendMessage(WM_LBUTTONUP, 0, s.at(past));
    // Time for four more steps, which would bring the offset to 35 if the timer were still
    // running.
    s.screen.script().advance(200);
    s.screen.run();
    EXPECT_EQ(s.report.GetHorizontalOffset(), 15) << "the release stops the scroll";
}

}  // namespace

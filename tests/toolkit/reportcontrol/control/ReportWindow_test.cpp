// The report control as a window: its areas and painting, the cached image
// while locked, the dialog code, keys the owner previews, notifications,
// the paint manager's metrics, rows (frozen columns, glyph clicks, preview
// band, cell tips), hyperlink layout and persistence, and item clicks on
// check boxes.
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/res/ResourceTable.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/reportcontrol/ReportFixture.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/records/ReportHyperlink.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// What the owner heard: the code and, for item blocks, the item and point.
struct Heard {
    int code;
    CSTKReportRecordItem* item;
    POINT pt;
    // Index of the link within the item, -1 when the notification concerns no link.
    int hyperlink;
};

// Stands in as the report's parent window. It takes each WM_NOTIFY, notes it in heardCodes and
// lets the test's answer function reply or write into the notification block.
class Owner : public CWnd {
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message != WM_NOTIFY)
            return CWnd::OnWndMsg(message, wParam, lParam, result);
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // NMHDR keeps the code unsigned, while the tests compare and store it as an int.
        const int code = static_cast<int>(hdr->code);
        // These are answered with 0 and left out of the list, so they do not get between the
        // clicks, checks and links that the tests look for. The answer function does not see them
        // either.
        if (code == kSTKReportNotifyItemMetrics || code == kSTKReportNotifySelectionChanging ||
            code == kSTKReportNotifySelectionChanged) {
            *result = 0;
            return TRUE;
        }
        Heard heard{code, nullptr, POINT{}, -1};
        // The codes listed here bring other structures, such as the key or tip text block, so the
        // item fields must not be read from them. A further code with a block of its own has to
        // join this list.
        if (code != kSTKReportNotifyPreviewKeyDown && code != kSTKReportNotifyKeyDown && code != kSTKReportNotifyChar &&
            code != kSTKReportNotifyTipText) {
            auto* item = reinterpret_cast<STK_NM_REPORTRECORDITEM*>(lParam);
            heard = Heard{code, item->pItem, item->pt, item->nHyperlink};
        }
        // Noted before the answer runs, because an answer may change the report; one test removes
        // the clicked record there. The item pointer kept here may then be stale and is good only
        // for comparing while the record lives.
        heardCodes.push_back(heard);
        *result = answer ? answer(hdr) : 0;
        return TRUE;
    }
    std::vector<Heard> heardCodes;
    // May be left unset, in which case every notification that gets this far is answered with 0.
    std::function<LRESULT(NMHDR*)> answer;

    std::vector<int> codes() const {
        std::vector<int> out;
        for (const Heard& h : heardCodes)
            out.push_back(h.code);
        return out;
    }
};

// The report's OnKeyDown calls.
class KeyReport : public reporttest::Report {
public:
    using reporttest::Report::Report;
    // Names the control's own version, so whatever the fixture class puts in between is skipped
    // and the notification takes the control's normal way to the Owner window.
    win::LRESULT NotifyOwner(int code, win::NMHDR* header) override {
        return CSTKReportControl::NotifyOwner(code, header);
    }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override {
        // The key is noted before it is handled, so the list shows what reached this method
        // whatever the handling does.
        keys.push_back(key);
        CSTKReportControl::OnKeyDown(key, repeat, flags);
    }
    std::vector<UINT> keys;
};

// A report in a window of its own, 400 x 300 in a popup owner.
struct Shown {
    // The owner window must exist first, as it is passed as the report's parent. A failed creation
    // is only noted in made, since a constructor cannot use ASSERT_TRUE; each test checks it
    // before going on.
    explicit Shown(std::initializer_list<const char*> captions = {"Name", "Kind", "Date"}) : report(captions) {
        const char* cls = AfxRegisterWndClass(0);
        owner.CreateEx(0, cls, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
        made = report.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &owner, 7) != FALSE;
        // With automatic sizing off, widths set by a test stay as set and the columns may together
        // be wider than the body.
        report.GetReportHeader()->SetAutoColumnSizing(FALSE);
    }
    // Lays out, marks the whole report as needing paint and has it painted at once. The picture is
    // the owner's, but the report fills it from 0,0, so report coordinates can be used as pixel
    // coordinates.
    PixelBuffer paint() {
        report.AdjustLayout();
        InvalidateRect(report.GetSafeHwnd(), nullptr, FALSE);
        UpdateWindow(report.GetSafeHwnd());
        return uitest::Screen::snapshot(owner.GetSafeHwnd());
    }
    // A whole click (press and release) unless one message is named.
    void click(POINT p, UINT message = 0) {
        // Packs the point as mouse messages carry it, y in the high word and x in the low: 20,30
        // gives 0x001E0014. The mask keeps a negative x from spilling into y.
        const LPARAM at = static_cast<LPARAM>((p.y << 16) | (p.x & 0xFFFF));
        if (message) {
            report.SendMessage(message, MK_LBUTTON, at);
            return;
        }
        report.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        report.SendMessage(WM_LBUTTONUP, 0, at);
    }
    // Members are built in this order and destroyed in reverse: the screen is there before any
    // window, and the report goes before the owner whose child it is.
    uitest::Screen screen{SIZE{640, 480}};
    Owner owner;
    KeyReport report;
    bool made = false;
};

// The bounding box of the pixels in the area that differ from the colour.
RECT inkBox(const PixelBuffer& pixels, const RECT& area, std::uint32_t background) {
    // The box starts inside out, so an area without ink returns left >= right, which is how
    // callers recognise that nothing was drawn. Right and bottom are exclusive: a single pixel at
    // x 10 gives left 10 and right 11.
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if ((pixels.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) {
                box.left = std::min(box.left, static_cast<LONG>(x));
                box.top = std::min(box.top, static_cast<LONG>(y));
                box.right = std::max(box.right, static_cast<LONG>(x + 1));
                box.bottom = std::max(box.bottom, static_cast<LONG>(y + 1));
            }
    return box;
}

// A COLORREF has red in its low byte, a snapshot pixel has blue there. RGB(200, 0, 0), which is
// 0x0000C8, becomes 0xC80000.
std::uint32_t bgrOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// A font whose blank is exactly `height` pixels high.
bool fontWithBlank(int height, LOGFONT* out) {
    // Tries the faces at heights 4 to 59 with both signs, since a negative lfHeight asks for the
    // character height and a positive one for the cell height, and the two measure differently.
    // The first match wins; without one, out stays untouched and the answer is false.
    HDC dc = GetDC(nullptr);
    for (const char* face : {"", "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Liberation Sans"})
        for (int h = 4; h < 60; ++h)
            for (int sign : {-1, 1}) {
                LOGFONT lf{};
                lf.lfHeight = sign * h;
                std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
                HFONT font = CreateFontIndirect(&lf);
                HGDIOBJ old = SelectObject(dc, font);
                SIZE size{};
                GetTextExtentPoint32(dc, " ", 1, &size);
                // The font has to be out of the DC before it is deleted, so the former one is
                // selected back first.
                SelectObject(dc, old);
                DeleteObject(font);
                if (size.cy == height) {
                    *out = lf;
                    ReleaseDC(nullptr, dc);
                    return true;
                }
            }
    ReleaseDC(nullptr, dc);
    return false;
}

TEST(ReportWindow, EmptyTextCentredFiveInsideTheBody) {
    Shown s;
    ASSERT_TRUE(s.made);
    s.report.Populate();
    const PixelBuffer pixels = s.paint();
    const RECT body = s.report.GetBodyArea();
    EXPECT_EQ(body.top, s.report.GetPaintManager()->GetHeaderHeight());
    // Ink is whatever differs from this background, so it has to be converted to the snapshot's
    // byte order first.
    const std::uint32_t back = bgrOf(s.report.GetPaintManager()->m_clrControlBack);
    const RECT ink = inkBox(pixels, body, back);
    // Has to hold before the distances are looked at, because an inside-out box would make them
    // meaningless.
    ASSERT_LT(ink.left, ink.right) << "the no-items text is drawn";
    EXPECT_GE(ink.top, body.top + 5);
    // Centred: as much room on the left as on the right, within a pixel.
    EXPECT_NEAR(ink.left - body.left, body.right - ink.right, 2);
    EXPECT_STREQ(s.report.GetPaintManager()->GetNoItemsText(), "There are no items to show.");
}

// A record is there and populated, yet with all three columns hidden the paint must leave the body
// in its background colour and list no drawn rows.
TEST(ReportWindow, NoVisibleColumnDrawsNothingInTheBody) {
    Shown s;
    ASSERT_TRUE(s.made);
    s.report.add({"a", "b", "c"});
    s.report.Populate();
    for (int i = 0; i < 3; ++i)
        s.report.column(i)->SetVisible(FALSE);
    const PixelBuffer pixels = s.paint();
    const RECT ink = inkBox(pixels, s.report.GetBodyArea(), bgrOf(s.report.GetPaintManager()->m_clrControlBack));
    EXPECT_GE(ink.left, ink.right) << "nothing drawn";
    EXPECT_EQ(s.report.GetDrawnRows()->GetCount(), 0);
}

// Takes a picture of the empty report, locks it, changes what would be drawn and paints again. The
// same ink position shows that the old image was used, and the count of drawn rows tells when real
// drawing resumes.
TEST(ReportWindow, LockedPaintShowsTheCachedImageUntilEndUpdate) {
    Shown s;
    ASSERT_TRUE(s.made);
    s.report.Populate();
    const PixelBuffer before = s.paint();
    const RECT body = s.report.GetBodyArea();
    const std::uint32_t back = bgrOf(s.report.GetPaintManager()->m_clrControlBack);
    const RECT emptyInk = inkBox(before, body, back);
    s.report.BeginUpdate();
    // Both changes would show in a fresh paint: the text goes away and a row appears at the top of
    // the body.
    s.report.GetPaintManager()->SetNoItemsText("");
    s.report.add({"a row with text", "k", "d"});
    s.report.Populate();
    const PixelBuffer locked = s.paint();
    const RECT lockedInk = inkBox(locked, body, back);
    EXPECT_EQ(lockedInk.left, emptyInk.left);
    EXPECT_EQ(lockedInk.top, emptyInk.top);
    EXPECT_EQ(s.report.GetDrawnRows()->GetCount(), 0) << "nothing drawn anew while locked";
    s.report.EndUpdate();
    // This paint comes after the lock has ended, so it must draw the row that was added during the
    // lock.
    s.paint();
    EXPECT_EQ(s.report.GetDrawnRows()->GetCount(), 1) << "EndUpdate draws anew";
}

TEST(ReportWindow, DialogCode) {
    Shown s;
    ASSERT_TRUE(s.made);
    // 129 is DLGC_WANTCHARS (128) plus DLGC_WANTARROWS (1): a dialog leaves characters and arrow
    // keys to the report.
    EXPECT_EQ(s.report.SendMessage(WM_GETDLGCODE), 129);
    s.report.m_bCellFocus = TRUE;
    // Cell focus adds DLGC_WANTTAB (2), so Tab reaches the report as well and does not move the
    // dialog's focus.
    EXPECT_EQ(s.report.SendMessage(WM_GETDLGCODE), 131);
}

// Each case sends one VK_DOWN the way a message loop would, and the keys noted by KeyReport tell
// what got through the owner's preview.
TEST(ReportWindow, PreviewedKeys) {
    const struct {
        const char* name;
        bool cancel;
        UINT replaceWith;
        std::vector<UINT> reached;
    } cases[] = {
        {"passed on", false, 0, {VK_DOWN}},
        {"cancelled never reaches OnKeyDown", true, 0, {}},
        {"a replaced key is handled as the new key", false, VK_UP, {VK_UP}},
    };
    for (const auto& c : cases) {
        Shown s;
        ASSERT_TRUE(s.made);
        s.owner.answer = [&](NMHDR* hdr) -> LRESULT {
            if (static_cast<int>(hdr->code) == kSTKReportNotifyPreviewKeyDown) {
                // The owner replies through the block itself: bCancel stops the key and nChar
                // replaces it. The control must read both back after the notification returns.
                auto* key = reinterpret_cast<STK_NM_REPORTPREVIEWKEY*>(hdr);
                key->bCancel = c.cancel;
                if (c.replaceWith)
                    key->nChar = c.replaceWith;
            }
            return 0;
        };
        MSG msg{};
        msg.hwnd = s.report.GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_DOWN;
        // The low word of lParam is the repeat count, here one press.
        msg.lParam = 1;
        // As in a message loop, the message is sent only if PreTranslateMessage did not take it.
        // The fields of msg are read after that call, so a key replaced in it is the one sent.
        if (!s.report.PreTranslateMessage(&msg))
            s.report.SendMessage(msg.message, msg.wParam, msg.lParam);
        EXPECT_EQ(s.report.keys, c.reached) << c.name;
    }
}

// One report has a window but neither parent nor owner, the next has no window at all, and both
// must answer 0. The last check shows that an answer does come back when there is somebody to give
// it.
TEST(ReportWindow, NotificationWithoutOwnerOrParentAnswersZero) {
    Shown s;
    ASSERT_TRUE(s.made);
    // Any value but 0 would do; it keeps a passed-on answer apart from the default.
    s.owner.answer = [](NMHDR*) -> LRESULT { return 7; };
    KeyReport lonely;
    ASSERT_TRUE(lonely.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    EXPECT_EQ(lonely.NotifyItem(nullptr, nullptr, nullptr, kSTKReportNotifyClick, nullptr, -1), 0);
    KeyReport noWindow;
    EXPECT_EQ(noWindow.NotifyItem(nullptr, nullptr, nullptr, kSTKReportNotifyClick, nullptr, -1), 0);
    EXPECT_EQ(s.report.NotifyItem(nullptr, nullptr, nullptr, kSTKReportNotifyClick, nullptr, -1), 7);
}

// The row heights expected here are the height of a blank plus 4, but at least 18: 12 gives 16 and
// is raised to 18, 14 gives 18, 16 gives 20 and 17 gives 21.
TEST(ReportPaintManager, HeightsFollowTheFonts) {
    uitest::Screen screen(SIZE{640, 480});
    const struct {
        int blank;
        int row;
    } rows[] = {{12, 18}, {14, 18}, {16, 20}, {17, 21}};
    for (const auto& c : rows) {
        LOGFONT lf{};
        ASSERT_TRUE(fontWithBlank(c.blank, &lf)) << c.blank;
        CSTKReportPaintManager paint;
        paint.SetTextFont(lf);
        // A horizontal grid line would add one pixel to the row, so it is switched off to leave
        // the font's share alone.
        paint.m_nHorizontalGridStyle = stkReportGridNoLines;
        EXPECT_EQ(paint.GetStandardRowHeight(nullptr, nullptr), c.row) << "blank " << c.blank;
    }
    LOGFONT caption{};
    ASSERT_TRUE(fontWithBlank(13, &caption));
    CSTKReportPaintManager paint;
    paint.SetCaptionFont(caption);
    // Header and footer both take their height from the caption font, so the one font with a blank
    // of 13 must give 22 for each.
    EXPECT_EQ(paint.GetHeaderHeight(), 22);
    EXPECT_EQ(paint.GetFooterHeight(), 22);
}

// A plain row grows by one pixel for every grid style but 0. A group row ignores the style and
// adds 16 to the base, or 6 when group headings are shaded.
TEST(ReportPaintManager, RowHeightsByGridStyleAndGroupShading) {
    uitest::Screen screen(SIZE{640, 480});
    reporttest::Report report;
    CSTKReportGroupRow group;
    CSTKReportPaintManager* paint = report.GetPaintManager();
    const int base = paint->GetDefaultRowHeight();
    const struct {
        int gridStyle;
        bool shaded;
        int row;
        int groupRow;
    } cases[] = {
        {0, false, base, base + 16},     {1, false, base + 1, base + 16}, {2, false, base + 1, base + 16},
        {3, false, base + 1, base + 16}, {4, false, base + 1, base + 16}, {4, true, base + 1, base + 6},
    };
    for (const auto& c : cases) {
        paint->m_nHorizontalGridStyle = c.gridStyle;
        paint->m_bShadeGroupHeadings = c.shaded;
        EXPECT_EQ(paint->GetStandardRowHeight(nullptr, nullptr), c.row) << c.gridStyle;
        // The second argument is the row asked about. A group row takes the group height, while
        // the null in the line before stands for a plain row.
        EXPECT_EQ(paint->GetStandardRowHeight(nullptr, &group), c.groupRow) << c.gridStyle << c.shaded;
    }
}

TEST(ReportPaintManager, CustomColourSurvivesRefreshAndMinusOneRestores) {
    uitest::Screen screen(SIZE{640, 480});
    CSTKReportPaintManager paint;
    const COLORREF standard = paint.m_clrGridLine;
    paint.m_clrGridLine.SetCustomValue(RGB(1, 2, 3));
    // Refreshing works out the standard colours again, and the custom value must still win
    // afterwards.
    paint.RefreshMetrics();
    EXPECT_EQ(paint.m_clrGridLine.GetColor(), RGB(1, 2, 3));
    // All bits set is no RGB colour, so it can serve as the sign for dropping the custom value and
    // going back to the standard one.
    paint.m_clrGridLine.SetCustomValue(static_cast<COLORREF>(-1));
    EXPECT_EQ(paint.m_clrGridLine.GetColor(), standard);
}

TEST(ReportPaintManager, GridLinesSolidOrPatterned) {
    Shown s;
    ASSERT_TRUE(s.made);
    CSTKReportPaintManager* paint = s.report.GetPaintManager();
    paint->m_clrGridLine.SetCustomValue(RGB(200, 0, 0));
    const struct {
        int style;
        bool gaps;
    } cases[] = {{4, false}, {1, true}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        CClientDC dc(&s.report);
        // The bottom edge 9 is exclusive, so the line is looked for at y 9, the first pixel row
        // below the area, and y 8 must stay white.
        const RECT area{0, 0, 40, 9};
        const RECT white{0, 0, 40, 12};
        // Every case starts on fresh white, three pixel rows beyond the area, so the line of the
        // case before cannot be counted again.
        dc.FillSolidRect(&white, RGB(255, 255, 255));
        paint->m_nHorizontalGridStyle = c.style;
        paint->DrawGrid(&dc, FALSE, area);
        // Counts the 40 pixels along the line. A solid line lights all 40, a patterned one at
        // least 1 and fewer than 40.
        int lit = 0;
        for (int x = 0; x < 40; ++x)
            lit += (dc.GetPixel(x, 9) & 0xFFFFFF) == RGB(200, 0, 0);
        EXPECT_GT(lit, 0) << c.style;
        EXPECT_EQ(lit < 40, c.gaps) << c.style;
        EXPECT_EQ(dc.GetPixel(5, 8) & 0xFFFFFF, RGB(255, 255, 255)) << "the line lies below the rectangle";
    }
}

TEST(ReportPaintManager, UnknownColumnStyleDrawsTheDefault) {
    Shown s;
    ASSERT_TRUE(s.made);
    s.report.Populate();
    const PixelBuffer shaded = s.paint();
    // No column style has this number. Painting must fall back to the default look, so a line of
    // pixels through the header is compared with the picture taken before.
    s.report.GetPaintManager()->SetColumnStyle(99);
    const PixelBuffer unknown = s.paint();
    for (int x = 0; x < 300; x += 7)
        EXPECT_EQ(shaded.pixel(x, 10), unknown.pixel(x, 10)) << x;
}

TEST(ReportPaintManager, TintedHeaderFollowsTheBaseHue) {
    uitest::Screen screen(SIZE{640, 480});
    CSTKReportPaintManager paint;
    // The base colour is set before the style is chosen, and the gradient is read after it, so the
    // tint has its source when the column style is applied.
    paint.m_clrColumnOffice2007CustomTheme = RGB(200, 40, 40);
    paint.SetColumnStyle(stkColumnResource);
    const COLORREF light = paint.m_grcGradientColumn.clrLight, dark = paint.m_grcGradientColumn.clrDark;
    // Reddish: red the strongest channel of both ends.
    for (COLORREF c : {light, dark}) {
        // In a COLORREF red is the low byte, green the next and blue the third, so these two lines
        // compare red with green and then red with blue.
        EXPECT_GT(c & 0xFF, (c >> 8) & 0xFF);
        EXPECT_GT(c & 0xFF, (c >> 16) & 0xFF);
    }
    EXPECT_GT((light >> 8) & 0xFF, (dark >> 8) & 0xFF) << "light to darker";
}

// An item that notes the visible position of its column when drawn.
class OrderItem : public CSTKReportRecordItemText {
public:
    OrderItem(std::vector<int>* order, int position)
        : CSTKReportRecordItemText("x"), order(order), position(position) {}
    int Draw(STK_REPORTRECORDITEM_DRAWARGS* args) override {
        // Items note themselves in the order of drawing, so the shared list ends up as the drawing
        // order of the whole row.
        order->push_back(position);
        return CSTKReportRecordItemText::Draw(args);
    }
    std::vector<int>* order;
    int position;
};

TEST(ReportRows, FrozenColumnsDrawnLast) {
    Shown s({"1", "2", "3", "4", "5"});
    ASSERT_TRUE(s.made);
    std::vector<int> order;
    auto* record = new CSTKReportRecord;
    for (int i = 1; i <= 5; ++i)
        record->AddItem(new OrderItem(&order, i));
    s.report.AppendRecord(record);
    // Five columns of 60 need 300 of the 400 pixels, so all of them are in view and each item is
    // drawn.
    for (int i = 0; i < 5; ++i)
        s.report.column(i)->SetWidth(60);
    s.report.SetFreezeColumnsCount(2);
    s.report.Populate();
    s.paint();
    // The scrolling columns come first, from right to left, then the frozen 1 and 2 on top of
    // them. Comparing the whole list also shows that one paint draws each item once.
    EXPECT_EQ(order, (std::vector<int>{5, 4, 3, 1, 2}));
}

// Rows with a tree in column 0: "parent" with one child.
struct TreeShown : Shown {
    // The child record is what gives the parent row a glyph, and column 0 is made the tree column
    // before the rows are built. The paint at the end puts the glyph rectangle in place for the
    // tests to read.
    TreeShown() {
        auto* parent = reporttest::textRecord({"parent", "p", "d"});
        auto* child = reporttest::textRecord({"child", "c", "d"});
        parent->GetChildRecords()->Add(child);
        report.AppendRecord(parent);
        report.column(0)->SetTreeColumn(TRUE);
        report.Populate();
        paint();
    }
    CSTKReportRow* parentRow() { return report.GetRows()->GetAt(0); }
};

TEST(ReportRows, ExpandGlyphTogglesOnlyInTheTreeColumn) {
    TreeShown s;
    ASSERT_TRUE(s.made);
    CSTKReportRow* row = s.parentRow();
    const RECT glyph = row->GetGlyphRect();
    ASSERT_LT(glyph.left, glyph.right);
    // The point is worked out once and used for both clicks, so only the tree column setting
    // differs between them.
    const POINT inGlyph{(glyph.left + glyph.right) / 2, (glyph.top + glyph.bottom) / 2};
    const bool expanded = row->IsExpanded() != FALSE;
    s.click(inGlyph);
    EXPECT_NE(row->IsExpanded() != FALSE, expanded) << "the tree column's glyph toggles";
    // The same glyph rectangle outside the tree column goes to the item.
    s.report.column(0)->SetTreeColumn(FALSE);
    // Forgets the notifications of the first click, so a click found below can only come from the
    // second.
    s.owner.heardCodes.clear();
    const bool now = row->IsExpanded() != FALSE;
    s.click(inGlyph);
    EXPECT_EQ(row->IsExpanded() != FALSE, now);
    bool clicked = false;
    // The click has to name the item in column 0, not merely arrive.
    for (const Heard& h : s.owner.heardCodes)
        clicked |= h.code == kSTKReportNotifyClick && h.item == row->GetRecord()->GetItem(0);
    EXPECT_TRUE(clicked) << "the item heard the click";
}

// Windows sends a double click as down, up, then WM_LBUTTONDBLCLK in place of the second down. If
// the last message toggled as well, the group would be back where it started.
TEST(ReportRows, DoubleClickOnGroupGlyphTogglesOnce) {
    Shown s;
    ASSERT_TRUE(s.made);
    s.report.add({"a", "k1", ""});
    s.report.add({"b", "k2", ""});
    // Grouping by the second column puts the k1 group row first, which is why row 0 is taken as a
    // group.
    s.report.GetColumns()->GetGroupsOrder()->Add(s.report.column(1));
    s.report.Populate();
    s.paint();
    CSTKReportRow* group = s.report.GetRows()->GetAt(0);
    ASSERT_TRUE(group->IsGroupRow());
    const RECT glyph = group->GetGlyphRect();
    const POINT p{(glyph.left + glyph.right) / 2, (glyph.top + glyph.bottom) / 2};
    const BOOL before = group->IsExpanded();
    s.click(p, WM_LBUTTONDOWN);
    s.click(p, WM_LBUTTONUP);
    s.click(p, WM_LBUTTONDBLCLK);
    EXPECT_NE(group->IsExpanded(), before) << "toggled by the click, not back by the double click";
}

TEST(ReportRows, EmptyPreviewHasNoHeight) {
    Shown s;
    ASSERT_TRUE(s.made);
    // Previews take part in the layout only in this mode; the text of each case then decides
    // whether the band gets any height.
    s.report.GetPaintManager()->m_bPreviewMode = TRUE;
    const struct {
        const char* text;
        bool tall;
    } cases[] = {{"", false}, {"a preview line", true}};
    for (const auto& c : cases) {
        auto* record = reporttest::textRecord({"a", "b", "c"});
        record->SetPreviewItem(new CSTKReportRecordItemPreview(c.text));
        // The same window serves both cases, so the record of the case before is removed to make
        // the new one row 0.
        s.report.GetRecords()->RemoveAll();
        s.report.AppendRecord(record);
        s.report.Populate();
        s.paint();
        EXPECT_EQ(s.report.GetRows()->GetAt(0)->GetPreviewHeight() > 0, c.tall) << c.text;
    }
}

TEST(ReportRows, CellTipOnlyForCutOffCellsWithoutTooltips) {
    const struct {
        const char* name;
        const char* text;
        const char* tooltip;
        const char* ownerText;
        bool tip;
    } cases[] = {
        {"fits", "ab", "", nullptr, false},
        {"cut off", "a long caption that never fits a narrow column", "", nullptr, true},
        {"cut off with its own tooltip", "a long caption that never fits a narrow column", "mine", nullptr, false},
        {"the owner answers one blank", "a long caption that never fits a narrow column", "", " ", false},
        {"the owner answers nothing", "a long caption that never fits a narrow column", "", "", true},
    };
    for (const auto& c : cases) {
        Shown s;
        ASSERT_TRUE(s.made);
        s.owner.answer = [&](NMHDR* hdr) -> LRESULT {
            // The owner changes the text through the pointer in the block. A null ownerText means
            // that it leaves the text as the control proposed it.
            if (c.ownerText && static_cast<int>(hdr->code) == kSTKReportNotifyTipText)
                *reinterpret_cast<STK_NM_REPORTTIPTEXT*>(hdr)->pText = c.ownerText;
            return 0;
        };
        auto* record = reporttest::textRecord({c.text, "", ""});
        record->GetItem(0)->SetTooltip(c.tooltip);
        s.report.AppendRecord(record);
        // At 50 pixels the long caption is cut off while "ab" still fits, and that is what decides
        // whether a tip is wanted.
        s.report.column(0)->SetWidth(50);
        s.report.Populate();
        s.paint();
        const RECT row = s.report.GetRows()->GetAt(0)->GetRect();
        // Moves the mouse to x 20, inside the 50-pixel column, and four pixels below the row's
        // top.
        s.report.SendMessage(WM_MOUSEMOVE, 0, ((row.top + 4) << 16) | 20);
        CSTKReportTip* tip = s.report.GetCellTip();
        // The tip may not have a window yet when nothing was ever shown, so the handle is checked
        // before its visibility.
        const bool shown = tip->GetSafeHwnd() && tip->IsWindowVisible();
        EXPECT_EQ(shown, c.tip) << c.name;
        if (c.tip)
            EXPECT_STREQ(tip->GetTipText(), c.text);
    }
}

// Links.

// Draws the item's caption into a cell of that width and answers the tops
// of the drawn link rectangles.
struct LinkCell {
    LinkCell(const char* caption, int start, int length) : item(caption) {
        // Start and length count characters of the caption; the pixel rectangle is filled in when
        // the caption is drawn.
        item.AddHyperlink(new CSTKReportHyperlink(start, length));
    }
    void draw(Shown& s, const RECT& cell, unsigned align, BOOL fixed) {
        CClientDC dc(&s.report);
        // DrawItemCaption is called directly here, without the report's painting around it, so the
        // text font has to be put into the DC by hand and taken out again afterwards.
        HGDIOBJ old = SelectObject(dc, s.report.GetPaintManager()->GetTextFont()->GetSafeHandle());
        STK_REPORTRECORDITEM_DRAWARGS args;
        args.pDC = &dc;
        args.pControl = &s.report;
        args.pItem = &item;
        args.rcItem = cell;
        args.nTextAlign = static_cast<int>(align);
        STK_REPORTRECORDITEM_METRICS metrics;
        metrics.strText = item.GetCaption(nullptr);
        // The row height setting decides between one line and several: word wrapping is tried with
        // FALSE, cut-off text with TRUE.
        s.report.GetPaintManager()->SetFixedRowHeight(fixed);
        s.report.GetPaintManager()->DrawItemCaption(&args, &metrics);
        SelectObject(dc, old);
    }
    // Kept as a member so that a test can read the link rectangle after the drawing is done.
    CSTKReportRecordItemText item;
};

// The link covers characters 4 to 12, "two three". Ordinary wrapping would leave "two" on the
// first line, so finding the link at the start of the second shows that it is kept whole.
TEST(ReportLinks, WrappingNeverBreaksInsideALink) {
    Shown s;
    ASSERT_TRUE(s.made);
    CClientDC dc(&s.report);
    HGDIOBJ old = SelectObject(dc, s.report.GetPaintManager()->GetTextFont()->GetSafeHandle());
    SIZE one{}, oneTwo{};
    GetTextExtentPoint32(dc, "one", 3, &one);
    GetTextExtentPoint32(dc, "one two", 7, &oneTwo);
    SelectObject(dc, old);
    // Room for "one two" but not for "one two three": "two" would end the
    // first line if it were a word of its own.
    LinkCell cell("one two three", 4, 9);
    // The 8 extra pixels leave room for the cell's margins but not for another word.
    const RECT r{0, 0, oneTwo.cx + 8, 200};
    cell.draw(s, r, DT_WORDBREAK, FALSE);
    const RECT link = cell.item.GetHyperlinkAt(0)->m_rcHyperSpot;
    // Half a line height is enough to tell the second line from the first without depending on the
    // exact line spacing.
    EXPECT_GT(link.top, r.top + one.cy / 2) << "the whole link moved to the second line";
    EXPECT_LT(link.left, r.left + one.cx) << "and starts it";
}

TEST(ReportLinks, CutOffLinkEndsWhereDrawingStopped) {
    Shown s;
    ASSERT_TRUE(s.made);
    // The link starts at character 6 and its 26 characters reach the end of the caption, far more
    // than the 80 pixels of the cell can show.
    LinkCell cell("go to a very long link text here", 6, 26);
    const RECT r{10, 0, 90, 20};
    cell.draw(s, r, 0, TRUE);
    const RECT link = cell.item.GetHyperlinkAt(0)->m_rcHyperSpot;
    EXPECT_GT(link.right, link.left);
    EXPECT_LE(link.right, r.right);
    // The link has to reach almost to the cell's edge: its right side must lie between 86 and 90,
    // so a rectangle that stops much too early fails too.
    EXPECT_GE(link.right, r.right - 4);
}

TEST(ReportLinks, EmptyCaptionDrawsNothingAndKeepsTheRectangle) {
    Shown s;
    ASSERT_TRUE(s.made);
    LinkCell cell("", 0, 3);
    // A recognisable rectangle put in by hand shows whether drawing has touched it.
    cell.item.GetHyperlinkAt(0)->m_rcHyperSpot = RECT{1, 2, 3, 4};
    cell.draw(s, RECT{0, 0, 100, 20}, 0, TRUE);
    const RECT link = cell.item.GetHyperlinkAt(0)->m_rcHyperSpot;
    EXPECT_EQ(link.left, 1);
    EXPECT_EQ(link.bottom, 4);
}

TEST(ReportLinks, LinksOutsideTheCaptionDrawNothing) {
    const struct {
        const char* name;
        int start;
        int length;
        bool fixed;
    } cases[] = {
        {"starts past the end", 40, 3, TRUE},
        {"negative start, huge length", -5, 2147483647, TRUE},
        {"negative start, word-wrapped", -5, 2147483647, FALSE},
        {"zero length", 2, 0, FALSE},
    };
    for (const auto& c : cases) {
        Shown s;
        ASSERT_TRUE(s.made);
        // The caption has 10 characters, so a start of 40 lies past it. The huge length is the
        // largest int: with the start -5 the end comes to 2147483642, and with a start above 0 the
        // sum would overflow.
        LinkCell cell("short text", c.start, c.length);
        cell.item.GetHyperlinkAt(0)->m_rcHyperSpot = RECT{1, 2, 3, 4};
        cell.draw(s, RECT{0, 0, 200, 20}, DT_WORDBREAK, c.fixed);
        const RECT link = cell.item.GetHyperlinkAt(0)->m_rcHyperSpot;
        // The rectangle set by hand must survive, since a link that draws nothing has no place of
        // its own to report.
        EXPECT_EQ(link.left, 1) << c.name;
        EXPECT_EQ(link.right, 3) << c.name;
    }
}

TEST(ReportLinks, SectionsLoadAndSaveInOrder) {
    CSTKReportRecordItemText saved("abcdefgh");
    // The later link is added first on purpose. Saving and loading must keep the order of adding
    // and not sort by position, because notifications name a link by its index.
    saved.AddHyperlink(new CSTKReportHyperlink(5, 2));
    saved.AddHyperlink(new CSTKReportHyperlink(1, 3));
    // The first argument tells the direction: FALSE stores into a new document, TRUE further down
    // loads from an existing one.
    CSTKPropExchangeXMLNode out(FALSE, nullptr, "Item");
    ASSERT_TRUE(out.PrepareExchange());
    saved.DoPropExchange(&out);
    const std::string xml = out.GetDocument()->document.saveText();
    EXPECT_LT(xml.find("HyperTextBegin=\"5\""), xml.find("HyperTextBegin=\"1\"")) << xml;
    auto document = std::make_shared<STKXmlDocumentData>();
    ASSERT_TRUE(document->document.loadText(xml));
    // The node gets a pointer to the root and with it the shared pointer to the document that
    // holds this root, so the tree stays alive while it is being read.
    CSTKPropExchangeXMLNode in(TRUE, &document->document.root(), "Item", document);
    ASSERT_TRUE(in.PrepareExchange());
    CSTKReportRecordItemText loaded("");
    loaded.DoPropExchange(&in);
    ASSERT_EQ(loaded.GetHyperlinksCount(), 2);
    EXPECT_EQ(loaded.GetHyperlinkAt(0)->m_nHyperTextBegin, 5);
    EXPECT_EQ(loaded.GetHyperlinkAt(1)->m_nHyperTextBegin, 1);
    EXPECT_EQ(loaded.GetHyperlinkAt(1)->m_nHyperTextLen, 3);
}

TEST(ReportLinks, ClickOnALinkNotifiesItsIndex) {
    Shown s;
    ASSERT_TRUE(s.made);
    auto* record = reporttest::textRecord({"see here", "", ""});
    // Characters 4 to 7, the word "here".
    record->GetItem(0)->AddHyperlink(new CSTKReportHyperlink(4, 4));
    s.report.AppendRecord(record);
    s.report.Populate();
    s.paint();
    // Read after the paint, because drawing is what gives the link its rectangle; before that
    // there would be no place to click.
    const RECT link = record->GetItem(0)->GetHyperlinkAt(0)->m_rcHyperSpot;
    ASSERT_LT(link.left, link.right);
    s.click(POINT{(link.left + link.right) / 2, (link.top + link.bottom) / 2});
    ASSERT_FALSE(s.owner.heardCodes.empty());
    const Heard& last = s.owner.heardCodes.back();
    // The link notification has to be the last one of the whole click, so anything sent after it
    // would fail here.
    EXPECT_EQ(last.code, kSTKReportNotifyHyperlink);
    EXPECT_EQ(last.hyperlink, 0);
}

// Items.

struct CheckShown : Shown {
    // The check box sits in the last column. Its rectangle is read after the paint, since clicks
    // are tested against the place where the box was last drawn.
    CheckShown() {
        auto* record = reporttest::textRecord({"name", "kind", ""});
        record->GetItem(2)->HasCheckbox(TRUE);
        report.AppendRecord(record);
        report.Populate();
        paint();
        box = record->GetItem(2)->GetGlyphRect();
        item = record->GetItem(2);
    }
    RECT box{};
    // Points into the record held by the report, so it must not be used once that record has been
    // removed.
    CSTKReportRecordItem* item = nullptr;
};

TEST(ReportItems, CheckBoxClicks) {
    const struct {
        const char* name;
        // Distance from the left edge of the box: 1 falls just inside, -3 falls beside it on the
        // left.
        int dx;
        bool refuse;
        bool toggles;
    } cases[] = {
        {"inside the last drawn rectangle", 1, false, true},
        {"refused through -62", 1, true, false},
        {"outside it", -3, false, false},
    };
    for (const auto& c : cases) {
        CheckShown s;
        ASSERT_TRUE(s.made);
        ASSERT_LT(s.box.left, s.box.right);
        // The control asks before it changes the box. Setting bCancel in the block refuses, and
        // then the box must stay as it is and no check notification may follow.
        s.owner.answer = [&](NMHDR* hdr) -> LRESULT {
            if (static_cast<int>(hdr->code) == kSTKReportNotifyRequestEdit)
                reinterpret_cast<STK_NM_REPORTREQUESTEDIT*>(hdr)->bCancel = c.refuse;
            return 0;
        };
        const POINT p{c.dx > 0 ? s.box.left + c.dx : s.box.left + c.dx, (s.box.top + s.box.bottom) / 2};
        s.click(p);
        EXPECT_EQ(s.item->IsChecked() != FALSE, c.toggles) << c.name;
        bool sent = false;
        for (const Heard& h : s.owner.heardCodes)
            if (h.code == kSTKReportNotifyCheck) {
                sent = true;
                // The notification has to carry the clicked point itself, in the report's own
                // coordinates.
                EXPECT_EQ(h.pt.x, p.x) << c.name;
                EXPECT_EQ(h.pt.y, p.y) << c.name;
            }
        EXPECT_EQ(sent, c.toggles) << c.name;
    }
}

TEST(ReportItems, SpaceTogglesWithoutAPoint) {
    CheckShown s;
    ASSERT_TRUE(s.made);
    // A typed character goes to the focused row, so without this the blank would have no item to
    // toggle.
    s.report.SetFocusedRow(s.report.GetRows()->GetAt(0));
    s.report.SendMessage(WM_CHAR, ' ', 1);
    EXPECT_TRUE(s.item->IsChecked());
    bool sent = false;
    for (const Heard& h : s.owner.heardCodes)
        if (h.code == kSTKReportNotifyCheck) {
            sent = true;
            // There is no mouse position behind a key press, so the point in the notification is
            // 0,0.
            EXPECT_EQ(h.pt.x, 0);
            EXPECT_EQ(h.pt.y, 0);
        }
    EXPECT_TRUE(sent);
}

TEST(ReportItems, DrawAnswersTheRoomTaken) {
    Shown s;
    ASSERT_TRUE(s.made);
    CClientDC dc(&s.report);
    CSTKReportPaintManager* paint = s.report.GetPaintManager();
    HGDIOBJ old = SelectObject(dc, paint->GetTextFont()->GetSafeHandle());
    SIZE caption{};
    GetTextExtentPoint32(dc, "caption", 7, &caption);
    // The DC has its former font again, so Draw must select the text font for itself to arrive at
    // the expected room.
    SelectObject(dc, old);
    // With no DC the call is used only for the size it returns. The 2 is the gap behind the box:
    // for a glyph 13 wide and a caption 40 wide the room is 40 + 4 + 15 = 59.
    const int box = paint->DrawGlyph(nullptr, RECT{0, 0, 20, 20}, stkGlyphCheck).cx + 2;
    const struct {
        const char* name;
        bool check;
        int room;
    } cases[] = {{"plain", false, caption.cx + 4}, {"with a check box", true, caption.cx + 4 + box}};
    for (const auto& c : cases) {
        CSTKReportRecordItemText item("caption");
        item.HasCheckbox(c.check);
        STK_REPORTRECORDITEM_DRAWARGS args;
        args.pDC = &dc;
        args.pControl = &s.report;
        args.pItem = &item;
        args.rcItem = RECT{0, 0, 200, 20};
        EXPECT_EQ(item.Draw(&args), c.room) << c.name;
    }
}

TEST(ReportItems, MegabyteCaptionDrawsInANarrowCell) {
    Shown s;
    ASSERT_TRUE(s.made);
    // 1 << 20 is 1048576 characters in a cell 80 pixels wide.
    const std::string huge(1 << 20, 'w');
    auto* record = reporttest::textRecord({huge.c_str(), "k", "d"});
    s.report.AppendRecord(record);
    s.report.column(0)->SetWidth(80);
    s.report.Populate();
    // Painted twice because the second paint can use the remembered width; both have to give the
    // same pixels.
    const PixelBuffer first = s.paint();
    const PixelBuffer second = s.paint();
    const RECT row = s.report.GetRows()->GetAt(0)->GetRect();
    for (int x = 0; x < 80; x += 3)
        EXPECT_EQ(first.pixel(x, row.top + 8), second.pixel(x, row.top + 8)) << x;
    // The widest item drawn is the caption's whole width (measured once,
    // then remembered).
    CClientDC dc(&s.report);
    // Without the report's text font the DC would measure the caption in another font, and the
    // comparison below would mean nothing.
    HGDIOBJ old = SelectObject(dc, s.report.GetPaintManager()->GetTextFont()->GetSafeHandle());
    SIZE whole{};
    GetTextExtentPoint32(dc, huge.c_str(), static_cast<int>(huge.size()), &whole);
    SelectObject(dc, old);
    EXPECT_GE(s.report.column(0)->GetAutoWidth(), whole.cx + 4);
}

TEST(ReportItems, MissingItemDrawsAnEmptyCell) {
    Shown s;
    ASSERT_TRUE(s.made);
    auto* record = new CSTKReportRecord;
    // One item for three columns: the second and third cells have no item behind them, and
    // painting has to cope with that.
    record->AddItem(new CSTKReportRecordItemText("only one"));
    s.report.AppendRecord(record);
    s.report.Populate();
    const PixelBuffer pixels = s.paint();
    const RECT row = s.report.GetRows()->GetAt(0)->GetRect();
    // Drawn in by a pixel or two on each side, so that grid lines and cell edges do not count as
    // ink.
    const RECT third{s.report.column(2)->GetRect().left + 2, row.top + 1, s.report.column(2)->GetRect().right - 2,
                     row.bottom - 2};
    const RECT ink = inkBox(pixels, third, bgrOf(s.report.GetPaintManager()->m_clrControlBack));
    EXPECT_GE(ink.left, ink.right);
}

// An item that counts how often it is drawn.
class CountedItem : public CSTKReportRecordItemText {
public:
    CountedItem(const char* text, int* draws) : CSTKReportRecordItemText(text), draws(draws) {}
    int Draw(STK_REPORTRECORDITEM_DRAWARGS* args) override {
        // One counter is shared by the items of all rows, so it gives the number of rows drawn as
        // long as each row has one such item.
        ++*draws;
        return CSTKReportRecordItemText::Draw(args);
    }
    int* draws;
};

// Where the last paint put the drawn rows, their check boxes and links.
std::vector<RECT> drawnPlaces(CSTKReportControl& report) {
    // Adds three rectangles for each drawn row. It expects every row to have a record with a link
    // on item 0 and a check box on item 2, as the scrolling test builds them, and checks neither.
    std::vector<RECT> out;
    for (int i = 0; i < report.GetDrawnRows()->GetCount(); ++i) {
        CSTKReportRow* row = report.GetDrawnRows()->GetAt(i);
        out.push_back(row->GetRect());
        out.push_back(row->GetRecord()->GetItem(0)->GetHyperlinkAt(0)->m_rcHyperSpot);
        out.push_back(row->GetRecord()->GetItem(2)->GetGlyphRect());
    }
    return out;
}

// Compares field by field, as RECT has no equality of its own. The order counts too, so the drawn
// rows have to be listed in the same sequence.
bool samePlaces(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
            return false;
    return true;
}

// Scrolls once, keeps the picture and the places that result, then repaints everything and
// compares. The moved image and the shifted rectangles must match a full repaint exactly, while
// the draw counter shows that only few rows were drawn.
TEST(ReportWindow, ScrollingMovesTheImageAndDrawsOnlyTheUncoveredRows) {
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
        int startTop;
        int rows;  // rows passed
    } cases[] = {
        {"line down", WM_VSCROLL, SB_LINEDOWN, 0, 1},
        {"line up", WM_VSCROLL, SB_LINEUP, 5, 1},
        {"wheel of three lines", WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<unsigned>(-120) << 16), 2, 3},
    };
    for (const auto& c : cases) {
        Shown s;
        ASSERT_TRUE(s.made);
        int draws = 0;
        // Forty rows are far more than the 300-pixel window holds, so there is room to scroll in
        // both directions.
        for (int i = 0; i < 40; ++i) {
            auto* record = new CSTKReportRecord;
            record->AddItem(new CSTKReportRecordItemText(("row " + std::to_string(i)).c_str()));
            record->GetItem(0)->AddHyperlink(new CSTKReportHyperlink(0, 3));
            record->AddItem(new CountedItem("k", &draws));
            record->AddItem(new CSTKReportRecordItemText(""));
            record->GetItem(2)->HasCheckbox(TRUE);
            s.report.AppendRecord(record);
        }
        s.report.Populate();
        // One notch of the wheel, 120 in the high word of wParam, moves by this many rows. The
        // negative sign means toward the user, so the top goes from 2 to 5.
        s.report.m_nWheelScrollLines = 3;
        s.paint();
        s.report.UpdateScrollBars();
        s.report.SetTopRow(c.startTop);
        s.paint();
        const int rowHeight =
            s.report.GetDrawnRows()->GetAt(0)->GetRect().bottom - s.report.GetDrawnRows()->GetAt(0)->GetRect().top;
        const RECT body = s.report.GetBodyArea();
        // Set back after the first paints, so that only rows drawn because of the scroll are
        // counted.
        draws = 0;
        s.report.SendMessage(c.message, c.wParam, 0);
        const int top = c.startTop + (c.wParam == SB_LINEUP ? -c.rows : c.rows);
        EXPECT_EQ(s.report.GetTopRowIndex(), top) << c.name;
        // Only the band the move uncovered waits for paint (the wheel paints at once).
        RECT update{};
        // Only reads the waiting area and leaves it waiting. It has to come before UpdateWindow,
        // which paints the area and empties it.
        GetUpdateRect(s.report.GetSafeHwnd(), &update, FALSE);
        if (c.message == WM_VSCROLL) {
            // One row passed uncovers a band one row high. The next check puts it at the bottom
            // after scrolling down and at the top after scrolling up.
            EXPECT_EQ(update.bottom - update.top, c.rows * rowHeight) << c.name;
            EXPECT_TRUE(update.top == body.top || update.bottom == body.bottom) << c.name;
        }
        UpdateWindow(s.report.GetSafeHwnd());
        // The rows in the band, and the one cut at the body's bottom.
        EXPECT_GE(draws, c.rows) << c.name;
        EXPECT_LE(draws, c.rows + 1) << c.name;
        // Taken straight from the screen and not through s.paint(), which would repaint everything
        // and hide a badly moved image.
        const PixelBuffer moved = uitest::Screen::snapshot(s.owner.GetSafeHwnd());
        const std::vector<RECT> movedPlaces = drawnPlaces(s.report);
        // The full repaint is the reference for both the places and the pixels.
        const PixelBuffer whole = s.paint();
        EXPECT_TRUE(samePlaces(movedPlaces, drawnPlaces(s.report))) << c.name;
        int differ = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differ += (moved.pixel(x, y) & 0xFFFFFF) != (whole.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(differ, 0) << c.name << ": the moved image is the whole repaint";
    }
}

TEST(ReportWindow, FooterCellsFollowTheirColumns) {
    const struct {
        const char* name;
        int alignment;  // the footer alignment of column 1
        int offset;     // the horizontal scroll
        // With a column of 150 an eighth is 18 pixels. For right alignment, 3 to 8, the ink must
        // start at least 54 pixels into the cell and end at most 144 in.
        int from, to;   // where the ink of column 1's text may lie, in eighths of its cell
    } cases[] = {
        {"left", 0, 0, 0, 5},
        {"centred", 1, 0, 1, 7},
        {"right", 2, 0, 3, 8},
        {"scrolled with the body", 2, 60, 3, 8},
    };
    for (const auto& c : cases) {
        Shown s;
        ASSERT_TRUE(s.made);
        s.report.add({"a", "b", "c"});
        s.report.Populate();
        s.report.m_bShowColumnFooter = TRUE;
        s.report.column(0)->SetFooterText("Sum");
        s.report.column(1)->SetFooterText("Total");
        s.report.column(1)->SetFooterAlignment(c.alignment);
        s.report.column(0)->SetWidth(150);
        s.report.column(1)->SetWidth(150);
        s.report.column(2)->SetWidth(150);
        // Column 0 is frozen, so in the scrolled case its footer text has to stay in place while
        // column 1 slides under it.
        s.report.SetFreezeColumnsCount(1);
        // The footer was just switched on and the widths changed, so the areas are laid out again
        // before the offset is set.
        s.report.AdjustLayout();
        s.report.SetHorizontalOffset(c.offset);
        const PixelBuffer pixels = s.paint();
        const RECT footer = s.report.GetFooterArea();
        ASSERT_EQ(footer.bottom - footer.top, 22) << c.name;
        const std::uint32_t face = bgrOf(s.report.GetPaintManager()->m_clrHeaderControl);
        // Column 1 scrolls; the frozen column 0 stays over it.
        const RECT frozen = s.report.column(0)->GetRect();
        RECT cell = s.report.column(1)->GetRect();
        // The column's rectangle does not include the scroll, so the offset is taken off by hand
        // to find where the cell appears.
        cell.left -= c.offset;
        cell.right -= c.offset;
        const int eighth = (cell.right - cell.left) / 8;
        // After scrolling by 60 the first 60 pixels of the cell lie under the frozen column, so
        // the search starts one pixel past that column's right edge. Unscrolled, it starts at the
        // cell itself.
        const RECT inside{std::max(cell.left, frozen.right) + 1, footer.top + 4, cell.right - 2, footer.bottom - 2};
        const RECT ink = inkBox(pixels, inside, face);
        ASSERT_LT(ink.left, ink.right) << c.name << ": the text is drawn";
        EXPECT_GE(ink.left, cell.left + c.from * eighth) << c.name;
        EXPECT_LE(ink.right, cell.left + c.to * eighth) << c.name;
        const RECT frozenInk =
            inkBox(pixels, RECT{frozen.left + 1, footer.top + 4, frozen.right - 2, footer.bottom - 2}, face);
        EXPECT_LT(frozenInk.left, frozenInk.right) << c.name << ": the frozen cell's text stays";
        // "Sum" has to stay near the left edge of its cell, so ink further right would be text
        // that has slid in from column 1.
        EXPECT_LT(frozenInk.right, frozen.left + 60) << c.name;
    }
}

TEST(ReportWindow, HorizontalScrollingByPixelsAndByColumns) {
    const struct {
        const char* name;
        bool byColumns;
        bool autoSizing;
        std::vector<WPARAM> steps;
        // Three columns of 200 in a window of 400 can move by 200 at most. Two steps of 7 give 14,
        // and one step back from the limit gives 193.
        int offset;
    } cases[] = {
        {"a line is the step", false, false, {SB_LINERIGHT, SB_LINERIGHT}, 14},
        {"a page stops at the limit", false, false, {SB_PAGERIGHT}, 200},
        {"left of the limit", false, false, {SB_RIGHT, SB_LINELEFT}, 193},
        {"the thumb", false, false, {MAKEWPARAM(SB_THUMBPOSITION, 150)}, 150},
        {"never before 0", false, false, {SB_LINELEFT}, 0},
        {"the next column after the frozen one", true, false, {SB_LINERIGHT}, 200},
        {"and back", true, false, {SB_LINERIGHT, SB_PAGELEFT}, 0},
        {"the last column", true, false, {SB_RIGHT}, 200},
        {"nothing while the columns fill the control", false, true, {SB_LINERIGHT}, 0},
    };
    for (const auto& c : cases) {
        Shown s;
        ASSERT_TRUE(s.made);
        s.report.add({"a", "b", "c"});
        s.report.Populate();
        // Decided before the widths are set, because with automatic sizing the columns are fitted
        // to the control and nothing is left to scroll.
        s.report.GetReportHeader()->SetAutoColumnSizing(c.autoSizing);
        for (int i = 0; i < 3; ++i)
            s.report.column(i)->SetWidth(200);
        s.report.m_bFullColumnScrolling = c.byColumns;
        // When scrolling by columns, column 0 is frozen and the step is the width of the first
        // column after it, so one line to the right already goes to 200.
        s.report.SetFreezeColumnsCount(c.byColumns ? 1 : 0);
        s.paint();
        s.report.UpdateScrollBars();
        EXPECT_EQ(s.report.IsHorizontalScrollable() != FALSE, !c.autoSizing) << c.name;
        for (WPARAM step : c.steps)
            s.report.SendMessage(WM_HSCROLL, step, 0);
        EXPECT_EQ(s.report.GetHorizontalOffset(), c.offset) << c.name;
    }
}

// The offset is not corrected by SetWidth in this test but checked after UpdateScrollBars, which
// has to pull it back into the new limit.
TEST(ReportWindow, NarrowerColumnsBringTheScrollBack) {
    Shown s;
    ASSERT_TRUE(s.made);
    s.report.add({"a", "b", "c"});
    s.report.Populate();
    for (int i = 0; i < 3; ++i)
        s.report.column(i)->SetWidth(200);
    s.paint();
    s.report.UpdateScrollBars();
    s.report.SendMessage(WM_HSCROLL, SB_RIGHT, 0);
    ASSERT_EQ(s.report.GetHorizontalOffset(), 200);
    // The columns now come to 200 + 200 + 50 = 450, which passes the 400 of the body by 50.
    s.report.column(2)->SetWidth(50);
    s.report.UpdateScrollBars();
    EXPECT_EQ(s.report.GetHorizontalOffset(), 50) << "held to what the columns still pass the body by";
    // With 200 + 50 + 50 = 300 everything fits, so the offset returns to 0 and there is nothing to
    // scroll.
    s.report.column(1)->SetWidth(50);
    s.report.UpdateScrollBars();
    EXPECT_EQ(s.report.GetHorizontalOffset(), 0);
    EXPECT_FALSE(s.report.IsHorizontalScrollable());
}

TEST(ReportRows, ItemsWithTheirOwnTipsAreTools) {
    const struct {
        const char* name;
        const char* tooltip;
        const char* ownerSays;  // null: the owner leaves the text
        const char* tip;        // null: no tool
    } cases[] = {
        {"the item's tip", "the whole story", nullptr, "the whole story"},
        {"no tip", "", nullptr, nullptr},
        {"one blank is none", " ", nullptr, nullptr},
        {"the owner's text", "plain", "from the owner", "from the owner"},
    };
    for (const auto& c : cases) {
        Shown s;
        ASSERT_TRUE(s.made);
        auto* record = reporttest::textRecord({"name", "kind", "date"});
        record->GetItem(1)->SetTooltip(c.tooltip);
        s.report.AppendRecord(record);
        s.report.Populate();
        s.owner.answer = [&](NMHDR* hdr) -> LRESULT {
            // Only the cases with an owner text replace the string; the others keep the item's own
            // tooltip.
            if (static_cast<int>(hdr->code) == kSTKReportNotifyTipText && c.ownerSays)
                *reinterpret_cast<STK_NM_REPORTTIPTEXT*>(hdr)->pText = c.ownerSays;
            return 0;
        };
        s.paint();
        CSTKReportRow* row = s.report.GetRows()->GetAt(0);
        // The cell's place is needed twice: its middle is the point asked about, and its sides are
        // compared with the rectangle that the tool reports.
        const RECT cell = row->GetItemRect(record->GetItem(1));
        TOOLINFO info{};
        const INT_PTR tool =
            s.report.OnToolHitTest(CPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2), &info);
        if (!c.tip) {
            // -1 is the usual answer for no tool at this point. The info block is not filled in
            // then, so the rest of the case is skipped.
            EXPECT_EQ(tool, -1) << c.name;
            continue;
        }
        ASSERT_NE(tool, -1) << c.name;
        ASSERT_NE(info.lpszText, nullptr) << c.name;
        EXPECT_STREQ(info.lpszText, c.tip) << c.name;
        EXPECT_EQ(info.rect.left, cell.left) << c.name;
        EXPECT_EQ(info.rect.right, cell.right) << c.name;
        // The text is a C heap copy that belongs to the caller, so it is released here once it has
        // been compared.
        std::free(info.lpszText);
    }
}

TEST(ReportWindow, BackdropUnderTheBody) {
    const struct {
        const char* name;
        int alignment;
        BYTE alpha;
        // The picture is 4 x 4, so in its own size 2,2 lies on it and 20,20 does not; -3,-3 counts
        // from the far corner and lies on a picture placed at the bottom right.
        int x, y;           // the pixel looked at, from the body's top left (negative: from its right or bottom)
        bool red, blended;  // what it shows; neither: the background
    } cases[] = {
        {"stretched, opaque", 0x100, 255, 150, 100, true, false},
        {"stretched, half", 0x100, 128, 150, 100, false, true},
        {"own size at the top left", 0, 255, 2, 2, true, false},
        {"own size: nothing past it", 0, 255, 20, 20, false, false},
        {"own size at the bottom right", 0x44, 255, -3, -3, true, false},
    };
    for (const auto& c : cases) {
        Shown s;
        ASSERT_TRUE(s.made);
        s.report.GetPaintManager()->SetNoItemsText("");
        s.report.Populate();
        // A 4 x 4 red picture without alpha of its own.
        HDC screenDc = GetDC(nullptr);
        HBITMAP red = CreateCompatibleBitmap(screenDc, 4, 4);
        HDC dc = CreateCompatibleDC(screenDc);
        HGDIOBJ old = SelectObject(dc, red);
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        const RECT all{0, 0, 4, 4};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        // The bitmap is taken out of the DC before it is handed on, because a bitmap can be
        // selected into only one DC at a time.
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screenDc);
        s.report.m_nBackdropAlignment = c.alignment;
        ASSERT_TRUE(s.report.SetBackdropBitmap(red, c.alpha)) << c.name;
        // Deleted before the first paint, so the pixels checked below cannot depend on the handle
        // that was passed in.
        DeleteObject(red);
        const PixelBuffer pixels = s.paint();
        const RECT body = s.report.GetBodyArea();
        const int x = c.x >= 0 ? body.left + c.x : body.right + c.x;
        const int y = c.y >= 0 ? body.top + c.y : body.bottom + c.y;
        const std::uint32_t pixel = pixels.pixel(x, y) & 0xFFFFFF;
        const std::uint32_t back = bgrOf(s.report.GetPaintManager()->GetControlBackColor(&s.report)) & 0xFFFFFF;
        // Snapshot pixels have red in the third byte and green in the second. With an alpha of
        // 128, red over white leaves red at 255 and brings green to about 127, the middle of the
        // range allowed below.
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF;
        if (c.red)
            EXPECT_EQ(pixel, 0xFF0000u) << c.name;
        else if (c.blended)
            EXPECT_TRUE(r > 200 && g > 90 && g < 170) << c.name << " " << std::hex << pixel;
        else
            EXPECT_EQ(pixel, back) << c.name;
        // The header keeps its look.
        const RECT header = s.report.GetHeaderArea();
        EXPECT_NE(pixels.pixel(header.left + 50, header.top + 5) & 0xFFFFFF, 0xFF0000u) << c.name;
    }
    Shown s;
    // The cast picks the overload that takes a bitmap, as a bare nullptr would fit the one taking
    // a name as well. No bitmap is a valid request to have no backdrop, so it answers TRUE.
    EXPECT_TRUE(s.report.SetBackdropBitmap(static_cast<HBITMAP>(nullptr), 100));
    EXPECT_EQ(s.report.GetBackdropBitmap(), nullptr);
}

// A module with one 4 x 4 opaque red 32-bit bitmap named "BACKDROP".
HINSTANCE backdropModule() {
    // Static because the resource entry below keeps a pointer into this buffer; it has to stay
    // alive and keep its size as long as the module is registered. It holds 40 bytes of header and
    // 64 of pixels.
    static std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(40 + 4 * 4 * 4, 0);
        const unsigned char header[] = {40, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0};
        std::copy(std::begin(header), std::end(header), b.begin());
        for (std::size_t i = 40; i < b.size(); i += 4) {
            b[i + 2] = 255;  // red
            b[i + 3] = 255;  // opaque
        }
        return b;
    }();
    static const ResourceEntry entries[] = {
        {2, nullptr, 0, "BACKDROP", 1033, bytes.data(), static_cast<DWORD>(bytes.size())}};
    // Registered on the first call only; later calls get the same handle back.
    static HINSTANCE module = registerResourceModule("report-backdrop-tests", false, entries, 1);
    return module;
}

TEST(ReportWindow, BackdropByResourceName) {
    CSTKResourceManager& resources = CSTKResourceManager::Instance();
    // The manager is a single instance shared by everything in the process, so the former module
    // is remembered here and put back at the end.
    const HINSTANCE before = resources.GetResourceModule();
    resources.SetResourceModule(backdropModule());
    Shown s;
    ASSERT_TRUE(s.made);
    s.report.GetPaintManager()->SetNoItemsText("");
    s.report.Populate();
    s.report.m_nBackdropAlignment = 0;
    ASSERT_TRUE(s.report.SetBackdropBitmap("BACKDROP", 255));
    const RECT body = s.report.GetBodyArea();
    EXPECT_EQ(s.paint().pixel(body.left + 1, body.top + 1) & 0xFFFFFF, 0xFF0000u);
    // A name that loads nothing answers FALSE and leaves no backdrop; an
    // empty name clears it.
    EXPECT_FALSE(s.report.SetBackdropBitmap("NO SUCH PICTURE", 255));
    EXPECT_EQ(s.report.GetBackdropBitmap(), nullptr);
    // Sets a backdrop again, so that the next call has something to clear.
    ASSERT_TRUE(s.report.SetBackdropBitmap("BACKDROP", 255));
    EXPECT_TRUE(s.report.SetBackdropBitmap("", 255));
    EXPECT_EQ(s.report.GetBackdropBitmap(), nullptr);
    // The cast selects the overload that takes a name; a null name is accepted like an empty one.
    EXPECT_TRUE(s.report.SetBackdropBitmap(static_cast<const char*>(nullptr), 255));
    resources.SetResourceModule(before);
}

TEST(ReportWindow, ADisabledReportDrawsInTwoTones) {
    Shown s;
    ASSERT_TRUE(s.made);
    s.report.add({"alpha", "one", "x"});
    s.report.Populate();
    const RECT body = s.report.GetBodyArea();
    // A point well to the right and five pixels above the bottom of the body, away from the only
    // row, so it shows plain background.
    const POINT empty{body.left + 200, body.bottom - 5};
    const std::uint32_t back = bgrOf(s.report.GetPaintManager()->GetControlBackColor(&s.report)) & 0xFFFFFF;
    EXPECT_EQ(s.paint().pixel(empty.x, empty.y) & 0xFFFFFF, back);
    EnableWindow(s.report.GetSafeHwnd(), FALSE);
    // A white background turns to the light tone; any colour is grey.
    const std::uint32_t disabled = s.paint().pixel(empty.x, empty.y) & 0xFFFFFF;
    // Equal red, green and blue make a grey, whatever colour the background had when enabled.
    EXPECT_EQ(disabled & 0xFF, (disabled >> 8) & 0xFF);
    EXPECT_EQ(disabled & 0xFF, (disabled >> 16) & 0xFF);
    if (back == 0xFFFFFF)
        EXPECT_EQ(disabled, 0xFAFAFAu);
    EnableWindow(s.report.GetSafeHwnd(), TRUE);
    EXPECT_EQ(s.paint().pixel(empty.x, empty.y) & 0xFFFFFF, back) << "enabled again, the colours come back";
}

TEST(ReportSound, RowTallerThanTheBodyStillPages) {
    Shown s;
    ASSERT_TRUE(s.made);
    for (int i = 0; i < 3; ++i)
        s.report.add({"row", "k", "d"});
    s.report.GetPaintManager()->m_bPreviewMode = TRUE;
    for (int i = 0; i < 3; ++i) {
        // The preview text is 4000 characters, with a blank after every ten letters so that it can
        // wrap into many lines and make the row far taller than the window.
        std::string lines(4000, 'x');
        for (std::size_t k = 10; k < lines.size(); k += 11)
            lines[k] = ' ';
        s.report.GetRecords()->GetAt(i)->SetPreviewItem(new CSTKReportRecordItemPreview(lines.c_str()));
    }
    s.report.GetPaintManager()->SetNoItemsText("");
    s.report.Populate();
    // Only 40 pixels remain for header and body together, so not even one row fits completely.
    MoveWindow(s.report.GetSafeHwnd(), 0, 0, 400, 40, TRUE);
    s.paint();
    s.report.UpdateScrollBars();
    s.report.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    // A page counted in rows that fit completely would be 0 and the view would stay stuck on row
    // 0. It has to move by at least one row.
    EXPECT_EQ(s.report.GetTopRowIndex(), 1) << "a page of one row";
    s.paint();
    EXPECT_GE(s.report.GetDrawnRows()->GetCount(), 1);
}

// The record goes away while the control is still handling the click on it. After the notification
// returns, the handler must not touch the record, its row or its item any more.
TEST(ReportSound, RecordDeletedByTheOwnerInAClickNotification) {
    CheckShown s;
    ASSERT_TRUE(s.made);
    CSTKReportRecord* record = s.report.GetRecords()->GetAt(0);
    s.owner.answer = [&](NMHDR* hdr) -> LRESULT {
        if (static_cast<int>(hdr->code) == kSTKReportNotifyCheck)
            s.report.RemoveRecordInPlace(record);
        return 0;
    };
    // A point just inside the check box, so the click leads to the check notification in which the
    // owner removes the record.
    s.click(POINT{s.box.left + 1, (s.box.top + s.box.bottom) / 2});
    EXPECT_EQ(s.report.GetRecords()->GetCount(), 0);
    // Painting once more shows that the report kept no drawn row or item of the removed record
    // that it would still use.
    s.paint();
}

}  // namespace

/*
 * Drives a real status bar on a frame window and compares three views of it: the pane objects, the
 * parts of the underlying control, and the pixels or messages that result. Most tests build a
 * StatusOnFrame, which creates the frame, attaches the bar and runs the layout; SetIndicators then
 * creates the panes, and it has to come before any pane is touched. Input is queued on the
 * screen's script and takes effect at run(). StatusFrame records the commands the bar sends and
 * answers its idle updates.
 */
#include "toolkit/commandbars/status/StatusBar.h"

#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/registerToolkitCommon.h"

#include "toolkit/common/tips/ToolInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// String ids of the toolkit's resources that the panes show.
constexpr UINT kBlack = 9900;
constexpr UINT kLightBlue = 9921;

// Logs commands; its idle update disables the "Black" pane and checks the
// "Light Blue" one while asked to.
class StatusFrame : public CFrameWnd {
public:
    // Logs the low word of wParam, which holds the command id, and still passes the message on, so
    // logging does not alter the frame's behaviour.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND)
            commands->push_back(static_cast<int>(wParam & 0xFFFF));
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        // For this code extra points to a CCmdUI, which makes the cast valid; other codes carry
        // other data and go to the base class. Returning TRUE marks the update as handled.
        if (code == CN_UPDATE_COMMAND_UI && updates && (id == kBlack || id == kLightBlue)) {
            auto* ui = static_cast<CCmdUI*>(extra);
            if (id == kBlack)
                ui->Enable(FALSE);
            else
                ui->SetCheck(1);
            return TRUE;
        }
        return CFrameWnd::OnCmdMsg(id, code, extra, info);
    }
    // Dereferenced without a check on WM_COMMAND, so it has to be set before the window is
    // created.
    std::vector<int>* commands = nullptr;
    bool updates = false;
};

// A 900 x 300 frame whose status bar the frame's layout places.
struct StatusOnFrame {
    // The order matters: the command log is connected before the window can receive messages, and
    // the bar exists before RecalcLayout so that the layout can place it. Pumping afterwards
    // handles what creation and showing have queued.
    StatusOnFrame() {
        registerToolkitCommon();
        frame->commands = &commands;
        frame->Create(nullptr, "Status", WS_POPUP, RECT{0, 0, 900, 300});
        status.Create(frame);
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        uitest::Screen::pump();
    }
    // Runs before the members are destroyed, so the frame's window goes away while the bar and the
    // command log it refers to still exist.
    ~StatusOnFrame() {
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    }
    // The frame holds a pointer to this object's commands, so a copy would share the frame and log
    // into the original.
    StatusOnFrame(const StatusOnFrame&) = delete;
    StatusOnFrame& operator=(const StatusOnFrame&) = delete;

    RECT rect(int index) const {
        RECT r{};
        status.GetItemRect(index, &r);
        return r;
    }
    // Reads what the control itself holds for a part, which can differ from the pane's own text in
    // GetPaneText. The message carries no buffer size, so texts must fit in 63 characters plus the
    // terminator.
    std::string partText(int part) const {
        char text[64] = {};
        status.SendMessage(SB_GETTEXT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
        return text;
    }

    std::vector<int> commands;
    // Not deleted here: an MFC frame window deletes itself once its window has been destroyed.
    StatusFrame* frame = new StatusFrame;
    CSTKStatusBar status;
};

int width(const RECT& r) { return r.right - r.left; }

TEST(CSTKStatusBar, TheMessagePaneIsAQuarterScreenWideStretchesAndHasNoBorders) {
    uitest::Screen screen(SIZE{1280, 1024});
    StatusOnFrame set;
    const UINT ids[] = {0, kBlack, kLightBlue};
    ASSERT_TRUE(set.status.SetIndicators(ids, 3));
    // The frame's layout puts the bar at its bottom, full width.
    RECT bar{};
    set.status.GetWindowRect(&bar);
    EXPECT_EQ(width(bar), 900);
    EXPECT_EQ(bar.bottom, 300);

    CSTKStatusBarPane* first = set.status.GetPane(0);
    ASSERT_NE(first, nullptr);
    // On the 1280 wide screen this is 320, whatever the width of the frame.
    EXPECT_EQ(first->m_cxText, GetSystemMetrics(SM_CXSCREEN) / 4);
    EXPECT_FALSE(first->HasBorders());
    EXPECT_TRUE(first->m_nStyle & STK_SBPS_STRETCH);
    EXPECT_STREQ(set.status.GetPaneText(1), "Black");
    EXPECT_EQ(set.partText(2), "Light Blue");
    // The other panes are as wide as their texts plus the frame; the first
    // takes the rest of the inside width.
    RECT inside{};
    set.status.CalcInsideRect(inside);
    int borders[3] = {};
    // Fills in the horizontal border, the vertical border and the gap between parts, in that
    // order.
    set.status.SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(width(set.rect(i)), set.status.GetPane(i)->m_cxText + 6) << i;
    // The left border, the three panes and the two gaps between them use up the inside width
    // exactly, so the stretching pane takes every spare pixel.
    EXPECT_EQ(borders[0] + width(set.rect(0)) + width(set.rect(1)) + width(set.rect(2)) + 2 * borders[2],
              inside.right - inside.left);
}

TEST(CSTKStatusBar, AnIndicatorWithoutAStringGivesAnEmptyPaneAndKeepsTheOthers) {
    uitest::Screen screen(SIZE{1280, 1024});
    StatusOnFrame set;
    // 0x7777 has no string. It sits between two good ids so that a failure there would also show
    // in the pane after it.
    const UINT ids[] = {0, 0x7777, kBlack};
    EXPECT_TRUE(set.status.SetIndicators(ids, 3));
    ASSERT_EQ(set.status.GetPaneCount(), 3);
    EXPECT_STREQ(set.status.GetPaneText(1), "");
    EXPECT_EQ(set.partText(2), "Black");
    // More panes than the control has parts are refused.
    const std::vector<UINT> tooMany(kMaxStatusParts + 1, 0);
    EXPECT_FALSE(set.status.SetIndicators(tooMany.data(), static_cast<int>(tooMany.size())));
}

TEST(CSTKStatusBar, TwoStretchPanesShareTheFreeWidthTheOddPixelToTheSecond) {
    // Widths of the last pane that leave an even and an odd free width.
    for (const int extra : {0, 1}) {
        uitest::Screen screen(SIZE{1280, 1024});
        StatusOnFrame set;
        const UINT ids[] = {0, 0, kBlack};
        ASSERT_TRUE(set.status.SetIndicators(ids, 3));
        set.status.SetPaneWidth(0, 50);
        set.status.SetPaneWidth(1, 50);
        // The message pane already stretches after SetIndicators, so only the second pane needs
        // the bit.
        set.status.SetPaneStyle(1, STK_SBPS_STRETCH);
        set.status.SetPaneWidth(2, 40 + extra);
        RECT inside{};
        set.status.CalcInsideRect(inside);
        int borders[3] = {};
        set.status.SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
        // Each pane takes its text width, 6 for its frame and a gap. The last pane has no gap
        // after it, so one gap is added to the inside width before three are subtracted. The 100
        // is the two text widths of 50.
        const int free = (inside.right - inside.left) + borders[2] - 3 * (6 + borders[2]) - 100 - (40 + extra);
        // 56 is the set text width of 50 plus the frame of 6; what remains is the pane's share of
        // the free width.
        const int first = width(set.rect(0)) - 56;
        const int second = width(set.rect(1)) - 56;
        EXPECT_EQ(first + second, free) << extra;
        // Integer division rounds down, so a free width of 7 would split into 3 and 4.
        EXPECT_EQ(first, free / 2) << extra;
        EXPECT_EQ(second - first, free % 2) << extra;
    }
}

TEST(CSTKStatusBar, AButtonPaneSendsItsIdOnlyWhenReleasedOverIt) {
    struct Case {
        bool releaseInside;
        std::vector<int> commands;
    };
    for (const Case& c : {Case{true, {static_cast<int>(kBlack)}}, Case{false, {}}}) {
        uitest::Screen screen(SIZE{1280, 1024});
        StatusOnFrame set;
        const UINT ids[] = {0, kBlack};
        ASSERT_TRUE(set.status.SetIndicators(ids, 2));
        set.status.GetPane(1)->m_bButton = TRUE;
        const RECT r = set.rect(1);
        const POINT in{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // Still on the bar and at the same height, but over the message pane.
        const POINT out{set.rect(0).left + 5, in.y};
        screen.script().move(set.status.GetSafeHwnd(), in).down();
        screen.script().move(set.status.GetSafeHwnd(), c.releaseInside ? in : out).up();
        screen.run();
        EXPECT_EQ(set.commands, c.commands) << c.releaseInside;
        // Both endings must clear the pressed state and give up the mouse capture, or the bar
        // would go on taking mouse input.
        EXPECT_FALSE(set.status.GetPane(1)->m_bPressed);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST(CSTKStatusBar, OnlyAnEnabledButtonPaneBecomesHot) {
    struct Case {
        BOOL button;
        UINT style;
        bool hot;
    };
    // Being a button and being enabled are both needed: the second case is a disabled button, the
    // third an enabled pane that is no button.
    for (const Case c : {Case{TRUE, 0, true}, Case{TRUE, STK_SBPS_DISABLED, false}, Case{FALSE, 0, false}}) {
        uitest::Screen screen(SIZE{1280, 1024});
        StatusOnFrame set;
        const UINT ids[] = {0, kBlack};
        ASSERT_TRUE(set.status.SetIndicators(ids, 2));
        set.status.GetPane(1)->m_bButton = c.button;
        set.status.SetPaneStyle(1, c.style);
        const RECT r = set.rect(1);
        screen.script().move(set.status.GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        screen.run();
        EXPECT_EQ(set.status.GetHotPane() == set.status.GetPane(1), c.hot) << c.button << " " << c.style;
    }
}

TEST(CSTKStatusBar, WithoutThePaintManagerTheControlDrawsItsOwnLook) {
    for (const BOOL paintManager : {TRUE, FALSE}) {
        uitest::Screen screen(SIZE{1280, 1024});
        StatusOnFrame set;
        const UINT ids[] = {0, kBlack};
        ASSERT_TRUE(set.status.SetIndicators(ids, 2));
        // Red is used only to tell the two ways of drawing apart in the snapshot.
        set.status.GetPane(1)->m_clrBackground = RGB(255, 0, 0);
        set.status.EnablePaintManagerDrawing(paintManager);
        EXPECT_EQ(set.status.GetPaintManager() != nullptr, paintManager != FALSE);
        // RDW_UPDATENOW paints before the call returns, so the snapshot shows the new drawing
        // mode.
        RedrawWindow(set.status.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        uitest::Screen::pump();
        const RECT r = set.rect(1);
        const PixelBuffer pixels = uitest::Screen::snapshot(set.status.GetSafeHwnd());
        // The paint manager fills the pane with its own background colour
        // (right of the text).
        EXPECT_EQ(pixels.pixel(r.right - 3, (r.top + r.bottom) / 2) == pixelFromColor(RGB(255, 0, 0)),
                  paintManager != FALSE);
    }
}

TEST(CSTKStatusBar, WindowTextIsTheMessagePanesAndGetTextAnswersTheCopiedCount) {
    uitest::Screen screen(SIZE{1280, 1024});
    StatusOnFrame set;
    const UINT ids[] = {0, kBlack};
    ASSERT_TRUE(set.status.SetIndicators(ids, 2));
    set.status.SetWindowText("Ready");
    EXPECT_EQ(set.partText(0), "Ready");
    EXPECT_EQ(set.status.SendMessage(WM_GETTEXTLENGTH), 5);
    struct Case {
        WPARAM size;
        LRESULT count;
        const char* text;
    };
    // The size includes the terminator, the count does not: a size of 5 has room for "Read" and
    // answers 4, and a size of 1 holds only the terminator and answers 0.
    for (const Case c : {Case{64, 5, "Ready"}, Case{5, 4, "Read"}, Case{1, 0, ""}}) {
        char buffer[64];
        // Filled with a visible character so that leftovers in the buffer cannot pass for the
        // expected text.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(set.status.SendMessage(WM_GETTEXT, c.size, reinterpret_cast<LPARAM>(buffer)), c.count) << c.size;
        EXPECT_STREQ(buffer, c.text) << c.size;
    }
    // With no room at all nothing is written, so a null buffer is acceptable here.
    EXPECT_EQ(set.status.SendMessage(WM_GETTEXT, 0, 0), 0);
}

TEST(CSTKStatusBar, APaneTextIsSentOnceAndADeferredOneAtTheNextPaint) {
    uitest::Screen screen(SIZE{1280, 1024});
    StatusOnFrame set;
    const UINT ids[] = {0, kBlack};
    ASSERT_TRUE(set.status.SetIndicators(ids, 2));
    ASSERT_TRUE(set.status.SetPaneText(1, "One"));
    // Something else writes the part: the same text again is not re-sent.
    set.status.SendMessage(SB_SETTEXT, 1, reinterpret_cast<LPARAM>("Other"));
    // The pane still remembers "One", so it sees no change and sends nothing, which leaves "Other"
    // in the control.
    ASSERT_TRUE(set.status.SetPaneText(1, "One"));
    EXPECT_EQ(set.partText(1), "Other");
    // FALSE only stores the text in the pane; the control keeps the old one until the bar paints.
    ASSERT_TRUE(set.status.SetPaneText(1, "Two", FALSE));
    EXPECT_EQ(set.partText(1), "Other");
    RedrawWindow(set.status.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(set.partText(1), "Two");
    // Missing and hidden panes refuse a text.
    EXPECT_FALSE(set.status.SetPaneText(5, "x"));
    set.status.GetPane(1)->m_bVisible = FALSE;
    EXPECT_FALSE(set.status.SetPaneText(1, "Three"));
}

TEST(CSTKStatusBar, TheIdleUpdateDisablesAndChecksPanesThroughTheFrame) {
    uitest::Screen screen(SIZE{1280, 1024});
    StatusOnFrame set;
    const UINT ids[] = {0, kBlack, kLightBlue};
    ASSERT_TRUE(set.status.SetIndicators(ids, 3));
    // Without handlers the panes stay as they are.
    set.status.OnUpdateCmdUI(set.frame, TRUE);
    EXPECT_EQ(set.partText(1), "Black");
    EXPECT_FALSE(set.status.GetPane(2)->IsChecked());
    set.frame->updates = true;
    // The second update comes in as the idle message, which has to reach the same update as the
    // direct call above.
    set.status.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_FALSE(set.status.GetPane(1)->IsEnabled());
    // A disabled pane shows an empty part, but the pane object keeps its text, so the two views
    // differ on purpose.
    EXPECT_EQ(set.partText(1), "");
    EXPECT_STREQ(set.status.GetPaneText(1), "Black");
    EXPECT_TRUE(set.status.GetPane(2)->IsChecked());
}

TEST(CSTKStatusBar, APaneWithATooltipIsAToolOverItsRectangle) {
    uitest::Screen screen(SIZE{1280, 1024});
    StatusOnFrame set;
    const UINT ids[] = {0, kBlack, kLightBlue};
    ASSERT_TRUE(set.status.SetIndicators(ids, 3));
    set.status.GetPane(1)->m_strToolTip = "The black pane";
    const CWnd& window = set.status;
    const RECT r = set.rect(1);
    STKToolInfo info;
    info.cbSize = sizeof info;
    // A hit answers the pane's command id and fills in the text and the rectangle.
    EXPECT_EQ(window.OnToolHitTest(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), &info),
              static_cast<INT_PTR>(kBlack));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_STREQ(info.lpszText, "The black pane");
    EXPECT_EQ(info.rect.left, r.left);
    EXPECT_EQ(info.rect.right, r.right);
    // The text is allocated for the caller, who has to release it with free.
    std::free(info.lpszText);
    // A pane without a tooltip is no tool.
    const RECT other = set.rect(2);
    STKToolInfo none;
    EXPECT_EQ(window.OnToolHitTest(CPoint(other.left + 2, (other.top + other.bottom) / 2), &none), -1);
}

TEST(CSTKStatusBar, PaneTextsLongerThanTheLimitAreCut) {
    uitest::Screen screen(SIZE{1280, 1024});
    StatusOnFrame set;
    const UINT ids[] = {0};
    ASSERT_TRUE(set.status.SetIndicators(ids, 1));
    // Five characters over the limit: the call still succeeds and the stored text ends up exactly
    // at the limit.
    const std::string longText(kStatusPaneMaxText + 5, 'y');
    ASSERT_TRUE(set.status.SetPaneText(0, longText.c_str()));
    EXPECT_EQ(set.status.GetPaneText(0).GetLength(), kStatusPaneMaxText);
}

}  // namespace

// The bar style's border bits take 2 pixels on their side of the window;
// the usual bottom bar with only its top border takes none.
TEST(CSTKStatusBar, TheBorderBitsOfTheBarStyleTakeTheirSideOfTheWindow) {
    struct Case {
        DWORD style;
        RECT inset;  // left, top, right, bottom
    };
    // CBRS_BOTTOM is bottom alignment plus the top border bit. The second case adds only the
    // bottom border bit, and then the top border takes its 2 pixels as well.
    const Case cases[] = {
        {CBRS_BOTTOM, {0, 0, 0, 0}},
        {CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM, {0, 2, 0, 2}},
        {CBRS_ALIGN_TOP | CBRS_BORDER_LEFT | CBRS_BORDER_RIGHT, {2, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        uitest::Screen screen;
        registerToolkitCommon();
        auto* frame = new StatusFrame;
        std::vector<int> commands;
        frame->commands = &commands;
        frame->Create(nullptr, "Status", WS_POPUP, RECT{0, 0, 900, 300});
        CSTKStatusBar status;
        ASSERT_TRUE(status.Create(frame, WS_CHILD | WS_VISIBLE | c.style));
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        uitest::Screen::pump();
        RECT window{}, client{};
        status.GetWindowRect(&window);
        status.GetClientRect(&client);
        POINT origin{0, 0};
        // The client origin in screen coordinates minus the window's corner gives the left and top
        // insets; the right and bottom ones are what remains of the window after the client size.
        ClientToScreen(status.GetSafeHwnd(), &origin);
        EXPECT_EQ(origin.x - window.left, c.inset.left) << c.style;
        EXPECT_EQ(origin.y - window.top, c.inset.top) << c.style;
        EXPECT_EQ(window.right - origin.x - client.right, c.inset.right) << c.style;
        EXPECT_EQ(window.bottom - origin.y - client.bottom, c.inset.bottom) << c.style;
        frame->DestroyWindow();
    }
}

// Changing the border bits lays the non-client area out at once.
TEST(CSTKStatusBar, ChangingTheBorderBitsResizesTheClientArea) {
    uitest::Screen screen;
    StatusOnFrame on;
    RECT before{};
    on.status.GetClientRect(&before);
    // No layout or message pump follows, so the smaller client area has to come from this call
    // itself.
    on.status.SetBarStyle(on.status.GetBarStyle() | CBRS_BORDER_TOP);
    RECT after{};
    on.status.GetClientRect(&after);
    EXPECT_EQ(after.bottom, before.bottom - 2);
}

// With the framed theme, showing or hiding the bar makes the frame lay
// out its non-client area again; other themes leave the frame alone.
TEST(CSTKStatusBar, ShowingTheBarRefreshesTheFramesBorderOnlyInTheFramedTheme) {
    // Counts WM_NCCALCSIZE, the message a window receives when its non-client area is laid out
    // again.
    class CountingFrame : public StatusFrame {
    public:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_NCCALCSIZE)
                ++frameChanges;
            return StatusFrame::WindowProc(message, wParam, lParam);
        }
        int frameChanges = 0;
    };
    // Theme 6 is the framed one here; theme 0 stands for those that leave the frame alone.
    for (const int theme : {0, 6}) {
        uitest::Screen screen;
        registerToolkitCommon();
        CSTKPaintManager::SetTheme(theme);
        auto* frame = new CountingFrame;
        std::vector<int> commands;
        frame->commands = &commands;
        frame->Create(nullptr, "Status", WS_POPUP | WS_VISIBLE, RECT{0, 0, 900, 300});
        CSTKStatusBar status;
        // Created without WS_VISIBLE, so that the SetWindowPos below really changes it from hidden
        // to shown.
        ASSERT_TRUE(status.Create(frame, WS_CHILD | CBRS_BOTTOM));
        uitest::Screen::pump();
        // Creating the frame and the bar may already have caused such messages, so counting starts
        // afresh.
        frame->frameChanges = 0;
        SetWindowPos(status.GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
        EXPECT_EQ(frame->frameChanges > 0, theme == 6) << theme;
        frame->frameChanges = 0;
        SetWindowPos(status.GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(frame->frameChanges, 0) << "a change that neither shows nor hides, theme " << theme;
        frame->DestroyWindow();
    }
    // The theme is global, so it is set back to 0 for the tests that follow.
    CSTKPaintManager::SetTheme(0);
}

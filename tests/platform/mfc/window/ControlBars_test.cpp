// The frame's status bar and toolbar over the common controls: indicators
// laid out as parts, panes and buttons updated at the program's idle pass
// through command routing, a toolbar made from its resources (bad resource
// data refused), and the clicks of its buttons reaching the frame.
#include "platform/comctl/statusbar/StatusBarMessages.h"
#include "platform/comctl/toolbar/ToolbarMessages.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CStatusBar.h"
#include "platform/mfc/window/CToolBar.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/ResourceTable.h"
#include "platform/res/Resources.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "resources/mfctest_resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace win;

namespace {

constexpr UINT ID_OPEN_THING = 32801;
constexpr UINT ID_BOLD = 32802;
constexpr UINT ID_ITALIC = 32803;
constexpr UINT ID_UNDERLINE = 32804;
constexpr UINT kBarResource = 200;

class BarsApp : public CWinApp {
public:
    BarsApp() : CWinApp("BarsTest") {}
};

// Handles "open", enables and checks "bold" at idle; nobody handles "italic".
class BarsFrame : public CFrameWnd {
public:
    int opened = 0;
    int bold = 1;

protected:
    void OnOpenThing() { ++opened; }
    void OnUpdateBold(CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(bold);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BarsFrame, CFrameWnd)
    ON_COMMAND(ID_OPEN_THING, OnOpenThing)
    ON_UPDATE_COMMAND_UI(ID_BOLD, OnUpdateBold)
END_MESSAGE_MAP()

// A 400×300 frame with a status bar and a toolbar (not yet loaded), whose
// application reads the tests' module.
struct BarsSet {
    uitest::Screen scr{SIZE{800, 600}};
    BarsApp app;
    BarsFrame* frame = new BarsFrame;
    CStatusBar status;
    CToolBar tools;

    BarsSet() {
        app.m_hInstance = registerMfcTestResources();
        frame->Create(nullptr, "Bars", WS_POPUP, RECT{0, 0, 400, 300});
        app.m_pMainWnd = frame;
        status.Create(frame);
        tools.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS);
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        uitest::Screen::pump();
    }
    ~BarsSet() {
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    }
    BarsSet(const BarsSet&) = delete;
    BarsSet& operator=(const BarsSet&) = delete;

    std::vector<int> parts() const {
        int edges[8] = {};
        const auto n = static_cast<int>(status.SendMessage(SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)));
        return std::vector<int>(edges, edges + n);
    }
    std::string partText(int part) const {
        char text[64] = {};
        status.SendMessage(SB_GETTEXT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
        return text;
    }
    UINT partKind(int part) const {
        return HIWORD(static_cast<std::uintptr_t>(status.SendMessage(SB_GETTEXTLENGTH, static_cast<WPARAM>(part))));
    }
    int state(UINT command) const { return static_cast<int>(tools.SendMessage(TB_GETSTATE, command)); }
    // Runs the program's loop through the script built so far (each step
    // once the queue is empty and the idle pass has run), then ends it.
    void run() {
        scr.script().call([] { PostQuitMessage(0); });
        app.Run();
    }
};

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};

TEST(CStatusBar, IndicatorsBecomePartsWithTheMessagePaneStretchingAndTheLastReachingTheEnd) {
    BarsSet set;
    ASSERT_TRUE(set.status.SetIndicators(kIndicators, 3));
    // Placed at the frame's bottom, full width.
    RECT bar;
    set.status.GetWindowRect(&bar);
    EXPECT_EQ(bar.right - bar.left, 400);
    EXPECT_EQ(bar.bottom, 300);

    UINT id = 0, style = 0;
    int width = 0;
    set.status.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(id, ID_SEPARATOR);
    EXPECT_EQ(style, SBPS_NOBORDERS | SBPS_STRETCH);
    EXPECT_EQ(width, GetSystemMetrics(SM_CXSCREEN) / 4);
    set.status.GetPaneInfo(1, id, style, width);
    EXPECT_EQ(id, ID_INDICATOR_CAPS);
    EXPECT_EQ(style, SBPS_NORMAL);
    EXPECT_GT(width, 0);
    const int capWidth = width;

    std::vector<int> parts = set.parts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2], -1);
    int borders[3] = {};
    set.status.SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    // The caps pane is its text and frame wide; the message pane takes what
    // the fixed panes leave of the 400 pixels.
    EXPECT_EQ(parts[1] - parts[0], borders[2] + capWidth + 6);
    set.status.GetPaneInfo(2, id, style, width);
    EXPECT_EQ(400 - parts[1] - borders[2], width + 6 + borders[0]);
    EXPECT_EQ(set.partText(1), "CAP");

    // A wider caps pane moves the parts; a pop-out style reaches the control.
    set.status.SetPaneInfo(1, ID_INDICATOR_CAPS, SBPS_POPOUT, capWidth + 20);
    const std::vector<int> wider = set.parts();
    EXPECT_EQ(wider[1] - wider[0], borders[2] + capWidth + 26);
    EXPECT_EQ(wider[0], parts[0] - 20);
    EXPECT_EQ(set.partKind(1), SBT_POPOUT);
    EXPECT_EQ(set.partText(1), "CAP");
}

TEST(CStatusBar, IndexLookUpsAndPaneCallsOutOfRange) {
    BarsSet set;
    ASSERT_TRUE(set.status.SetIndicators(kIndicators, 3));
    const struct {
        UINT id;
        int index;
    } lookUps[] = {{ID_SEPARATOR, 0}, {ID_INDICATOR_CAPS, 1}, {ID_INDICATOR_NUM, 2}, {ID_INDICATOR_SCRL, -1}};
    for (const auto& c : lookUps)
        EXPECT_EQ(set.status.CommandToIndex(c.id), c.index) << c.id;
    for (int bad : {-1, 3, 1000}) {
        UINT id = 7, style = 7;
        int width = 7;
        set.status.GetPaneInfo(bad, id, style, width);
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(width, 0);
        EXPECT_FALSE(set.status.SetPaneText(bad, "x"));
        set.status.SetPaneInfo(bad, 5, 0, 10);
        RECT r{1, 1, 1, 1};
        set.status.GetItemRect(bad, &r);
        EXPECT_EQ(r, (RECT{0, 0, 0, 0}));
    }
    EXPECT_EQ(set.parts().size(), 3u);
    // An id without a string ends the list there.
    const UINT unknown[] = {ID_SEPARATOR, 0x7777, ID_INDICATOR_CAPS};
    EXPECT_FALSE(set.status.SetIndicators(unknown, 3));
    EXPECT_EQ(set.status.GetCount(), 1);
    // More panes than the control has parts for are refused.
    const std::vector<UINT> tooMany(kMaxStatusParts + 1, ID_SEPARATOR);
    EXPECT_FALSE(set.status.SetIndicators(tooMany.data(), static_cast<int>(tooMany.size())));
    ASSERT_TRUE(set.status.SetIndicators(kIndicators, 3));
    // The frame's prompts go to the message pane.
    set.status.SetWindowText("Ready to go");
    EXPECT_EQ(set.partText(0), "Ready to go");
}

TEST(CStatusBar, TheCapsPaneFollowsTheKeyAtTheProgramsIdlePass) {
    BarsSet set;
    ASSERT_TRUE(set.status.SetIndicators(kIndicators, 3));
    std::vector<std::string> seen;
    auto note = [&] { seen.push_back(set.partText(1) + "|" + set.partText(2)); };
    set.scr.script().call(note).key(VK_CAPITAL).call(note).key(VK_CAPITAL).call(note);
    set.run();
    // Caps off, on, off again; Num Lock stays off.
    EXPECT_EQ(seen, (std::vector<std::string>{"|", "CAP|", "|"}));
    // The pane stays, only its text goes.
    EXPECT_EQ(set.status.GetPaneText(1), "CAP");
}

TEST(CToolBar, LoadToolBarMakesButtonsImagesAndSizesFromTheResource) {
    BarsSet set;
    ASSERT_TRUE(set.tools.LoadToolBar(kBarResource));
    ASSERT_EQ(set.tools.GetCount(), 4);
    const struct {
        UINT id;
        UINT style;
        int image;
    } expected[] = {{ID_OPEN_THING, TBBS_BUTTON, 0},
                    {ID_SEPARATOR, TBBS_SEPARATOR, 0},
                    {ID_BOLD, TBBS_BUTTON, 1},
                    {ID_ITALIC, TBBS_BUTTON, 2}};
    int right = 0;
    for (int i = 0; i < 4; ++i) {
        UINT id = 0, style = 0;
        int image = -1;
        set.tools.GetButtonInfo(i, id, style, image);
        EXPECT_EQ(id, expected[i].id) << i;
        EXPECT_EQ(style, expected[i].style) << i;
        if (expected[i].style != TBBS_SEPARATOR)
            EXPECT_EQ(image, expected[i].image) << i;
        RECT r;
        set.tools.GetItemRect(i, &r);
        EXPECT_EQ(r.left, right) << i;
        right = r.right;
    }
    EXPECT_EQ(set.tools.CommandToIndex(ID_ITALIC), 3);
    int cx = 0, cy = 0;
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(set.tools.SendMessage(TB_GETIMAGELIST));
    ASSERT_TRUE(ImageList_GetIconSize(images, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 15);
    EXPECT_EQ(ImageList_GetImageCount(images), 3);
    // Loading again replaces the buttons and the images.
    ASSERT_TRUE(set.tools.LoadToolBar(kBarResource));
    EXPECT_EQ(set.tools.GetCount(), 4);
    images = reinterpret_cast<HIMAGELIST>(set.tools.SendMessage(TB_GETIMAGELIST));
    EXPECT_EQ(ImageList_GetImageCount(images), 3);
    // Placed across the frame's top under the layout.
    set.frame->RecalcLayout();
    RECT bar;
    set.tools.GetWindowRect(&bar);
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.right - bar.left, 400);
}

// Toolbar resources that are damaged, and one without its bitmap.
const unsigned char kShort[] = {1, 0, 16, 0, 15, 0, 9, 0, 1, 0};
const unsigned char kVersion2[] = {2, 0, 16, 0, 15, 0, 1, 0, 1, 0};
const unsigned char kNoWidth[] = {1, 0, 0, 0, 15, 0, 1, 0, 1, 0};
const unsigned char kHuge[] = {1, 0, 0, 16, 15, 0, 1, 0, 1, 0};
const unsigned char kHeaderOnly[] = {1, 0, 16};
const unsigned char kNoBitmap[] = {1, 0, 16, 0, 15, 0, 1, 0, 1, 0};

HINSTANCE badBarsModule() {
    static const ResourceEntry entries[] = {
        {241, nullptr, 301, nullptr, 1033, kShort, sizeof kShort},
        {241, nullptr, 302, nullptr, 1033, kVersion2, sizeof kVersion2},
        {241, nullptr, 303, nullptr, 1033, kNoWidth, sizeof kNoWidth},
        {241, nullptr, 304, nullptr, 1033, kHuge, sizeof kHuge},
        {241, nullptr, 305, nullptr, 1033, kHeaderOnly, sizeof kHeaderOnly},
        {241, nullptr, 306, nullptr, 1033, kNoBitmap, sizeof kNoBitmap},
    };
    static HINSTANCE module = registerResourceModule("bad-toolbars", false, entries, 6);
    return module;
}

TEST(CToolBar, ABadResourceIsRefusedAndTheBarKeepsItsButtons) {
    BarsSet set;
    ASSERT_TRUE(set.tools.LoadToolBar(kBarResource));
    const struct {
        UINT id;
        const char* what;
    } cases[] = {{301, "ids past the end"}, {302, "version 2"}, {303, "image width 0"},   {304, "image over 256"},
                 {305, "header cut short"}, {306, "no bitmap"}, {399, "no such resource"}};
    for (const auto& c : cases) {
        EXPECT_FALSE(set.tools.LoadToolBar(badBarsModule(), c.id)) << c.what;
        EXPECT_EQ(set.tools.GetCount(), 4) << c.what;
        EXPECT_EQ(set.tools.GetItemID(3), ID_ITALIC) << c.what;
        HIMAGELIST images = reinterpret_cast<HIMAGELIST>(set.tools.SendMessage(TB_GETIMAGELIST));
        EXPECT_EQ(ImageList_GetImageCount(images), 3) << c.what;
    }
}

TEST(CToolBar, ButtonsFollowTheirHandlersAtIdleAndClicksReachTheFrame) {
    BarsSet set;
    ASSERT_TRUE(set.tools.LoadToolBar(kBarResource));
    set.frame->RecalcLayout();
    auto centre = [&](UINT command) {
        RECT r;
        set.tools.GetItemRect(set.tools.CommandToIndex(command), &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    std::vector<int> states;
    auto note = [&] {
        for (UINT command : {ID_OPEN_THING, ID_BOLD, ID_ITALIC})
            states.push_back(set.state(command));
    };
    HWND bar = set.tools.m_hWnd;
    set.scr.script()
        .call(note)
        .call([&] {
            set.frame->bold = 0;
            PostMessage(set.frame->m_hWnd, WM_NULL, 0, 0);  // a new idle pass
        })
        .call(note)
        .click(bar, centre(ID_OPEN_THING))
        .click(bar, centre(ID_ITALIC))
        .call(note);
    set.run();
    // Open has a handler (enabled); bold is checked by its update handler,
    // then unchecked; italic has no handler and is disabled.
    const int on = TBSTATE_ENABLED, checked = TBSTATE_ENABLED | TBSTATE_CHECKED;
    EXPECT_EQ(states, (std::vector<int>{on, checked, 0, on, on, 0, on, on, 0}));
    // One click on open reached the frame's handler; the disabled italic sent nothing.
    EXPECT_EQ(set.frame->opened, 1);
}

TEST(CToolBar, SetButtonInfoAndStylesReadBack) {
    BarsSet set;
    ASSERT_TRUE(set.tools.LoadToolBar(kBarResource));
    set.tools.SetButtonInfo(1, ID_UNDERLINE, TBBS_CHECKBOX, 2);
    UINT id = 0, style = 0;
    int image = 0;
    set.tools.GetButtonInfo(1, id, style, image);
    EXPECT_EQ(id, ID_UNDERLINE);
    EXPECT_EQ(style, TBBS_CHECKBOX);
    EXPECT_EQ(image, 2);
    EXPECT_EQ(set.tools.GetCount(), 4);
    EXPECT_EQ(set.tools.CommandToIndex(ID_UNDERLINE), 1);
    set.tools.SetButtonStyle(1, TBBS_CHECKBOX | TBBS_CHECKED);
    EXPECT_EQ(set.state(ID_UNDERLINE), TBSTATE_CHECKED | TBSTATE_ENABLED);
    set.tools.SetButtonStyle(1, TBBS_CHECKBOX | TBBS_DISABLED);
    EXPECT_EQ(set.state(ID_UNDERLINE), 0);
    EXPECT_EQ(set.tools.GetButtonStyle(1), TBBS_CHECKBOX | TBBS_DISABLED);
}

}  // namespace

namespace {

// The text of the tool whose tip shows ("" when none shows).
std::string tipShowing(HWND tip) {
    TOOLINFO ti;
    ti.cbSize = TTTOOLINFO_V2_SIZE;
    if (!tip || !IsWindowVisible(tip) || !SendMessage(tip, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&ti)))
        return "";
    char text[80] = {};
    ti.lpszText = text;
    SendMessage(tip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
    return text;
}

TEST(CToolBar, AButtonsTipIsTheCommandsStringAfterItsNewline) {
    BarsSet set;
    ASSERT_TRUE(set.tools.LoadToolBar(kBarResource));
    set.frame->RecalcLayout();
    RECT r;
    set.tools.GetItemRect(set.tools.CommandToIndex(ID_BOLD), &r);
    HWND tip = reinterpret_cast<HWND>(set.tools.SendMessage(TB_GETTOOLTIPS));
    ASSERT_TRUE(tip);
    std::vector<std::string> seen;
    auto look = [&] { seen.push_back(tipShowing(tip)); };
    set.scr.script()
        .move(set.tools.m_hWnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2})
        .advance(499)
        .call(look)
        .advance(1)
        .call(look);
    set.scr.run();
    EXPECT_EQ(seen, (std::vector<std::string>{"", "Bold"}));
}

}  // namespace

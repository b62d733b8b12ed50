// Tips of the controls' own parts: a toolbar button, a tab and a status-bar
// part each show their tip after the hover delay on the virtual clock; the
// toolbar and the tab ask their parent for the text (TTN_GETDISPINFO with
// the part's id), the status bar shows the text SB_SETTIPTEXT gave.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/statusbar/StatusBarMessages.h"
#include "platform/comctl/tab/TabMessages.h"
#include "platform/comctl/toolbar/ToolbarMessages.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace win;

namespace {

class ControlTips : public ctltest::ControlTest {
protected:
    ControlTips() {
        parent.answerNotify = [this](const NMHDR& hdr) -> LRESULT {
            if (hdr.code == TTN_GETDISPINFO) {
                asked.push_back(static_cast<int>(hdr.idFrom));
                auto& di = const_cast<NMTTDISPINFO&>(reinterpret_cast<const NMTTDISPINFO&>(hdr));
                std::snprintf(di.szText, sizeof di.szText, "tip %d", static_cast<int>(hdr.idFrom));
            } else if (hdr.code == TTN_SHOW) {
                shownBy = hdr.hwndFrom;
                shownId = static_cast<int>(hdr.idFrom);
            }
            return 0;
        };
    }

    // The text of the tool whose tip shows ("" when none shows).
    static std::string shownText(HWND tip) {
        TOOLINFO ti;
        ti.cbSize = TTTOOLINFO_V2_SIZE;
        if (!tip || !IsWindowVisible(tip) || !SendMessage(tip, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&ti)))
            return "";
        char text[80] = {};
        ti.lpszText = text;
        SendMessage(tip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
        return text;
    }

public:
    HWND makeToolbar() {
        HWND h = make(TOOLBARCLASSNAME, TBSTYLE_TOOLTIPS, RECT{0, 0, 400, 30}, 800);
        SendMessage(h, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        TBBUTTON buttons[3];
        const int commands[] = {9500, 0, 9502};
        for (int i = 0; i < 3; ++i) {
            buttons[i].idCommand = commands[i];
            buttons[i].fsState = TBSTATE_ENABLED;
            buttons[i].fsStyle = commands[i] ? BTNS_BUTTON : BTNS_SEP;
            buttons[i].iString = -1;
        }
        SendMessage(h, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(buttons));
        return h;
    }

    HWND makeTabs() {
        HWND h = make(WC_TABCONTROL, TCS_TOOLTIPS, RECT{0, 0, 300, 200}, 801);
        const char* labels[] = {"First", "Second", "Third"};
        for (int i = 0; i < 3; ++i) {
            TCITEM item;
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(labels[i]);
            SendMessage(h, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        return h;
    }

    HWND makeStatus() {
        HWND h = make(STATUSCLASSNAME, SBT_TOOLTIPS, RECT{0, 0, 400, 22}, 802);
        int edges[] = {100, 200, -1};
        SendMessage(h, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
        SendMessage(h, SB_SETTIPTEXT, 1, reinterpret_cast<LPARAM>("Part one's tip"));
        return h;
    }

protected:
    std::vector<int> asked;
    HWND shownBy = nullptr;
    int shownId = -1;
};

// One control with parts, and the part to hover.
struct TipCase {
    const char* name;
    HWND (ControlTips::*make)();
    int id;            // the hovered part's tool id
    const char* text;  // the text its tip shows
    bool asksParent;   // the text came by TTN_GETDISPINFO
};

// Where the hovered part lies, in the control's client coordinates.
POINT partCentre(HWND h, int id) {
    RECT r{};
    char cls[64] = {};
    GetClassName(h, cls, sizeof cls);
    const std::string name = cls;
    if (name == TOOLBARCLASSNAME)
        SendMessage(h, TB_GETITEMRECT,
                    static_cast<WPARAM>(SendMessage(h, TB_COMMANDTOINDEX, static_cast<WPARAM>(id), 0)),
                    reinterpret_cast<LPARAM>(&r));
    else if (name == WC_TABCONTROL)
        SendMessage(h, TCM_GETITEMRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r));
    else
        SendMessage(h, SB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(ControlTips, APartsTipShowsAfterTheHoverDelay) {
    const TipCase cases[] = {
        {"toolbar button", &ControlTips::makeToolbar, 9502, "tip 9502", true},
        {"tab", &ControlTips::makeTabs, 1, "tip 1", true},
        {"status part", &ControlTips::makeStatus, 1, "Part one's tip", false},
    };
    for (const TipCase& c : cases) {
        asked.clear();
        shownBy = nullptr;
        shownId = -1;
        HWND h = (this->*c.make)();
        scr.run();
        SetActiveWindow(frame);
        std::vector<std::string> seen;
        scr.script()
            .move(h, POINT{2, 2})
            .move(h, partCentre(h, c.id))
            .advance(499)
            .call([&] { seen.push_back(shownText(shownBy)); })
            .advance(1)
            .call([&] { seen.push_back(shownText(shownBy)); });
        scr.run();
        EXPECT_EQ(seen, (std::vector<std::string>{"", c.text})) << c.name;
        EXPECT_EQ(shownId, c.id) << c.name;
        if (c.asksParent)
            EXPECT_FALSE(asked.empty()) << c.name;
        for (int id : asked)
            EXPECT_EQ(id, c.id) << c.name;
        DestroyWindow(h);
        // The control's tip goes with it.
        EXPECT_FALSE(shownBy && IsWindow(shownBy)) << c.name;
    }
}

}  // namespace

namespace {

TEST_F(ControlTips, StatusTipTextsReadBackWithinTheBuffer) {
    HWND h = makeStatus();
    const struct {
        WORD part;
        WORD room;
        LRESULT length;
        const char* text;
    } cases[] = {
        {1, 64, 14, "Part one's tip"},
        {1, 5, 4, "Part"},   // cut to the buffer, terminated
        {1, 0, 0, "xxxx"},   // no room: nothing written
        {0, 64, 0, ""},      // a part without a tip
        {7, 64, 0, "xxxx"},  // no such part
    };
    for (const auto& c : cases) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "xxxx");
        EXPECT_EQ(SendMessage(h, SB_GETTIPTEXT, MAKEWPARAM(c.part, c.room), reinterpret_cast<LPARAM>(buffer)), c.length)
            << c.part << "/" << c.room;
        EXPECT_STREQ(buffer, c.text) << c.part << "/" << c.room;
    }
    EXPECT_FALSE(SendMessage(h, SB_SETTIPTEXT, 9, reinterpret_cast<LPARAM>("nowhere")));
}

}  // namespace

namespace {

TEST_F(ControlTips, AShownTipStaysWhileItsControlLaysOutAgainAndFollowsANewText) {
    HWND bar = makeToolbar();
    HWND status = makeStatus();
    scr.run();
    SetActiveWindow(frame);
    std::vector<std::string> seen;
    auto look = [&] { seen.push_back(shownText(shownBy)); };
    scr.script()
        .move(bar, partCentre(bar, 9502))
        .advance(500)
        .call(look)
        // Another button's state lays the bar out again: the tip stays.
        .call([&] { SendMessage(bar, TB_SETSTATE, 9500, MAKELPARAM(TBSTATE_CHECKED | TBSTATE_ENABLED, 0)); })
        .call(look)
        .move(status, partCentre(status, 1))
        .advance(500)
        .call(look)
        .call([&] { SendMessage(status, SB_SETTIPTEXT, 1, reinterpret_cast<LPARAM>("Another tip")); })
        .call(look);
    scr.run();
    EXPECT_EQ(seen, (std::vector<std::string>{"tip 9502", "tip 9502", "Part one's tip", "Another tip"}));
}

}  // namespace

// The tooltip control: delays on the virtual clock, tools handed over at
// the reshow delay, texts asked of the tool's window, the balloon's stem,
// tracking tips and the sizes of the tool record.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/window/BandRegion.h"
#include "platform/window/SystemTables.h"

#include <functional>
#include <string>
#include <vector>

using namespace win;

namespace {

// The tools' window: answers TTN_GETDISPINFO and records the tip's
// notifications.
struct HostRecord {
    // Notification codes in order of arrival, without NM_CUSTOMDRAW, which hostProc answers before
    // it records anything.
    std::vector<UINT> codes;
    std::string answer = "asked";
    HWND deleteFrom = nullptr;                           // a tip that loses the tool while asking
    std::function<LRESULT(NMTTCUSTOMDRAW&)> customDraw;  // answers NM_CUSTOMDRAW when set
};
// The window procedure is a plain function with no access to the fixture, so it reaches the
// running test's record through this pointer. While it is null, WM_NOTIFY goes to DefWindowProc.
HostRecord* host = nullptr;

LRESULT hostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY && host) {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        // Handled ahead of the recording so that repaints do not disturb the sequences of codes
        // the tests compare. Without a handler the answer is 0, which asks for default drawing.
        if (hdr->code == NM_CUSTOMDRAW)
            return host->customDraw ? host->customDraw(*reinterpret_cast<NMTTCUSTOMDRAW*>(l)) : 0;
        host->codes.push_back(hdr->code);
        if (hdr->code == TTN_GETDISPINFO) {
            auto* di = reinterpret_cast<NMTTDISPINFO*>(l);
            // Deletes the very tool whose text is being asked for, while the tip is still waiting
            // for the answer. The tool is identified by its window and id, so no other fields are
            // filled in.
            if (host->deleteFrom) {
                TOOLINFO ti;
                ti.cbSize = TTTOOLINFO_V1_SIZE;
                ti.hwnd = h;
                ti.uId = hdr->idFrom;
                SendMessage(host->deleteFrom, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
            }
            // The copy is cut to szText and terminated, however long the answer is.
            std::snprintf(di->szText, sizeof di->szText, "%s", host->answer.c_str());
        }
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// Each test gets a window of class "TipHost" to carry the tools and a record of what that window
// was told. Tips are created by the tests themselves with tip(), given tools with add(), and
// observed through current() and windowRect(). Hovering is scripted on the virtual clock, so
// delays can be checked to the millisecond.
class ToolTip : public ctltest::ControlTest {
protected:
    ToolTip() {
        WNDCLASS wc;
        // The class stays registered between tests in the same process, so it is registered just
        // the first time.
        if (!GetClassInfo(nullptr, "TipHost", &wc)) {
            wc.lpfnWndProc = hostProc;
            wc.lpszClassName = "TipHost";
            RegisterClass(&wc);
        }
        // Set before the window is created, so that the procedure has a record from its first
        // notification on.
        host = &record;
        tools = make("TipHost", 0, RECT{0, 0, 400, 300}, 50);
    }
    // The record dies with the fixture. Clearing the pointer first keeps messages during the base
    // class's teardown from reaching it.
    ~ToolTip() override { host = nullptr; }

    // Created without a size or text; the control sizes itself when it shows a tool.
    HWND tip(DWORD style = 0) {
        return CreateWindowEx(0, TOOLTIPS_CLASS, "", WS_POPUP | style, 0, 0, 0, 0, frame, nullptr, nullptr, nullptr);
    }

    // TTF_SUBCLASS lets the tip watch the owner's mouse messages itself, so tests need not relay
    // them. The size is a parameter so that a test can pass record sizes the control must refuse.
    // The text may also be LPSTR_TEXTCALLBACK, which is passed on as it is.
    static BOOL add(HWND t, HWND owner, UINT_PTR id, RECT r, const char* text, UINT flags = TTF_SUBCLASS,
                    UINT size = TTTOOLINFO_V3_SIZE) {
        TOOLINFO ti;
        ti.cbSize = size;
        ti.uFlags = flags;
        ti.hwnd = owner;
        ti.uId = id;
        ti.rect = r;
        ti.lpszText = const_cast<char*>(text);
        return static_cast<BOOL>(SendMessage(t, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    }

    // The id of the tool whose tip shows, or -1 when none shows.
    static int current(HWND t) {
        TOOLINFO ti;
        ti.cbSize = TTTOOLINFO_V1_SIZE;
        // Visibility is checked first, so a hidden tip counts as showing nothing whatever tool it
        // may still report.
        if (!IsWindowVisible(t) || !SendMessage(t, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&ti)))
            return -1;
        return static_cast<int>(ti.uId);
    }

    // In screen coordinates, as are the cursor and tracking positions it is compared with.
    static RECT windowRect(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }

    HostRecord record;
    HWND tools = nullptr;
};

TEST_F(ToolTip, ATipWaitsTheInitialDelayMovesAtTheReshowDelayAndHidesOnAKey) {
    HWND t = tip();
    ASSERT_TRUE(add(t, tools, 1, RECT{10, 10, 60, 40}, "first"));
    ASSERT_TRUE(add(t, tools, 2, RECT{100, 10, 150, 40}, "second"));
    std::vector<int> seen;
    auto look = [&] { seen.push_back(current(t)); };
    // The tools' window needs the focus for the Shift key further down to reach it.
    SetFocus(tools);
    // Nothing shows at 499 ms, and tool 1 shows at 500.
    scr.script().move(tools, POINT{20, 20}).advance(499).call(look).advance(1).call(look);
    // Entering the second tool hides the tip at once. Nothing shows at 99 ms, and tool 2 shows at
    // 100, the reshow delay.
    scr.script().move(tools, POINT{110, 20}).call(look).advance(99).call(look).advance(1).call(look);
    // The key hides the tip, and a move within the same tool does not bring it back even after
    // 1000 ms.
    scr.script().key(VK_SHIFT).call(look).move(tools, POINT{112, 22}).advance(1000).call(look);
    scr.run();
    EXPECT_EQ(seen, (std::vector<int>{-1, 1, -1, -1, 2, -1, -1}));
    // The texts were given directly, so no TTN_GETDISPINFO appears between the shows and pops.
    EXPECT_EQ(record.codes, (std::vector<UINT>{TTN_SHOW, TTN_POP, TTN_SHOW, TTN_POP}));
    DestroyWindow(t);
}

TEST_F(ToolTip, TheDefaultDelaysAndTheAutomaticSetting) {
    HWND t = tip();
    EXPECT_EQ(SendMessage(t, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
    EXPECT_EQ(SendMessage(t, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 100);
    EXPECT_EQ(SendMessage(t, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 5000);
    // One value sets the three delays in fixed proportions: the initial delay is the value itself,
    // reshow a fifth of it and autopop ten times it. 200 therefore gives 200, 40 and 2000.
    SendMessage(t, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 200);
    EXPECT_EQ(SendMessage(t, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 200);
    EXPECT_EQ(SendMessage(t, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 40);
    EXPECT_EQ(SendMessage(t, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);
    // -1 brings back the default, so the initial delay is 500 again and not the automatic 200. The
    // script below relies on that.
    SendMessage(t, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(-1, 0));
    EXPECT_EQ(SendMessage(t, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);

    // The autopop delay ends a shown tip; the tool then stays quiet until
    // the pointer enters another tool.
    ASSERT_TRUE(add(t, tools, 1, RECT{10, 10, 60, 40}, "first"));
    SendMessage(t, TTM_SETDELAYTIME, TTDT_AUTOPOP, 1000);
    std::vector<int> seen;
    auto look = [&] { seen.push_back(current(t)); };
    // The tip shows at 500 ms, is still there 999 ms later and is gone at 1000. The one-pixel move
    // that follows stays inside the tool and starts no new tip.
    scr.script().move(tools, POINT{20, 20}).advance(500).call(look).advance(999).call(look).advance(1).call(look);
    scr.script().move(tools, POINT{21, 21}).advance(1000).call(look);
    scr.run();
    EXPECT_EQ(seen, (std::vector<int>{1, 1, -1, -1}));
    DestroyWindow(t);
}

TEST_F(ToolTip, ACallbackTextIsAskedOfTheToolsWindowEachTime) {
    HWND t = tip();
    ASSERT_TRUE(add(t, tools, 7, RECT{10, 10, 60, 40}, LPSTR_TEXTCALLBACK));
    char buffer[80] = {};
    TOOLINFO ti;
    ti.cbSize = TTTOOLINFO_V1_SIZE;
    ti.hwnd = tools;
    ti.uId = 7;
    ti.lpszText = buffer;
    record.answer = "from the window";
    // The return value is the text's length without the terminator, 15 characters here. The size
    // of the buffer goes in wParam.
    EXPECT_EQ(SendMessage(t, TTM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(&ti)), 15);
    EXPECT_STREQ(buffer, "from the window");
    EXPECT_EQ(record.codes, (std::vector<UINT>{TTN_GETDISPINFO}));

    // A tool deleted while its text is asked is not shown and not used.
    record.codes.clear();
    // From here on hostProc deletes tool 7 when asked for its text. 600 ms passes the initial
    // delay of 500, so the tip does try to show: the question is recorded, but no TTN_SHOW
    // follows.
    record.deleteFrom = t;
    scr.script().move(tools, POINT{20, 20}).advance(600);
    scr.run();
    EXPECT_EQ(record.codes, (std::vector<UINT>{TTN_GETDISPINFO}));
    EXPECT_FALSE(IsWindowVisible(t));
    EXPECT_EQ(SendMessage(t, TTM_GETTOOLCOUNT, 0, 0), 0);
    DestroyWindow(t);
}

TEST_F(ToolTip, OnlyTheThreeSizesOfTheToolRecordAreAccepted) {
    HWND t = tip();
    struct Case {
        UINT size;
        BOOL accepted;
    };
    // 40, 44 and 48 are the accepted sizes. 36 and 52 lie one step of 4 outside them, and 0 and
    // 0x10000 cover an unset and a huge size.
    const Case cases[] = {{40, TRUE}, {44, TRUE}, {48, TRUE}, {0, FALSE}, {36, FALSE}, {52, FALSE}, {0x10000, FALSE}};
    UINT_PTR id = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(add(t, tools, id, RECT{0, 0, 10, 10}, "x", 0, c.size), c.accepted) << c.size;
        // A new id for each attempt, so that a refusal cannot be blamed on a tool that already
        // exists.
        ++id;
    }
    EXPECT_EQ(SendMessage(t, TTM_GETTOOLCOUNT, 0, 0), 3);
    // A null record is refused as well.
    EXPECT_EQ(SendMessage(t, TTM_ADDTOOL, 0, 0), FALSE);
    DestroyWindow(t);
}

TEST_F(ToolTip, AMaxWidthBreaksTheTextIntoLines) {
    HWND t = tip();
    const char* text = "a tip long enough to need more than one line";
    ASSERT_TRUE(add(t, tools, 1, RECT{10, 10, 60, 40}, text));
    RECT one{}, many{};
    // The measuring lambdas write to locals by reference, so scr.run() has to play them before
    // this test returns.
    scr.script().move(tools, POINT{20, 20}).advance(500).call([&] { one = windowRect(t); });
    scr.script().call([&] {
        SendMessage(t, TTM_SETMAXTIPWIDTH, 0, 80);
        // Makes the tip that is already showing lay itself out again with the new width.
        SendMessage(t, TTM_UPDATE, 0, 0);
    });
    scr.script().call([&] { many = windowRect(t); });
    scr.run();
    // The single line has to be clearly wider than 80, or the limit would not force a break.
    EXPECT_GT(one.right - one.left, 120);
    // The limit of 80 applies to the text; the 8 allows for the space around it.
    EXPECT_LE(many.right - many.left, 80 + 8);
    // The space above and below the text counts once however many lines there are, so two lines
    // come out a little short of twice the height. A one-line tip of 20 would have to grow to at
    // least 36.
    EXPECT_GE(many.bottom - many.top, 2 * (one.bottom - one.top) - 4);
    DestroyWindow(t);
}

TEST_F(ToolTip, TheBalloonsStemPointsAtTheCursorAboveOrBelow) {
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        const char* name;
        int screenY;
        bool stemUp;
    };
    // At 100 there is room for the balloon under the cursor. Five pixels above the end of the work
    // area there is none, so it has to open upwards with the stem at its bottom.
    const Case cases[] = {{"room below", 100, true}, {"at the bottom", work.bottom - 5, false}};
    for (const Case& c : cases) {
        HWND t = tip(TTS_BALLOON | TTS_ALWAYSTIP);
        // Moving the frame puts the hovered point near screenY. The exact position is read with
        // GetCursorPos during the script, so the checks do not depend on the frame's borders.
        SetWindowPos(frame, nullptr, 0, c.screenY - 20, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(add(t, tools, 1, RECT{0, 0, 400, 300}, "balloon"));
        POINT cursor{};
        scr.script().move(tools, POINT{200, 20}).advance(500).call([&] { GetCursorPos(&cursor); });
        scr.run();
        ASSERT_TRUE(IsWindowVisible(t)) << c.name;
        const RECT r = windowRect(t);
        BandRegion shape;
        ASSERT_TRUE(getWindowRegion(t, &shape)) << c.name;
        // The row holding the tip of the stem, counted from the window's top: the first row when
        // it points up, the last when it points down.
        const int tipRow = c.stemUp ? 0 : (r.bottom - r.top - 1);
        // The bottom of a rectangle is exclusive, so the last row on the screen is bottom - 1.
        EXPECT_EQ(c.stemUp ? r.top : r.bottom - 1, cursor.y) << c.name;
        // The region is relative to the window, so the cursor's x is reduced by the window's left
        // edge. The point at x = 0 in the same row must lie outside the shape.
        EXPECT_TRUE(shape.contains(POINT{cursor.x - r.left, tipRow})) << c.name;
        EXPECT_FALSE(shape.contains(POINT{0, tipRow})) << c.name << ": the stem is narrow";
        DestroyWindow(t);
    }
}

TEST_F(ToolTip, ATrackedTipShowsAtItsPositionUntilDeactivated) {
    HWND t = tip();
    // TTF_TRACK shows the tip on request and not by hovering, and TTF_ABSOLUTE places it exactly
    // at the given screen position.
    ASSERT_TRUE(add(t, tools, 3, RECT{}, "tracked", TTF_TRACK | TTF_ABSOLUTE));
    TOOLINFO ti;
    ti.cbSize = TTTOOLINFO_V1_SIZE;
    ti.hwnd = tools;
    ti.uId = 3;
    // Given before activation, so that the tip first appears at 300, 200. While it shows, the same
    // message moves it.
    SendMessage(t, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 200));
    SendMessage(t, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    EXPECT_TRUE(IsWindowVisible(t));
    EXPECT_EQ(windowRect(t).left, 300);
    EXPECT_EQ(windowRect(t).top, 200);
    SendMessage(t, TTM_TRACKPOSITION, 0, MAKELPARAM(320, 250));
    EXPECT_EQ(windowRect(t).left, 320);
    EXPECT_EQ(windowRect(t).top, 250);
    // Pointer moves and time do not end a tracked tip.
    scr.script().move(tools, POINT{5, 5}).advance(10000);
    scr.run();
    EXPECT_TRUE(IsWindowVisible(t));
    SendMessage(t, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    EXPECT_FALSE(IsWindowVisible(t));
    DestroyWindow(t);
}

TEST_F(ToolTip, HitTestAndToolInfoAnswerForTheToolUnderThePoint) {
    HWND t = tip();
    ASSERT_TRUE(add(t, tools, 4, RECT{10, 10, 60, 40}, "four"));
    TTHITTESTINFO hi;
    hi.hwnd = tools;
    hi.pt = POINT{30, 30};
    hi.ti.cbSize = TTTOOLINFO_V2_SIZE;
    EXPECT_TRUE(SendMessage(t, TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    EXPECT_EQ(hi.ti.uId, 4u);
    // x = 60 is the rectangle's right edge, which no longer belongs to the tool, although y = 30
    // does.
    hi.pt = POINT{60, 30};
    EXPECT_FALSE(SendMessage(t, TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    TOOLINFO ti;
    ti.cbSize = TTTOOLINFO_V1_SIZE;
    ti.hwnd = tools;
    ti.uId = 4;
    ti.rect = RECT{0, 0, 5, 5};
    SendMessage(t, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
    // Cleared so that the 5 read back has to come from the control and not from the value sent.
    ti.rect = RECT{};
    EXPECT_TRUE(SendMessage(t, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(ti.rect.right, 5);
    // Deleting a subclassing tool's window leaves the tip working.
    HWND other = make("TipHost", 0, RECT{0, 0, 50, 50}, 51);
    ASSERT_TRUE(add(t, other, 5, RECT{0, 0, 50, 50}, "five"));
    DestroyWindow(other);
    // The point 2, 2 lies in the new rectangle and outside the old one, which started at 10, 10. A
    // tip for tool 4 therefore also proves that hovering uses the changed rectangle.
    scr.script().move(tools, POINT{2, 2}).advance(600);
    scr.run();
    EXPECT_EQ(current(t), 4);
    DestroyWindow(t);
}

TEST_F(ToolTip, CustomDrawLetsTheToolsWindowColourOrDrawTheText) {
    const COLORREF green = RGB(10, 160, 30);
    struct Case {
        const char* name;
        LRESULT answer;
        bool recolour;
        std::vector<DWORD> stages;
        bool textDrawn;
    };
    // CDDS_POSTPAINT arrives just when the first answer asks for it. CDRF_SKIPDEFAULT leaves the
    // text to the window, and as the handler draws nothing, no text pixels may appear.
    const Case cases[] = {
        {"as usual", CDRF_DODEFAULT, false, {CDDS_PREPAINT}, true},
        {"told after", CDRF_NOTIFYPOSTPAINT, false, {CDDS_PREPAINT, CDDS_POSTPAINT}, true},
        {"another colour", CDRF_DODEFAULT, true, {CDDS_PREPAINT}, true},
        {"drawn by the window", CDRF_SKIPDEFAULT, false, {CDDS_PREPAINT}, false},
    };
    for (const Case& c : cases) {
        HWND t = tip();
        ASSERT_TRUE(add(t, tools, 1, RECT{10, 10, 60, 40}, "Some tip text"));
        std::vector<DWORD> stages;
        RECT box{};
        // The handler keeps references to this round's locals and notes the text's box for the
        // pixel count below.
        record.customDraw = [&](NMTTCUSTOMDRAW& cd) -> LRESULT {
            stages.push_back(cd.nmcd.dwDrawStage);
            box = cd.nmcd.rc;
            if (c.recolour)
                SetTextColor(cd.nmcd.hdc, green);
            return c.answer;
        };
        scr.script().move(tools, POINT{20, 20}).advance(500);
        scr.run();
        ASSERT_TRUE(IsWindowVisible(t)) << c.name;
        // Forces any pending paint now, while the handler is still set. It is then removed before
        // the locals it refers to go out of scope.
        UpdateWindow(t);
        record.customDraw = nullptr;
        EXPECT_EQ(stages, c.stages) << c.name;
        EXPECT_GT(box.right - box.left, 20) << c.name << ": the text's box";
        const PixelBuffer p = uitest::Screen::snapshot(t);
        int usual = 0, recoloured = 0;
        const std::uint32_t ink = GetSysColor(COLOR_INFOTEXT);
        // A COLORREF holds red in its low byte and a pixel holds blue there, so the two are
        // swapped. RGB(10, 160, 30) is 0x1EA00A as a COLORREF and 0x0AA01E as a pixel, the
        // constant used below.
        const std::uint32_t inkPixel = ((ink & 0xFF) << 16) | (ink & 0xFF00) | ((ink >> 16) & 0xFF);
        // Counting stays inside the text's box, so a border in the same colour cannot pass for
        // text.
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                usual += (p.pixel(x, y) & 0xFFFFFF) == inkPixel;
                recoloured += (p.pixel(x, y) & 0xFFFFFF) == 0x0AA01Eu;
            }
        // Text in either colour counts as drawn; the next check tells which colour it was.
        EXPECT_EQ(usual + recoloured > 0, c.textDrawn) << c.name;
        EXPECT_EQ(recoloured > 0, c.recolour) << c.name;
        DestroyWindow(t);
    }
}

TEST_F(ToolTip, ATitleIconWidensTheTipAndDrawsBesideTheTitle) {
    struct Case {
        const char* name;
        WPARAM icon;
        int extra;        // the width the icon adds
        COLORREF colour;  // a colour only the icon has
    };
    const Case cases[] = {
        {"error", TTI_ERROR, 20, RGB(200, 30, 30)},
        {"warning", TTI_WARNING, 20, RGB(230, 170, 0)},
        {"large information", TTI_INFO_LARGE, 36, RGB(0, 90, 200)},
    };
    // Shows a titled tip with the given icon, counts the pixels in the icon's colour and returns
    // the tip's width.
    auto widthWith = [&](WPARAM icon, COLORREF colour, int* found) {
        HWND t = tip();
        add(t, tools, 1, RECT{10, 10, 60, 40}, "Text");
        SendMessage(t, TTM_SETTITLE, icon, reinterpret_cast<LPARAM>("Title"));
        scr.script().move(tools, POINT{20, 20}).advance(500);
        scr.run();
        UpdateWindow(t);
        RECT r{};
        GetWindowRect(t, &r);
        const PixelBuffer p = uitest::Screen::snapshot(t);
        // Swaps red and blue to match the pixel layout: RGB(0, 90, 200) is looked for as 0x005AC8.
        const std::uint32_t want = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
        *found = 0;
        for (int y = 0; y < r.bottom - r.top; ++y)
            for (int x = 0; x < r.right - r.left; ++x)
                *found += (p.pixel(x, y) & 0xFFFFFF) == want;
        DestroyWindow(t);
        // Takes the pointer out of the tool's area and lets time pass, so that the next call's
        // move to 20, 20 enters the tool anew and starts the full delay.
        scr.script().move(tools, POINT{390, 290}).advance(1000);
        scr.run();
        return r.right - r.left;
    };
    int none = 0;
    // The reference tip has the same title and text but no icon, so a difference in width comes
    // from the icon alone. Finding none of the error icon's colour shows that the text and frame
    // do not contain it.
    const int plain = widthWith(TTI_NONE, RGB(200, 30, 30), &none);
    EXPECT_EQ(none, 0);
    for (const Case& c : cases) {
        int found = 0;
        EXPECT_EQ(widthWith(c.icon, c.colour, &found), plain + c.extra) << c.name;
        EXPECT_GT(found, 20) << c.name;
    }
}

}  // namespace

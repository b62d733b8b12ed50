// What the default window procedure does with what applications pass on.
#include "TestWindows.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/window/ScrollBars.h"

using namespace win;
using wt::make;
using Names = std::vector<std::string>;

// Fixture with a top-level frame and a child view that has the focus. The handler answers only the
// frame's menu requests, which it records; for other messages it returns nullopt, so what the
// tests observe comes from the default processing.
class DefaultProcedure : public wt::WindowTest {
protected:
    HWND frame = nullptr;
    HWND view = nullptr;
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    std::vector<std::pair<HWND, LPARAM>> menus;

    void SetUp() override {
        frame = make("Plain", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 500, 400});
        view = make("Plain", "view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, frame);
        scr.log().name(frame, "frame");
        scr.log().name(view, "view");
        wt::handler() = [this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
            // The system uses the low four bits of the WM_SYSCOMMAND parameter itself, so they are
            // masked off before the command is compared.
            if (h == frame && m == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_KEYMENU) {
                commands.emplace_back(wp, lp);
                return 0;
            }
            if (h == frame && m == WM_CONTEXTMENU) {
                menus.emplace_back(reinterpret_cast<HWND>(wp), lp);
                return 0;
            }
            return std::nullopt;
        };
        // Keys go to the child, so a menu request has to find its way up to the frame.
        SetFocus(view);
        scr.run();
        // Drops the messages of creation and activation, so the tests compare only their own.
        scr.log().clear();
    }
};

TEST_F(DefaultProcedure, AltAloneOrAltWithALetterAsksTheTopLevelForItsMenu) {
    scr.script().key(VK_MENU);
    scr.run();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (std::pair<WPARAM, LPARAM>{SC_KEYMENU, 0}));
    commands.clear();
    // The letter arrives in lower case as the second parameter, whereas Alt alone gives 0.
    scr.script().keyDown(VK_MENU).key('F').keyUp(VK_MENU);
    scr.run();
    ASSERT_EQ(commands.size(), 1u) << "Alt released after another key is not a menu request";
    EXPECT_EQ(commands[0], (std::pair<WPARAM, LPARAM>{SC_KEYMENU, 'f'}));
}

TEST_F(DefaultProcedure, ARightClickAsksForAContextMenuThatTravelsToTheParent) {
    scr.script().move(view, POINT{30, 40}).down(1).up(1);
    scr.run();
    ASSERT_EQ(menus.size(), 1u);
    // The first parameter still names the view that was clicked, although the frame receives the
    // message.
    EXPECT_EQ(menus[0].first, view);
    // The click is given in client coordinates but the message carries screen coordinates, so the
    // point is converted before the comparison.
    POINT screen{30, 40};
    ClientToScreen(view, &screen);
    EXPECT_EQ(menus[0].second, MAKELPARAM(screen.x, screen.y));
    const Names order{"view:WM_RBUTTONUP", "view:WM_CONTEXTMENU", "frame:WM_CONTEXTMENU"};
    EXPECT_EQ(scr.log().only({WM_RBUTTONUP, WM_CONTEXTMENU}).labelled(), order);
}

TEST_F(DefaultProcedure, DraggingTheCaptionMovesTheWindowInAModalLoop) {
    RECT before;
    GetWindowRect(frame, &before);
    // The frame's top is at 100, so y = 110 lies in its caption. From (200, 110) to (260, 170) the
    // pointer travels 60 pixels each way, and so must the window.
    scr.script().moveTo(POINT{200, 110}).down().moveTo(POINT{230, 150}).moveTo(POINT{260, 170}).up();
    scr.run();
    RECT after;
    GetWindowRect(frame, &after);
    EXPECT_EQ(after, offsetRect(before, 60, 60));
    // The two pointer moves give one WM_MOVING each, and capture is released before the loop
    // reports its end.
    const Names order{"frame:WM_NCLBUTTONDOWN", "frame:WM_SYSCOMMAND",     "frame:WM_ENTERSIZEMOVE", "frame:WM_MOVING",
                      "frame:WM_MOVING",        "frame:WM_CAPTURECHANGED", "frame:WM_EXITSIZEMOVE"};
    EXPECT_EQ(
        scr.log()
            .only({WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING, WM_CAPTURECHANGED, WM_EXITSIZEMOVE})
            .labelled(),
        order)
        << scr.log().text();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DefaultProcedure, SizingFromABorderKeepsTheMinimumAndEscapePutsItBack) {
    // Replaces the fixture's handler, so menu requests are not recorded in this test.
    wt::handler() = [](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_GETMINMAXINFO)
            reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = POINT{150, 100};
        return std::nullopt;
    };
    // The right border of a thick frame is 4 pixels wide.
    scr.script().moveTo(POINT{498, 250}).down().moveTo(POINT{198, 250}).up();
    scr.run();
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ(r, (RECT{100, 100, 250, 400})) << "no narrower than the minimum";
    // The border has moved to 250, so the second drag starts at 248. Esc comes before the button
    // is released, while the size is still being changed.
    scr.script().moveTo(POINT{248, 250}).down().moveTo(POINT{348, 250}).keyDown(VK_ESCAPE).keyUp(VK_ESCAPE).up();
    scr.run();
    GetWindowRect(frame, &r);
    EXPECT_EQ(r, (RECT{100, 100, 250, 400})) << "Esc cancels the size";
}

TEST_F(DefaultProcedure, AnUnansweredColourRequestGetsTheSystemBrushOfItsKind) {
    struct Case {
        UINT message;
        HBRUSH brush;
    };
    const Case cases[] = {
        {0x0132, GetSysColorBrush(COLOR_3DFACE)},  // message box
        {0x0133, GetSysColorBrush(COLOR_WINDOW)},  // edit
        {0x0134, GetSysColorBrush(COLOR_WINDOW)},  // list box
        {0x0135, GetSysColorBrush(COLOR_3DFACE)},  // button
        {0x0136, GetSysColorBrush(COLOR_3DFACE)},  // dialog
        {0x0137, defaultScrollTrackBrush()},       // scroll bar
        {0x0138, GetSysColorBrush(COLOR_3DFACE)},  // static
    };
    HDC dc = GetDC(view);
    for (const Case& c : cases) {
        // Sent the way a control asks its parent: the device context first, then the control's
        // window.
        EXPECT_EQ(reinterpret_cast<HBRUSH>(
                      SendMessage(frame, c.message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(view))),
                  c.brush)
            << std::hex << c.message;
        // Without this, a missing system brush would go unnoticed, since null would equal an
        // unanswered null result.
        EXPECT_NE(c.brush, nullptr);
    }
    ReleaseDC(view, dc);
}

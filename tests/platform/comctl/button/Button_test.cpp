// The BUTTON control: dialog codes of every kind, clicks by BM_CLICK, the
// mouse and Space, automatic checks and radio groups, owner drawing while
// pressed, and the default frame moved by BM_SETSTYLE.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/scrollbar/ScrollBarMessages.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/ImageResources.h"
#include "platform/window/Keyboard.h"
#include "platform/window/PixelBuffer.h"

using namespace win;

namespace {

class Button : public ctltest::ControlTest {
protected:
    HWND button(DWORD style, int id = 200, const char* text = "Button", RECT r = RECT{10, 10, 110, 40}) {
        return make("BUTTON", style, r, id, text);
    }
};

TEST_F(Button, EveryKindAnswersItsDialogCode) {
    struct Case {
        const char* cls;
        DWORD style;
        LRESULT code;
    };
    // The code tells a dialog how to treat the control. The two push button kinds say whether they
    // are the default, which lets the dialog move it. A push-like check box still answers as a
    // check box, and a group box answers as a static.
    const Case cases[] = {
        {"BUTTON", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {"BUTTON", BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {"BUTTON", BS_CHECKBOX, DLGC_BUTTON},
        {"BUTTON", BS_AUTOCHECKBOX, DLGC_BUTTON},
        {"BUTTON", BS_3STATE, DLGC_BUTTON},
        {"BUTTON", BS_AUTO3STATE, DLGC_BUTTON},
        {"BUTTON", BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {"BUTTON", BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {"BUTTON", BS_GROUPBOX, DLGC_STATIC},
        {"BUTTON", BS_OWNERDRAW, DLGC_BUTTON},
        {"BUTTON", BS_AUTOCHECKBOX | BS_PUSHLIKE, DLGC_BUTTON},
        {"STATIC", SS_LEFT, DLGC_STATIC},
        {"STATIC", SS_ICON, DLGC_STATIC},
        {"STATIC", SS_ETCHEDHORZ, DLGC_STATIC},
        {"SCROLLBAR", SBS_VERT, 0},
    };
    for (const Case& c : cases) {
        HWND h = make(c.cls, c.style, RECT{10, 10, 100, 40}, 200, "x");
        EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), c.code) << c.cls << " style " << c.style;
        DestroyWindow(h);
    }
}

TEST_F(Button, BmClickSendsOneClickAndAdvancesTheAutomaticCheck) {
    struct Case {
        const char* name;
        DWORD style;
        std::vector<LRESULT> checks;  // after each of three clicks
    };
    // A plain check box leaves its check to the owner, so clicks do not change it. The 3-state
    // kind runs from 0 through 1 and 2 back to 0, and a radio that is already chosen stays chosen.
    const Case cases[] = {
        {"push button", BS_PUSHBUTTON, {0, 0, 0}},           {"check box", BS_CHECKBOX, {0, 0, 0}},
        {"automatic check box", BS_AUTOCHECKBOX, {1, 0, 1}}, {"automatic 3-state", BS_AUTO3STATE, {1, 2, 0}},
        {"automatic radio", BS_AUTORADIOBUTTON, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        // WS_GROUP makes the button start a group of its own.
        HWND h = button(c.style | WS_GROUP);
        for (std::size_t i = 0; i < c.checks.size(); ++i) {
            parent.commands.clear();
            SendMessage(h, BM_CLICK, 0, 0);
            EXPECT_EQ(parent.count(BN_CLICKED), 1) << c.name << " click " << i;
            EXPECT_EQ(parent.commands.front().from, h) << c.name;
            EXPECT_EQ(SendMessage(h, BM_GETCHECK, 0, 0), c.checks[i]) << c.name << " click " << i;
        }
        EXPECT_EQ(SendMessage(h, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << c.name << " is released";
        DestroyWindow(h);
    }
    // A disabled button does not click.
    HWND off = button(BS_AUTOCHECKBOX | WS_DISABLED);
    parent.commands.clear();
    SendMessage(off, BM_CLICK, 0, 0);
    EXPECT_TRUE(parent.commands.empty());
    EXPECT_EQ(SendMessage(off, BM_GETCHECK, 0, 0), 0);
}

TEST_F(Button, AnAutomaticRadioUnchecksOnlyTheOthersOfItsGroup) {
    // A group runs from a control with WS_GROUP up to the next one that has it, in creation order:
    // a, b and c here, with the fourth button starting the next.
    HWND a = button(BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 201, "a", RECT{10, 10, 100, 30});
    HWND b = button(BS_AUTORADIOBUTTON, 202, "b", RECT{10, 30, 100, 50});
    HWND c = button(BS_AUTORADIOBUTTON, 203, "c", RECT{10, 50, 100, 70});
    HWND other = button(BS_AUTORADIOBUTTON | WS_GROUP, 204, "d", RECT{10, 70, 100, 90});
    SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    scr.script().click(c, POINT{5, 5});
    scr.run();
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1) << "the next group keeps its choice";
    EXPECT_EQ(GetFocus(), c);
    // Reached by the keyboard, an unchecked automatic radio is chosen.
    parent.commands.clear();
    SetFocus(b);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 0);
    // Being chosen by focus notifies the parent just as a click does.
    EXPECT_EQ(parent.count(BN_CLICKED), 1);
}

TEST_F(Button, MouseAndSpaceClickOnReleaseOverTheButtonOnly) {
    HWND h = button(BS_PUSHBUTTON | WS_TABSTOP, 210);
    struct Case {
        const char* name;
        std::function<void()> steps;
        int clicks;
    };
    // Points are relative to the button, which is 100 wide, so x = 300 lies outside it. The
    // release decides: leaving and coming back still clicks, two key-downs of Space with one
    // key-up make one click, and losing the focus cancels the press.
    const Case cases[] = {
        {"press and release",
         [&] {
             scr.script().move(h, POINT{20, 10}).down().up();
         },
         1},
        {"released outside",
         [&] {
             scr.script().move(h, POINT{20, 10}).down().move(h, POINT{300, 10}).up();
         },
         0},
        {"back inside before release",
         [&] {
             scr.script().move(h, POINT{20, 10}).down().move(h, POINT{300, 10}).move(h, POINT{30, 12}).up();
         },
         1},
        {"space", [&] { scr.script().call([&] { SetFocus(h); }).keyDown(VK_SPACE).keyUp(VK_SPACE); }, 1},
        {"space repeated",
         [&] { scr.script().call([&] { SetFocus(h); }).keyDown(VK_SPACE).keyDown(VK_SPACE).keyUp(VK_SPACE); }, 1},
        {"space then the focus leaves",
         [&] {
             scr.script().call([&] { SetFocus(h); }).keyDown(VK_SPACE).call([&] { SetFocus(frame); }).keyUp(VK_SPACE);
         },
         0},
    };
    // The cases share one button, so a press left behind by one would spoil the next.
    for (const Case& c : cases) {
        parent.commands.clear();
        c.steps();
        scr.run();
        EXPECT_EQ(parent.count(BN_CLICKED), c.clicks) << c.name;
        EXPECT_EQ(SendMessage(h, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << c.name;
    }
    // The keyboard's use shows the focus cues.
    EXPECT_EQ(SendMessage(h, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS, 0);
}

TEST_F(Button, AnOwnerDrawnButtonIsDrawnSelectedWhilePressed) {
    HWND h = button(BS_OWNERDRAW, 220);
    scr.run();
    std::vector<bool> selected;
    // Turns the draw requests since the last call into entries of selected, checking the control
    // type and item on the way. Emptying the record keeps one step's drawings out of the next
    // sample.
    auto mark = [&] {
        for (const ctltest::Drawn& d : parent.drawn) {
            EXPECT_EQ(d.ctlType, ODT_BUTTON);
            EXPECT_EQ(d.itemID, 0u);
            selected.push_back((d.state & ODS_SELECTED) != 0);
        }
        parent.drawn.clear();
    };
    mark();
    ASSERT_FALSE(selected.empty()) << "drawn when shown";
    EXPECT_FALSE(selected.back());
    selected.clear();
    // Sampling after the press and again after the release puts the pressed drawing first in the
    // list and the released one last.
    scr.script().move(h, POINT{20, 10}).down().call(mark).up().call(mark);
    scr.run();
    ASSERT_GE(selected.size(), 2u);
    EXPECT_TRUE(selected.front()) << "pressed";
    EXPECT_FALSE(selected.back()) << "released";
    EXPECT_EQ(parent.count(BN_CLICKED), 1);
    // BM_SETSTATE draws it selected too, with ODA_SELECT.
    SendMessage(h, BM_SETSTATE, TRUE, 0);
    scr.run();
    ASSERT_FALSE(parent.drawn.empty());
    EXPECT_NE(parent.drawn.back().state & ODS_SELECTED, 0u);
    EXPECT_EQ(parent.drawn.back().action, ODA_SELECT);
    // BM_SETSTATE brings no release with it, so the button stays pushed.
    EXPECT_EQ(SendMessage(h, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
}

TEST_F(Button, TheDefaultFrameFollowsBmSetStyle) {
    HWND ok = button(BS_DEFPUSHBUTTON, 1, "OK", RECT{10, 10, 90, 33});
    HWND cancel = button(BS_PUSHBUTTON, 2, "Cancel", RECT{100, 10, 180, 33});
    scr.run();
    // The system colour is first turned into the snapshot's pixel layout. The mask drops the top
    // byte on both sides, which leaves red, green and blue to compare.
    const std::uint32_t frameColor = pixelFromColor(GetSysColor(COLOR_WINDOWFRAME)) & 0xFFFFFF;
    // The default frame reaches the outermost pixel, so this one pixel tells the two buttons
    // apart.
    auto corner = [](HWND h) { return uitest::Screen::snapshot(h).pixel(0, 0) & 0xFFFFFF; };
    EXPECT_EQ(corner(ok), frameColor);
    EXPECT_NE(corner(cancel), frameColor);
    // Both buttons are changed, because making one the default does not take it from the other.
    // The wParam holds the new kind, and TRUE asks for a redraw.
    SendMessage(ok, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendMessage(cancel, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    scr.run();
    EXPECT_NE(corner(ok), frameColor);
    EXPECT_EQ(corner(cancel), frameColor);
    EXPECT_EQ(SendMessage(cancel, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(ok, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

TEST_F(Button, AParentThatDestroysTheButtonInItsClickEndsTheButtonsWorkSafely) {
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND)> act;
    };
    // Three routes lead to BN_CLICKED: a direct message, the mouse and the keyboard.
    const Case cases[] = {
        {"BM_CLICK on a check box", BS_AUTOCHECKBOX, [](HWND h) { SendMessage(h, BM_CLICK, 0, 0); }},
        {"mouse on a radio", BS_AUTORADIOBUTTON,
         [this](HWND h) {
             scr.script().move(h, POINT{5, 5}).down().up();
             scr.run();
         }},
        {"space on a push button", BS_PUSHBUTTON,
         [this](HWND h) {
             scr.script().call([h] { SetFocus(h); }).keyDown(VK_SPACE).keyUp(VK_SPACE);
             scr.run();
         }},
    };
    for (const Case& c : cases) {
        HWND h = button(c.style | WS_GROUP);
        // The hook destroys the button while its own BN_CLICKED is still being sent, so the
        // button's code returns to find its window gone and must not use it again.
        parent.hook = [h](UINT m, WPARAM w, LPARAM) {
            if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED)
                DestroyWindow(h);
        };
        c.act(h);
        EXPECT_FALSE(IsWindow(h)) << c.name;
        // A mouse press takes the capture, which must not stay with a window that is gone.
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        parent.hook = nullptr;
    }
}

TEST_F(Button, TheFocusRectangleShowsOnlyAfterTheKeyboardIsUsed) {
    // Set on the parent before the button is created, so that the button starts with its focus
    // cues hidden. The low word is the action, the high word the flag it acts on.
    SendMessage(frame, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    HWND h = button(BS_PUSHBUTTON | WS_TABSTOP, 230, "", RECT{10, 10, 90, 40});
    SetFocus(h);
    scr.run();
    ASSERT_NE(SendMessage(h, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS, 0);
    const PixelBuffer before = uitest::Screen::snapshot(h);
    // Shift counts as keyboard use but does not press the button, so the focus ring is all that
    // should change.
    scr.script().key(VK_SHIFT);
    scr.run();
    const PixelBuffer after = uitest::Screen::snapshot(h);
    // Only the dotted ring 3 pixels inside the edge changed.
    int changed = 0, elsewhere = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) == after.pixel(x, y))
                continue;
            // On this 80 by 30 button the ring is columns 3 and 76 and rows 3 and 26, 192 pixels
            // in full. It is dotted, so the check below asks for more than 20 changes and not for
            // the full number.
            const bool ring = ((x == 3 || x == before.width() - 4) && y >= 3 && y <= before.height() - 4) ||
                              ((y == 3 || y == before.height() - 4) && x >= 3 && x <= before.width() - 4);
            ++(ring ? changed : elsewhere);
        }
    EXPECT_GT(changed, 20);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(Button, AnIconButtonDrawsItsImageCentred) {
    // Zero bits in the AND mask make the pixels opaque, so the whole 16 by 16 square shows the
    // colour.
    std::vector<BYTE> andBits(16 * 16 / 8, 0x00), xorBits(16 * 16 * 4, 0);
    for (std::size_t i = 0; i < xorBits.size(); i += 4) {
        xorBits[i] = 0x20;      // blue
        xorBits[i + 1] = 0xC0;  // green
        xorBits[i + 2] = 0x10;  // red
    }
    HICON icon = CreateIcon(nullptr, 16, 16, 1, 32, andBits.data(), xorBits.data());
    ASSERT_NE(icon, nullptr);
    HWND h = button(BS_PUSHBUTTON | BS_ICON, 240, "", RECT{10, 10, 90, 50});
    EXPECT_EQ(SendMessage(h, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(SendMessage(h, BM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(icon));
    scr.run();
    const PixelBuffer p = uitest::Screen::snapshot(h);
    // Centred in 80 by 40, the image covers x from 32 to 47 and y from 12 to 27, so (40, 20) is
    // inside and (10, 20) is left of it. The bytes 0x20, 0xC0, 0x10 read as 0x10C020 in a pixel.
    EXPECT_EQ(p.pixel(40, 20) & 0xFFFFFF, 0x10C020u);
    EXPECT_NE(p.pixel(10, 20) & 0xFFFFFF, 0x10C020u);
    // The button still refers to the icon, so it goes first.
    DestroyWindow(h);
    DestroyIcon(icon);
}

}  // namespace

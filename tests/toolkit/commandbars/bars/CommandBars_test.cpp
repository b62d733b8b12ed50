/*
 * Drives a command bar collection through a small site window and checks what it does with keys,
 * frame messages, tips, popups and layout changes. Most tests build a fresh frame, give it a
 * message or call directly, and read back the return value, the commands the site logged and the
 * tracking state of the bars. Menu tests instead queue steps in the screen's script, because the
 * tracking call holds its caller until the menu closes. The mouse manager, keyboard state, system
 * cue setting and beep handler outlive a frame, so tests that change them put them back before
 * they end.
 */
#include "toolkit/commandbars/bars/CommandBars.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/controls/Edit.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/keys/KeyboardTip.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace command_bars_test {

using namespace win;
using namespace VNT;

namespace {

// Bit 29 of a key message's lParam is the context code: set, it says that Alt was down when the
// key was pressed.
constexpr LPARAM kAlt = 1 << 29;
constexpr UINT kCommandHelp = 0x0365;

// A plain function pointer carries no context, so the count has to be global. A test sets it to
// zero before it sends its keys.
int g_beeps = 0;
void countBeep(UINT) { ++g_beeps; }

// A site that also logs the help requests it gets.
class HelpSite : public bartest::Site {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only lParam is kept, since it carries the help context that the tests compare. The
        // message is answered here and goes no further.
        if (message == kCommandHelp) {
            help.push_back(lParam);
            return 0;
        }
        return bartest::Site::WindowProc(message, wParam, lParam);
    }
    std::vector<LPARAM> help;
};

// A frame whose command bars have a plain tool bar as menu bar.
struct Frame {
    // Members are destroyed in reverse order, so the bars go before the site they point to, and
    // the site's window goes before the screen. Reordering these fields would leave the bars with
    // a dead site while they shut down.
    uitest::Screen screen;
    HelpSite site;
    CSTKCommandBars bars;
    CSTKToolBar* menu = nullptr;

    // The site's window has to exist first, because the menu bar is created as its child and the
    // bars are attached to it.
    Frame() {
        site.make(RECT{0, 0, 600, 400});
        bars.SetSite(&site);
        bars.EnableDocking();
        menu = new CSTKToolBar;
        menu->SetPosition(stkBarTop);
        menu->CreateBar(&site, RECT{0, 0, 600, 30});
        // This also enters the bar in the collection, so a frame starts with a bar count of one
        // and this struct never deletes the bar itself.
        bars.SetMenuBar(menu);
    }
    // The mouse manager is shared by the whole process. This body runs before the members are
    // destroyed, so tracking ends while the tracked bars still exist, and the next test starts
    // with nothing tracked.
    ~Frame() { CSTKMouseManager::Instance().SendTrackLostAll(); }

    // Buttons with the captions and ids from 100, laid out.
    static void fill(CSTKCommandBar* bar, const std::vector<std::string>& captions) {
        // The button at index i gets id 100 + i, which is how the tests tie a selected index to a
        // logged command: index 1 runs 101. Each call starts again from 100, so two filled bars
        // share ids.
        int id = 100;
        for (const std::string& caption : captions)
            bar->GetControls()->Add(stkControlButton, id++)->SetCaption(caption.c_str());
        // The width is far beyond what these short rows need, so nothing wraps. The commit flag
        // makes the layout store the rectangles it works out, which the tip positions are later
        // measured from.
        bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
    }
    // Hands the message straight to the bars without a message loop. TRUE means that the bars used
    // it up, FALSE that it would go on to normal dispatch.
    BOOL pre(UINT message, WPARAM wParam, LPARAM lParam) {
        MSG msg{site.GetSafeHwnd(), message, wParam, lParam, 0, {0, 0}};
        return bars.PreTranslateFrameMessage(&msg);
    }
    // The texts come in tip order, so an index in this list is also the index to give
    // GetKeyboardTip.
    std::vector<std::string> tipTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < bars.GetKeyboardTipCount(); ++i)
            texts.push_back(bars.GetKeyboardTip(i)->GetTipText().GetString());
        return texts;
    }
};

}  // namespace

TEST(CommandBarsMnemonics, AltWithAKeySelectsTheMatchAndRunsItOnlyWhenItIsTheOnlyOne) {
    struct Case {
        const char* name;
        int barType;
        std::vector<std::string> captions;
        BOOL handled;
        int selected;
        std::vector<int> commands;
    };
    // A letter marked with an ampersand beats a bare first letter. In the third row Fb, &Fa and Fc
    // all start with F, yet only index 1 is marked, so it counts as the single match and 101 runs.
    // In the first row two marks match, so index 0 is merely selected and no command is sent. Bare
    // first letters count in the menu bar type but not in an idle tool bar.
    const Case cases[] = {
        {"two explicit", stkBarTypeNormal, {"&Fa", "&Fb"}, TRUE, 0, {}},
        {"implicit then explicit", stkBarTypeNormal, {"Fb", "&Fa"}, TRUE, 1, {101}},
        {"explicit among first letters", stkBarTypeNormal, {"Fb", "&Fa", "Fc"}, TRUE, 1, {101}},
        {"implicit in the menu bar type", stkBarTypeMenuBar, {"&Open", "File"}, TRUE, 1, {101}},
        {"two implicit in the menu bar type", stkBarTypeMenuBar, {"File", "Format"}, TRUE, 0, {}},
        {"implicit in an idle tool bar", stkBarTypeNormal, {"&Open", "File"}, FALSE, -1, {}},
        {"no match", stkBarTypeNormal, {"&Open", "&Save"}, FALSE, -1, {}},
    };
    for (const Case& c : cases) {
        // A frame per row keeps the selection, tracking and command log of one row out of the
        // next.
        Frame f;
        f.menu->SetType(c.barType);
        Frame::fill(f.menu, c.captions);
        EXPECT_EQ(f.pre(WM_SYSKEYDOWN, 'F', kAlt), c.handled) << c.name;
        EXPECT_EQ(f.menu->GetSelected(), c.selected) << c.name;
        EXPECT_EQ(f.site.commands, c.commands) << c.name;
        // A handled key without a command means that several controls matched. The bar then has to
        // stay tracked so that further keys can settle the choice.
        if (c.handled && c.commands.empty()) {
            EXPECT_NE(f.menu->GetTrackingMode(), 0) << c.name;
            EXPECT_EQ(f.bars.GetKeyboardTipsLevel(), 1) << c.name;
        }
    }
}

TEST(CommandBarsMnemonics, TheSearchRespectsTheKeyboardCueOptionsAndDisabledControls) {
    struct Case {
        const char* name;
        int cuesUse;
        bool disableFirst;
        bool shift;
        BOOL ignoreShift;
        int selected;
    };
    // The captions are &Fa, &Open and &Fb, so F matches indexes 0 and 2. The plain row selects the
    // first of them. With index 0 disabled only index 2 is left, and -1 means that the search did
    // not select anything.
    const Case cases[] = {
        {"plain", kCuesSearchAllBars, false, false, FALSE, 0},
        {"never open", kCuesNeverOpen, false, false, FALSE, -1},
        {"disabled skipped", kCuesSearchAllBars, true, false, FALSE, 2},
        {"shift ignored", kCuesSearchAllBars, false, true, TRUE, -1},
        {"shift allowed", kCuesSearchAllBars, false, true, FALSE, 0},
    };
    for (const Case& c : cases) {
        Frame f;
        f.bars.GetOptions().keyboardCuesUse = c.cuesUse;
        f.bars.SetIgnoreShiftMenuKey(c.ignoreShift);
        Frame::fill(f.menu, {"&Fa", "&Open", "&Fb"});
        if (c.disableFirst)
            f.menu->GetControl(0)->SetEnabled(FALSE);
        // Shift is taken from the thread's keyboard state and not from the message, so the table
        // must be in place before the key is sent. The high bit, 0x80, marks a key as down.
        BYTE keys[256] = {};
        if (c.shift)
            keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        f.pre(WM_SYSKEYDOWN, 'F', kAlt);
        EXPECT_EQ(f.menu->GetSelected(), c.selected) << c.name;
        // The keyboard state outlasts the frame. Without this reset a held Shift would leak into
        // the next row and into later tests.
        BYTE none[256] = {};
        SetKeyboardState(none);
    }
}

TEST(CommandBarsMnemonics, WithTheAllBarsOptionTheSearchGoesOnInTheNextVisibleBar) {
    Frame f;
    // No caption here answers to F, which is what pushes the search on to the next bar.
    Frame::fill(f.menu, {"&Open", "&Save"});
    CSTKToolBar* tools = f.bars.AddToolBar("Tools", 10);
    ASSERT_NE(tools, nullptr);
    Frame::fill(tools, {"&Find"});
    EXPECT_TRUE(f.pre(WM_SYSKEYDOWN, 'F', kAlt));
    EXPECT_EQ(tools->GetSelected(), 0);
    // Both bars number their buttons from 100, so the id alone does not tell &Find from &Open. The
    // selection checked in the tool bar is what shows which of them ran.
    EXPECT_EQ(f.site.commands, std::vector<int>{100});
    // Without it only the menu bar is searched.
    f.site.commands.clear();
    // Zero clears the option flags, including the one that lets the search leave the menu bar.
    f.bars.GetOptions().keyboardCuesUse = 0;
    // Ends whatever tracking the first key started, so the second key meets idle bars as the first
    // one did.
    CSTKMouseManager::Instance().SendTrackLostAll();
    EXPECT_FALSE(f.pre(WM_SYSKEYDOWN, 'F', kAlt));
    EXPECT_TRUE(f.site.commands.empty());
}

TEST(CommandBarsCues, AltShowsTheCuesOnlyWithTheToggleAndAKeyReleaseHidesThem) {
    Frame f;
    Frame::fill(f.menu, {"&File"});
    // Cues always shown: Alt changes nothing.
    f.pre(WM_SYSKEYDOWN, VK_MENU, kAlt);
    // The collection and the single bar keep separate states. While cues are permanently on, the
    // collection answers TRUE and the bar's own flag is left alone; only the toggle mode below
    // switches both.
    EXPECT_TRUE(f.bars.IsKeyboardCuesVisible());
    EXPECT_FALSE(f.menu->IsKeyboardCuesVisible());
    // Cues as the system says, and the system hides them until Alt.
    SystemParametersInfo(SPI_SETKEYBOARDCUES, 0, nullptr, 0);
    f.bars.GetOptions().ShowKeyboardCues(2);
    // Mode 2 follows the system setting, which was just turned off, so the cues start hidden and
    // wait for Alt.
    EXPECT_TRUE(f.bars.IsKeyboardCuesToggle());
    EXPECT_FALSE(f.bars.IsKeyboardCuesVisible());
    // Showing the cues is a side effect. The Alt press itself is not used up and still reaches the
    // frame.
    EXPECT_FALSE(f.pre(WM_SYSKEYDOWN, VK_MENU, kAlt));
    EXPECT_TRUE(f.bars.IsKeyboardCuesVisible());
    EXPECT_TRUE(f.menu->IsKeyboardCuesVisible());
    f.pre(WM_SYSKEYUP, VK_MENU, kAlt);
    EXPECT_FALSE(f.bars.IsKeyboardCuesVisible());
    EXPECT_FALSE(f.menu->IsKeyboardCuesVisible());
    // An open popup keeps them.
    f.pre(WM_SYSKEYDOWN, VK_MENU, kAlt);
    CSTKPopupBar* popup = bartest::makeMenu(&f.bars, 2);
    ASSERT_TRUE(popup->PopupAt(100, 100));
    // The release of a key other than Alt is sent on purpose: with no popup open a key release
    // hides the cues, and here the tracked popup has to prevent that.
    f.pre(WM_KEYUP, 'X', 0);
    EXPECT_TRUE(f.bars.IsKeyboardCuesVisible());
    // Tracking must end before the test gives up its reference, or the mouse manager would be left
    // with a popup that may be gone.
    CSTKMouseManager::Instance().SendTrackLostAll();
    popup->InternalRelease();
    // Never shown.
    f.bars.GetOptions().ShowKeyboardCues(1);
    EXPECT_FALSE(f.bars.IsKeyboardCuesToggle());
    EXPECT_FALSE(f.bars.IsKeyboardCuesVisible());
    // The cue setting belongs to the system and not to the frame, so it is switched on again for
    // the tests that follow. For this call a null pointer means off and a non-null one means on.
    int on = 1;
    SystemParametersInfo(SPI_SETKEYBOARDCUES, 0, &on, 0);
}

TEST(CommandBarsFrame, SystemCommandsClosePopupsExceptTheMenuKey) {
    struct Case {
        WPARAM command;
        BOOL customize;
        bool closes;
    };
    // The menu key must leave popups open, since it is itself a way to work in menus. Customise
    // mode overrides the closing: the same command that closes the popup in the second row leaves
    // it open in the last.
    const Case cases[] = {
        {SC_KEYMENU, FALSE, false},
        {0xF060, FALSE, true},  // SC_CLOSE
        {0, FALSE, true},
        {0xF060, TRUE, false},
    };
    for (const Case& c : cases) {
        Frame f;
        f.bars.SetCustomizeMode(c.customize);
        CSTKPopupBar* popup = bartest::makeMenu(&f.bars, 2);
        ASSERT_TRUE(popup->PopupAt(100, 100));
        // Without this the closing rows would pass even if the popup had never opened.
        ASSERT_NE(popup->GetTrackingMode(), 0);
        LRESULT result = 0;
        // FALSE in each row: closing popups is done on the side, and the frame still has to carry
        // out the system command.
        EXPECT_FALSE(f.bars.OnFrameWndMsg(WM_SYSCOMMAND, c.command, 0, &result));
        // A tracking mode of 0 is how a closed popup shows itself; the popup object lives on
        // because the test still holds a reference.
        EXPECT_EQ(popup->GetTrackingMode() == 0, c.closes) << c.command;
        CSTKMouseManager::Instance().SendTrackLostAll();
        popup->InternalRelease();
    }
}

TEST(CommandBarsFrame, DeactivationClosesPopupsAndHelpGoesToTheSite) {
    Frame f;
    CSTKPopupBar* popup = bartest::makeMenu(&f.bars, 2);
    ASSERT_TRUE(popup->PopupAt(100, 100));
    LRESULT result = 0;
    // wParam tells whether the application gains or loses activation. Gaining it must not disturb
    // an open popup; only the second message, with FALSE, closes it.
    f.bars.OnFrameWndMsg(WM_ACTIVATEAPP, TRUE, 0, &result);
    EXPECT_NE(popup->GetTrackingMode(), 0);
    f.bars.OnFrameWndMsg(WM_ACTIVATEAPP, FALSE, 0, &result);
    EXPECT_EQ(popup->GetTrackingMode(), 0);
    popup->InternalRelease();

    EXPECT_FALSE(f.bars.OnFrameWndMsg(WM_COMMAND, 0xE146, 0, &result));  // no help id
    f.bars.SetHelpId(555);
    EXPECT_TRUE(f.bars.OnFrameWndMsg(WM_COMMAND, 0xE146, 0, &result));
    // The context sent is the help id plus 0x10000, here 65536 + 555 = 66091. The single entry
    // also proves that the call made before an id was set sent nothing to the site.
    EXPECT_EQ(f.site.help, std::vector<LPARAM>{0x10000 + 555});
    // The site stays open while the customise dialog is.
    EXPECT_FALSE(f.bars.OnFrameWndMsg(WM_CLOSE, 0, 0, &result));
    // The collection only needs a window to point to, so a plain site can play the dialog.
    bartest::Site dialog;
    dialog.make(RECT{10, 10, 50, 50});
    f.bars.SetCustomizeDialog(&dialog);
    // TRUE swallows the close message, so the default handling that would destroy the frame's
    // window is not reached.
    EXPECT_TRUE(f.bars.OnFrameWndMsg(WM_CLOSE, 0, 0, &result));
    // The dialog is declared after the frame and so is destroyed before it. Clearing the pointer
    // keeps the bars from holding a dead window during their own shutdown.
    f.bars.SetCustomizeDialog(nullptr);
}

// A toolkit edit that copies its own text: the command is its, not the frame's.
class CopyingEdit : public CSTKEdit {
public:
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        // MFC sends state queries for a command through this same function with a different code.
        // Checking for CN_COMMAND counts real executions only and leaves the queries to the base
        // class.
        if (id == 57634 && code == CN_COMMAND) {
            ++copies;
            return TRUE;
        }
        return CSTKEdit::OnCmdMsg(id, code, extra, info);
    }
    int copies = 0;
};

TEST(CommandBarsFrame, AFocusedToolkitEditRunsTheCommandsItHandles) {
    Frame f;
    CopyingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 40, 110, 60}, &f.site, 7));
    LRESULT result = 0;
    // Without the focus the frame keeps the command.
    EXPECT_FALSE(f.bars.OnFrameWndMsg(WM_COMMAND, 57634, 0, &result));
    EXPECT_EQ(edit.copies, 0);
    // The focused window decides the route: the same command that was refused above now goes to
    // the edit first.
    SetFocus(edit.GetSafeHwnd());
    EXPECT_TRUE(f.bars.OnFrameWndMsg(WM_COMMAND, 57634, 0, &result));
    // The result is set along with the TRUE return, so the caller has a value to give back for a
    // message it no longer handles.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(edit.copies, 1);
    // A command the edit does not handle still reaches the frame.
    result = 0;
    EXPECT_FALSE(f.bars.OnFrameWndMsg(WM_COMMAND, 57600, 0, &result));
    // Destroying the window while the object is complete lets its last messages still find the
    // derived class, and takes the focus off it before the frame goes.
    edit.DestroyWindow();
}

TEST(CommandBarsFrame, AcceleratorsRunThroughTheShortcutManagerUnlessDisabled) {
    Frame f;
    // FVIRTKEY alone means a virtual key with no Shift, Ctrl or Alt, which is why no keyboard
    // state has to be set up for it.
    const ACCEL accel{FVIRTKEY, 0x74, 700};
    ASSERT_TRUE(f.bars.GetShortcutManager()->SetAccelerators(&accel, 1));
    EXPECT_TRUE(f.pre(WM_KEYDOWN, 0x74, 0));
    EXPECT_EQ(f.site.commands, std::vector<int>{700});
    // This key is not in the table, so it passes through unused and sends no command.
    EXPECT_FALSE(f.pre(WM_KEYDOWN, 0x75, 0));
    // Preview mode switches the shortcuts off, so the key that ran 700 is now left to the frame.
    // Leaving the mode makes it work again without setting the table anew.
    f.bars.OnSetPreviewMode(TRUE);
    EXPECT_FALSE(f.pre(WM_KEYDOWN, 0x74, 0));
    f.bars.OnSetPreviewMode(FALSE);
    EXPECT_TRUE(f.pre(WM_KEYDOWN, 0x74, 0));
    EXPECT_FALSE(f.pre(WM_MOUSEMOVE, 0, 0));
}

TEST(CommandBarsTips, TipsShowForTheBarWithTheirTextsAndPlaces) {
    Frame f;
    Frame::fill(f.menu, {"&File", "&Format", "Favorites", ""});
    f.menu->GetControl(2)->SetEnabled(FALSE);
    // Off in the options: nothing.
    f.bars.ShowKeyboardTips(f.menu, 1);
    EXPECT_EQ(f.bars.GetKeyboardTipCount(), 0);
    EXPECT_EQ(f.bars.GetKeyboardTipsLevel(), 0);

    f.bars.GetOptions().bShowKeyboardTips = TRUE;
    CSTKToolBar* tools = f.bars.AddToolBar("Tools", 10);
    ASSERT_NE(tools, nullptr);
    f.bars.ShowKeyboardTips(f.menu, 2);
    // File, Format and Favorites share their first letter, so each takes a second one: FI, FO, FA.
    // The button without a caption gets no tip. The T comes from the Tools bar itself, where one
    // letter is enough to tell it apart.
    EXPECT_EQ(f.tipTexts(), (std::vector<std::string>{"FI", "FO", "FA", "T"}));
    // The level is kept for the bar the tips were shown for. The other bar answers 0 even though
    // one of the tips belongs to it.
    EXPECT_EQ(f.bars.GetKeyboardTipsLevel(f.menu), 2);
    EXPECT_EQ(f.bars.GetKeyboardTipsLevel(tools), 0);
    for (int i = 0; i < 4; ++i) {
        CSTKCommandBarKeyboardTip* tip = f.bars.GetKeyboardTip(i);
        ASSERT_TRUE(tip->GetSafeHwnd());
        EXPECT_TRUE(IsWindowVisible(tip->GetSafeHwnd()));
        const RECT r = bartest::windowRect(tip);
        // The window has a minimum size, so a one-letter tip such as T does not shrink to the
        // width of its letter.
        EXPECT_GE(r.right - r.left, 16);
        EXPECT_GE(r.bottom - r.top, 15);
        POINT anchor = tip->GetAnchor();
        // A control's tip stores its anchor in the client coordinates of the bar and has to be
        // converted. A bar's tip has no control and its anchor is in screen coordinates already.
        if (tip->GetControl())
            ClientToScreen(f.menu->GetSafeHwnd(), &anchor);
        EXPECT_EQ(r.left, anchor.x) << i;
        EXPECT_EQ(r.top, anchor.y) << i;
    }
    const RECT file = f.menu->GetControl(0)->GetRect();
    // The anchor is 12 pixels in from the button's left edge and 11 up from its bottom. A button
    // with left 0 and bottom 22 would put it at (12, 11).
    EXPECT_EQ(f.bars.GetKeyboardTip(0)->GetAnchor().x, file.left + 12);
    EXPECT_EQ(f.bars.GetKeyboardTip(0)->GetAnchor().y, file.bottom - 11);
    // The disabled button still gets a tip, but the tip takes over its disabled state, which later
    // decides its colour and whether typing it works.
    EXPECT_FALSE(f.bars.GetKeyboardTip(2)->IsEnabled());
    // The face: a shadow frame round the info background, the text in the
    // info text colour, grey for a disabled owner (opaque either way).
    uitest::Screen::pump();
    // A COLORREF holds red in its lowest byte, the snapshot holds blue there, so the two outer
    // bytes are swapped. 0x00C08040 becomes 0x4080C0.
    const auto rgb = [](COLORREF c) { return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); };
    for (int i : {0, 2}) {
        const PixelBuffer pixels = uitest::Screen::snapshot(f.bars.GetKeyboardTip(i)->GetSafeHwnd());
        // The mask drops the top byte, which is not part of the colour.
        EXPECT_EQ(pixels.pixel(0, 0) & 0xFFFFFF, rgb(GetSysColor(COLOR_3DSHADOW))) << i;
        EXPECT_EQ(pixels.pixel(1, 1) & 0xFFFFFF, rgb(GetSysColor(COLOR_INFOBK))) << i;
        // The darkest pixel inside the frame is the text's.
        int darkest = 3 * 255;
        // Both loops leave out the outermost row and column on each side. The shadow frame lies
        // there and could otherwise be taken for the text.
        for (int y = 1; y + 1 < pixels.height(); ++y)
            for (int x = 1; x + 1 < pixels.width(); ++x) {
                // Brightness is the plain sum of the three channels, from 0 for black to 765 for
                // white.
                const std::uint32_t p = pixels.pixel(x, y);
                darkest = std::min(darkest, int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF));
            }
        // An enabled tip needs nearly black text, a sum under 120 of 765. A disabled one needs a
        // middle grey: 128 in each channel gives 384, which lies between the two limits.
        if (i == 0)
            EXPECT_LT(darkest, 120);
        else
            EXPECT_TRUE(darkest > 300 && darkest < 600) << darkest;
    }
    EXPECT_EQ(f.bars.GetKeyboardTip(3)->GetBar(), tools);
    const RECT toolsRect = bartest::windowRect(tools);
    EXPECT_EQ(bartest::windowRect(f.bars.GetKeyboardTip(3)).left, toolsRect.left);
    // An explicit tip text is kept as given.
    f.menu->GetControl(1)->SetKeyboardTip("X");
    // Showing tips again replaces the old set, so there are four tips and not eight. Only the
    // changed control has a new text; the generated ones come out as before.
    f.bars.ShowKeyboardTips(f.menu, 1);
    EXPECT_EQ(f.tipTexts(), (std::vector<std::string>{"FI", "X", "FA", "T"}));
    f.bars.HideKeyboardTips();
    EXPECT_EQ(f.bars.GetKeyboardTipCount(), 0);
    EXPECT_EQ(f.bars.GetKeyboardTipsBar(), nullptr);
}

TEST(CommandBarsTips, TypingNarrowsTheTipsAndChoosesTheOneItCompletes) {
    const char* names[] = {"first char", "complete", "disabled", "no match", "bar tip"};
    // These arrays run in parallel, one entry per round n. In round 1, F narrows the set and O
    // completes FO, so 101 runs. In round 2, FA is completed but its owner is disabled, which
    // gives a beep and no command. In round 3, no tip starts with Q, so it beeps and the four tips
    // stay.
    const std::vector<UINT> keys[] = {{'F'}, {'F', 'O'}, {'F', 'A'}, {'Q'}, {'T'}};
    const std::vector<int> commands[] = {{}, {101}, {}, {}, {}};
    const int beeps[] = {0, 0, 1, 1, 0};
    const std::vector<std::string> left[] = {{"FI", "FO", "FA"}, {}, {}, {"FI", "FO", "FA", "T"}, {}};
    // The handler is installed for the process, not the frame, and is removed again after the
    // loop.
    STKSetBeepHandler(countBeep);
    for (int n = 0; n < 5; ++n) {
        Frame f;
        Frame::fill(f.menu, {"&File", "&Format", "Favorites"});
        f.menu->GetControl(2)->SetEnabled(FALSE);
        CSTKToolBar* tools = f.bars.AddToolBar("Tools", 10);
        ASSERT_NE(tools, nullptr);
        // The bar needs a control of its own, because the last round expects its first one to be
        // selected once its tip is typed.
        Frame::fill(tools, {"&Go"});
        f.bars.GetOptions().bShowKeyboardTips = TRUE;
        f.menu->SetTrackingMode(1, FALSE, TRUE);
        f.bars.ShowKeyboardTips(f.menu, 1);
        g_beeps = 0;
        // The keys go straight to the bar's key hook. It answers 1 even for a key that fits no
        // tip, so a mistyped letter is swallowed and does not reach the frame.
        for (UINT key : keys[n])
            EXPECT_EQ(f.menu->OnHookKeyDown(key, 0), 1) << names[n];
        EXPECT_EQ(f.site.commands, commands[n]) << names[n];
        EXPECT_EQ(g_beeps, beeps[n]) << names[n];
        if (n == 4) {
            // A bar's tip starts keyboard use of that bar.
            EXPECT_NE(tools->GetTrackingMode(), 0);
            EXPECT_EQ(tools->GetSelected(), 0);
        } else if (n != 1 && n != 2) {
            // The remaining tips are compared only in rounds 0 and 3, where no tip was completed.
            // The empty lists for the other rounds are never read.
            EXPECT_EQ(f.tipTexts(), left[n]) << names[n];
        }
    }
    STKSetBeepHandler(nullptr);
}

TEST(CommandBarsTips, APopupOpenedWhileTipsShowGetsTipsOfItsOwnThroughItsTimer) {
    Frame f;
    Frame::fill(f.menu, {"&File"});
    f.bars.GetOptions().bShowKeyboardTips = TRUE;
    f.menu->SetTrackingMode(1, FALSE, TRUE);
    f.bars.ShowKeyboardTips(f.menu, 1);
    ASSERT_EQ(f.bars.GetKeyboardTipCount(), 1);
    CSTKPopupBar* popup = bartest::makeMenu(&f.bars, 2);
    ASSERT_TRUE(popup->PopupAt(100, 100));
    // The menu bar's tips went; the popup's come with the posted timer.
    EXPECT_EQ(f.bars.GetKeyboardTipsBar(), nullptr);
    // The popup asks for its tips through a message in the queue, so they can only appear once the
    // queue is run.
    uitest::Screen::pump();
    EXPECT_EQ(f.bars.GetKeyboardTipsBar(), popup);
    EXPECT_EQ(f.bars.GetKeyboardTipsLevel(popup), 1);
    // One tip for each of the popup's two items; the one tip of the menu bar is not among them.
    ASSERT_EQ(f.bars.GetKeyboardTipCount(), 2);
    // Above the popup, which is a topmost window itself.
    EXPECT_TRUE(GetWindowLongPtr(f.bars.GetKeyboardTip(0)->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The timer of a popup that is not the last tracked one does nothing.
    f.bars.HideKeyboardTips();
    // The popup is still the bar tracked last, so a timer arriving for the menu bar counts as out
    // of date and must not bring tips back.
    f.bars.OnKeyboardTipsTimer(f.menu);
    EXPECT_EQ(f.bars.GetKeyboardTipCount(), 0);
    CSTKMouseManager::Instance().SendTrackLostAll();
    popup->InternalRelease();
}

TEST(CommandBarsNavigation, ActivatingABarTracksItByKeyboardFromItsFirstControl) {
    Frame f;
    Frame::fill(f.menu, {"&File", "&Edit"});
    EXPECT_FALSE(f.bars.StartKeyboardNavigation(f.menu, +1));  // one bar only
    CSTKToolBar* tools = f.bars.AddToolBar("Tools", 10);
    ASSERT_NE(tools, nullptr);
    Frame::fill(tools, {"&Go", "&Stop"});
    // The second argument is a step from the given bar: +1 from the menu bar lands on Tools, the
    // next bar, while 0 further down means the given bar itself.
    EXPECT_TRUE(f.bars.ActivateBar(f.menu, +1));
    EXPECT_EQ(tools->GetTrackingMode(), 1);
    EXPECT_EQ(tools->GetSelected(), 0);
    EXPECT_EQ(f.bars.GetKeyboardTipsLevel(), 1);
    EXPECT_TRUE(f.bars.ActivateBar(f.menu, 0));
    // Only one bar is tracked at a time here: activating the menu bar takes the keyboard away from
    // Tools.
    EXPECT_EQ(tools->GetTrackingMode(), 0);
    EXPECT_EQ(f.menu->GetTrackingMode(), 1);
    EXPECT_EQ(f.menu->GetSelected(), 0);
    EXPECT_FALSE(f.bars.ActivateBar(nullptr));
}

TEST(CommandBarsHidden, HiddenCommandsHideControlsAndPopupsWhoseItemsAreAllHidden) {
    Frame f;
    // This list belongs to no bar, so it is tied to the collection by hand.
    CSTKControls controls;
    controls.SetCommandBars(&f.bars);
    CSTKControl* button = controls.Add(stkControlButton, 10);
    auto* empty = static_cast<CSTKControlPopup*>(controls.Add(stkControlPopup, 20));
    auto* full = static_cast<CSTKControlPopup*>(controls.Add(stkControlPopup, 30));
    full->GetCommandBar()->GetControls()->Add(stkControlButton, 31);
    full->GetCommandBar()->GetControls()->Add(stkControlButton, 32);
    // Rarely used commands count as hidden until they are used. That covers the button itself (10)
    // and one of the two items in the full popup (31).
    const int rare[] = {10, 31};
    f.bars.SetRarelyUsedCommands(rare, 2);
    struct Case {
        const char* name;
        std::vector<int> hide;
        std::vector<int> used;
        BOOL autoHide;
        BOOL button;
        BOOL empty;
        BOOL full;
    };
    // The full popup holds 31 and 32. At first 32 is still shown, so the popup stays. Hiding 32 as
    // well leaves it nothing to show and it is hidden too, unless the option is off. Using 31
    // again gives it an item and brings it back. The popup without items is not hidden in any row:
    // having no items is not the same as having them all hidden.
    const Case cases[] = {
        {"one item shown", {}, {}, TRUE, TRUE, FALSE, FALSE},
        {"all items hidden", {32}, {}, TRUE, TRUE, FALSE, TRUE},
        {"option off", {32}, {}, FALSE, TRUE, FALSE, FALSE},
        {"used again", {32}, {10, 31}, TRUE, FALSE, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        // One frame serves all rows, so the record of used commands is cleared first; otherwise a
        // use from one row would keep commands visible in the next.
        f.bars.ForgetUsedCommands();
        for (int id : c.hide)
            f.bars.HideCommand(id);
        for (int id : c.used)
            f.bars.SetCommandUsed(id);
        f.bars.GetOptions().bAutoHideUnusedPopups = c.autoHide;
        EXPECT_EQ(f.bars.IsControlHidden(button), c.button) << c.name;
        EXPECT_EQ(f.bars.IsControlHidden(empty), c.empty) << c.name;
        EXPECT_EQ(f.bars.IsControlHidden(full), c.full) << c.name;
    }
    // A used command that was never hidden is not recorded.
    f.bars.SetCommandUsed(77);
    EXPECT_FALSE(f.bars.IsCommandUsed(77));
    EXPECT_TRUE(f.bars.GetOptions().bDirtyState);
}

TEST(CommandBarsExpand, TheExpandPopupGetsTheControlsThatDidNotFitAndTheRowsButtons) {
    Frame f;
    CSTKToolBar* bar = f.bars.AddToolBar("A&B", 10);
    ASSERT_NE(bar, nullptr);
    Frame::fill(bar, {"One", "Two", "Three"});
    bar->GetControl(1)->SetHideFlags(stkHideWrap);
    bar->GetControl(1)->SetBeginGroup(TRUE);
    // Control 1 is hidden only because it did not fit, control 2 also for another reason. Only the
    // first belongs in the popup, since the second would not be shown even with enough room.
    bar->GetControl(2)->SetHideFlags(stkHideWrap | stkHideGeneric);
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(&f.bars);
    f.bars.AddExpandHiddenControls(bar, popup);
    ASSERT_EQ(popup->GetControlCount(), 1);
    EXPECT_EQ(popup->GetControl(0)->GetID(), 101);
    // The entry carries the id of the bar's control but neither its hide flag nor its group start.
    // With the flag kept it would be invisible in the popup as well.
    EXPECT_EQ(popup->GetControl(0)->GetHideFlags(), 0u);
    EXPECT_FALSE(popup->GetControl(0)->GetBeginGroup());
    popup->InternalRelease();

    struct Case {
        BOOL customizable;
        BOOL builtIn;
        int enabled;
        int count;
    };
    // The entry for the bar is enabled only when the bars are customisable and the bar is built
    // in. The customise button depends on the first condition alone, so the last row has one entry
    // instead of two.
    const Case cases[] = {{TRUE, TRUE, TRUE, 2}, {TRUE, FALSE, FALSE, 2}, {FALSE, TRUE, FALSE, 1}};
    for (const Case& c : cases) {
        f.bars.SetCustomizable(c.customizable);
        bar->SetBuiltIn(c.builtIn);
        popup = CSTKPopupBar::CreatePopupBar(&f.bars);
        f.bars.AddExpandCustomizeButtons(bar, popup);
        ASSERT_EQ(popup->GetControlCount(), c.count);
        // An ampersand in a caption marks a mnemonic, so the one in the bar's title is doubled to
        // be shown as a plain character.
        EXPECT_EQ(std::string(popup->GetControl(0)->GetCaption().GetString()), "A&&B");
        EXPECT_EQ(popup->GetControl(0)->GetEnabled() != 0, c.enabled != 0) << c.customizable << c.builtIn;
        if (c.count == 2) {
            EXPECT_EQ(popup->GetControl(1)->GetID(), kIdCustomize);
            EXPECT_TRUE(popup->GetControl(1)->GetBeginGroup());
        }
        popup->InternalRelease();
    }
}

TEST(CommandBarsBars, RemovingABarTakesItOutOfItsDockBarAndTheMenuBarMark) {
    Frame f;
    CSTKToolBar* a = f.bars.AddToolBar("A", 10);
    CSTKToolBar* b = f.bars.AddToolBar("B", 11);
    ASSERT_TRUE(a && b);
    // Three, because the frame's own menu bar is counted with the two new ones.
    ASSERT_EQ(f.bars.GetCount(), 3);
    CSTKDockBar* top = f.bars.GetDockBar(0);
    // A new tool bar is docked in the first dock bar from the start; FindBar answers -1 for a bar
    // that is not in it.
    ASSERT_NE(top->FindBar(a), -1);
    f.bars.RemoveBar(a);
    EXPECT_EQ(f.bars.GetCount(), 2);
    EXPECT_EQ(f.bars.FindIndex(a), -1);
    EXPECT_EQ(top->FindBar(b) != -1, true);
    EXPECT_EQ(f.bars.GetToolBar(10), nullptr);
    // Two bars are left, so 5 is past the end. An index outside the range gives null on either
    // side, which callers can test for without asking for the count first.
    EXPECT_EQ(f.bars.GetAt(5), nullptr);
    EXPECT_EQ(f.bars.GetAt(-1), nullptr);
    f.bars.SetMenuBar(b);
    EXPECT_EQ(f.bars.GetMenuBar(), b);
    f.bars.RemoveToolBar(b);
    // Removing the bar also clears the menu bar pointer, which would otherwise be left pointing at
    // a removed bar.
    EXPECT_EQ(f.bars.GetMenuBar(), nullptr);
    f.bars.RemoveAll();
    EXPECT_EQ(f.bars.GetCount(), 0);
}

TEST(CommandBarsBars, TheSiteDecidesCustomizableAndTheLayoutDirection) {
    uitest::Screen screen;
    bartest::Site site;
    site.make(RECT{0, 0, 300, 200});
    // This extended style gives the window a right-to-left layout. It is added to the styles
    // already there, before the bars are attached.
    SetWindowLongPtr(site.GetSafeHwnd(), GWL_EXSTYLE, GetWindowLongPtr(site.GetSafeHwnd(), GWL_EXSTYLE) | 0x00400000);
    CSTKCommandBars bars;
    // Without a site there is no window that could handle the customise command, so the answer is
    // no.
    EXPECT_FALSE(bars.IsCustomizable());
    bars.SetSite(&site);
    EXPECT_TRUE(bars.IsCustomizable());  // the site handles every command
    EXPECT_TRUE(bars.IsRightToLeft());
    bars.SetCustomizeMode(TRUE);
    EXPECT_TRUE(bars.GetOptions().bDirtyState);
    bars.ShowKeyboardCues(FALSE);
    // The request to hide has no effect, because cues that are set to be always visible do not
    // follow single show or hide calls.
    EXPECT_TRUE(bars.IsKeyboardCuesVisible());
}

TEST(CommandBarsTracking, TrackPopupMenuAnswersTheChosenCommandAndKeepsOpenPopupsOnlyWhenRecursive) {
    struct Case {
        UINT flags;
        bool firstStaysOpen;
    };
    const UINT recurse = 0x0001;
    for (const Case c : {Case{TPM_RETURNCMD, false}, Case{TPM_RETURNCMD | recurse, true}}) {
        Frame f;
        // The ids from 500 keep this popup's items apart from those of the second menu, so the
        // answer 1001 can only come from the latter.
        CSTKPopupBar* first = bartest::makeMenu(&f.bars, 2, 500);
        ASSERT_TRUE(first->PopupAt(300, 100));
        CSTKPopupBar* menu = bartest::makeMenu(&f.bars, 3);
        int chosen = -1;
        int firstTracking = -1;
        int firstLock = -1;
        auto& s = f.screen.script();
        // This step does not return until the menu closes. The steps after it run from inside the
        // menu's own loop, which is why they can look at the open state and send the keys that end
        // it.
        s.call([&] { chosen = CSTKCommandBars::TrackPopupMenu(menu, c.flags, 100, 100, &f.site); });
        // Both values are sampled while the second menu is open, because the lock is gone again
        // once the call has returned.
        s.call([&] {
            firstTracking = first->GetTrackingMode();
            firstLock = first->GetTrackingLock();
        });
        // The first Down selects the first item and the second Down moves to the next, so Return
        // chooses 1001.
        s.key(VK_DOWN).key(VK_DOWN).key(VK_RETURN);
        f.screen.run();
        EXPECT_EQ(chosen, 1001) << c.flags;
        // With TPM_RETURNCMD the id is given to the caller and the site is not sent the command.
        EXPECT_TRUE(f.site.commands.empty());
        EXPECT_EQ(firstTracking != 0, c.firstStaysOpen) << c.flags;
        EXPECT_EQ(firstLock, c.firstStaysOpen ? 1 : 0) << c.flags;
        // The lock lasts only as long as the nested call; left at 1 it would protect the first
        // popup from being closed later on.
        EXPECT_EQ(first->GetTrackingLock(), 0);
        CSTKMouseManager::Instance().SendTrackLostAll();
        menu->InternalRelease();
        first->InternalRelease();
    }
}

TEST(CommandBarsTracking, AContextMenuAskedForByKeyboardShowsTheCues) {
    Frame f;
    SystemParametersInfo(SPI_SETKEYBOARDCUES, 0, nullptr, 0);
    f.bars.GetOptions().ShowKeyboardCues(2);
    ASSERT_FALSE(f.bars.IsKeyboardCuesVisible());
    CSTKPopupBar* menu = bartest::makeMenu(&f.bars, 2);
    BOOL cuesWhileOpen = FALSE;
    auto& s = f.screen.script();
    s.call([&] {
        // MFC records the message being handled here. A context menu message with lParam -1 is how
        // Windows reports that the keyboard, not the mouse, asked for the menu.
        AfxGetThreadState()->m_lastSentMsg.message = WM_CONTEXTMENU;
        AfxGetThreadState()->m_lastSentMsg.lParam = -1;
        CSTKCommandBars::TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, &f.site);
        // The record belongs to the thread, so it is cleared; a later menu would otherwise look as
        // if the keyboard had asked for it.
        AfxGetThreadState()->m_lastSentMsg.message = 0;
    });
    s.call([&] { cuesWhileOpen = f.bars.IsKeyboardCuesVisible(); });
    s.key(VK_ESCAPE);
    f.screen.run();
    EXPECT_TRUE(cuesWhileOpen);
    menu->InternalRelease();
    int on = 1;
    SystemParametersInfo(SPI_SETKEYBOARDCUES, 0, &on, 0);
}

// The centring flags put the popup's centre on the point, across, down or
// both; without them the point is its top-left corner.
TEST(CommandBarsTracking, CentringFlagsCentreThePopupOnThePoint) {
    struct Case {
        UINT flags;
        bool across;
        bool down;
    };
    for (const Case c : {Case{0, false, false}, Case{TPM_CENTERALIGN, true, false}, Case{TPM_VCENTERALIGN, false, true},
                         Case{TPM_CENTERALIGN | TPM_VCENTERALIGN, true, true}}) {
        Frame f;
        CSTKPopupBar* menu = bartest::makeMenu(&f.bars, 3);
        // Starts out empty, so the width check below fails if the menu never opened and the
        // rectangle was never read.
        RECT shown{};
        auto& s = f.screen.script();
        s.call([&] { CSTKCommandBars::TrackPopupMenu(menu, c.flags | TPM_RETURNCMD, 400, 300, &f.site); });
        s.call([&] { GetWindowRect(menu->GetSafeHwnd(), &shown); });
        s.key(VK_ESCAPE);
        f.screen.run();
        const int width = shown.right - shown.left, height = shown.bottom - shown.top;
        ASSERT_GT(width, 0) << c.flags;
        // Halving is integer division: a popup 101 wide is placed at 400 - 50 = 350.
        EXPECT_EQ(shown.left, c.across ? 400 - width / 2 : 400) << c.flags;
        EXPECT_EQ(shown.top, c.down ? 300 - height / 2 : 300) << c.flags;
        menu->InternalRelease();
    }
}

TEST(CommandBarsFrame, ContextKeysGoToTrackedPopupsAndIdleUpdatesReachFloatingBars) {
    Frame f;
    // With no popup tracked the key is left to the frame; the same message is used up once a popup
    // is open.
    EXPECT_FALSE(f.pre(WM_CONTEXTMENU, 0, -1));
    CSTKPopupBar* popup = bartest::makeMenu(&f.bars, 2);
    ASSERT_TRUE(popup->PopupAt(100, 100));
    EXPECT_TRUE(f.pre(WM_CONTEXTMENU, 0, -1));
    CSTKMouseManager::Instance().SendTrackLostAll();
    popup->InternalRelease();

    CSTKToolBar* floating = f.bars.AddToolBar("Float", 12, TRUE);
    ASSERT_NE(floating, nullptr);
    ASSERT_EQ(floating->GetPosition(), stkBarFloating);
    Frame::fill(floating, {"Go"});
    // The docked bar gets a button with an id of its own, so that an update wrongly sent to it
    // would show up as 900 in the list.
    f.menu->GetControls()->Add(stkControlButton, 900)->SetCaption("File");
    std::vector<int> updated;
    // Records the id of each control whose state the site is asked for.
    f.site.update = [&](int id, CCmdUI*) { updated.push_back(id); };
    LRESULT result = 0;
    EXPECT_FALSE(f.bars.OnFrameWndMsg(WM_IDLEUPDATECMDUI, TRUE, 0, &result));
    // The docked menu bar hears it with the site's children, not here.
    EXPECT_EQ(updated, std::vector<int>{100});
}

TEST(CommandBarsFrame, AThemeNumberSelectsTheOwnPaintManager) {
    Frame f;
    EXPECT_EQ(f.bars.GetPaintManager(), CSTKPaintManager::Instance());
    // Choosing a theme gives this collection its own paint manager, so the shared one that other
    // collections use is not altered. Setting null goes back to the shared one.
    f.bars.SetTheme(2);
    ASSERT_NE(f.bars.GetPaintManager(), CSTKPaintManager::Instance());
    EXPECT_EQ(f.bars.GetPaintManager()->GetCurrentTheme(), 2);
    f.bars.SetPaintManager(nullptr);
    EXPECT_EQ(f.bars.GetPaintManager(), CSTKPaintManager::Instance());
    CSTKPaintManager::Done();
}

TEST(CommandBarsTracking, AMenuTracksAsAPopupOfItsItems) {
    Frame f;
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 801, "&Cut");
    AppendMenu(menu, MF_STRING, 802, "&Paste");
    int chosen = -1;
    auto& s = f.screen.script();
    s.call(
        [&] { chosen = CSTKCommandBars::TrackMenuAsPopup(menu, TPM_RETURNCMD, 100, 100, &f.site, nullptr, &f.bars); });
    // P is marked only in &Paste, so the letter runs that item at once and closes the menu without
    // Return.
    s.key('P');
    f.screen.run();
    EXPECT_EQ(chosen, 802);
    // The popup was built from the menu's items, but the handle still belongs to the caller.
    DestroyMenu(menu);
    // The handle is now stale. Both this call and the one with null have to return at once, as no
    // script is running that could close a menu.
    EXPECT_FALSE(CSTKCommandBars::TrackMenuAsPopup(menu, TPM_RETURNCMD, 100, 100, &f.site));
    EXPECT_FALSE(CSTKCommandBars::TrackMenuAsPopup(nullptr, 0, 100, 100, &f.site));
}

TEST(CommandBarsBars, ContextMenusAreFlaggedAndFoundByTheirBarId) {
    Frame f;
    CSTKCommandBarsContextMenus* menus = f.bars.GetContextMenus();
    CSTKPopupBar* a = bartest::makeMenu(&f.bars, 1);
    CSTKPopupBar* b = bartest::makeMenu(&f.bars, 1);
    a->SetBarID(7);
    b->SetBarID(8);
    menus->Add(a);
    menus->Add(b);
    // A null bar is ignored and does not take up a place, so the count stays at two.
    menus->Add(nullptr);
    EXPECT_EQ(menus->GetCount(), 2);
    // Adding a bar to this list is what sets its flag; the test never sets it itself.
    EXPECT_TRUE(a->IsContextMenu());
    EXPECT_EQ(menus->FindCommandBar(8), b);
    EXPECT_EQ(menus->FindCommandBar(9), nullptr);
    EXPECT_EQ(menus->GetAt(2), nullptr);
    EXPECT_EQ(menus->GetAt(-1), nullptr);
}

namespace {

// A frame with two tool bars docked at the top, "One" listed in the
// tool-bars menu and "Two" not; its site remembers the tool-bars popup
// it was shown.
struct ListFrame {
    class MenuSite : public bartest::Site {
    public:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == kSiteToolBarsContextMenu) {
                shown = reinterpret_cast<CSTKPopupBar*>(lParam);
                return 0;
            }
            return bartest::Site::WindowProc(message, wParam, lParam);
        }
        // Borrowed from the message. It is good for reading the items only while the menu is open;
        // afterwards the tests just compare it with null.
        CSTKPopupBar* shown = nullptr;
    };

    uitest::Screen screen;
    MenuSite site;
    CSTKCommandBars bars;
    CSTKToolBar* one = nullptr;
    CSTKToolBar* two = nullptr;

    ListFrame() {
        site.make(RECT{0, 0, 600, 400});
        bars.SetSite(&site);
        bars.EnableDocking();
        one = bars.AddToolBar("One", 20);
        two = bars.AddToolBar("Two", 21);
        one->GetControls()->Add(stkControlButton, 100)->SetCaption("A");
        two->GetControls()->Add(stkControlButton, 101)->SetCaption("B");
        two->SetContextMenuPresent(FALSE);
        // Gives the dock bars and tool bars their real places in the window, which the mouse tests
        // need for their points to hit anything.
        site.RepositionBars(0, 0xFFFF, 0);
        // Building the bars can already mark the layout as changed. Clearing the mark last means
        // that a later TRUE comes from the test's own action.
        bars.GetOptions().bDirtyState = FALSE;
    }
    // The captions of the items the open popup shows.
    std::vector<std::string> shownItems() const {
        std::vector<std::string> captions;
        // With no popup shown the condition fails at once and the list stays empty. Items that are
        // not visible are left out, so the result is what a user would read.
        for (int i = 0; site.shown && i < site.shown->GetControlCount(); ++i)
            if (CSTKControl* item = site.shown->GetControl(i); item->IsVisible())
                captions.push_back(item->GetCaption().GetString());
        return captions;
    }
};

}  // namespace

TEST(CommandBarsToolBarsMenu, TheRightButtonOnABarOrADockBarListsTheToolBarsAndTogglesOne) {
    struct Case {
        const char* name;
        bool onDockBar;
        BOOL customize;
    };
    const Case cases[] = {
        {"tool bar", false, FALSE},
        {"dock bar", true, FALSE},
        {"tool bar while customising", false, TRUE},
        {"dock bar while customising", true, TRUE},
    };
    for (const Case& c : cases) {
        ListFrame f;
        f.bars.SetCustomizeMode(c.customize);
        // Switching customise mode marks the layout as changed as well, so the mark is cleared a
        // second time.
        f.bars.GetOptions().bDirtyState = FALSE;
        CWnd* target = c.onDockBar ? static_cast<CWnd*>(f.bars.GetDockBar(0)) : f.one;
        RECT r;
        GetClientRect(target->GetSafeHwnd(), &r);
        // Past the bars' ends the top dock bar shows itself.
        const POINT at{r.right - 2, r.bottom / 2};
        std::vector<std::string> items;
        auto& s = f.screen.script();
        // Sent, not posted: the call stays inside the menu's loop until the menu closes, and the
        // next steps read its items and press its keys.
        s.call([&] { target->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(at.x, at.y)); });
        s.call([&] { items = f.shownItems(); });
        // While customising no menu opens, so there would be nothing to receive these keys.
        if (!c.customize)
            s.key(VK_DOWN).key(VK_RETURN);
        f.screen.run();
        if (c.customize) {
            EXPECT_EQ(f.site.shown, nullptr) << c.name;
            EXPECT_TRUE(f.one->IsVisible()) << c.name;
            continue;
        }
        EXPECT_EQ(items, std::vector<std::string>{"One"}) << c.name;
        // Down selects One, the only entry, and Return toggles it, which hides the bar that was
        // visible.
        EXPECT_FALSE(f.one->IsVisible()) << c.name;
        EXPECT_TRUE(f.bars.GetOptions().bDirtyState) << c.name;
        EXPECT_EQ(CSTKMouseManager::Instance().GetTrackedCount(), 0) << c.name;
    }
}

TEST(CommandBarsToolBarsMenu, ASiteThatEmptiesThePopupGetsNoMenu) {
    ListFrame f;
    // The popup the command bars make holds the list and nothing else.
    CSTKPopupBar* popup = f.bars.GetToolBarsPopup();
    ASSERT_EQ(popup->GetControlCount(), 1);
    EXPECT_EQ(popup->GetControl(0)->GetID(), kIdToolBarsList);
    popup->InternalRelease();
    // Emptied by the site, it never opens (no loop runs: the call returns).
    struct Emptier : bartest::Site {
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == kSiteToolBarsContextMenu) {
                // The popup is handed over before it opens, so the site can still change it. With
                // nothing left in it, the bars have to drop it instead of starting an empty menu.
                reinterpret_cast<CSTKPopupBar*>(lParam)->GetControls()->RemoveAll();
                ++asked;
                return 0;
            }
            return bartest::Site::WindowProc(message, wParam, lParam);
        }
        int asked = 0;
    };
    Emptier site;
    site.make(RECT{0, 0, 300, 200});
    CSTKCommandBars bars;
    bars.SetSite(&site);
    bars.ShowToolBarsContextMenu(7, 50, 50);
    // The site was asked exactly once, so the missing menu is due to the emptied popup and not to
    // a request that never came.
    EXPECT_EQ(site.asked, 1);
    EXPECT_EQ(CSTKMouseManager::Instance().GetTrackedCount(), 0);
}

TEST(CommandBarsToolBarsMenu, PrintPreviewHidesTheVisibleBarsAndShortcutsUntilItEnds) {
    ListFrame f;
    // Hidden before the preview starts, so that the end of the preview can be checked for bringing
    // back only the bars it hid itself.
    f.two->SetVisible(FALSE);
    CSTKShortcutManager* keys = f.bars.GetShortcutManager();
    // Leaving a preview that never started changes nothing.
    f.bars.OnSetPreviewMode(FALSE);
    EXPECT_EQ(keys->GetDisableCount(), 0);
    f.bars.OnSetPreviewMode(TRUE);
    EXPECT_EQ(keys->GetDisableCount(), 1);
    EXPECT_FALSE(f.one->IsVisible());
    // The bar's own flag and the state of its window are checked apart, since either could change
    // without the other.
    EXPECT_FALSE(IsWindowVisible(f.one->GetSafeHwnd()));
    EXPECT_FALSE(f.two->IsVisible());
    // Starting a preview twice counts once: the disable count stays at 1, so a single end is
    // enough to bring it to 0 and restore the bars.
    f.bars.OnSetPreviewMode(TRUE);
    EXPECT_EQ(keys->GetDisableCount(), 1);
    f.bars.OnSetPreviewMode(FALSE);
    EXPECT_EQ(keys->GetDisableCount(), 0);
    EXPECT_TRUE(f.one->IsVisible());
    EXPECT_TRUE(IsWindowVisible(f.one->GetSafeHwnd()));
    // A bar hidden before the preview stays hidden.
    EXPECT_FALSE(f.two->IsVisible());
}

TEST(CommandBarsToolBarsMenu, DockingFloatingShowingAndCustomisingMarkTheLayoutChanged) {
    struct Case {
        const char* name;
        std::function<void(ListFrame&)> change;
    };
    const Case cases[] = {
        {"docked left", [](ListFrame& f) { f.bars.DockCommandBar(f.one, 2); }},
        {"floated", [](ListFrame& f) { f.bars.FloatCommandBar(f.one); }},
        {"hidden", [](ListFrame& f) { f.one->SetVisible(FALSE); }},
        {"button removed from the add-or-remove list",
         [](ListFrame& f) {
             // The set of original controls is recorded while the button is still in the bar,
             // before the entry takes it out.
             f.one->GetControls()->CreateOriginalControls();
             CSTKPopupBar* list = CSTKPopupBar::CreatePopupBar(&f.bars);
             // The entry stands for one button of the bar. Once added it belongs to the list,
             // which is why only the list is released.
             auto* entry = new CSTKToolBar::CControlButtonCustomize(f.one->GetControl(0), nullptr);
             list->GetControls()->Add(entry);
             entry->OnExecute();
             list->InternalRelease();
         }},
    };
    for (const Case& c : cases) {
        // The constructor leaves the changed mark cleared, so each row shows that its one action
        // sets it.
        ListFrame f;
        c.change(f);
        EXPECT_TRUE(f.bars.GetOptions().bDirtyState) << c.name;
    }
}

TEST(CommandBarsToolBarsMenu, TheAddOrRemoveListsShowTwoGripperColumnsAndFloatingBarsStayInactive) {
    ListFrame f;
    f.bars.SetCustomizable(TRUE);
    f.one->SetBuiltIn(TRUE);
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(&f.bars);
    f.bars.AddExpandCustomizeButtons(f.one, popup);
    ASSERT_GE(popup->GetControlCount(), 1);
    // The first entry opens a popup of its own; that inner bar is the add-or-remove list, not the
    // popup created above.
    CSTKCommandBar* list = popup->GetControl(0)->GetCommandBar();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsDoubleGripper());
    popup->InternalRelease();

    ASSERT_TRUE(f.bars.FloatCommandBar(f.one));
    // The message asks the bar to take on the active look, and the bar answers FALSE while it
    // floats.
    EXPECT_EQ(f.one->SendMessage(WM_NCACTIVATE, TRUE, 0), FALSE);
}

}  // namespace command_bars_test

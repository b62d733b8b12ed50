/*
 * Drives an edit control on a tool bar through its spin buttons, keyboard focus, hint text,
 * clipboard menu and shell completion. The fixture lays out a bar with one such control on a site
 * that records the notifications it receives, so a test can compare the control's text, the text
 * its window displays and what the site was told. Those two texts differ while a hint is showing.
 * Input goes either directly to the control's methods or through a screen script, which takes
 * effect when the screen is run. Several tests also replace or remove the edit window, because
 * text, hint and completion flags have to outlast it.
 */
#include "toolkit/commandbars/controls/Edit.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/shell/AutoCompleteSource.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Painting.h"
#include "support/CommandBarFixture.h"
#include "support/TempFolder.h"
#include "toolkit/commandbars/controls/AutoCompleteWnd.h"
#include "toolkit/commandbars/hooks/MouseManager.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace bartest;

namespace {

// A site that logs the control notifications and may take the spin steps.
class NotifySite : public Site {
public:
    // Handles control notifications itself and passes other messages to the base class. The return
    // value matters for spin steps: 1 tells the control that the site took the step, 0 lets the
    // control change its own text.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == STKWM_CONTROLNOTIFY) {
            const auto* record = reinterpret_cast<const STKNMHDR_CONTROL*>(lParam);
            codes.push_back(record->code);
            if (record->code == STKN_SPINUP || record->code == STKN_SPINDOWN) {
                // The wider record type is valid only for the two spin codes, so this cast has to
                // stay inside the check.
                deltas.push_back(static_cast<const STKNMUPDOWN_CONTROL*>(record)->iDelta);
                return takeSpin ? 1 : 0;
            }
            return 0;
        }
        return Site::WindowProc(message, wParam, lParam);
    }
    // Codes in order of arrival; the spin deltas below are kept only for up and down steps, so the
    // two lists do not line up by index.
    std::vector<UINT> codes;
    std::vector<int> deltas;
    bool takeSpin = false;
};

// A tool bar across the site's top holding one edit control (id 500).
struct EditOnBar {
    // A hint passed here is set before the first layout, so it reaches the control ahead of its
    // window. Tests that set a hint afterwards cover the other order.
    explicit EditOnBar(const char* hintBeforeLayout = nullptr) {
        site.make(RECT{0, 0, 600, 400});
        bars.SetSite(&site);
        bar->SetCommandBars(&bars);
        bar->SetPosition(stkBarTop);
        bar->CreateBar(&site, RECT{0, 0, 600, 30});
        edit = static_cast<CSTKControlEdit*>(bar->GetControls()->Add(stkControlEdit, 500));
        edit->SetWidth(120);
        if (hintBeforeLayout)
            edit->SetEditHint(hintBeforeLayout);
        bar->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    }
    // Runs before the members are destroyed, so the site and bars still exist while tracking is
    // ended and the bar is released. The bar was made with new and is given up through its
    // reference, not deleted.
    ~EditOnBar() {
        CSTKMouseManager::Instance().SendTrackLostAll();
        bar->InternalRelease();
    }
    // Null while the control has no edit window, which some tests check for.
    HWND window() const { return edit->GetEditCtrl() ? edit->GetEditCtrl()->GetSafeHwnd() : nullptr; }
    // Reads what the window displays, a hint included, whereas GetEditText gives only the user's
    // text. At most 255 characters fit.
    std::string shown() const {
        char text[256] = {};
        GetWindowText(window(), text, sizeof text);
        return text;
    }

    NotifySite site;
    CSTKCommandBars bars;
    CSTKToolBar* bar = new CSTKToolBar;
    CSTKControlEdit* edit = nullptr;
};

// The result moves on to a multiple of the step in the direction of travel. 27 up by 20 is 47,
// which becomes 60; -7 down by 5 is -12, which becomes -15. Text that is not a number, or is
// empty, counts as 0. At the limits the value stays within int: -2147483660 would not fit, so the
// last case ends at -2147483640.
TEST(ControlEdit, SpinStepsFromTheTextAndRoundsToTheStep) {
    struct Case {
        const char* text;
        int count;
        int direction;
        const char* expected;
    };
    for (const Case c : {Case{"7", 1, 1, "8"}, Case{"7", 1, -1, "6"}, Case{"27", 20, 1, "60"}, Case{"-7", 5, -1, "-15"},
                         Case{"abc", 1, 1, "1"}, Case{"", 5, -1, "-5"}, Case{"2147483647", 1, 1, "2147483647"},
                         Case{"-2147483648", 20, -1, "-2147483640"}}) {
        uitest::Screen screen;
        EditOnBar frame;
        frame.edit->SetEditText(c.text);
        frame.edit->IncrementValue(c.count, c.direction);
        EXPECT_STREQ(frame.edit->GetEditText(), c.expected) << c.text << " by " << c.count * c.direction;
        EXPECT_EQ(frame.shown(), c.expected) << c.text;
        ASSERT_EQ(frame.site.deltas.size(), 1u);
        // The site is told the signed step asked for, not the change after rounding: 20 for the
        // move from 27 to 60, though the value rises by 33.
        EXPECT_EQ(frame.site.deltas[0], c.count * c.direction);
        // The change notice is the last one, after the up or down notice that offered the step to
        // the site.
        EXPECT_EQ(frame.site.codes.back(), STKN_SPINCHANGED);
    }
}

TEST(ControlEdit, ASiteThatTakesTheSpinKeepsTheText) {
    for (const int direction : {1, -1}) {
        uitest::Screen screen;
        EditOnBar frame;
        frame.site.takeSpin = true;
        frame.edit->SetEditText("7");
        frame.edit->IncrementValue(1, direction);
        EXPECT_STREQ(frame.edit->GetEditText(), "7");
        // Exactly one code: when the site takes the step, no change notice follows the offer.
        ASSERT_EQ(frame.site.codes.size(), 1u);
        EXPECT_EQ(frame.site.codes[0], direction > 0 ? STKN_SPINUP : STKN_SPINDOWN);
    }
}

TEST(ControlEdit, AHeldSpinButtonSpeedsUpWithTime) {
    struct Case {
        DWORD heldMs;
        int step;
    };
    // The pairs sit on either side of each threshold: 2047 ms still steps by 1 and 2048 ms by 5,
    // 5119 ms by 5 and 5120 ms by 20. Longer holds stay at 20.
    for (const Case c : {Case{0, 1}, Case{2047, 1}, Case{2048, 5}, Case{5119, 5}, Case{5120, 20}, Case{60000, 20}})
        EXPECT_EQ(CSTKControlEdit::SpinStepForHeldTime(c.heldMs), c.step) << c.heldMs;
}

TEST(ControlEdit, UpAndDownStepAFocusedSpinBoxAndTabAndEnterStayWithTheBar) {
    uitest::Screen screen;
    EditOnBar frame;
    frame.edit->ShowSpinButtons(TRUE);
    frame.edit->SetEditText("7");
    frame.edit->SetFocused(TRUE);
    ASSERT_EQ(GetFocus(), frame.window());
    // A return of 1 means the box used the key, 0 that it left the key to the bar. One step up and
    // two down take the text from 7 to 8 and back through 7 to 6.
    EXPECT_EQ(frame.edit->OnHookKeyDown(VK_UP, 0), 1);
    EXPECT_STREQ(frame.edit->GetEditText(), "8");
    EXPECT_EQ(frame.edit->OnHookKeyDown(VK_DOWN, 0), 1);
    EXPECT_EQ(frame.edit->OnHookKeyDown(VK_DOWN, 0), 1);
    EXPECT_STREQ(frame.edit->GetEditText(), "6");
    EXPECT_EQ(frame.edit->OnHookKeyDown(VK_TAB, 0), 0);
    EXPECT_EQ(frame.edit->OnHookKeyDown(VK_RETURN, 0), 0);
}

TEST(ControlEdit, ClickingASpinHalfStepsOnceAndTheCursorMakesItsHalfHot) {
    struct Case {
        bool upper;
        const char* expected;
        int hot;
    };
    for (const Case c : {Case{true, "8", 3}, Case{false, "6", 4}}) {
        uitest::Screen screen;
        EditOnBar frame;
        frame.edit->ShowSpinButtons(TRUE);
        // The spin buttons were turned on after the fixture's layout, so the bar is laid out again
        // before their rectangle is read.
        frame.bar->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
        frame.edit->SetEditText("7");
        const RECT s = frame.edit->GetSpinButtonsRect();
        // Two pixels in from the top or bottom edge, well away from the line where the halves
        // meet.
        const POINT at{(s.left + s.right) / 2, c.upper ? s.top + 2 : s.bottom - 2};
        screen.script().click(frame.bar->GetSafeHwnd(), at);
        screen.run();
        EXPECT_STREQ(frame.edit->GetEditText(), c.expected) << c.upper;
        // After the click nothing may stay pressed and the mouse must not remain captured, or
        // stepping could carry on.
        EXPECT_EQ(frame.edit->GetPressed(), 0);
        EXPECT_EQ(GetCapture(), nullptr);
        // The hover check starts from state 1. Over a spin half the state becomes 3 (upper) or 4
        // (lower), and 30 pixels left of the buttons it returns to 1.
        frame.edit->SetSelectedState(1);
        frame.edit->OnMouseMove(at);
        EXPECT_EQ(frame.edit->GetSelected(), c.hot);
        frame.edit->OnMouseMove(POINT{s.left - 30, at.y});
        EXPECT_EQ(frame.edit->GetSelected(), 1);
    }
}

TEST(ControlEdit, ItsMnemonicFocusesTheBoxAndNeverRunsIt) {
    uitest::Screen screen;
    EditOnBar frame;
    // The second pass activates a box that already has the focus, which must neither drop it nor
    // send a command.
    for (int i = 0; i < 2; ++i) {
        frame.edit->OnUnderlineActivate();
        EXPECT_TRUE(frame.edit->IsFocused());
        EXPECT_EQ(GetFocus(), frame.window());
    }
    EXPECT_TRUE(frame.site.commands.empty());
}

TEST(ControlEdit, InCustomiseModeAClickOnTheBoxNeverGivesItTheKeyboard) {
    uitest::Screen screen;
    EditOnBar frame;
    frame.bars.SetCustomizeMode(TRUE);
    screen.script().click(frame.window(), POINT{5, 5});
    screen.run();
    EXPECT_FALSE(frame.edit->IsFocused());
    EXPECT_NE(GetFocus(), frame.window());
    // Repeats the same click with the mode off, which shows that the mode, and not the position,
    // kept the focus away.
    frame.bars.SetCustomizeMode(FALSE);
    screen.script().click(frame.window(), POINT{5, 5});
    screen.run();
    EXPECT_TRUE(frame.edit->IsFocused());
    EXPECT_EQ(GetFocus(), frame.window());
}

TEST(ControlEdit, TheHintShowsOnlyWhileTheBoxIsEmptyAndUnfocused) {
    uitest::Screen screen;
    EditOnBar frame;
    frame.edit->SetEditHint("Search");
    ASSERT_NE(frame.window(), nullptr);
    EXPECT_EQ(frame.shown(), "Search");
    EXPECT_TRUE(frame.edit->IsShowingHint());
    // The hint is only displayed: callers asking for the text get an empty string, so a hint
    // cannot be mistaken for input.
    EXPECT_STREQ(frame.edit->GetEditText(), "");

    frame.edit->SetFocused(TRUE);
    EXPECT_EQ(frame.shown(), "");
    EXPECT_FALSE(frame.edit->IsShowingHint());

    frame.edit->SetFocused(FALSE);
    EXPECT_NE(GetFocus(), frame.window());
    EXPECT_EQ(frame.shown(), "Search");
    EXPECT_STREQ(frame.edit->GetEditText(), "");
}

// The edit window is the rich-edit control: plain text, change
// notifications on, and its character format grey exactly while the hint
// shows or the box is disabled (the user's own text equal to the hint is
// not grey).
TEST(ControlEdit, TheWindowIsARichEditColouredByItsCharacterFormat) {
    uitest::Screen screen;
    EditOnBar frame;
    frame.edit->SetEditHint("Search");
    ASSERT_NE(frame.window(), nullptr);
    char name[64] = {};
    GetClassName(frame.window(), name, sizeof name);
    EXPECT_STREQ(name, "RichEdit20A");
    // Compares the whole mask, so turning on a further notification would fail here too.
    EXPECT_EQ(SendMessage(frame.window(), EM_GETEVENTMASK, 0, 0), LRESULT(ENM_CHANGE));
    EXPECT_EQ(SendMessage(frame.window(), EM_GETTEXTMODE, 0, 0) & LRESULT(TM_PLAINTEXT), LRESULT(TM_PLAINTEXT));
    // Painting is completed before the colour is read, which is why the window is invalidated
    // ahead of each call. A format read without that could predate the latest state.
    auto textColour = [&] {
        UpdateWindow(frame.window());
        CHARFORMAT2 format;
        SendMessage(frame.window(), EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
        return format.crTextColor;
    };
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT), text = GetSysColor(COLOR_WINDOWTEXT);
    // With equal system colours the checks below would pass whatever the control did.
    ASSERT_NE(grey, text);
    InvalidateRect(frame.window(), nullptr, FALSE);
    EXPECT_EQ(textColour(), grey) << "the hint";
    frame.edit->SetFocused(TRUE);
    screen.script().chars("Search");
    screen.run();
    frame.edit->SetFocused(FALSE);
    InvalidateRect(frame.window(), nullptr, FALSE);
    EXPECT_EQ(textColour(), text) << "the user's text equal to the hint";
    frame.edit->SetEnabled(FALSE);
    InvalidateRect(frame.window(), nullptr, FALSE);
    EXPECT_EQ(textColour(), grey) << "disabled";
}

TEST(ControlEdit, AHintSetBeforeTheWindowExistsShowsInIt) {
    uitest::Screen screen;
    EditOnBar frame("Search");
    ASSERT_NE(frame.window(), nullptr);
    EXPECT_EQ(frame.shown(), "Search");
    EXPECT_STREQ(frame.edit->GetEditText(), "");
}

TEST(ControlEdit, TypingTheHintsOwnWordsKeepsThemAsTheUsersText) {
    uitest::Screen screen;
    EditOnBar frame;
    frame.edit->SetEditHint("Search");
    frame.edit->SetFocused(TRUE);
    screen.script().chars("Search");
    screen.run();
    EXPECT_STREQ(frame.edit->GetEditText(), "Search");
    frame.edit->SetFocused(FALSE);
    EXPECT_STREQ(frame.edit->GetEditText(), "Search");
    // Whether a hint shows cannot be decided by comparing strings, since here the user's text
    // equals the hint.
    EXPECT_FALSE(frame.edit->IsShowingHint());
    // Looks for the code anywhere in the log, as its place among the other notifications does not
    // matter here.
    EXPECT_NE(std::find(frame.site.codes.begin(), frame.site.codes.end(), UINT{0x300}), frame.site.codes.end());
}

TEST(ControlEdit, EscapeRestoresTheTextOfFocusTime) {
    uitest::Screen screen;
    EditOnBar frame;
    frame.edit->SetEditText("before");
    frame.edit->SetFocused(TRUE);
    // Lets the focus change settle before typing, so the text kept for Escape is "before".
    screen.run();
    EXPECT_EQ(CSTKControlEdit::GetFocusedCount(), 1);
    // The bar leaves the editing keys to the box.
    screen.script().key(VK_END).chars(" and after");
    // Taking the focus selects the whole text, so End comes first; otherwise the typed words would
    // replace "before" instead of following it.
    screen.run();
    ASSERT_STREQ(frame.edit->GetEditText(), "before and after");
    frame.edit->OnHookKeyDown(VK_ESCAPE, 0);
    EXPECT_STREQ(frame.edit->GetEditText(), "before");
    EXPECT_FALSE(frame.edit->IsFocused());
    EXPECT_NE(GetFocus(), frame.window());
    // The count is shared by all edit controls, so Escape has to give back this box's share along
    // with the focus.
    EXPECT_EQ(CSTKControlEdit::GetFocusedCount(), 0);
}

TEST(ControlEdit, ABarDockedAtTheSideHidesTheBoxAndItsWindow) {
    uitest::Screen screen;
    EditOnBar frame;
    ASSERT_TRUE(IsWindowVisible(frame.window()));
    // Calls the layout hook directly, without moving the bar. The control and its window are
    // checked separately because hiding one does not by itself hide the other.
    frame.edit->OnCalcDynamicSize(stkLayoutVertDock);
    EXPECT_FALSE(frame.edit->IsVisible());
    EXPECT_FALSE(IsWindowVisible(frame.window()));
    frame.edit->OnCalcDynamicSize(stkLayoutHorzDock);
    EXPECT_TRUE(frame.edit->IsVisible());
    EXPECT_TRUE(IsWindowVisible(frame.window()));
}

TEST(ControlEdit, CustomizeMinimumIsTheLabelPlusTenAndAThemeChangeReplacesTheWindow) {
    uitest::Screen screen;
    EditOnBar frame;
    frame.edit->SetLabelWidth(40);
    // 40 for the label plus 10 gives 50.
    EXPECT_EQ(frame.edit->GetCustomizeMinWidth(), 50);
    const RECT r = frame.edit->GetRect();
    // Counts how often the window was really positioned. Setting an unchanged rectangle must not
    // add to it, but after a theme change the first call must, even with the same rectangle,
    // because the new window has not been placed yet.
    const int placed = frame.edit->GetPlacementCount();
    ASSERT_GT(placed, 0);
    frame.edit->SetRect(r);
    EXPECT_EQ(frame.edit->GetPlacementCount(), placed);
    frame.edit->OnThemeChanged();
    frame.edit->SetRect(r);
    EXPECT_EQ(frame.edit->GetPlacementCount(), placed + 1);
    frame.edit->SetRect(r);
    EXPECT_EQ(frame.edit->GetPlacementCount(), placed + 1);
    RECT placedAt{};
    GetWindowRect(frame.window(), &placedAt);
    // The window begins after the label and a margin of 4 and ends 3 short of the control's right
    // edge. Screen and bar coordinates can be compared directly because the site and the bar are
    // both created at 0, 0.
    EXPECT_EQ(placedAt.left, r.left + 40 + 4);
    EXPECT_EQ(placedAt.right, r.right - 3);
}

TEST(ControlEdit, TheTextOutlivesTheWindowWhenTheBoxLeavesItsBar) {
    uitest::Screen screen;
    EditOnBar frame;
    frame.edit->SetEditText("kept");
    frame.edit->SetParent(nullptr);
    // Leaving the bar takes the edit window away, so the text checked next must come from the
    // control itself.
    EXPECT_EQ(frame.window(), nullptr);
    EXPECT_STREQ(frame.edit->GetEditText(), "kept");
}

}  // namespace

TEST(ControlEdit, TheRightClickMenuOffersWhatTheSelectionAndClipboardAllow) {
    struct Case {
        bool select;
        BOOL readOnly;
        bool clipboard;
        BOOL cut, copy, paste;
    };
    // Cut needs a selection and a writable box, Copy only a selection, and Paste needs clipboard
    // text and a writable box. Each row after the first removes one of these conditions.
    for (const Case c : {Case{true, FALSE, true, TRUE, TRUE, TRUE}, Case{false, FALSE, true, FALSE, FALSE, TRUE},
                         Case{true, TRUE, true, FALSE, TRUE, FALSE}, Case{true, FALSE, false, TRUE, TRUE, FALSE}}) {
        uitest::Screen screen;
        EditOnBar frame;
        frame.edit->SetEditText("hello");
        frame.edit->SetReadOnly(c.readOnly);
        CSTKControlEditCtrl* edit = frame.edit->GetEditCtrl();
        if (c.clipboard) {
            // Fills the clipboard through the box itself by copying all five characters; the
            // selection under test is set afterwards.
            edit->SetSel(0, 5);
            edit->SendMessage(WM_COPY);
        } else if (OpenClipboard(nullptr)) {
            // The clipboard can still hold text from an earlier case, so it has to be emptied
            // explicitly.
            EmptyClipboard();
            CloseClipboard();
        }
        edit->SetSel(0, c.select ? 3 : 0);
        EXPECT_EQ(edit->IsContextCommandEnabled(kIdEditCut), c.cut) << c.select << c.readOnly << c.clipboard;
        EXPECT_EQ(edit->IsContextCommandEnabled(kIdEditCopy), c.copy) << c.select << c.readOnly << c.clipboard;
        EXPECT_EQ(edit->IsContextCommandEnabled(kIdEditPaste), c.paste) << c.select << c.readOnly << c.clipboard;
    }
}

TEST(ControlEdit, CopyAndPasteFromTheRightClickMenuRunOnTheEdit) {
    uitest::Screen screen;
    EditOnBar frame;
    frame.edit->SetEditText("hello");
    frame.edit->SetFocused(TRUE);
    screen.run();
    const HWND window = frame.window();
    RECT r{};
    GetWindowRect(window, &r);
    // Packs a screen position inside the box into the message parameter, x in the low word and y
    // in the high word. The message is posted, which returns at once and lets the script go on to
    // the key that picks the menu entry.
    const LPARAM at = static_cast<LPARAM>((r.left + 5) | ((r.top + 5) << 16));
    // The whole text is selected at focus time: Copy takes it.
    screen.script().call([&] { PostMessage(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), at); }).key('C');
    screen.run();
    // Emptied so that the final "hello" can only have come from the clipboard.
    frame.edit->SetEditText("");
    screen.script().call([&] { PostMessage(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), at); }).key('P');
    screen.run();
    EXPECT_STREQ(frame.edit->GetEditText(), "hello");
    EXPECT_TRUE(frame.site.commands.empty());
}

// The focused box holds one count of the mouse manager's lock: other bars
// stop following the mouse until it loses the focus or goes away.
TEST(ControlEdit, TheFocusedBoxHoldsTheMouseLockOnce) {
    uitest::Screen screen;
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    // The manager is shared by the whole process, so the test measures changes from the current
    // count and does not assume 0.
    const int base = mouse.m_nLock;
    {
        EditOnBar frame;
        frame.edit->SetFocused(TRUE);
        // Focusing a box that already has the focus must not take a second count, as losing the
        // focus gives back just one.
        frame.edit->SetFocused(TRUE);
        EXPECT_EQ(mouse.m_nLock, base + 1) << "focused twice";
        frame.edit->SetFocused(FALSE);
        EXPECT_EQ(mouse.m_nLock, base) << "focus lost";
        frame.edit->SetFocused(TRUE);
        // Removes the box without taking its focus away first. The count is read after the fixture
        // has gone as well.
        frame.bar->GetControls()->Remove(frame.edit);
    }
    EXPECT_EQ(mouse.m_nLock, base) << "a box removed while focused";
}

// Shell completion on a bar's edit: the flags survive a new window and a
// copy; typing a path shows the drop-down and Down takes its first path.
TEST(ControlEdit, ShellCompletionFollowsTheWindowAndTheCopy) {
    uitest::Screen screen;
    testing_support::TempFolder folder;
    // The temporary stream closes at the end of this statement, so the file is on disk before
    // completion looks for it.
    std::ofstream(folder.path + "/report.txt") << "r";
    EditOnBar frame;
    frame.edit->EnableShellAutoComplete(SHACF_FILESYSTEM);
    ASSERT_NE(frame.edit->GetAutoComplete(), nullptr);
    frame.edit->OnThemeChanged();
    // Destroys the edit window outright, leaving the layout below to create a new one. Completion
    // has to be attached again from the flags kept by the control.
    frame.edit->GetEditCtrl()->DestroyWindow();
    frame.bar->CalcDockingLayout(600, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    ASSERT_NE(frame.window(), nullptr);
    ASSERT_NE(frame.edit->GetAutoComplete(), nullptr) << "attached again to the new window";

    frame.edit->SetFocused(TRUE);
    // The typed path stops at "/re", which matches the one file in the folder, so the first entry
    // in the list is known.
    screen.script().chars(folder.path + "/re");
    screen.run();
    ASSERT_NE(frame.edit->GetAutoComplete()->GetDropdown(), nullptr);
    screen.script().key(VK_DOWN);
    screen.run();
    EXPECT_EQ(frame.shown(), folder.path + "/report.txt");
    frame.edit->SetFocused(FALSE);

    // The copy is never put on a bar, so only the stored flags are compared.
    CSTKControlEdit copy;
    copy.Copy(frame.edit);
    EXPECT_EQ(copy.GetShellAutoCompleteFlags(), SHACF_FILESYSTEM);
}

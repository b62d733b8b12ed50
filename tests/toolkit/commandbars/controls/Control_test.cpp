/*
 * Checks a single control: how it executes, splits its texts, follows a bound action and records
 * its use. Execution first sends a notification to the bar's site and follows it with WM_COMMAND
 * only if the site answers 0, so the site's log shows both the messages and their order. The
 * fixture supplies a shown bar with one laid-out button of id 100; the later tests work on bare
 * controls and collections.
 */
#include "toolkit/commandbars/controls/Control.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// The owner window of a bar: logs the control notifications and commands
// and answers the notification as told.
class Site : public CWnd {
public:
    // Log lines are made of a fixed prefix and the numbers received, so the tests can compare
    // whole strings. The two messages handled here do not reach the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == STKWM_CONTROLNOTIFY) {
            const auto* record = reinterpret_cast<const STKNMHDR_CONTROL*>(lParam);
            log.push_back("10338 " + std::to_string(wParam) + " code " + std::to_string(record->code));
            return answer;
        }
        if (message == WM_COMMAND) {
            log.push_back("WM_COMMAND " + std::to_string(wParam));
            // The command is logged before the callback runs, because the callback may destroy the
            // bar that sent it.
            if (onCommand)
                onCommand();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> log;
    LRESULT answer = 0;
    // A plain function pointer accepts only lambdas without captures, so a callback has to reach
    // its data through globals.
    void (*onCommand)() = nullptr;
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        site.CreateEx(0, AfxRegisterWndClass(0), "site", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr);
        bar = new CSTKCommandBar;
        bar->SetPosition(stkBarTop);
        bar->CreateBar(&site, RECT{0, 0, 300, 30});
        button = bar->GetControls()->Add(stkControlButton, 100);
        // Gives the button its rect; centre() depends on this layout having been committed.
        bar->CalcLayout(300, stkLayoutHorzDock | stkLayoutCommit);
    }
    void TearDown() override {
        // The bar is null when a test has already released it through another pointer; a second
        // release would hit a dead object.
        if (bar)
            bar->InternalRelease();
        site.DestroyWindow();
        CSTKPaintManager::Done();
    }
    POINT centre() const {
        const RECT& r = button->GetRect();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    uitest::Screen screen;
    Site site;
    CSTKCommandBar* bar = nullptr;
    CSTKControl* button = nullptr;
};

using Log = std::vector<std::string>;

}  // namespace

// With answer 0 both messages arrive, the notification first. With answer 1 the site has dealt
// with it and the command is held back.
TEST_F(ControlTest, ExecutionNotifiesFirstAndSendsTheCommandOnlyWhenUnanswered) {
    button->OnExecute();
    EXPECT_EQ(site.log, (Log{"10338 100 code 100", "WM_COMMAND 100"}));
    site.log.clear();
    site.answer = 1;
    button->OnExecute();
    EXPECT_EQ(site.log, (Log{"10338 100 code 100"}));
}

TEST_F(ControlTest, AClickExecutesAndAPressReleasedOutsideSendsNothing) {
    auto& s = screen.script();
    s.click(bar->GetSafeHwnd(), centre());
    screen.run();
    EXPECT_EQ(site.log, (Log{"10338 100 code 100", "WM_COMMAND 100"}));
    EXPECT_EQ(button->GetPressed(), 0);

    site.log.clear();
    // The pointer leaves the button while the mouse is down, so the release at 290, 25 cancels the
    // press. The capture must be given up in that case too.
    s.move(bar->GetSafeHwnd(), centre()).down().move(bar->GetSafeHwnd(), POINT{290, 25}).up();
    screen.run();
    EXPECT_TRUE(site.log.empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

// With an interval of 100 and a hold of 250, one notification goes out on the press and one each
// at 100 and 200, making 3. The further 300 after the release would add more if the timer were
// still running.
TEST_F(ControlTest, HoldingAnAutoRepeatButtonSendsAtOnceAndOnEveryTickButNotOnRelease) {
    button->SetExecuteOnPressInterval(100);
    // Answering the notification suppresses WM_COMMAND, so the log size equals the number of
    // executions.
    site.answer = 1;
    auto& s = screen.script();
    s.move(bar->GetSafeHwnd(), centre()).down();
    s.advance(250);
    // Runs inside the script, between hold and release; checking only after run() could not tell a
    // tick from a send on release.
    s.call([&] { EXPECT_EQ(site.log.size(), 3u); });
    s.up().advance(300);
    screen.run();
    EXPECT_EQ(site.log.size(), 3u);
    for (const std::string& line : site.log)
        EXPECT_EQ(line, "10338 100 code 100");
}

// Global because the site's callback cannot capture the fixture.
CSTKCommandBar* g_doomed = nullptr;

TEST_F(ControlTest, ACommandThatDestroysTheBarLeavesTheControlUntouched) {
    // The command closes the bar while the control is executing.
    g_doomed = bar;
    // Ownership passes to g_doomed, so TearDown does not release the bar again.
    bar = nullptr;
    site.onCommand = [] {
        g_doomed->InternalRelease();
        g_doomed = nullptr;
    };
    // The extra reference keeps the control alive once its bar is gone, so its state can still be
    // read. It is given back at the end.
    button->InternalAddRef();
    button->OnExecute();
    EXPECT_EQ(site.log, (Log{"10338 100 code 100", "WM_COMMAND 100"}));
    EXPECT_EQ(button->GetParent(), nullptr);
    // An ordinary click ends with 0. Here the value in force during execution remains, which shows
    // that the control did not reset itself after losing its bar.
    EXPECT_EQ(button->GetPressed(), 2);
    button->InternalRelease();
}

// Newlines divide a prompt into description, tooltip and caption, in that order. When there are
// fewer parts the last one fills the rest: "word\nphrase" gives "phrase" for both tooltip and
// caption, and a prompt without a newline serves as all three.
TEST(ControlTexts, PromptsAndCaptionsSplitIntoTheirParts) {
    struct Case {
        const char* prompt;
        const char* description;
        const char* tooltip;
        const char* caption;
    };
    const Case cases[] = {
        {"word\nphrase", "word", "phrase", "phrase"},
        {"whole text", "whole text", "whole text", "whole text"},
        {"Saves the file\nSave\nSave As", "Saves the file", "Save", "Save As"},
    };
    for (const Case& c : cases) {
        CSTKControl control;
        control.SetPrompt(c.prompt);
        EXPECT_STREQ(control.GetDescription(), c.description) << c.prompt;
        EXPECT_STREQ(control.GetTooltip(), c.tooltip) << c.prompt;
        EXPECT_STREQ(control.GetCaption(), c.caption) << c.prompt;
    }
    CSTKControl control;
    // The part after the tab becomes the automatic shortcut text. GetShortcutText returns it until
    // a text is set explicitly, as with F12 below.
    control.SetCaption("Save\tCtrl+S");
    EXPECT_STREQ(control.GetCaption(), "Save");
    EXPECT_STREQ(control.GetShortcutTextAuto(), "Ctrl+S");
    EXPECT_STREQ(control.GetShortcutText(), "Ctrl+S");
    control.SetShortcutText("F12");
    EXPECT_STREQ(control.GetShortcutText(), "F12");
    // An empty prompt changes nothing.
    control.SetPrompt("");
    EXPECT_STREQ(control.GetCaption(), "Save");
}

TEST(ControlActions, BindingFollowsTheActionAndUnbindingRestoresTheControl) {
    CSTKCommandBars bars;
    CSTKControlAction* action = bars.GetActions()->Add(500);
    action->SetCaption("Action caption\tCtrl+A");
    EXPECT_STREQ(action->GetCaption(), "Action caption");

    CSTKControl control;
    control.SetCaption("Mine");
    control.SetTooltip("my tip");
    // Disabled on purpose, so that the enabled state seen after binding can only come from the
    // action.
    control.SetEnabled(FALSE);
    control.SetAction(action);
    // Its texts emptied: the action's show.
    EXPECT_EQ(control.GetID(), 500);
    EXPECT_STREQ(control.GetCaption(), "Action caption");
    EXPECT_STREQ(control.GetTooltip(), action->GetTooltip());
    // Enabled and checked follow the action.
    EXPECT_TRUE(control.GetEnabled());
    action->SetEnabled(FALSE);
    action->SetChecked(TRUE);
    EXPECT_FALSE(control.GetEnabled());
    EXPECT_TRUE(control.GetChecked());
    // In customise mode every bound control counts as enabled.
    bars.SetCustomizeMode(TRUE);
    EXPECT_TRUE(control.GetEnabled());
    bars.SetCustomizeMode(FALSE);
    // Own caption wins over the action's, a custom caption over both.
    control.SetCaption("Own");
    EXPECT_STREQ(control.GetCaption(), "Own");
    control.SetCustomCaption("Custom");
    EXPECT_STREQ(control.GetCaption(), "Custom");
    // An invisible action hides the control whatever its hide flags.
    EXPECT_TRUE(control.IsVisible());
    action->SetVisible(FALSE);
    EXPECT_FALSE(control.IsVisible());
    EXPECT_FALSE(control.IsVisible(0xFFFFFFFF));
    action->SetVisible(TRUE);

    control.SetAction(nullptr);
    EXPECT_EQ(control.GetAction(), nullptr);
    EXPECT_EQ(action->GetCount(), 0);
    // The action is still disabled and checked at this point, and the control itself was disabled
    // before binding. Unbinding nevertheless leaves it enabled and unchecked.
    EXPECT_EQ(control.GetEnabled(), 1);
    EXPECT_EQ(control.GetChecked(), 0);
}

// The control is declared outside the block and so outlives the command bars. Their destruction
// has to clear its action pointer, or it would dangle.
TEST(ControlActions, ReleasingTheActionsUnbindsEveryControl) {
    CSTKControl control;
    {
        CSTKCommandBars bars;
        control.SetAction(bars.GetActions()->Add(42));
        EXPECT_EQ(bars.GetActions()->FindAction(42), control.GetAction());
        EXPECT_EQ(bars.GetActions()->FindAction(0), nullptr);
        EXPECT_EQ(bars.GetActions()->FindAction(0xFFFFFFF), nullptr);
    }
    EXPECT_EQ(control.GetAction(), nullptr);
    EXPECT_EQ(control.GetEnabled(), 1);
}

// Executing item 301 also counts as a use of 300, the popup whose menu holds it. Id 302 is hidden
// as well but not executed, so it stays unused.
TEST(ControlExecution, AMenuCommandMarksItselfAndTheMenusOpenerAsUsed) {
    uitest::Screen screen;
    CSTKCommandBars bars;
    CSTKControls controls;
    // Set before the controls are added, so that they are created in a collection that already
    // knows where use is recorded.
    controls.SetCommandBars(&bars);
    CSTKControl* popup = controls.Add(stkControlPopup, 0);
    popup->SetID(300);
    CSTKCommandBar* menu = popup->GetCommandBar();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetControlPopup(), popup);
    CSTKControl* item = menu->GetControls()->Add(stkControlButton, 301);
    // Only hidden commands have their use recorded.
    const int hidden[] = {300, 301, 302};
    bars.HideCommands(hidden, 3);
    item->OnExecute();
    EXPECT_TRUE(bars.IsCommandUsed(301));
    EXPECT_TRUE(bars.IsCommandUsed(300));
    EXPECT_FALSE(bars.IsCommandUsed(302));
    // In a popup the control is not left pressed.
    EXPECT_EQ(item->GetPressed(), 0);
    CSTKPaintManager::Done();
}

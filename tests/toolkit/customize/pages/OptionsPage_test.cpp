/*
 * Drives the Options page inside an open sheet and checks that its controls change the command
 * bars' options at once. A single script step clicks the controls, records enabled states, button
 * sizes and usage data in locals, and then cancels the sheet. The options themselves are read
 * after screen.run(), so the test also shows that Cancel does not take the changes back.
 */
#include "toolkit/customize/pages/OptionsPage.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/combobox/ComboBoxMessages.h"
#include "platform/comctl/propsheet/PropertySheets.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/customize/sheet/CustomizeSheet.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;

namespace {

class OptionsTestApp : public CWinApp {
public:
    OptionsTestApp() : CWinApp("OptionsTests") {}
};

// SendMessage returns only after the click has been handled, so a caller can read the new state on
// its next line.
void optionsClick(HWND page, int id) {
    HWND button = GetDlgItem(page, id);
    SendMessage(button, BM_CLICK, 0, 0);
}

}  // namespace

TEST(OptionsPage, ChangesReachTheOptionsAtOnce) {
    uitest::Screen screen;
    OptionsTestApp app;
    bartest::Site site;
    site.make(RECT{0, 0, 800, 600});
    CSTKCommandBars bars;
    bars.SetSite(&site);
    bars.SetCustomizable(TRUE);
    auto* bar = static_cast<CSTKToolBar*>(bars.AddToolBar());
    bar->SetPosition(stkBarTop);
    bar->CreateBar(&site, RECT{0, 0, 600, 30});
    bar->GetControls()->Add(stkControlButton, 300);
    bar->SetVisible(TRUE);
    // Full menus start switched off, so the first click on the page turns them on, and the delay
    // box starts enabled.
    bars.GetOptions().bAlwaysShowFullMenus = FALSE;
    bars.HideCommand(300);
    // Marks the command as used, which gives the reset further down something to clear.
    bars.SetCommandUsed(300);
    ASSERT_TRUE(bars.IsCommandUsed(300));

    CSTKCustomizeSheet sheet(&bars);
    // Added behind the Toolbars and Commands pages, which makes it page 2.
    CSTKCustomizeOptionsPage options(&sheet);
    sheet.AddPage(&options);
    // Each flag starts at the opposite of its expected value, so a step that is not reached makes
    // the checks fail.
    BOOL delayEnabledBefore = FALSE, delayEnabledAfter = TRUE, accelEnabled = TRUE;
    SIZE iconsBefore{}, iconsAfter{};
    BOOL usedAfterNo = FALSE, usedAfterYes = TRUE;
    auto& s = screen.script();
    s.call([&] { sheet.DoModal(); });
    s.call([&] {
        sheet.SetActivePage(2);
        HWND page = options.GetSafeHwnd();
        delayEnabledBefore = IsWindowEnabled(GetDlgItem(page, 101));
        optionsClick(page, 100);
        delayEnabledAfter = IsWindowEnabled(GetDlgItem(page, 101));
        // Switching screen tips off must also disable box 105.
        optionsClick(page, 104);
        accelEnabled = IsWindowEnabled(GetDlgItem(page, 105));
        iconsBefore = bar->GetButtonSize();
        optionsClick(page, 103);
        iconsAfter = bar->GetButtonSize();
        HWND combo = GetDlgItem(page, 106);
        // CB_SETCURSEL sends no notification to the parent, so the page is sent CBN_SELCHANGE by
        // hand on the next line.
        SendMessage(combo, CB_SETCURSEL, 4, 0);
        SendMessage(page, WM_COMMAND, MAKEWPARAM(106, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        // The answer is set before the call, because the question's message box is modal. No must
        // keep the usage data and Yes must clear it.
        screen.answerNextMessageBox(IDNO);
        options.OnResetUsageData();
        usedAfterNo = bars.IsCommandUsed(300);
        screen.answerNextMessageBox(IDYES);
        options.OnResetUsageData();
        usedAfterYes = bars.IsCommandUsed(300);
        sheet.PressButton(PSBTN_CANCEL);
    });
    screen.run();
    const CSTKCommandBars::Options& o = bars.GetOptions();
    EXPECT_TRUE(delayEnabledBefore);
    EXPECT_FALSE(delayEnabledAfter);
    EXPECT_TRUE(o.bAlwaysShowFullMenus);
    EXPECT_TRUE(o.bShowFullAfterDelay);  // disabled, not changed
    EXPECT_FALSE(o.bToolBarScreenTips);
    EXPECT_FALSE(accelEnabled);
    EXPECT_TRUE(o.bLargeIcons);
    EXPECT_GT(iconsAfter.cx, iconsBefore.cx);
    EXPECT_EQ(o.animation, 4);
    EXPECT_TRUE(usedAfterNo);
    EXPECT_FALSE(usedAfterYes);
    CSTKMouseManager::Instance().SendTrackLostAll();
}

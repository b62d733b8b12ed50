// CPropertySheet and CPropertyPage: a modal two-page sheet whose pages hear
// their notifications as virtual members (with data exchange on leaving a
// page), the sheet object joined to its window while it runs, and a page
// that refuses to be left.
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/mfc/dialogs/CPropertySheet.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace win;

constexpr int kPageValue = 301;
constexpr int kPageCheck = 302;

// Every notification appends the page's name and the event to one log shared by the pages of a
// test, so their order across pages can be compared as a single list. The log is held by reference
// and must outlive the page.
class LoggedPage : public CPropertyPage {
public:
    LoggedPage(std::vector<std::string>& log, std::string name, const DialogTemplateWriter& t)
        : log_(log), name_(std::move(name)) {
        InitModalIndirect(t.bytes().data(), t.size());
        m_title = name_;
    }
    BOOL OnSetActive() override { return note("set-active", CPropertyPage::OnSetActive()); }
    // The answer is worked out before note runs, so the base class has finished its data exchange
    // when the line is logged. With keep set, the base is not called at all and FALSE refuses the
    // change of page.
    BOOL OnKillActive() override { return note("kill-active", keep ? FALSE : CPropertyPage::OnKillActive()); }
    BOOL OnApply() override { return note("apply", CPropertyPage::OnApply()); }
    void OnReset() override { note("reset", TRUE); }
    bool keep = false;

private:
    BOOL note(const char* what, BOOL answer) {
        log_.push_back(name_ + " " + what);
        return answer;
    }
    std::vector<std::string>& log_;
    std::string name_;
};

class ValuePage : public LoggedPage {
public:
    using LoggedPage::LoggedPage;
    int value = 5;
    // The direction comes from dx: the same line fills the edit control from value when the page
    // is made and reads it back when the page is left.
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kPageValue, value); }
};

class SheetApp : public CWinApp {
public:
    SheetApp() : CWinApp("PropertySheetTests") {}
};

class PropertySheets : public ::testing::Test {
protected:
    PropertySheets() {
        RegisterControlClasses();
        // The controls go in here because a page takes the template's bytes in its constructor, so
        // both templates must be complete before a test body builds its pages.
        first.control("EDIT", "", kPageValue, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 7, 7, 60, 12);
        second.control("BUTTON", "&Check", kPageCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 7, 60, 10);
    }
    uitest::Screen scr;
    SheetApp app;
    DialogTemplateWriter first{WS_CHILD | DS_CONTROL, 0, 0, 150, 80, "First"};
    DialogTemplateWriter second{WS_CHILD | DS_CONTROL, 0, 0, 150, 80, "Second"};
    std::vector<std::string> log;
};

TEST_F(PropertySheets, PagesHearTheirNotificationsAndExchangeDataOnTheWay) {
    ValuePage page1(log, "Page1", first);
    LoggedPage page2(log, "Page2", second);
    CPropertySheet sheet("Demo");
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    EXPECT_EQ(sheet.GetPageCount(), 2);

    std::vector<std::string> tabs;
    bool applyShown = true;
    // The script only queues these steps; they run inside DoModal's message loop further down.
    // That is why the sheet and its pages have windows here, though DoModal is called later in the
    // text.
    scr.script().call([&] {
        ASSERT_TRUE(sheet.m_hWnd);
        EXPECT_EQ(sheet.m_hWnd, GetActiveWindow());
        CTabCtrl* tab = sheet.GetTabControl();
        ASSERT_TRUE(tab);
        for (int i = 0; i < tab->GetItemCount(); ++i) {
            char buf[16] = {};
            TCITEM item;
            item.mask = TCIF_TEXT;
            item.pszText = buf;
            item.cchTextMax = sizeof buf;
            tab->GetItem(i, &item);
            tabs.push_back(buf);
        }
        applyShown = GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW) != nullptr;
        EXPECT_EQ(sheet.GetActivePage(), &page1);
        SetWindowText(GetDlgItem(page1.m_hWnd, kPageValue), "42");
        // Drops what was logged while the sheet opened, so the list checked at the end starts with
        // leaving the first page.
        log.clear();
    });
    // Ctrl+Tab goes to the next page, which first asks Page1 to let go. Its OnKillActive carries
    // the typed "42" into value, replacing the initial 5.
    scr.script().keyDown(VK_CONTROL).key(VK_TAB).keyUp(VK_CONTROL);
    scr.script().call([&] {
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(page1.value, 42) << "leaving the page saved its data";
    });
    scr.script().key(VK_RETURN);
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_EQ(tabs, (std::vector<std::string>{"Page1", "Page2"}));
    EXPECT_FALSE(applyShown);
    // On OK only the active page, Page2, is asked to let go; after that both pages apply, in the
    // order they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"Page1 kill-active", "Page2 set-active", "Page2 kill-active",
                                             "Page1 apply", "Page2 apply"}));
    // The members are joined to their windows only while the sheet runs, so both handles are null
    // again once DoModal has returned.
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(page1.m_hWnd, nullptr);
}

TEST_F(PropertySheets, APageThatRefusesToBeLeftKeepsTheSheetOnItAndCancelResetsEveryMadePage) {
    LoggedPage page1(log, "Page1", first);
    LoggedPage page2(log, "Page2", second);
    page1.keep = true;
    CPropertySheet sheet("Demo");
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    scr.script().call([&] { log.clear(); });
    scr.script().call([&] { EXPECT_FALSE(sheet.SetActivePage(1)); });
    scr.script().call([&] { EXPECT_EQ(sheet.GetActivePage(), &page1); });
    scr.script().key(VK_ESCAPE);
    EXPECT_EQ(sheet.DoModal(), 0);
    // Page2 was never shown, so it logs nothing, not even a reset. The refused change shows as a
    // kill-active with no set-active after it.
    EXPECT_EQ(log, (std::vector<std::string>{"Page1 kill-active", "Page1 reset"}));
}

}  // namespace

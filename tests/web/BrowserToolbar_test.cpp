/*
 * Runs a real browser view with its toolbar inside a parent window and checks the layout, which
 * commands are enabled, and what the address box shows and remembers. The fixture sets two global
 * hooks and builds the windows before each test, then undoes both. Tests act as a user would,
 * through command and notification messages, and read the outcome from the web view's address or
 * from the toolbar.
 */
#include "web/BrowserView.h"

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlComboBox.h"
#include "toolkit/commandbars/controls/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VNT;

// A command's enabled state as the toolbar's update asks for it.
class EnableProbe : public win::CCmdUI {
public:
    // Any non-zero value counts as enabled, not just TRUE.
    void Enable(win::BOOL on) override {
        asked = true;
        enabled = on != win::FALSE;
    }
    // Tells a disabled command from one that no handler answered; enabled is false in both cases.
    bool asked = false;
    bool enabled = false;
};

// A studio view whose navigations can be reported complete, as the page's
// browser reports them on a screen that loads pages.
class ProbeView : public CIDEBrowserView {
public:
    // Completion is reported only if the web view really took the URL, so a refused or redirected
    // navigation does not look finished.
    void load(const std::string& url) {
        Navigate(url);
        if (webView()->uri() == url)
            OnNavigateComplete(url);
    }
};

class BrowserToolbars : public ::testing::Test {
protected:
    void SetUp() override {
        // Both hooks are global, so they are set before the view exists and cleared again in
        // TearDown to keep them out of other tests.
        browserBaseUrlSource() = [] { return std::string("http://www.vantor.com"); };
        openOutsideHook() = [](const std::string&) { return true; };
        parent = win::CreateWindowEx(0, win::AfxRegisterWndClass(0), "", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 0,
                                     0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null parent or a view that failed to create.
        ASSERT_NE(parent, nullptr);
        view = new ProbeView;
        ASSERT_TRUE(view->Create(nullptr, "", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 700, 500},
                                 win::CWnd::FromHandle(parent), 1));
        // Called by hand because no frame is there to do it.
        view->OnInitialUpdate();
    }
    void TearDown() override {
        // The child view's window goes down with the parent, while the hooks it may call are still
        // set.
        win::DestroyWindow(parent);
        openOutsideHook() = nullptr;
        browserBaseUrlSource() = nullptr;
    }

    // Sends the update query that MFC uses for toolbar buttons. A command without a handler fails
    // the probe.asked check instead of passing for disabled.
    bool enabled(win::UINT id) {
        EnableProbe probe;
        view->OnCmdMsg(id, win::CN_UPDATE_COMMAND_UI, &probe, nullptr);
        EXPECT_TRUE(probe.asked) << id;
        return probe.enabled;
    }
    // SendMessage returns only after the view has handled the command, so the result can be read
    // on the next line.
    void command(win::UINT id) { win::SendMessage(view->GetSafeHwnd(), win::WM_COMMAND, id, 0); }
    // The toolkit's execute notification of the address box (Enter in it).
    void enterInAddressBox(const std::string& text) {
        CSTKControlComboBox* box = view->toolbar().addressBox();
        ASSERT_NE(box, nullptr);
        box->SetEditText(text.c_str());
        // The record can live on the stack because the notification is sent, not posted.
        STKNMHDR_CONTROL record;
        record.idFrom = kBrowserAddress;
        record.code = static_cast<win::UINT>(STKN_EXECUTE);
        record.pControl = box;
        EXPECT_EQ(win::SendMessage(view->GetSafeHwnd(), STKWM_CONTROLNOTIFY, kBrowserAddress,
                                   reinterpret_cast<win::LPARAM>(&record)),
                  1);
    }

    // As a member, the screen exists before SetUp creates any window and outlives TearDown.
    uitest::Screen screen;
    win::HWND parent = nullptr;
    ProbeView* view = nullptr;
};

TEST_F(BrowserToolbars, TheBarHoldsTheBrowserCommandsAboveThePage) {
    CSTKToolBar* bar = view->toolbar().bar();
    ASSERT_NE(bar, nullptr);
    // The browser's commands first (the bar may add its own expand button).
    std::vector<int> ids;
    // Reads seven controls at most, so an extra button at the end is ignored, while a missing one
    // shortens the list and fails the comparison.
    for (int i = 0; i < bar->GetControls()->GetCount() && i < 7; ++i)
        ids.push_back(bar->GetControls()->GetAt(i)->GetID());
    EXPECT_EQ(ids, (std::vector<int>{32954, 32953, 32955, 32956, 32957, 32969, 32970}));
    ASSERT_NE(view->toolbar().addressBox(), nullptr);
    EXPECT_EQ(view->toolbar().addressBox()->GetCaption().str(), "Address");

    win::RECT barRect{}, page{};
    win::GetWindowRect(bar->GetSafeHwnd(), &barRect);
    win::GetWindowRect(view->webView()->window(), &page);
    // Without this check a bar collapsed to zero height would still satisfy the position checks
    // below.
    EXPECT_GT(barRect.bottom, barRect.top);
    EXPECT_EQ(barRect.right - barRect.left, 700);
    EXPECT_EQ(page.top, barRect.bottom);
    // The page gets whatever the bar leaves of the view's 500 pixels; a bar 30 high would leave
    // 470.
    EXPECT_EQ(page.bottom - page.top, 500 - (barRect.bottom - barRect.top));
}

TEST_F(BrowserToolbars, CommandsAreEnabledByTheBrowsersStateAndRun) {
    struct Case {
        win::UINT id;
        bool enabled;
    };
    for (const Case& c : {Case{kBrowserBack, false}, Case{kBrowserForward, false}, Case{kBrowserStop, false},
                          Case{kBrowserRefresh, true}, Case{kBrowserHome, true}, Case{kBrowserGo, true}})
        EXPECT_EQ(enabled(c.id), c.enabled) << c.id;

    // Moves off the start page first, so the address checked next can only come from the Home
    // command.
    view->Navigate("http://www.vantor.com/Games.aspx");
    command(kBrowserHome);
    EXPECT_EQ(view->webView()->uri(), "http://www.vantor.com/IDE/Start.aspx");
    view->SetHomeUrl("");
    EXPECT_FALSE(enabled(kBrowserHome));
    // Sending the message directly skips the toolbar's enabled state, so the handler itself has to
    // cope with an empty home URL.
    command(kBrowserHome);  // disabled: nothing happens
    EXPECT_EQ(view->webView()->uri(), "http://www.vantor.com/IDE/Start.aspx");

    view->toolbar().addressBox()->SetEditText("http://www.vantor.com/Catalog.aspx");
    command(kBrowserGo);
    EXPECT_EQ(view->webView()->uri(), "http://www.vantor.com/Catalog.aspx");
}

// The box's list keeps each typed address once, newest first, ten at most.
TEST_F(BrowserToolbars, TheAddressBoxKeepsTenTypedAddresses) {
    const auto page = [](int n) { return "http://www.vantor.com/p" + std::to_string(n); };
    enterInAddressBox(page(1));
    EXPECT_EQ(view->webView()->uri(), page(1));
    enterInAddressBox(page(1));
    EXPECT_EQ(view->toolbar().addressList(), std::deque<std::string>{page(1)});
    // Pages 2 to 11 join page 1, making eleven, so page 1 is the one that drops out.
    for (int n = 2; n <= 11; ++n)
        enterInAddressBox(page(n));
    const std::deque<std::string> list = view->toolbar().addressList();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), page(11));
    EXPECT_EQ(list.back(), page(2));
}

// The box shows the product's pages the view reaches, not other sites'.
TEST_F(BrowserToolbars, TheAddressBoxFollowsTheProductsPagesOnly) {
    struct Case {
        const char* url;
        const char* shown;
    };
    // The rows run in order on one view. The res: row expects the address left by the row before
    // it, which shows that such a page leaves the box unchanged. The last row shows that a
    // subdomain counts as the product's own.
    for (const Case& c : {Case{"http://www.vantor.com/Games.aspx", "http://www.vantor.com/Games.aspx"},
                          Case{"res://vantor/215", "http://www.vantor.com/Games.aspx"},
                          Case{"http://help.vantor.com/a", "http://help.vantor.com/a"}}) {
        view->load(c.url);
        EXPECT_EQ(view->toolbar().addressText(), c.shown) << c.url;
    }
}

}  // namespace

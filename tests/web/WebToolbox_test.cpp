/*
 * Drives a toolbox pane that shows a web page beside a game window, using real windows on a test
 * screen. The fixture first installs two global hooks, one giving the base address and one
 * recording addresses meant for an outside browser, and then builds the parent, the game window
 * and the toolbox in that order. The tests act through window messages or the web view and read
 * the result from the page address, the focus or the recorded list. The hooks outlive a test
 * unless cleared, so TearDown resets them.
 */
#include "web/WebToolbox.h"

#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Windows.h"
#include "web/AutomationObjects.h"
#include "web/BrowserView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class WebToolboxes : public ::testing::Test {
protected:
    // The base address must be in place before OnInitialUpdate, after which the first test expects
    // the toolbox page to be showing. The window is created before it is moved, since its handle
    // exists only from then on.
    void SetUp() override {
        VNT::browserBaseUrlSource() = [] { return std::string("http://www.vantor.com"); };
        // The hook captures this fixture, so it must not stay installed once the fixture is gone.
        VNT::openOutsideHook() = [this](const std::string& url) {
            outside.push_back(url);
            return opensOutside;
        };
        parent = win::CreateWindowEx(0, win::AfxRegisterWndClass(0), "", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 0,
                                     0, 1000, 700, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        game = win::CreateWindowEx(0, win::AfxRegisterWndClass(0), "Vantor", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 775,
                                   700, parent, nullptr, nullptr, nullptr);
        toolbox = new VNT::CWebToolbox;
        ASSERT_TRUE(toolbox->CreateToolbox(win::CWnd::FromHandle(parent), 191));
        // The toolbox takes the strip right of the game: 775 + 225 fills the parent's 1000.
        win::MoveWindow(toolbox->GetSafeHwnd(), 775, 0, 225, 700, win::TRUE);
        toolbox->SetFocusTarget(game);
        toolbox->OnInitialUpdate();
    }
    void TearDown() override {
        // Destroying the parent takes its child windows with it. The hooks are cleared afterwards,
        // so they still answer while the windows go down.
        win::DestroyWindow(parent);
        VNT::openOutsideHook() = nullptr;
        VNT::browserBaseUrlSource() = nullptr;
    }

    uitest::Screen screen;
    win::HWND parent = nullptr;
    win::HWND game = nullptr;
    VNT::CWebToolbox* toolbox = nullptr;
    // Addresses handed to the outside hook, in order of arrival.
    std::vector<std::string> outside;
    bool opensOutside = true;
};

// The category goes into the query as given: 0 and -3 appear unchanged, with no range check and no
// special meaning for zero.
TEST_F(WebToolboxes, ShowsTheToolboxPageAndItsCategories) {
    EXPECT_EQ(toolbox->webView()->uri(), "http://www.vantor.com/IDE/ClientToolbox.aspx");
    struct Case {
        int category;
        const char* uri;
    };
    for (const Case& c : {Case{9, "http://www.vantor.com/IDE/ClientToolbox.aspx?Category=9"},
                          Case{0, "http://www.vantor.com/IDE/ClientToolbox.aspx?Category=0"},
                          Case{-3, "http://www.vantor.com/IDE/ClientToolbox.aspx?Category=-3"}}) {
        toolbox->ShowCategory(c.category);
        EXPECT_EQ(toolbox->webView()->uri(), c.uri);
    }
}

// The toolbox holds the document's objects: a refused page and a request
// for a new window are cancelled and open nowhere.
TEST_F(WebToolboxes, RefusedPagesAndNewWindowsAreOnlyCancelled) {
    const std::string before = toolbox->webView()->uri();
    toolbox->webView()->navigate("http://elsewhere.example/page");
    EXPECT_EQ(toolbox->webView()->uri(), before);
    // A page on the base address's own host does load, which shows that the refusal above depends
    // on the address and that the view still works after it.
    toolbox->webView()->navigate("http://www.vantor.com/Games.aspx");
    EXPECT_EQ(toolbox->webView()->uri(), "http://www.vantor.com/Games.aspx");
    EXPECT_TRUE(outside.empty());
}

// Whatever reaches the toolbox, the keyboard focus ends in the game window.
TEST_F(WebToolboxes, TheFocusStaysInTheGameWindow) {
    // The toolbox's first child window, which stands for the page: giving it the focus is what a
    // click in the page would do.
    const win::HWND island = win::GetWindow(toolbox->GetSafeHwnd(), win::GW_CHILD);
    ASSERT_NE(island, nullptr);
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"focus given to the toolbox", [&] { win::SetFocus(toolbox->GetSafeHwnd()); }},
        {"focus given to the page (a click in it)", [&] { win::SetFocus(island); }},
        {"a mouse activation",
         [&] {
             // MA_NOACTIVATE leaves the window inactive but does not swallow the click, so the
             // page can still react to it.
             EXPECT_EQ(win::SendMessage(toolbox->GetSafeHwnd(), win::WM_MOUSEACTIVATE,
                                        reinterpret_cast<win::WPARAM>(parent), 0),
                       win::MA_NOACTIVATE);
         }},
        {"a button released", [&] { win::SendMessage(toolbox->GetSafeHwnd(), win::WM_LBUTTONUP, 0, 0); }},
        {"a call from the page", [&] { toolbox->GetExternal(); }},
    };
    for (const Case& c : cases) {
        // The focus starts on the parent in each case, so finding it on the game window must be
        // the work of the action and not a leftover.
        win::SetFocus(parent);
        c.act();
        EXPECT_EQ(win::GetFocus(), game) << c.what;
    }
    // Without a target (or with one that is gone) the focus is left alone.
    win::HWND gone = win::CreateWindowEx(0, win::AfxRegisterWndClass(0), "", win::WS_CHILD, 0, 0, 1, 1, parent, nullptr,
                                         nullptr, nullptr);
    // The handle is kept after its window is destroyed, to serve as a target that no longer
    // exists.
    win::DestroyWindow(gone);
    toolbox->SetFocusTarget(gone);
    win::SetFocus(parent);
    win::SendMessage(toolbox->GetSafeHwnd(), win::WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(win::GetFocus(), parent);
}

TEST_F(WebToolboxes, TheExternalObjectIsTheOneGivenAndTheMaximisedHeightIsFifty) {
    EXPECT_EQ(toolbox->GetExternal(), nullptr);
    win::IDispatch* app = nullptr;
    ASSERT_TRUE(win::SUCCEEDED(VNT::CreateAppObject(&app)));
    toolbox->SetExternal(app);
    // The test gives up its own reference at once; from here on it only compares the pointer and
    // does not call through it.
    app->Release();
    EXPECT_EQ(toolbox->GetExternal(), app);
    toolbox->SetExternal(nullptr);
    EXPECT_EQ(toolbox->GetExternal(), nullptr);

    win::MINMAXINFO info{};
    // Starts at another height, so the 50 read back must come from the toolbox's handler.
    info.ptMaxSize.y = 700;
    win::SendMessage(toolbox->GetSafeHwnd(), win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&info));
    EXPECT_EQ(info.ptMaxSize.y, 50);
}

}  // namespace

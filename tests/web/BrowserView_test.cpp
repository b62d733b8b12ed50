/*
 * Runs two kinds of page view as children of one plain top-level window and checks the address
 * each ends on after a navigation. The fixture swaps two process-wide hooks: one supplies the base
 * address for home pages, the other records each address handed outside and answers whether it
 * opened. make() creates a view and starts it, so a test begins with the home page already
 * requested. Tests then switch the outside answer or the network override and navigate again.
 */
#include "web/BrowserView.h"

#include "platform/uitest/Screen.h"
#include "platform/web/WebView.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BrowserViews : public ::testing::Test {
protected:
    void SetUp() override {
        VNT::browserBaseUrlSource() = [] { return std::string("http://www.vantor.com"); };
        // The hook holds this fixture's address, so TearDown must clear it before the fixture goes
        // away. It reads opensOutside at each call, which lets a test change the answer halfway.
        VNT::openOutsideHook() = [this](const std::string& url) {
            outside.push_back(url);
            return opensOutside;
        };
        parent = win::CreateWindowEx(0, win::AfxRegisterWndClass(0), "", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 0,
                                     0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        // Destroying the parent also destroys the views made as its children, while the hooks they
        // may call are still set.
        win::DestroyWindow(parent);
        web::overrideNetworkAvailable(-1);
        VNT::openOutsideHook() = nullptr;
        VNT::browserBaseUrlSource() = nullptr;
    }

    template <class View>
    View* make() {
        auto* view = new View;
        EXPECT_TRUE(view->Create(nullptr, "", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 600, 400},
                                 win::CWnd::FromHandle(parent), 1));
        // No frame window exists to make this call, so the test makes it; the home address is
        // expected straight afterwards.
        view->OnInitialUpdate();
        return view;
    }

    uitest::Screen screen;
    win::HWND parent = nullptr;
    std::vector<std::string> outside;
    bool opensOutside = true;
};

TEST_F(BrowserViews, HomePagesAndTheStudioFlag) {
    auto* ide = make<VNT::CIDEBrowserView>();
    auto* play = make<VNT::CPlayBrowserView>();
    EXPECT_EQ(ide->webView()->uri(), "http://www.vantor.com/IDE/Start.aspx");
    EXPECT_EQ(play->webView()->uri(), "http://www.vantor.com/Start.aspx");
    web::BridgeCall isIde;
    isIde.member = "IsVantorIDE";
    isIde.kind = web::BridgeCall::Kind::Get;
    VNT::CBrowserExternalBridge probe;
    for (auto* view : {static_cast<VNT::CBrowserView*>(ide), static_cast<VNT::CBrowserView*>(play)}) {
        probe.setExternal(view->GetExternal());
        web::BridgeValue value;
        std::string error;
        ASSERT_TRUE(probe.call(isIde, view->homeUrl(), &value, &error)) << error;
        // One probe serves both views in turn: the expected value is true for the first and false
        // for the second.
        EXPECT_EQ(value, web::BridgeValue::of(view == ide));
    }
}

// A refused page opens outside and the view stays, or else the view shows
// that the address is not trusted; without a network every
// page but the offline page becomes the offline page.
TEST_F(BrowserViews, RefusedPagesOpenOutsideAndOfflineShowsTheOfflinePage) {
    auto* view = make<VNT::CIDEBrowserView>();
    const std::string start = view->webView()->uri();
    view->Navigate("http://elsewhere.example/page");
    EXPECT_EQ(view->webView()->uri(), start);
    EXPECT_EQ(outside, std::vector<std::string>{"http://elsewhere.example/page"});

    // When nothing opens it outside, the view says why instead of staying
    // empty: the offline page with the refused address as text.
    opensOutside = false;
    view->Navigate("http://elsewhere.example/<b>&x");
    uitest::Screen::pump();
    EXPECT_EQ(view->webView()->uri(), VNT::browserOfflineUrl());
    const std::string page = VNT::browserUntrustedPage("http://elsewhere.example/<b>&x");
    EXPECT_NE(page.find("<p id=\"untrusted\">The address http://elsewhere.example/&lt;b&gt;&amp;x is not trusted.</p>"),
              std::string::npos)
        << page;
    view->Navigate(start);
    EXPECT_EQ(view->webView()->uri(), start);

    web::overrideNetworkAvailable(0);
    view->Navigate("http://www.vantor.com/Games.aspx");
    EXPECT_EQ(view->webView()->uri(), VNT::browserOfflineUrl());
    // Both refused addresses were recorded, including the one the hook answered false for. The
    // offline navigation added no third, since its address was acceptable and only the network was
    // missing.
    EXPECT_EQ(outside.size(), 2u);

    view->OnGo("http://www.vantor.com/a");
    view->OnGo("http://www.vantor.com/a");
    EXPECT_EQ(view->typedAddresses().entries().size(), 1u);
}

}  // namespace

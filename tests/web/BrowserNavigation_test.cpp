/*
 * Checks the rules that decide where the embedded browser may go and what its pages may call. The
 * first group feeds tables of inputs to free functions and small lists, with a recording callback
 * standing in for the server query. The second group sends hand-built calls through one bridge,
 * where the order matters: object handles returned by early calls are the ones that later cases
 * rely on.
 */
#include "web/BrowserNavigation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BrowserNavigation, TheFilterLetsThroughTrustedOwnAndNamedTargetsOnly) {
    // Records every URL passed to the callback, so a case can check whether the query was made at
    // all and not just the final verdict.
    std::vector<std::string> asked;
    const auto syndicator = [&](const std::string& url) {
        asked.push_back(url);
        return url.find("ads.example") != std::string::npos;
    };
    struct Case {
        const char* url;
        const char* target;
        bool allowed;
        bool asksServer;
    };
    // With an empty target, the first four rows pass without a query. The other empty-target rows
    // are asked about, and the callback's answer is the verdict: the banner passes,
    // elsewhere.example does not. That same refused URL passes unasked once the target is
    // "_blank".
    const Case cases[] = {
        {"http://www.vantor.com/IDE/Start.aspx", "", true, false},
        {"https://vantor.com/", "", true, false},
        {"about:blank", "", true, false},
        {"res://vantor/215", "", true, false},
        {"http://evilvantor.com/", "", false, true},  // same letters, no dot boundary
        {"http://elsewhere.example/", "", false, true},
        {"http://elsewhere.example/", "_blank", true, false},  // how refused URLs reopen outside
        {"http://ads.example/banner", "", true, true},
        {"file:///etc/passwd", "", false, true},
    };
    for (const Case& c : cases) {
        // The list is shared by all rows. Left uncleared, the query made for evilvantor.com would
        // still be there at the "_blank" row, which expects none.
        asked.clear();
        EXPECT_EQ(VNT::navigationAllowed(c.url, c.target, syndicator), c.allowed) << c.url;
        EXPECT_EQ(!asked.empty(), c.asksServer) << c.url;
    }
}

TEST(BrowserNavigation, AdSyndicatorQueriesNeedAWebHostAndAServer) {
    // No server behind the base URL and odd schemes: a plain no, never an error.
    EXPECT_FALSE(VNT::isAdSyndicator("javascript:alert(1)", "http://127.0.0.1:1"));
    EXPECT_FALSE(VNT::isAdSyndicator("http://ads.example/", ""));
    // This call has both a web host and a base URL, so unlike the two above it can get as far as
    // the connection. It counts on nothing answering at port 1 of the local machine.
    EXPECT_FALSE(VNT::isAdSyndicator("http://ads.example/", "http://127.0.0.1:1"));
}

// The 51st other-site URL pushes the oldest out; the product's pages are
// never listed, so the address box shows them.
TEST(BrowserNavigation, VisitedListKeepsFiftyOtherSiteUrls) {
    VNT::VisitedUrls visited;
    visited.navigated("http://www.vantor.com/Games.aspx");
    EXPECT_FALSE(visited.contains("http://www.vantor.com/Games.aspx"));
    // Runs from 0 to 50, which is 51 distinct URLs for 50 places: site0 drops out and site1 is the
    // oldest left. Had Games.aspx taken a place too, site1 would also be gone.
    for (int i = 0; i <= 50; ++i)
        visited.navigated("http://site" + std::to_string(i) + ".example/");
    EXPECT_EQ(visited.urls().size(), VNT::kVisitedUrlsKept);
    EXPECT_FALSE(visited.contains("http://site0.example/"));
    EXPECT_TRUE(visited.contains("http://site1.example/"));
    EXPECT_TRUE(visited.contains("http://site50.example/"));
}

TEST(BrowserNavigation, TypedAddressesKeepTenDistinctNewestFirst) {
    VNT::TypedAddresses box;
    box.typed("a");
    box.typed("a");
    EXPECT_EQ(box.entries().size(), 1u);
    // Ten new addresses on top of "a" make eleven, so the oldest one leaves.
    for (int i = 0; i < 10; ++i)
        box.typed("addr" + std::to_string(i));
    // Fatal on purpose, because front() and back() on an empty list are undefined.
    ASSERT_EQ(box.entries().size(), VNT::kTypedAddressesKept);
    EXPECT_EQ(box.entries().front(), "addr9");
    EXPECT_EQ(box.entries().back(), "addr0");  // "a" went out
}

TEST(BrowserNavigation, DialogResultIsOkOnlyForTheNumberOne) {
    struct Case {
        const char* value;
        bool ok;
    };
    // The value is read as a plain decimal number, not compared as text: blanks around it, a plus
    // sign, leading zeros and a zero fraction are all accepted. Hex and exponent forms are refused
    // although they equal one, and so is trailing text, which atoi would ignore in "1x".
    const Case cases[] = {
        {"1", true},    {"01", true},   {" 1 ", true},  {"1.0", true}, {"+1", true},
        {"", false},    {"0", false},   {"yes", false}, {"2", false},  {"1x", false},
        {"0x1", false}, {"1e0", false}, {"inf", false}, {"-1", false}, {"1 1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VNT::dialogResultIsOk(c.value), c.ok) << '"' << c.value << '"';
}

}  // namespace

#include "web/AutomationObjects.h"
#include "web/BrowserExternal.h"

namespace {

// Handle 0 addresses the external object itself; other handles are numbers the bridge returned
// from earlier calls.
web::BridgeCall browserCall(std::uint32_t handle, const char* member, web::BridgeCall::Kind kind,
                            std::vector<web::BridgeValue> args = {}) {
    web::BridgeCall c;
    c.call = 1;
    c.handle = handle;
    c.member = member;
    c.kind = kind;
    c.args = std::move(args);
    return c;
}

// Calls are checked against the calling page's address and the objects it
// holds, and every GetApp hands out a new App object.
TEST(BrowserExternal, CallsAreTypedAndTrustCheckedPerPage) {
    win::IDispatch* external = nullptr;
    ASSERT_EQ(VNT::CreateBrowserViewExternalObject(true, false, &external), win::S_OK);
    VNT::CBrowserExternalBridge bridge;
    bridge.setExternal(external);
    // The test gives up its own reference and from here on reaches the object only through the
    // bridge. Releasing before setExternal could hand over an object already destroyed.
    external->Release();
    const std::string trusted = "http://www.vantor.com/IDE/Start.aspx";
    using Kind = web::BridgeCall::Kind;
    web::BridgeValue result;
    std::string error;
    ASSERT_TRUE(bridge.call(browserCall(0, "IsVantorIDE", Kind::Get), trusted, &result, &error)) << error;
    EXPECT_EQ(result, web::BridgeValue::of(true));
    ASSERT_TRUE(bridge.call(browserCall(0, "GetApp", Kind::Call), trusted, &result, &error)) << error;
    EXPECT_EQ(result, web::BridgeValue::objectHandle(1));
    ASSERT_TRUE(bridge.call(browserCall(0, "GetApp", Kind::Call), trusted, &result, &error)) << error;
    // Handles count up from 1, and a repeated GetApp does not reuse the first. The table below
    // depends on this: 1 is held by the page, while 7 and 99 were never given out.
    EXPECT_EQ(result, web::BridgeValue::objectHandle(2));

    struct Refused {
        web::BridgeCall call;
        std::string page;
        std::string error;
    };
    // Each row breaks one rule and is otherwise well formed, so the error text shows which check
    // refused it. The last row, for example, uses the valid handle 1 and fails only on its
    // argument 99.
    const Refused refused[] = {
        {browserCall(0, "IsVantorIDE", Kind::Get), "http://elsewhere.example/",
         "Untrusted Site: http://elsewhere.example/"},
        {browserCall(0, "IsVantorIDE", Kind::Get), "http://evilvantor.com/", "Untrusted Site: http://evilvantor.com/"},
        {browserCall(7, "CreateGame", Kind::Call), trusted, "no such object"},
        {browserCall(0, "NoSuchMember", Kind::Call), trusted, "no member NoSuchMember"},
        {browserCall(0, "IsVantorIDE", Kind::Put, {web::BridgeValue::of(false)}), trusted,
         "properties cannot be set from a page"},
        {browserCall(1, "CreateGame", Kind::Call, {web::BridgeValue::objectHandle(99)}), trusted,
         "an argument is no object of this page"},
    };
    for (const Refused& r : refused) {
        error.clear();
        EXPECT_FALSE(bridge.call(r.call, r.page, &result, &error)) << r.call.member;
        EXPECT_EQ(error, r.error);
    }
    // A new page holds none of the old page's objects.
    bridge.newPage();
    EXPECT_FALSE(bridge.call(browserCall(1, "GetApp", Kind::Call), trusted, &result, &error));
}

}  // namespace

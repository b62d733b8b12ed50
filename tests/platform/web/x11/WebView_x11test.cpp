// Web views on the X11 screen: a page from the loopback server shows in
// the island, its navigation events arrive in order, scripts answer in the
// order asked, window.external calls reach the program with the page's
// address and their answers settle the page's Promises.
#include "X11Screen.h"

#include "platform/window/WindowConstants.h"

#include "platform/web/ElementHooks.h"
#include "platform/web/WebView.h"
#include "support/LoopbackHttpServer.h"
#include "support/UnusedPort.h"

#include <string>
#include <vector>

namespace {

using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LoopbackHttpServer;

const char* kPage = R"(<html><head><title>Start page</title></head><body><input id="speed" value="0">
<a id="away" href="/refused.html">away</a>
<script>
async function run() {
  const ide = await external.IsVantorIDE;
  const sum = await external.Add(40, 2);
  let refused = '';
  try { await external.Missing(); } catch (e) { refused = e.message; }
  const app = await external.GetApp();
  const twice = await app.Twice(21);
  const r = new XMLHttpRequest();
  r.open('POST', '/result');
  r.send(JSON.stringify({ide: ide, sum: sum, refused: refused, twice: twice}));
}
run();
</script></body></html>)";

class WebViewX11 : public xt::X11Screen {
protected:
    void SetUp() override {
        X11Screen::SetUp();
        xt::registerClass("WebViewFrame", 5);
        top = make(0, "WebViewFrame", "Web", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 50, 50, 640, 480);
        island = make(0, "WebViewFrame", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 600, 400, top);
    }

    // Asks the page for the script's value, one question at a time, until
    // it is the expected JSON text.
    bool askUntil(web::WebView& view, const std::string& script, const std::string& expected) {
        std::string answer;
        bool asking = false;
        const bool reached = settleUntil([&] {
            if (!asking) {
                asking = true;
                view.evaluate(script, [&](bool, const std::string& r) {
                    answer = r;
                    asking = false;
                });
            }
            return answer == expected;
        });
        EXPECT_TRUE(reached) << script << " answered " << answer;
        // A question still out must not outlive the locals it writes.
        settleUntil([&] { return !asking; });
        return reached;
    }

    std::string resultBody() {
        for (const HttpRequest& r : server.requests())
            if (r.target == "/result")
                return r.body;
        return std::string();
    }

    LoopbackHttpServer server{[](const HttpRequest& r, int) {
        HttpResponse response;
        response.headers.push_back({"Content-Type", "text/html"});
        if (r.target == "/Start.aspx")
            response.body = kPage;
        else
            response.body = "<html><head><title>Other</title></head><body></body></html>";
        return response;
    }};
    win::HWND top = nullptr;
    win::HWND island = nullptr;
};

TEST_F(WebViewX11, PageEventsScriptsAndTheExternalObject) {
    std::vector<std::string> events;
    std::vector<std::string> callUris;
    web::WebViewEvents handlers;
    handlers.beforeNavigate = [&](const web::NavigationRequest& r, bool* cancel) {
        events.push_back("before " + r.url);
        *cancel = r.url.find("refused") != std::string::npos;
    };
    handlers.navigateComplete = [&](const std::string& url) { events.push_back("complete " + url); };
    handlers.documentComplete = [&](const std::string& url) { events.push_back("document " + url); };
    handlers.titleChange = [&](const std::string& title) { events.push_back("title " + title); };
    handlers.bridgeCall = [&](const web::BridgeCall& call, const std::string& uri, web::BridgeReply reply) {
        callUris.push_back(uri);
        if (call.member == "IsVantorIDE" && call.kind == web::BridgeCall::Kind::Get)
            reply(true, web::BridgeValue::of(true), "");
        else if (call.member == "Add" && call.args.size() == 2)
            reply(true, web::BridgeValue::of(call.args[0].number + call.args[1].number), "");
        else if (call.member == "GetApp")
            reply(true, web::BridgeValue::objectHandle(9), "");
        else if (call.member == "Twice" && call.handle == 9)
            reply(true, web::BridgeValue::of(call.args[0].number * 2), "");
        else
            reply(false, web::BridgeValue::null(), "no member " + call.member);
    };
    auto view = web::createWebView(island, handlers);
    ASSERT_TRUE(view->available());
    view->enableExternal(true);
    const std::string start = server.url("/Start.aspx");
    view->navigate(start);
    ASSERT_TRUE(settleUntil([&] { return !resultBody().empty(); }, 90000)) << testing::PrintToString(events);
    EXPECT_EQ(resultBody(), R"({"ide":true,"sum":42,"refused":"no member Missing","twice":42})");
    for (const std::string& uri : callUris)
        EXPECT_EQ(uri, start);
    ASSERT_TRUE(
        settleUntil([&] { return std::find(events.begin(), events.end(), "document " + start) != events.end(); }));
    EXPECT_EQ(events.front(), "before " + start);
    EXPECT_NE(std::find(events.begin(), events.end(), "title Start page"), events.end());
    EXPECT_EQ(view->title(), "Start page");

    // Scripts answer in the order asked, each seeing the effect of the one before.
    std::vector<std::string> answers;
    view->evaluate("document.getElementById('speed').value = '0.5'; 1",
                   [&](bool ok, const std::string& r) { answers.push_back((ok ? "+" : "-") + r); });
    view->evaluate("document.getElementById('speed').value",
                   [&](bool ok, const std::string& r) { answers.push_back((ok ? "+" : "-") + r); });
    view->evaluate("nosuchname.x", [&](bool ok, const std::string&) { answers.push_back(ok ? "+?" : "-error"); });
    ASSERT_TRUE(settleUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"+1", "+\"0.5\"", "-error"}));

    // A refused navigation leaves the page where it was.
    view->evaluate("document.getElementById('away').click(); 0", nullptr);
    ASSERT_TRUE(settleUntil([&] {
        return std::find(events.begin(), events.end(), "before " + server.url("/refused.html")) != events.end();
    }));
    bool settled = false;
    view->evaluate("location.href", [&](bool, const std::string& r) {
        settled = true;
        EXPECT_EQ(r, "\"" + start + "\"");
    });
    ASSERT_TRUE(settleUntil([&] { return settled; }));
}

// A page that floods the bridge gets errors once the queue is full and the
// program's memory stays bounded; every call is still answered, one too
// large to send too.
TEST_F(WebViewX11, AFloodOfCallsIsAnsweredInOrderWithinTheLimit) {
    std::vector<web::BridgeReply> held;
    web::WebViewEvents handlers;
    handlers.bridgeCall = [&](const web::BridgeCall&, const std::string&, web::BridgeReply reply) {
        held.push_back(std::move(reply));
    };
    auto view = web::createWebView(island, handlers);
    view->enableExternal(true);
    view->navigate(server.url("/other"));
    bool loaded = false;
    ASSERT_TRUE(settleUntil([&] { return !view->busy() && view->uri() == server.url("/other"); }));
    view->evaluate(
        "window.results = []; for (let i = 0; i < 5000; ++i) external.Call(i).then(() => results.push('ok'), "
        "e => results.push('busy')); "
        "external.Call('x'.repeat(64 << 20)).catch(e => { window.tooLarge = e.message; }); 0",
        [&](bool, const std::string&) { loaded = true; });
    ASSERT_TRUE(settleUntil([&] { return loaded && held.size() == 1; }));
    // One call is with the program, 64 wait, the rest were refused.
    const std::string refused = std::to_string(5000 - 1 - web::kBridgeQueueLimit);
    ASSERT_TRUE(askUntil(*view, "results.length + ' ' + window.tooLarge", "\"" + refused + " the call is too large\""));
    // Answering lets the waiting ones through one at a time.
    for (std::size_t i = 0; i <= web::kBridgeQueueLimit; ++i) {
        ASSERT_TRUE(settleUntil([&] { return held.size() == i + 1; }));
        held[i](true, web::BridgeValue::null(), "");
    }
    ASSERT_TRUE(askUntil(*view, "results.filter(x => x == 'ok').length", std::to_string(web::kBridgeQueueLimit + 1)));
}

}  // namespace

// A page's own navigation to a server that is not there is reported as a
// failed load, so the views above can show their offline page.
TEST_F(WebViewX11, APagesOwnNavigationToNoServerIsAFailedLoad) {
    std::vector<std::string> failed;
    web::WebViewEvents handlers;
    handlers.loadFailed = [&](const std::string& url) { failed.push_back(url); };
    auto view = web::createWebView(island, handlers);
    ASSERT_TRUE(view->available());
    view->navigate(server.url("/Other.aspx"));
    ASSERT_TRUE(settleUntil([&] { return view->title() == "Other" && !view->busy(); }, 90000));
    const std::string nowhere =
        "http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + "/Start.aspx";
    view->evaluate("location.href = '" + nowhere + "'; 1", nullptr);
    ASSERT_TRUE(settleUntil([&] { return !failed.empty(); }, 60000)) << view->uri();
    EXPECT_EQ(failed.front(), nowhere);
}

// An input hooked through the element scripts: its value set by the
// program, its change reported with the hook's number; several elements of
// one name and non-inputs are refused.
TEST_F(WebViewX11, HookedInputsReportTheirChanges) {
    std::vector<std::string> changes;
    web::WebViewEvents handlers;
    handlers.elementChange = [&](int hook, const std::string& value) {
        changes.push_back(std::to_string(hook) + "=" + value);
    };
    auto view = web::createWebView(island, handlers);
    view->loadHtml("<html><body><input id='speed'><p id='text'>x</p><input name='two'><input name='two'></body></html>",
                   server.url("/"));
    ASSERT_TRUE(settleUntil([&] { return !view->busy() && view->uri() != ""; }, 90000));
    std::vector<std::string> answers;
    const auto answer = [&](bool ok, const std::string& r) { answers.push_back((ok ? "" : "error ") + r); };
    view->evaluate(web::hookInputScript("speed", 5), answer);
    view->evaluate(web::hookInputScript("speed", 6), answer);  // already hooked: keeps 5
    view->evaluate(web::hookInputScript("text", 7), answer);
    view->evaluate(web::hookInputScript("two", 8), answer);
    view->evaluate(web::hookInputScript("none", 9), answer);
    view->evaluate(web::setInputValueScript(5, "0.25"), nullptr);
    view->evaluate("document.getElementById('speed').value", answer);
    ASSERT_TRUE(settleUntil([&] { return answers.size() == 6; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"5", "5", "\"notinput\"", "\"notinput\"", "\"missing\"", "\"0.25\""}));

    view->evaluate(
        "const e = document.getElementById('speed'); e.value = 'a:b'; e.dispatchEvent(new Event('change')); 1",
        nullptr);
    ASSERT_TRUE(settleUntil([&] { return !changes.empty(); }));
    EXPECT_EQ(changes, (std::vector<std::string>{"5=a:b"}));
    // Unhooked, the element reports nothing more.
    bool done = false;
    view->evaluate(web::unhookInputScript(5), nullptr);
    view->evaluate("document.getElementById('speed').dispatchEvent(new Event('change')); 1",
                   [&](bool, const std::string&) { done = true; });
    ASSERT_TRUE(settleUntil([&] { return done; }));
    settleUntil([] { return false; }, 300);
    EXPECT_EQ(changes.size(), 1u);
}

namespace {

// Loads made back to back into a view still hidden, as a toolbox made and
// sent to a category at once: each waits for the one before to commit or
// be refused, the latest waiting one alone goes, and the view ends on it.
TEST_F(WebViewX11, LoadsMadeBackToBackWaitForTheOneBeforeAndEndOnTheLatest) {
    const struct {
        bool refuseFirst;
        std::vector<std::string> served;
    } cases[] = {
        {false, {"/Start.aspx", "/Other.aspx?c=3"}},
        {true, {"/Other.aspx?c=3"}},
    };
    for (const auto& c : cases) {
        const std::size_t before = server.requestCount();
        std::string done;
        web::WebViewEvents handlers;
        handlers.beforeNavigate = [&](const web::NavigationRequest& r, bool* cancel) {
            *cancel = c.refuseFirst && r.url.find("Start") != std::string::npos;
        };
        std::string log;  // the view's events, for a failure to show
        handlers.navigateComplete = [&](const std::string& url) { log += "navigated " + url + "\n"; };
        handlers.documentComplete = [&](const std::string& url) {
            done = url;
            log += "complete " + url + "\n";
        };
        const win::HWND hidden = make(0, "WebViewFrame", "", win::WS_CHILD, 0, 0, 0, 0, top);
        auto view = web::createWebView(hidden, handlers);
        view->navigate(server.url("/Start.aspx"));
        win::ShowWindow(hidden, win::SW_SHOW);
        win::MoveWindow(hidden, 0, 0, 300, 300, win::TRUE);
        view->navigate(server.url("/Other.aspx?c=2"));
        view->navigate(server.url("/Other.aspx?c=3"));
        EXPECT_TRUE(settleUntil([&] { return done == server.url("/Other.aspx?c=3"); }, 60000))
            << c.refuseFirst << " ended on \"" << done << "\", uri \"" << view->uri() << "\"\n"
            << log;
        std::vector<std::string> served;
        const std::vector<HttpRequest> requests = server.requests();
        for (std::size_t i = before; i < requests.size(); ++i)
            served.push_back(requests[i].target);
        EXPECT_EQ(served, c.served) << c.refuseFirst << "\n" << log;
        view.reset();
        win::DestroyWindow(hidden);
    }
}

}  // namespace

/*
 * Covers the two bounded queues between a page and the program, then views without a screen and
 * the parsing of resource addresses. BridgeQueue hands calls out first in, first out. ScriptQueue
 * starts a script through the function it was given, and the owner must report each result with
 * finished before the next one starts. Its callbacks are run by finished, by abandon, or by submit
 * itself when there is no room.
 */
#include "platform/web/WebQueues.h"
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BridgeQueue, KeepsOrderAndRefusesPastItsLimit) {
    web::BridgeQueue queue(3);
    for (std::uint32_t i = 1; i <= 3; ++i) {
        web::BridgeCall call;
        call.call = i;
        EXPECT_TRUE(queue.push(call));
    }
    web::BridgeCall extra;
    extra.call = 4;
    // A refused push leaves the stored calls alone: 1, 2 and 3 still come out in order below.
    EXPECT_FALSE(queue.push(extra));
    EXPECT_EQ(queue.size(), 3u);
    web::BridgeCall out;
    for (std::uint32_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(queue.pop(&out));
        EXPECT_EQ(out.call, i);
    }
    EXPECT_FALSE(queue.pop(&out));
    EXPECT_TRUE(queue.push(extra));  // room again once answered
}

// Scripts run one at a time in the order asked; the next starts only when
// the previous answered; a full queue answers with an error at once.
TEST(ScriptQueue, RunsInOrderOneAtATime) {
    std::vector<std::string> started;
    web::ScriptQueue queue([&](const std::string& s) { started.push_back(s); }, 2);
    std::vector<std::string> answers;
    // The tag is captured by value because the returned callback outlives this call's parameter.
    auto record = [&](const char* tag) {
        return [&answers, tag](bool ok, const std::string& r) {
            answers.push_back(std::string(tag) + (ok ? "+" : "-") + r);
        };
    };
    queue.submit("a", record("a"));
    queue.submit("b", record("b"));
    // The running script counts toward the limit: a runs and b waits, so c finds no room.
    queue.submit("c", record("c"));  // past the limit of two
    EXPECT_EQ(started, std::vector<std::string>{"a"});
    EXPECT_EQ(answers, std::vector<std::string>{"c-the page's script queue is full"});
    queue.finished(true, "1");
    EXPECT_EQ(started, (std::vector<std::string>{"a", "b"}));
    queue.finished(false, "oops");
    queue.finished(true, "stray");  // nothing in flight: ignored
    EXPECT_EQ(answers, (std::vector<std::string>{"c-the page's script queue is full", "a+1", "b-oops"}));
    EXPECT_FALSE(queue.running());

    queue.submit("d", record("d"));
    queue.submit("e", record("e"));
    // Abandoning fails the running script d first and then the waiting e, so neither callback is
    // left unanswered.
    queue.abandon("gone");
    EXPECT_EQ(answers.back(), "e-gone");
    EXPECT_EQ(answers[answers.size() - 2], "d-gone");
}

// A screen without web views keeps the program's logic running: the
// navigation handler still decides, scripts answer with the plain state.
TEST(ScreenlessWebView, ReportsItsStateAndStillFiltersNavigation) {
    std::vector<std::string> asked;
    web::WebViewEvents events;
    events.beforeNavigate = [&](const web::NavigationRequest& r, bool* cancel) {
        asked.push_back(r.url);
        *cancel = r.url.find("refused") != std::string::npos;
    };
    auto view = web::createWebView(nullptr, events);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->available());
    EXPECT_EQ(view->state(), web::kNoWebViewState);
    view->navigate("http://127.0.0.1/ok");
    view->navigate("http://refused.example/");
    EXPECT_EQ(asked.size(), 2u);
    // The handler was asked about both addresses, but the cancelled one does not replace the
    // current uri.
    EXPECT_EQ(view->uri(), "http://127.0.0.1/ok");
    bool answered = false;
    view->evaluate("1+1", [&](bool ok, const std::string& r) {
        answered = true;
        EXPECT_FALSE(ok);
        EXPECT_EQ(r, web::kNoWebViewState);
    });
    // Checked with no event loop run in between, so the answer has to come before evaluate
    // returns.
    EXPECT_TRUE(answered);
    EXPECT_EQ(web::findWebView(view->id()), view.get());
}

TEST(ResourcePages, OnlyPlainNumbersNameAPage) {
    std::string html;
    // The entries with 215 vary the form around the number: another scheme, a trailing query, no
    // host. The others vary the number itself: absent, letters, zero, 999999 or a sign.
    const char* refused[] = {"http://vantor/215",   "res://vantor/",      "res://vantor/abc", "res://vantor/0",
                             "res://vantor/999999", "res://vantor/215?x", "res:/215",         "res://vantor/-1"};
    for (const char* uri : refused)
        EXPECT_FALSE(web::resourcePage(uri, &html)) << uri;
}

}  // namespace

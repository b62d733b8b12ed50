/*
 * Drives the two text-topic entry points against a view made without a window, which therefore has
 * no page. describeWebTopic lists views as lines, and evaluateWebTopic takes the topic, a view
 * number and a script separated by newlines and answers through a callback. The view must stay
 * alive throughout, since both name it by its id.
 */
#include "platform/web/WebDiagnostics.h"
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

namespace {

TEST(WebDiagnostics, ListsViewsAndRunsScriptsOnlyWhereThereIsAPage) {
    auto view = web::createWebView(nullptr, web::WebViewEvents{});
    view->navigate("http://127.0.0.1/a \"quoted\"\npage");
    std::vector<std::string> lines;
    std::string error;
    bool handled = false;
    ASSERT_TRUE(web::describeWebTopic("web", &lines, &error, &handled));
    EXPECT_TRUE(handled);
    const std::string expected =
        "web " + std::to_string(view->id()) +
        R"( uri="http://127.0.0.1/a \"quoted\"\x0Apage" title="" busy=0 state="no web view on this screen")";
    // Searching for the line, not comparing the whole list, lets other views be listed too.
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());

    // Every web-eval is answered once; here at once, as nothing can run.
    struct Case {
        std::string topic;
        std::string error;
    };
    const Case cases[] = {
        {"web-eval\n" + std::to_string(view->id()) + "\n1+1", web::kNoWebViewState},
        {"web-eval\n999999\n1", "no web view 999999"},
        {"web-eval\nx1\n1", "no web view x1"},
        {"web-eval\n1", "web-eval takes a view and a script"},
    };
    for (const Case& c : cases) {
        int answers = 0;
        std::string text;
        // True means the topic was recognised, even when it fails; the failure itself arrives
        // through the callback.
        EXPECT_TRUE(web::evaluateWebTopic(c.topic, [&](bool ok, const std::string& t) {
            ++answers;
            EXPECT_FALSE(ok);
            text = t;
        })) << c.topic;
        EXPECT_EQ(answers, 1) << c.topic;
        EXPECT_EQ(text, c.error);
    }
    EXPECT_FALSE(web::evaluateWebTopic("web", [](bool, const std::string&) { ADD_FAILURE(); }));
    // handled is still true from the first call, so this also proves that an unknown topic resets
    // it.
    EXPECT_FALSE(web::describeWebTopic("panes", &lines, &error, &handled));
    EXPECT_FALSE(handled);
}

}  // namespace

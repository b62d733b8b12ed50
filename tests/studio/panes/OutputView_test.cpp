#include "studio/panes/OutputFormat.h"
#include "studio/panes/OutputView.h"

#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

using VNT::MessageType;
using VNT::StandardOutMessage;

TEST(OutputFormat, EscapesForThePage) {
    struct Case {
        const char* text;
        const char* html;
    };
    const Case cases[] = {
        {"a<b", "a&lt;b"},
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"fish & chips \"quoted\" 'too'", "fish &amp; chips \"quoted\" 'too'"},
        {"caf\xC3\xA9", "caf&#x00E9;"},              // two-byte character
        {"\xE2\x82\xAC", "&#x20AC;"},                // three bytes
        {"\xF0\x9F\x98\x80", "&#x01F600;"},          // past U+FFFF: one reference
        {"tab\there\n", "tab&#x0009;here&#x000A;"},  // controls
        {"\x7F", "&#x007F;"},
        {"bad \xC3 byte", "bad &#x00C3; byte"},        // broken sequence: the byte itself
        {"\xED\xA0\x80", "&#x00ED;&#x00A0;&#x0080;"},  // an encoded surrogate is no character
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VNT::escapeOutputText(c.text), c.html) << c.text;
}

TEST(OutputFormat, LinesCarryTimeAndColourByType) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::int64_t t = 1700000000;  // Tue Nov 14 22:13:20 2023 UTC
    const std::string time = "Tue Nov 14 22:13:20 2023\n - ";
    struct Case {
        int type;
        std::int64_t time;
        std::string html;
    };
    const Case cases[] = {
        {0, t, "x&lt;y"},
        {1, t, time + "<FONT color=\"blue\">x&lt;y</FONT>"},
        {2, t, time + "<STRONG><FONT color=\"orange\">x&lt;y</FONT>"},
        {3, t, time + "<STRONG><FONT color=\"red\">x&lt;y</FONT>"},
        {2, 0, "<STRONG><FONT color=\"orange\">x&lt;y</FONT>"},
        {7, t, time},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VNT::formatOutputLine(StandardOutMessage{static_cast<MessageType>(c.type), "x<y", c.time}), c.html)
            << c.type;
    EXPECT_EQ(VNT::outputTimeText(t).size(), 25u);
}

class OutputPane : public ::testing::Test {
protected:
    void SetUp() override {
        parent = win::CreateWindowEx(0, win::AfxRegisterWndClass(0), "", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 0,
                                     0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        pane = VNT::createOutputPane(win::CWnd::FromHandle(parent));
        ASSERT_NE(pane, nullptr);
        view = VNT::currentOutputView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { win::DestroyWindow(parent); }

    uitest::Screen screen;
    win::HWND parent = nullptr;
    win::HWND pane = nullptr;
    VNT::CStandardOutputView* view = nullptr;
};

// A burst from another thread is queued, shown on the UI thread when it
// pumps, and only the last 250 lines stay.
TEST_F(OutputPane, ABurstFromAnyThreadLeavesTheLast250Lines) {
    std::thread printer([] {
        for (int i = 0; i < 300; ++i)
            VNT::StandardOut::singleton()->print(MessageType::Output, "line %d <%d>", i, i);
    });
    printer.join();
    EXPECT_TRUE(view->lines().empty());  // nothing shows before the UI thread runs
    uitest::Screen::pump();
    ASSERT_EQ(view->lines().size(), VNT::kOutputLinesKept);
    EXPECT_EQ(view->lines().front(), "line 50 &lt;50&gt;");
    EXPECT_EQ(view->lines().back(), "line 299 &lt;299&gt;");

    VNT::StandardOut::singleton()->print(MessageType::Error, "boom");
    uitest::Screen::pump();
    EXPECT_NE(view->lines().back().find("<STRONG><FONT color=\"red\">boom</FONT>"), std::string::npos);
    EXPECT_EQ(view->lines().size(), VNT::kOutputLinesKept);
    // The screen without web views still says so plainly.
    EXPECT_EQ(view->webView()->state(), web::kNoWebViewState);
}

TEST_F(OutputPane, AClosedPaneStopsListening) {
    win::DestroyWindow(pane);
    EXPECT_EQ(VNT::currentOutputView(), nullptr);
    VNT::StandardOut::singleton()->print(MessageType::Output, "after");  // reaches no freed view
    uitest::Screen::pump();
}

}  // namespace

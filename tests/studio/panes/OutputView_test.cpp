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

// What assistive programs read of a line: the text the page shows.
TEST(OutputFormat, LineTextIsWhatThePageShows) {
    const struct {
        const char* html;
        const char* text;
    } kCases[] = {
        {"Tue Nov 14 22:13:20 2023\n - <FONT color=\"blue\">x&lt;y</FONT>", "Tue Nov 14 22:13:20 2023 - x<y"},
        {"<STRONG><FONT color=\"red\">fish &amp; chips</FONT>", "fish & chips"},
        {"caf&#x00E9; &#x01F600; &#65;&quot;", "caf\xC3\xA9 \xF0\x9F\x98\x80 A\""},
        {"tab&#x0009;here&#x000A;", "tab here"},
        {"  spaced   out  ", "spaced out"},
        // Unknown or broken references and a lone "<" stay as written.
        {"&bogus; &#xD800; &#; a & b 1 < 2", "&bogus; &#xD800; &#; a & b 1 < 2"},
        {"", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(VNT::outputLineText(c.html), c.text) << c.html;
    // Escaping and reading back give the text again.
    const std::string text = "a<b> & \"c\" caf\xC3\xA9";
    EXPECT_EQ(VNT::outputLineText(VNT::escapeOutputText(text)), text);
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

win::VARIANT line(long id) {
    win::VARIANT v{};
    v.vt = win::VT_I4;
    v.lVal = static_cast<win::LONG>(id);
    return v;
}

std::string nameOf(VNT::COutputView* view, long id) {
    win::BSTR name = nullptr;
    if (view->get_accName(line(id), &name) != win::S_OK)
        return "<none>";
    std::string text = win::Utf8FromBstr(name);
    win::SysFreeString(name);
    return text;
}

long stateOf(VNT::COutputView* view, long id) {
    win::VARIANT v{};
    return view->get_accState(line(id), &v) == win::S_OK ? v.lVal : -1;
}

// Assistive programs read the pane as a list of its lines; one they choose
// stays chosen while older lines go, until it goes itself.
TEST_F(OutputPane, AssistiveProgramsReadTheLinesAndChooseOne) {
    for (int i = 0; i < 3; ++i)
        view->AppendLine("line " + std::to_string(i) + " &amp; more");
    long count = 0;
    ASSERT_EQ(view->get_accChildCount(&count), win::S_OK);
    EXPECT_EQ(count, 3);
    win::VARIANT role{};
    ASSERT_EQ(view->get_accRole(line(0), &role), win::S_OK);
    EXPECT_EQ(role.lVal, win::ROLE_SYSTEM_LIST);
    ASSERT_EQ(view->get_accRole(line(2), &role), win::S_OK);
    EXPECT_EQ(role.lVal, win::ROLE_SYSTEM_LISTITEM);
    EXPECT_EQ(nameOf(view, 1), "line 0 & more");
    EXPECT_EQ(nameOf(view, 3), "line 2 & more");
    EXPECT_EQ(nameOf(view, 4), "<none>");
    EXPECT_EQ(stateOf(view, 2) & win::STATE_SYSTEM_SELECTED, 0);

    ASSERT_EQ(view->accDoDefaultAction(line(2)), win::S_OK);
    EXPECT_EQ(view->chosenLine(), 1);
    EXPECT_EQ(stateOf(view, 2) & (win::STATE_SYSTEM_SELECTED | win::STATE_SYSTEM_FOCUSED),
              win::STATE_SYSTEM_SELECTED | win::STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(stateOf(view, 1) & win::STATE_SYSTEM_SELECTED, 0);

    // The oldest lines go: the chosen one keeps its choice at its new
    // place, and loses it when it goes too.
    for (std::size_t i = 0; i < VNT::kOutputLinesKept - 2; ++i)
        view->AppendLine("later");
    EXPECT_EQ(view->chosenLine(), 0);
    EXPECT_EQ(nameOf(view, 1), "line 1 & more");
    EXPECT_NE(stateOf(view, 1) & win::STATE_SYSTEM_SELECTED, 0);
    view->AppendLine("last");
    EXPECT_EQ(view->chosenLine(), -1);
    EXPECT_EQ(view->accDoDefaultAction(line(0)), win::E_INVALIDARG);
    EXPECT_EQ(view->accDoDefaultAction(line(VNT::kOutputLinesKept + 1)), win::E_INVALIDARG);
}

TEST_F(OutputPane, AClosedPaneStopsListening) {
    win::DestroyWindow(pane);
    EXPECT_EQ(VNT::currentOutputView(), nullptr);
    VNT::StandardOut::singleton()->print(MessageType::Output, "after");  // reaches no freed view
    uitest::Screen::pump();
}

}  // namespace

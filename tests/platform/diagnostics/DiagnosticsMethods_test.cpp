/*
 * Calls the diagnostics methods directly, without a bus, and checks the GVariant replies or the
 * error texts they give. The window tests build a HelloScene on a headless screen and compare the
 * answers with the scene's own handles and pixels, or with a pinned message log. The CommandUI and
 * Describe tests need no window: they register providers, which are shared by the process, and
 * clear them at the end so that the next test starts with none. A last test bounds the message
 * recorder.
 */
#include "platform/diagnostics/DiagnosticsMethods.h"

#include "platform/diagnostics/MessageRecorder.h"
#include "platform/uitest/HelloScene.h"
#include "platform/uitest/Screen.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Window handles travel in the methods' arguments and replies as 64-bit numbers (the \"t\" type),
// so the tests compare them in that form.
guint64 number(win::HWND h) { return static_cast<guint64>(reinterpret_cast<std::uintptr_t>(h)); }

// One method call with its reply, released at the end of the scope. Strings read from the reply
// with \"&s\" point into it and are valid only as long as this object lives.
struct Call {
    diag::MethodResult result;
    explicit Call(const char* method, GVariant* args = nullptr) {
        // Arguments come in floating, as g_variant_new makes them. Sinking them first gives this
        // object a reference of its own, so they last through the call and are released exactly
        // once here.
        if (args)
            g_variant_ref_sink(args);
        result = diag::callMethod(method, args ? args : g_variant_new("()"));
        if (args)
            g_variant_unref(args);
        // Takes over a floating reply, or adds a reference to one that is not; the destructor
        // drops it. An error leaves the value null and there is nothing to hold.
        if (result.value)
            g_variant_ref_sink(result.value);
    }
    ~Call() {
        if (result.value)
            g_variant_unref(result.value);
    }
};

// Routes window messages to the shared recorder for the length of a test and detaches it
// afterwards, so that the tests outside this fixture run unobserved.
class Diagnostics : public ::testing::Test {
protected:
    void SetUp() override { win::setMessageObserver(&diag::recorder()); }
    void TearDown() override { win::setMessageObserver(nullptr); }
    uitest::Screen screen;
};

TEST_F(Diagnostics, ListWindowsGivesClassTextIdRectAndParent) {
    uitest::HelloScene scene(screen);
    Call c("ListWindows");
    ASSERT_NE(c.result.value, nullptr) << c.result.error;
    // The reply is a tuple whose only member read here is the array. The child comes with its own
    // reference, dropped after the loop; cls and text borrow from it and must not be used past
    // that.
    GVariant* list = g_variant_get_child_value(c.result.value, 0);
    bool frame = false, label = false;
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
        guint64 h, id, parent;
        const gchar *cls, *text;
        gint32 l, t, r, b;
        guint32 style, ex;
        g_variant_get_child(list, i, "(t&s&stiiiiuut)", &h, &cls, &text, &id, &l, &t, &r, &b, &style, &ex, &parent);
        if (h == number(scene.frame())) {
            frame = true;
            EXPECT_STREQ(cls, "HelloFrame");
            EXPECT_STREQ(text, "Hello");
            // The rectangle comes as left, top, right and bottom edges, so the sizes are
            // differences.
            EXPECT_EQ(r - l, 400);
            EXPECT_EQ(b - t, 300);
            EXPECT_EQ(parent, 0u);
        }
        if (h == number(scene.label())) {
            label = true;
            EXPECT_EQ(parent, number(scene.frame()));
            EXPECT_EQ(r - l, 100);
        }
    }
    g_variant_unref(list);
    EXPECT_TRUE(frame);
    EXPECT_TRUE(label);
}

TEST_F(Diagnostics, SnapshotOfTheFrameIsItsPixels) {
    uitest::HelloScene scene(screen);
    Call c("Snapshot", g_variant_new("(t)", number(scene.frame())));
    ASSERT_NE(c.result.value, nullptr) << c.result.error;
    guint32 w, h;
    GVariant* bytes;
    // \"@ay\" hands out the byte array itself with a new reference, which is why it is
    // unreferenced at the end; rgb points into it until then.
    g_variant_get(c.result.value, "(uu@ay)", &w, &h, &bytes);
    const win::PixelBuffer pixels = scene.windowPixels();
    ASSERT_EQ(static_cast<int>(w), pixels.width());
    ASSERT_EQ(static_cast<int>(h), pixels.height());
    gsize size = 0;
    const auto* rgb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &size, 1));
    // Three bytes a pixel and no padding between rows: an image of 400 by 300 takes 360000 bytes.
    ASSERT_EQ(size, static_cast<gsize>(w) * h * 3);
    // Gathered into one flag, so that a wrong picture gives one failure and not one for every
    // pixel.
    bool same = true;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const std::uint32_t p = pixels.pixel(x, y);
            // Rows follow one another from the top: with a width of 400, pixel (2, 1) starts at
            // byte (1 * 400 + 2) * 3 = 1206. The bytes there are red, green and blue, taken from
            // bits 16, 8 and 0 of the pixel value.
            const guint8* q = rgb + (static_cast<std::size_t>(y) * w + x) * 3;
            same = same && q[0] == ((p >> 16) & 0xFF) && q[1] == ((p >> 8) & 0xFF) && q[2] == (p & 0xFF);
        }
    EXPECT_TRUE(same);
    g_variant_unref(bytes);
}

// The headless run of Alt+F pins the log lines vntui must read under X11.
TEST_F(Diagnostics, AltFThroughInputLogsThePinnedLines) {
    uitest::HelloScene scene(screen);
    // Reading with true also empties the recorder, which drops the messages of building the scene
    // and of earlier tests. Without it they would come ahead of the pinned lines.
    diag::recorder().lines(true);
    Call c("Input", g_variant_new("(s)", "key alt+f"));
    // A chord is played by the channel, item by item with pauses between
    // (the modifier held while the key goes down and up); here at once.
    ASSERT_TRUE(c.result.error.empty()) << c.result.error;
    // Alt down, F down, F up, Alt up: the modifier encloses the key.
    ASSERT_EQ(c.result.heldInput.size(), 4u);
    EXPECT_EQ(c.result.heldInput.front().vk, win::VK_MENU);
    EXPECT_EQ(c.result.heldInput.back().vk, win::VK_MENU);
    for (const win::RawInput& in : c.result.heldInput)
        win::injectInput(in);
    screen.run();
    std::ifstream pinned(VANTOR_ALT_F_LOG);
    std::stringstream expected;
    expected << pinned.rdbuf();
    std::string got;
    // A newline follows the last line too, so the pinned log must end with one.
    for (const std::string& line : diag::recorder().lines(true))
        got += line + "\n";
    EXPECT_EQ(got, expected.str());
}

TEST_F(Diagnostics, BadArgumentsGiveErrorsAndTheProgramGoesOn) {
    uitest::HelloScene scene(screen);
    // 10 << 20 is 10485760 bytes, a text of 10 MiB.
    const std::string huge(10u << 20, 'k');
    struct Case {
        const char* method;
        GVariant* args;
    };
    // The arguments are still floating here; the Call made for each case in the loop sinks and
    // releases them.
    const Case cases[] = {
        {"Snapshot", g_variant_new("(t)", guint64{0x7777})},
        {"Post", g_variant_new("(tutx)", guint64{0x7777}, guint32{win::WM_CLOSE}, guint64{0}, gint64{0})},
        {"Send", g_variant_new("(tutx)", guint64{0}, guint32{win::WM_CLOSE}, guint64{0}, gint64{0})},
        // A message whose lParam is a pointer never comes from outside.
        {"Send", g_variant_new("(tutx)", number(scene.frame()), guint32{0x000C}, guint64{0}, gint64{0x1234})},
        {"Post", g_variant_new("(tutx)", number(scene.frame()), guint32{win::WM_TIMER}, guint64{1}, gint64{0x1234})},
        {"Input", g_variant_new("(s)", huge.c_str())},
        {"Input", g_variant_new("(s)", "click -3,-4")},
        {"WaitIdle", g_variant_new("(i)", -1)},
        {"WaitIdle", g_variant_new("(i)", 600000)},
        {"Snapshot", g_variant_new("(s)", "wrong type")},
        {"NoSuchMethod", g_variant_new("()")},
    };
    for (const Case& c : cases) {
        Call call(c.method, c.args);
        EXPECT_EQ(call.result.value, nullptr) << c.method;
        EXPECT_FALSE(call.result.error.empty()) << c.method;
    }
    // The WM_CLOSE cases name other handles, so the frame must have survived. The WM_NULL that
    // follows shows that a valid Send still gets a reply after all the refusals.
    EXPECT_TRUE(win::IsWindow(scene.frame()));
    Call ok("Send", g_variant_new("(tutx)", number(scene.frame()), guint32{win::WM_NULL}, guint64{0}, gint64{0}));
    EXPECT_NE(ok.result.value, nullptr) << ok.result.error;
}

TEST(CommandUI, AnswersWhatTheProgramsUpdateSet) {
    {
        Call none("CommandUI", g_variant_new("(u)", 57643u));
        EXPECT_EQ(none.result.value, nullptr);
        EXPECT_FALSE(none.result.error.empty());
    }
    unsigned asked = 0;
    diag::setCommandUiProvider([&](unsigned id, diag::CommandUiState* state) {
        asked = id;
        state->enabled = true;
        state->text = "&Undo Delete\tCtrl+Z\xff";
        return true;
    });
    {
        Call call("CommandUI", g_variant_new("(u)", 57643u));
        ASSERT_NE(call.result.value, nullptr) << call.result.error;
        // Both start at the opposite of what is expected, so a reply that left them unset would
        // fail. The provider does not touch checked, which must therefore come back false by
        // default.
        gboolean enabled = FALSE, checked = TRUE;
        const gchar* text = nullptr;
        g_variant_get(call.result.value, "(bb&s)", &enabled, &checked, &text);
        EXPECT_EQ(asked, 57643u);
        EXPECT_TRUE(enabled);
        EXPECT_FALSE(checked);
        // Bytes that are not UTF-8 are replaced, never passed on.
        EXPECT_EQ(std::string(text).rfind("&Undo Delete\tCtrl+Z", 0), 0u);
        EXPECT_TRUE(g_utf8_validate(text, -1, nullptr));
    }
    {
        // 70000 is above 65535, the largest 16-bit id. The provider still in place accepts any id,
        // so the refusal does not come from it.
        Call tooLarge("CommandUI", g_variant_new("(u)", 70000u));
        EXPECT_EQ(tooLarge.result.value, nullptr);
    }
    // A provider that returns false turns into the error checked below.
    diag::setCommandUiProvider([](unsigned, diag::CommandUiState*) { return false; });
    {
        Call noWindow("CommandUI", g_variant_new("(u)", 1u));
        EXPECT_EQ(noWindow.result.error, "the program has no main window");
    }
    diag::setCommandUiProvider(nullptr);
}

TEST(Describe, AnswersTheProgramsLinesOrItsError) {
    {
        Call none("Describe", g_variant_new("(s)", "bars"));
        EXPECT_EQ(none.result.error, "the program describes nothing");
    }
    // False with an error text passes that text on; false without one becomes the \"no topic\"
    // error, as the \"busy\" and \"windows\" cases show.
    diag::setDescribeProvider([](const std::string& topic, std::vector<std::string>* lines, std::string* error) {
        if (topic == "busy") {
            *error = "the program has no main frame";
            return false;
        }
        if (topic != "bars")
            return false;
        *lines = {"bar \"Menu Bar\" visible=1", "bar \"\xff\" visible=0"};
        return true;
    });
    struct Case {
        std::string topic;
        std::vector<std::string> lines;
        std::string error;
    };
    // The lone byte 0xff is not UTF-8 and comes back as U+FFFD, the three bytes ef bf bd. The last
    // topic is one byte over the limit, 1025 for the 1024 its error names.
    const Case cases[] = {
        {"bars", {"bar \"Menu Bar\" visible=1", "bar \"\xef\xbf\xbd\" visible=0"}, ""},
        {"busy", {}, "the program has no main frame"},
        {"windows", {}, "no topic 'windows'"},
        {std::string(diag::kLongestText + 1, 'x'), {}, "Describe takes a topic of at most 1024 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic.substr(0, 16));
        Call call("Describe", g_variant_new("(s)", c.topic.c_str()));
        EXPECT_EQ(call.result.error, c.error);
        std::vector<std::string> lines;
        // An error has no value, so lines stays empty, as those cases expect. The iterator from
        // \"as\" is allocated and must be freed; the strings are copied before the reply goes.
        if (call.result.value) {
            GVariantIter* it = nullptr;
            g_variant_get(call.result.value, "(as)", &it);
            const gchar* line = nullptr;
            while (g_variant_iter_next(it, "&s", &line))
                lines.push_back(line);
            g_variant_iter_free(it);
        }
        EXPECT_EQ(lines, c.lines);
    }
    // The next test counts on this: its plain topic must find no provider.
    diag::setDescribeProvider(nullptr);
}

// A topic answered later is replied to once, whether its answer comes
// before the channel is ready for it or after; topics the deferred provider
// does not take go to the plain one.
TEST(DiagnosticsMethods, DescribeLaterRepliesOnceWithTheAnswer) {
    diag::DescribeAnswer kept;
    // Returning true claims the topic, whether the answer was given inside the call (\"now\") or
    // is kept to be given afterwards (\"later\"). The lambda refers to the local kept, so the
    // provider has to be removed before this test ends.
    diag::setDeferredDescribeProvider([&kept](const std::string& topic, diag::DescribeAnswer answer) {
        if (topic == "now") {
            answer(false, {}, "no web view 7");
            return true;
        }
        if (topic != "later")
            return false;
        kept = std::move(answer);
        return true;
    });
    struct Reply {
        int count = 0;
        bool ok = false;
        std::vector<std::string> lines;
        std::string error;
    };
    // Plays the channel's part by handing over the function that takes the answer. An answer that
    // is already there arrives during this call. The Reply is captured by reference and must
    // outlive any answer still to come.
    auto hook = [](Call& call, Reply& reply) {
        ASSERT_TRUE(call.result.later);
        call.result.later([&reply](bool ok, const std::vector<std::string>& lines, const std::string& error) {
            ++reply.count;
            reply.ok = ok;
            reply.lines = lines;
            reply.error = error;
        });
    };
    {
        Call plain("Describe", g_variant_new("(s)", "bars"));
        EXPECT_FALSE(plain.result.later);
        EXPECT_EQ(plain.result.error, "the program describes nothing");
    }
    Reply now;
    Call early("Describe", g_variant_new("(s)", "now"));
    hook(early, now);
    EXPECT_EQ(now.count, 1);
    EXPECT_EQ(now.error, "no web view 7");

    Reply later;
    Call waiting("Describe", g_variant_new("(s)", "later"));
    hook(waiting, later);
    EXPECT_EQ(later.count, 0);
    ASSERT_TRUE(kept);
    // The first answer goes through to the reply; the second is dropped, so the count stays at 1
    // and the lines stay at 42.
    kept(true, {"42"}, "");
    kept(true, {"43"}, "");
    EXPECT_EQ(later.count, 1);
    EXPECT_TRUE(later.ok);
    EXPECT_EQ(later.lines, std::vector<std::string>{"42"});
    diag::setDeferredDescribeProvider(nullptr);
}

TEST(MessageRecorder, KeepsOnlyTheNewestLines) {
    diag::MessageRecorder r;
    // The number i is passed as wParam and so marks each line. The last i is kMaxLines + 4, and
    // 0x2714 is 10004, so the text looked for below goes with a limit of 10000.
    for (std::size_t i = 0; i < diag::MessageRecorder::kMaxLines + 5; ++i)
        r.onMessage(nullptr, static_cast<win::UINT>(i & 0xFF), i, 0, 0, false);
    const std::vector<std::string> lines = r.lines(false);
    ASSERT_EQ(lines.size(), diag::MessageRecorder::kMaxLines);
    EXPECT_NE(lines.back().find(" 0x2714 "), std::string::npos) << lines.back();  // wParam of the last
    // The order matters: lines(true) returns the full set and empties the recorder, and only then
    // can lines(false) be empty.
    EXPECT_TRUE(r.lines(true).size() == diag::MessageRecorder::kMaxLines && r.lines(false).empty());
}

}  // namespace

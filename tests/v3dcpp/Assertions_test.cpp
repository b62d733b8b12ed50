/*
 * Drives the assertion and failure handling of V3D against a simulated desktop, a console prompt
 * fed from a string, and a temporary log. A failed check releases the mouse grab, calls the
 * installed hook and restores the grab; the hook's result decides whether the process ends. The
 * handlers build a message, report it and turn the prompt's answer into a result. Desktop, prompts
 * and hook are process-wide settings, so the fixture installs them before each test and withdraws
 * them afterwards. Tests that end the process run as death tests.
 */
#include "V3D/Assertions.h"

#include "platform/win/CRuntime.h"
#include "platform/win/Prompt.h"
#include "v3dcpp/TempLog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char appCursor[] = "application cursor";

// A desktop whose cursor and clipboard are plain values.
class FakeDesktop : public win::PromptDesktop {
public:
    Point position{300, 200};
    int displayCount = 0;
    Cursor cursor = appCursor;
    const char* arrow = "arrow";
    bool clipped = true;
    Rect clip{10, 20, 110, 220};
    std::string clipboard;
    bool clipboardOpens = true;

    bool getCursorPos(Point& p) override {
        p = position;
        return true;
    }
    void setCursorPos(const Point& p) override { position = p; }
    // Returns the new count, as the Windows call does; the cursor is visible from 0 upwards.
    int showCursor(bool show) override { return displayCount += show ? 1 : -1; }
    Cursor getCursor() override { return cursor; }
    Cursor setCursor(Cursor c) override {
        Cursor old = cursor;
        cursor = c;
        return old;
    }
    Cursor arrowCursor() override { return arrow; }
    bool getClipCursor(Rect& r) override {
        r = clip;
        return true;
    }
    // Null lifts the clipping but leaves the last rectangle in clip, so tests look at clipped to
    // tell whether it applies.
    void clipCursor(const Rect* r) override {
        clipped = r != nullptr;
        if (r)
            clip = *r;
    }
    bool setClipboardText(const std::string& text) override {
        if (clipboardOpens)
            clipboard = text;
        return clipboardOpens;
    }
};

// Installs a desktop and a console prompt with the given keys for one test.
class PromptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests replace the hook, and it outlives them. Without putting it back, a later test that
        // expects the default handler would run with the wrong one.
        savedFailure = V3D::failureHook();
        win::setPromptDesktop(&desktop);
        win::setConsolePrompt(&console);
    }
    void TearDown() override {
        // The desktop and console are members of the fixture, so the global pointers to them must
        // be cleared before it is destroyed.
        win::setPromptDesktop(nullptr);
        win::setConsolePrompt(nullptr);
        V3D::setFailureHook(savedFailure);
    }
    void answer(const std::string& k) {
        // A prompt that read to the end leaves the stream in a failed state, which str() does not
        // reset. Without clear() the new keys could not be read.
        keys.clear();
        keys.str(k);
    }

    TempLog log;
    FakeDesktop desktop;
    std::istringstream keys;
    std::ostringstream out;
    win::ConsolePrompt console{keys, out};
    V3D::AssertionHook savedFailure = nullptr;
};

// What the hook saw at its latest call. It is copied into strings, so the values can be checked
// after the hook's arguments are gone.
struct Seen {
    int calls = 0;
    std::string expression, message, file;
    int line = 0;
    bool useDialog = false;
    int displayCountDuringHook = 0;
};
// The hook is a plain function without a context argument, so it exchanges data with the tests
// through these globals. Each test that uses them sets what it needs first.
Seen seen;
FakeDesktop* hookDesktop = nullptr;
bool hookSilencesSite = false;

bool recordingHook(const char* expression, const std::string& message, const char* file, int line, bool& ignoreAlways,
                   bool useDialog) {
    ++seen.calls;
    seen.expression = expression;
    seen.message = message;
    seen.file = file;
    seen.line = line;
    seen.useDialog = useDialog;
    // The count is sampled inside the call, because by the time the check returns the cursor has
    // been hidden again.
    if (hookDesktop)
        seen.displayCountDuringHook = hookDesktop->displayCount;
    if (hookSilencesSite)
        ignoreAlways = true;
    // False lets the program continue after the failed check; true would end the process.
    return false;
}

int checkLine = 0;
void firstSite(bool ok) {
    // The check must stay on the line directly after this one, or the recorded line number no
    // longer matches it.
    checkLine = __LINE__ + 1;
    V3D_CHECK(ok, "first site");
}
// The ignore state belongs to the place of the check, so each test that silences or compares sites
// needs functions of its own.
void secondSite(bool ok) { V3D_CHECK(ok, "second site"); }
void thirdSite(bool ok) { V3D_CHECK(ok, "third site"); }

}  // namespace

TEST_F(PromptFixture, FailedCheckCallsTheFailureHookWithFreedInput) {
    seen = Seen();
    hookDesktop = &desktop;
    hookSilencesSite = false;
    // The cursor has been hidden twice, so releasing the grab must raise the count by two to reach
    // 0.
    desktop.displayCount = -2;
    V3D::setFailureHook(recordingHook);

    firstSite(true);
    EXPECT_EQ(seen.calls, 0) << "a passing check calls nothing";
    firstSite(false);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.expression, "ok");
    EXPECT_EQ(seen.message, "first site");
    EXPECT_NE(seen.file.find("Assertions_test.cpp"), std::string::npos);
    EXPECT_EQ(seen.line, checkLine);
    EXPECT_TRUE(seen.useDialog);
    EXPECT_EQ(seen.displayCountDuringHook, 0) << "the cursor is shown while the hook runs";
    EXPECT_EQ(desktop.displayCount, -2) << "and hidden again afterwards";
    // The desktop dies with this fixture, and the hook must not read it in a later test.
    hookDesktop = nullptr;
}

TEST_F(PromptFixture, IgnoreAlwaysSilencesOnlyItsOwnSite) {
    seen = Seen();
    hookSilencesSite = true;
    V3D::setFailureHook(recordingHook);
    // The first failure reaches the hook, which sets the ignore flag; the second failure then
    // passes silently, leaving one call.
    secondSite(false);
    secondSite(false);
    EXPECT_EQ(seen.calls, 1) << "the silenced site calls no hook";
    hookSilencesSite = false;
    thirdSite(false);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.message, "third site");
}

TEST_F(PromptFixture, NullFailureHookLetsTheCheckContinue) {
    V3D::setFailureHook(nullptr);
    desktop.displayCount = -1;
    // Returning from this call is itself part of the test: with no hook there is nobody to ask for
    // the process to end.
    firstSite(false);
    EXPECT_EQ(desktop.displayCount, -1);
    EXPECT_EQ(desktop.cursor, static_cast<const void*>(appCursor));
    EXPECT_TRUE(desktop.clipped);
    EXPECT_EQ(out.str(), "") << "nobody was asked";
}

TEST_F(PromptFixture, InputGrabIsReleasedAndRestored) {
    for (int count : {-3, -1, 0, 2}) {
        desktop.displayCount = count;
        desktop.cursor = appCursor;
        desktop.clipped = true;
        desktop.clip = {10, 20, 110, 220};
        desktop.position = {300, 200};

        V3D::releaseInputGrab();
        // Releasing shows the cursor at least once and goes on until the count is no longer
        // negative. From -3 it takes three calls to reach 0, while from 2 a single call gives 3.
        EXPECT_EQ(desktop.displayCount, count < 0 ? 0 : count + 1) << count;
        EXPECT_EQ(desktop.cursor, static_cast<const void*>(desktop.arrow)) << count;
        EXPECT_FALSE(desktop.clipped) << count;

        desktop.position = {5, 5};  // the user moves the mouse
        // Restoring must undo exactly the calls made by the release, so the count returns to its
        // start whether one or three were needed.
        V3D::restoreInputGrab();
        EXPECT_EQ(desktop.displayCount, count) << count;
        EXPECT_EQ(desktop.cursor, static_cast<const void*>(appCursor)) << count;
        EXPECT_TRUE(desktop.clipped) << count;
        EXPECT_EQ(desktop.clip.right, 110) << count;
        EXPECT_EQ(desktop.position.x, 300) << count;
    }
}

TEST(Assertions, WithoutADesktopInputAndClipboardAreLeftAlone) {
    // This test does without the fixture, so no desktop is installed. The calls below have no
    // result to compare; they pass by returning.
    ASSERT_EQ(win::promptDesktop(), nullptr);
    V3D::releaseInputGrab();
    V3D::restoreInputGrab();
    V3D::copyToClipboard("text");
}

TEST_F(PromptFixture, ClipboardTakesThePlainText) {
    V3D::copyToClipboard("line one\r\nline two");
    EXPECT_EQ(desktop.clipboard, "line one\r\nline two");
    desktop.clipboardOpens = false;
    V3D::copyToClipboard("other");
    EXPECT_EQ(desktop.clipboard, "line one\r\nline two") << "a clipboard that cannot open stays unchanged";
}

TEST(Assertions, ErrorMessageCarriesTheLastError) {
    struct Case {
        int code;
        std::string lastError;
    };
    // Code 0 adds no error text. ENOENT is 2 and has a system message, while 99999, or 0x1869F,
    // stands for a code without one.
    const Case cases[] = {
        {0, ""},
        {ENOENT, "Last Error (0x00000002): No such file or directory\r\n\r\n"},
        {99999, "Last Error (0x0001869F): Last error code does not exist.\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // The title goes in as a prefix and comes back with the program's name appended, so it is
        // set anew for each case.
        std::string title = "Assertion Failure";
        std::string message;
        win::SetLastError(c.code);
        V3D::buildErrorMessage("x > 0", "x must be positive", "src/file.cpp", 42, title, message);
        EXPECT_EQ(title, "Assertion Failure - v3dcpp_tests") << c.code;
        EXPECT_EQ(message, "x must be positive\r\n\r\nExpression: x > 0\r\nsrc/file.cpp:42\r\n\r\n" + c.lastError)
            << c.code;
    }
}

TEST_F(PromptFixture, AssertionHandlerActsOnTheAnswer) {
    struct Case {
        std::string keys;
        bool result;
        bool ignoreAlways;
    };
    // The key is the index of the choice. Debug returns true, while both ignoring answers return
    // false and differ in the flag alone. With no keys left the console cannot get an answer, and
    // the result is that of Debug.
    const Case cases[] = {
        {"0", true, false},   // Debug
        {"1", false, false},  // Ignore
        {"2", false, true},   // Ignore Always
        {"", true, false},    // nobody can answer: like Debug
    };
    for (const Case& c : cases) {
        answer(c.keys);
        bool ignoreAlways = false;
        // Logging, the clipboard and the prompt may change the error code on the way, so the
        // handler has to put it back for the code that follows the assertion.
        win::SetLastError(ENOENT);
        EXPECT_EQ(V3D::defaultAssertionHandler("a == b", "mismatch", "f.cpp", 7, ignoreAlways, true), c.result)
            << c.keys;
        EXPECT_EQ(ignoreAlways, c.ignoreAlways) << c.keys;
        EXPECT_EQ(win::GetLastError(), ENOENT) << "last error restored";
    }
}

TEST_F(PromptFixture, AssertionHandlerReportsToLogClipboardAndPrompt) {
    answer("1");
    bool ignoreAlways = false;
    win::SetLastError(0);
    V3D::defaultAssertionHandler("a == b", "mismatch", "f.cpp", 7, ignoreAlways, false);
    const std::string full = "mismatch\r\n\r\nExpression: a == b\r\nf.cpp:7\r\n\r\n";
    const std::string title = "Assertion Failure - v3dcpp_tests";
    EXPECT_EQ(desktop.clipboard, full);
    const std::string logText = log.contents();
    const std::string report = "\n**************************\n\n" + title + "\n" + full;
    ASSERT_GE(logText.size(), report.size());
    // The report is compared with the end of the log, since the log may hold earlier text.
    EXPECT_EQ(logText.substr(logText.size() - report.size()), report) << "no trailing newline";
    // Searching backwards from position 0 can match at the start alone, so this tests a prefix and
    // leaves open what the prompt prints after the choices.
    EXPECT_EQ(out.str().rfind("\n___________________________________________________\n" + title + "\n" + full +
                                  "\nChoose an option by number:\n  (0) Debug\n  (1) Ignore\n  (2) Ignore Always\n"
                                  "  (3) Exit\n",
                              0),
              0u)
        << out.str();
}

TEST_F(PromptFixture, DialogIsUsedWhenInstalledAndAsked) {
    // Answers 1 where the console is given 0, so the returned number tells which of the two was
    // asked.
    struct Recorder : win::Prompt {
        std::string title, text;
        std::vector<std::string> choices;
        int ask(const std::string& t, const std::string& x, const std::vector<std::string>& c) override {
            title = t;
            text = x;
            choices = c;
            return 1;
        }
    } dialog;
    const char* choices[] = {"Yes", "No"};

    answer("0");
    EXPECT_EQ(V3D::prompt("T", "question", choices, 2, true), 0) << "no dialog yet: the console answers";
    win::setDialogPrompt(&dialog);
    // The previous question used up the key, so the console needs a new one.
    answer("0");
    EXPECT_EQ(V3D::prompt("T", "question", choices, 2, false), 0) << "the console when no dialog is asked for";
    EXPECT_EQ(V3D::prompt("T", "question", choices, 2, true), 1);
    // The dialog is a local object, so its pointer must be withdrawn before the test returns.
    win::setDialogPrompt(nullptr);
    EXPECT_EQ(dialog.title, "T");
    EXPECT_EQ(dialog.text, "question");
    EXPECT_EQ(dialog.choices, (std::vector<std::string>{"Yes", "No"}));
}

TEST_F(PromptFixture, FailureHandlerReportsACriticalError) {
    // Any key will do here, since the handler only waits for confirmation. Its true result is what
    // makes a failed check end the process.
    answer("x");
    bool ignoreAlways = false;
    win::SetLastError(0);
    EXPECT_TRUE(V3D::defaultFailureHandler("false", "Bad input", "g.cpp", 9, ignoreAlways, false));
    EXPECT_FALSE(ignoreAlways);
    EXPECT_EQ(desktop.clipboard, "") << "no clipboard copy";
    const std::string full = "Bad input\r\n\r\nExpression: false\r\ng.cpp:9\r\n\r\n";
    const std::string logText = log.contents();
    EXPECT_NE(logText.find("\n**************************\n\nCritical Error - v3dcpp_tests\n" + full),
              std::string::npos);
    EXPECT_EQ(out.str(),
              "\n___________________________________________________\nError\n"
              "An internal error has occured in your program and it will now close.  Details about the error "
              "have been reported in \"" +
                  log.path + "\".\nPress any key for 'Ok'...\n___________________________________________________\n");
}

using PromptDeathTest = PromptFixture;

TEST_F(PromptDeathTest, ExitAnswerEndsTheProcess) {
    // The statement runs in a child process, so the exit does not end the test program. Option 3
    // is Exit, and the handler never returns from it.
    EXPECT_EXIT(
        {
            answer("3");
            bool ignoreAlways = false;
            V3D::defaultAssertionHandler("a", "b", "c", 1, ignoreAlways, true);
        },
        ::testing::ExitedWithCode(255), "");
}

TEST_F(PromptDeathTest, FailureHookReturningTrueEndsTheProcess) {
    EXPECT_EXIT(
        {
            answer("x");
            firstSite(false);  // the default failure handler
        },
        ::testing::ExitedWithCode(255), "");
}

/*
 * Checks the console prompt by feeding it keys from a string and comparing its whole output, and
 * then the functions that install another prompt. A table pairs choices and keys with the expected
 * answer and text, so a change in spacing or wording must be made here as well.
 */
#include "platform/win/Prompt.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Frames each prompt: it opens the expected output and closes it, even when the input ends without
// an answer.
const std::string line = "\n___________________________________________________\n";

// The keys are all the input the prompt gets. The answer is the index of the choice, 0 when any
// key will do, or -1 when the input ends first.
struct Case {
    const char* name;
    std::vector<std::string> choices;
    std::string keys;
    int answer;
    std::string output;
};

}  // namespace

TEST(ConsolePrompt, AsksAndAnswers) {
    const std::vector<std::string> four = {"Debug", "Ignore", "Ignore Always", "Exit"};
    const std::string fourList = "\n  (0) Debug\n  (1) Ignore\n  (2) Ignore Always\n  (3) Exit\n\n> ";
    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back("c" + std::to_string(i));
    std::string tenList = "\n";
    // One key can name only the digits 0 to 9, so the list stops at c9 although twelve choices are
    // given.
    for (int i = 0; i < 10; ++i)
        tenList += "  (" + std::to_string(i) + ") c" + std::to_string(i) + "\n";
    tenList += "\n> ";

    // A wrong key is reported by its distance from '0', not as typed: 7 gives '7', but the letter
    // a gives '49', as 97 - 48 = 49.
    const Case cases[] = {
        {"four choices, key 2", four, "2", 2, line + "T\nText\nChoose an option by number:" + fourList + "2" + line},
        {"invalid key 7 shows the list again", four, "72", 2,
         line + "T\nText\nChoose an option by number:" + fourList + "'7' is not a valid choice." + fourList + "2" +
             line},
        {"a letter is invalid too", four, "a0", 0,
         line + "T\nText\nChoose an option by number:" + fourList + "'49' is not a valid choice." + fourList + "0" +
             line},
        {"three or fewer choices on one line",
         {"Yes", "No"},
         "1",
         1,
         line + "T\nText\nChoose an option by number:\n  (0) Yes   (1) No \n> 1" + line},
        {"only ten of twelve choices", twelve, "9", 9,
         line + "T\nText\nChoose an option by number:" + tenList + "9" + line},
        {"one choice waits for any key", {"Ok"}, "x", 0, line + "T\nText\nPress any key for 'Ok'..." + line},
        {"no choice waits for any key", {}, "x", 0, line + "T\nText\nPress any key..." + line},
        {"end of input cannot answer", four, "", -1, line + "T\nText\nChoose an option by number:" + fourList + line},
    };
    for (const Case& c : cases) {
        // New streams for each case, so that unread keys or earlier output cannot reach the next
        // one.
        std::istringstream keys(c.keys);
        std::ostringstream out;
        win::ConsolePrompt prompt(keys, out);
        EXPECT_EQ(prompt.ask("T", "Text", c.choices), c.answer) << c.name;
        EXPECT_EQ(out.str(), c.output) << c.name;
    }
}

TEST(ConsolePrompt, InstalledPromptsReplaceTheStandardOnes) {
    std::istringstream keys("1");
    std::ostringstream out;
    win::ConsolePrompt injected(keys, out);

    // Kept to check below that the very same standard prompt returns once the injected one is
    // taken out.
    win::Prompt& standard = win::consolePrompt();
    // Setting returns the prompt installed before, which is null while the standard one serves.
    EXPECT_EQ(win::setConsolePrompt(&injected), nullptr);
    EXPECT_EQ(&win::consolePrompt(), &injected);
    EXPECT_EQ(win::consolePrompt().ask("T", "Text", {"a", "b"}), 1);
    // Null brings the standard prompt back. The injected one lives on this test's stack, so it
    // must be taken out before the test ends.
    EXPECT_EQ(win::setConsolePrompt(nullptr), &injected);
    EXPECT_EQ(&win::consolePrompt(), &standard);

    // Unlike the console, the dialog has no standard prompt: the answer is null until one is
    // installed.
    EXPECT_EQ(win::dialogPrompt(), nullptr);
    EXPECT_EQ(win::setDialogPrompt(&injected), nullptr);
    EXPECT_EQ(win::dialogPrompt(), &injected);
    EXPECT_EQ(win::setDialogPrompt(nullptr), &injected);
    EXPECT_EQ(win::promptDesktop(), nullptr);
}

/*
 * Asks a question on a text console and holds the process-wide pointers to the prompts and desktop
 * in use. ask() writes the question and takes its answer through readKey(), which switches a
 * terminal to single-key mode for that one read. The installed pointers are atomics that start out
 * null; a null console pointer selects a prompt over standard input and output, the other two are
 * returned as null. Nothing here deletes an installed object, so its owner must keep it alive
 * while it is installed.
 */
#include "platform/win/Prompt.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iostream>

namespace win {

namespace {

const char* const separator = "\n___________________________________________________\n";
// An answer is one digit key, so only indexes 0 to 9 can be picked.
constexpr int maxChoices = 10;

std::atomic<Prompt*> installedConsole{nullptr};
std::atomic<Prompt*> installedDialog{nullptr};
std::atomic<PromptDesktop*> installedDesktop{nullptr};

// Switches a terminal to single-key input without echo for one read.
class RawTerminal {
public:
    explicit RawTerminal(int fd) : fd(fd) {
        active = isatty(fd) && tcgetattr(fd, &saved) == 0;
        if (!active)
            return;
        termios raw = saved;
        raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &raw);
    }
    ~RawTerminal() {
        if (active)
            tcsetattr(fd, TCSANOW, &saved);
    }

private:
    int fd;
    // Stays false for a pipe or file, so the destructor never applies the empty saved settings.
    bool active = false;
    termios saved{};
};

}  // namespace

Prompt::~Prompt() = default;
PromptDesktop::~PromptDesktop() = default;

ConsolePrompt::ConsolePrompt(std::istream& keys, std::ostream& out) : keys(keys), out(out) {}

int ConsolePrompt::readKey() {
    out.flush();
    // Only std::cin is tied to the descriptor whose mode is switched; other streams are read as
    // they are.
    if (&keys == &std::cin) {
        RawTerminal raw(STDIN_FILENO);
        return keys.get();
    }
    return keys.get();
}

int ConsolePrompt::ask(const std::string& title, const std::string& text, const std::vector<std::string>& choices) {
    out << separator << title << "\n" << text;
    const int count = std::min(static_cast<int>(choices.size()), maxChoices);
    int answer = 0;
    if (count >= 2) {
        out << "\n"
            << "Choose an option by number:";
        for (;;) {
            out << "\n";
            for (int i = 0; i < count; ++i)
                out << "  (" << i << ") " << choices[i] << (count > 3 ? "\n" : " ");
            out << "\n> ";
            const int key = readKey();
            if (key == std::char_traits<char>::eof()) {
                // Nobody can answer: report the prompt as failed instead of
                // asking again forever.
                answer = -1;
                break;
            }
            // Key '2' (50) gives 2; 'a' (97) gives 49, which fails the range check and repeats the
            // choices.
            answer = key - '0';
            if (answer >= 0 && answer < count) {
                // Echo is off during the read, so the accepted digit is written here.
                out << answer;
                break;
            }
            out << "'" << answer << "' is not a valid choice.";
        }
    } else {
        if (count == 1)
            out << "\nPress any key for '" << choices[0] << "'...";
        else
            out << "\nPress any key...";
        readKey();
        answer = 0;
    }
    out << separator;
    out.flush();
    return answer;
}

Prompt& consolePrompt() {
    if (Prompt* p = installedConsole.load())
        return *p;
    static ConsolePrompt standard(std::cin, std::cout);
    return standard;
}

Prompt* setConsolePrompt(Prompt* prompt) { return installedConsole.exchange(prompt); }

Prompt* dialogPrompt() { return installedDialog.load(); }

Prompt* setDialogPrompt(Prompt* prompt) { return installedDialog.exchange(prompt); }

PromptDesktop* promptDesktop() { return installedDesktop.load(); }

PromptDesktop* setPromptDesktop(PromptDesktop* desktop) { return installedDesktop.exchange(desktop); }

}  // namespace win

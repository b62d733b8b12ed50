// The methods of org.vantor.Diagnostics, run on the UI thread: list the
// windows, read a window's pixels, feed input, post and send messages, and
// read the message log. Arguments come from outside the program, so each
// one is checked and bounded; a bad one gives an error, never a crash.
#pragma once

#include "platform/window/RawInput.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

typedef struct _GVariant GVariant;

namespace diag {

// The interface's D-Bus description.
extern const char* const kIntrospection;

struct MethodResult {
    GVariant* value = nullptr;  // the reply tuple (floating), null on error
    std::string error;
    // WaitIdle: the channel answers once the UI thread is idle, or after
    // this many milliseconds.
    int waitIdle = -1;
    // Input: mouse input over a window that the X server shows, which the
    // channel plays through the server (ServerInput.h) and answers once it
    // was played.
    std::vector<win::RawInput> serverInput;
    // Input: a key chord (modifiers, then a key), which the channel plays
    // into the window core one item at a time with a pause after each, so
    // that a game reading the keyboard once a heartbeat sees the modifiers
    // held while the key goes down and up; answered once played.
    std::vector<win::RawInput> heldInput;
    // Describe of a topic answered later: the channel hands this its
    // answer, which is called once on the UI thread.
    std::function<void(std::function<void(bool ok, const std::vector<std::string>& lines, const std::string& error)>)>
        later;
};

// The longest WaitIdle.
constexpr int kLongestWait = 60000;

// Runs a method on the UI thread. Unknown methods and arguments of the
// wrong type are errors too.
MethodResult callMethod(const std::string& method, GVariant* parameters);

// The longest text argument accepted.
constexpr std::size_t kLongestText = 1024;

// What the update of a command id set on its item (CommandUI).
struct CommandUiState {
    bool enabled = false;
    bool checked = false;
    std::string text;
};
// The program's update of a command id on its main window, run on the UI
// thread; false when there is no main window to ask. Without a provider
// CommandUI is an error.
using CommandUiProvider = std::function<bool(unsigned id, CommandUiState* state)>;
void setCommandUiProvider(CommandUiProvider provider);

// The program's description of a topic (its command bars, its panes, ...)
// as lines of text, run on the UI thread; false with a message for a topic
// it does not know or cannot describe now. Without a provider Describe is
// an error.
using DescribeProvider =
    std::function<bool(const std::string& topic, std::vector<std::string>* lines, std::string* error)>;
void setDescribeProvider(DescribeProvider provider);

// A description that comes later (a web page's script): the provider takes
// the topic by answering true and then calls `answer` once on the UI thread,
// at once or when the work is done. The caller of Describe gets its reply
// then, without the UI thread waiting for it; no answer within
// kLongestDeferredAnswer milliseconds is an error. Asked before the
// provider above.
using DescribeAnswer = std::function<void(bool ok, const std::vector<std::string>& lines, const std::string& error)>;
using DeferredDescribeProvider = std::function<bool(const std::string& topic, DescribeAnswer answer)>;
void setDeferredDescribeProvider(DeferredDescribeProvider provider);
constexpr int kLongestDeferredAnswer = 20000;

// Describe's reply for the lines (made valid UTF-8).
GVariant* describeReply(const std::vector<std::string>& lines);

}  // namespace diag

// vntui's commands run inside the test process, for the tests that drive
// a program started with --diagnostics: the same calls on the session bus
// as the program vntui makes (its library), without starting a sanitized
// process for each of the hundreds of polls a case makes. The session bus
// is the one the test's environment names (tools/x11-session's).
#pragma once

#include "../../programs/vntui/VntuiCommands.h"
#include "support/ChildProcess.h"
#include "support/XTestInput.h"

#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// The connection every command of the process goes through, opened at the
// first and closed at the process's exit.
inline vntui::Session& vntuiSession() {
    static vntui::Session session;
    return session;
}

// Waits until the X keyboard focus is on a window: a window manager gives
// it back to the window under a closed one a moment after, and a user
// types once it is there (a bound only a hang reaches).
inline void awaitKeyboardOnAWindow() {
    static XTestInput input;
    if (input.ready())
        waitUntil([] { return input.keyboardOnAWindow(); });
}

// Runs the vntui command (`windows`, `key ctrl+s`, ...): its exit status
// and output. Keys go through the X server (vntui --xtest), to the window
// with the X keyboard focus, as a user's keyboard sends them; the pointer's
// verbs go through the server already, placed by the channel. Its error
// output is also kept in `folder`/vntui-err.txt, for a failed case to
// show.
inline vntui::Outcome callVntui(const std::vector<std::string>& arguments, const std::string& folder) {
    std::vector<std::string> sent = arguments;
    if (!sent.empty() && sent[0] == "key") {
        sent.insert(sent.begin(), "--xtest");
        awaitKeyboardOnAWindow();
    }
    vntui::Outcome outcome = vntuiSession().run(sent);
    std::ofstream(folder + "/vntui-err.txt", std::ios::binary) << outcome.err;
    return outcome;
}

// What the vntui command printed.
inline std::string runVntui(const std::vector<std::string>& arguments, const std::string& folder) {
    return callVntui(arguments, folder).out;
}

}  // namespace testing_support

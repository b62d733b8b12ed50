// The message log of the diagnostics channel: every call of a window
// procedure, one line each ("  WM_SYSKEYDOWN Hello 0x12 0x20380001": the
// nesting depth as indentation, the message, the window's class, then
// wParam and lParam). Holds at most the newest kMaxLines lines.
#pragma once

#include "platform/window/Messaging.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace diag {

class MessageRecorder : public win::MessageObserver {
public:
    static constexpr std::size_t kMaxLines = 10000;

    void onMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam, int depth,
                   bool posted) override;
    // The lines so far; clear drops them after copying.
    std::vector<std::string> lines(bool clear);

private:
    std::mutex lock_;
    std::deque<std::string> lines_;
};

// The recorder the channel installs as the message observer.
MessageRecorder& recorder();

}  // namespace diag

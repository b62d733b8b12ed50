// The messages window procedures received, in order, with their nesting
// depth (0 for a message dispatched from the outermost loop) and whether
// they were posted (dispatched from a queue) or sent.
#pragma once

#include "platform/window/Messaging.h"

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace uitest {

struct LoggedMessage {
    win::HWND hwnd = nullptr;
    win::UINT message = 0;
    win::WPARAM wParam = 0;
    win::LPARAM lParam = 0;
    int depth = 0;
    bool posted = false;
};

class MessageLog : public win::MessageObserver {
public:
    MessageLog() = default;
    MessageLog(const MessageLog& other);
    MessageLog& operator=(const MessageLog& other);

    void onMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam, int depth,
                   bool posted) override;

    std::vector<LoggedMessage> entries() const;
    void clear();
    // Copies holding only some entries.
    MessageLog of(win::HWND hwnd) const;
    MessageLog only(std::initializer_list<win::UINT> messages) const;
    MessageLog without(std::initializer_list<win::UINT> messages) const;
    // "WM_CREATE", ... in order.
    std::vector<std::string> names() const;
    // Names windows for labelled() and text(); unnamed ones show their handle.
    void name(win::HWND hwnd, const std::string& label);
    // "window:WM_CREATE", for logs of several windows.
    std::vector<std::string> labelled() const;
    bool contains(win::UINT message) const;
    int count(win::UINT message) const;
    // One line per message, indented by depth.
    std::string text() const;

private:
    mutable std::mutex lock_;
    std::vector<LoggedMessage> entries_;
    std::vector<std::pair<win::HWND, std::string>> names_;

    std::string label(win::HWND hwnd) const;
};

}  // namespace uitest

/*
 * Records window messages under a mutex and answers questions about them from snapshots. onMessage
 * appends to entries_; the queries read through entries(), which copies the vector under the lock,
 * so filters and formatters loop with the lock free and may call label(), which takes it again.
 * The mutex is not recursive, so code holding lock_ must not call entries() or label(). Filters
 * return whole logs, window names included, and can be chained before text() or labelled().
 */
#include "platform/uitest/MessageLog.h"

#include <algorithm>
#include <cstdio>

namespace uitest {

MessageLog::MessageLog(const MessageLog& other) : entries_(other.entries()) {
    // Locked only after entries() has let go of the same mutex. A std::mutex cannot be copied,
    // hence the hand-written copy.
    std::lock_guard<std::mutex> guard(other.lock_);
    names_ = other.names_;
}

MessageLog& MessageLog::operator=(const MessageLog& other) {
    if (this != &other) {
        auto copy = other.entries();
        std::vector<std::pair<win::HWND, std::string>> names;
        {
            // The two mutexes are never held together, so threads running a = b and b = a at once
            // cannot deadlock.
            std::lock_guard<std::mutex> guard(other.lock_);
            names = other.names_;
        }
        std::lock_guard<std::mutex> guard(lock_);
        entries_ = std::move(copy);
        names_ = std::move(names);
    }
    return *this;
}

void MessageLog::onMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam, int depth,
                           bool posted) {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(LoggedMessage{hwnd, message, wParam, lParam, depth, posted});
}

std::vector<LoggedMessage> MessageLog::entries() const {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_;
}

void MessageLog::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    // The window names stay, so a log cleared halfway through a test still prints its labels.
    entries_.clear();
}

MessageLog MessageLog::of(win::HWND hwnd) const {
    MessageLog out(*this);
    // The full copy was made for its window names; out is local, so its entries_ can be changed
    // without the lock.
    out.entries_.clear();
    for (const LoggedMessage& e : entries())
        if (e.hwnd == hwnd)
            out.entries_.push_back(e);
    return out;
}

MessageLog MessageLog::only(std::initializer_list<win::UINT> messages) const {
    MessageLog out(*this);
    out.entries_.clear();
    for (const LoggedMessage& e : entries())
        if (std::find(messages.begin(), messages.end(), e.message) != messages.end())
            out.entries_.push_back(e);
    return out;
}

MessageLog MessageLog::without(std::initializer_list<win::UINT> messages) const {
    MessageLog out(*this);
    out.entries_.clear();
    for (const LoggedMessage& e : entries())
        if (std::find(messages.begin(), messages.end(), e.message) == messages.end())
            out.entries_.push_back(e);
    return out;
}

std::vector<std::string> MessageLog::names() const {
    std::vector<std::string> out;
    for (const LoggedMessage& e : entries())
        out.emplace_back(win::messageName(e.message));
    return out;
}

void MessageLog::name(win::HWND hwnd, const std::string& label) {
    std::lock_guard<std::mutex> guard(lock_);
    names_.emplace_back(hwnd, label);
}

std::string MessageLog::label(win::HWND hwnd) const {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Searched from the back so that the latest name wins: after name(h, "a") and name(h, "b")
        // the label is "b".
        for (auto it = names_.rbegin(); it != names_.rend(); ++it)
            if (it->first == hwnd)
                return it->second;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", static_cast<void*>(hwnd));
    return buffer;
}

std::vector<std::string> MessageLog::labelled() const {
    std::vector<std::string> out;
    for (const LoggedMessage& e : entries())
        out.push_back(label(e.hwnd) + ":" + win::messageName(e.message));
    return out;
}

bool MessageLog::contains(win::UINT message) const { return count(message) > 0; }

int MessageLog::count(win::UINT message) const {
    int n = 0;
    for (const LoggedMessage& e : entries())
        n += e.message == message;
    return n;
}

std::string MessageLog::text() const {
    std::string out;
    for (const LoggedMessage& e : entries()) {
        // Two spaces a level: a message at depth 3 starts after six.
        out.append(static_cast<std::size_t>(e.depth) * 2, ' ');
        out += label(e.hwnd) + " " + win::messageName(e.message) + (e.posted ? " (posted)" : "") + "\n";
    }
    return out;
}

}  // namespace uitest

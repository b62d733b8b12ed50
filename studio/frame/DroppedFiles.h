// Files dropped on the studio from other programs, opened one at a time
// from the message loop: a drop of many names asks first and opens a
// bounded number, and between two files the loop handles everything else
// (painting, the close signals, a second drop).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace VNT {

class DroppedFiles {
public:
    // A drop of more names asks before opening any.
    static constexpr std::size_t kAskAbove = 8;
    // At most this many files wait to be opened, from one drop or several.
    static constexpr std::size_t kMostWaiting = 32;

    // Asks whether to open the files; the question's text is given.
    using Ask = std::function<bool(const std::string& question)>;

    // Queues a drop's names, asking first when there are more than
    // kAskAbove; names past room for kMostWaiting are left, and the
    // question says so. named: how many the drop held, when names holds
    // only the first of them. Answers whether any name was queued.
    bool take(const std::vector<std::string>& names, const Ask& ask, std::size_t named = 0);
    // The next file to open, taken from the queue; empty when none waits.
    std::string next();
    bool empty() const { return waiting.empty(); }
    void clear() { waiting.clear(); }

private:
    std::deque<std::string> waiting;
};

}  // namespace VNT

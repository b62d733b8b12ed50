/*
 * Turns each observed message into a line of text and keeps the newest ones in a queue; one lock
 * covers both adding and reading.
 */
#include "platform/diagnostics/MessageRecorder.h"

#include "platform/window/Windows.h"

#include <cstdio>

namespace diag {

void MessageRecorder::onMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam, int depth,
                                bool) {
    char cls[64] = {};
    win::GetClassName(hwnd, cls, sizeof cls);
    char line[192];
    // Only the low 32 bits of lParam are shown, so -1 reads 0xffffffff.
    std::snprintf(line, sizeof line, "%*s%s %s 0x%llx 0x%llx", depth * 2, "", win::messageName(message),
                  cls[0] ? cls : "?", static_cast<unsigned long long>(wParam),
                  static_cast<unsigned long long>(static_cast<unsigned long long>(lParam) & 0xFFFFFFFFull));
    std::lock_guard<std::mutex> guard(lock_);
    if (lines_.size() >= kMaxLines)
        lines_.pop_front();
    lines_.emplace_back(line);
}

std::vector<std::string> MessageRecorder::lines(bool clear) {
    // Copying and clearing under one lock loses no line added in between.
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> out(lines_.begin(), lines_.end());
    if (clear)
        lines_.clear();
    return out;
}

MessageRecorder& recorder() {
    // Never deleted, so it outlives static destruction.
    static MessageRecorder* r = new MessageRecorder;
    return *r;
}

}  // namespace diag

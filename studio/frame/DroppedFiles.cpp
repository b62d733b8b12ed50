/*
 * Keeps a bounded first-in, first-out queue of dropped file names, filled by take and emptied one
 * name at a time by next.
 */
#include "studio/frame/DroppedFiles.h"

#include <algorithm>

namespace VNT {

bool DroppedFiles::take(const std::vector<std::string>& names, const Ask& ask, std::size_t named) {
    // The inner minimum keeps the unsigned subtraction from wrapping. With 20 waiting and 15
    // names, room and taken are 12; 15 exceeds 8, so the question offers the first 12.
    const std::size_t room = kMostWaiting - std::min(kMostWaiting, waiting.size());
    const std::size_t taken = std::min(room, names.size());
    if (taken == 0)
        return false;
    const std::size_t dropped = std::max(named, names.size());
    if (dropped > kAskAbove) {
        const std::string count = std::to_string(dropped);
        const std::string question =
            taken < dropped ? count + " files were dropped. Open the first " + std::to_string(taken) + " of them?"
                            : "Open the " + count + " files dropped?";
        // Without a callback, a drop large enough to need the question is refused.
        if (!ask || !ask(question))
            return false;
    }
    waiting.insert(waiting.end(), names.begin(), names.begin() + static_cast<std::ptrdiff_t>(taken));
    return true;
}

std::string DroppedFiles::next() {
    if (waiting.empty())
        return std::string();
    std::string name = std::move(waiting.front());
    waiting.pop_front();
    return name;
}

}  // namespace VNT

/*
 * Puts unseen commands at the front; one removal suffices because a call adds at most one.
 */
#include "studio/frame/CommandHistory.h"

#include <algorithm>

namespace VNT {

void CommandHistory::add(const std::string& command) {
    if (std::find(list.begin(), list.end(), command) != list.end())
        return;
    list.insert(list.begin(), command);
    if (list.size() > kLimit)
        list.pop_back();
}

}  // namespace VNT

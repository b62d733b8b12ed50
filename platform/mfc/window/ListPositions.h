// POSITION values over the framework's lists kept in vectors: a position
// is the index plus one, so that null ends a walk.
#pragma once

#include "platform/mfc/collections/SerializeElements.h"

#include <cstddef>
#include <vector>

namespace win {

template <class T>
POSITION firstPositionOf(const std::vector<T*>& list) {
    return list.empty() ? nullptr : reinterpret_cast<POSITION>(std::size_t{1});
}

// The element at the position, moving the position on (null after the
// last element or for a position past the end).
template <class T>
T* nextAtPosition(const std::vector<T*>& list, POSITION& position) {
    const std::size_t i = reinterpret_cast<std::size_t>(position) - 1;
    if (!position || i >= list.size()) {
        position = nullptr;
        return nullptr;
    }
    position = i + 1 < list.size() ? reinterpret_cast<POSITION>(i + 2) : nullptr;
    return list[i];
}

}  // namespace win

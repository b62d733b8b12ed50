// Waiting for an event in a test: polls a predicate until it holds, with a
// bound of a minute that only a hang reaches.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// Polls the predicate every 5 ms until it holds; false after a minute.
inline bool eventually(const std::function<bool()>& predicate) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace testing_support

// SIGINT and SIGTERM as requests to close: the signals are blocked in the
// process's threads and one watching thread takes them, so the program
// closes from its own message loop instead of dying in the middle of a
// save. Make the watch before any other thread starts: threads made later
// inherit the blocked signals.
#pragma once

#include <functional>
#include <memory>

namespace VNT {

class SignalWatch {
public:
    // Calls `received` on the watching thread with each SIGINT or SIGTERM.
    explicit SignalWatch(std::function<void(int)> received);
    // Stops watching and restores the signals' mask and handling.
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace VNT

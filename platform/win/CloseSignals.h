// SIGINT and SIGTERM as requests to close in order. A signal whose action
// is the default ends the process at once wherever one of its threads
// leaves it unblocked, so the program blocks both before anything else of
// it runs (VNT_BLOCK_CLOSE_SIGNALS_AT_START): every thread started later,
// a library's too, inherits the block, and one watching thread takes the
// signals. Children start their programs with nothing blocked, as a program
// started from a shell does: a child made by fork gets the signals back
// unblocked, and the program's own spawns reset the mask themselves.
#pragma once

#include <functional>
#include <memory>

namespace win {

// Blocks SIGINT and SIGTERM in the calling thread (threads it starts later
// inherit the block) and, once per process, has every child made by fork
// unblock them again. Safe before any static object of the program is made.
void blockCloseSignals();

// For a child between fork and exec (only async-signal-safe calls): no
// signal blocked, as for a program started anew.
void unblockSignalsInChild();

// For a thread from which a library starts programs without a hook between
// fork and exec (the web engine's processes): the thread takes SIGINT and
// SIGTERM unblocked again, so that its children start with nothing
// blocked, and a handler hands each one to the watch (one that comes before
// the watch starts is handed over as it starts). Nothing changes on a
// thread that does not block them.
void passCloseSignalsToWatch();

class CloseSignalWatch {
public:
    // Calls `received` on the watching thread with each SIGINT or SIGTERM;
    // a signal that came before the watch started is taken at once. The
    // signals must already be blocked in every thread (blockCloseSignals).
    explicit CloseSignalWatch(std::function<void(int)> received);
    // Stops watching; a signal that comes later stays blocked and unheard.
    ~CloseSignalWatch();
    CloseSignalWatch(const CloseSignalWatch&) = delete;
    CloseSignalWatch& operator=(const CloseSignalWatch&) = delete;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace win

// At file scope of a program's main source, once: blocks the close signals
// as the process starts, before the constructor of any library or static
// object runs (one may start a thread, which would keep the signals
// unblocked and let them end the process at once). The entry runs from the
// program's pre-initialisation array, which only an executable has.
#define VNT_BLOCK_CLOSE_SIGNALS_AT_START                                                                              \
    extern "C" {                                                                                                      \
    __attribute__((section(".preinit_array"), used)) void (*const vntBlockCloseSignalsAtStart)(int, char**, char**) = \
        [](int, char**, char**) { ::win::blockCloseSignals(); };                                                      \
    }

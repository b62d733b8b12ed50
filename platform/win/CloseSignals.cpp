#include "platform/win/CloseSignals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace win {

namespace {

sigset_t closeSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Plain flag, not a function-local static: the pre-initialisation entry
// calls in before the C++ runtime has started anything.
std::atomic<bool> forkHandlerSet{false};

// The watching thread while a watch runs; a signal handed over while none
// does waits in `handedOver` (its number) for the next watch.
std::atomic<bool> watching{false};
std::atomic<pthread_t> watcher{};
std::atomic<int> handedOver{0};

// Runs in a thread that passes the signals on: the watching thread, which
// blocks them, takes the signal from sigwait.
extern "C" void handToWatch(int number) {
    if (watching.load())
        pthread_kill(watcher.load(), number);
    else
        handedOver.store(number);
}

}  // namespace

void blockCloseSignals() {
    const sigset_t set = closeSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    if (!forkHandlerSet.exchange(true))
        pthread_atfork(nullptr, nullptr, [] { unblockSignalsInChild(); });
}

void unblockSignalsInChild() {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void passCloseSignalsToWatch() {
    // A program that leaves the signals to their default action keeps it.
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    if (!sigismember(&blocked, SIGINT) || !sigismember(&blocked, SIGTERM))
        return;
    struct sigaction action {};
    action.sa_handler = handToWatch;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    const sigset_t set = closeSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

struct CloseSignalWatch::State {
    std::function<void(int)> received;
    sigset_t watched;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

CloseSignalWatch::CloseSignalWatch(std::function<void(int)> received) : state(std::make_unique<State>()) {
    state->received = std::move(received);
    state->watched = closeSignals();
    // Blocked here too, should the program's start not have done it: the
    // watching thread inherits the block and sigwait takes the signals.
    pthread_sigmask(SIG_BLOCK, &state->watched, nullptr);
    State* s = state.get();
    state->thread = std::thread([s] {
        watcher.store(pthread_self());
        watching.store(true);
        if (const int early = handedOver.exchange(0))
            s->received(early);
        for (;;) {
            int number = 0;
            if (sigwait(&s->watched, &number) != 0)
                continue;
            if (s->stopping.load())
                return;
            s->received(number);
        }
    });
}

CloseSignalWatch::~CloseSignalWatch() {
    // The watching thread wakes with a signal of its own and ends; the
    // signals stay blocked, so one that comes during the rest of the exit
    // cannot cut it short.
    state->stopping = true;
    watching.store(false);
    pthread_kill(state->thread.native_handle(), SIGTERM);
    state->thread.join();
}

}  // namespace win

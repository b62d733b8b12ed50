#include "studio/frame/SignalWatch.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace VNT {

struct SignalWatch::State {
    std::function<void(int)> received;
    sigset_t watched;
    sigset_t previous;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

SignalWatch::SignalWatch(std::function<void(int)> received) : state(std::make_unique<State>()) {
    state->received = std::move(received);
    sigemptyset(&state->watched);
    sigaddset(&state->watched, SIGINT);
    sigaddset(&state->watched, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &state->watched, &state->previous);
    State* s = state.get();
    state->thread = std::thread([s] {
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

SignalWatch::~SignalWatch() {
    // The watching thread wakes with a signal of its own and ends.
    state->stopping = true;
    pthread_kill(state->thread.native_handle(), SIGTERM);
    state->thread.join();
    // A signal that came meanwhile stays pending in the process and would
    // act once unblocked: it is taken here (sigtimedwait with no wait).
    const timespec none{0, 0};
    while (sigtimedwait(&state->watched, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &state->previous, nullptr);
}

}  // namespace VNT

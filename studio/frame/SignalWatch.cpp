#include "studio/frame/SignalWatch.h"

#include "platform/win/CloseSignals.h"
#include "platform/win/Threads.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"

namespace VNT {

struct SignalWatch::State {
    win::UINT message = 0;
    win::DWORD thread = 0;
    win::HHOOK hook = nullptr;
    std::function<void(int)> close;
    int pending = 0;  // a signal taken before there was a handler
    std::unique_ptr<win::CloseSignalWatch> watch;
};

namespace {

// The one watch of the process (signals are the process's): the hook has
// no other way to it.
SignalWatch* current = nullptr;

}  // namespace

win::LRESULT SignalWatch::takeCloseMessage(int code, win::WPARAM remove, win::LPARAM lParam) {
    auto* msg = reinterpret_cast<win::MSG*>(lParam);
    State* s = current ? current->state.get() : nullptr;
    if (code == win::HC_ACTION && remove == win::PM_REMOVE && msg && s && !msg->hwnd && msg->message == s->message) {
        const int signal = static_cast<int>(msg->wParam);
        msg->message = win::WM_NULL;
        if (s->close)
            s->close(signal);
        else
            s->pending = signal;
    }
    return win::CallNextHookEx(s ? s->hook : nullptr, code, remove, lParam);
}

SignalWatch::SignalWatch(win::UINT message) : state(std::make_unique<State>()) {
    state->message = message;
    state->thread = win::GetCurrentThreadId();
    current = this;
    // The hook makes the thread's queue: from here on a post cannot fail.
    state->hook = win::SetWindowsHookEx(win::WH_GETMESSAGE, takeCloseMessage, nullptr, state->thread);
    const win::DWORD thread = state->thread;
    state->watch = std::make_unique<win::CloseSignalWatch>([thread, message](int signal) {
        win::PostThreadMessage(thread, message, static_cast<win::WPARAM>(signal), 0);
    });
}

SignalWatch::~SignalWatch() {
    state->watch.reset();
    win::UnhookWindowsHookEx(state->hook);
    current = nullptr;
}

void SignalWatch::handleWith(std::function<void(int)> close) {
    state->close = std::move(close);
    if (state->pending && state->close)
        win::PostThreadMessage(state->thread, state->message, static_cast<win::WPARAM>(state->pending), 0);
    state->pending = 0;
}

}  // namespace VNT

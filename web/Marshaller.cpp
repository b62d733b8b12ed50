/*
 * Carries callbacks from any thread to the thread that owns a message window. post puts a callback
 * into a locked queue and sends the window one message; the window procedure answers each such
 * message by running one callback, in the order they were queued. The owning thread must therefore
 * pump messages for anything to run. Marshallers are kept one per thread id, and the user
 * interface's own is published through an atomic pointer.
 */
#include "web/Marshaller.h"

#include "core/StandardOut.h"
#include "platform/win/Threads.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>

namespace VNT {

namespace {

const char kClassName[] = "VantorMarshaller";

win::LRESULT marshallerProcedure(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == Marshaller::kRunNextMessage) {
        // The stored pointer is zero until the constructor sets it, so a message that comes
        // earlier is swallowed without a call.
        if (auto* marshaller = reinterpret_cast<Marshaller*>(win::GetWindowLongPtr(hwnd, win::GWLP_USERDATA)))
            marshaller->runNext();
        return 0;
    }
    return win::DefWindowProc(hwnd, message, wParam, lParam);
}

void registerClassOnce() {
    // The initialiser of a local static runs once even when several threads arrive together, so
    // the class is registered a single time.
    static const bool registered = [] {
        win::WNDCLASS wc{};
        wc.lpfnWndProc = marshallerProcedure;
        wc.lpszClassName = kClassName;
        return win::RegisterClass(&wc) != 0;
    }();
    (void)registered;
}

std::recursive_mutex& registryLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Never destroyed: a marshaller lives until the process ends, and a
// callback may still reach one while statics are torn down.
std::map<std::uint32_t, std::unique_ptr<Marshaller>>& registry() {
    static auto* map = new std::map<std::uint32_t, std::unique_ptr<Marshaller>>;
    return *map;
}

// Read from other threads by uiMarshaller; null until one is set, which callers have to check.
std::atomic<Marshaller*> uiInstance{nullptr};

}  // namespace

Marshaller::Marshaller() : threadId(win::GetCurrentThreadId()) {
    // The queue and its lock exist before the window, so no message finds
    // them missing.
    registerClassOnce();
    // The window is never shown. It belongs to the thread that creates it, and that decides where
    // the callbacks run.
    hwnd = win::CreateWindowEx(0, kClassName, nullptr, win::WS_POPUP, win::CW_USEDEFAULT, win::CW_USEDEFAULT,
                               win::CW_USEDEFAULT, win::CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        throw std::runtime_error("Unable to create the marshalling window");
    win::SetWindowLongPtr(hwnd, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
}

Marshaller* Marshaller::forCurrentThread() {
    std::lock_guard<std::recursive_mutex> lock(registryLock());
    // Indexing inserts an empty entry for a new thread. If the constructor throws, the entry is
    // erased again, so no null marshaller stays in the map.
    std::unique_ptr<Marshaller>& entry = registry()[win::GetCurrentThreadId()];
    if (!entry) {
        try {
            entry.reset(new Marshaller);
        } catch (...) {
            registry().erase(win::GetCurrentThreadId());
            throw;
        }
    }
    // Counts every request, the first included.
    ++entry->useCount;
    return entry.get();
}

void Marshaller::post(Callback callback) {
    {
        // The callback is queued before its message is posted, so the message cannot arrive ahead
        // of it. Three posts give three messages and three runs.
        std::lock_guard<std::mutex> lock(queueLock);
        queue.push_back(std::move(callback));
    }
    win::PostMessage(hwnd, kRunNextMessage, 0, 0);
}

void Marshaller::runNext() {
    Callback next;
    {
        // The callback is moved out under the lock but run after it is released: the mutex is not
        // recursive, and a callback may itself call post.
        std::lock_guard<std::mutex> lock(queueLock);
        if (queue.empty())
            return;
        next = std::move(queue.front());
        queue.pop_front();
    }
    // A standard exception ends here as a printed error, so the callbacks queued behind it still
    // get their turn.
    try {
        next();
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Error, "%s", e.what());
    }
}

Marshaller* uiMarshaller() { return uiInstance.load(); }

void setUiMarshaller(Marshaller* marshaller) { uiInstance.store(marshaller); }

}  // namespace VNT

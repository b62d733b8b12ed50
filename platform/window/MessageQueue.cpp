// The per-thread queue: sending, posting, retrieval in Win32's order,
// dispatch, timers and hooks.
#include "platform/window/Messaging.h"

#include "platform/win/Threads.h"
#include "platform/window/KeyLayout.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace win {

namespace {

// Records a message for as long as its window procedure runs. Nested sends push further entries
// and unwind in reverse order, so the list's size is the current dispatch depth and its last entry
// is the innermost call; describeWait and waitForWork read it.
struct DeliveryScope {
    ThreadQueue& q;
    DeliveryScope(ThreadQueue& queue, HWND h, UINT m) : q(queue) { q.deliveries.push_back(Delivery{h, m}); }
    ~DeliveryScope() { q.deliveries.pop_back(); }
};

// Counts the hook calls running on a chain and defers cleanup until the last one ends. If a hook
// leads to a second call on the same chain, calling goes 1, 2, 1, 0, and removed entries are
// erased only at 0, so an outer walk's indexes do not shift under it.
struct HookCallScope {
    HookChain& chain;
    explicit HookCallScope(HookChain& c) : chain(c) { ++chain.calling; }
    ~HookCallScope() {
        if (--chain.calling == 0)
            chain.hooks.erase(std::remove_if(chain.hooks.begin(), chain.hooks.end(),
                                             [](const std::shared_ptr<Hook>& h) { return h->removed; }),
                              chain.hooks.end());
    }
};

// A range of 0 to 0 means no filter, as in Win32; otherwise both ends are included.
bool inRange(UINT m, UINT min, UINT max) { return (min == 0 && max == 0) || (m >= min && m <= max); }

// Compares ticks by signed difference so that the 32-bit counter may wrap. With due 0xFFFFFFF0 and
// now 0x00000010 the difference is 32, so the timer is due, where a plain now >= due would say no.
// It holds while the two lie less than 2^31 ticks apart.
bool dueBy(DWORD due, DWORD now) { return static_cast<std::int32_t>(now - due) >= 0; }

void processSent(ThreadQueue& q);

// Queues a message for another thread's window; answers the record the
// sender may wait on.
std::shared_ptr<SentMessage> queueSent(const std::shared_ptr<ThreadQueue>& target, HWND hwnd, UINT message,
                                       WPARAM wParam, LPARAM lParam, std::shared_ptr<ThreadQueue> sender) {
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = hwnd;
    sm->message = message;
    sm->wParam = wParam;
    sm->lParam = lParam;
    // A null sender means nobody waits, and processSent then wakes no one.
    sm->sender = std::move(sender);
    {
        std::lock_guard<std::mutex> guard(target->lock);
        target->sent.push_back(sm);
    }
    target->wake();
    return sm;
}

// Runs the messages other threads sent to this queue, oldest first, until none is left. Both the
// retrieval loop and a thread waiting for its own send call it, so a window procedure can be
// entered from either place.
void processSent(ThreadQueue& q) {
    for (;;) {
        std::shared_ptr<SentMessage> sm;
        {
            // The lock covers only the removal. The window procedure runs without it, so it may
            // send, post or come back here, and since the entry is already off the list a nested
            // call cannot deliver it twice.
            std::lock_guard<std::mutex> guard(q.lock);
            if (q.sent.empty())
                return;
            sm = q.sent.front();
            q.sent.pop_front();
        }
        Window* w = lookup(sm->hwnd);
        // The window may have been destroyed since the message was queued. The answer is then 0,
        // but the record is still completed so that the sender stops waiting.
        sm->result = w && w->queue.get() == &q ? deliver(w, sm->message, sm->wParam, sm->lParam, false, true) : 0;
        // Set after the result, because the sender reads the result as soon as it sees done.
        sm->done = true;
        if (sm->sender)
            sm->sender->wake();
    }
}

// A null filter takes everything, -1 takes only messages without a window, and a window handle
// takes that window and its descendants.
bool windowMatches(HWND msgHwnd, HWND filter) {
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)))
        return msgHwnd == nullptr;
    if (msgHwnd == filter)
        return true;
    Window* f = lookup(filter);
    Window* w = lookup(msgHwnd);
    return f && w && isDescendant(f, w);
}

// Finds the first window that needs painting, parents before their children. A hidden window hides
// its whole subtree from the search, while a window of another thread is only passed over and its
// children are still examined.
Window* findPaint(Window* w, ThreadQueue& q, HWND filter) {
    if (!(w->style & WS_VISIBLE))
        return nullptr;
    if (!w->isDesktop && w->queue.get() == &q && (!w->update.empty() || w->internalPaint) &&
        windowMatches(w->handle, filter))
        return w;
    for (Window* c : w->children)
        if (Window* p = findPaint(c, q, filter))
            return p;
    return nullptr;
}

// Blocks until something may have arrived; callers must look at the queue again afterwards. The
// thread that owns the input queue waits in the backend, which gets the deadline and a description
// of the wait; other threads wait on their GLib context.
void waitForWork(ThreadQueue& q) {
    WaitRequest request;
    request.hasDeadline = nextWakeTime(&request.deadline);
    request.dispatchDepth = static_cast<int>(q.deliveries.size());
    WindowSystem& s = sys();
    if (s.backend && s.inputQueue.get() == &q) {
        request.description = describeWait(q);
        s.backend.load()->wait(request);
        return;
    }
    // Stays -1, which waits without a time limit, when no timer, caret or hover deadline is
    // pending.
    int timeout = -1;
    if (request.hasDeadline) {
        const auto left = static_cast<std::int32_t>(request.deadline - tickNow());
        // A deadline already passed gives a negative difference. It must become 0, since a
        // negative timeout would block without limit.
        timeout = std::max(left, 0);
    }
    waitOnMainContext(timeout);
}

// Looks once for a message, without blocking, in a fixed order: sent messages are run first, then
// come posted messages, input, quit, paint and timers. A later source is reached only when the
// earlier ones have nothing that passes the filter, so a steady stream of posted messages holds
// back painting and timers.
bool peek(ThreadQueue& q, MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
    // Sources on the thread's main context (D-Bus, embedded toolkits) run
    // inside every loop, modal ones included.
    g_main_context_iteration(q.context, FALSE);
    // Must run before the queue's lock is taken below, since it takes the same non-recursive
    // mutex.
    processSent(q);
    applyRemoteInvalidations(q);
    mouseHoverCheck(q);
    caretBlinkCheck(q);
    // The value -1 is a marker and not a handle, so it is not looked up.
    Window* filterWindow =
        filter && filter != reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)) ? lookup(filter) : nullptr;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        // Takes the oldest message that passes both filters; those skipped keep their place for a
        // later call.
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
            if (inRange(it->message, min, max) && windowMatches(it->hwnd, filter)) {
                *msg = *it;
                if (remove)
                    q.posted.erase(it);
                return true;
            }
        }
    }
    // Input is addressed to windows, so a request for thread messages only skips it.
    if (filter != reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)) &&
        retrieveInput(q, msg, filterWindow, min, max, remove))
        return true;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        // Quit is a flag, not a queue entry, so it is reported only once posted messages and input
        // have run out. The message range is not applied to it, and a peek that does not remove
        // leaves the flag set.
        if (q.quit) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(q.quitCode);
            msg->time = tickNow();
            if (remove)
                q.quit = false;
            return true;
        }
    }
    if (inRange(WM_PAINT, min, max)) {
        // Paint messages are made up on demand from the windows' state. Nothing is taken off here
        // even when removing, so the same window is reported again until its update region and
        // internal paint flag are cleared.
        if (Window* p = findPaint(desktopWindow(), q, filter)) {
            *msg = MSG{};
            msg->hwnd = p->handle;
            msg->message = WM_PAINT;
            msg->time = tickNow();
            return true;
        }
    }
    if (inRange(WM_TIMER, min, max)) {
        const DWORD now = tickNow();
        // Picks the timer that has been due longest; on equal due times the one created first
        // wins.
        Timer* best = nullptr;
        for (Timer& t : q.timers) {
            if (!dueBy(t.due, now) || !windowMatches(t.hwnd, filter))
                continue;
            if (!best || static_cast<std::int32_t>(t.due - best->due) < 0 ||
                (t.due == best->due && t.order < best->order))
                best = &t;
        }
        if (best) {
            *msg = MSG{};
            msg->hwnd = best->hwnd;
            msg->message = WM_TIMER;
            msg->wParam = best->id;
            // The procedure travels in lParam; DispatchMessage calls it directly when it is not
            // null.
            msg->lParam = reinterpret_cast<LPARAM>(best->proc);
            msg->time = now;
            // The next due time counts from now, not from the missed one, so a late timer fires
            // once rather than catching up. With period 10, due 100 and now 135, the next is due
            // at 145. Without removal the timer stays due and is reported again.
            if (remove)
                best->due = now + best->period;
            return true;
        }
    }
    return false;
}

// Adds to peek what a caller of GetMessage or PeekMessage expects: the cursor position, the record
// behind GetMessageTime and GetMessagePos, and the WH_GETMESSAGE hook.
bool retrieve(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
    ThreadQueue& q = currentQueue();
    if (!peek(q, msg, filter, min, max, remove))
        return false;
    {
        std::lock_guard<std::mutex> guard(sys().inputLock);
        // Messages made up in peek or posted to a thread carry no position, so (0, 0) is taken as
        // unset and replaced by the current cursor position.
        if (msg->pt.x == 0 && msg->pt.y == 0)
            msg->pt = sys().cursorPos;
    }
    // Stored before the hook runs: a hook's changes to the message reach the caller but not
    // GetMessageTime or GetMessagePos.
    q.last = *msg;
    callHooks(q, WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(msg));
    return true;
}

}  // namespace

// Runs one blocking iteration of the calling thread's context and answers false only when the
// timeout fired. A true answer means that some source ran, not that a message is ready. A negative
// timeout adds no timeout source.
bool waitOnMainContext(int timeoutMs) {
    ThreadQueue& q = currentQueue();
    GSource* timeout = nullptr;
    bool timedOut = false;
    if (timeoutMs >= 0) {
        timeout = g_timeout_source_new(static_cast<guint>(timeoutMs));
        g_source_set_callback(
            timeout,
            [](gpointer flag) -> gboolean {
                *static_cast<bool*>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &timedOut, nullptr);
        g_source_attach(timeout, q.context);
    }
    g_main_context_iteration(q.context, TRUE);
    if (timeout) {
        // Destroyed before returning in either case, because the callback writes to a local
        // variable of this call. The context holds its own reference, so the unref gives up only
        // the one from creation.
        g_source_destroy(timeout);
        g_source_unref(timeout);
    }
    return !timedOut;
}

// Builds a one-line account of why a loop is waiting, for the backend's wait request: the
// procedures in progress, innermost first, and the capture window. Each piece is cut to the
// buffer's size, so a long window text is shortened rather than overrun.
std::string describeWait(ThreadQueue& q) {
    char buffer[160];
    std::string text = "a message loop is waiting with nothing queued";
    std::snprintf(buffer, sizeof buffer, ", %zu window procedure(s) deep", q.deliveries.size());
    text += buffer;
    for (auto it = q.deliveries.rbegin(); it != q.deliveries.rend(); ++it) {
        // A window can be gone while its procedure is still on the stack; its class is then shown
        // as "?".
        Window* w = lookup(it->hwnd);
        std::snprintf(buffer, sizeof buffer, "; inside %s to %p (class \"%s\", text \"%s\")", messageName(it->message),
                      static_cast<void*>(it->hwnd), w ? className(w) : "?", w ? w->text.c_str() : "");
        text += buffer;
    }
    if (Window* c = lookup(q.capture)) {
        std::snprintf(buffer, sizeof buffer, "; capture held by %p (class \"%s\")", static_cast<void*>(q.capture),
                      className(c));
        text += buffer;
    }
    return text;
}

// The one path into a window procedure, for sent and posted messages alike. It must run on the
// thread that owns the window, since it uses that queue's hooks and delivery list without a lock.
LRESULT deliver(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool posted, bool fromOtherThread) {
    ThreadQueue& q = *w->queue;
    const HWND h = w->handle;
    // The WH_CALLWNDPROC hook sees sent messages only; its wParam is 1 when the sender is on the
    // same thread.
    if (!posted && !q.hooks[WH_CALLWNDPROC].hooks.empty()) {
        CWPSTRUCT cwp;
        cwp.hwnd = h;
        cwp.message = message;
        cwp.wParam = wParam;
        cwp.lParam = lParam;
        callHooks(q, WH_CALLWNDPROC, HC_ACTION, fromOtherThread ? 0 : 1, reinterpret_cast<LPARAM>(&cwp));
        // The hook may have destroyed the window, so the pointer is fetched again by handle before
        // it is used.
        if (!(w = lookup(h)))
            return 0;
    }
    // The depth passed excludes this message: one dispatched from the outermost loop reports 0.
    if (MessageObserver* o = sys().observer)
        o->onMessage(h, message, wParam, lParam, static_cast<int>(q.deliveries.size()), posted);
    WNDPROC proc = w->proc;
    DeliveryScope scope(q, h, message);
    return proc ? proc(h, message, wParam, lParam) : 0;
}

LRESULT sendTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop)
        return 0;
    std::shared_ptr<ThreadQueue> me = currentQueueShared();
    if (w->queue == me)
        return deliver(w, message, wParam, lParam, false);
    // Another thread's window: queue the message there and serve messages
    // sent to this thread while waiting for the answer.
    std::shared_ptr<SentMessage> sm = queueSent(w->queue, hwnd, message, wParam, lParam, me);
    while (!sm->done) {
        // Two threads sending to each other would otherwise both wait forever.
        processSent(*me);
        // A window destroyed before it answered ends the wait with 0.
        if (sm->done || !lookup(hwnd))
            break;
        // The limit of 50 ms makes the loop check the window again even if no wake arrives.
        waitOnMainContext(50);
    }
    return sm->done ? sm->result : 0;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return sendTo(hwnd, message, wParam, lParam);
}

// Runs the message at once for a window of this thread; for another thread it queues the message
// and returns without waiting for an answer.
BOOL SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop)
        return FALSE;
    if (w->queue.get() == &currentQueue()) {
        deliver(w, message, wParam, lParam, false);
        return TRUE;
    }
    queueSent(w->queue, hwnd, message, wParam, lParam, nullptr);
    return TRUE;
}

// Answers 1 when the message was handled and 0 otherwise, with the procedure's own answer in
// *result. The time limit applies only to another thread's window; on the same thread the
// procedure runs to its end.
LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                           std::uintptr_t* result) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop)
        return 0;
    std::shared_ptr<ThreadQueue> me = currentQueueShared();
    if (w->queue == me) {
        const LRESULT r = deliver(w, message, wParam, lParam, false);
        if (result)
            *result = static_cast<std::uintptr_t>(r);
        return 1;
    }
    // The record is shared, so it outlives this call. After a timeout it stays queued, and the
    // other thread can still run the message and fill in a result that nobody reads.
    std::shared_ptr<SentMessage> sm = queueSent(w->queue, hwnd, message, wParam, lParam, me);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    while (!sm->done) {
        processSent(*me);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (sm->done || !lookup(hwnd) || left.count() <= 0)
            break;
        // Waits in slices of at most 50 ms: with 120 ms left, and nothing waking it, about 50, 50
        // and 20.
        waitOnMainContext(static_cast<int>(std::min<std::int64_t>(left.count(), 50)));
    }
    if (!sm->done)
        return 0;
    if (result)
        *result = static_cast<std::uintptr_t>(sm->result);
    return 1;
}

// Without a window the message goes to the calling thread's own queue. The time and cursor
// position are taken now, so they describe the moment of posting and not of retrieval.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!hwnd)
        return PostThreadMessage(win::GetCurrentThreadId(), message, wParam, lParam);
    std::shared_ptr<ThreadQueue> q = queueOf(hwnd);
    if (!q)
        return FALSE;
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = tickNow();
    {
        std::lock_guard<std::mutex> guard(sys().inputLock);
        m.pt = sys().cursorPos;
    }
    {
        std::lock_guard<std::mutex> guard(q->lock);
        q->posted.push_back(m);
    }
    q->wake();
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> q;
    if (threadId == win::GetCurrentThreadId()) {
        q = currentQueueShared();
    } else {
        WindowSystem& s = sys();
        std::lock_guard<std::recursive_mutex> guard(s.tableLock);
        // The list holds weak references, so queues of finished threads are skipped, and the one
        // found is kept alive until the message is in it.
        for (auto& weak : s.queues)
            if (auto candidate = weak.lock(); candidate && candidate->threadId == threadId)
                q = candidate;
    }
    if (!q)
        return FALSE;
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = tickNow();
    {
        std::lock_guard<std::mutex> guard(q->lock);
        q->posted.push_back(m);
    }
    q->wake();
    return TRUE;
}

// Sets a flag on the calling thread's queue, so messages already posted are still retrieved before
// WM_QUIT. A second call before then replaces the exit code.
void PostQuitMessage(int exitCode) {
    ThreadQueue& q = currentQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.quit = true;
    q.quitCode = exitCode;
}

// Blocks until a message passes the filter. Besides TRUE, and FALSE for WM_QUIT, it answers -1 for
// a null message or a dead window; that also counts as true in a plain loop condition.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg)
        return -1;
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)) && !lookup(hwnd))
        return -1;
    ThreadQueue& q = currentQueue();
    for (;;) {
        if (retrieve(msg, hwnd, filterMin, filterMax, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        waitForWork(q);
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg)
        return FALSE;
    return retrieve(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage() {
    MSG m;
    ThreadQueue& q = currentQueue();
    // Uses peek rather than retrieve, so looking neither calls the hook nor changes the last
    // message's time and position.
    if (!peek(q, &m, nullptr, 0, 0, false))
        waitForWork(q);
    return TRUE;
}

// Turns a key press into a character message. A key release, or a key without a character, answers
// TRUE but adds nothing.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return msg && (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) ? TRUE : FALSE;
    bool shift, ctrl, caps;
    {
        std::lock_guard<std::mutex> guard(sys().inputLock);
        // Bit 0x80 means the key is down; bit 0x01 is the toggled state, which is what counts for
        // Caps Lock.
        shift = (sys().keyState[VK_SHIFT] & 0x80) != 0;
        ctrl = (sys().keyState[VK_CONTROL] & 0x80) != 0;
        caps = (sys().keyState[VK_CAPITAL] & 0x01) != 0;
    }
    // Ctrl is ignored for WM_SYSKEYDOWN, so an Alt combination gives its character as if Ctrl were
    // up.
    const UINT ch = characterOfKey(static_cast<int>(msg->wParam), shift, ctrl && msg->message == WM_KEYDOWN, caps);
    if (ch == 0)
        return TRUE;
    // The copy keeps the key message's window, lParam, time and position.
    MSG c = *msg;
    c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.wParam = ch;
    ThreadQueue& q = currentQueue();
    {
        // The character comes next, ahead of what was posted before.
        std::lock_guard<std::mutex> guard(q.lock);
        q.posted.push_front(c);
    }
    return TRUE;
}

// Timer messages with a procedure go straight to it; all others go to the window, provided it
// still exists and belongs to the calling thread.
LRESULT DispatchMessage(const MSG* msg) {
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        // Only a timer still set with this procedure is called.
        ThreadQueue& q = currentQueue();
        for (const Timer& t : q.timers)
            if (t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc) {
                proc(msg->hwnd, WM_TIMER, msg->wParam, tickNow());
                // Returns at once, because the procedure may have set or killed timers and so made
                // the loop's iterator invalid.
                return 0;
            }
        return 0;
    }
    Window* w = lookup(msg->hwnd);
    if (!w || w->isDesktop || w->queue.get() != &currentQueue())
        return 0;
    // Marked as posted, so WH_CALLWNDPROC hooks are not called.
    return deliver(w, msg->message, msg->wParam, msg->lParam, true);
}

DWORD GetMessageTime() { return currentQueue().last.time; }

// Packs x into the low 16 bits and y into the high 16: (300, 200) gives 200 * 65536 + 300 =
// 13107500.
DWORD GetMessagePos() {
    const POINT p = currentQueue().last.pt;
    return static_cast<DWORD>(MAKELPARAM(p.x, p.y));
}

DWORD GetTickCount() { return tickNow(); }

// The input thread sleeps through the backend; other threads block outright. Neither branch
// retrieves messages here.
void Sleep(DWORD milliseconds) {
    WindowSystem& s = sys();
    if (s.backend && s.inputQueue.get() == &currentQueue())
        s.backend.load()->sleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Starts a timer on the calling thread, or restarts one with the same window and id. Timers are
// kept per thread and used without a lock, so a window of another thread is refused.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    ThreadQueue& q = currentQueue();
    if (hwnd) {
        Window* w = lookup(hwnd);
        if (!w || w->queue.get() != &q)
            return 0;
    }
    // An interval of 0 becomes the minimum rather than firing without pause.
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    const DWORD now = tickNow();
    // A restart keeps the timer's creation order. Without a window, id 0 always makes a new timer.
    for (Timer& t : q.timers)
        if (t.hwnd == hwnd && t.id == id && (hwnd || id != 0)) {
            t.period = elapse;
            t.due = now + elapse;
            t.proc = proc;
            return hwnd ? (id ? id : 1) : id;
        }
    Timer t;
    t.hwnd = hwnd;
    // A timer without a window gets its id from the queue's counter, whatever id was passed, so
    // KillTimer needs the returned value.
    t.id = hwnd ? id : ++q.nextThreadTimer;
    t.period = elapse;
    t.due = now + elapse;
    t.proc = proc;
    t.order = ++q.timerOrder;
    q.timers.push_back(t);
    return hwnd ? (id ? id : 1) : t.id;
}

// Searches the calling thread's timers only. Timer messages are made up in peek, so a killed timer
// leaves none behind in the posted list.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    ThreadQueue& q = currentQueue();
    auto it =
        std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == q.timers.end())
        return FALSE;
    q.timers.erase(it);
    return TRUE;
}

// Finds the earliest deadline among timers, caret and hover, by signed difference so that tick
// wrap does not matter. The tick may already be past; false means nothing is scheduled and *tick
// is left alone.
bool nextWakeTime(DWORD* tick) {
    ThreadQueue& q = currentQueue();
    bool any = false;
    DWORD best = 0;
    auto consider = [&](DWORD t) {
        if (!any || static_cast<std::int32_t>(t - best) < 0)
            best = t;
        any = true;
    };
    for (const Timer& t : q.timers)
        consider(t.due);
    DWORD other;
    if (nextCaretOrHoverDeadline(q, &other))
        consider(other);
    if (any && tick)
        *tick = best;
    return any;
}

// Calls only the newest hook still set and answers its result. Older hooks run only if that one
// passes the call on through CallNextHookEx.
LRESULT callHooks(ThreadQueue& q, int kind, int code, WPARAM wParam, LPARAM lParam) {
    if (kind < 0 || kind >= 16)
        return 0;
    HookChain& chain = q.hooks[kind];
    if (chain.hooks.empty())
        return 0;
    HookCallScope scope(chain);
    for (std::size_t i = 0; i < chain.hooks.size(); ++i) {
        // Holding a reference keeps the record alive while its procedure runs.
        std::shared_ptr<Hook> h = chain.hooks[i];
        if (!h->removed)
            return h->proc(code, wParam, lParam);
    }
    return 0;
}

// Accepts five hook kinds, and only for the calling thread; a thread id of 0 also means this
// thread.
HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    if (!proc ||
        (kind != WH_KEYBOARD && kind != WH_MOUSE && kind != WH_CALLWNDPROC && kind != WH_GETMESSAGE && kind != WH_CBT))
        return nullptr;
    if (threadId != 0 && threadId != win::GetCurrentThreadId())
        return nullptr;
    ThreadQueue& q = currentQueue();
    auto hook = std::make_shared<Hook>();
    {
        // The handle counter is shared by all threads, unlike the chains, so only it needs the
        // lock.
        std::lock_guard<std::mutex> guard(sys().hookLock);
        sys().nextHook += 4;
        hook->handle = reinterpret_cast<HHOOK>(sys().nextHook);
    }
    hook->kind = kind;
    hook->proc = proc;
    HookChain& chain = q.hooks[kind];
    // Newest first: callHooks starts at the front and CallNextHookEx moves towards older hooks.
    chain.hooks.insert(chain.hooks.begin(), hook);
    return hook->handle;
}

// Works only on the calling thread's hooks. An entry already marked as removed is not found again,
// so a second call answers FALSE.
BOOL UnhookWindowsHookEx(HHOOK handle) {
    ThreadQueue& q = currentQueue();
    for (HookChain& chain : q.hooks) {
        for (auto it = chain.hooks.begin(); it != chain.hooks.end(); ++it) {
            if ((*it)->handle != handle || (*it)->removed)
                continue;
            // A chain being walked keeps the entry, marked, until the walk ends.
            if (chain.calling > 0)
                (*it)->removed = true;
            else
                chain.hooks.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

// Passes the call to the next older hook still set. In a chain A, B, C, a call with A's handle
// runs B, and C if B is marked as removed; after the last hook the answer is 0.
LRESULT CallNextHookEx(HHOOK handle, int code, WPARAM wParam, LPARAM lParam) {
    ThreadQueue& q = currentQueue();
    for (HookChain& chain : q.hooks) {
        for (std::size_t i = 0; i < chain.hooks.size(); ++i) {
            // The removed mark is not checked here, so a hook that unhooks itself while running
            // can still pass the call on.
            if (chain.hooks[i]->handle != handle)
                continue;
            HookCallScope scope(chain);
            for (std::size_t j = i + 1; j < chain.hooks.size(); ++j) {
                std::shared_ptr<Hook> next = chain.hooks[j];
                if (!next->removed)
                    return next->proc(code, wParam, lParam);
            }
            return 0;
        }
    }
    return 0;
}

// Null turns observation off, as deliver tests the pointer before each use.
void setMessageObserver(MessageObserver* observer) { sys().observer = observer; }

const char* messageName(UINT message) {
    switch (message) {
        // clang-format off
#define NAME(m) \
    case m:     \
        return #m;
        NAME(WM_NULL) NAME(WM_CREATE) NAME(WM_DESTROY) NAME(WM_MOVE) NAME(WM_SIZE) NAME(WM_ACTIVATE)
        NAME(WM_SETFOCUS) NAME(WM_KILLFOCUS) NAME(WM_ENABLE) NAME(WM_SETREDRAW) NAME(WM_SETTEXT) NAME(WM_GETTEXT)
        NAME(WM_GETTEXTLENGTH) NAME(WM_PAINT) NAME(WM_CLOSE) NAME(WM_QUIT) NAME(WM_ERASEBKGND) NAME(WM_SHOWWINDOW)
        NAME(WM_ACTIVATEAPP) NAME(WM_CANCELMODE) NAME(WM_SETCURSOR) NAME(WM_MOUSEACTIVATE) NAME(WM_CONTEXTMENU)
        NAME(WM_SIZING) NAME(WM_MOVING) NAME(WM_SYSCOLORCHANGE) NAME(WM_SETTINGCHANGE) NAME(WM_INITMENU)
        NAME(WM_INITMENUPOPUP) NAME(WM_MENUSELECT) NAME(WM_UNINITMENUPOPUP) NAME(WM_ENTERMENULOOP)
        NAME(WM_EXITMENULOOP) NAME(WM_DESTROYCLIPBOARD) NAME(WM_CHANGEUISTATE) NAME(WM_UPDATEUISTATE)
        NAME(WM_QUERYUISTATE)
        NAME(WM_ENTERSIZEMOVE) NAME(WM_EXITSIZEMOVE) NAME(WM_GETMINMAXINFO)
        NAME(WM_WINDOWPOSCHANGING) NAME(WM_WINDOWPOSCHANGED) NAME(WM_STYLECHANGING) NAME(WM_STYLECHANGED)
        NAME(WM_NCCREATE) NAME(WM_NCDESTROY) NAME(WM_NCCALCSIZE) NAME(WM_NCHITTEST) NAME(WM_NCPAINT)
        NAME(WM_NCACTIVATE) NAME(WM_NCMOUSEMOVE) NAME(WM_NCLBUTTONDOWN) NAME(WM_NCLBUTTONUP) NAME(WM_NCLBUTTONDBLCLK)
        NAME(WM_NCRBUTTONDOWN) NAME(WM_NCRBUTTONUP) NAME(WM_NCRBUTTONDBLCLK) NAME(WM_NCMBUTTONDOWN)
        NAME(WM_NCMBUTTONUP) NAME(WM_NCMBUTTONDBLCLK) NAME(WM_KEYDOWN) NAME(WM_KEYUP) NAME(WM_CHAR)
        NAME(WM_DEADCHAR) NAME(WM_SYSKEYDOWN) NAME(WM_SYSKEYUP) NAME(WM_SYSCHAR) NAME(WM_COMMAND)
        NAME(WM_SYSCOMMAND) NAME(WM_TIMER) NAME(WM_MOUSEMOVE) NAME(WM_LBUTTONDOWN) NAME(WM_LBUTTONUP)
        NAME(WM_LBUTTONDBLCLK) NAME(WM_RBUTTONDOWN) NAME(WM_RBUTTONUP) NAME(WM_RBUTTONDBLCLK) NAME(WM_MBUTTONDOWN)
        NAME(WM_MBUTTONUP) NAME(WM_MBUTTONDBLCLK) NAME(WM_MOUSEWHEEL) NAME(WM_PARENTNOTIFY) NAME(WM_CAPTURECHANGED)
        NAME(WM_MOUSEHOVER) NAME(WM_MOUSELEAVE)
#undef NAME
            // clang-format on
            default : break;
    }
    // Names outside the list share one buffer per thread, so such a result lasts only until the
    // next unlisted message is named on that thread. For example, 0x401 gives "0x0401".
    static thread_local char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04X", message);
    return buffer;
}

}  // namespace win

/*
 * Keeps the process-wide window state, gives a thread its message queue and GLib main context on
 * first use, and converts coordinates between parent, screen, top-level and mirrored layouts.
 * Queues are listed weakly in the shared state, while windows hold theirs by shared pointer. The
 * handle table, queue list and desktop creation are guarded by tableLock, which is recursive
 * because these functions call one another while holding it. The geometry helpers take no lock and
 * walk parent pointers, so they belong on the tree's owner thread.
 */
#include "platform/window/WindowSystem.h"

#include "platform/win/Threads.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <glib.h>

#include <algorithm>
#include <chrono>

namespace win {

WindowSystem& sys() {
    static WindowSystem* s = new WindowSystem;  // lives for the process: threads may outlive static destruction
    return *s;
}

namespace {

std::atomic<bool> defaultContextTaken{false};

thread_local std::shared_ptr<ThreadQueue> threadQueue;

// When a thread other than the first UI thread ends, its windows are
// destroyed on it (their procedures still run there), so that nobody posts
// into a queue no thread will read again.
struct ThreadExit {
    ~ThreadExit() {
        if (!threadQueue || !threadQueue->ownsContext)
            return;
        WindowSystem& s = sys();
        // Each pass searches afresh and keeps only a handle, because DestroyWindow runs window
        // procedures that may change the table. The lock is dropped before that call.
        for (;;) {
            HWND victim = nullptr;
            {
                std::lock_guard<std::recursive_mutex> guard(s.tableLock);
                if (Window* w = s.windows.findIf([](Window* w) {
                        // Picks the roots of this thread's subtrees; windows below them go with
                        // their parent.
                        return !w->isDesktop && w->queue == threadQueue && !w->destroying &&
                               (!w->parent || w->parent->isDesktop || w->parent->queue != threadQueue);
                    }))
                    victim = w->handle;
            }
            // A failed destroy must end the loop, or the same window would be found again forever.
            if (!victim || !DestroyWindow(victim))
                break;
        }
        threadQueue->alive = false;
    }
};

thread_local ThreadExit threadExit;

}  // namespace

ThreadQueue::ThreadQueue() {
    threadId = win::GetCurrentThreadId();
    GMainContext* current = g_main_context_get_thread_default();
    bool expected = false;
    // A context the thread already installed is adopted first, without using up the single claim
    // on the process default.
    if (current) {
        context = g_main_context_ref(current);
    } else if (defaultContextTaken.compare_exchange_strong(expected, true)) {
        // The first UI thread iterates the process's default context, so
        // that libraries attaching sources there run inside our loops.
        context = g_main_context_ref(g_main_context_default());
    } else {
        // Creation already yields a reference, so the destructor's one unref balances all three
        // branches.
        context = g_main_context_new();
        g_main_context_push_thread_default(context);
        ownsContext = true;
    }
}

ThreadQueue::~ThreadQueue() {
    if (context)
        g_main_context_unref(context);
}

void ThreadQueue::wake() { g_main_context_wakeup(context); }

std::shared_ptr<ThreadQueue> currentQueueShared() {
    if (!threadQueue) {
        (void)&threadExit;  // constructed with the queue, so destroyed before it
        threadQueue = std::make_shared<ThreadQueue>();
        WindowSystem& s = sys();
        std::lock_guard<std::recursive_mutex> guard(s.tableLock);
        // Entries of ended threads are swept whenever a new queue registers, which keeps the list
        // from growing.
        s.queues.erase(std::remove_if(s.queues.begin(), s.queues.end(),
                                      [](const std::weak_ptr<ThreadQueue>& q) { return q.expired(); }),
                       s.queues.end());
        s.queues.push_back(threadQueue);
    }
    return threadQueue;
}

ThreadQueue& currentQueue() { return *currentQueueShared(); }

DWORD tickNow() {
    if (Backend* b = sys().backend)
        return b->tickCount();
    // Without a back end, time counts from the first call that gets here. The DWORD wraps after
    // about 49.7 days, so compare ticks by difference.
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// The lock covers only the search. To keep using the pointer, be on the window's thread or already
// hold tableLock.
Window* lookup(HWND hwnd) {
    WindowSystem& s = sys();
    std::lock_guard<std::recursive_mutex> guard(s.tableLock);
    return s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
}

// Copies the shared pointer under the lock, so the queue outlives the window if that goes
// meanwhile.
std::shared_ptr<ThreadQueue> queueOf(HWND hwnd) {
    WindowSystem& s = sys();
    std::lock_guard<std::recursive_mutex> guard(s.tableLock);
    Window* w = lookup(hwnd);
    return w ? w->queue : nullptr;
}

Window* desktopWindow() {
    WindowSystem& s = sys();
    std::lock_guard<std::recursive_mutex> guard(s.tableLock);
    if (!s.desktop) {
        installSysColorListener();
        // Makes two roots, both flagged isDesktop: the screen's desktop, then messageRoot. Windows
        // under either count as top-level.
        for (int i = 0; i < 2; ++i) {
            auto w = std::make_unique<Window>();
            w->isDesktop = true;
            w->style = WS_VISIBLE | WS_CLIPCHILDREN;
            SIZE screen = s.backend ? s.backend.load()->screenSize() : SIZE{1280, 1024};
            w->rect = RECT{0, 0, screen.cx, screen.cy};
            w->client = w->rect;
            Window* raw = w.get();
            raw->handle = reinterpret_cast<HWND>(s.windows.add(std::move(w)));
            if (i == 0)
                s.desktop = raw;
            else
                s.messageRoot = raw;
        }
    }
    return s.desktop;
}

bool isTopLevel(const Window* w) { return w->parent && w->parent->isDesktop; }

Window* topLevelOf(Window* w) {
    while (w->parent && !w->parent->isDesktop)
        w = w->parent;
    return w;
}

bool reallyVisible(const Window* w) {
    for (; w && !w->isDesktop; w = w->parent)
        if (!(w->style & WS_VISIBLE))
            return false;
    // A chain ending at messageRoot or at no root is not visible, whatever its styles.
    return w && w == sys().desktop;
}

bool isDescendant(const Window* ancestor, const Window* w) {
    for (; w; w = w->parent)
        if (w == ancestor)
            return true;
    return false;
}

POINT clientOriginOnScreen(const Window* w) {
    POINT p{0, 0};
    for (; w && !w->isDesktop; w = w->parent) {
        p.x += w->client.left;
        p.y += w->client.top;
    }
    return p;
}

bool isMirrored(const Window* w) { return w && !w->isDesktop && (w->exStyle & WS_EX_LAYOUTRTL); }

namespace {
LONG clientWidth(const Window* w) { return w->client.right - w->client.left; }
}  // namespace

POINT mirrorPoint(const Window* w, POINT p) {
    // With client width 100, pixel 0 becomes 99 and 99 becomes 0.
    if (isMirrored(w))
        p.x = clientWidth(w) - 1 - p.x;
    return p;
}

RECT mirrorRect(const Window* w, const RECT& r) {
    if (!isMirrored(w))
        return r;
    const LONG width = clientWidth(w);
    // Right edges are exclusive, so no 1 is subtracted: in width 100, 10..30 becomes 70..90.
    // Swapping the edges keeps left below right.
    return RECT{width - r.right, r.top, width - r.left, r.bottom};
}

BandRegion mirrorRegion(const Window* w, const BandRegion& r) {
    if (!isMirrored(w))
        return r;
    BandRegion out;
    for (const RECT& part : r.rects())
        out.unite(mirrorRect(w, part));
    return out;
}

RECT mirrorInParent(const Window* child, const RECT& r) {
    return child && child->parent ? mirrorRect(child->parent, r) : r;
}

RECT windowRectOnScreen(const Window* w) {
    if (w->isDesktop)
        return w->rect;
    // The rectangle is relative to the parent's client area, so the sum starts at the parent; a
    // null parent adds nothing.
    POINT o = clientOriginOnScreen(w->parent);
    return offsetRect(w->rect, o.x, o.y);
}

RECT clientRectOnScreen(const Window* w) {
    if (w->isDesktop)
        return w->client;
    POINT o = clientOriginOnScreen(w->parent);
    return offsetRect(w->client, o.x, o.y);
}

RECT windowRectInTop(const Window* w) {
    const Window* top = w;
    while (top->parent && !top->parent->isDesktop)
        top = top->parent;
    // With a top-level window at 100, its client at 104 and a child at 10, the child is at 114 on
    // screen and 14 here.
    RECT topRect = windowRectOnScreen(top);
    return offsetRect(windowRectOnScreen(w), -topRect.left, -topRect.top);
}

RECT clientRectInTop(const Window* w) {
    const Window* top = w;
    while (top->parent && !top->parent->isDesktop)
        top = top->parent;
    RECT topRect = windowRectOnScreen(top);
    return offsetRect(clientRectOnScreen(w), -topRect.left, -topRect.top);
}

const char* className(const Window* w) { return w->cls ? w->cls->name.c_str() : "#desktop"; }

}  // namespace win

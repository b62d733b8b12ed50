// Retrieval order, timers, posting across threads and hooks.
#include "TestWindows.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace win;
using wt::make;

// Drives a message queue by calling GetMessage and PeekMessage directly, with the window w as the
// usual target. SetUp delivers everything that creating w left pending and empties the log, so a
// test sees only the messages it causes. Timer tests advance the clock by hand or by script and
// need no real waiting. Threaded tests depend on who is serving the queue: a send from another
// thread completes only while the owner of w retrieves messages. What a window receives is
// observed through wt::handler(), where nullopt declines a message.
class Queue : public wt::WindowTest {
protected:
    HWND w = nullptr;

    void SetUp() override {
        w = make("Plain", "w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
        scr.run();
        scr.log().clear();
    }
};

// The messages are requested in an order unlike the expected one, so the result can come only from
// the retrieval priorities: posted, input, quit, paint, timer.
TEST_F(Queue, GetMessageReturnsPostedInputQuitPaintAndTimerInThatOrder) {
    SetTimer(w, 7, 100, nullptr);
    InvalidateRect(w, nullptr, TRUE);
    RawInput key;
    key.kind = RawInput::Kind::KeyDown;
    key.vk = 'Q';
    injectInput(key);
    // The quit request waits behind the posted message and the key, although the posted message is
    // only added after it.
    PostQuitMessage(3);
    PostMessage(w, WM_USER + 1, 11, 12);
    // Two periods pass before the thread looks: one WM_TIMER only.
    scr.backend().advanceClock(250);

    std::vector<UINT> order;
    MSG m;
    for (int i = 0; i < 5; ++i) {
        const BOOL r = GetMessage(&m, nullptr, 0, 0);
        // GetMessage returns FALSE for WM_QUIT alone, which normally ends a message loop; this one
        // goes on to see what follows.
        EXPECT_EQ(r, m.message == WM_QUIT ? FALSE : TRUE);
        order.push_back(m.message);
        // Dispatching lets the window handle its WM_PAINT. If the window stayed invalid, WM_PAINT
        // would come back and the timer, which ranks lower, would not get its turn.
        DispatchMessage(&m);
    }
    const std::vector<UINT> expected{WM_USER + 1, WM_KEYDOWN, WM_QUIT, WM_PAINT, WM_TIMER};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) << messageName(m.message);
    // The next period counts from the retrieval.
    scr.backend().advanceClock(99);
    // The timer was retrieved at 250, so with a period of 100 it is next due at 350, not at 300.
    // Nothing comes at 349, and one more millisecond brings it.
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    scr.backend().advanceClock(1);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 7u);
}

TEST_F(Queue, PaintStaysUntilValidatedAndPeekNoRemoveLeavesPosted) {
    PostMessage(w, WM_USER, 0, 0);
    MSG m;
    // The peek without removal must leave the message for the next peek to find.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER);
    InvalidateRect(w, nullptr, FALSE);
    // PM_REMOVE does not use up a WM_PAINT: the message is produced from the update region, not
    // stored in the queue, so the next peek finds it again.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) << "WM_PAINT comes until the window is validated";
    ValidateRect(w, nullptr);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, FiltersSelectMessagesAndDestroyedWindowsLoseTheirPosts) {
    HWND other = make("Plain", "other", WS_POPUP, RECT{0, 0, 10, 10});
    // The lParam numbers tag the posts, which shows which of the otherwise equal messages a filter
    // picked.
    PostMessage(w, 1125, 0, 1);
    PostMessage(other, 1125, 0, 2);
    PostMessage(w, WM_USER, 0, 3);
    MSG m;
    // The filter on window and number skips post 1, although it is older, and leaves it queued for
    // later.
    ASSERT_TRUE(PeekMessage(&m, other, 1125, 1125, PM_REMOVE));
    EXPECT_EQ(m.lParam, 2);
    EXPECT_FALSE(PeekMessage(&m, other, 1125, 1125, PM_REMOVE));
    PostMessage(other, 1125, 0, 4);
    DestroyWindow(other);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 1125, 1125, PM_REMOVE));
    EXPECT_EQ(m.lParam, 1);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 1125, 1125, PM_REMOVE)) << "posts to a destroyed window are dropped";
    // Post 3 was outside every filter so far and must have survived them and the destruction of
    // the other window.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.lParam, 3);
}

TEST_F(Queue, PostingFromManyThreadsKeepsEachThreadsOrder) {
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            // wParam names the thread and lParam counts its posts. The threads may interleave in
            // any way; only the count within one thread is checked.
            for (int i = 0; i < kEach; ++i)
                PostMessage(w, WM_USER + 1, static_cast<WPARAM>(t), i);
        });
    // With all threads joined, the 4 * 200 = 800 messages are queued before reading starts, so an
    // empty queue really means the end.
    for (auto& t : threads)
        t.join();
    // Starting at -1 makes 0 the first number expected from each thread.
    std::vector<LPARAM> last(kThreads, -1);
    MSG m;
    int n = 0;
    while (PeekMessage(&m, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE)) {
        // Demanding exactly the next number catches a lost, a repeated and a swapped message
        // alike.
        EXPECT_EQ(m.lParam, last[m.wParam] + 1);
        last[m.wParam] = m.lParam;
        ++n;
    }
    EXPECT_EQ(n, kThreads * kEach);
}

TEST_F(Queue, SendMessageFromAnotherThreadRunsOnTheOwnerWhileItWaits) {
    std::thread::id ranOn;
    wt::handler() = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 5) {
            ranOn = std::this_thread::get_id();
            return static_cast<LRESULT>(wp * 2);
        }
        return std::nullopt;
    };
    std::atomic<LRESULT> answer{0};
    std::thread sender([&] {
        // This call blocks until the owner of w has run the handler, so the closing message is
        // posted only once the answer is stored.
        answer = SendMessage(w, WM_USER + 5, 21, 0);
        PostMessage(w, WM_USER + 6, 0, 0);
    });
    MSG m;
    do {
        // The sent message is handled inside GetMessage and is not returned by it. The loop
        // therefore waits for the posted WM_USER + 6.
        ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
        DispatchMessage(&m);
    } while (m.message != WM_USER + 6);
    // Joining before the loop would deadlock, with the sender waiting for this thread and this
    // thread for the sender.
    sender.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(Queue, TimersOnAnIdleThreadFireOncePerPeriodAndStopWhenKilled) {
    int fired = 0;
    wt::handler() = [&](HWND h, UINT m, WPARAM id, LPARAM) -> std::optional<LRESULT> {
        // The count rises only for timer 3, as the tests before it short-circuit. The tenth call
        // kills the timer from inside its own message.
        if (m == WM_TIMER && id == 3 && ++fired == 10)
            KillTimer(h, 3);
        return std::nullopt;
    };
    SetTimer(w, 3, 100, nullptr);
    // 2000 ms hold 20 periods of 100, so the 10 seen afterwards prove the kill and not a lack of
    // time.
    scr.script().advance(2000);
    scr.run();
    EXPECT_EQ(fired, 10);
    EXPECT_EQ(GetTickCount(), 2000u);
}

TEST_F(Queue, ThreadTimersCallTheirProcedure) {
    static int calls = 0;
    // The static is needed because the timer procedure cannot capture; resetting it keeps a
    // repeated run correct.
    calls = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    ASSERT_NE(id, 0u);
    // Within 120 ms a period of 50 ends twice, at 50 and at 100.
    scr.script().advance(120);
    scr.run();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(KillTimer(nullptr, id));
    EXPECT_FALSE(KillTimer(nullptr, id));
}

namespace {
// Hook procedures are plain functions without captures, so they reach their own handles and the
// call list through these globals.
HHOOK first = nullptr;
HHOOK second = nullptr;
std::vector<std::string> hookCalls;
}  // namespace

TEST_F(Queue, HooksMayUnhookThemselvesAndOthersWhileTheChainRuns) {
    hookCalls.clear();
    // Installed first, so called last.
    second = SetWindowsHookEx(
        WH_CALLWNDPROC,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            auto* cwp = reinterpret_cast<CWPSTRUCT*>(lp);
            if (cwp->message == WM_USER + 7)
                hookCalls.push_back("second");
            return CallNextHookEx(second, code, wp, lp);
        },
        nullptr, 0);
    first = SetWindowsHookEx(
        WH_CALLWNDPROC,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            auto* cwp = reinterpret_cast<CWPSTRUCT*>(lp);
            if (cwp->message == WM_USER + 7) {
                hookCalls.push_back("first");
                // The hook removes itself while it is running. The CallNextHookEx that follows
                // still names the removed hook and must reach the second one all the same.
                UnhookWindowsHookEx(first);
            }
            return CallNextHookEx(first, code, wp, lp);
        },
        nullptr, 0);
    SendMessage(w, WM_USER + 7, 0, 0);
    SendMessage(w, WM_USER + 7, 0, 0);
    // The first send passes through both hooks, the second only through the one that is left.
    const std::vector<std::string> expected{"first", "second", "second"};
    EXPECT_EQ(hookCalls, expected);
    // The hook has already removed itself, so removing it again fails.
    EXPECT_FALSE(UnhookWindowsHookEx(first));
    EXPECT_TRUE(UnhookWindowsHookEx(second));
}

TEST_F(Queue, NotifyAndTimedSendsFromAnotherThread) {
    std::atomic<int> seen{0};
    wt::handler() = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 20)
            return ++seen;
        return std::nullopt;
    };
    std::uintptr_t answer = 99;
    // Preset to 1, and answer to 99, so that the zero result and the untouched answer can be told
    // from values nobody wrote.
    LRESULT timedOut = 1;
    std::thread other([&] {
        SendNotifyMessage(w, WM_USER + 20, 0, 0);  // does not wait
        timedOut = SendMessageTimeout(w, WM_USER + 21, 0, 0, SMTO_NORMAL, 30, &answer);
        PostMessage(w, WM_USER + 22, 0, 0);
    });
    // This thread sits in join and serves no messages, which is what makes the timed send run out
    // after 30 ms. The notification stays queued meanwhile.
    other.join();
    EXPECT_EQ(timedOut, 0) << "nobody served the queue within the time";
    EXPECT_EQ(answer, 99u);
    EXPECT_EQ(seen.load(), 0);
    scr.pump();
    EXPECT_EQ(seen.load(), 1);
    // A send to a window of the calling thread needs no waiting. The handler raises seen from 1 to
    // 2, and that value comes back as the answer.
    EXPECT_EQ(SendMessageTimeout(w, WM_USER + 20, 0, 0, SMTO_NORMAL, 30, &answer), 1);
    EXPECT_EQ(answer, 2u);
}

TEST_F(Queue, AWorkerThreadsWindowsGoWhenTheThreadEnds) {
    HWND marshal = nullptr;
    int destroyed = 0;
    wt::handler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == marshal && m == WM_NCDESTROY)
            ++destroyed;
        return std::nullopt;
    };
    // The worker ends without destroying its window or reading its queue, leaving both to the
    // clean-up at the thread's end.
    std::thread worker([&] {
        marshal = make("Plain", "marshal", WS_POPUP, RECT{0, 0, 0, 0});
        EXPECT_TRUE(PostMessage(marshal, 1125, 0, 0));
    });
    // The clean-up must be complete when join returns, so both the count and the handle can be
    // read here without a lock.
    worker.join();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(IsWindow(marshal));
    EXPECT_FALSE(PostMessage(marshal, 1125, 0, 0));
}

namespace {
HHOOK cbtHook = nullptr;
std::vector<int> cbtCodes;
}  // namespace

TEST_F(Queue, ACbtHookSeesCreationFirstAndMayForbidIt) {
    cbtCodes.clear();
    cbtHook = SetWindowsHookEx(
        WH_CBT,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            cbtCodes.push_back(code);
            if (code == HCBT_CREATEWND) {
                auto* cbt = reinterpret_cast<CBT_CREATEWND*>(lp);
                // A nonzero result forbids the creation; the hook returns it at once without
                // calling the rest of the chain.
                if (std::string(cbt->lpcs->lpszName) == "forbidden")
                    return 1;
            }
            return CallNextHookEx(cbtHook, code, wp, lp);
        },
        nullptr, 0);
    // Emptied so that a single message to the refused window would show in the log.
    scr.log().clear();
    EXPECT_EQ(make("Plain", "forbidden", WS_CHILD, RECT{0, 0, 5, 5}, w), nullptr);
    EXPECT_TRUE(scr.log().names().empty()) << "a refused window gets no message";
    HWND allowed = make("Plain", "allowed", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5}, w);
    ASSERT_NE(allowed, nullptr);
    SetFocus(allowed);
    DestroyWindow(allowed);
    UnhookWindowsHookEx(cbtHook);
    // The last: the focus goes back to the parent of the destroyed window.
    const std::vector<int> expected{HCBT_CREATEWND, HCBT_CREATEWND, HCBT_SETFOCUS, HCBT_DESTROYWND, HCBT_SETFOCUS};
    // The two creations are the refused and the allowed window. SetFocus adds the first focus
    // code, and DestroyWindow the last two.
    EXPECT_EQ(cbtCodes, expected);
}

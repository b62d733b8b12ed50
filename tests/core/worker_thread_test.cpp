#include "core/worker_thread.h"

#include "core/StandardOut.h"
#include "platform/crash/ThreadSignalStack.h"
#include "platform/win/Threads.h"
#include "support/Eventually.h"
#include "support/ThreadState.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace worker_thread_test {

using VNT::worker_thread;
using namespace std::chrono_literals;

namespace {

// A counter that a test can wait on.
class Counter {
public:
    void add() {
        std::lock_guard<std::mutex> lock(mutex);
        ++value;
        changed.notify_all();
    }
    int get() {
        std::lock_guard<std::mutex> lock(mutex);
        return value;
    }
    bool waitFor(int target) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 60s, [&] { return value >= target; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int value = 0;
};

// A gate the work function waits at until the test opens it.
class Gate {
public:
    void open() {
        std::lock_guard<std::mutex> lock(mutex);
        isOpen = true;
        changed.notify_all();
    }
    void pass() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return isOpen; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool isOpen = false;
};

// Collects standard output's errors from any thread.
struct Errors : VNT::Listener<VNT::StandardOut, VNT::StandardOutMessage> {
    std::mutex mutex;
    std::vector<std::string> texts;
    Errors() { VNT::StandardOut::singleton()->addListener(this); }
    ~Errors() { VNT::StandardOut::singleton()->removeListener(this); }
    void onEvent(VNT::StandardOut*, const VNT::StandardOutMessage& m) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (m.type == VNT::MessageType::Error)
            texts.push_back(m.message);
    }
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> lock(mutex);
        return texts;
    }
};

// Joins on a helper thread so that a hanging join fails the test instead
// of hanging it; the helper's thread id goes to `joiner` when given.
bool joinsWithin(worker_thread& worker, std::chrono::seconds limit, std::atomic<long>* joiner = nullptr) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> joined = done->get_future();
    std::thread([&worker, done, joiner] {
        if (joiner)
            *joiner = gettid();
        worker.join();
        done->set_value();
    }).detach();
    return joined.wait_for(limit) == std::future_status::ready;
}

}  // namespace

TEST(worker_thread, RunsWhileThereIsMoreAndOneWakeGivesOneRound) {
    Counter calls;
    std::atomic<int> moreLeft{5};
    std::atomic<long> tid{0};
    worker_thread worker(
        [&] {
            tid = gettid();
            calls.add();
            return moreLeft-- > 0 ? worker_thread::more : worker_thread::done;
        },
        "vnt_test");
    // After each round that reports done the thread goes to sleep; once
    // it sleeps, no round may have followed.
    ASSERT_TRUE(calls.waitFor(6));
    ASSERT_TRUE(testing_support::eventuallyWaiting(tid)) << "the thread should sleep after reporting done";
    EXPECT_EQ(calls.get(), 6);
    worker.wake();
    ASSERT_TRUE(calls.waitFor(7));
    ASSERT_TRUE(testing_support::eventuallyWaiting(tid));
    EXPECT_EQ(calls.get(), 7) << "one wake, one round";
    ASSERT_TRUE(joinsWithin(worker, 60s));
}

// A wake that arrives while the work function runs is not lost.
TEST(worker_thread, AWakeDuringWorkStartsAnotherRound) {
    Counter calls;
    Gate gate;
    worker_thread worker(
        [&] {
            calls.add();
            if (calls.get() == 1)
                gate.pass();
            return worker_thread::done;
        },
        "vnt_test");
    ASSERT_TRUE(calls.waitFor(1));
    worker.wake();
    gate.open();
    EXPECT_TRUE(calls.waitFor(2));
    ASSERT_TRUE(joinsWithin(worker, 60s));
    EXPECT_EQ(calls.get(), 2);
}

// join while the work function runs: the stop is seen when the call
// returns (the call asks for more, and no second call follows), and join
// returns once the loop has ended.
TEST(worker_thread, JoinDuringWorkReturnsAfterTheCallFinishes) {
    Counter calls;
    Gate gate;
    std::atomic<bool> finished{false};
    worker_thread worker(
        [&] {
            calls.add();
            gate.pass();
            finished = true;
            return worker_thread::more;
        },
        "vnt_test");
    ASSERT_TRUE(calls.waitFor(1));
    // The gate opens once the joining thread has asked for the stop and
    // sleeps, waiting for the worker to end.
    std::atomic<long> joiner{0};
    std::thread opener([&] {
        testing_support::eventually([&] { return joiner != 0; });
        testing_support::eventuallyWaiting(joiner);
        gate.open();
    });
    const bool joined = joinsWithin(worker, 60s, &joiner);
    opener.join();
    ASSERT_TRUE(joined) << "join hung";
    EXPECT_TRUE(finished);
    EXPECT_EQ(calls.get(), 1);
}

TEST(worker_thread, DestroyingTheOwnerEndsASleepingThread) {
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> watch = sentinel;
    Counter calls;
    {
        worker_thread worker(
            [&calls, sentinel] {
                calls.add();
                return worker_thread::done;
            },
            "vnt_test");
        sentinel.reset();
        ASSERT_TRUE(calls.waitFor(1));
    }
    // The thread's copy of the work function goes when the thread ends.
    EXPECT_TRUE(testing_support::eventually([&] { return watch.expired(); }));
    EXPECT_EQ(calls.get(), 1);
}

TEST(worker_thread, DestroyingTheOwnerDuringWorkLetsTheCallFinish) {
    auto calls = std::make_shared<Counter>();
    auto gate = std::make_shared<Gate>();
    auto finished = std::make_shared<Counter>();
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> watch = sentinel;
    {
        worker_thread worker(
            [calls, gate, finished, sentinel] {
                calls->add();
                gate->pass();
                finished->add();
                return worker_thread::more;
            },
            "vnt_test");
        sentinel.reset();
        ASSERT_TRUE(calls->waitFor(1));
    }
    gate->open();
    EXPECT_TRUE(finished->waitFor(1));
    // The thread's copy of the work function goes when the thread ends.
    EXPECT_TRUE(testing_support::eventually([&] { return watch.expired(); }));
    EXPECT_EQ(calls->get(), 1) << "no call after the stop";
}

TEST(worker_thread, WorkRunsNamedAndBelowNormal) {
    std::string name;
    int priority = 99;
    Counter calls;
    worker_thread worker(
        [&] {
            name = VNT::getThreadName();
            priority = win::GetCurrentThreadPriority();
            calls.add();
            return worker_thread::done;
        },
        "vnt_content");
    ASSERT_TRUE(calls.waitFor(1));
    ASSERT_TRUE(joinsWithin(worker, 60s));
    EXPECT_EQ(name, "vnt_content");
    EXPECT_EQ(priority, win::THREAD_PRIORITY_BELOW_NORMAL);
}

TEST(worker_thread, ThreadNames) {
    std::string before, after;
    std::thread([&] {
        before = VNT::getThreadName();
        VNT::setThreadName("vnt_content");
        after = VNT::getThreadName();
    }).join();
    EXPECT_EQ(before, "vnt_thread");
    EXPECT_EQ(after, "vnt_content");
}

TEST(worker_thread, EscapingExceptionsArePrintedAndTheThreadEnds) {
    Errors errors;
    std::thread(worker_thread::wrapThreadFunction([] { throw std::runtime_error("disk full"); }, "vnt_test",
                                                  win::THREAD_PRIORITY_NORMAL))
        .join();

    Counter calls;
    worker_thread throwing(
        [&]() -> worker_thread::work_result {
            calls.add();
            throw std::logic_error("bad state");
        },
        "vnt_test");
    worker_thread empty(worker_thread::work_function(), "vnt_test");
    testing_support::eventually([&] { return errors.get().size() >= 3; });
    ASSERT_TRUE(joinsWithin(throwing, 60s));
    ASSERT_TRUE(joinsWithin(empty, 60s));
    throwing.wake();  // no effect on an ended worker
    EXPECT_EQ(calls.get(), 1);

    std::vector<std::string> texts = errors.get();
    std::sort(texts.begin() + 1, texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"Crashed via C++ exception in thread_function: disk full",
                                               "Crashed via C++ exception in thread_function: bad state",
                                               "Crashed via C++ exception in thread_function: call to empty "
                                               "boost::function"}));
}

namespace {

// Every thread the engine starts has an alternate signal stack of its own,
// so that a stack overflow on it still leaves a crash dump.
TEST(WorkerThreadSignalStack, WorkersAndWrappedThreadsRunOnTheirOwnSignalStack) {
    std::promise<bool> worker;
    worker_thread thread(
        [&worker] {
            worker.set_value(crash::ThreadSignalStack::coversCallingThread());
            return worker_thread::done;
        },
        "signal stack");
    auto answer = worker.get_future();
    ASSERT_EQ(answer.wait_for(60s), std::future_status::ready);
    EXPECT_TRUE(answer.get()) << "a worker thread";
    thread.join();

    bool wrapped = false;
    std::thread(worker_thread::wrapThreadFunction(
                    [&wrapped] { wrapped = crash::ThreadSignalStack::coversCallingThread(); }, "wrapped", 0))
        .join();
    EXPECT_TRUE(wrapped) << "a thread started through wrapThreadFunction (the run thread's kind)";
}

}  // namespace

}  // namespace worker_thread_test

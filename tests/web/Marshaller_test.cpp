/*
 * Checks how callbacks posted to a thread reach it: each travels as one window message and runs
 * when the owning thread dispatches that message. Tests step through the queue with dispatchOne()
 * to see the state between two callbacks, or empty it with dispatchAll(). They empty it first as
 * well, because the thread's marshaller and queue are shared with earlier tests.
 */
#include "web/Marshaller.h"

#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"

#include "support/PrintedErrors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace VNT {
namespace {

// Dispatches one queued message of the thread; false when none is queued.
bool dispatchOne() {
    win::MSG msg{};
    if (!win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE))
        return false;
    win::DispatchMessage(&msg);
    return true;
}

int dispatchAll() {
    int n = 0;
    while (dispatchOne())
        ++n;
    return n;
}

// Two posts leave the list empty until a message is dispatched. The first callback adds 1 and
// posts a third behind the waiting second, so the final order is 1, 2, 3.
TEST(Marshaller, APostFromTheOwningThreadRunsLaterNeverInsidePost) {
    Marshaller* marshaller = Marshaller::forCurrentThread();
    EXPECT_EQ(Marshaller::forCurrentThread(), marshaller);
    dispatchAll();
    std::vector<int> ran;
    marshaller->post([&] {
        ran.push_back(1);
        // A callback may post; the new one runs after those already queued.
        marshaller->post([&] { ran.push_back(3); });
    });
    marshaller->post([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(dispatchOne());
    EXPECT_EQ(ran, (std::vector<int>{1}));
    dispatchAll();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// Each thread is joined before the next starts, which fixes the push order. One dispatch must run
// exactly one callback, on the owner's thread.
TEST(Marshaller, CallbacksOfOtherThreadsRunOnePerMessageInPushOrder) {
    Marshaller* marshaller = Marshaller::forCurrentThread();
    dispatchAll();
    std::vector<std::string> ran;
    const std::thread::id owner = std::this_thread::get_id();
    bool onOwner = true;
    std::thread first([&] {
        marshaller->post([&] {
            ran.push_back("first");
            onOwner &= std::this_thread::get_id() == owner;
        });
    });
    first.join();
    std::thread second([&] {
        marshaller->post([&] {
            ran.push_back("second");
            onOwner &= std::this_thread::get_id() == owner;
        });
    });
    second.join();
    ASSERT_TRUE(dispatchOne());
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    ASSERT_TRUE(dispatchOne());
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(onOwner);
}

TEST(Marshaller, AThrowingCallbackIsPrintedAndTheNextStillRuns) {
    Marshaller* marshaller = Marshaller::forCurrentThread();
    dispatchAll();
    testing_support::PrintedErrors errors;
    bool next = false;
    marshaller->post([] { throw std::runtime_error("window went away"); });
    marshaller->post(Marshaller::Callback());
    // Two error lines are expected: one from the throw and one from the empty callback before
    // this. Only the first text is compared. This callback must still run after both failures.
    marshaller->post([&] { next = true; });
    dispatchAll();
    ASSERT_EQ(errors.lines.size(), 2u);
    EXPECT_EQ(errors.lines[0], "window went away");
    EXPECT_TRUE(next);
}

// The other marshaller is used after its thread has ended, so it has to outlive that thread.
TEST(Marshaller, EachThreadHasItsOwnWindow) {
    Marshaller* mine = Marshaller::forCurrentThread();
    Marshaller* theirs = nullptr;
    std::thread other([&] { theirs = Marshaller::forCurrentThread(); });
    other.join();
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_NE(theirs->window(), mine->window());
    EXPECT_NE(theirs->ownerThread(), mine->ownerThread());
}

}  // namespace
}  // namespace VNT

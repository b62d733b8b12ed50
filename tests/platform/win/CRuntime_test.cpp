/*
 * Checks the random numbers, the last error, the system error texts and the pure call handler of
 * the runtime layer. The random state and the last error belong to one thread, so those tests
 * start a second thread and compare the two. The pure calls end the process and therefore run as
 * death tests, in a child process.
 */
#include "platform/win/CRuntime.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

// The first values of the Windows runtime's sequence for seeds 1 and 42.
TEST(CRuntime, RandFollowsTheRuntimeSequence) {
    struct Case {
        unsigned seed;
        int first[5];
    };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {42, {175, 400, 17869, 30056, 16083}},
    };
    for (const Case& c : cases) {
        // Seeded once for all five draws, since they continue one sequence; seeding inside the
        // loop would repeat the first value.
        win::crt_srand(c.seed);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(win::crt_rand(), c.first[i]) << "seed " << c.seed << " draw " << i;
    }
}

TEST(CRuntime, EachThreadStartsWithSeedOne) {
    win::crt_srand(99);
    win::crt_rand();
    int first = -1;
    // The new thread has not seeded, so it draws 41, the first value for seed 1 in the table
    // above, whatever seed 99 did here.
    std::thread([&] { first = win::crt_rand(); }).join();
    EXPECT_EQ(first, 41);
}

TEST(CRuntime, LastErrorIsPerThreadAndHasSystemTexts) {
    win::SetLastError(ENOENT);
    int other = -1;
    std::thread([&] {
        win::SetLastError(0);
        other = win::GetLastError();
    }).join();
    EXPECT_EQ(win::GetLastError(), ENOENT);
    EXPECT_EQ(other, 0);

    std::string text;
    EXPECT_TRUE(win::systemErrorText(ENOENT, text));
    EXPECT_EQ(text, "No such file or directory");
    text = "unchanged";
    EXPECT_FALSE(win::systemErrorText(99999, text));
    EXPECT_EQ(text, "unchanged");
}

extern "C" void __cxa_pure_virtual();

namespace {

// Returns normally, so the end of the process must come from the code that called it.
void reportPureCall() { std::fputs("handler ran\n", stderr); }

}  // namespace

// A pure virtual call, raised by design through the runtime's hook or the
// layer's own function, runs the installed handler and ends the process.
TEST(CRuntimeDeathTest, PureCallsRunTheHandlerAndEndTheProcess) {
    const struct {
        const char* what;
        void (*raise)();
    } ways[] = {
        {"the runtime's hook", [] { __cxa_pure_virtual(); }},
        {"_purecall", [] { win::_purecall(); }},
    };
    for (const auto& way : ways) {
        const win::_purecall_handler previous = win::_set_purecall_handler(&reportPureCall);
        EXPECT_DEATH(way.raise(), "handler ran\npure virtual method called") << way.what;
        win::_set_purecall_handler(nullptr);
        // The ^ ties the message to the start of the output, so a line from a handler before it
        // would fail the match.
        EXPECT_DEATH(way.raise(), "^pure virtual method called") << way.what << " without a handler";
        win::_set_purecall_handler(previous);
    }
}

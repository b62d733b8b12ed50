#include "core/profiling/Profiler.h"

#include "V3D/System.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace VNT::Profiling;

namespace {

// Sets the bucket time span that new profilers copy, for one test.
struct BucketSpan {
    explicit BucketSpan(double seconds) { setBucketTimeSpan(seconds); }
    ~BucketSpan() { setBucketTimeSpan(0.01); }
};

// A time just after now with few significant bits, so that adding multiples
// of short binary fractions to it is exact.
double exactTimeAfterNow() { return std::ceil(V3D::System::getTick() * 1024) / 1024; }

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Opens a new bucket far in the future, so that everything recorded so far
// lies in completed buckets.
Profiler::Stats closeAndSum(Profiler& profiler) {
    profiler.add(0, 0, V3D::System::getTick() + 1e6);
    return profiler.getStats(1e9);
}

}  // namespace

TEST(Profiler, SamplesWithinASpanShareABucketAndALaterOneOpensTheNext) {
    enable(true);
    BucketSpan span(0.5);
    const double before = V3D::System::getTick();
    CodeProfiler profiler("World Step");
    const double t0 = exactTimeAfterNow();
    // The first bucket began when the profiler was made, somewhere between
    // `before` and t0: the completed buckets' time includes that gap,
    // however long a busy machine made it.
    const double gap = t0 - before;

    struct Step {
        double at;  // seconds after t0
        double amount;
        int entries;
        double time, sum;  // expected sums over a long window afterwards
        int counted;
    };
    const Step steps[] = {
        // Still the first bucket: no completed bucket yet.
        {0.25, 0.125, 1, 0, 0, 0},
        {0.625, 0.25, 1, 0, 0, 0},
        // 0.625 s after the last extension: the first bucket completes.
        {1.25, 0.5, 0, 0.625, 0.375, 2},
        // Exactly one span later: a new bucket again.
        {1.75, 1, 1, 1.25, 0.875, 2},
        {1.875, 2, 1, 1.25, 0.875, 2},
    };
    for (const Step& s : steps) {
        profiler.add(s.amount, s.entries, t0 + s.at);
        const Profiler::Stats stats = profiler.getStats(100);
        if (s.time == 0) {
            EXPECT_EQ(stats.time, 0) << "at " << s.at;
        } else {
            EXPECT_GE(stats.time, s.time) << "at " << s.at;
            EXPECT_LE(stats.time, s.time + gap) << "at " << s.at;
        }
        EXPECT_EQ(stats.amount, s.sum) << "at " << s.at;
        EXPECT_EQ(stats.entries, s.counted) << "at " << s.at;
    }
}

TEST(Profiler, WindowsReadBetweenOneAnd2046Buckets) {
    enable(true);
    BucketSpan span(0.5);
    CodeProfiler profiler("Render");
    const double t0 = exactTimeAfterNow();
    // Every sample opens a bucket covering 0.5 s with amount 1.
    for (int i = 1; i <= 2100; ++i)
        profiler.add(1, 1, t0 + 0.5 * i);

    const struct {
        double window;
        double buckets;
    } cases[] = {
        {0.1, 1},  // smaller than one bucket
        {0, 1},   {-3, 1},     {std::numeric_limits<double>::quiet_NaN(), 1},
        {0.5, 1}, {1.0, 2},    {1.2, 2},  // floor(1.2 / 0.5) buckets, though they cover less
        {3.0, 6}, {1e9, 2046}, {std::numeric_limits<double>::infinity(), 2046},
    };
    for (const auto& c : cases) {
        const Profiler::Stats stats = profiler.getStats(c.window);
        EXPECT_EQ(stats.amount, c.buckets) << "window " << c.window;
        EXPECT_EQ(stats.entries, c.buckets) << "window " << c.window;
        EXPECT_NEAR(stats.time, 0.5 * c.buckets, 1e-6) << "window " << c.window;
    }
}

TEST(Profiler, SummingStopsOnceTheWindowIsCovered) {
    enable(true);
    BucketSpan span(0.5);
    CountProfiler profiler("Bytes");
    const double t0 = exactTimeAfterNow();
    // Buckets covering 1, 2, 4 and 8 seconds, the newest last.
    profiler.add(10, 0, t0 + 1);
    profiler.add(20, 0, t0 + 3);
    profiler.add(40, 0, t0 + 7);
    profiler.add(80, 0, t0 + 15);
    profiler.add(0, 0, t0 + 16);

    const struct {
        double window;
        double amount;
    } cases[] = {{0.1, 80}, {8, 80}, {8.5, 120}, {12, 120}, {13, 140}, {100, 150}};
    for (const auto& c : cases)
        EXPECT_EQ(profiler.getStats(c.window).amount, c.amount) << "window " << c.window;
}

TEST(Profiler, NewProfilersCopyTheBucketSpanWhichHasAFloor) {
    BucketSpan span(0.5);
    CodeProfiler before("before");
    setBucketTimeSpan(0.25);
    CountProfiler after("after");
    EXPECT_EQ(before.getBucketTimeSpan(), 0.5);
    EXPECT_EQ(after.getBucketTimeSpan(), 0.25);
    EXPECT_EQ(before.getName(), "before");

    const struct {
        double set, stored;
    } cases[] = {{0.02, 0.02}, {0.001, 0.001}, {0.0005, 0.001},
                 {0, 0.001},   {-1, 0.001},    {std::numeric_limits<double>::quiet_NaN(), 0.001}};
    for (const auto& c : cases) {
        setBucketTimeSpan(c.set);
        EXPECT_EQ(getBucketTimeSpan(), c.stored) << c.set;
    }
}

TEST(CountProfiler, AddsTheCounterGrowthModulo2To32) {
    enable(true);
    BucketSpan span(1e5);
    CountProfiler profiler("Sent Bytes");
    for (std::uint32_t counter : {100u, 250u, 250u, 0xFFFFFFF0u, 0x10u})
        profiler.update(counter);
    const Profiler::Stats stats = closeAndSum(profiler);
    // 100 + 150 + 0 + (0xFFFFFFF0 - 250) + 0x20
    EXPECT_EQ(stats.amount, 4294967312.0);
    EXPECT_EQ(stats.entries, 0);
}

TEST(CodeProfilerScope, TimesItsLifetimeAsOneEntryUnlessToldNot) {
    enable(true);
    BucketSpan span(1e5);
    CodeProfiler counted("counted"), uncounted("uncounted");
    for (int i = 0; i < 3; ++i) {
        CodeProfilerScope scope(counted);
        sleepMs(5);
    }
    for (int i = 0; i < 2; ++i) {
        CodeProfilerScope scope(uncounted, false);
        sleepMs(5);
    }
    const Profiler::Stats a = closeAndSum(counted);
    EXPECT_EQ(a.entries, 3);
    EXPECT_GE(a.amount, 0.015);
    const Profiler::Stats b = closeAndSum(uncounted);
    EXPECT_EQ(b.entries, 0);
    EXPECT_GE(b.amount, 0.01);
}

TEST(CodeProfilerScope, AScopeWithinOneSpanFillsTheCurrentBucket) {
    enable(true);
    BucketSpan span(0.2);
    CodeProfiler profiler("Step");
    { CodeProfilerScope scope(profiler); }
    EXPECT_EQ(profiler.getStats(10).entries, 0);
    sleepMs(300);
    { CodeProfilerScope scope(profiler); }
    const Profiler::Stats stats = profiler.getStats(10);
    EXPECT_EQ(stats.entries, 1);
    EXPECT_GT(stats.time, 0);
}

TEST(CodeProfilerScope, NestedSectionsAreCountedOnceExceptInTheirParent) {
    enable(true);
    BucketSpan span(1e5);
    // Outer section: 10 ms of its own around a 100 ms inner section.
    const struct {
        const char* name;
        bool parent;  // the inner profiler's parent is the outer one
        bool same;    // the inner section uses the outer profiler
        double outerMin, outerMax;
    } cases[] = {
        {"unrelated", false, false, 0.01, 0.1},
        {"parent", true, false, 0.11, 1e9},
        {"recursion", false, true, 0.11, 0.11},  // the outer time, counted once
    };
    for (const auto& c : cases) {
        CodeProfiler outer("outer"), inner("inner");
        if (c.parent)
            inner.setParent(&outer);
        CodeProfiler& nested = c.same ? outer : inner;
        const double start = V3D::System::getTick();
        {
            CodeProfilerScope o(outer);
            sleepMs(10);
            {
                CodeProfilerScope i(nested);
                sleepMs(100);
            }
        }
        const double wall = V3D::System::getTick() - start;
        if (c.same) {
            const Profiler::Stats s = closeAndSum(outer);
            EXPECT_GE(s.amount, c.outerMin) << c.name;
            EXPECT_LE(s.amount, wall) << c.name;
            EXPECT_EQ(s.entries, 2) << c.name;
        } else {
            const Profiler::Stats o = closeAndSum(outer);
            const Profiler::Stats i = closeAndSum(inner);
            EXPECT_GE(o.amount, c.outerMin) << c.name;
            EXPECT_LT(o.amount, c.outerMax) << c.name;
            EXPECT_GE(i.amount, 0.1) << c.name;
            EXPECT_EQ(o.entries, 1) << c.name;
            EXPECT_EQ(i.entries, 1) << c.name;
        }
    }
}

TEST(CodeProfilerScope, ScopeChainsBelongToTheirThread) {
    enable(true);
    BucketSpan span(1e5);
    CodeProfiler outer("UI Step"), other("Packets Thread");
    {
        CodeProfilerScope scope(outer);
        std::thread worker([&] {
            CodeProfilerScope inner(other);
            sleepMs(100);
        });
        worker.join();
    }
    // The other thread's section ran while this one's was open: it is not
    // taken out of this section.
    EXPECT_GE(closeAndSum(outer).amount, 0.1);
    EXPECT_GE(closeAndSum(other).amount, 0.1);
}

// Whether the slot exists is process-wide and never undone, so these cases
// run in a freshly started copy of the test program.
TEST(ProfilingDeathTest, WithoutTheSlotScopesRecordNothingAndSumsAreZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = getBucketTimeSpan() == 0.01;
            enable(false);
            CodeProfiler code("code");
            CountProfiler count("count");
            {
                CodeProfilerScope scope(code);
                sleepMs(20);
            }
            count.update(500);
            const double later = V3D::System::getTick() + 1e6;
            for (Profiler* p : {static_cast<Profiler*>(&code), static_cast<Profiler*>(&count)}) {
                p->add(0, 0, later);
                p->add(0, 0, later + 1e6);
            }
            const Profiler::Stats a = code.getStats(1e9);
            const Profiler::Stats b = count.getStats(1e9);
            ok = ok && a.amount == 0 && a.time == 0 && a.entries == 0 && b.amount == 0 && b.time == 0;
            // The count was recorded all the same; the code section was not.
            enable(true);
            ok = ok && count.getStats(1e9).amount == 500 && code.getStats(1e9).entries == 0 &&
                 code.getStats(1e9).amount == 0 && code.getStats(1e9).time > 0;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A profiler that has recorded nothing reads zero over every window, as
// its empty buckets did; the first sample is then counted like any other.
TEST(Profiler, NothingRecordedReadsZeroUntilTheFirstSample) {
    enable(true);
    CodeProfiler code("Idle");
    CountProfiler count("Idle count");
    for (Profiler* profiler : {static_cast<Profiler*>(&code), static_cast<Profiler*>(&count)})
        for (double window : {0.0, 0.01, 3.0, 1e9}) {
            const Profiler::Stats stats = profiler->getStats(window);
            EXPECT_EQ(stats.amount, 0) << profiler->getName() << " over " << window;
            EXPECT_EQ(stats.time, 0) << profiler->getName() << " over " << window;
            EXPECT_EQ(stats.entries, 0) << profiler->getName() << " over " << window;
        }
    code.add(0.5, 3, V3D::System::getTick());
    const Profiler::Stats stats = closeAndSum(code);
    EXPECT_EQ(stats.amount, 0.5);
    EXPECT_EQ(stats.entries, 3);
}

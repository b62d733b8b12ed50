/*
 * Tests the Stopwatch in three ways: real tick and tock pairs around short sleeps, the smoothing
 * functions on fixed numbers, and wrong call order through the assertion hook. A tick opens an
 * interval and a tock closes it; the duration runs from tick to tock, but the rate runs from one
 * tock to the next. The timing checks therefore use lower bounds and relations between readings,
 * not exact times.
 */
#include "V3D/Stopwatch.h"

#include "V3D/Assertions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

struct Seen {
    int calls = 0;
    std::string expression, message;
};
// Global because the hook is a plain function with no parameter for a context.
Seen seen;

// Returning false lets the checked code carry on after the failure, so the test can look at the
// state that follows.
bool recordingHook(const char* expression, const std::string& message, const char*, int, bool&, bool) {
    ++seen.calls;
    seen.expression = expression;
    seen.message = message;
    return false;
}

}  // namespace

// The constructor times an interval of its own, which leaves a tock time and a calibration count.
// There is no earlier tock to measure from, so the rates stay 0.
TEST(Stopwatch, ConstructionCalibratesWithoutARate) {
    V3D::Stopwatch watch;
    EXPECT_FALSE(watch.inBetween());
    EXPECT_EQ(watch.rate(), 0);
    EXPECT_EQ(watch.shownRate(), 0);
    EXPECT_NE(watch.lastTockTime(), -1) << "the construction's own tock";
    EXPECT_GE(watch.calibrationCycles(), 0);
    EXPECT_EQ(watch.lastCycleCount(), watch.calibrationCycles());
}

TEST(Stopwatch, FirstTockAfterConstructionHasARate) {
    V3D::Stopwatch watch;
    const double constructed = watch.lastTockTime();
    // Time spent before the tick counts for the rate but not for the duration, which keeps the two
    // apart.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    watch.tick();
    EXPECT_TRUE(watch.inBetween());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    watch.tock();
    EXPECT_FALSE(watch.inBetween());

    // The sleep is 20 ms; one millisecond is left for clock granularity.
    EXPECT_GE(watch.lastDuration(), 0.019);
    EXPECT_LE(watch.lastDuration(), watch.lastTockTime() - constructed) << "inside the time since construction";
    EXPECT_EQ(watch.smoothDuration(), watch.lastDuration()) << "from 0 the duration is taken whole";
    EXPECT_DOUBLE_EQ(watch.rate(), 1 / (watch.lastTockTime() - constructed));
    EXPECT_EQ(watch.smoothRate(), watch.rate());
    EXPECT_EQ(watch.shownRate(), watch.rate());
    EXPECT_GT(watch.lastCycleCount(), 0);
    EXPECT_GT(watch.cycleCount(), std::uint64_t(watch.lastCycleCount()));
}

TEST(Stopwatch, SmoothedDuration) {
    struct Case {
        double smoothed, duration, expected;
    };
    // Between the limits the result is 95 percent old and 5 percent new: 1.0 and 2.0 give 1.05,
    // 1.0 and 1.1 give 1.005. From 2.0 to 0.9 the ratio is 0.45, so the new duration replaces the
    // old.
    const Case cases[] = {
        {1.0, 3.0, 3.0},                // three times: reset
        {1.0, 2.0, 0.95 + 0.05 * 2.0},  // a doubling is not enough
        {1.0, 1.1, 0.95 + 0.05 * 1.1},  // 10 percent moves it by 5 percent of the difference
        {2.0, 0.9, 0.9},                // falling below half: reset
        {0.0, 0.5, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(V3D::_internal::smoothedDuration(c.smoothed, c.duration), c.expected)
            << c.smoothed << " " << c.duration;
}

TEST(Stopwatch, SmoothedRate) {
    struct Case {
        double smoothed, rate, expected;
    };
    // A close rate moves the value by one percent of the difference, 60 to 60.01; a halved rate is
    // taken at once.
    const Case cases[] = {
        {0, 60, 60},  // far off: jumps
        {60, 61, 0.99 * 60 + 0.01 * 61},
        {60, 30, 30},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(V3D::_internal::smoothedRate(c.smoothed, c.rate), c.expected) << c.smoothed << " " << c.rate;
}

TEST(Stopwatch, ShownRate) {
    struct Case {
        double shown, smoothed, rate, expected;
    };
    // The shown number changes only when the smoothed rate has moved far enough, which keeps it
    // from flickering. 60 against 58.7 differs by 1.3, above 1.25, and becomes 59; 8 against 9.04
    // differs by 1.04, above 0.75, and becomes 9.0.
    const Case cases[] = {
        {0, 50, 42, 42},      // first value: the raw rate
        {60, 59.6, 59, 60},   // within 1.25: stays
        {60, 58.7, 58, 59},   // rounded to a whole number
        {8, 9.04, 9, 9.0},    // at most 10: rounded to a tenth
        {9.5, 9.04, 9, 9.5},  // within 0.75: stays
        {12, 10, 10, 10},     // 10 counts as a low rate
    };
    for (const Case& c : cases)
        EXPECT_NEAR(V3D::_internal::shownRate(c.shown, c.smoothed, c.rate), c.expected, 1e-12)
            << c.shown << " " << c.smoothed;
}

TEST(Stopwatch, MisuseGoesThroughTheFailureHook) {
    const V3D::AssertionHook saved = V3D::failureHook();
    V3D::setFailureHook(recordingHook);
    seen = Seen();
    // Built after the hook is set, so a failure in the constructor's own tick and tock would be
    // counted too.
    V3D::Stopwatch watch;
    EXPECT_EQ(seen.calls, 0);

    watch.tick();
    // The second tick is reported but leaves the interval open, so the tock after it still
    // matches.
    watch.tick();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.expression, "! inBetween");
    EXPECT_EQ(seen.message, "Stopwatch::tick() called twice in a row.");
    EXPECT_TRUE(watch.inBetween());
    watch.tock();
    EXPECT_EQ(seen.calls, 1);

    watch.tock();
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.expression, "inBetween");
    EXPECT_EQ(seen.message, "Stopwatch::tock() called without matching tick.");
    EXPECT_FALSE(watch.inBetween());
    // A failed EXPECT does not leave the test, so the old hook is restored after one as well.
    V3D::setFailureHook(saved);
}

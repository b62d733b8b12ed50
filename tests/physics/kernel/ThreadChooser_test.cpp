#include "physics/kernel/ThreadChooser.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VNT;

namespace {

// A chooser stepped on step costs cost(threads, step), the steps counted
// through its life.
struct Stepped {
    ThreadChooser chooser;
    int step = 0;

    explicit Stepped(int most) : chooser(most) {}
    // Takes `steps` steps and answers the count it settled on; every count
    // it used stays within 1 and its most.
    int settle(const std::function<double(int, int)>& cost, int steps) {
        for (int s = 0; s < steps; ++s, ++step) {
            const int t = chooser.next();
            EXPECT_GE(t, 1);
            EXPECT_LE(t, chooser.getMost());
            chooser.record(cost(t, step));
        }
        return chooser.chosen();
    }
};

}  // namespace

// The count the chooser settles on, for step costs that scale in the ways a
// machine shows: perfectly, not at all (a loaded machine: more threads only
// wait), up to two threads, and not at all because the work is too small.
TEST(ThreadChooser, SettlesOnTheFastestCountThatPaysItsMargin) {
    struct Case {
        const char* name;
        int most;
        std::function<double(int, int)> cost;
        int expected;
    } cases[] = {
        {"scales with every thread", 8, [](int t, int) { return 1.0 / t; }, 8},
        {"each thread slows it down", 8, [](int t, int) { return 1.0 + 0.7 * (t - 1); }, 1},
        {"pays up to two", 8, [](int t, int) { return t == 1   ? 1.0
                                                      : t == 2 ? 0.55
                                                               : 0.8; }, 2},
        {"a gain below the margin", 4, [](int t, int) { return t == 1 ? 1.0 : 0.97; }, 1},
        {"no work to share", 8, [](int, int) { return 0.0; }, 1},
        {"three cores", 3, [](int t, int) { return 1.0 / t; }, 3},
        {"one core", 1, [](int t, int) { return 1.0 / t; }, 1},
        // The cost drifts up through the comparison: alternating steps
        // charge it to both counts alike.
        {"drifting cost, two pay", 2, [](int t, int s) { return (1.0 + 0.02 * s) / (t == 2 ? 1.6 : 1.0); }, 2},
        {"drifting cost, two do not pay", 2, [](int t, int s) { return (1.0 + 0.02 * s) * (t == 2 ? 1.02 : 1.0); }, 1},
    };
    for (const Case& c : cases) {
        Stepped run(c.most);
        EXPECT_EQ(1, run.chooser.next()) << c.name << ": one thread until it has measured";
        EXPECT_EQ(c.expected, run.settle(c.cost, 200)) << c.name;
    }
}

// A machine that gets busy later (or a world whose work shrinks): the settled
// count's steps grow far slower than measured, the chooser compares again at
// once and goes back to fewer threads; when the steps get far faster again,
// it compares again too.
TEST(ThreadChooser, ComparesAgainWhenTheCostMoves) {
    Stepped run(4);
    auto quiet = [](int t, int) { return 1.0 / t; };
    auto busy = [](int t, int) { return 3.0 * t; };
    ASSERT_EQ(4, run.settle(quiet, 200));
    EXPECT_EQ(1, run.settle(busy, 200)) << "slower steps start a comparison";
    EXPECT_EQ(4, run.settle(quiet, 200)) << "faster steps start a comparison";
}

// Cores that come free change nothing on one thread: only the comparison
// that comes after a while finds that more threads pay again.
TEST(ThreadChooser, ComparesAgainAfterAWhile) {
    Stepped run(2);
    bool freeCores = false;
    auto cost = [&freeCores](int t, int) { return t == 1 ? 1.0 : freeCores ? 0.6 : 2.0; };
    ASSERT_EQ(1, run.settle(cost, 200));
    freeCores = true;
    EXPECT_EQ(1, run.settle(cost, ThreadChooser::kSettledSteps / 2));
    EXPECT_EQ(2, run.settle(cost, ThreadChooser::kSettledSteps));
}

// A larger count far behind after a few pairs loses without its full share
// of comparison steps: a loaded machine pays little for the comparison.
TEST(ThreadChooser, AFarSlowerCountLosesEarly) {
    ThreadChooser chooser(2);
    int withTwo = 0;
    for (int s = 0; s < 200; ++s) {
        const int t = chooser.next();
        withTwo += t == 2 ? 1 : 0;
        chooser.record(t == 2 ? 5.0 : 1.0);
    }
    EXPECT_EQ(1, chooser.chosen());
    EXPECT_LE(withTwo, 2) << "two pairs decide";
}

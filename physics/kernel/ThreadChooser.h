// Picks the kernel's thread count by measuring the steps it takes. More
// threads only pay when there is enough work and the cores are free; a
// machine shared with other programs can make two threads slower than one.
// The chooser starts on one thread, then compares the count it uses with
// the next one up (twice as many, at most `most`) and, when that one does
// not pay, the next one down, on alternating steps so that a world whose
// cost drifts weighs on both alike. It settles on the winner and compares
// again after a while, or at once when the cost of a step has moved far
// from what it measured. More threads must win by a margin; the results of
// a step do not depend on the count, so switching changes nothing else.
#pragma once

#include <cstdint>

namespace VNT {

class ThreadChooser {
public:
    explicit ThreadChooser(int most);

    // The count to step with next.
    int next() const { return probing && (steps % 2 == 1) ? candidate : best; }
    // The wall time of the step just taken with next().
    void record(double seconds);
    // The count it settled on last.
    int chosen() const { return best; }
    int getMost() const { return most; }

    // Steps before the first comparison, and between comparisons.
    static constexpr int kWarmupSteps = 8;
    static constexpr int kSettledSteps = 2400;
    // Steps of each count in one comparison.
    static constexpr int kProbeSteps = 8;
    // More threads must take at most this share of the time of fewer.
    static constexpr double kMargin = 0.93;
    // A larger count that took this many times the time of the smaller one
    // over the first pairs loses at once.
    static constexpr double kBehind = 1.5;
    // A settled step time this many times above or below the measured one
    // (averaged) starts a comparison early.
    static constexpr double kDrift = 1.6;

private:
    void startProbe();
    // Starts comparing best with `count`.
    void compareWith(int count);
    // Ends the comparison of best with candidate.
    void decide();
    int up(int count) const;

    int most;
    int best = 1;
    int candidate = 1;
    bool probing = false;
    // Whether a comparison has ended yet.
    bool compared = false;
    bool goingUp = true;
    // Whether this comparison has already moved best.
    bool moved = false;
    int steps = 0;
    double bestSum = 0.0, candidateSum = 0.0;
    // The time per step of best at its last comparison, and the running
    // average since.
    double measured = 0.0;
    double average = 0.0;
};

}  // namespace VNT

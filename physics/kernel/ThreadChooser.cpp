#include "physics/kernel/ThreadChooser.h"

#include <algorithm>

namespace VNT {

ThreadChooser::ThreadChooser(int most) : most(std::max(1, most)) {}

int ThreadChooser::up(int count) const { return std::min(most, 2 * count); }

void ThreadChooser::compareWith(int count) {
    candidate = count;
    steps = 0;
    bestSum = candidateSum = 0.0;
}

void ThreadChooser::startProbe() {
    probing = true;
    goingUp = up(best) > best;
    moved = false;
    compareWith(goingUp ? up(best) : best / 2);
}

void ThreadChooser::decide() {
    // Both counts took as many steps.
    const double bestTime = bestSum, candidateTime = candidateSum;
    // The larger count must be faster by the margin.
    const bool candidateWins = goingUp ? candidateTime < kMargin * bestTime : !(bestTime < kMargin * candidateTime);
    if (candidateWins) {
        best = candidate;
        measured = candidateTime / (steps / 2);
        moved = true;
        // Go on in the same direction while it pays.
        const int further = goingUp ? up(best) : best / 2;
        if (further != best && further >= 1) {
            compareWith(further);
            return;
        }
    } else {
        measured = bestTime / (steps / 2);
        if (goingUp && best > 1 && !moved) {
            // Up did not pay: try down before settling.
            goingUp = false;
            compareWith(best / 2);
            return;
        }
    }
    probing = false;
    compared = true;
    steps = 0;
    average = measured;
}

void ThreadChooser::record(double seconds) {
    if (most == 1)
        return;
    if (probing) {
        (steps % 2 == 1 ? candidateSum : bestSum) += seconds;
        ++steps;
        // A count that is far behind after a few pairs is not taken on.
        const bool behind = steps % 2 == 0 && steps >= 4 &&
                            (goingUp ? candidateSum > kBehind * bestSum : bestSum > kBehind * candidateSum);
        if (steps == 2 * kProbeSteps || behind)
            decide();
        return;
    }
    ++steps;
    if (!compared) {
        if (steps >= kWarmupSteps)
            startProbe();
        return;
    }
    average += (seconds - average) * (1.0 / 16.0);
    const bool drifted = steps >= 4 * kProbeSteps && (average > kDrift * measured || kDrift * average < measured);
    if (steps >= kSettledSteps || drifted)
        startProbe();
}

}  // namespace VNT

/*
 * Times a function by repeated runs on a steady clock, taking the median so that a few slow runs
 * do not shift the result, and parses run counts strictly.
 */
#include "BenchHarness.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace bench {

double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        const auto start = std::chrono::steady_clock::now();
        body();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    // For an even count this is the upper middle value: index 2 of 4. It needs runs to be at least
    // 1.
    return times[times.size() / 2];
}

double medianMs(int runs, const std::function<void()>& body) { return medianMs(runs, nullptr, body); }

bool parseRuns(const char* text, int max, int* runs) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Refuses text without digits, trailing characters as in "12x", and values out of range.
    if (end == text || *end || n < 1 || n > max)
        return false;
    *runs = static_cast<int>(n);
    return true;
}

}  // namespace bench

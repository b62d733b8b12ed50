// One case of studiobench: a name, what it times, and the function that
// runs it and prints its one line, "NAME key=value ...". A new case is a
// source file defining its run function and one entry in the table of
// main.cpp.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace studiobench {

struct Options {
    int runs = 5;
};

struct Case {
    const char* name;
    const char* what;
    void (*run)(const Options& options);
};

// The median time of `runs` calls of body, in milliseconds; `prepare` runs
// before each call, untimed.
inline double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        body();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The cases' run functions.
void runStatsCase(const Options& options);
// The cases' run functions, one per source file.
void runPropGridSelect(const Options& options);
void runPropGridScript(const Options& options);
// The cases' run functions, one source file each.
void runExplorerCase(const Options& options);
// The cases' run functions, one source file each.
void runScriptEditorCase(const Options& options);
void runOutputCase(const Options& options);
void runObjectBrowserCase(const Options& options);

}  // namespace studiobench

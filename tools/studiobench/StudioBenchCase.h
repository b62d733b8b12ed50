// One case of studiobench: a name, what it times, and the function that
// runs it and prints its one line, "NAME key=value ...". A new case is a
// source file defining its run function and one entry in the table of
// main.cpp.
#pragma once

#include "BenchHarness.h"

namespace studiobench {

struct Options {
    int runs = 5;
};

using Case = bench::Case<Options>;
using bench::medianMs;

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

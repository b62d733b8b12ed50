// One case of uibench: a name, what it times, and the function that runs it
// and prints its one line, "NAME key=value ...". A new case is a source
// file defining its run function and one entry in the table of main.cpp.
#pragma once

#include "BenchHarness.h"

#include <string>

namespace uibench {

struct Options {
    int runs = 5;
    // The report case also times painting.
    bool paint = false;
    bool multi = false;  // the tree case times the multi-select tree's Shift+End instead
    // The tabs case also times a 20-tab strip in every shape and an image
    // set's colour lookup.
    bool allShapes = false;
    // With allShapes: the theme image set's folder to bind first.
    std::string imageSet;
    // The report case also times keyboard steps and a sorting header click.
    bool navigate = false;
    // The dock case also times painting a tab group in every docking theme.
    bool themes = false;
    // The report case also times copying rows as text and printing to PDF.
    bool print = false;
};

// The report case's copying and printing (ReportPrintCase.cpp).
void runReportPrint(const Options& options);

using Case = bench::Case<Options>;
using bench::medianMs;

void runReport(const Options& options);
void runMaskEdit(const Options& options);
void runTree(const Options& options);
void runTabs(const Options& options);
void runTreeMulti(const Options& options);
void runGrid(const Options& options);
void runDock(const Options& options);
void runCombo(const Options& options);
void runBars(const Options& options);
void runMdiTabs(const Options& options);
void runDockDrag(const Options& options);
void runDockLayout(const Options& options);
void runCustomize(const Options& options);
void runGallery(const Options& options);
void runRibbon(const Options& options);

}  // namespace uibench

// The ribbon case: a ribbon of 8 groups holding 40 controls in a frame
// resized 1 pixel at a time from 1,200 down to 400 pixels and back; times
// one step (a new layout: reductions, collapses, placement) and a repeated
// width (the cached layout).
//
//   ribbon groups=8 controls=40 step_ms=MS cached_ms=MS
#include "BenchCase.h"

#include "toolkit/ribbon/bar/RibbonBar.h"

#include <cstdio>
#include <string>

namespace uibench {

namespace {

constexpr int kRibbonBenchGroups = 8;
constexpr int kRibbonBenchControls = 40;
constexpr int kRibbonBenchWide = 1200;
constexpr int kRibbonBenchNarrow = 400;

}  // namespace

void runRibbon(const Options& options) {
    VNT::CSTKRibbonBar bar;
    VNT::CSTKRibbonTab* tab = bar.AddTab(1, "&Home");
    bar.AddTab(2, "&View");
    for (int g = 0; g < kRibbonBenchGroups; ++g) {
        VNT::CSTKRibbonGroup* group = tab->AddGroup(10 + g, "Group " + std::to_string(g + 1));
        for (int c = 0; c < kRibbonBenchControls / kRibbonBenchGroups; ++c)
            group->Add(1000 + g * 10 + c, "Command " + std::to_string(c + 1));
    }
    for (int q = 0; q < 10; ++q)
        bar.AddToQuickAccess(VNT::CSTKRibbonControl(2000 + q, "Quick " + std::to_string(q + 1)));
    int width = kRibbonBenchWide;
    int step = -1;
    // One run walks the whole range down and back up, a pixel a step.
    const int steps = 2 * (kRibbonBenchWide - kRibbonBenchNarrow);
    const double walkMs = medianMs(
        options.runs, [] {},
        [&] {
            for (int i = 0; i < steps; ++i) {
                if (width <= kRibbonBenchNarrow)
                    step = 1;
                if (width >= kRibbonBenchWide)
                    step = -1;
                width += step;
                bar.CalcHeight(width);
            }
        });
    const double cachedMs = medianMs(
        options.runs, [] {},
        [&] {
            for (int i = 0; i < steps; ++i)
                bar.CalcHeight(width);
        });
    std::printf("ribbon groups=%d controls=%d step_ms=%.4f cached_ms=%.6f\n", kRibbonBenchGroups, kRibbonBenchControls,
                walkMs / steps, cachedMs / steps);
}

}  // namespace uibench

// The list view's cases of gdibench, on a headless screen made by the caller.
#pragma once

#include <functional>

// Runs each case through `run` (its name and the body to time):
//   "listview pagedown": 100,000 owner-data report rows from the top to the
//     bottom by PageDown, each page painted (target under 1000 ms);
//   "listview pagedown queued": the same with the presses queued at once, so
//     that the list paints when the queue empties (the list's own share);
//   "listview sort": 10,000 rows ordered by a callback comparing the texts
//     their item data point at (target under 100 ms);
//   "listview sortex": the same rows ordered by a callback that reads both
//     items' texts from the list by index.
void runListViewCases(const std::function<void(const char*, const std::function<void()>&)>& run);

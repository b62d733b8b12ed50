// A statistics item that shows one profiler over the profiler window: a
// count profiler as a rate, a code profiler as the share of time spent in
// its section, with the average time per entry and the entry rate when it
// counted entries.
#pragma once

#include "core/stats/StatsItem.h"

namespace VNT {
namespace Stats {

extern const char sProfilingItem[];

class ProfilingItem : public DescribedNonCreatable<ProfilingItem, Item, sProfilingItem> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    // Named after the profiler, which must outlive the item.
    explicit ProfilingItem(Profiling::Profiler& profiler);

    Profiling::Profiler& getProfiler() const { return profiler; }

    void update() override;

private:
    Profiling::Profiler& profiler;
};

}  // namespace Stats
}  // namespace VNT

#include "core/stats/ProfilingItem.h"

#include "core/profiling/Profiler.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/TextFormat.h"

namespace VNT {
namespace Stats {

const char sProfilingItem[] = "ProfilingItem";

void ProfilingItem::registerClass() {
    using namespace Reflection;
    classDescriptor();
    // The section time, the time covered and the entries over the last window
    // seconds (at least one completed bucket).
    function<ProfilingItem, Tuple(double)>(
        [](ProfilingItem* item, double window) {
            const Profiling::Profiler::Stats stats = item->getProfiler().getStats(window);
            Tuple times;
            times.values = {Value(stats.amount), Value(stats.time), Value(static_cast<int>(stats.entries))};
            return times;
        },
        "GetTimes", {{"window", Value(0.0)}}, 1);
}

ProfilingItem::ProfilingItem(Profiling::Profiler& profiler) : profiler(profiler) { setName(profiler.getName()); }

void ProfilingItem::update() {
    const Profiling::Profiler::Stats stats = profiler.getStats(Profiling::getProfilerWindow());
    if (stats.time == 0) {
        setValue(0, "?");
        return;
    }
    const double value = stats.amount / stats.time;
    if (dynamic_cast<const Profiling::CountProfiler*>(&profiler)) {
        formatValue(value, "%.3g/s", value);
    } else if (stats.entries == 0) {
        formatValue(value, "%.3g%%", value * 100);
    } else {
        // The average time per entry, the entries per second of section
        // time, and the share of the covered time spent in the section.
        formatValue(value, "%s, %.3gfps (%.3g%%)", formatTimeSpan(stats.amount / stats.entries).c_str(),
                    stats.entries / stats.amount, value * 100);
    }
}

}  // namespace Stats
}  // namespace VNT

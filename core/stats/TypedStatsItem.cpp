/*
 * Implements update for each supported source type: the stored getter is called once, and its
 * result goes to the base item as a number with matching text. The getter runs on the thread that
 * calls update, and an empty one throws std::bad_function_call there.
 */
#include "core/stats/TypedStatsItem.h"

#include "core/TextFormat.h"

#include <cstdio>

namespace VNT {
namespace Stats {

namespace _internal {

std::string stopwatchText(double smoothedDuration) {
    std::string text = formatTimeSpan(smoothedDuration);
    // A duration of zero gets no rate, which keeps the division below away from zero. A duration
    // of 0.02 adds " (50fps)".
    if (smoothedDuration > 0) {
        char rate[64];
        std::snprintf(rate, sizeof rate, " (%.3gfps)", 1 / smoothedDuration);
        text += rate;
    }
    return text;
}

}  // namespace _internal

template <>
void TypedStatsItem<double>::update() {
    const double value = getter();
    formatValue(value, "%.3g", value);
}

template <>
void TypedStatsItem<float>::update() {
    const float value = getter();
    formatValue(value, "%.3g", static_cast<double>(value));
}

template <>
void TypedStatsItem<int>::update() {
    const int value = getter();
    formatValue(value, "%d", value);
}

template <>
void TypedStatsItem<unsigned>::update() {
    const unsigned value = getter();
    formatValue(value, "%u", value);
}

template <>
void TypedStatsItem<bool>::update() {
    const bool value = getter();
    setValue(value ? 1 : 0, value ? "true" : "false");
}

template <>
void TypedStatsItem<V3D::Stopwatch>::update() {
    const V3D::Stopwatch stopwatch = getter();
    const double duration = stopwatch.smoothDuration();
    setValue(duration, _internal::stopwatchText(duration));
}

void TypedMemItem::update() { formatMemory(getter()); }

}  // namespace Stats
}  // namespace VNT

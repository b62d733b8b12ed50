// Statistics items bound to a source: each holds a getter that produces the
// current value and shows it on update. They keep the reflected class of a
// plain item, "StatsItem".
#pragma once

#include "core/stats/StatsItem.h"

#include "V3D/Stopwatch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace VNT {
namespace Stats {

// Defined for double and float ("%.3g"), int ("%d"), unsigned ("%u"), bool
// (1 or 0, "true" or "false") and V3D::Stopwatch (a copy of the stopwatch:
// its smoothed duration, with the frame rate when above 0).
template <class T>
class TypedStatsItem : public Item {
public:
    typedef std::function<T()> Getter;

    explicit TypedStatsItem(Getter getter) : getter(std::move(getter)) {}

    void update() override;

private:
    Getter getter;
};

template <>
void TypedStatsItem<double>::update();
template <>
void TypedStatsItem<float>::update();
template <>
void TypedStatsItem<int>::update();
template <>
void TypedStatsItem<unsigned>::update();
template <>
void TypedStatsItem<bool>::update();
template <>
void TypedStatsItem<V3D::Stopwatch>::update();

// A byte count, shown with its memory-size text.
class TypedMemItem : public Item {
public:
    typedef std::function<std::uint32_t()> Getter;

    explicit TypedMemItem(Getter getter) : getter(std::move(getter)) {}

    void update() override;

private:
    Getter getter;
};

namespace _internal {
// The text of a stopwatch whose smoothed duration is the argument: the
// duration text, followed by " (%.3gfps)" of its inverse when it is above 0.
std::string stopwatchText(double smoothedDuration);
}  // namespace _internal

}  // namespace Stats
}  // namespace VNT

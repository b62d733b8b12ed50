#include "core/profiling/Profiler.h"

#include "V3D/System.h"

#include <atomic>
#include <cmath>

namespace VNT {
namespace Profiling {

namespace {

std::atomic<double> bucketTimeSpan{0.01};
std::atomic<double> profilerWindow{3.0};
std::atomic<bool> slotAllocated{false};
// The innermost live scope of each thread.
thread_local CodeProfilerScope* currentScope = nullptr;

bool hasSlot() { return slotAllocated.load(std::memory_order_acquire); }

}  // namespace

double getBucketTimeSpan() { return bucketTimeSpan.load(std::memory_order_relaxed); }

void setBucketTimeSpan(double seconds) {
    // Written so that a NaN also becomes the minimum.
    bucketTimeSpan.store(seconds >= 0.001 ? seconds : 0.001, std::memory_order_relaxed);
}

double getProfilerWindow() { return profilerWindow.load(std::memory_order_relaxed); }

void setProfilerWindow(double seconds) {
    profilerWindow.store(seconds >= 0.001 ? seconds : 0.001, std::memory_order_relaxed);
}

void enable(bool enabled) {
    if (enabled)
        slotAllocated.store(true, std::memory_order_release);
}

Profiler::Profiler(const std::string& name)
    : bucketTimeSpan(Profiling::getBucketTimeSpan()), bucketStart(V3D::System::getTick()), name(name) {}

Profiler::~Profiler() { delete[] buckets.load(std::memory_order_acquire); }

Profiler::Bucket* Profiler::bucketsForAdding() {
    Bucket* ring = buckets.load(std::memory_order_acquire);
    if (ring)
        return ring;
    Bucket* made = new Bucket[bucketCount];
    if (buckets.compare_exchange_strong(ring, made, std::memory_order_acq_rel))
        return made;
    delete[] made;
    return ring;
}

void Profiler::add(double amount, std::int32_t entries, double now) {
    Bucket* const ring = bucketsForAdding();
    const double elapsed = now - bucketStart;
    if (elapsed >= bucketTimeSpan) {
        currentBucket = (currentBucket + 1) % bucketCount;
        Bucket& bucket = ring[currentBucket];
        bucket.time = elapsed;
        bucket.amount = amount;
        bucket.entries = entries;
    } else {
        Bucket& bucket = ring[currentBucket];
        bucket.time += elapsed;
        bucket.amount += amount;
        bucket.entries += entries;
    }
    bucketStart = now;
}

Profiler::Stats Profiler::getStats(double window) const {
    Stats stats;
    const Bucket* const ring = buckets.load(std::memory_order_acquire);
    // Without a ring nothing was recorded: every bucket reads zero.
    if (!hasSlot() || !ring)
        return stats;
    // Clamped as a double first: a huge or NaN quotient has no int value.
    double limit = std::floor(window / bucketTimeSpan);
    if (!(limit >= 1))
        limit = 1;
    if (limit > bucketCount - 2)
        limit = bucketCount - 2;
    const int n = static_cast<int>(limit);
    int index = currentBucket;
    for (int i = 0; i < n; ++i) {
        index = (index + bucketCount - 1) % bucketCount;
        const Bucket& bucket = ring[index];
        stats.time += bucket.time;
        stats.amount += bucket.amount;
        stats.entries += bucket.entries;
        if (stats.time >= window)
            break;
    }
    return stats;
}

CodeProfiler::CodeProfiler(const std::string& name) : Profiler(name) {}

CountProfiler::CountProfiler(const std::string& name) : Profiler(name) {}

void CountProfiler::update(std::uint32_t counter) {
    add(static_cast<double>(counter - lastCounter), 0, V3D::System::getTick());
    lastCounter = counter;
}

CodeProfilerScope::CodeProfilerScope(CodeProfiler& profiler, bool entry) : profiler(profiler), entry(entry) {
    if (!hasSlot())
        return;
    startTime = V3D::System::getTick();
    enclosing = currentScope;
    currentScope = this;
    registered = true;
}

CodeProfilerScope::~CodeProfilerScope() {
    if (!registered)
        return;
    currentScope = enclosing;
    const double now = V3D::System::getTick();
    const double time = now - startTime;
    profiler.add(time, entry ? 1 : 0, now);
    // The enclosing section did not run meanwhile, unless it is this
    // section's parent, which includes it. An enclosing scope of the same
    // profiler is moved too, so that recursion counts each moment once.
    if (enclosing && &enclosing->profiler != profiler.getParent())
        enclosing->startTime += time;
}

}  // namespace Profiling
}  // namespace VNT

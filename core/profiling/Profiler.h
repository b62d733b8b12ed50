// Named profilers. A code profiler accumulates the time spent inside a code
// section entered through a CodeProfilerScope; a count profiler follows the
// growth of a counter. Both keep a ring of short time buckets so that the
// last few seconds can be summed at any moment.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace VNT {
namespace Profiling {

// The bucket time span, in seconds, that each new profiler copies: the
// diagnostics setting "ProfilerBucketTimeSpan" (default 0.01). The setter
// stores the larger of the value and 0.001.
double getBucketTimeSpan();
void setBucketTimeSpan(double seconds);

// The window, in seconds, over which profiling items sum their profiler: the
// diagnostics setting "ProfilerWindow" (default 3.0). The setter stores the
// larger of the value and 0.001.
double getProfilerWindow();
void setProfilerWindow(double seconds);

// With true, allocates the thread-local slot of the code-profiler scopes,
// once for the process; false leaves things as they are. Until the slot
// exists, scopes record nothing and getStats answers zeros.
void enable(bool enabled);

class Profiler {
public:
    static const int bucketCount = 2048;

    struct Bucket {
        double time = 0;    // seconds covered by the bucket
        double amount = 0;  // seconds spent in the section, or counter growth
        std::int32_t entries = 0;
    };

    // Sums over a window: amount (section time or counter growth), the time
    // covered and the number of entries.
    struct Stats {
        double amount = 0;
        double time = 0;
        std::int32_t entries = 0;
    };

    explicit Profiler(const std::string& name);
    virtual ~Profiler();
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    // Sums the most recent completed buckets (the current one is still
    // filling) back until they cover the window, reading at least one and at
    // most bucketCount - 2 buckets.
    Stats getStats(double window) const;

    // Adds a sample at time now (seconds of V3D::System::getTick): a new
    // bucket begins when at least one bucket time span has passed since the
    // current bucket was last extended, covering that whole time.
    void add(double amount, std::int32_t entries, double now);

    const std::string& getName() const { return name; }
    double getBucketTimeSpan() const { return bucketTimeSpan; }

private:
    Bucket* bucketsForAdding();

    double bucketTimeSpan;
    int currentBucket = 0;
    // The ring of bucketCount buckets (48 KiB), made by the first sample: a
    // world makes many profilers that never record (the stages of a physics
    // world without profiling on), and until then every bucket reads zero.
    std::atomic<Bucket*> buckets{nullptr};
    double bucketStart;
    std::string name;
};

class CodeProfiler : public Profiler {
public:
    explicit CodeProfiler(const std::string& name);

    // The profiler whose section contains this one's: a scope of this
    // profiler inside a scope of the parent is counted in both.
    CodeProfiler* getParent() const { return parent; }
    void setParent(CodeProfiler* profiler) { parent = profiler; }

private:
    CodeProfiler* parent = nullptr;
};

class CountProfiler : public Profiler {
public:
    explicit CountProfiler(const std::string& name);

    // Adds the growth of the counter since the last update (modulo 2^32).
    void update(std::uint32_t counter);

private:
    std::uint32_t lastCounter = 0;
};

// Times its own lifetime into a code profiler on the calling thread. A
// section nested in another profiler's section is not counted again in the
// enclosing one, unless the enclosing profiler is the nested one's parent.
class CodeProfilerScope {
public:
    explicit CodeProfilerScope(CodeProfiler& profiler, bool entry = true);
    ~CodeProfilerScope();
    CodeProfilerScope(const CodeProfilerScope&) = delete;
    CodeProfilerScope& operator=(const CodeProfilerScope&) = delete;

private:
    CodeProfiler& profiler;
    CodeProfilerScope* enclosing = nullptr;
    bool entry;
    double startTime = 0;
    bool registered = false;  // began as the thread's current scope
};

}  // namespace Profiling
}  // namespace VNT

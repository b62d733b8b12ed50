// The frame loop's quality control: the run loop's slack, sampled by the
// window's 200 ms timer, moves the view's shading quality and mesh detail
// within the render settings' bounds.
#pragma once

namespace VNT {

// The render settings' quality bounds (0..100, each minimum at or below its
// maximum) and whether a finished frame may wait for the next paint.
struct FrameQualitySettings {
    float minShadingQuality = 100.0f;
    float maxShadingQuality = 100.0f;
    float minMeshDetail = 100.0f;
    float maxMeshDetail = 100.0f;
    bool delaySwapBuffer = true;
};

struct Quality {
    float shading;
    float detail;
};

// The slack of the run loop that no adaptive step has taken yet. The run
// thread writes, the user interface thread reads; one lock for the whole
// process guards every window's value.
class FrameTimeError {
public:
    // No sample.
    static constexpr double kNone = 666.0;
    void store(double seconds);
    // The sample stored since the last take, or kNone.
    double take();

private:
    double value = kNone;
};

// One adaptive step: late by more than 10 ms drops a fifth, more than 2 ms
// to spare grows 5 % plus one; then clamped into the bounds.
Quality adaptQuality(Quality current, double errorSeconds, const FrameQualitySettings& settings);

}  // namespace VNT

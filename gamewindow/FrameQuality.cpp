/*
 * Hands the latest slack from one thread to another under a lock, each sample taken once, and
 * turns slack into a bounded quality step.
 */
#include "gamewindow/FrameQuality.h"

#include <algorithm>
#include <mutex>

namespace VNT {

namespace {
std::mutex errorMutex;
}  // namespace

void FrameTimeError::store(double seconds) {
    std::lock_guard<std::mutex> lock(errorMutex);
    value = seconds;
}

double FrameTimeError::take() {
    std::lock_guard<std::mutex> lock(errorMutex);
    const double taken = value;
    value = kNone;
    return taken;
}

Quality adaptQuality(Quality q, double e, const FrameQualitySettings& s) {
    if (e < -0.01) {
        q.shading *= 0.8f;
        q.detail *= 0.8f;
    } else if (e > 0.002) {
        // The added one lets quality climb from zero: 0 becomes 1, and 50 becomes 53.5.
        q.shading = q.shading * 1.05f + 1.0f;
        q.detail = q.detail * 1.05f + 1.0f;
    }
    q.shading = std::max(std::min(q.shading, s.maxShadingQuality), s.minShadingQuality);
    q.detail = std::max(std::min(q.detail, s.maxMeshDetail), s.minMeshDetail);
    return q;
}

}  // namespace VNT

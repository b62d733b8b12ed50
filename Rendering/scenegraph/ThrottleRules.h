// The world entity's arithmetic, free of the library: how many visible
// sub-entities stay drawn when frames get slow, which priorities may cast
// shadows, and how many shadow casters are kept. Process-wide switches the
// game window sets: the throttle and the shadow-caster level.
#pragma once

#include <cstdint>
#include <vector>

namespace Ogre {

struct ThrottleSettings {
    // Frames are throttled at all (the render settings' frame-rate mode).
    static bool throttleEnabled;
    // 0 only priority 1 casts shadows, 1 priority 0.5 and up, 2 all.
    static std::int32_t shadowCasterLevel;
    // Frame times (ms) where slowing down starts and where it is fullest.
    static constexpr float fastFrame = 50;
    static constexpr float slowFrame = 100;
};

struct ThrottleInput {
    // Statistics entries pushed so far; with 30 or fewer nothing is cut.
    std::int32_t pushed = 0;
    // The latest entry: frame time (ms), visible and drawn counts.
    float latestTime = -1, latestVisible = -1, latestDrawn = -1;
    // Median frame time of the last 20 entries.
    float median = -1;
    std::int32_t visible = 0;
    std::int32_t total = 0;
    float percentage = 20;
    std::int32_t minimumDrawn = 888;
};

// The number of visible sub-entities kept drawn (at most input.visible).
std::int32_t throttleDrawCount(const ThrottleInput& input);

// Whether a sub-entity of this priority may cast at the level.
bool casterPriorityAllowed(float priority, std::int32_t level);

// The number of casters kept when their sorted keys are given (ascending)
// and the latest frame drew `drawn` of `visible`; the whole list when no
// limit applies.
std::size_t casterLimit(const std::vector<float>& sortedKeys, float visible, float drawn);

}  // namespace Ogre

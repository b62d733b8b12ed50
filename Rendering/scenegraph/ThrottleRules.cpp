/*
 * Decides how many objects and shadow casters to draw, from recent frame times and counts. The
 * functions keep no state of their own; throttleDrawCount also reads the shared ThrottleSettings.
 */
#include "Rendering/scenegraph/ThrottleRules.h"

#include <algorithm>
#include <cmath>

namespace Ogre {

bool ThrottleSettings::throttleEnabled = true;
std::int32_t ThrottleSettings::shadowCasterLevel = 2;

namespace {

std::int32_t trunc32(double v) {
    // Written so that NaN fails the test and gives 0; large positive values saturate and large
    // negative ones give 0.
    if (!(v > -2147483648.0 && v < 2147483647.0))
        return v > 0 ? 2147483647 : 0;
    return std::int32_t(v);
}

}  // namespace

std::int32_t throttleDrawCount(const ThrottleInput& in) {
    const std::int32_t v = in.visible;
    if (in.pushed <= 30)
        return v;
    const double f0 = in.latestTime, f1 = in.latestVisible, f2 = in.latestDrawn, g = in.median;
    const double change = std::fabs((g - f0) / g);
    std::int32_t d = v;
    // True for a jump of over 20 percent from the median and also for NaN, so an unsteady time
    // never reaches the tuning below.
    if (!(change <= 0.2)) {
        d = f1 > f2 ? std::min<std::int32_t>(v, trunc32(f2)) : v;
    } else if (g <= ThrottleSettings::fastFrame) {
        if (f1 > f2) {
            d = trunc32(f2);
            const std::int32_t o = trunc32(std::min((ThrottleSettings::fastFrame - g) / g, 1.2) * double(d));
            // Growth counts only from 40 up: d = 300 at the 1.2 cap gives 360 and is taken, d =
            // 100 gives 120 and is not.
            if (o >= d + 40)
                d = o;
            d = std::min(d, v);
        } else {
            d = v;
        }
    } else {
        const double k = double(in.percentage) * 0.01;
        if (g > ThrottleSettings::slowFrame) {
            d = trunc32(k * f2);
        } else {
            const double pi = 3.14159265358979323846;
            // Eases the factor from 1 at fastFrame to k at slowFrame, meeting the branch above.
            // With k = 0.5, a third of the way gives s = 0.5 and a factor of 0.75.
            const double s = std::sin((g - ThrottleSettings::fastFrame) * (pi / 2) /
                                      (ThrottleSettings::slowFrame - ThrottleSettings::fastFrame));
            d = trunc32((1 - s * (1 - k)) * f2);
        }
        if (double(in.total) * k > double(d))
            d = trunc32(double(in.total) * k);
        // Changes under 40 are dropped, keeping the last count steady.
        if (std::fabs(f2 - double(d)) < 40)
            d = trunc32(f2);
        if (d < in.minimumDrawn)
            d = in.minimumDrawn;
        d = std::min(d, v);
    }
    return std::max(d, 0);
}

bool casterPriorityAllowed(float priority, std::int32_t level) {
    if (level <= 0)
        return priority >= 1.0f;
    if (level == 1)
        return priority >= 0.5f;
    return true;
}

std::size_t casterLimit(const std::vector<float>& sortedKeys, float visible, float drawn) {
    const std::size_t m = sortedKeys.size();
    const double f1 = visible, f2 = drawn;
    const double ratio = f2 / f1;
    std::int32_t target = trunc32(double(m) * ratio);
    if (!((ratio < 1 || 2 * f2 < target) && f2 + double(m) > 1000))
        return m;
    std::int32_t k = 0;
    // Counts the leading keys of 1 or more, so it relies on the sort placing them first.
    while (std::size_t(k) < m && sortedKeys[std::size_t(k)] >= 1)
        ++k;
    target = std::max(target, k);
    std::int32_t count = std::min(2 * trunc32(f2), target);
    // Tops up to 1000 casters and drawn objects together, before the cap at m.
    if (double(count) + f2 < 1000)
        count = trunc32(1000 - f2);
    return std::min<std::size_t>(m, std::size_t(std::max(count, 0)));
}

}  // namespace Ogre

/*
 * Turns FMOD result codes into warnings or exceptions and prepares vectors for FMOD: checkFmod
 * prints and throws on any error, while warnFmod only prints, and only when sound warnings are
 * switched on in the debug settings.
 */
#include "world/sound/FmodCheck.h"

#include "core/settings/DebugSettings.h"
#include "core/StandardOut.h"
#include "platform/sound/ErrorString.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace VNT {
namespace Soundscape {

namespace {

std::string resultText(FMOD_RESULT result) {
    char text[256];
    std::snprintf(text, sizeof text, "The sound system reported error %d: %s", result, FMOD_ErrorString(result));
    return text;
}

bool convert(float in, float& out) {
    const float v = std::fpclassify(in) == FP_SUBNORMAL ? 0.0f : in;
    if (!std::isfinite(v))
        return false;
    // 7200 becomes 5000 and -7200 becomes -5000; NaN and the infinities were refused above, so the
    // clamp does not hide them.
    out = v < -5000.0f ? -5000.0f : v > 5000.0f ? 5000.0f : v;
    return true;
}

}  // namespace

void checkFmod(FMOD_RESULT result) {
    if (result == FMOD_OK)
        return;
    const std::string text = resultText(result);
    StandardOut::singleton()->print(MessageType::Warning, "%s", text.c_str());
    throw std::runtime_error(text);
}

void warnFmod(FMOD_RESULT result) {
    if (result == FMOD_OK || !DebugSettings::singleton()->getSoundWarnings())
        return;
    StandardOut::singleton()->print(MessageType::Warning, "%s", resultText(result).c_str());
}

bool toFmodVector(const V3D::Vector3& v, FMOD_VECTOR& out) {
    // Filled separately so that out stays untouched when a later component is refused.
    FMOD_VECTOR r;
    if (!convert(v.x, r.x) || !convert(v.y, r.y) || !convert(v.z, r.z))
        return false;
    out = r;
    return true;
}

}  // namespace Soundscape
}  // namespace VNT

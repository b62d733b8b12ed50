/*
 * Turns quality and detail numbers into drawing switches and a trimmed copy of the scene's
 * lighting. One configure() asks GL for its light limit and hands it to the other, which does the
 * work. That one splits the lights between a shadow pass and ordinary slots, using strength() to
 * decide which stay.
 */
#include "GLV3D/SceneRenderOptions.h"

#include "GLV3D/GLFunctions.h"

#include <GL/gl.h>

#include <algorithm>
#include <limits>

namespace V3D {

SceneRenderOptions::SceneRenderOptions() : depthLimit(-std::numeric_limits<float>::infinity()) {}

// Average colour scaled by 1.2 - w. A white light scores about 1.2 with w = 0 and 0.2 with w = 1,
// so directional lights outrank equally bright point lights.
float SceneRenderOptions::strength(const GLight& light) {
    return (light.color.r + light.color.g + light.color.b) * 0.33333334f * (1.2f - light.position.w);
}

// Strongest first. The stable sort keeps equally strong lights in their given order.
void SceneRenderOptions::sortByStrength(std::vector<GLight>& lights) {
    std::stable_sort(lights.begin(), lights.end(),
                     [](const GLight& a, const GLight& b) { return strength(a) > strength(b); });
}

LightingRef SceneRenderOptions::configure(float quality, float detail, bool wantShadows, float unused,
                                          const LightingRef& source, const LightingParameters& sourceParameters,
                                          LightingParameters& destinationParameters) {
    int maxLights = 0;
    GLFunctions::current().glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    return configure(quality, detail, wantShadows, unused, source, sourceParameters, destinationParameters,
                     int(maxLights));
}

LightingRef SceneRenderOptions::configure(float quality, float detail, bool wantShadows, float,
                                          const LightingRef& source, const LightingParameters& sourceParameters,
                                          LightingParameters& destinationParameters, int maxLights) {
    const int shadowed = int(source->shadowedLightArray.size());
    const int ordinary = int(source->lightArray.size());
    int s = std::min(shadowed, maxShadowedLights);
    int n = std::max(std::min(ordinary, maxLights - reservedLights), 0);

    *this = SceneRenderOptions();
    // A copy is sorted and cut, so the caller's lighting keeps its lights.
    LightingRef result = std::make_shared<Lighting>(*source);

    drawSky = quality >= 10.0f;
    // A detail of 50 gives fraction 0.5 and bias 0; 100 gives 1 and 1.
    detailFraction = detail * 0.01f;
    highQuality = quality >= 30.0f;
    detailBias = detail * 0.02f - 1.0f;

    if (wantShadows && s > 0) {
        useShadows = true;
        s = 1;
        if (n == 0)
            additiveLightPasses = false;
    } else {
        // Only the shadow passes draw the shadow-casting lights: without
        // them every such light (the sun among them) joins the ordinary
        // lights and competes for their slots, or it would not light at all.
        s = 0;
        n = std::max(std::min(ordinary + shadowed, maxLights - reservedLights), 0);
    }

    // Sorting comes first so that the one light kept for shadows is the strongest; the others move
    // to the ordinary list.
    sortByStrength(result->shadowedLightArray);
    result->lightArray.insert(result->lightArray.end(), result->shadowedLightArray.begin() + s,
                              result->shadowedLightArray.end());
    result->shadowedLightArray.resize(std::size_t(s));

    // The moved lights must be ranked with the rest before the cut, which drops from the weak end.
    sortByStrength(result->lightArray);
    if (int(result->lightArray.size()) > n)
        result->lightArray.resize(std::size_t(n));

    lightsInFirstPass = !useShadows;
    destinationParameters = sourceParameters;
    return result;
}

}  // namespace V3D

// The drawing options a render scene derives from its quality and detail
// settings, and the lights a frame may use: lights ranked by strength, at
// most one casting stencil shadows, the ordinary ones cut to what the
// driver can enable besides the three it keeps for other uses.
#pragma once

#include "GLV3D/Lighting.h"
#include "world/lighting/LightingParameters.h"

namespace V3D {

class SceneRenderOptions {
public:
    // Lights the driver reserves beyond the ordinary lights of a frame.
    static constexpr int reservedLights = 3;
    // Most lights that may keep casting shadows before the cut.
    static constexpr int maxShadowedLights = 8;

    bool useShadows = false;
    bool additiveLightPasses = true;
    // Always the negation of useShadows.
    bool lightsInFirstPass = false;
    bool drawSky = false;
    // Quality of at least 30.
    bool highQuality = false;
    float depthLimit;
    float detailFraction = 1.0f;
    // detail / 50 - 1: -1 .. 1 for detail 0 .. 100.
    float detailBias = 0.0f;

    SceneRenderOptions();

    // Resets the options from quality and detail (percentages) and returns
    // the frame's lighting made from `source`; the destination parameters
    // become a copy of the source parameters. `maxLights` is the driver's
    // number of lights; the overload without it asks the current context.
    LightingRef configure(float quality, float detail, bool wantShadows, float unused, const LightingRef& source,
                          const LightingParameters& sourceParameters, LightingParameters& destinationParameters,
                          int maxLights);
    LightingRef configure(float quality, float detail, bool wantShadows, float unused, const LightingRef& source,
                          const LightingParameters& sourceParameters, LightingParameters& destinationParameters);

    // The sort key: mean colour times 1.2 for a directional light and 0.2
    // for a positional one.
    static float strength(const GLight& light);
    // Stable, strongest first.
    static void sortByStrength(std::vector<GLight>& lights);
};

}  // namespace V3D

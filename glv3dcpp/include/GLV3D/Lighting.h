// The lights of a render scene for one frame: ambient colours, an
// environment map, the ordinary lights and the lights that cast stencil
// shadows. A plain record held through shared pointers; a copy shares the
// environment map.
#pragma once

#include "GLV3D/Texture.h"
#include "V3D/Color3.h"
#include "V3D/GLight.h"

#include <memory>
#include <vector>

namespace V3D {

class Lighting;
typedef std::shared_ptr<Lighting> LightingRef;

class Lighting {
public:
    static LightingRef create() { return std::make_shared<Lighting>(); }

    Color3 color = Color3(1, 1, 1);
    Color3 ambientTop = Color3(0, 0, 0);
    Color3 ambientBottom = Color3(0, 0, 0);
    TextureRef environmentMap;
    Color3 environmentMapColor = Color3(1, 1, 1);
    std::vector<GLight> lightArray;
    std::vector<GLight> shadowedLightArray;
};

}  // namespace V3D

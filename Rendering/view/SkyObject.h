// The OpenGL sky object of a sky box: the Sky's six images, the default
// sky's images by name pattern, or for a plain box a sky without images.
#pragma once

#include "world/lighting/SkyBox.h"

#include "GLV3D/Sky.h"

namespace VNT::ViewNew {

// Texture errors (an image that cannot be loaded) propagate.
V3D::SkyRef createSkyObject(V3D::RenderDevice* device, const SkyBox& box);

}  // namespace VNT::ViewNew

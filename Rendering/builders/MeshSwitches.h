// Process-wide switches that the game window sets and the mesh builders
// read: whether stencil shadows are in use, whether the window draws
// through the OpenGL view and the scale at which part textures load.
#pragma once

namespace VNT::ViewNew {

bool stencilShadowsEnabled();
void setStencilShadowsEnabled(bool on);
bool openGLPathActive();
void setOpenGLPathActive(bool on);
// 1 at start; views made afterwards load content-cache textures at this
// scale.
float partTextureScale();
void setPartTextureScale(float scale);

}  // namespace VNT::ViewNew

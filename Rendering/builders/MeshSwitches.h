// Process-wide switches that the game window sets and the mesh builders
// read: whether stencil shadows are in use and whether the window draws
// through the OpenGL view.
#pragma once

namespace VNT::ViewNew {

bool stencilShadowsEnabled();
void setStencilShadowsEnabled(bool on);
bool openGLPathActive();
void setOpenGLPathActive(bool on);

}  // namespace VNT::ViewNew

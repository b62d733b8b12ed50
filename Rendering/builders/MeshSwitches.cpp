/*
 * Keeps three independent process-wide settings in atomics, so one thread may set them while
 * others read; a setter only stores its value and rebuilds nothing.
 */
#include "Rendering/builders/MeshSwitches.h"

#include <atomic>

namespace VNT::ViewNew {
namespace {

std::atomic<bool> shadows{false};
std::atomic<bool> openGLPath{false};
std::atomic<float> textureScale{1.0f};

}  // namespace

bool stencilShadowsEnabled() { return shadows; }
void setStencilShadowsEnabled(bool on) { shadows = on; }
bool openGLPathActive() { return openGLPath; }
void setOpenGLPathActive(bool on) { openGLPath = on; }
float partTextureScale() { return textureScale; }
void setPartTextureScale(float scale) { textureScale = scale; }

}  // namespace VNT::ViewNew

#include "Rendering/builders/MeshSwitches.h"

#include <atomic>

namespace VNT::ViewNew {
namespace {

std::atomic<bool> shadows{false};
std::atomic<bool> openGLPath{false};

}  // namespace

bool stencilShadowsEnabled() { return shadows; }
void setStencilShadowsEnabled(bool on) { shadows = on; }
bool openGLPathActive() { return openGLPath; }
void setOpenGLPathActive(bool on) { openGLPath = on; }

}  // namespace VNT::ViewNew

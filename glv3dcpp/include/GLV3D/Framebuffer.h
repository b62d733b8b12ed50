// An off-screen draw target as the render device sees it: its OpenGL
// framebuffer name and size. Nothing in the program binds one yet; the
// device's state keeps a reference so that push and pop restore the target.
#pragma once

#include <memory>

namespace V3D {

struct Framebuffer {
    unsigned int glName = 0;
    int width = 0;
    int height = 0;
};

typedef std::shared_ptr<Framebuffer> FramebufferRef;

}  // namespace V3D

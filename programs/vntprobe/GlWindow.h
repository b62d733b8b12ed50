#pragma once
// The GL window of vntprobe's OpenGL families: a window on the X display
// whose client area is a GL island (multisampling off), its context made
// current, as the game window does.

#include "GLV3D/Win32Window.h"

#include <memory>

namespace VNT::Probe {

// The X11 screen for the command's life.
struct X11Session {
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;
    bool ok;
};

// Throws std::runtime_error when no context can be made.
std::unique_ptr<V3D::Win32Window> openGLWindow(int width, int height);

}  // namespace VNT::Probe

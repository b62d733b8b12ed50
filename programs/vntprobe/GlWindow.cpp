/*
 * Installs the x11 backend for a session's life and opens single-sample GL windows, made current
 * with the viewport covering the requested size.
 */
#include "GlWindow.h"

#include "platform/uitest/Screen.h"
#include "platform/window/BackendBootstrap.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

namespace VNT::Probe {

X11Session::X11Session() : ok(win::installBackend("x11") != nullptr) {}

X11Session::~X11Session() {
    // The share window goes first, while the backend it was made under is still installed.
    V3D::Win32Window::destroyShareWindow();
    if (ok)
        win::uninstallBackend();
}

std::unique_ptr<V3D::Win32Window> openGLWindow(int width, int height) {
    V3D::GWindow::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.multisamples = 1;
    auto window = std::make_unique<V3D::Win32Window>(settings);
    uitest::Screen::pump();
    window->makeCurrent();
    glViewport(0, 0, width, height);
    return window;
}

}  // namespace VNT::Probe

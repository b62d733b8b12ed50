// vntprobe gl-caps [--log FILE]
// vntprobe texture FILE --draw WxH --probe X,Y
//
// Both open a window on the X display whose client area is a GL island
// (multisampling off) and make its context current, as the game window does.
// gl-caps prints the driver facts; texture draws the file over the whole
// window and prints the colour at one pixel (x right, y down), read from the
// back buffer before the swap.
#include "GlCommands.h"

#include "GlWindow.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/Texture.h"
#include "GLV3D/VideoMemory.h"
#include "GLV3D/Win32Window.h"
#include "V3D/GImage.h"
#include "V3D/Log.h"
#include "platform/window/Windows.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace VNT::Probe {

int runGlCaps(const std::vector<std::string>& args) {
    std::unique_ptr<V3D::Log> log;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--log" && i + 1 < args.size()) {
            // The first log made is the common one, where the facts go.
            log = std::make_unique<V3D::Log>(args[++i]);
        } else {
            std::cerr << "usage: vntprobe gl-caps [--log FILE]\n";
            return 2;
        }
    }
    X11Session session;
    if (!session.ok) {
        std::cerr << "vntprobe gl-caps: no X display\n";
        return 1;
    }
    try {
        const auto window = openGLWindow(320, 240);
        using V3D::GLCaps;
        const std::int64_t memory = VNT::queryVideoMemory();
        V3D::Log* common = V3D::Log::common();
        char text[512];
        std::snprintf(text, sizeof text,
                      "vendor: %s\nrenderer: %s\nversion: %s\ndriver version: %s\nvideo memory: %lld (%s)\n"
                      "bugs %d %d %d %d\n",
                      GLCaps::vendor().c_str(), GLCaps::renderer().c_str(), GLCaps::glVersion().c_str(),
                      GLCaps::driverVersion().c_str(), static_cast<long long>(memory),
                      VNT::videoMemorySourceName(VNT::videoMemorySource()), GLCaps::hasBugNormalMapTexGen() ? 1 : 0,
                      GLCaps::hasBugRedBlueMipmapSwap() ? 1 : 0, GLCaps::hasBugMipmapGeneration() ? 1 : 0,
                      GLCaps::hasBugSlowVBO() ? 1 : 0);
        std::cout << text;
        common->print(text);
    } catch (const std::exception& e) {
        std::cerr << "vntprobe gl-caps: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

int runTexture(const std::vector<std::string>& args) {
    std::string file;
    int width = 0, height = 0, px = -1, py = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--draw" && i + 1 < args.size()) {
            std::sscanf(args[++i].c_str(), "%dx%d", &width, &height);
        } else if (args[i] == "--probe" && i + 1 < args.size()) {
            std::sscanf(args[++i].c_str(), "%d,%d", &px, &py);
        } else if (file.empty()) {
            file = args[i];
        } else {
            file.clear();
            break;
        }
    }
    if (file.empty() || width < 1 || height < 1 || width > 4096 || height > 4096 || px < 0 || py < 0 || px >= width ||
        py >= height) {
        std::cerr << "usage: vntprobe texture FILE --draw WxH --probe X,Y (inside the drawing)\n";
        return 2;
    }
    X11Session session;
    if (!session.ok) {
        std::cerr << "vntprobe texture: no X display\n";
        return 1;
    }
    try {
        const auto window = openGLWindow(width, height);
        const V3D::TextureRef texture = V3D::Texture::loadFromFile(file, nullptr, V3D::Texture::Clamp,
                                                                   V3D::Texture::Nearest, V3D::Texture::Dimension2D);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture->getOpenGLID());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glColor3f(1, 1, 1);
        // The image's first row at the top of the window.
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1);
        glVertex2f(0, 0);
        glTexCoord2f(1, 1);
        glVertex2f(1, 0);
        glTexCoord2f(1, 0);
        glVertex2f(1, 1);
        glTexCoord2f(0, 0);
        glVertex2f(0, 1);
        glEnd();
        glFinish();
        GLubyte pixel[4] = {};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(px, height - 1 - py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        window->swapGLBuffers();
        std::cout << "probe " << px << "," << py << " = " << int(pixel[0]) << " " << int(pixel[1]) << " "
                  << int(pixel[2]) << "\n";
    } catch (const V3D::GImage::Error& e) {
        std::cerr << "vntprobe texture: " << e.filename << ": " << e.reason << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "vntprobe texture: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace VNT::Probe

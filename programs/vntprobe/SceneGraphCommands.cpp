// vntprobe scenegraph [--log FILE] [--frames N] [--size WxH] [--sky SECONDS]
//                     [--text "..."] --out PNG
//
// Opens a game window (a top-level whose client area is a native island) on
// the X display, starts the scene-graph engine in it, draws N frames of the
// sky at the time of day (seconds since midnight), a few 2D rectangles and
// the text in the shipped font, writes the window's pixels as a PNG (through
// a temporary file), shuts the engine down and reports whether the engine's
// window is a child of the game window.
#include "SceneGraphCommands.h"
#include "ProbeContent.h"

#include "platform/uitest/GameWindow.h"
#include "GlWindow.h"
#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "platform/diagnostics/RgbPng.h"
#include "platform/uitest/Screen.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/x11/X11Backend.h"
#include "world/lighting/LightingParameters.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace VNT::Probe {

const char* const kSceneGraphUsage =
    "scenegraph [--log FILE] [--frames N] [--size WxH] [--sky SECONDS] [--text \"...\"] --out PNG";

namespace {

// The X children of a window.
std::vector<unsigned long> childrenOf(unsigned long window) {
    std::vector<unsigned long> out;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return out;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        out.assign(children, children + count);
        XFree(children);
    }
    XCloseDisplay(display);
    return out;
}

Ogre::SkyLighting skyAt(double seconds) {
    V3D::LightingParameters p;
    p.setTime(seconds);
    return Ogre::skyLightingOf(p);
}

}  // namespace

int runSceneGraph(const std::vector<std::string>& args) {
    std::string log = "ogre.log", out, text = "Vantor";
    int frames = 3, width = 640, height = 480;
    double sky = 14 * 3600.0;
    bool ok = true;
    for (std::size_t i = 0; i < args.size() && ok; ++i) {
        const bool more = i + 1 < args.size();
        if (args[i] == "--log" && more)
            log = args[++i];
        else if (args[i] == "--frames" && more)
            ok = std::sscanf(args[++i].c_str(), "%d", &frames) == 1;
        else if (args[i] == "--size" && more)
            ok = std::sscanf(args[++i].c_str(), "%dx%d", &width, &height) == 2;
        else if (args[i] == "--sky" && more)
            ok = std::sscanf(args[++i].c_str(), "%lf", &sky) == 1;
        else if (args[i] == "--text" && more)
            text = args[++i];
        else if (args[i] == "--out" && more)
            out = args[++i];
        else
            ok = false;
    }
    if (!ok || out.empty() || frames < 1 || frames > 1000 || width < 16 || height < 16 || width > 4096 ||
        height > 4096) {
        std::cerr << "usage: vntprobe " << kSceneGraphUsage << "\n";
        return 2;
    }
    X11Session session;
    if (!session.ok) {
        std::cerr << "vntprobe scenegraph: no X display\n";
        return 1;
    }
    try {
        uitest::GameWindow game(width, height);
        const unsigned long gameX = win::x11IslandWindow(game.island);
        std::vector<std::uint8_t> rgb;
        int w = 0, h = 0;
        bool child = false;
        {
            Ogre::VisualEngine engine;
            Ogre::VisualEngine::Settings settings;
            settings.renderSystem = 1;
            settings.windowHandle = gameX;
            settings.width = width;
            settings.height = height;
            settings.logFileName = log;
            engine.init(settings);
            Ogre::enableSky(engine, contentFolder() + "/sky/");
            Ogre::updateSky(engine, skyAt(sky));
            const std::shared_ptr<Ogre::VntFont> font = Ogre::loadFont(contentFolder() + "/fonts/comics.fnt");
            for (int f = 0; f < frames; ++f) {
                Ogre::addRect(engine, 4, 10, 10, 110, 60, V3D::Color4(0.9f, 0.2f, 0.2f, 1));
                Ogre::addRect(engine, 4, 120, 10, 220, 60, V3D::Color4(0.2f, 0.9f, 0.2f, 0.6f));
                Ogre::addRect(engine, 4, 230, 10, 330, 60, V3D::Color4(0.2f, 0.2f, 0.9f, 1));
                Ogre::addRect(engine, 2, 5, 5, 335, 65, V3D::Color4(1, 1, 1, 1));
                if (font)
                    Ogre::drawText(engine, *font, text, 20, 80, 24, V3D::Color4(1, 1, 0, 1), V3D::Color4(0, 0, 0, 1));
                Ogre::renderFrame();
                uitest::Screen::pump();
            }
            rgb = Ogre::readPixels(engine, &w, &h);
            // The game window has no X child of its own.
            child = !childrenOf(gameX).empty();
        }
        std::string error;
        if (!diag::writeRgbPng(out, w, h, rgb.data(), &error)) {
            std::cerr << "vntprobe scenegraph: " << error << "\n";
            return 1;
        }
        std::cout << "engine window child of game window: " << (child ? "yes" : "no") << "\n";
    } catch (const std::exception& e) {
        std::cerr << "vntprobe scenegraph: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace VNT::Probe

#include "Rendering/settings/RenderMetrics.h"

#include "core/TextFormat.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/VideoMemory.h"
#include "platform/gl/Wgl.h"

#include <cstdio>

namespace {

// At least 30 frames before the frame-rate manager's figures mean anything.
constexpr std::size_t framesBeforeFigures = 30;

// Truncated toward zero; figures out of the int range saturate and a
// figure that is not a number counts as 0, rather than being undefined.
int truncated(double x) {
    if (!(x == x))
        return 0;
    if (x >= 2147483647.0)
        return 2147483647;
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(x);
}

std::string frameTimeText(double milliseconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1fms (%.1ffps)", milliseconds,
                  milliseconds < 1 ? 1000.0 : 1000.0 / milliseconds);
    return text;
}

std::string frameRateManagerText(const RenderMetricsState& s) {
    if (!s.hasEngine)
        return "N/A";
    if (!s.frameRateManagerEnabled)
        return "Off";
    if (s.frameEntries < framesBeforeFigures)
        return "Pending";
    const int v = truncated(s.newestV);
    const int r = truncated(s.newestR);
    const int percent = v <= 0 ? 0 : truncated((1.0 - static_cast<double>(r) / v) * 100);
    char text[96];
    std::snprintf(text, sizeof text, "On  %2d%% r=%d v=%d w=%d", percent, r, v, s.subEntities);
    return text;
}

// The renderer that draws: the scene-graph engine (over OpenGL) where the
// window has one, whichever mode chose it, else the OpenGL view. The
// driver's own strings have rows of their own ("renderer", "driver"), so
// that no row runs under the panel beside it.
std::string rendererText(const RenderMetricsState& s) {
    if (!s.hasEngine && s.mode == CRenderSettings::GraphicsMode::NoGraphics)
        return "No Graphics";
    return s.hasEngine ? "Scene graph engine (OpenGL)" : "OpenGL";
}

std::string videoMemoryText(const RenderMetricsState& s) {
    if (s.videoMemory <= 0)
        return "unknown";
    const std::string size = VNT::formatMemorySize64(static_cast<std::uint64_t>(s.videoMemory));
    return s.driver.systemMemory ? size + " (system memory)" : size;
}

std::string orUnknown(const std::string& text) { return text.empty() ? "unknown" : text; }

}  // namespace

RenderDriverFacts RenderDriverFacts::current() {
    RenderDriverFacts facts;
    if (V3D::GLCaps::loaded()) {
        facts.renderer = V3D::GLCaps::renderer();
        facts.driver = V3D::GLCaps::driverVersion();
    } else {
        // The scene graph's engine keeps its GL context to itself: without
        // the OpenGL view's facts, the display's renderer answers for the
        // screen both draw on (read once); without that, nothing is known.
        static const RenderDriverFacts display = [] {
            RenderDriverFacts read;
            if (!win::glOpenDisplay() || !win::glxRendererNames(&read.renderer, &read.driver))
                return RenderDriverFacts();
            return read;
        }();
        if (display.renderer.empty())
            return facts;
        facts.renderer = display.renderer;
        facts.driver = display.driver;
    }
    facts.systemMemory =
        isSoftwareRenderer(facts.renderer) && VNT::videoMemorySource() == VNT::VideoMemorySource::Renderer;
    return facts;
}

bool RenderDriverFacts::isSoftwareRenderer(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (renderer.find(name) != std::string::npos)
            return true;
    return false;
}

std::string renderMetricText(const std::string& name, const RenderMetricsState& s) {
    if (name == "graphicsMode")
        return rendererText(s);
    if (name == "FRM")
        return frameRateManagerText(s);
    if (name == "Shadows") {
        if (!s.hasEngine)
            return "?";
        return s.shadowsEnabled ? "On  #casters=" + std::to_string(s.shadowCasters) : "Off";
    }
    if (name == "antiAliasing") {
        if (!s.hasEngine)
            return "N/A";
        return s.antialiasingState == 1 ? "On" : s.antialiasingState == 2 ? "Off" : "";
    }
    if (name == "bevels")
        return !s.hasEngine ? "N/A" : s.bevelsEnabled ? "On" : "Off";
    if (name == "renderer")
        return orUnknown(s.driver.renderer);
    if (name == "driver")
        return orUnknown(s.driver.driver);
    if (name == "videoMemory")
        return videoMemoryText(s);
    if (name == "GfxTime") {
        if (!s.hasEngine)
            return "?";
        if (!s.frameRateManagerEnabled)
            return frameTimeText(s.cpuTotalSeconds * 1000);
        return s.frameEntries == 0 ? "??" : frameTimeText(s.newestMilliseconds);
    }
    if (name == "Particles")
        return s.hasEngine && s.hasSceneGraphAdorn ? std::to_string(s.particles) : "N/A";
    return std::string();
}

// The short texts that the in-world statistics display asks the game window
// for while it draws ("graphicsMode", "FRM", "Shadows", "GfxTime", ...).
// The window gathers what its renderer reports into a state record; the
// texts are made here from that record alone.
#pragma once

#include "Rendering/settings/CRenderSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What the GL driver says of itself: its renderer and driver version, and
// whether the video memory figure is the machine's memory (what a software
// renderer reports as its own).
struct RenderDriverFacts {
    std::string renderer;  // empty: no GL context has been read
    std::string driver;
    bool systemMemory = false;
    // The facts of the GL context the process read (GLCaps); none before.
    static RenderDriverFacts current();
    // Whether a GL_RENDERER string names one of Mesa's software renderers.
    static bool isSoftwareRenderer(const std::string& renderer);
};

struct RenderMetricsState {
    // The window's back end after any fallback.
    CRenderSettings::GraphicsMode mode = CRenderSettings::GraphicsMode::OpenGLStable;
    // A visual engine exists: the scene-graph back end. Without one most
    // texts are "N/A" or "?".
    bool hasEngine = false;
    bool frameRateManagerEnabled = true;
    bool shadowsEnabled = false;
    bool bevelsEnabled = false;
    // The engine's frame-statistics ring: its size and its newest entry
    // (milliseconds of the frame, then two figures of the frame-rate
    // manager: v, then r).
    std::size_t frameEntries = 0;
    double newestMilliseconds = 0;
    double newestV = 0;
    double newestR = 0;
    // Sub-entities of the scene's first entities (the "w" of "FRM").
    int subEntities = 0;
    std::size_t shadowCasters = 0;
    // The engine's antialiasing state: 1 on, 2 off.
    int antialiasingState = 2;
    // Bytes the driver reports; 0 when it reports none.
    std::int64_t videoMemory = 0;
    RenderDriverFacts driver = RenderDriverFacts::current();
    // Smoothed seconds of the view's "3D CPU Total" stopwatch.
    double cpuTotalSeconds = 0;
    // Particles of the scene-graph adorn, when there is one.
    bool hasSceneGraphAdorn = false;
    int particles = 0;
};

// The text of a metric; names are case-sensitive, unknown ones give the
// empty text.
std::string renderMetricText(const std::string& name, const RenderMetricsState& state);

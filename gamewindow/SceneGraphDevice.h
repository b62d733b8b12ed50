// The scene-graph back end of a game window, started as the graphics card
// allows: shadows and their caster level, the antialiasing request and
// bevels follow the render settings, the card's name and its video memory
// (both of which the diagnostics settings can stand in for), and the
// process-wide render switches are written from what was decided.
#pragma once

#include "Rendering/settings/CRenderSettings.h"
#include "Rendering/settings/GraphicsCardPolicy.h"

#include "platform/window/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VNT {

class SceneGraphWindow;

// The members of the render settings the creation reads; the defaults are
// the settings' own.
struct SceneGraphDeviceSettings {
    CRenderSettings::ShadowMode shadow = CRenderSettings::ShadowMode::Automatic;
    CRenderSettings::AntialiasingMode antialiasing = CRenderSettings::AntialiasingMode::Off;
    CRenderSettings::BevelMode bevels = CRenderSettings::BevelMode::Automatic;
    CRenderSettings::FrameRateManagerMode frameRateManager = CRenderSettings::FrameRateManagerMode::Automatic;
};

SceneGraphDeviceSettings sceneGraphDeviceSettingsOf(const CRenderSettings& settings);
// Those of the bound render settings, or the defaults while unbound.
SceneGraphDeviceSettings currentSceneGraphDeviceSettings();

// What is decided before the engine starts.
struct SceneGraphStartChoice {
    GraphicsCardPolicy::Shadows shadows;
    GraphicsCardPolicy::AntialiasingRequest antialiasing;
    // Shadow volumes need buffers of their own: the engine's one large
    // vertex buffer is forced off while shadows are on.
    bool largeVertexBufferOff;
};

// `videoMemory` in bytes, compared saturated to a signed 32-bit figure.
SceneGraphStartChoice chooseSceneGraphStart(const SceneGraphDeviceSettings& settings, const std::string& cardName,
                                            std::int64_t videoMemory, int currentShadowLevel);

// The graphics card's description: the diagnostics settings' stand-in when
// one is set, else the display device's.
std::string graphicsCardName();

// Whether the OpenGL view casts stencil shadows: the same choice from the
// Shadow setting, the card and its video memory as the scene graph's start
// (the caster level is the scene graph's alone and is left as it is).
bool openGLShadowsFor(const SceneGraphDeviceSettings& settings);

// Decides from the card and the settings, writes the shadow switches (on or
// off, and the caster level), starts the engine in the window, then writes
// the frame-rate manager and bevel switches. Throws std::runtime_error when
// the engine cannot start (the shadow switches are written by then).
std::unique_ptr<SceneGraphWindow> createSceneGraphDevice(win::HWND window, int width, int height,
                                                         const std::string& logFile,
                                                         const SceneGraphDeviceSettings& settings);

}  // namespace VNT

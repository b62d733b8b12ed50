/*
 * Turns the render settings, the card's name and its video memory into start decisions and applies
 * them. chooseSceneGraphStart only asks GraphicsCardPolicy and writes no switch itself;
 * createSceneGraphDevice gathers its inputs, writes the process-wide switches and builds the
 * window. openGLShadowsFor puts the same shadow question for the OpenGL view.
 */
#include "gamewindow/SceneGraphDevice.h"

#include "gamewindow/RenderSettingsBinding.h"

#include "Rendering/brick/BrickMesh.h"
#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/scenegraph/SceneGraphWindow.h"
#include "Rendering/scenegraph/ThrottleRules.h"
#include "core/settings/GraphicsOverrides.h"
#include "core/settings/MachineProfile.h"

#include "GLV3D/VideoMemory.h"

namespace VNT {

SceneGraphDeviceSettings sceneGraphDeviceSettingsOf(const CRenderSettings& settings) {
    SceneGraphDeviceSettings out;
    out.shadow = settings.getShadow();
    out.antialiasing = settings.getAntialiasing();
    out.bevels = settings.getBevels();
    out.frameRateManager = settings.getFrameRateManager();
    return out;
}

SceneGraphDeviceSettings currentSceneGraphDeviceSettings() {
    const CRenderSettings* item = boundRenderSettings();
    return item ? sceneGraphDeviceSettingsOf(*item) : SceneGraphDeviceSettings();
}

SceneGraphStartChoice chooseSceneGraphStart(const SceneGraphDeviceSettings& settings, const std::string& cardName,
                                            std::int64_t videoMemory, int currentShadowLevel) {
    // Saturation matters for large cards: 8 GB is 8589934592 bytes, which plain truncation to 32
    // bits would turn into 0; it is compared as 2147483647.
    const int memory = GraphicsCardPolicy::comparableVideoMemory(videoMemory);
    SceneGraphStartChoice choice{};
    choice.shadows = GraphicsCardPolicy::shadows(settings.shadow, GraphicsCardPolicy::classify(cardName), memory,
                                                 currentShadowLevel);
    choice.antialiasing = GraphicsCardPolicy::antialiasing(settings.antialiasing, cardName, memory);
    // Follows the policy's answer, not the setting, so an Automatic that resolves to no shadows
    // does not force the buffer off.
    choice.largeVertexBufferOff = choice.shadows.enabled;
    return choice;
}

std::string graphicsCardName() {
    const std::string card = GraphicsOverrides::cardName();
    return card.empty() ? MachineProfile::graphicsCard() : card;
}

bool openGLShadowsFor(const SceneGraphDeviceSettings& settings) {
    const int memory = GraphicsCardPolicy::comparableVideoMemory(queryVideoMemory());
    return GraphicsCardPolicy::shadows(settings.shadow, GraphicsCardPolicy::classify(graphicsCardName()), memory,
                                       Ogre::ThrottleSettings::shadowCasterLevel)
        .enabled;
}

std::unique_ptr<SceneGraphWindow> createSceneGraphDevice(win::HWND window, int width, int height,
                                                         const std::string& logFile,
                                                         const SceneGraphDeviceSettings& settings) {
    // Queried once, so that the shadow, antialiasing and bevel choices rest on the same figure.
    const std::int64_t videoMemory = queryVideoMemory();
    const SceneGraphStartChoice choice =
        chooseSceneGraphStart(settings, graphicsCardName(), videoMemory, Ogre::ThrottleSettings::shadowCasterLevel);
    // Both switches are written before the window is constructed, so the engine starts with them
    // in place. The chosen caster level replaces the one that went into the choice, so a later
    // start begins from this result.
    ViewNew::setStencilShadowsEnabled(choice.shadows.enabled);
    Ogre::ThrottleSettings::shadowCasterLevel = choice.shadows.level;

    SceneGraphOptions options;
    options.antiAliasingRequest = static_cast<int>(choice.antialiasing);
    // 0 forces the large buffer off; -1 is passed when it is not to be forced.
    options.largeVertexBufferOverride = choice.largeVertexBufferOff ? 0 : -1;
    auto sceneGraph = std::make_unique<SceneGraphWindow>(window, width, height, logFile, options);

    Ogre::ThrottleSettings::throttleEnabled = settings.frameRateManager != CRenderSettings::FrameRateManagerMode::Off;
    // Bevels are decided last because the policy also asks whether vertices are processed in
    // software, which only the started engine can tell.
    ViewNew::BrickMesh::setBevels(GraphicsCardPolicy::bevels(settings.bevels,
                                                             GraphicsCardPolicy::comparableVideoMemory(videoMemory),
                                                             sceneGraph->softwareVertexProcessing()));
    return sceneGraph;
}

}  // namespace VNT

/*
 * Draws frames of a scene-graph window and reads them back. drawSceneGraphFrame sets the
 * process-wide shadow and throttle switches, renders, and records the time while throttling;
 * SceneGraphMetrics answers statistics texts from those same switches and the engine's state. The
 * repaint note carries a request from one paint to the next. Reading pixels, for a caller or a
 * screenshot, takes what the engine drew last, so it comes after drawing.
 */
#include "gamewindow/SceneGraphFrame.h"

#include "Rendering/settings/RenderMetrics.h"
#include "gamewindow/DesktopFolder.h"

#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/brick/BrickMesh.h"
#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/SceneGraphWindow.h"
#include "Rendering/scenegraph/ThrottleRules.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "world/camera/Camera.h"
#include "core/StandardOut.h"
#include "world/interfaces/IPlayers.h"
#include "world/interfaces/IUserInput.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/DataModel.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include "GLV3D/VideoMemory.h"
#include "V3D/GImage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace VNT {

namespace {

// Every part of the model, descending into models, is drawn first when
// frames are throttled.
void makeRenderImportant(Instance& model) {
    // A null child list ends the descent. Children of a part are not visited, nor is anything
    // below a child that is neither part nor model.
    const auto children = model.getChildren();
    if (!children)
        return;
    for (const auto& child : *children) {
        if (auto* part = dynamic_cast<PartInstance*>(child.get()))
            part->setRenderImportance(1.0f);
        else if (dynamic_cast<ModelInstance*>(child.get()))
            makeRenderImportant(*child);
    }
}

}  // namespace

// Gathers a fresh snapshot for each key and leaves choosing and wording the text to
// renderMetricText. Without recorded frames or a scene manager, the fields that depend on them
// keep their defaults.
std::string SceneGraphMetrics::evaluate(const std::string& key) {
    const Ogre::VisualEngine& engine = window.engine();
    RenderMetricsState state;
    state.mode = static_cast<CRenderSettings::GraphicsMode>(mode);
    state.hasEngine = true;
    state.frameRateManagerEnabled = Ogre::ThrottleSettings::throttleEnabled;
    state.shadowsEnabled = ViewNew::stencilShadowsEnabled();
    state.bevelsEnabled = ViewNew::BrickMesh::getBevels();
    const Ogre::FrameStatsHistory& stats = engine.frameStats;
    state.frameEntries = static_cast<std::size_t>(stats.count());
    if (stats.count() > 0) {
        const Ogre::FrameStatsHistory::Entry& newest = stats.recent(0);
        state.newestMilliseconds = newest[0];
        state.newestV = newest[1];
        state.newestR = newest[2];
    }
    if (engine.sceneManager) {
        state.subEntities = static_cast<int>(Ogre::sceneSubEntityCount(engine));
        state.shadowCasters = Ogre::shadowCasterCount(engine);
    }
    state.cpuTotalSeconds = cpuTotalSeconds;
    state.antialiasingState = engine.antiAliasing;
    state.videoMemory = queryVideoMemory();
    state.hasSceneGraphAdorn = true;
    state.particles = window.adornParticleCount();
    return renderMetricText(key, state);
}

bool isPartialPaint(const win::RECT& paint, int renderWidth, int renderHeight) {
    // An all-zero rectangle would otherwise measure one by one and pass for a partial paint.
    if (paint.left == 0 && paint.top == 0 && paint.right == 0 && paint.bottom == 0)
        return false;
    // For a window 800 wide, left 0 and right 799 give 799 - 0 + 1 = 800, which is whole; right
    // 798 gives 799, which is partial. One short side is enough.
    return paint.right - paint.left + 1 < renderWidth || paint.bottom - paint.top + 1 < renderHeight;
}

namespace {
// Touched on the user-interface thread only.
bool fullRepaintPending = false;
}  // namespace

void setFullRepaintPending() { fullRepaintPending = true; }

bool takeFullRepaintPending() {
    // The note is cleared as it is read, so several requests made before a paint are answered
    // once.
    const bool pending = fullRepaintPending;
    fullRepaintPending = false;
    return pending;
}

bool shadowsForQuality(const SceneGraphWindow* sceneGraph) {
    // This writes the process-wide switch, so shadows stay off for later callers too, until
    // something turns them on again.
    if (sceneGraph && !SceneGraphWindow::renderSystemHasVertexPrograms())
        ViewNew::setStencilShadowsEnabled(false);
    return ViewNew::stencilShadowsEnabled();
}

float cameraFocusDistance(Instance* currentCamera) {
    const auto* camera = dynamic_cast<const Camera*>(currentCamera);
    if (!camera)
        return 0.0f;
    return (camera->getCoordinateFrame().translation - camera->getFocus().translation).length();
}

void clearSceneGraphFrame(SceneGraphWindow& window) { Ogre::clearFrame(window.engine()); }

double drawSceneGraphFrame(SceneGraphWindow& window, DataModel& dataModel, ViewBase& view, Evaluator* metrics,
                           const SceneGraphDeviceSettings& settings) {
    // Only Off acts here. The other modes leave the switch as it stands, so this step does not
    // turn shadows back on.
    if (settings.shadow == CRenderSettings::ShadowMode::Off)
        ViewNew::setStencilShadowsEnabled(false);
    if (ModelInstance* character = IPlayers::findLocalCharacter(&dataModel)) {
        Ogre::ThrottleSettings::throttleEnabled =
            settings.frameRateManager != CRenderSettings::FrameRateManagerMode::Off;
        // Repeated each frame, so parts added to the character since the last one are marked too.
        makeRenderImportant(*character);
    } else {
        Ogre::ThrottleSettings::throttleEnabled = false;
    }
    const double milliseconds = window.renderFrame(dataModel, view, metrics);
    if (Ogre::ThrottleSettings::throttleEnabled)
        window.recordFrameTime(milliseconds);
    return milliseconds;
}

std::vector<std::uint8_t> readSceneGraphFrame(SceneGraphWindow& window, int* width, int* height) {
    *width = *height = 0;
    std::vector<std::uint8_t> rgb = Ogre::readPixels(window.engine(), width, height);
    // An RGB frame needs width * height * 3 bytes, so 4 by 2 needs 24. A shorter buffer is dropped
    // whole and the sizes are reset, so the caller does not get sizes without matching pixels.
    if (*width <= 0 || *height <= 0 || rgb.size() < std::size_t(*width) * std::size_t(*height) * 3) {
        *width = *height = 0;
        return {};
    }
    return rgb;
}

void screenshotSceneGraphIfAsked(SceneGraphWindow& window, DataModel& dataModel) {
    bool asked = false;
    {
        // The lock covers only the key check and is released before the pixels are read and the
        // file is written.
        DataModel::Lock lock(&dataModel);
        IUserInput* in = IUserInput::find(&dataModel);
        asked = in && in->isKeyDown('g') &&
                (in->isKeyDown(UserInputEvent::KEY_RIGHT_CTRL) || in->isKeyDown(UserInputEvent::KEY_LEFT_CTRL));
    }
    if (!asked)
        return;
    try {
        int w = 0, h = 0;
        const std::vector<std::uint8_t> rgb = Ogre::readPixels(window.engine(), &w, &h);
        if (w <= 0 || h <= 0)
            return;
        V3D::GImage image(w, h, 3);
        // Bounded by the smaller size, so a short read is not copied past the end of rgb.
        std::memcpy(image.byte(), rgb.data(), std::min(rgb.size(), std::size_t(w) * std::size_t(h) * 3));
        image.save(screenshotPath(), V3D::GImage::JPEG);
    } catch (const std::exception& e) {
        StandardOut::singleton()->printException(MessageType::Error, e);
    }
}

}  // namespace VNT

// The scene-graph back end of a game window: the engine started in the
// window (made a native island), the scene-graph views of the data models
// the window draws, frames and resizing. Its tear-down takes the views and
// the shared vertex buffer away before the engine, whose render window
// shares the window's native window and goes first.
#pragma once

#include "platform/window/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Ogre {
class VisualEngine;
}

namespace VNT {

class AdornVntGfx;
class DataModel;
class Evaluator;
class ViewBase;

// What the game window decided for the card before the engine starts.
struct SceneGraphOptions {
    // 0 probe the device for full-scene antialiasing, 2 off.
    int antiAliasingRequest = 2;
    // -1 let the engine decide on one large vertex buffer, 0 force it off
    // (shadow volumes need their own buffers), 1 force it on.
    int largeVertexBufferOverride = -1;
};

class SceneGraphWindow {
public:
    // Starts the engine in the window at the size; the library's log goes
    // to the file. Then sets the scene up as the game starts it: linear
    // animation and rotation interpolation, an ambient light of half
    // intensity and the camera at (0, 50, 200) looking at (0, 50, 0).
    // Throws std::runtime_error when the engine cannot start.
    SceneGraphWindow(win::HWND window, int width, int height, const std::string& logFile,
                     const SceneGraphOptions& options = SceneGraphOptions());
    ~SceneGraphWindow();
    SceneGraphWindow(const SceneGraphWindow&) = delete;
    SceneGraphWindow& operator=(const SceneGraphWindow&) = delete;

    // A scene-graph view of the data model (its lock held).
    std::unique_ptr<ViewBase> makeView(const std::shared_ptr<DataModel>& dataModel);
    // One frame of a view this window made (the data model's lock held).
    void render(ViewBase& view);
    // One frame of the game: the data model's 2D pass (GUI, tool panels,
    // messages; its statistics texts from `metrics`, none drawn without)
    // and its 3D adornments (selection boxes, tool figures, joints) are
    // queued on the window's adorn, then the view draws the world and
    // them, and the adorn takes the frame's figures back. The data model's
    // lock is held. Answers the milliseconds the frame took.
    double renderFrame(DataModel& dataModel, ViewBase& view, Evaluator* metrics);
    // Stores a frame's milliseconds as the drawing time of the engine's
    // newest frame statistics (nothing before the first).
    void recordFrameTime(double milliseconds);
    // The render window follows the game window's client size (from the
    // next frame on where the native window takes that size later).
    void resize(int width, int height);

    Ogre::VisualEngine& engine() { return *engine_; }
    // The render window's size in pixels.
    int width() const;
    int height() const;
    // Frames drawn by renderFrame so far.
    int framesRendered() const { return framesRendered_; }
    // What the window was started with.
    const SceneGraphOptions& options() const { return options_; }
    AdornVntGfx& adorn() { return *adorn_; }
    // The particles the adorn's effects are showing.
    std::int32_t adornParticleCount() const;
    // Whether the engine runs its vertex programs in software.
    bool softwareVertexProcessing() const;
    // Whether the library's render system runs vertex programs (which its
    // stencil shadows need).
    static bool renderSystemHasVertexPrograms();

private:
    std::unique_ptr<Ogre::VisualEngine> engine_;
    std::unique_ptr<AdornVntGfx> adorn_;
    SceneGraphOptions options_;
    int framesRendered_ = 0;
    // The size resize last asked for; 0 before the first.
    int askedWidth_ = 0;
    int askedHeight_ = 0;
};

}  // namespace VNT

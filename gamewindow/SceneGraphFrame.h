// One frame of a game window drawn by the scene graph: the switches the
// frame follows (shadows turned off by the settings, the frame-rate manager
// only while there is a local character, whose parts are then drawn
// first), the data model's 2D pass and 3D adornments queued through the
// scene-graph adorn with the world, and the frame's time kept as the
// engine's newest drawing time. The statistics texts the 2D pass asks for
// come from the engine's state.
#pragma once

#include "gamewindow/SceneGraphDevice.h"

#include "world/interfaces/Evaluator.h"

#include "platform/window/WinTypes.h"

#include <cstdint>
#include <vector>

namespace VNT {

class DataModel;
class Instance;
class SceneGraphWindow;
class ViewBase;

// The render statistics texts of a scene-graph window ("FRM", "Shadows",
// "GfxTime", "bevels", "antiAliasing", "Particles", ...).
class SceneGraphMetrics : public Evaluator {
public:
    // `cpuTotalSeconds`: the smoothed time of the window's "3D CPU Total"
    // stopwatch, shown as "GfxTime" while the frame-rate manager is off.
    SceneGraphMetrics(SceneGraphWindow& window, int windowMode, double cpuTotalSeconds = 0)
        : window(window), mode(windowMode), cpuTotalSeconds(cpuTotalSeconds) {}
    std::string evaluate(const std::string& key) override;

private:
    SceneGraphWindow& window;
    int mode;
    double cpuTotalSeconds;
};

// The shadows a quality step hands the view: the render switch, which a
// window of the scene graph first turns off when the library's render
// system has no vertex programs (null: OpenGL stable, the switch as it is).
bool shadowsForQuality(const SceneGraphWindow* sceneGraph);
// The distance from the workspace's current camera to its focus; 0 without
// a camera.
float cameraFocusDistance(Instance* currentCamera);

// Whether a paint of this update rectangle is partial: not all zero and
// narrower or shorter than the render window, counting both edges. The
// scene graph always draws whole frames, so a partial paint is turned into
// a full repaint of the top-level window instead.
bool isPartialPaint(const win::RECT& paint, int renderWidth, int renderHeight);
// The process-wide note that a full repaint was asked for: set by a partial
// paint, taken (answered and cleared) by the next paint.
void setFullRepaintPending();
bool takeFullRepaintPending();

// Clears the render window to opaque black (colour and depth) and shows
// it: the frame of a window with no data model. Throws std::runtime_error
// when the engine fails.
void clearSceneGraphFrame(SceneGraphWindow& window);

// Draws one frame; the data model's lock is held. Answers the frame's
// milliseconds.
double drawSceneGraphFrame(SceneGraphWindow& window, DataModel& dataModel, ViewBase& view, Evaluator* metrics,
                           const SceneGraphDeviceSettings& settings);

// While the game's input holds G and either Control key, writes the frame
// the engine has just drawn to "Vantor.jpg" on the desktop (every frame
// while they are held). The data model's lock is taken here; a failure to
// write is printed as an error.
void screenshotSceneGraphIfAsked(SceneGraphWindow& window, DataModel& dataModel);
// The frame just drawn, RGB rows top first (empty, with sizes 0, when it
// cannot be read).
std::vector<std::uint8_t> readSceneGraphFrame(SceneGraphWindow& window, int* width, int* height);

}  // namespace VNT

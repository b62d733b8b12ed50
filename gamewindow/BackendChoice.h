// The choice of the game window's rendering back end. The graphics mode is
// read from the settings once per process and kept (a later change takes
// effect after a restart); a window made while it is Automatic starts with
// the scene graph and falls back, once, to OpenGL stable.
#pragma once

#include <functional>
#include <mutex>
#include <optional>

namespace VNT {

// Values of the render settings' graphics mode.
enum GraphicsMode {
    GraphicsAutomatic = 1,
    GraphicsOpenGLStable = 2,
    GraphicsDirect3DExperimental = 3,
    GraphicsOpenGLExperimental = 4,
    GraphicsNone = 5,
};

// The graphics mode as read the first time anyone asks for it.
class GraphicsModeLatch {
public:
    // `read` gives the settings' current value; it is called only once.
    int get(const std::function<int()>& read);
    // The mode a new window starts in: Automatic becomes the scene graph.
    int windowMode(const std::function<int()>& read);

private:
    std::mutex mutex;
    std::optional<int> value;
};

// The process-wide latch and the settings reader behind it. Until the
// render settings give a reader, the setting reads as its default,
// Automatic.
GraphicsModeLatch& processGraphicsMode();
void setGraphicsModeReader(std::function<int()> read);
int readGraphicsMode();

// Runs the back-end switch of one window.
class BackendChooser {
public:
    struct Hooks {
        // Make the scene-graph device in the given mode; throws on failure.
        std::function<void(int mode)> createSceneGraph;
        // Make the OpenGL window and render device; throws on failure.
        // `glWindowFailed` is set when the GL window itself could not be
        // made (as against the render device on it).
        std::function<void(bool& glWindowFailed)> createOpenGL;
        // A Warning line for the log.
        std::function<void(const char* text)> warn;
        // Stores a graphics mode into the settings and saves them, tells
        // the user to restart and asks the program to quit.
        std::function<void(int mode)> writeBackAndQuit;
        // Takes the main frame out of full screen, so that the user sees
        // what failed; called once before every failure leaves create.
        std::function<void()> leaveFullScreen;
    };

    BackendChooser(int latchedMode, Hooks hooks);

    // Creates the device for the window mode; returns the mode in use
    // afterwards. Throws std::runtime_error "Graphics failed to initialize"
    // (or the GL window's own error after a write-back) when it cannot.
    int create(int windowMode);
    int fallbacks() const { return fallbackCount; }

private:
    void createOpenGL();
    void leaveFullScreen();

    int latched;
    Hooks hooks;
    int fallbackCount = 0;
};

}  // namespace VNT

/*
 * Reads the graphics mode once, turns it into a window's starting mode, and builds the device
 * through hooks, falling back to OpenGL when allowed.
 */
#include "gamewindow/BackendChoice.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace VNT {

int GraphicsModeLatch::get(const std::function<int()>& read) {
    // Held during the read, so simultaneous first callers share one reading; the reader must not
    // call back into this latch.
    std::lock_guard<std::mutex> lock(mutex);
    if (!value)
        value = read ? read() : int(GraphicsAutomatic);
    return *value;
}

int GraphicsModeLatch::windowMode(const std::function<int()>& read) {
    const int mode = get(read);
    return mode == GraphicsAutomatic ? int(GraphicsDirect3DExperimental) : mode;
}

namespace {
std::mutex readerMutex;
// Function-local, so it exists even when a reader is set during static initialisation.
std::function<int()>& reader() {
    static std::function<int()> read;
    return read;
}
}  // namespace

GraphicsModeLatch& processGraphicsMode() {
    static GraphicsModeLatch latch;
    return latch;
}

void setGraphicsModeReader(std::function<int()> read) {
    std::lock_guard<std::mutex> lock(readerMutex);
    reader() = std::move(read);
}

int readGraphicsMode() {
    // Copied under the lock but called after its release, so a reader may itself set a new one
    // without deadlock.
    std::function<int()> read;
    {
        std::lock_guard<std::mutex> lock(readerMutex);
        read = reader();
    }
    return read ? read() : int(GraphicsAutomatic);
}

BackendChooser::BackendChooser(int latchedMode, Hooks h) : latched(latchedMode), hooks(std::move(h)) {}

int BackendChooser::create(int windowMode) {
    if (windowMode == GraphicsOpenGLStable) {
        createOpenGL();
        return windowMode;
    }
    try {
        hooks.createSceneGraph(windowMode);
        return windowMode;
    } catch (const std::exception& e) {
        // The latched mode tells Automatic from an explicit choice, as both arrive here as window
        // mode 3. Latched 1 falls back; latched 3 throws.
        if (fallbackCount != 0 || latched != GraphicsAutomatic) {
            leaveFullScreen();
            throw std::runtime_error("Graphics failed to initialize");
        }
        ++fallbackCount;
        if (hooks.warn) {
            const std::string line = std::string("Direct3D error: \"") + e.what() + "\". Trying OpenGL stable.";
            hooks.warn(line.c_str());
        }
    }
    // Outside the try, so an OpenGL failure is not caught above. The call takes the first branch
    // and returns 2.
    return create(GraphicsOpenGLStable);
}

void BackendChooser::createOpenGL() {
    // Passed by reference, so what the hook sets survives its throw.
    bool glWindowFailed = false;
    try {
        hooks.createOpenGL(glWindowFailed);
    } catch (const std::exception&) {
        if (glWindowFailed && latched == GraphicsAutomatic) {
            // The next start uses the mode that did not fail here: the
            // scene graph has just failed or is not built, so storing it
            // would make every later start fail too.
            if (hooks.writeBackAndQuit)
                hooks.writeBackAndQuit(GraphicsOpenGLStable);
            leaveFullScreen();
            throw;
        }
        leaveFullScreen();
        throw std::runtime_error("Graphics failed to initialize");
    }
}

void BackendChooser::leaveFullScreen() {
    if (hooks.leaveFullScreen)
        hooks.leaveFullScreen();
}

}  // namespace VNT

// The scene-graph back end of a game window: the engine started in the
// window (made a native island), the scene-graph views of the data models
// the window draws, frames and resizing. Its tear-down takes the views and
// the shared vertex buffer away before the engine, whose render window
// shares the window's native window and goes first.
#pragma once

#include "platform/window/WinTypes.h"

#include <memory>
#include <string>

namespace Ogre {
class VisualEngine;
}

namespace VNT {

class DataModel;
class ViewBase;

class SceneGraphWindow {
public:
    // Starts the engine in the window at the size; the library's log goes
    // to the file. Throws std::runtime_error when the engine cannot start.
    SceneGraphWindow(win::HWND window, int width, int height, const std::string& logFile);
    ~SceneGraphWindow();
    SceneGraphWindow(const SceneGraphWindow&) = delete;
    SceneGraphWindow& operator=(const SceneGraphWindow&) = delete;

    // A scene-graph view of the data model (its lock held).
    std::unique_ptr<ViewBase> makeView(const std::shared_ptr<DataModel>& dataModel);
    // One frame of a view this window made (the data model's lock held).
    void render(ViewBase& view);
    // The render window follows the game window's client size.
    void resize(int width, int height);

    Ogre::VisualEngine& engine() { return *engine_; }

private:
    std::unique_ptr<Ogre::VisualEngine> engine_;
};

}  // namespace VNT

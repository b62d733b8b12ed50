// The base of the tools of the 3D view: the current tool receives the view's
// mouse and key events and answers the tool that receives the next ones. The
// tools themselves belong to the editing and character subsystems; the
// workspace makes its standard ones through the factory they install.
#pragma once

#include "world/interfaces/IRenderable.h"

#include <memory>
#include <string>

namespace VNT {

class Instance;
class Workspace;
struct UserInputEvent;

class MouseCommand : public IRenderable {
public:
    explicit MouseCommand(Workspace* workspace) : workspace(workspace) {}
    ~MouseCommand() override = default;

    virtual std::string getName() const = 0;
    // Each answers the command that takes the next event (this one to stay).
    virtual MouseCommand* onMouseDown(const UserInputEvent& event) { return this; }
    virtual void onMouseIdle(const UserInputEvent& event) {}
    virtual void onMouseHover(const UserInputEvent& event) {}
    virtual MouseCommand* onCaptureKey(const UserInputEvent& event) { return this; }
    virtual bool onKeyDown(const UserInputEvent& event) { return false; }
    virtual void onMouseDrag(const UserInputEvent& event) {}
    virtual void onLookMove(const UserInputEvent& event) {}
    // Releases the capture and answers null: the workspace falls back to its
    // persistent tool.
    virtual MouseCommand* onMouseUp(const UserInputEvent& event) {
        releaseCapture();
        return nullptr;
    }
    virtual void update() {}
    virtual void releaseCapture() { captured = false; }
    virtual void cancel() {
        if (captured)
            releaseCapture();
    }
    // A new copy that the workspace resumes after one-shot tools; null for
    // tools that are not resumed.
    virtual MouseCommand* clonePersistent() const { return nullptr; }
    virtual std::string getCursorName() const { return "ArrowCursor"; }

    bool isCaptured() const { return captured; }
    Workspace* getWorkspace() const { return workspace; }

    // Makes the tools that the workspace installs by itself.
    class Factory {
    public:
        virtual MouseCommand* newArrowTool(Workspace* workspace) = 0;
        virtual MouseCommand* newNullTool(Workspace* workspace) = 0;
        virtual MouseCommand* newDecalTool(Workspace* workspace, const std::shared_ptr<Instance>& decal) = 0;

    protected:
        ~Factory() = default;
    };
    // The installed factory, or null; without one the workspace has no
    // standard tools.
    static Factory* getFactory();
    static void setFactory(Factory* factory);

protected:
    void capture() { captured = true; }

private:
    Workspace* workspace;
    bool captured = false;
};

}  // namespace VNT

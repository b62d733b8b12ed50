// The base of the tools of the 3D view: the current tool receives the view's
// mouse and key events and answers the tool that receives the next ones. The
// tools themselves belong to the editing and character subsystems; the
// workspace makes its standard ones through the factory they install.
#pragma once

#include "world/interfaces/IRenderable.h"

#include <memory>
#include <string>

namespace V3D {
class Ray;
class Vector3;
}  // namespace V3D

namespace VNT {

class HitTestFilter;
class Instance;
class PartInstance;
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

    // How far the pointer reaches into the world, in studs.
    static constexpr float kPickReach = 2048.0f;
    // Where the ray of a pick that hits nothing ends, in studs.
    static constexpr float kMissDistance = 10000.0f;

    // The ray from the workspace's camera through the pixel (x, y) of a view
    // of the given size, with a unit direction. A view without a size gives
    // the camera's own line of sight.
    V3D::Ray getPointerRay(int x, int y, int width, int height) const;
    // Casts the ray (its direction of unit length) up to kPickReach studs
    // through the workspace's world, passing through what the workspace and
    // the camera's subject ask a pick to ignore and what the filter (may be
    // null) ignores. Answers the part hit and the point, or null and the
    // point kMissDistance along the ray.
    PartInstance* pick(const V3D::Ray& ray, const HitTestFilter* filter, V3D::Vector3& hitPoint) const;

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

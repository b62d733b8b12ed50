// The base of the tools of the 3D view: the current tool receives the view's
// mouse and key events and answers the tool that receives the next ones. The
// tools themselves belong to the editing and character subsystems; the
// workspace makes its standard ones through the factory they install.
#pragma once

#include "core/content/ContentId.h"
#include "V3D/NormalId.h"
#include "world/interfaces/IRenderable.h"

#include <memory>
#include <string>

namespace V3D {
class GCamera;
class Ray;
class Vector3;
}  // namespace V3D

namespace VNT {

class HitTestFilter;
class Instance;
class PartInstance;
class Surface;
class Workspace;
struct UserInputEvent;

class MouseCommand : public IRenderable {
public:
    explicit MouseCommand(Workspace* workspace) : workspace(workspace) {}
    ~MouseCommand() override = default;

    virtual std::string getName() const = 0;
    // Each answers the command that takes the next event (this one to stay,
    // null to fall back to the workspace's sticky tool).
    virtual MouseCommand* onMouseDown(const UserInputEvent& event) { return this; }
    // One step of following the pointer, which the hover and drag handlers
    // call; the workspace also gives it the last pointer position while the
    // pointer rests.
    virtual void onMouseMove(const UserInputEvent& event) {}
    virtual void onMouseHover(const UserInputEvent& event) {}
    // A key while the command holds the capture.
    virtual MouseCommand* onKeyDown(const UserInputEvent& event) { return this; }
    // Every key, captured or not, before onKeyDown; the answer is not used.
    virtual MouseCommand* onPeekKeyDown(const UserInputEvent& event) { return nullptr; }
    // A pointer move while the command holds the capture.
    virtual void onMouseDrag(const UserInputEvent& event) {}
    // Relative motion while the command holds the capture.
    virtual void onMouseDelta(const UserInputEvent& event) {}
    // Releases the capture and answers null: the workspace falls back to its
    // sticky tool.
    virtual MouseCommand* onMouseUp(const UserInputEvent& event) {
        releaseCapture();
        return nullptr;
    }
    virtual void capture() { captured = true; }
    virtual void releaseCapture() { captured = false; }
    virtual void releaseCaptureIfCaptured() {
        if (captured)
            releaseCapture();
    }
    // A new copy that becomes the workspace's sticky tool, the tool it comes
    // back to after one-shot commands; null for commands that are not
    // resumed.
    virtual MouseCommand* clone() const { return nullptr; }
    // The cursor image: "Textures\\" + getCursorName() + ".png" among the assets.
    virtual ContentId getCursor() const;
    virtual std::string getCursorName() const { return "ArrowCursor"; }

    bool isCaptured() const { return captured; }
    Workspace* getWorkspace() const { return workspace; }

    // How far the pointer reaches into the world, in studs.
    static constexpr float kPickReach = 2048.0f;
    // Where the ray of a pick that hits nothing ends, in studs.
    static constexpr float kMissDistance = 10000.0f;

    // The workspace's current camera as the view draws it.
    V3D::GCamera getViewCamera() const;
    // The ray from the workspace's camera through the pixel (x, y) of a view
    // of the given size, with a unit direction. A view without a size gives
    // the camera's own line of sight.
    V3D::Ray getPointerRay(int x, int y, int width, int height) const;
    // Casts the ray (its direction of unit length) up to kPickReach studs
    // through the workspace's world, passing through what the workspace and
    // the camera's subject ask a pick to ignore and what the filter (may be
    // null) ignores. Answers the part hit and the point, or null and the
    // point kMissDistance along the ray.
    // A primitive that the filter stops blocks every accepted one behind it,
    // in whatever cell of the broadphase the two lie.
    PartInstance* pick(const V3D::Ray& ray, const HitTestFilter* filter, V3D::Vector3& hitPoint) const;

    // The size of the event's view, or of the workspace's viewport when the
    // event has none.
    void getViewSize(const UserInputEvent& event, int& width, int& height) const;
    // The ray of the workspace's camera through the event's point of a view
    // of the event's size (the workspace's viewport when the event has none),
    // with a unit direction.
    V3D::Ray getUnitMouseRay(const UserInputEvent& event) const;
    // The same ray with its direction kPickReach long.
    V3D::Ray getSearchRay(const UserInputEvent& event) const;
    // pick() along the unit mouse ray.
    PartInstance* getPart(const UserInputEvent& event, const HitTestFilter* filter, V3D::Vector3& hitPoint) const;
    // The part under the pointer (no filter) and the face of it that the
    // mouse ray enters; null, leaving part null and face FaceNone, when
    // nothing is under the pointer or the ray does not meet the part's box.
    Surface* getMouseSurface(const UserInputEvent& event, PartInstance*& part, NormalId& face) const;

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

private:
    Workspace* workspace;
    bool captured = false;
};

}  // namespace VNT

// The base of everything with a place in the world: models (and the world
// root) and parts. It decides which controller drives an instance and
// whether the instance heads a controlled group, keeps the frame that older
// place files stored per instance, and carries the operations that models
// and parts share: extents, the primitive that stands for the instance, ray
// hits and the announcement that something inside moved.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "V3D/AABox.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Ray.h"
#include "world/interfaces/IControllable.h"
#include "world/interfaces/ILocation.h"
#include "world/interfaces/IPrimaryPart.h"
#include "world/parts/ControllerType.h"

#include <memory>

namespace VNT {

class Adorn;
class Primitive;

extern const char sPVInstance[];

class PVInstance : public DescribedNonCreatable<PVInstance, Instance, sPVInstance>,
                   public IControllable,
                   public IPrimaryPart,
                   public ILocation {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    ~PVInstance() override;

    // Controllers.

    // The cached answer: a direct child that is controllable. Parts answer
    // from their own faces instead.
    bool isControllable() override;
    // Whether this instance heads a controlled group: it has a controllable
    // child, a controller type, and no controller above it.
    bool isControlRoot();
    // The cached controller, or the shared null controller; never null.
    Controller* getController();
    Controller::ControllerType getControllerType() const { return controllerType; }
    // Stores a different value, invalidates the caches up and down and
    // announces the change of "Controller".
    void setControllerType(Controller::ControllerType type);
    bool getControllerFlagShown() const { return controllerFlagShown; }
    void setControllerFlagShown(bool value);

    // The frame an older place file stored for this instance.
    const V3D::CoordinateFrame* getStoredFrame() const { return storedFrame.get(); }
    // The first frame given wins; later ones are ignored.
    void setStoredFrame(const V3D::CoordinateFrame& frame);
    // Forgets the stored frames of this instance and of every positioned
    // instance below it.
    void dropStoredFrames();

    // The highest positioned instance reached by walking up while the parent
    // is positioned (the instance itself when its parent is not).
    static Instance* getTopPVInstance(Instance* instance);
    // True unless the parent is a positioned instance other than the topmost
    // one above this instance.
    bool isTopLevel();
    // Inside the workspace: the model or part directly under the workspace
    // that contains this instance.
    Instance* getTopPositionedBelowRoot();

    // The instance's axes at its location, red, green and blue, length 10.
    void drawAxes(Adorn* adorn);

    // Instance hooks.
    bool askSetParent(const Instance* parent) const override;
    void onDescendantAdded(Instance* descendant) override;
    void onDescendantRemoving(const std::shared_ptr<Instance>& descendant) override;
    void onChildAdded(Instance* child) override;
    void onChildRemoving(Instance* child) override;
    // Older files keep a block of properties in a "Feature" element named
    // "Part" or "Item": it is read as this instance's own properties.
    void readProperty(XmlElement& element, IReferenceBinder& binder) override;

    // Positioned hooks.

    // The controller caches of this instance and its ancestors.
    virtual void invalidateControllerUp();
    // The controller caches of this instance and its descendants.
    virtual void invalidateControllerDown();
    // Something at or below this instance moved or changed size: the
    // enclosing models' extents are stale.
    virtual void onMoved();
    virtual V3D::AABox getWorldExtents() = 0;
    virtual V3D::AABox getLocalExtents() = 0;
    // The primitive that stands for this instance; null when none.
    virtual Primitive* getPrimitive() = 0;
    virtual bool hitTest(const V3D::Ray& ray, V3D::Vector3& point) = 0;
    // Applies the stored frames of an older place file below a parent frame.
    virtual void placeFromParentFrame(const V3D::CoordinateFrame& frame) = 0;

protected:
    PVInstance();
    void invalidateControllerCaches();
    // The cached controller was computed anew.
    virtual void onControllerComputed() {}

private:
    void computeControllable();
    void computeControlRoot();
    void computeController();

    bool controllableDirty = true;
    bool controllable = false;
    bool controlRootDirty = true;
    bool controlRoot = false;
    bool controllerDirty = true;
    std::shared_ptr<Controller> controller;
    Controller::ControllerType controllerType = Controller::None;
    bool controllerFlagShown = true;
    std::unique_ptr<V3D::CoordinateFrame> storedFrame;
};

}  // namespace VNT

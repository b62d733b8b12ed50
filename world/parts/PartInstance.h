// The brick of every world: a positioned instance that embeds its physics
// body, a kernel primitive. Every physical property (frame, size, friction,
// elasticity, anchoring, collision, surface types) lives in the primitive;
// the part's setters write through to it and then announce the change. The
// part keeps what physics does not need: shape, form factor, colour,
// transparency, reflectance, the locked flag and a few display values. A
// part takes part in physics only while it lies inside a workspace.
#pragma once

#include "core/BrickColor.h"
#include "core/Notifier.h"
#include "physics/assembly/IMoving.h"
#include "physics/geometry/SurfaceData.h"
#include "physics/Primitive.h"
#include "V3D/Color3.h"
#include "V3D/NormalId.h"
#include "world/interfaces/ICameraSubject.h"
#include "world/interfaces/IRenderable.h"
#include "world/parts/PartFrameRecord.h"
#include "world/parts/PartType.h"
#include "world/parts/PVInstance.h"
#include "world/parts/Surface.h"
#include "world/parts/Surfaces.h"

#include <memory>
#include <vector>

namespace VNT {

class Joint;
class World;

extern const char sPart[];

// The part stopped or started aggregating with its neighbours.
struct CanAggregateChanged {
    bool canAggregate;
};

// The part is being destroyed, out of every world: whatever still holds its
// primitive lets go of it now.
class PartInstance;
struct PartDestroying {
    PartInstance* part;
};

class PartInstance : public DescribedCreatable<PartInstance, PVInstance, sPart>,
                     public Notifier<PartInstance, CanAggregateChanged>,
                     public Notifier<PartInstance, PartDestroying>,
                     public IMoving,
                     public IRenderable,
                     public ICameraSubject {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    enum FormFactor : std::int32_t { SYMMETRIC = 0, BRICK = 1, PLATE = 2 };

    PartInstance();
    ~PartInstance() override;

    using Instance::addListener;
    using Instance::removeListener;
    using Notifier<PartInstance, CanAggregateChanged>::addListener;
    using Notifier<PartInstance, CanAggregateChanged>::removeListener;
    using Notifier<PartInstance, PartDestroying>::addListener;
    using Notifier<PartInstance, PartDestroying>::removeListener;

    // The part that owns a primitive; null for null or a primitive of
    // something else.
    static PartInstance* fromPrimitive(Primitive* primitive);
    Primitive* getPrimitive() override { return &primitive; }
    World* getWorld() const { return world; }
    bool isInWorld() const { return primitive.getWorld() != nullptr; }

    // Frame and motion.
    V3D::CoordinateFrame getCoordinateFrame() const;
    void setCoordinateFrame(const V3D::CoordinateFrame& frame);
    V3D::Vector3 getPosition() const { return getCoordinateFrame().translation; }
    void setPosition(const V3D::Vector3& position);
    V3D::Vector3 getVelocity() const;
    void setVelocity(const V3D::Vector3& velocity);
    V3D::Vector3 getRotVelocity() const;
    void setRotVelocity(const V3D::Vector3& velocity);
    // Moves the primitive without announcing a property change.
    void setFrameQuiet(const V3D::CoordinateFrame& frame);
    V3D::CoordinateFrame getLocation() override { return getCoordinateFrame(); }

    // Joints, in a world only.
    void breakJoints();
    void makeJoints();
    float getMass() const;
    // Raises the part in steps of 1.2 until it overlaps nothing and stands
    // on or above the ground; only inside a world.
    void moveOutOfOverlap();
    // Enters a part that waits to enter its world (World::kAwakeForEntry)
    // at once, as a move that places it clear of others needs.
    void enterWorldNow();

    // Shape, form factor and size.
    Part::PartType getShape() const { return shape; }
    void setShape(Part::PartType value);
    void setShapeUi(Part::PartType value);
    FormFactor getFormFactor() const { return formFactor; }
    void setFormFactor(FormFactor value);
    void setFormFactorUi(FormFactor value);
    V3D::Vector3 getSize() const { return primitive.getSize(); }
    void setSize(const V3D::Vector3& size);
    void setSizeUi(const V3D::Vector3& size);
    // A size counted in units of the form factor's height: each component
    // at least 1, then the height in studs.
    V3D::Vector3 snapSize(V3D::Vector3 units) const;
    // The studio's resize handle: answers whether the new frame and size
    // were kept.
    bool resize(NormalId face, int steps);

    // Appearance and behaviour.
    BrickColor getBrickColor() const { return brickColor; }
    void setBrickColor(BrickColor value);
    V3D::Color3 getColor() const { return brickColor.color3(); }
    void setColor(const V3D::Color3& color);
    float getTransparency() const { return transparency; }
    void setTransparency(float value);
    float getReflectance() const { return reflectance; }
    void setReflectance(float value);
    bool getLocked() const { return locked; }
    void setLocked(bool value);
    bool getAnchored() const { return primitive.getAnchor(); }
    void setAnchored(bool value);
    bool getCanCollide() const { return !primitive.getPreventCollide() && !primitive.getDragAnchor(); }
    void setCanCollide(bool value);
    bool getDragging() const { return primitive.getDragAnchor(); }
    void setDragging(bool value);
    float getRenderImportance() const { return renderImportance; }
    void setRenderImportance(float value);
    float getElasticity() const { return primitive.getElasticity(); }
    void setElasticity(float value);
    float getFriction() const { return primitive.getFriction(); }
    void setFriction(float value);
    float getFadeFactor() const { return fadeFactor; }
    void setFadeFactor(float value);
    // For an instance whose parent is a part: 1 - (1 - transparency) x fade
    // factor of the parent; 0 for any other parent.
    static float effectiveTransparency(const Instance* instance);

    // Faces.
    Surface& getSurface(NormalId face);
    Surfaces& getSurfaces() { return surfaces; }
    const Surfaces& getSurfaces() const { return surfaces; }
    SurfaceType getSurfaceType(NormalId face) const { return static_cast<SurfaceType>(primitive.getSurfaceType(face)); }
    const SurfaceData& getSurfaceData(NormalId face) const;
    // Stores a record; a default one frees the face's own record.
    void storeSurfaceData(NormalId face, const SurfaceData& data);
    // A face's type, input or parameter changed.
    void onSurfaceChanged(NormalId face);
    bool hasMovingSurface();
    // The face of the part's box that the ray meets first, or null.
    Surface* surfaceHit(const V3D::Ray& ray, NormalId& face);

    const PartFrameRecord& getCachedFrameRecord();
    // The frame snapped to the studio grid equals the frame.
    bool isAligned();

    void fireTouched(PartInstance* other);
    void fireOutfitChanged();

    static bool isHingeOrMotorJoint(const Joint* joint);
    static bool isSteppingMotorJoint(const Joint* joint);
    // Whether a hinge or motor joint (the rotate kinds 1, 2 and 3) sits on the Top face
    // and another on the Bottom face.
    bool hasMotorJointsTopAndBottom() const;
    // Whether a weld, snap or motor joint sits on the Top face and another
    // on the Bottom face: the part is held in place from both sides.
    bool isHeldTopAndBottom() const;

    // A part's own flag; for anything else whether any part below is locked.
    static bool isLockedInSubtree(const Instance* instance);
    // On a part, or on every part below anything else (parts' children are
    // not visited).
    static void setLockedInSubtree(Instance* instance, bool value);

    // Controllable: a motor face driven by a controller input.
    bool isControllable() override;
    PartInstance* getPrimaryPart() override { return this; }

    // Instance hooks.
    void onGuidAssigned() override;
    void setName(const std::string& name) override;
    void onAncestorChanged(const AncestorChanged& event) override;
    void invalidateControllerDown() override;
    V3D::AABox getWorldExtents() override;
    V3D::AABox getLocalExtents() override;
    bool hitTest(const V3D::Ray& ray, V3D::Vector3& point) override;
    void placeFromParentFrame(const V3D::CoordinateFrame& frame) override;

    // Moving notices.
    void setCanAggregate(bool value) override;
    bool hasTouchedListeners() const override;

    // Camera subject.
    void onCameraNear(float distance) override;
    void getCameraIgnorePrimitives(std::vector<Primitive*>& primitives) override;
    V3D::CoordinateFrame getSubjectFrame() override { return getCoordinateFrame(); }

    // Renderable.
    bool shouldRender3dAdorn() override;
    void render3dAdorn(Adorn* adorn) override;
    void render3dSelect(Adorn* adorn, int style) override;
    bool selectionBox(V3D::CoordinateFrame& frame, V3D::Vector3& size) override;

protected:
    void onControllerComputed() override;

private:
    // Whether joints of the counted types sit on both the Top and the
    // Bottom face.
    bool hasJointsTopAndBottom(bool (*counts)(int type)) const;
    void updateWorld();
    void frameChanged();
    // A part asleep in a world moves at a velocity written to it: its
    // assembly wakes (an anchored one stays as it is).
    void wakeForNewMotion();
    V3D::Vector3 sizeInUnits(const V3D::Vector3& size) const;

    Part::PartType shape = Part::BLOCK;
    FormFactor formFactor = BRICK;
    BrickColor brickColor;
    float transparency = 0.0f;
    float reflectance = 0.0f;
    bool locked = false;
    Surfaces surfaces;
    float renderImportance = 0.0f;
    mutable Primitive primitive;
    World* world = nullptr;
    float fadeFactor = 1.0f;
    bool recordDirty = true;
    // What the adornments draw from, made by the first that asks: most
    // parts never show one.
    std::unique_ptr<PartFrameRecord> record;
    bool movingSurfaceDirty = true;
    bool movingSurface = false;
};

// Appends every part in the subtree (the instance itself included), depth
// first, children of parts included.
void collectParts(Instance* instance, std::vector<std::shared_ptr<PartInstance>>& parts);

}  // namespace VNT

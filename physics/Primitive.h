// The kernel body of one part: its shape, rigid-body state, joints and
// contacts, and its place in a world. Setters that change what the world
// depends on tell the world at once.
#pragma once

#include "core/Guid.h"
#include "physics/assembly/Clump.h"
#include "physics/collision/CellBox.h"
#include "physics/geometry/Extents.h"
#include "physics/geometry/FaceQuad.h"
#include "physics/geometry/Geometry.h"
#include "physics/geometry/SurfaceData.h"
#include "physics/stages/EdgeList.h"
#include "physics/stages/IPipelined.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/NormalId.h"
#include "V3D/Ray.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <memory>

namespace VNT {

class Body;
class Controller;
class Edge;
class Geometry;
class IMoving;
class Joint;
class World;

class Primitive : public IPipelined {
public:
    explicit Primitive(std::int32_t geometryType);
    ~Primitive() override;
    Primitive(const Primitive&) = delete;
    Primitive& operator=(const Primitive&) = delete;

    virtual float getRadius() const;

    void setGuid(const Guid& g);
    const Guid& getGuid() const { return guid; }
    bool getHasGuid() const { return hasGuid; }
    void setRootPriority(std::int32_t value);
    std::int32_t getRootPriority() const { return rootPriority; }
    std::int32_t getTreeDepth() const;

    // The top clump of the primitive's clump hierarchy (its assembly), or null.
    Clump* getClump() const { return clump ? clump->getTop() : nullptr; }
    // The clump object the primitive is a member of, or null.
    Clump* getOwnClump() const { return clump; }
    void setClump(Clump* c) { clump = c; }

    bool isAnchored() const { return dragAnchored || anchored || characterAnchored; }
    void setAnchor(bool value);
    void setDragAnchor(bool value);
    void setCharacterAnchor(bool value);
    bool getAnchor() const { return anchored; }
    bool getDragAnchor() const { return dragAnchored; }
    bool getCharacterAnchor() const { return characterAnchored; }
    void setPreventCollide(bool value);
    bool getPreventCollide() const { return preventCollide; }
    void setCanSleep(bool value);
    bool getCanSleep() const { return canSleep; }
    void setFriction(float value);
    float getFriction() const { return friction; }
    void setElasticity(float value);
    float getElasticity() const { return elasticity; }
    // Faces are NormalId values 0 to 5; the setters ignore any other value
    // and the getters answer the defaults for it.
    void setSurfaceType(int face, std::int32_t type);
    std::int32_t getSurfaceType(int face) const;
    void setSurfaceInput(int face, const SurfaceData& data);
    // The face's record, or the shared default {NoInput, -0.5, 0.5}.
    const SurfaceData& getSurfaceInput(int face) const;
    bool hasSurfaceInputRecord(int face) const;
    // Null binds the shared null controller; answers the bound controller.
    Controller* setController(Controller* c);
    Controller* getController() const { return controller; }

    // Velocities, frames and sizes that are not finite never reach the
    // kernel: they would spread through every body they touch and make the
    // broadphase walk the whole cell range. The setters refuse such
    // velocities and frames (nothing changes); see setSize for sizes.
    void setVelocity(const V3D::Vector3& linear, const V3D::Vector3& angular);
    // Whether the frame's position and both velocities are finite.
    bool hasFiniteMotion();
    void setMass(float mass);
    // Each component counts by its absolute value (a negative size is a
    // mirrored box of the same extent), a component that is not finite keeps
    // its current value, and then the clamp holds every component at most 512
    // and the volume at about 1,000,000.
    void setSize(const V3D::Vector3& size);
    const V3D::Vector3& getSize() const;
    void setGeometryType(std::int32_t type);
    std::int32_t getGeometryType() const;
    Geometry* getGeometry() const { return geometry.get(); }
    Body* getBody() const { return body.get(); }

    const V3D::CoordinateFrame& getCoordinateFrame();
    void setCoordinateFrame(const V3D::CoordinateFrame& frame);
    void setPV(const V3D::CoordinateFrame& frame, const V3D::Vector3& linear, const V3D::Vector3& angular);
    V3D::CoordinateFrame getCornerFrame();
    void setCornerFrame(const V3D::CoordinateFrame& frame);
    // Face k's frame: rotation normalIdToMatrix3(k), translation the face's
    // unit normal times the full size (twice as far out as the face).
    V3D::CoordinateFrame getFaceFrame(NormalId face) const;
    // The corners of face k of the box of +-size/2, in body or world space.
    FaceQuad getFaceCorners(NormalId face) const;
    FaceQuad getFaceCornersInWorld(NormalId face);
    // The box the primitive can reach, with a margin of 0.01; its half size
    // is held to what a block of the largest size can reach, whatever its
    // rotation holds.
    const Extents& getFastFuzzyExtents();
    // Whether getFastFuzzyExtents and getCoordinateFrame would only read:
    // the body's frame follows its root and the extents were made from it.
    bool hasFreshExtents() const;
    // The cached extents as they are, without bringing them up to date.
    const Extents& getStoredFuzzyExtents() const { return fuzzyExtents; }
    // Asks the processor to fetch what getFastFuzzyExtents reads first.
    void prefetchForExtents() const {
        __builtin_prefetch(&body);
        __builtin_prefetch(&fuzzyExtents);
    }
    bool hitTest(const V3D::Ray& worldRay, V3D::Vector3& hitPoint, bool& inside);

    float getContactStiffness();

    // Edge lists.
    Edge* firstJoint() const;
    Edge* nextJoint(Edge* e) const;
    Edge* firstContact() const;
    Edge* nextContact(Edge* e) const;
    Edge* firstEdge() const;
    Edge* nextEdge(Edge* e) const;
    Edge* getJointAt(int i) const { return joints.getEdge(i); }
    Edge* getContactAt(int i) const { return contacts.getEdge(i); }
    int getNumJoints() const { return joints.size(); }
    int getNumContacts() const { return contacts.size(); }
    Edge* firstRigidJoint() const;
    Edge* nextRigidJoint(Edge* e) const;
    static Edge* getJoint(const Primitive* a, const Primitive* b);
    static Edge* getContact(const Primitive* a, const Primitive* b);
    static void insertEdge(Edge* e);
    static void removeEdge(Edge* e);
    static Primitive* getEdgeChild(const Edge* e);
    static void reportTouch(Primitive* a, Primitive* b);

    World* getWorld() const { return world; }
    std::int32_t getWorldIndex() const { return worldIndex; }
    IMoving* getOwner() const { return owner; }
    void setOwner(IMoving* o) { owner = o; }
    // Tells the owner that the primitive moves (its moving notice).
    void notifyOwnerMoved();

    // The members are ordered so that the object has no padding (a world
    // holds one per part).
    // Set by the world on insertion and removal.
    World* world = nullptr;
    // Kept by the clump stage: the ground joint (anchor or free) that ties
    // the primitive to the world while it is in one.
    std::unique_ptr<Joint> groundJoint;
    // Kept by the broadphase: the level of the primitive's cells (-1 when
    // it is not in the broadphase) and the cell range it occupies there.
    std::int32_t cellLevel = -1;
    CellBox cellBox;
    std::int32_t worldIndex = -1;

private:
    void onAnchorFlagChanged(bool wasAnchored);
    void refreshContactParams();
    Edge* nextRigid(int from) const;

    std::int32_t rootPriority = 1;
    Guid guid;
    EdgeList contacts;
    EdgeList joints;
    Clump* clump = nullptr;
    Extents fuzzyExtents;
    std::int32_t extentsStamp = -2;
    float contactStiffness = 0.0f;
    Geometry::Owned geometry;
    std::unique_ptr<Body> body;
    IMoving* owner = nullptr;
    // Only faces whose input differs from the default have a record (a bit
    // of surfaceInputFaces); the six records exist while any face has one.
    std::unique_ptr<SurfaceData[]> surfaceInputs;
    Controller* controller;
    float friction = 0.0f;
    float elasticity = 0.75f;
    std::int32_t surfaceType[6] = {0, 0, 0, 0, 0, 0};
    std::uint8_t surfaceInputFaces = 0;
    bool hasGuid = false;
    bool dragAnchored = false;
    bool anchored = false;
    bool characterAnchored = false;
    bool preventCollide = false;
    bool canSleep = true;
    bool contactStiffnessDirty = true;
};

}  // namespace VNT

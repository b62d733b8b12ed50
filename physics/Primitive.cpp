/*
 * Holds the state of one simulated part: its shape, body, anchor flags, surface data and the edges
 * that tie it to others. Many setters drop an unchanged value, store a new one and then tell the
 * world or its clump stage, if there is a world. Size drives mass, and mass drives the body's
 * moment. The fuzzy extents and the contact stiffness are computed on demand, the first checked by
 * a stamp of the body's state, the second by a dirty flag. Joints and contacts lie in separate
 * lists, which the edge walks join into one sequence.
 */
#include "physics/Primitive.h"

#include "physics/assembly/Clump.h"
#include "physics/assembly/IMoving.h"
#include "physics/collision/Contact.h"
#include "physics/Controller.h"
#include "physics/geometry/Geometry.h"
#include "physics/joints/Joint.h"
#include "physics/kernel/Body.h"
#include "physics/stages/ClumpStage.h"
#include "physics/stages/Edge.h"
#include "physics/stages/SleepRecord.h"
#include "physics/World.h"
#include "V3D/Math.h"
#include "V3D/Scalar.h"

#include <algorithm>
#include <cmath>

namespace VNT {

Primitive::Primitive(std::int32_t geometryType)
    : geometry(Geometry::create(geometryType)), body(std::make_unique<Body>()), controller(NullController::shared()) {}

// Defaulted here, where Body is a complete type, because the owning pointer needs that to delete
// it.
Primitive::~Primitive() = default;

float Primitive::getRadius() const { return geometry->getRadius(); }

void Primitive::setGuid(const Guid& g) {
    guid = g;
    hasGuid = true;
}

// The priority can only change while the primitive is outside a world; inside one the call has no
// effect.
void Primitive::setRootPriority(std::int32_t value) {
    if (world || value == rootPriority)
        return;
    rootPriority = value;
}

// The primitive's own body counts, so a root answers 1 and a child of the root 2.
std::int32_t Primitive::getTreeDepth() const {
    std::int32_t depth = 1;
    for (Body* b = body->getParent(); b; b = b->getParent())
        ++depth;
    return depth;
}

// Callers read isAnchored() before they write their flag and pass that answer in. Only a change of
// the overall answer reaches the clump stage, so the three anchor setters can share this step.
void Primitive::onAnchorFlagChanged(bool wasAnchored) {
    const bool now = isAnchored();
    if (now == wasAnchored || !world)
        return;
    ClumpStage* clumpStage = world->getClumpStage();
    if (now)
        clumpStage->anchorPrimitive(this);
    else if (world->keepLoosened(this))
        clumpStage->unanchorPrimitive(this);
}

void Primitive::setAnchor(bool value) {
    if (value == anchored)
        return;
    const bool was = isAnchored();
    anchored = value;
    onAnchorFlagChanged(was);
}

void Primitive::setDragAnchor(bool value) {
    if (value == dragAnchored)
        return;
    const bool was = isAnchored();
    dragAnchored = value;
    onAnchorFlagChanged(was);
}

void Primitive::setCharacterAnchor(bool value) {
    if (value == characterAnchored)
        return;
    const bool was = isAnchored();
    characterAnchored = value;
    onAnchorFlagChanged(was);
}

void Primitive::setPreventCollide(bool value) { preventCollide = value; }

void Primitive::setCanSleep(bool value) {
    if (value == canSleep)
        return;
    canSleep = value;
    if (world)
        world->getClumpStage()->onPrimitiveCanSleepChanged(this);
}

// Contacts are refreshed only inside a world. The cast holds because insertEdge puts nothing but
// edges that answer isContact() into this list.
void Primitive::refreshContactParams() {
    if (!world)
        return;
    for (int i = 0; i < contacts.size(); ++i)
        static_cast<Contact*>(contacts.getEdge(i))->updateParams();
}

void Primitive::setFriction(float value) {
    if (value == friction)
        return;
    friction = value;
    refreshContactParams();
}

void Primitive::setElasticity(float value) {
    if (value == elasticity)
        return;
    elasticity = value;
    refreshContactParams();
}

namespace {
bool isFace(int face) { return face >= 0 && face < 6; }
}  // namespace

void Primitive::setSurfaceType(int face, std::int32_t type) {
    if (isFace(face))
        surfaceType[face] = type;
}

std::int32_t Primitive::getSurfaceType(int face) const { return isFace(face) ? surfaceType[face] : 0; }

// Bit n of surfaceInputFaces says that face n has a record of its own. The array of six is made
// for the first record and released with the last: from an empty mask, data on face 2 sets the
// mask to 4 and allocates; default data on face 2 brings it back to 0 and frees the array.
void Primitive::setSurfaceInput(int face, const SurfaceData& data) {
    if (!isFace(face))
        return;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << face);
    if (!(surfaceInputFaces & bit)) {
        // Default data on a face without a record changes nothing, so it must not cause an
        // allocation.
        if (data.isDefault())
            return;
        if (!surfaceInputs)
            surfaceInputs.reset(new SurfaceData[6]);
        surfaceInputFaces = static_cast<std::uint8_t>(surfaceInputFaces | bit);
    } else if (surfaceInputs[face] == data) {
        return;
    } else if (data.isDefault()) {
        // While other faces keep the array alive, the cleared slot still holds its old data; only
        // the mask tells that it no longer counts.
        surfaceInputFaces = static_cast<std::uint8_t>(surfaceInputFaces & ~bit);
        if (!surfaceInputFaces)
            surfaceInputs.reset();
        return;
    }
    surfaceInputs[face] = data;
}

// Reads go through the mask, since the array may be absent or the slot out of date. A face out of
// range gets the default data too.
const SurfaceData& Primitive::getSurfaceInput(int face) const {
    return hasSurfaceInputRecord(face) ? surfaceInputs[face] : SurfaceData::defaultData();
}

// The range check comes first, so the shift never sees a negative or too large face.
bool Primitive::hasSurfaceInputRecord(int face) const { return isFace(face) && (surfaceInputFaces >> face & 1u); }

// Null is replaced by the shared null controller, so users of the controller need no null test;
// the answer is the controller really stored.
Controller* Primitive::setController(Controller* c) {
    if (!c)
        c = NullController::shared();
    controller = c;
    return controller;
}

namespace {

// The largest size of a component, and a little more than the half extent
// a block of 512 on every side reaches along any world axis (half its space
// diagonal, 443.405).
const float kMaxSize = 512.0f;
const float kMaxHalfExtent = 443.5f;

bool isFiniteFrame(const V3D::CoordinateFrame& f) {
    for (int c = 0; c < 3; ++c)
        if (!f.rotation.getColumn(c).isFinite())
            return false;
    return f.translation.isFinite();
}

}  // namespace

// One component that is not finite rejects the whole call, and the body keeps both old velocities.
void Primitive::setVelocity(const V3D::Vector3& linear, const V3D::Vector3& angular) {
    if (!linear.isFinite() || !angular.isFinite())
        return;
    body->setVelocity(Velocity(linear, angular));
}

// The moment comes from the current shape, so a new size has to be in the geometry before this is
// called.
void Primitive::setMass(float mass) {
    body->setMass(mass);
    body->setMoment(geometry->getMoment(mass));
    contactStiffnessDirty = true;
}

const V3D::Vector3& Primitive::getSize() const { return geometry->getSize(); }

std::int32_t Primitive::getGeometryType() const { return geometry->getGeometryType(); }

// Cleans the request axis by axis: a negative length turns positive, a length that is not finite
// keeps the current one, and each is capped at kMaxSize.
void Primitive::setSize(const V3D::Vector3& requested) {
    V3D::Vector3 s = requested;
    const V3D::Vector3 current = geometry->getSize();
    for (int a = 0; a < 3; ++a) {
        s[a] = V3D::isFinite(s[a]) ? std::fabs(s[a]) : current[a];
        if (s[a] > kMaxSize)
            s[a] = kMaxSize;
    }
    // The volume is limited by shortening y alone: 512 x 512 x 512 gives floor(1000000 / 262144) =
    // 3, so the size becomes 512 x 3 x 512.
    if (s.x * s.y * s.z > 1000000.0f)
        s.y = std::floor(1000000.0f / (s.x * s.z));
    // Compared after the limits are applied, so a request that is cut back to the current size
    // does nothing.
    if (s == geometry->getSize())
        return;
    // The extents depend on the size as well as on the body's state, so the stamp is overwritten
    // to make the cached box count as stale.
    extentsStamp = -2;
    // The shared empty shape keeps size zero for every primitive that has it.
    if (geometry.get() != Geometry::emptyGeometry())
        geometry->setSize(s);
    // The mass equals the volume, a density of 1, and replaces a mass set earlier through setMass.
    setMass(geometry->getVolume());
    if (world)
        world->notifyPrimitiveMoved(this);
    contactStiffnessDirty = true;
}

void Primitive::setGeometryType(std::int32_t type) {
    if (type == geometry->getGeometryType())
        return;
    // Copied before the shape is replaced, so that the new shape can be given the old size through
    // setSize and its limits.
    const V3D::Vector3 oldSize = geometry->getSize();
    geometry = Geometry::create(type);
    if (world)
        world->notifyGeometryChanged(this);
    setSize(oldSize);
    contactStiffnessDirty = true;
}

const V3D::CoordinateFrame& Primitive::getCoordinateFrame() { return body->getCoordinateFrame(); }

bool Primitive::hasFiniteMotion() {
    const PV& pv = body->getPV();
    return pv.coordinateFrame.translation.isFinite() && pv.velocity.linear.isFinite() && pv.velocity.angular.isFinite();
}

void Primitive::notifyOwnerMoved() {
    if (owner)
        owner->touch();
}

void Primitive::setCoordinateFrame(const V3D::CoordinateFrame& frame) {
    // A frame that is not finite is refused before it can spread to the clump and the world, and
    // an equal one causes no wake or notice.
    if (!isFiniteFrame(frame) || body->getCoordinateFrame() == frame)
        return;
    if (Clump* top = getClump()) {
        // Only the root moves a clump; the members follow through their bodies.
        if (top->getRootPrimitive() != this)
            return;
        // The root's body is moved before anything is told, so the wake and the world's notice
        // work with the new frame. An anchored root does not wake its assembly.
        body->setCoordinateFrame(frame);
        top->wakeBodies();
        if (world) {
            world->notifyClumpMoved(top);
            if (!isAnchored())
                world->wakeAssembly(this, false);
        }
        return;
    }
    body->setCoordinateFrame(frame);
    notifyOwnerMoved();
    if (world)
        world->notifyPrimitiveMoved(this);
}

// All three values are checked before either is written, so a bad frame cannot leave a new
// velocity behind.
void Primitive::setPV(const V3D::CoordinateFrame& frame, const V3D::Vector3& linear, const V3D::Vector3& angular) {
    if (!isFiniteFrame(frame) || !linear.isFinite() || !angular.isFinite())
        return;
    setVelocity(linear, angular);
    setCoordinateFrame(frame);
}

// The corner is the one at minus half the size in object space: a 4 x 1 x 2 part at the origin
// without rotation has it at (-2, -0.5, -1). setCornerFrame adds the same offset back.
V3D::CoordinateFrame Primitive::getCornerFrame() {
    const V3D::CoordinateFrame& f = getCoordinateFrame();
    return V3D::CoordinateFrame(f.rotation, f.pointToWorldSpace(-getSize() / 2.0f));
}

void Primitive::setCornerFrame(const V3D::CoordinateFrame& frame) {
    setCoordinateFrame(V3D::CoordinateFrame(frame.rotation, frame.translation + frame.rotation * (getSize() / 2.0f)));
}

V3D::CoordinateFrame Primitive::getFaceFrame(NormalId face) const {
    return V3D::CoordinateFrame(normalIdToMatrix3(face), normalIdToVector3(face) * getSize());
}

FaceQuad Primitive::getFaceCorners(NormalId face) const {
    const V3D::Vector3 half = getSize() / 2.0f;
    return Extents(-half, half).getFaceCorners(face);
}

FaceQuad Primitive::getFaceCornersInWorld(NormalId face) { return getFaceCorners(face).toWorld(getCoordinateFrame()); }

bool Primitive::hasFreshExtents() const { return body->isFresh() && extentsStamp == body->getStateStamp(); }

const Extents& Primitive::getFastFuzzyExtents() {
    // Must come before the comparison, because a body that follows a parent may otherwise still
    // show an old stamp.
    body->refreshFromParent();
    if (extentsStamp != body->getStateStamp()) {
        const V3D::CoordinateFrame& f = body->getCoordinateFrameFast();
        V3D::Vector3 half = geometry->getWorldHalfExtents(f.rotation);
        for (int a = 0; a < 3; ++a)
            if (!(half[a] <= kMaxHalfExtent))
                half[a] = kMaxHalfExtent;
        // Each box grows by 0.01 on every side, so two parts with a gap just under 0.02 still
        // count as touching.
        const V3D::Vector3 margin(0.01f, 0.01f, 0.01f);
        fuzzyExtents = Extents(f.translation - half - margin, f.translation + half + margin);
        extentsStamp = body->getStateStamp();
    }
    return fuzzyExtents;
}

// The ray is tested in object space, where the shape is centred and unrotated. The transpose
// undoes the rotation, and the direction is only rotated, never shifted. On a miss hitPoint stays
// as it was.
bool Primitive::hitTest(const V3D::Ray& worldRay, V3D::Vector3& hitPoint, bool& inside) {
    const V3D::CoordinateFrame& f = getCoordinateFrame();
    const V3D::Ray local = V3D::Ray::fromOriginAndDirection(f.pointToObjectSpace(worldRay.origin),
                                                            f.rotation.transpose() * worldRay.direction);
    V3D::Vector3 localHit;
    if (!geometry->hitTest(local, localHit, inside))
        return false;
    hitPoint = f.pointToWorldSpace(localHit);
    return true;
}

namespace {

// Expects whole sizes in rising order, a <= b <= c; the defaults rely on it, as with a = 1 and b =
// 2 the last case starts at c = 5. Small blocks have fixed values, larger ones a formula: 1 x 2 x
// 4 gives 4.79, 2 x 4 x 4 gives 0.66 * 4 * 4 = 10.56.
float blockBase(int a, int b, int c) {
    const float fc = static_cast<float>(c);
    if (a == 1) {
        if (b == 1) {
            switch (c) {
            case 1: return 0.91f;
            case 2: return 1.61f;
            case 3: return 2.0f;
            case 4: return 2.13f;
            default: return 0.4f * fc;
            }
        }
        if (b == 2) {
            switch (c) {
            case 2: return 3.5f;
            case 3: return 4.16f;
            case 4: return 4.79f;
            default: return c < 15 ? 0.9f * fc : 0.75f * fc;
            }
        }
        if (b == 3)
            return c < 7 ? 1.66f * fc : 1.18f * fc;
        if (b == 4)
            return c < 7 ? 2.26f * fc : 1.53f * fc;
        return (0.3f * static_cast<float>(b) + 0.66f) * fc;
    }
    if (a == 2) {
        if (b == 2) {
            switch (c) {
            case 2: return 7.34f;
            case 3: return 9.9f;
            case 4: return 11.22f;
            default: return c < 15 ? 1.9f * fc : 1.5f * fc;
            }
        }
        if (b == 3) {
            switch (c) {
            case 3: return 15.0f;
            case 4: return 19.0f;
            default: return c < 15 ? 2.0f * fc : 1.5f * fc;
            }
        }
        return 0.66f * static_cast<float>(b) * fc;
    }
    // Reached only when every side is at least 3: 3 x 4 x 5 gives 60 * 0.25 = 15.
    return static_cast<float>(a) * static_cast<float>(b) * fc * 0.25f;
}

float ballBase(int a) {
    switch (a) {
    case 1: return 0.23f;
    case 2: return 1.49f;
    case 3: return 4.43f;
    case 4: return 11.5f;
    // Beyond the fixed values the result grows with the cube of the size: 5 gives 0.175 * 125 =
    // 21.875.
    default: return 0.175f * static_cast<float>(a) * static_cast<float>(a) * static_cast<float>(a);
    }
}

// Rounded to a whole number within 1 to 512; a value that is not a number
// counts as 1 (it must never reach the conversion to int).
int clampRound(float s) {
    if (!(s >= 1.0f))
        return 1;
    // Halves round up, so 2.5 gives 3. The cap is applied before the conversion, which keeps the
    // value within the range of int.
    return static_cast<int>(std::floor(std::min(s, kMaxSize) + 0.5f));
}

}  // namespace

float Primitive::getContactStiffness() {
    if (contactStiffnessDirty) {
        // Sorting makes the result independent of which axis is longest and meets the order
        // blockBase needs.
        const V3D::Vector3 s = Math::sortComponents(getSize());
        const int a = clampRound(s.x), b = clampRound(s.y), c = clampRound(s.z);
        const float base = geometry->getGeometryType() == Geometry::BALL ? ballBase(a) : blockBase(a, b, c);
        // clampRound counts a side thinner than 1 as 1, so the real thickness is multiplied in
        // here: 0.4 x 1 x 2 gives 1.61 * 960000 * 0.4 = 618240.
        contactStiffness = s.x < 1.0f ? base * 960000.0f * s.x : base * 960000.0f;
        contactStiffnessDirty = false;
    }
    return contactStiffness;
}

Edge* Primitive::firstJoint() const { return joints.size() > 0 ? joints.getEdge(0) : nullptr; }

// The position is looked up from e itself, so e must still be in this primitive's list; a walk
// that removes edges has to fetch the next one first.
Edge* Primitive::nextJoint(Edge* e) const {
    const int i = e->indexIn(this) + 1;
    return i < joints.size() ? joints.getEdge(i) : nullptr;
}

Edge* Primitive::firstContact() const { return contacts.size() > 0 ? contacts.getEdge(0) : nullptr; }

Edge* Primitive::nextContact(Edge* e) const {
    const int i = e->indexIn(this) + 1;
    return i < contacts.size() ? contacts.getEdge(i) : nullptr;
}

Edge* Primitive::firstEdge() const {
    Edge* e = firstJoint();
    return e ? e : firstContact();
}

// The walk runs through the joints and then the contacts. After the last joint it goes on to the
// first contact, and null after the last contact ends it.
Edge* Primitive::nextEdge(Edge* e) const {
    if (e->isContact())
        return nextContact(e);
    Edge* n = nextJoint(e);
    return n ? n : firstContact();
}

namespace {
// Only for edges from a joints list, since the cast to Joint is not checked. Welds and snaps are
// rigid; glue and motors are not.
bool isRigid(const Edge* e) {
    const Joint::JointType t = static_cast<const Joint*>(e)->getJointType();
    return t == Joint::WELD_JOINT || t == Joint::SNAP_JOINT;
}
}  // namespace

// Scans from a list position, inclusive: firstRigidJoint starts at 0, nextRigidJoint one past the
// given edge.
Edge* Primitive::nextRigid(int from) const {
    for (int i = from; i < joints.size(); ++i)
        if (isRigid(joints.getEdge(i)))
            return joints.getEdge(i);
    return nullptr;
}

Edge* Primitive::firstRigidJoint() const { return nextRigid(0); }

Edge* Primitive::nextRigidJoint(Edge* e) const { return nextRigid(e->indexIn(this) + 1); }

// An edge between two primitives is listed at both, so searching the shorter list is enough.
// Neither argument may be null.
Edge* Primitive::getJoint(const Primitive* a, const Primitive* b) {
    return a->joints.size() <= b->joints.size() ? a->joints.find(b, a) : b->joints.find(a, b);
}

Edge* Primitive::getContact(const Primitive* a, const Primitive* b) {
    return a->contacts.size() <= b->contacts.size() ? a->contacts.find(b, a) : b->contacts.find(a, b);
}

// Files the edge with each end it has; a ground joint has only one.
void Primitive::insertEdge(Edge* e) {
    for (int i = 0; i < 2; ++i) {
        Primitive* p = e->getPrimitive(i);
        if (p)
            (e->isContact() ? p->contacts : p->joints).insert(e, p);
    }
}

// Finds the lists through the edge's current ends, so the ends must be the same as at insertion,
// or an old end keeps the edge.
void Primitive::removeEdge(Edge* e) {
    for (int i = 0; i < 2; ++i) {
        Primitive* p = e->getPrimitive(i);
        if (p)
            (e->isContact() ? p->contacts : p->joints).remove(e, p);
    }
}

// Answers primitive1 unless it is missing or its body is the parent of primitive0's. Two bodies
// that are not parent and child also give primitive1, so the answer means a child only for an edge
// of the body tree.
Primitive* Primitive::getEdgeChild(const Edge* e) {
    Primitive* p0 = e->primitive0;
    Primitive* p1 = e->primitive1;
    if (p1 && p0->getBody()->getParent() != p1->getBody())
        return p1;
    return p0;
}

namespace {

// Whether the primitive's assembly has a sleep record that says it is awake.
bool awakeByRecord(const Primitive* p) {
    const Clump* c = p->getClump();
    // Without a clump or a sleep record the primitive does not count as awake.
    if (!c || c->sleepRecord == nullptr)
        return false;
    const std::int32_t s = c->sleepRecord->state;
    return s >= 1 && s <= 3;
}

}  // namespace

// Each direction is judged by its own first primitive, whose owner must have touch listeners, so
// one touch gives zero, one or two notices. The world may come from either side, and one awake
// assembly is enough for both directions.
void Primitive::reportTouch(Primitive* a, Primitive* b) {
    Primitive* pair[2][2] = {{a, b}, {b, a}};
    for (auto& d : pair) {
        Primitive* first = d[0];
        Primitive* second = d[1];
        if (!first->owner || !first->owner->hasTouchedListeners())
            continue;
        World* w = first->world ? first->world : second->world;
        if (w && (awakeByRecord(first) || awakeByRecord(second)))
            w->notifyTouch(first, second);
    }
}

}  // namespace VNT

/*
 * Drives a character through its states: one update refreshes what the current state senses, lets
 * at most one table transition replace the state object, then steps whichever state is current.
 * The transition table also decides what is sensed, because the floor and climb probes run just
 * for states whose row has an entry for their events. Derived states read the results, floorPart,
 * floorPoint and climbable, in their own physics. Exit and entry effects sit in destructors and
 * constructors, so the old object has to be destroyed before the new one is built.
 */
#include "characters/states/HumanoidState.h"

#include "characters/humanoid/Humanoid.h"
#include "characters/states/Climbing.h"
#include "characters/states/Dead.h"
#include "characters/states/FallingDown.h"
#include "characters/states/Flying.h"
#include "characters/states/Freefall.h"
#include "characters/states/GettingUp.h"
#include "characters/states/Jumping.h"
#include "characters/states/Landed.h"
#include "characters/states/Running.h"
#include "characters/states/RunningNoPhysics.h"
#include "characters/states/Seated.h"
#include "characters/states/StrafingNoPhysics.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/ServiceProvider.h"
#include "physics/collision/Contact.h"
#include "physics/collision/ContactManager.h"
#include "physics/kernel/Body.h"
#include "physics/Primitive.h"
#include "physics/World.h"
#include "V3D/Ray.h"
#include "world/model/GameSettings.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/services/GeometryService.h"

#include <cmath>
#include <limits>
#include <set>

namespace VNT {
namespace HUMAN {

namespace {

const int X = NoTransition;

// Rows in state-type order; columns are the events in test order.
const int kTransitions[12][NumEvents] = {
    /* FallingDown       */ {Dead, X, X, X, Seated, X, X, X, X, X, X, X, X, X, X, GettingUp, X},
    /* GettingUp         */ {Dead, X, X, X, Seated, X, X, Running, X, X, X, X, X, X, X, X, X},
    /* Jumping           */ {Dead, X, X, X, Seated, X, FallingDown, X, X, X, Freefall, X, X, X, Freefall, Freefall, X},
    /* Freefall          */ {Dead, X, X, X, Seated, X, FallingDown, X, X, X, X, Landed, X, X, X, X, X},
    /* Flying            */ {Dead, X, X, X, Seated, X, FallingDown, X, Climbing, X, X, Running, X, X, X, X, X},
    /* Landed            */ {Dead, X, X, X, Seated, X, FallingDown, X, Climbing, X, Freefall, X, X, X, X, Running, X},
    /* Running           */
    {Dead, Jumping, X, X, Seated, X, FallingDown, X, Climbing, X, Freefall, X, X, X, X, RunningNoPhysics, X},
    /* RunningNoPhysics  */
    {Dead, Jumping, StrafingNoPhysics, X, Seated, X, X, X, Climbing, X, Freefall, X, Running, X, X, X, Running},
    /* StrafingNoPhysics */
    {Dead, Jumping, X, Running, Seated, X, X, X, Climbing, X, Freefall, X, Running, X, X, X, Running},
    /* Climbing          */
    {Dead, Jumping, X, X, Seated, X, FallingDown, X, X, Running, Climbing, Climbing, X, X, X, X, X},
    /* Seated            */ {Dead, Jumping, X, X, X, Running, X, X, X, X, X, X, X, X, X, X, X},
    /* Dead              */ {X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X},
};

// Walks the whole tree below the instance but does not add the instance's own primitive; a null
// child list ends the branch.
void collectPrimitives(Instance* instance, std::set<const Primitive*>& out) {
    if (auto list = instance->getChildren())
        for (const auto& child : *list) {
            if (auto* part = dynamic_cast<PartInstance*>(child.get()))
                out.insert(part->getPrimitive());
            collectPrimitives(child.get(), out);
        }
}

// Compares names up the base chain, starting with the class itself, so an exact match counts as
// deriving.
bool derivesFrom(const Reflection::ClassDescriptor* c, const char* name) {
    for (; c; c = c->getBase())
        if (c->name.toString() == name)
            return true;
    return false;
}

// Depth-first search that stops at the first match; the instance passed in is not tested itself.
bool hasDescendantOfClass(Instance* instance, const char* className) {
    if (auto list = instance->getChildren())
        for (const auto& child : *list)
            if (derivesFrom(&child->getDescriptor(), className) || hasDescendantOfClass(child.get(), className))
                return true;
    return false;
}

// The left leg decides when both exist. With no leg the result is -1, which callers must test for
// before using it as a length.
float legLength(Humanoid* h) {
    if (PartInstance* leg = h->getLeftLeg())
        return leg->getSize().y;
    if (PartInstance* leg = h->getRightLeg())
        return leg->getSize().y;
    return -1.0f;
}

}  // namespace

// Out-of-range arguments give NoTransition here, whereas checkTransitions and preStep index the
// table directly and rely on getStateType returning 0 to 11.
int HumanoidState::transition(int stateType, int event) {
    if (stateType < 0 || stateType >= 12 || event < 0 || event >= NumEvents)
        return NoTransition;
    return kTransitions[stateType][event];
}

std::unique_ptr<HumanoidState> HumanoidState::create(int type, Humanoid* humanoid) {
    switch (type) {
    case HUMAN::FallingDown: return std::make_unique<HUMAN::FallingDownState>(humanoid);
    case HUMAN::GettingUp: return std::make_unique<HUMAN::GettingUpState>(humanoid);
    case HUMAN::Jumping: return std::make_unique<HUMAN::JumpingState>(humanoid);
    case HUMAN::Freefall: return std::make_unique<HUMAN::FreefallState>(humanoid);
    case HUMAN::Flying: return std::make_unique<HUMAN::FlyingState>(humanoid);
    case HUMAN::Landed: return std::make_unique<HUMAN::LandedState>(humanoid);
    case HUMAN::RunningNoPhysics: return std::make_unique<HUMAN::RunningNoPhysicsState>(humanoid);
    case HUMAN::StrafingNoPhysics: return std::make_unique<HUMAN::StrafingNoPhysicsState>(humanoid);
    case HUMAN::Climbing: return std::make_unique<HUMAN::ClimbingState>(humanoid);
    case HUMAN::Seated: return std::make_unique<HUMAN::SeatedState>(humanoid);
    case HUMAN::Dead: return std::make_unique<HUMAN::DeadState>(humanoid);
    default: return std::make_unique<HUMAN::RunningState>(humanoid);
    }
}

HumanoidState::HumanoidState(Humanoid* humanoid) : humanoid(humanoid), floorPoint(V3D::Vector3::zero()) {
    // Every transition consumes a pending jump request.
    humanoid->setJump(false);
    humanoid->setStrafe(false);
    setPartsCanThrottle(false);
}

HumanoidState::~HumanoidState() {
    setPartsCanThrottle(false);
    floorPart.reset();
}

// The order matters: transitions are judged on fresh senses, and step is called through the
// reference after a possible replacement, so a new state takes its first step in the same update.
void HumanoidState::stepStateMachine(std::unique_ptr<HumanoidState>& current, float dt, Controller* controller) {
    current->preStep(dt);
    checkTransitions(current, dt);
    current->step(dt, controller);
}

// The lowest event number wins. A Running character with a jump request and no floor goes to
// Jumping, since EventJump (1) is tested before EventNoFloor (10). With funnyPhysics set, each
// event leads to RunningNoPhysics, so the first one that holds switches there.
void HumanoidState::checkTransitions(std::unique_ptr<HumanoidState>& current, float dt) {
    const int t = current->getStateType();
    const bool funny = GameSettings::singleton()->funnyPhysics;
    for (int e = 0; e < NumEvents; ++e) {
        const int target = funny ? static_cast<int>(RunningNoPhysics) : kTransitions[t][e];
        // The table is consulted before eventHolds, which spares the costlier tests, such as
        // walking contacts, for states that have no use for them.
        if (target == NoTransition || target == t || !current->eventHolds(e))
            continue;
        // Read out first, because the reset destroys the state that holds the pointer.
        Humanoid* owner = current->humanoid;
        // The old state's exit signals fire before the new state's entry.
        current.reset();
        current = create(target, owner);
        // A new state has no floor yet, so it must sense before its first step. This also takes dt
        // off the timer its constructor has just set.
        current->preStep(dt);
        return;
    }
}

void HumanoidState::preStep(float dt) {
    climbable = false;
    floorPart.reset();
    const float inf = std::numeric_limits<float>::infinity();
    // Stays infinite unless a probe hits, so floorPoint means something only while floorPart is
    // set.
    floorPoint = V3D::Vector3(inf, inf, inf);
    // Runs on below zero. A state that sets no timer starts at 0 and counts as expired from its
    // first update.
    timer -= dt;
    setArmsCollide(armsCollide());
    setLegsCollide(legsCollide());
    setTorsoCollides(torsoCollides());

    const int t = getStateType();
    // Climbing names itself in both floor columns. That never causes a transition, since a target
    // equal to the current state is skipped, but it gets the floor probed for the climbing
    // physics. States with neither entry, such as Seated, keep a null floorPart.
    if (kTransitions[t][EventNoFloor] != NoTransition || kTransitions[t][EventFloor] != NoTransition) {
        probeFloor();
        if (floorPart)
            if (World* w = floorPart->getPrimitive()->getWorld())
                w->wakeAssembly(floorPart->getPrimitive(), false);
    }
    if (kTransitions[t][EventClimbable] != NoTransition || kTransitions[t][EventNotClimbable] != NoTransition)
        climbable = climbTest();
}

// The floor and climb events read what preStep cached, while the others ask the humanoid or the
// world at the moment of the test.
bool HumanoidState::eventHolds(int event) {
    switch (event) {
    case EventDied: return humanoid->hasDied();
    case EventJump: return humanoid->getJump();
    case EventStrafe: return humanoid->getStrafe();
    case EventNotStrafe: return !humanoid->getStrafe();
    case EventSit: return humanoid->getSit();
    case EventNotSit: return !humanoid->getSit();
    // The two limits leave a band between them: falling starts beyond about 32 degrees of tilt,
    // getting up ends below about 26, so a character near one limit does not flip back and forth.
    case EventTilted: return getUprightness() < 0.85f;
    case EventUpright: return getUprightness() > 0.9f;
    case EventClimbable: return climbable;
    case EventNotClimbable: return !climbable;
    case EventNoFloor: return !floorPart;
    case EventFloor: return static_cast<bool>(floorPart);
    case EventTouching: return isTouching();
    case EventNotTouching: return !isTouching();
    case EventJumpDone: return jumpDone;
    case EventTimerExpired: return timer <= 0.0f;
    case EventHasBodyMover: return modelHasBodyMover();
    default: return false;
    }
}

// A primitive with a part is judged by the part's flags, and one without by its own
// preventCollide.
HitTestFilter::Result HumanoidState::filterResult(const Primitive* p) const {
    const PartInstance* part = PartInstance::fromPrimitive(const_cast<Primitive*>(p));
    if (part && (part->getDragging() || !part->getCanCollide()))
        return IGNORE_TEST;
    if (!part && p->getPreventCollide())
        return IGNORE_TEST;
    // The null check on the clump keeps two primitives without clumps from passing as the same
    // character.
    Primitive* t = humanoid->getTorsoPrimitive();
    if (t && t->getClump() && t->getClump() == p->getClump())
        return IGNORE_TEST;
    return INCLUDE_TEST;
}

// Probes.

void HumanoidState::probeFloor() {
    if (!humanoid->getTorsoBody())
        return;
    PartInstance* torso = humanoid->getTorso();
    World* world = torso->getPrimitive()->getWorld();
    if (!world)
        return;
    const V3D::Vector3 h = torso->getSize() * 0.5f;
    const float leg = legLength(humanoid);
    // A leg of 2 studs gives a ray of 2 * 1.1 + 1 = 3.2 studs, reaching 1.2 past the foot of a
    // straight leg; with no leg the ray is 1 stud.
    const float length = leg >= 0.0f ? leg * 1.1f + 1.0f : 1.0f;
    const V3D::CoordinateFrame frame = torso->getCoordinateFrame();
    const V3D::Vector3 down(0.0f, -length, 0.0f);
    // The middle of the torso's underside comes first, then its corners. The origins tilt with the
    // torso, but the rays point straight down in world space.
    const V3D::Vector3 origins[5] = {
        frame.pointToWorldSpace(V3D::Vector3(0.0f, -h.y, 0.0f)),
        frame.pointToWorldSpace(V3D::Vector3(-h.x, -h.y, -h.z)),
        frame.pointToWorldSpace(V3D::Vector3(-h.x, -h.y, h.z)),
        frame.pointToWorldSpace(V3D::Vector3(h.x, -h.y, -h.z)),
        frame.pointToWorldSpace(V3D::Vector3(h.x, -h.y, h.z)),
    };
    // The first hit ends the search, so a corner counts only when the middle and earlier corners
    // found nothing, even if its floor is higher.
    for (const V3D::Vector3& origin : origins) {
        V3D::Vector3 hit;
        bool inside = false;
        Primitive* p = world->getContactManager()->getHit(V3D::Ray::fromOriginAndDirection(origin, down), nullptr, this,
                                                          hit, inside);
        if (PartInstance* part = PartInstance::fromPrimitive(p)) {
            // The shared pointer keeps the floor part alive until the next preStep or the state's
            // end, even if it leaves the world meanwhile.
            floorPart = std::static_pointer_cast<PartInstance>(shared_from(part));
            floorPoint = hit;
            return;
        }
    }
}

bool HumanoidState::obstacleAhead() {
    PartInstance* torso = humanoid->getTorso();
    Instance* model = humanoid->getParent();
    GeometryService* geometry = ServiceProvider::create<GeometryService>(humanoid);
    if (!torso || !geometry)
        return false;
    const V3D::CoordinateFrame frame = torso->getCoordinateFrame();
    const V3D::Vector3 ahead = frame.translation + frame.lookVector();
    obstacleParts.resize(0, false);
    // The box is centred one stud ahead, 2 by 2 studs wide, and spans from 2.7 below the torso's
    // centre up to that centre.
    geometry->getPartsInBox(ahead - V3D::Vector3(1.0f, 2.7f, 1.0f), ahead + V3D::Vector3(1.0f, 0.0f, 1.0f), nullptr,
                            obstacleParts);
    for (int i = 0; i < obstacleParts.size(); ++i) {
        Instance* parent = obstacleParts[i]->getParent();
        // Parts inside the character's own model do not count, however deeply nested; without a
        // model, whatever is found counts.
        if (!parent || !model || (parent != model && !parent->isDescendantOf(model)))
            return true;
    }
    return false;
}

// Looks for a surface with an opening above it, such as a rung or a low ledge. Rays go forward
// from low to high, and the scan stops at the first clear ray after a blocked one. The box test
// comes first and spares the rays when nothing is near.
bool HumanoidState::climbTest() {
    if (!humanoid->getTorsoBody() || !obstacleAhead())
        return false;
    GeometryService* geometry = ServiceProvider::create<GeometryService>(humanoid);
    if (!geometry)
        return false;
    const V3D::CoordinateFrame frame = humanoid->getTorso()->getCoordinateFrame();
    const V3D::Vector3 c = frame.translation;
    const V3D::Vector3 reach = frame.lookVector() * 2.0f;
    float blockedAt = -1.0f;
    float gap = -1.0f;
    for (int i = 1; i <= 17 && gap < 0.0f; ++i) {
        // Steps of 1/7 stud, from about 2.56 to 0.27 below the torso's centre. If rays 3 to 5 are
        // blocked and ray 6 is clear, blockedAt is 3/7 and gap is 3/7, so it can be climbed. A
        // wall blocking all 17 leaves gap at -1 and fails.
        const float height = static_cast<float>(i) / 7.0f;
        const V3D::Vector3 origin(c.x, c.y + height - 2.7f, c.z);
        const V3D::Vector3 hit =
            geometry->getHitPoint(humanoid->getParent(), V3D::Ray::fromOriginAndDirection(origin, reach));
        const bool blocked = (hit - origin).length() < 0.7f;
        if (blocked && blockedAt < 0.0f)
            blockedAt = height;
        else if (!blocked && blockedAt >= 0.0f)
            gap = height - blockedAt;
    }
    return blockedAt >= 0.0f && blockedAt < 2.45f && gap > 0.0f && gap < 2.45f;
}

// Tests the torso and head against primitives outside the model. A contact pair without connectors
// is merely near and does not count.
bool HumanoidState::isTouching() {
    Instance* model = humanoid->getParent();
    if (!model || !humanoid->getWorld())
        return false;
    std::set<const Primitive*> own;
    collectPrimitives(model, own);
    for (Primitive* p : {humanoid->getTorsoPrimitive(), humanoid->getHeadPrimitive()}) {
        if (!p)
            continue;
        for (Edge* e = p->firstContact(); e; e = p->nextContact(e))
            if (!own.count(e->otherPrimitive(p)) && static_cast<Contact*>(e)->numConnectors() > 0)
                return true;
    }
    return false;
}

// The y part of the torso's unit up axis is the cosine of its tilt: 1 upright, 0 lying, negative
// upside down. Without a torso body it reports upright.
float HumanoidState::getUprightness() {
    Body* t = humanoid->getTorsoBody();
    return t ? t->getCoordinateFrame().rotation.getColumn(1).y : 1.0f;
}

bool HumanoidState::modelHasBodyMover() {
    Instance* model = humanoid->getParent();
    return model && hasDescendantOfClass(model, "BodyMover");
}

// Operations of the states' physics.

Primitive* HumanoidState::getFloorPrimitive() const { return floorPart ? floorPart->getPrimitive() : nullptr; }

Body* HumanoidState::floorRootBody() const {
    Primitive* p = getFloorPrimitive();
    return p && p->getBody() ? p->getBody()->getRoot() : nullptr;
}

// Velocity of the floor at the point under the character, so that a spinning floor carries it
// along: 2 rad/s about Y with floorPoint 3 studs from the axis adds 6 studs/s. The world's
// unthrottled ratio then scales it, so a ratio of 0.5 leaves 3.
Velocity HumanoidState::getFloorVelocity() {
    Primitive* p = getFloorPrimitive();
    if (!p || !p->getBody())
        return Velocity();
    const PV& pv = p->getBody()->getPV();
    const V3D::Vector3 arm = floorPoint - pv.coordinateFrame.translation;
    Velocity v(pv.velocity.linear + pv.velocity.angular.cross(arm), pv.velocity.angular);
    if (World* w = p->getWorld()) {
        const float share = w->getUnthrottledRatio();
        v.linear = v.linear * share;
        v.angular = v.angular * share;
    }
    return v;
}

// Also shifts speed into previousSpeed, so call it once per step: a second call with the same
// input makes both equal and hides the change from speedChangedMuch.
V3D::Vector3 HumanoidState::getDesiredVelocity() {
    const V3D::Vector3 v = humanoid->computeWalkDirection(true) * 16.0f;
    previousSpeed = speed;
    speed = v.length();
    return v;
}

// Height of the torso's centre when standing: floor at 0, a 2-stud leg and a 2-stud torso give 3.
// With no floor found the result is infinite.
float HumanoidState::getDesiredTorsoHeight() {
    float height = floorPoint.y;
    if (PartInstance* torso = humanoid->getTorso())
        height += torso->getSize().y * 0.5f;
    const float leg = legLength(humanoid);
    if (leg >= 0.0f)
        height += leg;
    return height;
}

// Both limits are strict: 16 to 8 is no change, 16 to 7 is. Starting from 0 counts at any speed,
// and staying at 0 does not.
bool HumanoidState::speedChangedMuch() const { return previousSpeed * 0.5f > speed || previousSpeed * 2.0f < speed; }

void HumanoidState::setPartsCanThrottle(bool value) {
    for (Primitive* p :
         {humanoid->getHeadPrimitive(), humanoid->getTorsoPrimitive(), humanoid->getLeftLegPrimitive(),
          humanoid->getRightLegPrimitive(), humanoid->getLeftArmPrimitive(), humanoid->getRightArmPrimitive()})
        if (p && p->getBody())
            p->getBody()->setCanThrottle(value);
}

// The argument says whether to collide, while the primitive stores the opposite, hence the
// negation.
void HumanoidState::setArmsCollide(bool value) {
    for (Primitive* p : {humanoid->getLeftArmPrimitive(), humanoid->getRightArmPrimitive()})
        if (p)
            p->setPreventCollide(!value);
}

void HumanoidState::setLegsCollide(bool value) {
    for (Primitive* p : {humanoid->getLeftLegPrimitive(), humanoid->getRightLegPrimitive()})
        if (p)
            p->setPreventCollide(!value);
}

void HumanoidState::setTorsoCollides(bool value) {
    for (Primitive* p : {humanoid->getTorsoPrimitive(), humanoid->getHeadPrimitive()})
        if (p)
            p->setPreventCollide(!value);
}

}  // namespace HUMAN
}  // namespace VNT

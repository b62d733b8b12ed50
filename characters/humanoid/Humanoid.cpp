/*
 * Keeps a character's health, control values and walk target, and drives its state machine from
 * the game's step event. Setters store a value and raise its property, and computeWalkDirection
 * reduces the current walk request to one direction. onServiceProviderChanged subscribes to
 * Stepped, while onAncestorChanged creates the first state and registers the push with the world;
 * onStepped does nothing until that world is set. Body parts are looked up by name on first use
 * and then kept in shared pointers. registerClass has to run before a Humanoid is used, because
 * the property and signal descriptors it fills are file-wide pointers that start as null.
 */
#include "characters/humanoid/Humanoid.h"

#include "characters/humanoid/HumanoidNameplate.h"
#include "characters/humanoid/HumanoidSignals.h"
#include "characters/humanoid/HumanoidSubstepPush.h"
#include "characters/states/HumanoidState.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/ServiceProvider.h"
#include "physics/collision/ContactManager.h"
#include "physics/kernel/Body.h"
#include "physics/Primitive.h"
#include "physics/stages/Edge.h"
#include "physics/World.h"
#include "V3D/Math.h"
#include "world/camera/Camera.h"
#include "world/gameplay/CharacterLookup.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/DrawAdorn.h"
#include "world/interfaces/IPlayers.h"
#include "world/joints/Motor.h"
#include "world/joints/Snap.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/model/FilteredSelection.h"
#include "world/parts/PartInstance.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace VNT {

const char sHumanoid[] = "Humanoid";

namespace {

using namespace Reflection;

// Null until registerClass fills them. The setters pass them to raisePropertyChanged to say which
// property changed.
const PropertyDescriptor* propTorso = nullptr;
const PropertyDescriptor* propLeftLeg = nullptr;
const PropertyDescriptor* propRightLeg = nullptr;
const PropertyDescriptor* propWalkToPart = nullptr;
const PropertyDescriptor* propWalkToPoint = nullptr;
const PropertyDescriptor* propWalkDirection = nullptr;
const PropertyDescriptor* propWalkRotationalVelocity = nullptr;
const PropertyDescriptor* propJump = nullptr;
const PropertyDescriptor* propTargetPoint = nullptr;
const PropertyDescriptor* propSit = nullptr;
const PropertyDescriptor* propStrafe = nullptr;
const PropertyDescriptor* propHealth = nullptr;
const PropertyDescriptor* propMaxHealth = nullptr;

// Also filled by registerClass. fireIfHeard dereferences them without a null test, so registration
// must come before the first signal.
const SignalDesc<Humanoid, void()>* eventDied = nullptr;
const SignalDesc<Humanoid, void(float)>* eventRunning = nullptr;
const SignalDesc<Humanoid, void(float)>* eventClimbing = nullptr;
const SignalDesc<Humanoid, void(bool)>* eventJumping = nullptr;
const SignalDesc<Humanoid, void(bool)>* eventFreeFalling = nullptr;
const SignalDesc<Humanoid, void(bool)>* eventGettingUp = nullptr;
const SignalDesc<Humanoid, void(bool)>* eventStrafing = nullptr;
const SignalDesc<Humanoid, void(bool)>* eventFallingDown = nullptr;
const SignalDesc<Humanoid, void(bool)>* eventSeated = nullptr;

// Steps of a walk to a target before it is given up (8 s of Stepped).
const int kWalkToTimeout = 240;

template <class T>
void fireIfHeard(const T* signal, Humanoid* humanoid) {
    if (signal->hasHandlers(humanoid))
        signal->raise(humanoid);
}
template <class T, class V>
void fireIfHeard(const T* signal, Humanoid* humanoid, V value) {
    if (signal->hasHandlers(humanoid))
        signal->raise(humanoid, value);
}

// Gives null for a null parent, for a missing child and for a child of that name that is not a
// part, so callers need a single null test.
PartInstance* childPart(const Instance* parent, const char* name) {
    return parent ? dynamic_cast<PartInstance*>(parent->findFirstChildByName(name)) : nullptr;
}

// A ForceField child of the part or of one of its ancestors below the
// workspace protects it.
bool isProtected(Instance* part) {
    // The walk stops at the Workspace without looking at its children, so a ForceField lying
    // directly in the Workspace does not protect every character. The class is compared by its
    // exact name.
    for (Instance* a = part; a && !dynamic_cast<Workspace*>(a); a = a->getParent())
        if (auto list = a->getChildren())
            for (const auto& child : *list)
                if (child->getClassName().toString() == "ForceField")
                    return true;
    return false;
}

// Depth first through the whole subtree, so parts inside nested models and tools are included; the
// starting instance itself is not tested. The pointers are raw and own nothing: use them before
// the tree can change.
void collectCharacterParts(Instance* instance, std::vector<PartInstance*>& parts) {
    if (auto list = instance->getChildren())
        for (const auto& child : *list) {
            if (auto* part = dynamic_cast<PartInstance*>(child.get()))
                parts.push_back(part);
            collectCharacterParts(child.get(), parts);
        }
}

float wrap(float a) { return Camera::wrapAngle(a); }

}  // namespace

namespace HumanoidSignals {

const SignalDesc<Humanoid, void()>& died() { return registeredSignal(eventDied, "Died"); }
const SignalDesc<Humanoid, void(float)>& running() { return registeredSignal(eventRunning, "Running"); }
const SignalDesc<Humanoid, void(float)>& climbing() { return registeredSignal(eventClimbing, "Climbing"); }
const StateSignal& jumping() { return registeredSignal(eventJumping, "Jumping"); }
const StateSignal& freeFalling() { return registeredSignal(eventFreeFalling, "FreeFalling"); }
const StateSignal& gettingUp() { return registeredSignal(eventGettingUp, "GettingUp"); }
const StateSignal& strafing() { return registeredSignal(eventStrafing, "Strafing"); }
const StateSignal& fallingDown() { return registeredSignal(eventFallingDown, "FallingDown"); }
const StateSignal& seated() { return registeredSignal(eventSeated, "Seated"); }

}  // namespace HumanoidSignals

void Humanoid::registerClass() {
    classDescriptor();
    creator();
    const int shown = PropertyFlags::Shown;
    const int saved = PropertyFlags::Streamed;
    const int both = PropertyFlags::Standard;
    // The three body part getters may fill their cached slot on first use and so are not const,
    // which is why the lambdas cast the const away.
    propTorso = &property<Humanoid>(
        "Torso", "Data", [](const Humanoid* h) { return const_cast<Humanoid*>(h)->getTorso(); }, &Humanoid::setTorso,
        shown);
    propLeftLeg = &property<Humanoid>(
        "LeftLeg", "Data", [](const Humanoid* h) { return const_cast<Humanoid*>(h)->getLeftLeg(); },
        &Humanoid::setLeftLeg, shown);
    propRightLeg = &property<Humanoid>(
        "RightLeg", "Data", [](const Humanoid* h) { return const_cast<Humanoid*>(h)->getRightLeg(); },
        &Humanoid::setRightLeg, shown);
    propWalkToPart =
        &property<Humanoid>("WalkToPart", "Control", &Humanoid::getWalkToPart, &Humanoid::setWalkToPart, saved);
    propWalkToPoint =
        &property<Humanoid>("WalkToPoint", "Control", &Humanoid::getWalkToPoint, &Humanoid::setWalkToPoint, saved);
    propWalkDirection = &property<Humanoid>("WalkDirection", "Control", &Humanoid::getStoredWalkDirection,
                                            &Humanoid::setWalkDirection, saved);
    propWalkRotationalVelocity =
        &property<Humanoid>("WalkRotationalVelocity", "Control", &Humanoid::getWalkRotationalVelocity,
                            &Humanoid::setWalkRotationalVelocity, saved);
    propJump = &property<Humanoid>("Jump", "Control", &Humanoid::getJump, &Humanoid::setJump, saved);
    propTargetPoint =
        &property<Humanoid>("TargetPoint", "Control", &Humanoid::getTargetPoint, &Humanoid::setTargetPoint, saved);
    propSit = &property<Humanoid>("Sit", "Control", &Humanoid::getSit, &Humanoid::setSit, saved);
    propStrafe = &property<Humanoid>("Strafe", "Control", &Humanoid::getStrafe, &Humanoid::setStrafe, saved);
    propHealth = &property<Humanoid>("Health", "Game", &Humanoid::getHealth, &Humanoid::setHealth, both);
    propMaxHealth = &property<Humanoid>("MaxHealth", "Game", &Humanoid::getMaxHealth, &Humanoid::setMaxHealth, both);

    function<Humanoid, void(float)>([](Humanoid* h, float amount) { h->takeDamage(amount); }, "TakeDamage",
                                    {{"amount"}});
    // The shared pointer keeps the part alive for the whole call, which matters because moveTo
    // drops its own reference to the old target part midway. A null or non-part argument makes
    // moveTo throw.
    function<Humanoid, void(V3D::Vector3, std::shared_ptr<Instance>)>(
        [](Humanoid* h, V3D::Vector3 location, std::shared_ptr<Instance> part) { h->moveTo(location, part.get()); },
        "MoveTo", {{"location"}, {"part"}});

    eventDied = &signal<Humanoid, void()>("Died", {});
    eventRunning = &signal<Humanoid, void(float)>("Running", {"speed"});
    eventClimbing = &signal<Humanoid, void(float)>("Climbing", {"speed"});
    eventJumping = &signal<Humanoid, void(bool)>("Jumping", {"active"});
    eventFreeFalling = &signal<Humanoid, void(bool)>("FreeFalling", {"active"});
    eventGettingUp = &signal<Humanoid, void(bool)>("GettingUp", {"active"});
    eventStrafing = &signal<Humanoid, void(bool)>("Strafing", {"active"});
    eventFallingDown = &signal<Humanoid, void(bool)>("FallingDown", {"active"});
    eventSeated = &signal<Humanoid, void(bool)>("Seated", {"active"});
    // Must follow the signal declarations above, since it copies the pointer as it is at this
    // moment.
    CharacterLookup::humanoidSeatedSignal = eventSeated;
}

// Both helpers take a reference to an object still under construction. They are declared last in
// the class, so the other fields already hold their initial values when the helpers are made.
Humanoid::Humanoid() : push(new HumanoidSubstepPush(*this)), nameplate(new HumanoidNameplate(*this)) {
    setName("Humanoid");
}

Humanoid::~Humanoid() {
    // The state's exit behaviour runs while the body parts are still known.
    state.reset();
    // Leaves the world while the helper still exists; the member itself is destroyed after this
    // body ends.
    push->moveTo(nullptr);
    // The RunService holds this object as a listener, so it has to be told before the object goes,
    // or the next step would reach a destroyed Humanoid.
    if (runService)
        runService->Notifier<RunService, Stepped>::removeListener(this);
    runService = nullptr;
}

// A null parent also answers false, because the cast of null gives null.
bool Humanoid::askSetParent(const Instance* parent) const {
    return dynamic_cast<const ModelInstance*>(parent) != nullptr;
}

// Body parts.

PartInstance* Humanoid::bodyPart(std::shared_ptr<PartInstance>& slot, const char* name) {
    // A filled slot is returned without another lookup, so a part that was renamed or moved out of
    // the Model is still returned, and the slot keeps it alive. An empty slot is tried again on
    // each call, so parts may arrive after the Humanoid.
    if (!slot && getParent())
        if (PartInstance* found = childPart(getParent(), name))
            slot = std::static_pointer_cast<PartInstance>(shared_from(found));
    return slot.get();
}

PartInstance* Humanoid::getHead() { return bodyPart(head, "Head"); }
PartInstance* Humanoid::getTorso() { return bodyPart(torso, "Torso"); }
PartInstance* Humanoid::getLeftLeg() { return bodyPart(leftLeg, "Left Leg"); }
PartInstance* Humanoid::getRightLeg() { return bodyPart(rightLeg, "Right Leg"); }
PartInstance* Humanoid::getLeftArm() { return bodyPart(leftArm, "Left Arm"); }
PartInstance* Humanoid::getRightArm() { return bodyPart(rightArm, "Right Arm"); }

void Humanoid::storeBodyPart(std::shared_ptr<PartInstance>& slot, PartInstance* part, const void* descriptor) {
    // Compared before the slot is overwritten, and raised after it, so a listener that reads the
    // property sees the new part. The comparison is with the cached slot, not with the child of
    // that name.
    const bool changed = part != slot.get();
    // Storing null empties the slot, so the next getter call searches the parent by name again.
    slot = part ? std::static_pointer_cast<PartInstance>(shared_from(part)) : nullptr;
    if (changed)
        raisePropertyChanged(static_cast<const PropertyDescriptor*>(descriptor));
}

void Humanoid::setTorso(PartInstance* part) { storeBodyPart(torso, part, propTorso); }
void Humanoid::setLeftLeg(PartInstance* part) { storeBodyPart(leftLeg, part, propLeftLeg); }
void Humanoid::setRightLeg(PartInstance* part) { storeBodyPart(rightLeg, part, propRightLeg); }

namespace {
Primitive* primitiveOf(PartInstance* part) { return part ? part->getPrimitive() : nullptr; }
}  // namespace

Primitive* Humanoid::getHeadPrimitive() { return primitiveOf(getHead()); }
Primitive* Humanoid::getTorsoPrimitive() { return primitiveOf(getTorso()); }
Primitive* Humanoid::getLeftLegPrimitive() { return primitiveOf(getLeftLeg()); }
Primitive* Humanoid::getRightLegPrimitive() { return primitiveOf(getRightLeg()); }
Primitive* Humanoid::getLeftArmPrimitive() { return primitiveOf(getLeftArm()); }
Primitive* Humanoid::getRightArmPrimitive() { return primitiveOf(getRightArm()); }

Body* Humanoid::getTorsoBody() {
    Primitive* p = getTorsoPrimitive();
    return p ? p->getBody() : nullptr;
}

Body* Humanoid::getTorsoRootBody() {
    Body* b = getTorsoBody();
    return b ? b->getRoot() : nullptr;
}

// The connector acts on one body, the root of the torso's assembly, at index 0; other indices give
// null, and so does index 0 while there is no torso. The cast is needed because the torso lookup
// may fill the cache.
Body* Humanoid::getBody(std::int32_t i) const {
    return i == 0 ? const_cast<Humanoid*>(this)->getTorsoRootBody() : nullptr;
}

float Humanoid::getTorsoYaw() {
    PartInstance* t = getTorso();
    if (!t)
        return 0.0f;
    const V3D::Vector3 l = t->getCoordinateFrame().lookVector();
    // Zero when the torso looks along -Z, growing as it turns towards -X: a look vector of (-1, 0,
    // 0) gives atan2(1, 0), a quarter turn. Without a torso the answer is also 0.
    return std::atan2(-l.x, -l.z);
}

PartInstance* Humanoid::findTorsoNow() const { return childPart(getParent(), "Torso"); }
PartInstance* Humanoid::findRightArm() const { return childPart(getParent(), "Right Arm"); }

Instance* Humanoid::findRightShoulder() {
    // Starts from the cached torso, unlike findTorsoNow and findRightArm, which search the parent
    // again on each call.
    PartInstance* t = getTorso();
    return t ? t->findFirstChildByName("Right Shoulder") : nullptr;
}

// Null and instances that are not Models give null. Comparing the result with this, as the camera
// and drawing code below does, tells whether this Humanoid belongs to the local player's
// character.
Humanoid* Humanoid::modelIsCharacter(Instance* instance) {
    auto* model = dynamic_cast<ModelInstance*>(instance);
    if (!model)
        return nullptr;
    for (Instance* modifier : model->getModelModifiers())
        if (auto* humanoid = dynamic_cast<Humanoid*>(modifier))
            return humanoid;
    return nullptr;
}

PartInstance* Humanoid::findHead(Instance* model) { return childPart(model, "Head"); }

PartInstance* Humanoid::findLocalHead(Instance* context) {
    ModelInstance* character = IPlayers::findLocalCharacter(context);
    return character ? findHead(character) : nullptr;
}

V3D::CoordinateFrame Humanoid::getHeadAttachmentFrame() { return V3D::CoordinateFrame(V3D::Vector3(0.0f, 0.5f, 0.0f)); }

V3D::CoordinateFrame Humanoid::getRightGripAttachmentFrame() {
    // One stud below the arm's centre, a held tool's forward axis pointing
    // down the arm.
    V3D::CoordinateFrame frame;
    // The rotation is set before the translation because lookAt aims from the frame's own
    // position: once moved to (0, -1, 0), the frame would already sit on its target and have no
    // direction. The up vector is -Z because a vertical one would be parallel to the downward
    // look.
    frame.lookAt(V3D::Vector3(0.0f, -1.0f, 0.0f), V3D::Vector3(0.0f, 0.0f, -1.0f));
    frame.translation = V3D::Vector3(0.0f, -1.0f, 0.0f);
    return frame;
}

// Joints.

void Humanoid::buildJoints() {
    // Needs a Model as parent and a torso, otherwise nothing is made. Each call adds a new set of
    // joints without looking for earlier ones.
    if (!dynamic_cast<ModelInstance*>(getParent()))
        return;
    PartInstance* t = getTorso();
    if (!t)
        return;
    const V3D::Matrix3& right = normalIdToMatrix3(FaceRight);
    const V3D::Matrix3& left = normalIdToMatrix3(FaceLeft);
    const V3D::Matrix3& top = normalIdToMatrix3(FaceTop);
    // c0 is the joint's place in torso space and c1 the same place in limb space. With equal
    // rotations on both sides, the limb's centre rests at c0 - c1: the right arm at (1, 0.5, 0) -
    // (-0.5, 0.5, 0) = (1.5, 0, 0), and the right leg at (1, -1, 0) - (0.5, 1, 0) = (0.5, -2, 0).
    // The left side mirrors this in x.
    const struct {
        const char* name;
        PartInstance* limb;
        const V3D::Matrix3* rotation;
        V3D::Vector3 c0, c1;
    } motors[] = {
        {"Right Shoulder", getRightArm(), &right, {1, 0.5f, 0}, {-0.5f, 0.5f, 0}},
        {"Left Shoulder", getLeftArm(), &left, {-1, 0.5f, 0}, {0.5f, 0.5f, 0}},
        {"Right Hip", getRightLeg(), &right, {1, -1, 0}, {0.5f, 1, 0}},
        {"Left Hip", getLeftLeg(), &left, {-1, -1, 0}, {-0.5f, 1, 0}},
    };
    // Each joint is complete before it is parented, so the kernel sees it
    // once.
    for (const auto& m : motors) {
        auto motor = Creatable<Instance>::createInstance<Motor>();
        motor->setMaxVelocity(0.1f);
        motor->setName(m.name);
        motor->setPart0(t);
        motor->setPart1(m.limb);
        motor->setC0(V3D::CoordinateFrame(*m.rotation, m.c0));
        motor->setC1(V3D::CoordinateFrame(*m.rotation, m.c1));
        motor->setParent(t);
    }
    auto neck = Creatable<Instance>::createInstance<Snap>();
    neck->setName("Neck");
    neck->setPart0(t);
    neck->setPart1(getHead());
    // By the same rule the head's centre rests at 1 + 0.5 = 1.5 studs above the torso's centre.
    neck->setC0(V3D::CoordinateFrame(top, V3D::Vector3(0, 1, 0)));
    neck->setC1(V3D::CoordinateFrame(top, V3D::Vector3(0, -0.5f, 0)));
    neck->setParent(t);
}

// Health.

void Humanoid::setHealth(float value) {
    // With a maximum of 100, a value of 150 becomes 100 and -20 becomes 0. The clamped result is
    // what gets compared, so healing at full health raises nothing.
    const float clamped = value <= 0.0f ? 0.0f : (value >= maxHealth ? maxHealth : value);
    if (clamped == health)
        return;
    health = clamped;
    raisePropertyChanged(propHealth);
    // died is set once and not cleared in this class, so a character that is healed and drops to
    // zero again does not fire Died a second time. It is set before the signal, so a handler that
    // changes the health cannot fire it again.
    if (health == 0.0f && !died) {
        died = true;
        fireIfHeard(eventDied, this);
    }
}

void Humanoid::setMaxHealth(float value) {
    if (value == maxHealth)
        return;
    // The current health is left as it is; the new limit takes effect at the next setHealth.
    maxHealth = value;
    raisePropertyChanged(propMaxHealth);
}

void Humanoid::takeDamage(float amount) {
    PartInstance* t = getTorso();
    // A character without a torso takes no damage either. The protection applies to this path
    // only: setHealth, which checkNeck uses, ignores ForceFields.
    if (!t || isProtected(t))
        return;
    setHealth(health - amount);
}

// Looks through the head's joints for one that leads to the torso; its name and kind do not
// matter.
void Humanoid::checkNeck() {
    Primitive* h = getHeadPrimitive();
    Primitive* t = getTorsoPrimitive();
    if (h && t)
        for (Edge* e = h->firstJoint(); e; e = h->nextJoint(e))
            if (e->otherPrimitive(h) == t) {
                // Remembers that the neck has existed. Without this flag, a character whose joints
                // are not built yet would die on its first step.
                neckSeen = true;
                return;
            }
    // Reached when no joint links the two, and also when the head or torso is missing. Once health
    // is zero, setHealth returns early, so repeating this every step changes nothing.
    if (neckSeen)
        setHealth(0.0f);
}

// Walk requests.

void Humanoid::setWalkDirection(const V3D::Vector3& value) {
    if (value == walkDirection)
        return;
    const float horizontal = std::sqrt(value.x * value.x + value.z * value.z);
    if (value == V3D::Vector3::zero() || !(horizontal > 0.0f) || !std::isfinite(horizontal)) {
        // No horizontal part (or no number) gives no direction to walk in:
        // stored as zero, never as a division by zero.
        const bool changed = walkDirection != V3D::Vector3::zero();
        // The walk mode is left alone here, so a zero direction does not cancel a walk to a
        // target.
        walkDirection = V3D::Vector3::zero();
        if (changed || value == V3D::Vector3::zero())
            raisePropertyChanged(propWalkDirection);
        return;
    }
    // Height is dropped and the rest scaled to length one: (3, 5, 4) has a horizontal length of 5
    // and is stored as (0.6, 0, 0.8).
    walkDirection = V3D::Vector3(value.x / horizontal, 0.0f, value.z / horizontal);
    // A real direction takes over from a walk to a target, or from one still waiting for its
    // second half.
    walkMode = WalkByDirection;
    raisePropertyChanged(propWalkDirection);
}

// A walk to a target needs both a point and a part, which arrive as two separate properties in
// either order. The first one sets the mode to wait for the other, and the second starts the walk.
// From WalkByDirection, setWalkToPart gives AwaitPoint, then setWalkToPoint gives WalkToTarget
// with 240 steps to go.
void Humanoid::setWalkToPoint(const V3D::Vector3& value) {
    if (value != walkToPoint) {
        walkToPoint = value;
        raisePropertyChanged(propWalkToPoint);
    }
    // Runs even when the value is unchanged, because a repeated point still has to complete the
    // pair.
    if (walkMode == AwaitPoint) {
        walkMode = WalkToTarget;
        walkToTimeout = kWalkToTimeout;
    } else {
        // A new point during a walk stops it until a part follows; computeWalkDirection returns
        // zero while waiting.
        walkMode = AwaitPart;
        walkToTimeout = 0;
    }
}

void Humanoid::setWalkToPart(PartInstance* part) {
    if (part != walkToPart.get()) {
        walkToPart = part ? std::static_pointer_cast<PartInstance>(shared_from(part)) : nullptr;
        raisePropertyChanged(propWalkToPart);
    }
    // The mirror of setWalkToPoint: here the part is the second half if a point came first.
    if (walkMode == AwaitPart) {
        walkMode = WalkToTarget;
        walkToTimeout = kWalkToTimeout;
    } else {
        walkMode = AwaitPoint;
        walkToTimeout = 0;
    }
}

void Humanoid::moveTo(const V3D::Vector3& location, Instance* part) {
    auto* target = dynamic_cast<PartInstance*>(part);
    // Thrown before anything is changed, so a failed call leaves the current walk as it was.
    if (!target)
        throw std::runtime_error("Argument error: A Part is required");
    // Kept in the part's own space, so the target moves and turns with the part.
    const V3D::Vector3 p = target->getCoordinateFrame().pointToObjectSpace(location);
    // Both properties are raised whatever they held.
    walkToPoint = p + V3D::Vector3(1.0f, 0.0f, 0.0f);
    // Emptying the slot makes setWalkToPart see a difference even for the same part, just as the
    // shifted point above does for setWalkToPoint. This may release a reference to the target
    // itself, so the caller must hold one.
    walkToPart.reset();
    setWalkToPart(target);
    setWalkToPoint(p);
}

void Humanoid::setTargetPoint(const V3D::Vector3& value) {
    float s = 1.0f;
    if (PartInstance* t = getTorso()) {
        const V3D::Vector3 c = t->getPosition();
        const float m = std::fabs(c.x - value.x) + std::fabs(c.y - value.y) + std::fabs(c.z - value.z);
        // The threshold is one hundredth of the target's distance from the torso, summed over the
        // axes, and at least 0.02. At a summed distance of 300 the point has to move by more than
        // 3 to be stored. Without a torso the threshold is 1.
        s = std::max(m, 2.0f) * 0.01f;
    }
    // Measured from the last stored point, not the last one offered, so many small moves in one
    // direction add up and get through in the end.
    const V3D::Vector3& q = targetPoint;
    // Small moves of a distant target are dropped, so replication stays quiet.
    if (std::fabs(value.x - q.x) + std::fabs(value.y - q.y) + std::fabs(value.z - q.z) > s) {
        targetPoint = value;
        raisePropertyChanged(propTargetPoint);
    }
}

// Like the three setters below, raises only on a real change, so controllers can write the same
// value every step without causing traffic.
void Humanoid::setWalkRotationalVelocity(float value) {
    if (value == walkRotationalVelocity)
        return;
    walkRotationalVelocity = value;
    raisePropertyChanged(propWalkRotationalVelocity);
}

void Humanoid::setJump(bool value) {
    if (value == jump)
        return;
    jump = value;
    raisePropertyChanged(propJump);
}

void Humanoid::setSit(bool value) {
    if (value == sit)
        return;
    sit = value;
    raisePropertyChanged(propSit);
}

void Humanoid::setStrafe(bool value) {
    if (value == strafe)
        return;
    strafe = value;
    raisePropertyChanged(propStrafe);
}

// On failure the point is left untouched. Both the Humanoid and the target part must be in the
// same Workspace, so a target that has been removed from it no longer counts.
bool Humanoid::getWalkTarget(V3D::Vector3& point) {
    if (!walkToPart)
        return false;
    Workspace* workspace = Workspace::findWorkspace(this);
    if (!workspace || !workspace->isSelfOrAncestorOf(this) || !workspace->isSelfOrAncestorOf(walkToPart.get()))
        return false;
    point = walkToPart->getCoordinateFrame().pointToWorldSpace(walkToPoint);
    return true;
}

V3D::Vector3 Humanoid::computeWalkDirection(bool commit) {
    switch (walkMode) {
    case WalkByDirection: return walkDirection;
    case WalkToTarget: {
        PartInstance* t = getTorso();
        V3D::Vector3 target;
        // A lost target stands the character still but keeps the mode; the timeout in onStepped
        // ends such a walk.
        if (!t || !getWalkTarget(target))
            return V3D::Vector3::zero();
        const V3D::Vector3 c = t->getPosition();
        // The target is measured from 3 studs below the torso centre.
        const V3D::Vector3 d(target.x - c.x, target.y - c.y + 3.0f, target.z - c.z);
        const float horizontal = std::sqrt((target.x - c.x) * (target.x - c.x) + (target.z - c.z) * (target.z - c.z));
        // The distance includes height, so standing below a high target does not count as near. A
        // target exactly above or below also ends the walk, since dividing by a zero horizontal
        // length would give no direction.
        if (d.length() < 2.0f || !(horizontal > 0.0f)) {
            // Without commit the call is a pure query: the camera asks through getWalkDirection
            // and must not end the walk.
            if (commit)
                walkMode = WalkByDirection;
            return V3D::Vector3::zero();
        }
        return V3D::Vector3((target.x - c.x) / horizontal, 0.0f, (target.z - c.z) / horizontal);
    }
    // The two waiting modes stand still.
    default: return V3D::Vector3::zero();
    }
}

// Signals of the states.

void Humanoid::fireRunning(float v) { fireIfHeard(eventRunning, this, v); }
void Humanoid::fireClimbing(float v) { fireIfHeard(eventClimbing, this, v); }
void Humanoid::fireJumping(bool v) { fireIfHeard(eventJumping, this, v); }
void Humanoid::fireFreeFalling(bool v) { fireIfHeard(eventFreeFalling, this, v); }
void Humanoid::fireGettingUp(bool v) { fireIfHeard(eventGettingUp, this, v); }
void Humanoid::fireStrafing(bool v) { fireIfHeard(eventStrafing, this, v); }
void Humanoid::fireFallingDown(bool v) { fireIfHeard(eventFallingDown, this, v); }
void Humanoid::fireSeated(bool v) { fireIfHeard(eventSeated, this, v); }

// Entering and leaving worlds and games.

void Humanoid::onAncestorChanged(const AncestorChanged& event) {
    Instance::onAncestorChanged(event);
    World* w = Workspace::findWorld(this);
    // The push remembers the world it is registered with, so a change of ancestors inside the same
    // world keeps the current state and registration.
    if (w == push->getWorld())
        return;
    push->moveTo(nullptr);
    // Outside a world the last state object stays, but onStepped returns early and does not
    // advance it.
    if (!w)
        return;
    // The new state is made before the old one is destroyed, and the push joins the world after
    // that, so its first substep there finds a state in place.
    std::unique_ptr<HUMAN::HumanoidState> running = HUMAN::HumanoidState::create(HUMAN::Running, this);
    state.reset();
    state = std::move(running);
    push->moveTo(w);

    // The local player's character takes over a Custom camera.
    if (modelIsCharacter(IPlayers::findLocalCharacter(this)) != this)
        return;
    if (Workspace* workspace = Workspace::findWorkspace(this))
        if (auto* camera = dynamic_cast<Camera*>(workspace->getCurrentCamera()))
            if (camera->getCameraType() == Camera::Custom && camera->getCameraSubject() != this)
                camera->setCameraSubject(this);
}

void Humanoid::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    // The old game is left completely before the new one is joined, so a direct move between games
    // never leaves two subscriptions. The state goes too; onAncestorChanged makes the next one
    // when the world changes.
    if (oldProvider) {
        state.reset();
        if (runService)
            runService->Notifier<RunService, Stepped>::removeListener(this);
        runService = nullptr;
    }
    if (newProvider) {
        runService = newProvider->create<RunService>();
        if (runService)
            runService->Notifier<RunService, Stepped>::addListener(this);
    }
}

// The per-step update.

void Humanoid::onStepped(float dt) {
    if (!push->getWorld())
        return;
    // The owning pointer itself is handed over, so a transition can replace the state object
    // during the call. Do not keep a pointer from getState across a step.
    if (auto* model = dynamic_cast<ModelInstance*>(getParent()))
        if (state)
            HUMAN::HumanoidState::stepStateMachine(state, dt, model->getController());
    // Repeated each step, so a torso that is found or assigned later is covered as well.
    if (Primitive* t = getTorsoPrimitive())
        t->setCanSleep(false);
    checkNeck();
    // The counter set to 240 reaches zero on the 240th step, and the character falls back to its
    // stored walk direction. A walk that arrived earlier is already in that mode, and a new
    // request resets the counter, so a leftover count cannot cut the next walk short.
    if (walkToTimeout > 0 && --walkToTimeout == 0)
        walkMode = WalkByDirection;
}

// The throttling flag is not used, in keeping with canThrottle answering false.
void Humanoid::computeForce(float dt, bool throttling) { push->computeForce(dt); }

// Drawing.

void Humanoid::render2d(Adorn* adorn) { nameplate->render2d(adorn); }

void Humanoid::render3dAdorn(Adorn* adorn) {
    // Goes on only for the local player's own character, and only during a walk to a target. The
    // mode is tested first because it is the cheapest test.
    if (walkMode != WalkToTarget || modelIsCharacter(IPlayers::findLocalCharacter(this)) != this ||
        !Workspace::findWorkspace(this) || !Workspace::findWorkspace(this)->isAncestorOf(this))
        return;
    // A green post at the target, hidden with the head in first person.
    V3D::Vector3 target;
    // setFadeDistance sets the head's fade factor to zero at close range, which is how first
    // person is recognised here.
    PartInstance* h = getHead();
    if (getWalkTarget(target) && h && h->getFadeFactor() != 0.0f)
        DrawAdorn::faceCylinder(adorn, V3D::CoordinateFrame(target), FaceTop, 1.0f, 0.2f,
                                V3D::Color3(0.0f, 1.0f, 0.0f));
    // Placed after the early return, so importance is raised only while a walk to a target is in
    // progress.
    std::vector<PartInstance*> parts;
    collectCharacterParts(getParent(), parts);
    for (PartInstance* part : parts)
        part->setRenderImportance(1.0f);
}

// Camera subject.

V3D::CoordinateFrame Humanoid::getLocation() {
    PartInstance* h = getHead();
    // Without a head the subject sits at the world's origin with no rotation.
    return h ? h->getCoordinateFrame() : V3D::CoordinateFrame();
}

World* Humanoid::getWorld() const { return push->getWorld(); }

ContactManager* Humanoid::getContactManager() {
    World* world = push->getWorld();
    return world ? world->getContactManager() : nullptr;
}

void Humanoid::getCameraIgnorePrimitives(std::vector<Primitive*>& primitives) {
    if (!getParent())
        return;
    // Takes in the whole Model, held tools included, so none of it blocks the camera's view of its
    // own subject. The list is appended to, not cleared, and a character part that is also
    // selected can appear in it twice.
    std::vector<PartInstance*> parts;
    collectCharacterParts(getParent(), parts);
    for (PartInstance* part : parts)
        primitives.push_back(part->getPrimitive());
    if (auto* selection = FilteredSelection<PartInstance>::find(this))
        for (PartInstance* part : selection->getItems())
            primitives.push_back(part->getPrimitive());
}

void Humanoid::setFadeDistance(float distance) {
    if (!getParent())
        return;
    // The bounds belong to the farther band: 2.9 gives 0, 3 and 5.9 give 0.5, and 6 gives 1.
    const float f = distance < 3.0f ? 0.0f : (distance < 6.0f ? 0.5f : 1.0f);
    std::vector<PartInstance*> parts;
    collectCharacterParts(getParent(), parts);
    for (PartInstance* part : parts) {
        // Tools stay visible in first person.
        Instance* parent = part->getParent();
        // Tests the direct parent only, so a part deeper inside a tool fades with the body.
        if (parent && parent->getClassName().toString() == "Tool")
            continue;
        part->setFadeFactor(f);
    }
}

float Humanoid::getTurnRate() { return state ? state->getTurnRate() : 0.0f; }

void Humanoid::setFacing(float yaw, bool reset) {
    // Stops the turning; the yaw is ignored in this case.
    if (reset) {
        setWalkRotationalVelocity(0.0f);
        return;
    }
    Body* root = getTorsoRootBody();
    if (!root)
        return;
    V3D::Vector3 look = root->getCoordinateFrame().lookVector();
    look.y = 0.0f;
    // A root looking straight up or down has no heading once its height is removed, so the
    // previous turning speed stays.
    if (look.unitize(0.0f) == 0.0f)
        return;
    // Rounding can leave a unit vector's z slightly beyond 1, for which acos returns no number;
    // hence the clamp.
    const float a = std::acos(std::min(1.0f, std::max(-1.0f, look.z)));
    // acos covers only half a turn, so the sign of x picks the other half. The heading counts from
    // +Z towards +X: looking along +X gives a quarter turn, along -X three quarters.
    const float h = look.x < 0.0f ? 6.2831855f - a : a;
    // The remaining angle itself becomes the turning speed, so the turn slows as the heading nears
    // the yaw. With a heading of 1.57, a yaw of 2.0 gives 0.43, while 1.6 gives 0.03, which falls
    // below 0.1 and becomes zero, so the character does not jitter around its goal.
    float m = wrap(wrap(yaw) - wrap(h));
    if (std::fabs(m) < 0.1f)
        m = 0.0f;
    setWalkRotationalVelocity(m);
}

void Humanoid::onFirstPersonChanged(bool firstPerson) {
    if (Workspace* workspace = Workspace::findWorkspace(this))
        workspace->setFirstPersonMouse(firstPerson);
}

}  // namespace VNT

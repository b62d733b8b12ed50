/*
 * Keeps three records of a joint's two sides in step: a weak reference to the part, the raw
 * pointer of the part listened to, and the primitive in the owned kernel joint. Setting a part
 * updates all three; a part's destruction clears the last two. Separately, a change of ancestors
 * compares the joint's present world with the one its place in the tree calls for, and moves it
 * when they differ.
 */
#include "world/joints/JointInstance.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "physics/World.h"
#include "world/model/Workspace.h"

namespace VNT {

const char sJointInstance[] = "JointInstance";

namespace {

using namespace Reflection;

// Null until registerClass fills them, so it must run before a setter raises a change.
const PropertyDescriptor* propPart0 = nullptr;
const PropertyDescriptor* propPart1 = nullptr;
const PropertyDescriptor* propC1 = nullptr;
const PropertyDescriptor* propC0 = nullptr;

// Null stays null; an instance that is no part is refused with "bad cast".
PartInstance* partOrBadCast(Instance* value) {
    if (!value)
        return nullptr;
    auto* part = dynamic_cast<PartInstance*>(value);
    if (!part)
        throw BadCast();
    return part;
}

std::shared_ptr<PartInstance> sharedPart(PartInstance* p) {
    return p ? std::static_pointer_cast<PartInstance>(shared_from(p)) : std::shared_ptr<PartInstance>();
}

}  // namespace

void JointInstance::registerClass() {
    using namespace Reflection;
    classDescriptor();
    // Declared over instances so that a value of another class reaches the
    // setter and is refused there instead of arriving as null.
    propPart0 = &property<JointInstance>(
        "Part0", "Data", [](const JointInstance* j) -> Instance* { return j->getPart0(); },
        [](JointInstance* j, Instance* value) { j->setPart0(partOrBadCast(value)); }, PropertyFlags::Standard);
    propPart1 = &property<JointInstance>(
        "Part1", "Data", [](const JointInstance* j) -> Instance* { return j->getPart1(); },
        [](JointInstance* j, Instance* value) { j->setPart1(partOrBadCast(value)); }, PropertyFlags::Standard);
    propC1 =
        &property<JointInstance>("C1", "Data", &JointInstance::getC1, &JointInstance::setC1, PropertyFlags::Standard);
    propC0 =
        &property<JointInstance>("C0", "Data", &JointInstance::getC0, &JointInstance::setC0, PropertyFlags::Standard);
}

// Takes ownership of adopted, which must not be null. The joint may already hold primitives, so
// the parts are read back from it.
JointInstance::JointInstance(Joint* adopted) : joint(adopted) {
    joint->setOwner(this);
    for (int i = 0; i < 2; ++i) {
        PartInstance* p = PartInstance::fromPrimitive(joint->getPrimitive(i));
        part[i] = sharedPart(p);
        watched[i] = p;
        watch(i, p, true);
    }
}

JointInstance::~JointInstance() {
    for (int i = 0; i < 2; ++i) {
        PartInstance* p = watched[i];
        // Cleared before watch runs: with one part on both sides, side 0 still finds it in
        // watched[1] and keeps the listener, then side 1 finds watched[0] empty and removes it
        // once.
        watched[i] = nullptr;
        watch(i, p, false);
    }
    // Out of its world before it lets go of its primitives.
    if (World* w = joint->findWorld())
        w->removeJoint(joint.get());
    joint->setPrimitive(0, nullptr);
    joint->setPrimitive(1, nullptr);
    joint->setOwner(nullptr);
}

JointInstance* JointInstance::fromJoint(const Joint* j) {
    return j ? dynamic_cast<JointInstance*>(j->getOwner()) : nullptr;
}

void JointInstance::watch(int i, PartInstance* p, bool on) {
    // One listener serves both sides when they name the same part.
    if (!p || p == watched[1 - i])
        return;
    if (on)
        p->Notifier<PartInstance, PartDestroying>::addListener(this);
    else
        p->Notifier<PartInstance, PartDestroying>::removeListener(this);
}

void JointInstance::setPart(int i, PartInstance* p) {
    // An expired reference reads as null, so setting null after the part's destruction ends here.
    PartInstance* old = part[i].lock().get();
    if (old == p)
        return;
    PartInstance* was = watched[i];
    watched[i] = nullptr;
    // If the other side names the same part, the single listener must stay for it; the addition
    // below is skipped for the same reason.
    if (was && was != watched[1 - i])
        was->Notifier<PartInstance, PartDestroying>::removeListener(this);
    part[i] = sharedPart(p);
    watched[i] = p;
    if (p && p != watched[1 - i])
        p->Notifier<PartInstance, PartDestroying>::addListener(this);
    joint->setPrimitive(i, p ? p->getPrimitive() : nullptr);
}

void JointInstance::setPart0(PartInstance* p) {
    setPart(0, p);
    raisePropertyChanged(propPart0);
}

void JointInstance::setPart1(PartInstance* p) {
    setPart(1, p);
    raisePropertyChanged(propPart1);
}

void JointInstance::setC0(const V3D::CoordinateFrame& frame) {
    joint->setCoordinateFrame(0, frame);
    raisePropertyChanged(propC0);
}

void JointInstance::setC1(const V3D::CoordinateFrame& frame) {
    joint->setCoordinateFrame(1, frame);
    raisePropertyChanged(propC1);
}

// Compares descriptors by address, so a class derived from PartInstance with its own descriptor is
// refused. The parent is dereferenced at once and must not be null.
bool JointInstance::askSetParent(const Instance* parent) const {
    const ClassDescriptor& d = parent->getDescriptor();
    return &d == &PartInstance::classDescriptor() || &d == &Instance::classDescriptor();
}

// Both sides are checked, as one part may hold both. Clearing watched also keeps a later setPart
// or the destructor from calling into the destroyed part.
void JointInstance::onEvent(PartInstance* source, const PartDestroying& event) {
    for (int i = 0; i < 2; ++i) {
        if (watched[i] == source)
            watched[i] = nullptr;
        if (joint->getPrimitive(i) == source->getPrimitive())
            joint->setPrimitive(i, nullptr);
    }
}

World* JointInstance::targetWorld() const {
    const Instance* p = getParent();
    if (p && &p->getDescriptor() == &Instance::classDescriptor()) {
        // A parent described only as Instance, such as the joints service, gets its world from the
        // provider's workspace; without a workspace there is no world for the joint.
        Workspace* workspace = ServiceProvider::find<Workspace>(this);
        return workspace ? workspace->getWorld() : nullptr;
    }
    return Workspace::findWorld(this);
}

void JointInstance::onAncestorChanged(const AncestorChanged& event) {
    Instance::onAncestorChanged(event);
    World* current = joint->findWorld();
    World* target = targetWorld();
    // A joint that JointsService has just wrapped is already in the target world, so it stays
    // there without being released and inserted again.
    if (current == target)
        return;
    // Leaving a world for good: the parts it held that come loose wait for
    // the awake bound as new loose parts do.
    if (current)
        current->releaseJoint(joint.get());
    if (target)
        target->insertJoint(joint.get());
}

}  // namespace VNT

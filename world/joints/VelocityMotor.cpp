/*
 * Keeps a physics motor joint in step with the instance tree. Two event paths meet in bindFeature:
 * the motor's own ancestor change rebinds side 0 from the parent and then moves the joint between
 * worlds, while the hole's ancestor change, heard through the listener that setHole adds, rebinds
 * side 1. Velocity and angles live in the physics joint alone; their setters skip equal values,
 * write there and then raise the change with the descriptors that registerClass stored.
 */
#include "world/joints/VelocityMotor.h"

#include "core/reflection/PropertyDescriptor.h"
#include "physics/World.h"
#include "world/joints/MotorFeature.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

namespace VNT {

const char sVelocityMotor[] = "VelocityMotor";

namespace {

using namespace Reflection;

const PropertyDescriptor* propHole = nullptr;
const PropertyDescriptor* propMaxVelocity = nullptr;
const PropertyDescriptor* propDesiredAngle = nullptr;
const PropertyDescriptor* propCurrentAngle = nullptr;

}  // namespace

void VelocityMotor::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    // Declared over instances so that a value of another class reaches the
    // setter and is refused there instead of arriving as null.
    propHole = &property<VelocityMotor>(
        "Hole", "Data", [](const VelocityMotor* m) -> Instance* { return m->getHole(); },
        [](VelocityMotor* m, Instance* value) {
            // Null is a valid value and clears the hole; only a non-null instance of another class
            // throws.
            Hole* h = value ? dynamic_cast<Hole*>(value) : nullptr;
            if (value && !h)
                throw BadCast();
            m->setHole(h);
        },
        PropertyFlags::Standard);
    propMaxVelocity = &property<VelocityMotor>("MaxVelocity", "Data", &VelocityMotor::getMaxVelocity,
                                               &VelocityMotor::setMaxVelocity, PropertyFlags::Standard);
    propDesiredAngle = &property<VelocityMotor>("DesiredAngle", "Data", &VelocityMotor::getDesiredAngle,
                                                &VelocityMotor::setDesiredAngle, PropertyFlags::Standard);
    propCurrentAngle = &property<VelocityMotor>("CurrentAngle", "Data", &VelocityMotor::getCurrentAngle,
                                                &VelocityMotor::setCurrentAngle, PropertyFlags::Standard);
}

VelocityMotor::VelocityMotor() : DescribedCreatable<VelocityMotor, JointInstance, sVelocityMotor>(new MotorJoint()) {
    setName("VelocityMotor");
}

// The hole is shared and may outlive this motor, so its listener entry for this object has to go
// first.
VelocityMotor::~VelocityMotor() {
    if (hole)
        hole->Notifier<Instance, AncestorChanged>::removeListener(this);
    hole.reset();
}

// Stops listening to the old hole before the pointer is replaced, since afterwards it could no
// longer be reached. The shared pointer keeps the new hole alive while the motor refers to it;
// null leaves side 1 unbound.
void VelocityMotor::setHole(Hole* h) {
    if (h == hole.get())
        return;
    if (hole)
        hole->Notifier<Instance, AncestorChanged>::removeListener(this);
    hole = h ? std::static_pointer_cast<Hole>(shared_from(h)) : nullptr;
    raisePropertyChanged(propHole);
    bindFeature(1, h);
    if (hole)
        hole->Notifier<Instance, AncestorChanged>::addListener(this);
}

void VelocityMotor::onEvent(Instance*, const AncestorChanged&) { bindFeature(1, hole.get()); }

void VelocityMotor::setMaxVelocity(float value) {
    if (value == motorJoint()->maxVelocity)
        return;
    motorJoint()->maxVelocity = value;
    raisePropertyChanged(propMaxVelocity);
}

void VelocityMotor::setDesiredAngle(float value) {
    if (value == motorJoint()->desiredAngle)
        return;
    motorJoint()->desiredAngle = value;
    raisePropertyChanged(propDesiredAngle);
}

void VelocityMotor::setCurrentAngle(float value) {
    if (value == motorJoint()->getCurrentAngle())
        return;
    motorJoint()->setCurrentAngle(value);
    raisePropertyChanged(propCurrentAngle);
}

void VelocityMotor::bindFeature(int i, Feature* feature) {
    // A feature whose parent is not a part counts as unbound, just like a null feature.
    PartInstance* part = feature ? dynamic_cast<PartInstance*>(feature->getParent()) : nullptr;
    Primitive* p = part ? part->getPrimitive() : nullptr;
    if (p == joint->getPrimitive(i))
        return;
    // Through the part binding, so that a destroyed part is let go of.
    setPart(i, part);
    joint->setPrimitive(i, p);
    // A non-null primitive implies a non-null feature, so the feature can be dereferenced here.
    if (p)
        joint->setCoordinateFrame(i, feature->getLocalFrame());
}

void VelocityMotor::onAncestorChanged(const AncestorChanged& event) {
    JointInstance::onAncestorChanged(event);
    bindFeature(0, dynamic_cast<Feature*>(getParent()));
    World* current = joint->findWorld();
    World* target = Workspace::findWorld(this);
    // Equal worlds, or none on either side, mean that only the binding could have changed.
    if (current == target)
        return;
    if (current) {
        current->removeJoint(joint.get());
        joint->setPrimitive(0, nullptr);
        joint->setPrimitive(1, nullptr);
    }
    if (target)
        target->insertJoint(joint.get());
}

// Tries a as the hole and b as the motor first, then the reverse; both casts must succeed in the
// same order.
void joinFeatures(Instance* a, Instance* b) {
    Hole* hole = dynamic_cast<Hole*>(a);
    MotorFeature* motor = dynamic_cast<MotorFeature*>(b);
    if (!hole || !motor) {
        hole = dynamic_cast<Hole*>(b);
        motor = dynamic_cast<MotorFeature*>(a);
    }
    if (!hole || !motor)
        return;
    std::shared_ptr<VelocityMotor> velocityMotor = Creatable<Instance>::createInstance<VelocityMotor>();
    // The hole is set before the parent, so side 1 is already bound when parenting brings the
    // joint into a world.
    velocityMotor->setHole(hole);
    velocityMotor->setParent(motor);
}

}  // namespace VNT

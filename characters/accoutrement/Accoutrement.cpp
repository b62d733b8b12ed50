/*
 * Moves a wearable accessory between lying in the world and being welded to a head. A change of
 * parent, a touch on the handle or a change among the character's children leads to updateState,
 * which picks the fitting state, and moveToState walks there one step at a time. Each step up
 * makes a connection or the weld, and the matching step down undoes it, so jumping over a step
 * would leak one. The slots hold weak pointers, so a connection does not keep the accoutrement
 * alive.
 */
#include "characters/accoutrement/Accoutrement.h"

#include "characters/humanoid/Humanoid.h"
#include "core/InstanceSignals.h"
#include "core/Name.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/ServiceProvider.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlNames.h"
#include "physics/World.h"
#include "world/joints/Weld.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/parts/PartSignals.h"

#include "V3D/Array.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace VNT {

const char sAccoutrement[] = "Accoutrement";

namespace {

using namespace Reflection;

// Atomic, so one thread can read it while another sets it.
std::atomic<bool> layoutOverride{false};

// Filled by registerClass and used by the setters to say which property changed, so registration
// must come before the first change.
const PropertyDescriptor* propAttachmentPoint = nullptr;
const PropertyDescriptor* propBackendState = nullptr;

// A unit vector, or the vector unchanged when it is too short to have a
// direction.
V3D::Vector3 unit(const V3D::Vector3& v) {
    const float length = v.length();
    return length > 0.000001f ? v / length : v;
}

// The walk starts at the instance itself, so a Workspace counts as inside.
bool insideWorkspace(const Instance* instance) {
    for (const Instance* i = instance; i; i = i->getParent())
        if (dynamic_cast<const Workspace*>(i))
            return true;
    return false;
}

// Takes the instance itself when it is a part, then everything below it at any depth.
void collectParts(Instance* instance, V3D::Array<Primitive*>& primitives) {
    if (auto* part = dynamic_cast<PartInstance*>(instance))
        primitives.append(part->getPrimitive());
    if (std::shared_ptr<const Instances> children = instance->getChildren())
        for (const auto& child : *children)
            collectParts(child.get(), primitives);
}

}  // namespace

void Accoutrement::registerClass() {
    classDescriptor();
    creator();
    propAttachmentPoint = &property<Accoutrement>("AttachmentPoint", "Appearance", &Accoutrement::getAttachmentPoint,
                                                  &Accoutrement::setAttachmentPoint, PropertyFlags::Streamed);
    // The position and the three directions are only views of AttachmentPoint. Their setters all
    // end in setAttachmentPoint, so a change is reported for AttachmentPoint, the one that is
    // streamed.
    property<Accoutrement>("AttachmentPos", "Appearance", &Accoutrement::getAttachmentPos,
                           &Accoutrement::setAttachmentPos, PropertyFlags::Shown);
    property<Accoutrement>("AttachmentForward", "Appearance", &Accoutrement::getAttachmentForward,
                           &Accoutrement::setAttachmentForward, PropertyFlags::Shown);
    property<Accoutrement>("AttachmentUp", "Appearance", &Accoutrement::getAttachmentUp, &Accoutrement::setAttachmentUp,
                           PropertyFlags::Shown);
    property<Accoutrement>("AttachmentRight", "Appearance", &Accoutrement::getAttachmentRight,
                           &Accoutrement::setAttachmentRight, PropertyFlags::Shown);
    propBackendState = &property<Accoutrement>("BackendAccoutrementState", "Appearance", &Accoutrement::getBackendState,
                                               &Accoutrement::setBackendState, PropertyFlags::Streamed);
}

Accoutrement::Accoutrement() { Instance::setName("Accoutrement"); }

Accoutrement::Accoutrement(const char* name) { Instance::setName(name); }

Accoutrement::~Accoutrement() {
    touchedConnection.disconnect();
    childAddedConnection.disconnect();
    childRemovedConnection.disconnect();
}

// True for a server or solo game, which is a provider without a NetworkClient service. An instance
// outside any provider gives false, so nothing is stepped there.
bool Accoutrement::backendProcessing(const Instance* context) {
    static const Name& clientName = Name::declare("NetworkClient");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    return provider && !provider->findServiceByName(clientName);
}

// Looked up by name on each call and not kept, so a handle that was renamed or taken away is not
// used by mistake. A first "Handle" that is not a part gives null.
PartInstance* Accoutrement::getHandle() const { return dynamic_cast<PartInstance*>(findFirstChildByName("Handle")); }

V3D::CoordinateFrame Accoutrement::getLocation() {
    PartInstance* handle = getHandle();
    return handle ? handle->getCoordinateFrame() : V3D::CoordinateFrame();
}

void Accoutrement::onCameraNear(float distance) {
    if (std::shared_ptr<const Instances> children = getChildren())
        for (const auto& child : *children)
            if (auto* subject = dynamic_cast<ICameraSubject*>(child.get()))
                subject->onCameraNear(distance);
}

void Accoutrement::render3dSelect(Adorn* adorn, int style) { renderChildrenSelected(this, adorn, style); }

void Accoutrement::setLayoutOverride(bool on) { layoutOverride = on; }

bool Accoutrement::getLayoutOverride() { return layoutOverride; }

// Only stores and reports the number. The connections and the weld that belong to a state are
// handled by moveToState, so setting a value here does not wear or drop anything.
void Accoutrement::setBackendState(int value) {
    if (value == backendState)
        return;
    backendState = value;
    raisePropertyChanged(propBackendState);
}

void Accoutrement::setAttachmentPoint(const V3D::CoordinateFrame& frame) {
    if (frame == attachmentPoint)
        return;
    attachmentPoint = frame;
    // The views draw the new attachment.
    if (Workspace* workspace = Workspace::findWorkspace(this))
        workspace->raiseDrawChanged();
    raisePropertyChanged(propAttachmentPoint);
    // A worn accoutrement moves at once.
    if (weld)
        weld->setC1(attachmentPoint);
}

void Accoutrement::setAttachmentPos(const V3D::Vector3& position) {
    setAttachmentPoint(V3D::CoordinateFrame(attachmentPoint.rotation, position));
}

// Forward is the negative z axis, hence the sign: the identity rotation gives (0, 0, -1).
V3D::Vector3 Accoutrement::getAttachmentForward() const { return -attachmentPoint.rotation.getColumn(2); }
V3D::Vector3 Accoutrement::getAttachmentUp() const { return attachmentPoint.rotation.getColumn(1); }
V3D::Vector3 Accoutrement::getAttachmentRight() const { return attachmentPoint.rotation.getColumn(0); }

// A zero vector has no direction: the axis setters leave the frame as it is
// rather than build a rotation of NaNs that the weld would carry.
void Accoutrement::setAttachmentAxes(const V3D::Vector3& x, const V3D::Vector3& y, const V3D::Vector3& z) {
    V3D::Matrix3 r;
    r.setColumn(0, x);
    r.setColumn(1, y);
    r.setColumn(2, z);
    setAttachmentPoint(V3D::CoordinateFrame(r, attachmentPoint.translation));
}

// The new z axis is fixed by the argument, and the old up axis only helps to find x; y is then
// worked out anew so that all three are at right angles. From the identity, forward (1, 0, 0)
// gives z (-1, 0, 0), x (0, 0, 1) and y (0, 1, 0), so up is kept.
void Accoutrement::setAttachmentForward(const V3D::Vector3& forward) {
    if (forward.length() == 0.0f)
        return;
    const V3D::Matrix3& old = attachmentPoint.rotation;
    const V3D::Vector3 z = -unit(forward);
    const V3D::Vector3 x = unit(old.getColumn(1).cross(z));
    const V3D::Vector3 y = unit(z.cross(x));
    setAttachmentAxes(x, y, z);
}

// Here y is fixed and the old right axis helps to find z. From the identity, up (0, 0, 1) gives z
// (0, -1, 0) and x (1, 0, 0), so right is kept.
void Accoutrement::setAttachmentUp(const V3D::Vector3& up) {
    if (up.length() == 0.0f)
        return;
    const V3D::Matrix3& old = attachmentPoint.rotation;
    const V3D::Vector3 y = unit(up);
    const V3D::Vector3 z = unit(old.getColumn(0).cross(y));
    const V3D::Vector3 x = unit(y.cross(z));
    setAttachmentAxes(x, y, z);
}

void Accoutrement::setAttachmentRight(const V3D::Vector3& right) {
    if (right.length() == 0.0f)
        return;
    const V3D::Matrix3& old = attachmentPoint.rotation;
    const V3D::Vector3 x = unit(right);
    // The order of the factors keeps the frame right-handed: from the identity, x (1, 0, 0) cross
    // y (0, 1, 0) is z (0, 0, 1).
    const V3D::Vector3 z = unit(x.cross(old.getColumn(1)));
    const V3D::Vector3 y = unit(z.cross(x));
    setAttachmentAxes(x, y, z);
}

// The tests run from the most basic need upward, and the first that fails decides. A character
// without a torso gives NoHandle, which takes off whatever was worn. OnCharacter is never a
// target, only a step on the way to or from Worn.
void Accoutrement::updateState() {
    int target;
    if (!getHandle())
        target = NoHandle;
    else if (!insideWorkspace(this))
        target = HasHandle;
    else if (Humanoid* humanoid = Humanoid::modelIsCharacter(getParent()))
        target = humanoid->getTorso() ? Worn : NoHandle;
    else
        target = InWorkspace;
    moveToState(target);
}

void Accoutrement::connectTouched() {
    // Dropped first, so that a second call replaces the connection; without a handle none is left.
    touchedConnection.disconnect();
    if (PartInstance* handle = getHandle()) {
        std::weak_ptr<Instance> weak = shared_from(this);
        touchedConnection = PartSignals::touched().connect(handle, [weak](std::shared_ptr<Instance> other) {
            if (std::shared_ptr<Instance> self = weak.lock())
                static_cast<Accoutrement*>(self.get())->onHandleTouched(other);
        });
    }
}

// Both directions switch on the state being left, and the work is done before the number changes.
// From 0 to 4 it connects the touch, does nothing at 1, watches the parent's children at 2 and
// equips at 3. From 4 to 0 it unequips, stops watching at 3, does nothing at 2 and disconnects the
// touch at 1.
void Accoutrement::moveToState(int target) {
    while (backendState != target) {
        const int s = backendState;
        if (s < target) {
            switch (s) {
            case NoHandle: connectTouched(); break;
            case InWorkspace:
                // The signals are those of the parent at this moment, the character. A new parent
                // needs the step taken again, which onAncestorChanged sees to by going down to
                // NoHandle first.
                if (Instance* parent = getParent()) {
                    std::weak_ptr<Instance> weak = shared_from(this);
                    childAddedConnection =
                        InstanceSignals::childAdded().connect(parent, [weak](std::shared_ptr<Instance> x) {
                            if (std::shared_ptr<Instance> self = weak.lock())
                                static_cast<Accoutrement*>(self.get())->onChildAdded(x);
                        });
                    childRemovedConnection =
                        InstanceSignals::childRemoved().connect(parent, [weak](std::shared_ptr<Instance> x) {
                            if (std::shared_ptr<Instance> self = weak.lock())
                                static_cast<Accoutrement*>(self.get())->onChildRemoved(x);
                        });
                }
                break;
            case OnCharacter: equip(); break;
            default: break;
            }
            setBackendState(backendState + 1);
        } else {
            switch (s) {
            case HasHandle: touchedConnection.disconnect(); break;
            case OnCharacter:
                childAddedConnection.disconnect();
                childRemovedConnection.disconnect();
                break;
            // Unequipping connects the touch again, which suits a stop at InWorkspace; on the way
            // to NoHandle the step from HasHandle removes it.
            case Worn: unequip(); break;
            default: break;
            }
            setBackendState(backendState - 1);
        }
    }
}

void Accoutrement::equip() {
    // A worn accoutrement cannot be picked up.
    touchedConnection.disconnect();
    V3D::Array<Primitive*> primitives;
    collectParts(this, primitives);
    // Joints to whatever the accoutrement was resting on are broken before buildWeld moves the
    // handle to the head.
    if (World* world = Workspace::findWorld(this))
        if (primitives.size() > 0)
            world->destroyJointsOfGroup(primitives);
    PartInstance* handle = getHandle();
    Humanoid* humanoid = Humanoid::modelIsCharacter(getParent());
    PartInstance* head = humanoid ? humanoid->getHead() : nullptr;
    // Without a head there is nothing to weld to: the accoutrement stays
    // unwelded on the character.
    if (!handle || !head)
        return;
    // The worn handle must not push against the character that carries it.
    handle->setCanCollide(false);
    // The weld sits half a unit above the head's origin. With an unrotated head and an attachment
    // position of (0, -0.25, 0), the handle's origin ends up 0.5 + 0.25 = 0.75 above it.
    buildWeld(head, handle, V3D::CoordinateFrame(V3D::Vector3(0, 0.5f, 0)), attachmentPoint, "HeadWeld");
}

void Accoutrement::unequip() {
    // The character is found through the weld, not through getParent, because the accoutrement may
    // already have its new parent when this runs.
    ModelInstance* model = releaseWeld();
    PartInstance* handle = getHandle();
    if (model && handle && Humanoid::modelIsCharacter(model)) {
        const V3D::CoordinateFrame location = model->getLocation();
        handle->setCanCollide(true);
        // Put down ahead of the character, clear of its body, with the handle's rotation kept: a
        // model at (10, 0, 0) looking along (0, 0, -1) drops it at (10, 4, -8).
        handle->setCoordinateFrame(
            V3D::CoordinateFrame(handle->getCoordinateFrame().rotation,
                                 location.translation + V3D::Vector3(0, 4, 0) + location.lookVector() * 8.0f));
        handle->setRotVelocity(V3D::Vector3(1, 1, 1));
    }
    // Far from the camera: whatever faded near it shows again.
    onCameraNear(999.0f);
    // So that the dropped accoutrement can be picked up again.
    connectTouched();
}

// Only one lying in the Workspace can be picked up, and only by a character with a torso and no
// accoutrement yet. Setting the parent is all that is needed, as onAncestorChanged then does the
// stepping up to Worn.
void Accoutrement::onHandleTouched(const std::shared_ptr<Instance>& other) {
    if (backendState != InWorkspace || !other)
        return;
    Instance* c = other->getParent();
    Humanoid* humanoid = Humanoid::modelIsCharacter(c);
    if (humanoid && humanoid->getTorso() && !findFirstAccoutrement(c))
        setParent(c);
}

void Accoutrement::onChildAdded(const std::shared_ptr<Instance>& child) {
    // The accoutrement's own arrival and removal are left to onAncestorChanged; these two slots
    // watch the rest of the character.
    if (child.get() != this)
        updateState();
}

void Accoutrement::onChildRemoved(const std::shared_ptr<Instance>& child) {
    if (child.get() == this)
        return;
    if (weld && child.get() == weld.get())
        moveToState(NoHandle);
    updateState();
}

// Leaving a place undoes every step there, judged by the old parent, before the state for the new
// place is worked out. A hat picked up goes from 2 down to 0 and then up to 4; a dropped one goes
// from 4 to 0 and up to 2. A client sets the number back without reporting it, as it made no
// connections by stepping.
void Accoutrement::onAncestorChanged(const AncestorChanged& event) {
    if (event.oldParent && ServiceProvider::findServiceProvider(event.oldParent)) {
        if (backendProcessing(event.oldParent))
            moveToState(NoHandle);
        else
            backendState = NoHandle;
    }
    Instance::onAncestorChanged(event);
    if (event.newParent && backendProcessing(event.newParent))
        updateState();
}

void Accoutrement::readProperty(XmlElement& element, IReferenceBinder& binder) {
    // The state is worked out anew wherever the accoutrement is put.
    static const Name& stateName = Name::declare("BackendAccoutrementState");
    XmlAttribute* nameAttribute = element.findAttribute(XmlNames::get().name);
    const Name* propertyName = nullptr;
    // Names are compared by address, which relies on Name::declare giving one object for each
    // text.
    if (nameAttribute && nameAttribute->value.getValue(propertyName) && propertyName == &stateName)
        return;
    Instance::readProperty(element, binder);
}

Instance::SavedForm Accoutrement::savedForm() const {
    // Otherwise written as a reference only, as an instance that is not
    // archived.
    return layoutOverride ? Instance::savedForm() : SavedForm::External;
}

void Accoutrement::dropAccoutrements(Instance* instance) {
    Workspace* workspace = Workspace::findWorkspace(instance);
    if (!workspace)
        return;
    // The search starts over each time, so the loop relies on setParent taking the found child out
    // of the instance.
    while (Accoutrement* accoutrement = findFirstAccoutrement(instance))
        accoutrement->setParent(workspace);
}

// Null gives null, so a parent can be passed in untested.
Accoutrement* Accoutrement::findFirstAccoutrement(Instance* instance) {
    return instance ? instance->findFirstChildOfType<Accoutrement>() : nullptr;
}

}  // namespace VNT

/*
 * Decides which controller drives an instance, using three cached answers that are worked out on
 * read. Being controllable is gathered from the children upwards, while a controller is handed
 * from the parent downwards, so a change of controller type or of the tree invalidates in both
 * directions. The control root answer combines the two. The rest walks the chain of positioned
 * parents, keeps frames read from files and passes word of movement upwards.
 */
#include "world/parts/PVInstance.h"

#include "world/interfaces/IControllerService.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "core/xml/XmlElement.h"
#include "world/interfaces/Adorn.h"
#include "world/model/WorldEnums.h"
#include "world/parts/ModelInstance.h"

namespace VNT {

const char sPVInstance[] = "PVInstance";

namespace {

using namespace Reflection;

const PropertyDescriptor* propControllerFlagShown = nullptr;
const PropertyDescriptor* propController = nullptr;

}  // namespace

void PVInstance::registerClass() {
    using namespace Reflection;
    classDescriptor();
    // Write-only: older files name the frame of an instance's corner.
    property<PVInstance>("CoordinateFrame", "Data", nullptr, &PVInstance::setStoredFrame, 0);
    propControllerFlagShown =
        &property<PVInstance>("ControllerFlagShown", "Appearance", &PVInstance::getControllerFlagShown,
                              &PVInstance::setControllerFlagShown, PropertyFlags::Standard);
    propController = &property<PVInstance>("Controller", "Behavior", &PVInstance::getControllerType,
                                           &PVInstance::setControllerType, PropertyFlags::Standard);
}

PVInstance::PVInstance() = default;

PVInstance::~PVInstance() = default;

void PVInstance::invalidateControllerCaches() {
    controllableDirty = true;
    controlRootDirty = true;
    controllerDirty = true;
}

bool PVInstance::isControllable() {
    if (controllableDirty)
        computeControllable();
    return controllable;
}

void PVInstance::computeControllable() {
    controllableDirty = false;
    controllable = false;
    // Asking a nested child fills its cache as well, and the first controllable child settles the
    // answer.
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (auto* c = dynamic_cast<IControllable*>(child.get()))
                if (c->isControllable()) {
                    controllable = true;
                    return;
                }
}

bool PVInstance::isControlRoot() {
    if (controlRootDirty)
        computeControlRoot();
    return controlRoot;
}

void PVInstance::computeControlRoot() {
    controlRootDirty = false;
    // The static_cast relies on isTopLevel having been false, which means the parent is
    // positioned. A parent with a user input controller also denies the role, although
    // computeController would not hand that controller down.
    if (!isControllable() || controllerType == Controller::None)
        controlRoot = false;
    else if (isTopLevel())
        controlRoot = true;
    else
        controlRoot = static_cast<PVInstance*>(getParent())->getController()->getControllerType() == Controller::None;
}

Controller* PVInstance::getController() {
    if (controllerDirty)
        computeController();
    return controller ? controller.get() : NullController::shared();
}

void PVInstance::computeController() {
    controllerDirty = false;
    // Emptied first, so that when no service is found getController falls back to the shared null
    // controller.
    controller.reset();
    auto* parent = dynamic_cast<PVInstance*>(getParent());
    // The topmost instance hands nothing down. In world root > model > part, the part looks at the
    // model, but the model goes straight to the service with its own type.
    if (parent && parent != getTopPVInstance(this)) {
        // Brings the parent up to date first, which may climb further, because its member is read
        // directly below.
        if (parent->controllerDirty)
            parent->computeController();
        const std::shared_ptr<Controller>& above = parent->controller;
        // Minds that drive a whole model drive its insides too; keyboards
        // drive only the instance that names them.
        if (above && above->getControllerType() != Controller::None && !above->isUserInput()) {
            controller = above;
            onControllerComputed();
            return;
        }
    }
    static const Name& serviceName = Name::declare("ControllerService");
    if (auto* service = dynamic_cast<IControllerService*>(ServiceProvider::findOrCreateService(this, serviceName)))
        controller = service->getController(controllerType, this);
    onControllerComputed();
}

void PVInstance::setControllerType(Controller::ControllerType type) {
    if (type == controllerType)
        return;
    controllerType = type;
    // Descendants may be sharing the old controller, so they are invalidated too, and all of it
    // happens before listeners hear of the change.
    invalidateControllerUp();
    invalidateControllerDown();
    raisePropertyChanged(propController);
}

void PVInstance::setControllerFlagShown(bool value) {
    if (value == controllerFlagShown)
        return;
    controllerFlagShown = value;
    raisePropertyChanged(propControllerFlagShown);
}

void PVInstance::setStoredFrame(const V3D::CoordinateFrame& frame) {
    // After dropStoredFrames has emptied the slot, a new frame is accepted again.
    if (!storedFrame)
        storedFrame = std::make_unique<V3D::CoordinateFrame>(frame);
}

void PVInstance::dropStoredFrames() {
    storedFrame.reset();
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (auto* pv = dynamic_cast<PVInstance*>(child.get()))
                pv->dropStoredFrames();
}

Instance* PVInstance::getTopPVInstance(Instance* instance) {
    Instance* top = instance;
    while (top && dynamic_cast<PVInstance*>(top->getParent()))
        top = top->getParent();
    return top;
}

bool PVInstance::isTopLevel() {
    Instance* parent = getParent();
    // In world root > model > part, the model is top level and the part is not. In a detached
    // model > part, the model itself is the topmost, so the part counts as top level too.
    return !dynamic_cast<PVInstance*>(parent) || parent == getTopPVInstance(this);
}

Instance* PVInstance::getTopPositionedBelowRoot() {
    Instance* top = getTopPVInstance(this);
    Instance* i = this;
    // Stops one step below the top: for a part in world root > A > B > part the answer is A. An
    // instance without a positioned parent answers itself.
    while (i->getParent() && i->getParent() != top && dynamic_cast<PVInstance*>(i->getParent()))
        i = i->getParent();
    return i;
}

void PVInstance::drawAxes(Adorn* adorn) {
    adorn->setObjectToWorldMatrix(getLocation());
    adorn->axes(V3D::Color4(1, 0, 0, 1), V3D::Color4(0, 1, 0, 1), V3D::Color4(0, 0, 1, 1), 10.0f);
}

// The cast of a null parent is null, so null is answered with false, just like a parent that is
// not a model.
bool PVInstance::askSetParent(const Instance* parent) const { return dynamic_cast<const ModelInstance*>(parent); }

void PVInstance::onDescendantAdded(Instance* descendant) {
    Instance::onDescendantAdded(descendant);
    invalidateControllerCaches();
}

void PVInstance::onDescendantRemoving(const std::shared_ptr<Instance>& descendant) {
    invalidateControllerCaches();
    Instance::onDescendantRemoving(descendant);
}

namespace {

// A positioned child that arrives or leaves answers for its controller anew.
void invalidateMovedChild(Instance* child) {
    // Ancestors may gain or lose their controllable child, and descendants may inherit a different
    // controller, so both directions are needed.
    if (auto* pv = dynamic_cast<PVInstance*>(child)) {
        pv->invalidateControllerUp();
        pv->invalidateControllerDown();
    }
}

}  // namespace

void PVInstance::onChildAdded(Instance* child) { invalidateMovedChild(child); }

void PVInstance::onChildRemoving(Instance* child) { invalidateMovedChild(child); }

void PVInstance::readProperty(XmlElement& element, IReferenceBinder& binder) {
    static const Name& feature = Name::declare("Feature");
    static const Name& name = Name::declare("name");
    static const Name& part = Name::declare("Part");
    static const Name& item = Name::declare("Item");
    if (&element.getTag() == &feature) {
        const Name* blockName = nullptr;
        XmlAttribute* attribute = element.findAttribute(name);
        // A missing or unreadable name, or one other than these two, falls through to the ordinary
        // reading below.
        if (attribute && attribute->value.getValue(blockName) && (blockName == &part || blockName == &item)) {
            readProperties(element, binder);
            return;
        }
    }
    Instance::readProperty(element, binder);
}

void PVInstance::invalidateControllerUp() {
    invalidateControllerCaches();
    if (auto* parent = dynamic_cast<PVInstance*>(getParent()))
        parent->invalidateControllerUp();
}

void PVInstance::invalidateControllerDown() {
    invalidateControllerCaches();
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (auto* pv = dynamic_cast<PVInstance*>(child.get()))
                pv->invalidateControllerDown();
}

void PVInstance::onMoved() {
    // Keeps nothing itself; ModelInstance overrides this to mark its caches before passing the
    // call on.
    if (auto* parent = dynamic_cast<PVInstance*>(getParent()))
        parent->onMoved();
}

}  // namespace VNT

#include "core/Instance.h"

#include <stdexcept>

namespace VNT {

const Reflection::PropertyDescriptor* Instance::nameDescriptor = nullptr;
const Reflection::PropertyDescriptor* Instance::parentDescriptor = nullptr;

std::shared_ptr<Instance> shared_from(Instance* instance) {
    return instance ? instance->weak_from_this().lock() : std::shared_ptr<Instance>();
}

Instance::Instance() : name("Instance") {}

Instance::Instance(const char* name) : name(name ? name : "") {}

Instance::~Instance() {
    // Leave the registry before anything else goes, so that a lookup on
    // another thread never finds a half-destroyed instance.
    unregisterGuid();
}

const Name& Instance::getClassName() const {
    static const Name& className = Name::declare("Instance");
    return className;
}

void Instance::setParent(Instance* newParent) {
    if (newParent == parent)
        return;
    if (newParent == this)
        throw std::runtime_error("Attempt to set " + getFullName() + " as its own parent");
    if (isAncestorOf(newParent))
        throw std::runtime_error("Attempt to set parent of " + getFullName() + " to " + newParent->getFullName() +
                                 " results in circular reference");

    // Neither may die while the listeners run.
    Instance* const oldParent = parent;
    const std::shared_ptr<Instance> holdOldParent = shared_from(oldParent);
    const std::shared_ptr<Instance> self = shared_from_this();

    if (oldParent) {
        if (!oldParent->isSelfOrAncestorOf(newParent))
            raiseDescendantRemoving(self, oldParent, newParent);
        oldParent->onChildRemoving(this);
        oldParent->eraseChild(this);
        parent = nullptr;
        // The reflected "ChildRemoved" of the old parent fires here.
        oldParent->Notifier<Instance, ChildRemoved>::notify(ChildRemoved{self});
        oldParent->onChildRemoved(this);
        if (!oldParent->children)
            oldParent->onLastChildRemoved();
    }

    if (newParent)
        newParent->children.write().push_back(self);
    parent = newParent;

    if (newParent) {
        newParent->onChildAdded(this);
        if (!newParent->isSelfOrAncestorOf(oldParent))
            raiseDescendantAdded(this, newParent, oldParent);
        newParent->Notifier<Instance, ChildAdded>::notify(ChildAdded{self});
        // The reflected "ChildAdded" of the new parent fires here.
    }

    onAncestorChanged(AncestorChanged{this, oldParent, newParent});
    raisePropertyChanged(parentDescriptor);
}

void Instance::eraseChild(const Instance* child) {
    Instances& list = children.write();
    for (auto it = list.begin(); it != list.end();) {
        if (it->get() == child)
            it = list.erase(it);
        else
            ++it;
    }
    if (list.empty())
        children.reset();
}

void Instance::raiseDescendantRemoving(const std::shared_ptr<Instance>& instance, Instance* oldParent,
                                       Instance* newParent) {
    for (Instance* ancestor = oldParent; ancestor; ancestor = ancestor->parent) {
        if (newParent && ancestor->isSelfOrAncestorOf(newParent))
            break;
        ancestor->onDescendantRemoving(instance);
    }
    if (auto list = instance->children.read())
        for (const auto& child : *list)
            raiseDescendantRemoving(child, oldParent, newParent);
}

void Instance::raiseDescendantAdded(Instance* instance, Instance* newParent, Instance* oldParent) {
    for (Instance* ancestor = newParent; ancestor; ancestor = ancestor->parent) {
        if (oldParent && ancestor->isSelfOrAncestorOf(oldParent))
            break;
        ancestor->onDescendantAdded(instance);
    }
    if (auto list = instance->children.read())
        for (const auto& child : *list)
            raiseDescendantAdded(child.get(), newParent, oldParent);
}

void Instance::onDescendantAdded(Instance* descendant) {
    if (Notifier<Instance, DescendantAdded>::hasListeners())
        Notifier<Instance, DescendantAdded>::notify(
            DescendantAdded{shared_from(descendant), shared_from(descendant->parent)});
    // The reflected "DescendantAdded" fires here.
}

void Instance::onDescendantRemoving(const std::shared_ptr<Instance>& descendant) {
    // The reflected "DescendantRemoving" fires here.
    if (Notifier<Instance, DescendantRemoving>::hasListeners())
        Notifier<Instance, DescendantRemoving>::notify(DescendantRemoving{descendant, shared_from(descendant->parent)});
}

void Instance::onAncestorChanged(const AncestorChanged& event) {
    if (auto list = children.read())
        for (const auto& child : *list)
            child->onAncestorChanged(event);
    // The reflected "AncestryChanged" (with event.instance) fires here.
    Notifier<Instance, AncestorChanged>::notify(event);
}

void Instance::raisePropertyChanged(const Reflection::PropertyDescriptor* descriptor) {
    const PropertyChanged event{descriptor, this};
    Notifier<Instance, PropertyChanged>::notify(event);
    // The reflected "Changed" fires here when something is connected to it.
    if (parent)
        parent->onDescendantChanged(this, event);
}

void Instance::onDescendantChanged(Instance* descendant, const PropertyChanged& event) {
    if (parent)
        parent->onDescendantChanged(descendant, event);
}

void Instance::setName(const std::string& value) {
    if (value == name)
        return;
    name = value;
    raisePropertyChanged(nameDescriptor);
}

void Instance::detachChildrenForDelete() {
    while (children) {
        Instances& list = children.write();
        const std::shared_ptr<Instance> child = list.back();
        raiseDescendantRemoving(child, this, nullptr);
        onChildRemoving(child.get());
        child->parent = nullptr;
        // The hooks may have changed the list.
        eraseChild(child.get());
        // The reflected "ChildRemoved" fires here.
        Notifier<Instance, ChildRemoved>::notify(ChildRemoved{child});
        child->onAncestorChanged(AncestorChanged{child.get(), this, nullptr});
        child->raisePropertyChanged(parentDescriptor);
    }
}

void Instance::remove() {
    const std::shared_ptr<const Instances> former = children.read();
    setParent(nullptr);
    if (former)
        for (const auto& child : *former)
            child->remove();
}

void Instance::removeAllChildren() {
    while (children)
        children.get()->back()->setParent(nullptr);
}

void Instance::promoteChildren() {
    while (children)
        children.get()->front()->setParent(parent);
}

Instance* Instance::findFirstChildByName(const std::string& text) const {
    if (auto list = children.read())
        for (const auto& child : *list)
            if (child->name == text)
                return child.get();
    return nullptr;
}

std::shared_ptr<Instance> Instance::findFirstChild(const std::string& text, bool recursive) const {
    auto list = children.read();
    if (!list)
        return std::shared_ptr<Instance>();
    for (const auto& child : *list)
        if (child->name == text)
            return child;
    if (recursive)
        for (const auto& child : *list)
            if (auto found = child->findFirstChild(text, true))
                return found;
    return std::shared_ptr<Instance>();
}

std::size_t Instance::indexOfChild(const Instance* child) const {
    const Instances* list = children.get();
    if (!list)
        return 0;
    std::size_t i = 0;
    while (i < list->size() && (*list)[i].get() != child)
        ++i;
    return i;
}

std::string Instance::getFullName() const {
    if (!parent)
        return std::string();
    if (!parent->parent)
        return name;
    return parent->getFullName() + "." + name;
}

bool Instance::isAncestorOf(const Instance* other) const {
    if (!other)
        return false;
    for (const Instance* a = other->parent; a; a = a->parent)
        if (a == this)
            return true;
    return false;
}

bool Instance::isSelfOrAncestorOf(const Instance* other) const { return other == this || isAncestorOf(other); }

bool Instance::isDescendantOf(const Instance* other) const {
    for (const Instance* a = parent; a; a = a->parent)
        if (a == other)
            return true;
    return other == nullptr;
}

bool Instance::canAddChild(const Instance* child) const {
    if (!child || child->isSelfOrAncestorOf(this))
        return false;
    if (child->parent == this)
        return false;
    return askAddChild(child) || child->askSetParent(this);
}

bool Instance::canSetParent(const Instance* newParent) const {
    return !newParent || newParent->canAddChild(this);
}

std::shared_ptr<Instance> Instance::createChild(const Name& className) { return create(&className); }

void Instance::onListenerAdded(Listener<Instance, ChildAdded>* listener) {
    if (auto list = children.read())
        for (const auto& child : *list)
            Notifier<Instance, ChildAdded>::deliver(listener, ChildAdded{child});
}

void Instance::onListenerAdded(Listener<Instance, DescendantAdded>* listener) { replayDescendantsTo(listener, this); }

void Instance::replayDescendantsTo(Listener<Instance, DescendantAdded>* listener, Instance* under) {
    if (auto list = under->children.read())
        for (const auto& child : *list) {
            Notifier<Instance, DescendantAdded>::deliver(listener, DescendantAdded{child, shared_from(under)});
            replayDescendantsTo(listener, child.get());
        }
}

}  // namespace VNT

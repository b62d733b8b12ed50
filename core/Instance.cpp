/*
 * Keeps the tree of instances, announces its changes, and writes and reads it as XML. Parents own
 * their children through shared pointers, while the link upwards is a raw pointer. Nearly every
 * change of the tree goes through setParent, including those made by remove, promoteChildren and
 * the XML reader; detachChildrenForDelete has its own removal sequence for a parent that is being
 * destroyed. registerClass must run before the first change of a parent or property, because the
 * signal descriptors raised here are null until then.
 */
#include "core/Instance.h"

#include "core/AncestryChanges.h"
#include "core/CallBudget.h"
#include "core/InstanceSignals.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/xml/IReferenceBinder.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlNames.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace VNT {

const char sInstance[] = "Instance";

namespace {

using namespace Reflection;

const PropertyDescriptor* propArchivable = nullptr;

// Where getChildren gives no list, callers through reflection get an empty one, so they can
// iterate without testing for null.
std::shared_ptr<const Instances> childrenOf(Instance* instance) {
    if (auto list = instance->getChildren())
        return list;
    return std::make_shared<const Instances>();
}

const SignalDesc<Instance, void(std::shared_ptr<Instance>)>* eventChildAdded = nullptr;
const SignalDesc<Instance, void(std::shared_ptr<Instance>)>* eventChildRemoved = nullptr;
const SignalDesc<Instance, void(std::shared_ptr<Instance>)>* eventDescendantAdded = nullptr;
const SignalDesc<Instance, void(std::shared_ptr<Instance>)>* eventDescendantRemoving = nullptr;
const SignalDesc<Instance, void(std::shared_ptr<Instance>)>* eventAncestryChanged = nullptr;
const SignalDesc<Instance, void(const PropertyDescriptor*)>* eventChanged = nullptr;
const SignalDesc<Instance, void(std::shared_ptr<Instance>, const PropertyDescriptor*)>* eventItemChanged = nullptr;

}  // namespace

void Instance::registerClass() {
    using namespace Reflection;
    classDescriptor();
    nameDescriptor =
        &property<Instance>("Name", "Data", &Instance::getName, &Instance::setName, PropertyFlags::Standard);
    // Has no setter, so it can only be read. The text comes from the class descriptor, not from
    // getClassName.
    property<Instance>(
        "className", "Data", [](const Instance* instance) { return instance->getDescriptor().name.toString(); },
        nullptr, PropertyFlags::Shown);
    parentDescriptor =
        &property<Instance>("Parent", "Data", &Instance::getParent, &Instance::setParent, PropertyFlags::Shown);
    propArchivable = &property<Instance>("archivable", "Behavior", &Instance::getArchivable, &Instance::setArchivable,
                                         PropertyFlags::Standard);
    function<Instance, std::shared_ptr<Instance>(std::string, bool)>(
        [](Instance* instance, std::string name, bool recursive) { return instance->findFirstChild(name, recursive); },
        "FindFirstChild", {{"name"}, {"recursive", Value(false)}});
    function<Instance, std::shared_ptr<Instance>()>(&Instance::clone, "Clone", {});
    function<Instance, void()>(&Instance::remove, "Remove", {});
    function<Instance, std::shared_ptr<const Instances>()>(childrenOf, "GetChildren", {});
    // The older name of "GetChildren".
    function<Instance, std::shared_ptr<const Instances>()>(childrenOf, "children", {});
    // An empty ancestor arrives as null, and isDescendantOf answers true for that.
    function<Instance, bool(std::shared_ptr<Instance>)>(
        [](Instance* instance, std::shared_ptr<Instance> ancestor) { return instance->isDescendantOf(ancestor.get()); },
        "IsDescendantOf", {{"ancestor"}});
    function<Instance, bool(std::shared_ptr<Instance>)>(
        [](Instance* instance, std::shared_ptr<Instance> descendant) {
            return descendant && instance->isAncestorOf(descendant.get());
        },
        "IsAncestorOf", {{"descendant"}});
    eventChildAdded = &signal<Instance, void(std::shared_ptr<Instance>)>("ChildAdded", {"child"});
    eventChildRemoved = &signal<Instance, void(std::shared_ptr<Instance>)>("ChildRemoved", {"child"});
    eventDescendantAdded = &signal<Instance, void(std::shared_ptr<Instance>)>("DescendantAdded", {"descendant"});
    eventDescendantRemoving = &signal<Instance, void(std::shared_ptr<Instance>)>("DescendantRemoving", {"descendant"});
    eventAncestryChanged = &signal<Instance, void(std::shared_ptr<Instance>)>("AncestryChanged", {"child"});
    eventChanged = &signal<Instance, void(const PropertyDescriptor*)>("Changed", {"property"});
    eventItemChanged = &signal<Instance, void(std::shared_ptr<Instance>, const PropertyDescriptor*)>(
        "ItemChanged", {"object", "descriptor"});
}

namespace InstanceSignals {

const TreeSignal& childAdded() { return registeredSignal(eventChildAdded, "ChildAdded"); }
const TreeSignal& childRemoved() { return registeredSignal(eventChildRemoved, "ChildRemoved"); }
const TreeSignal& descendantAdded() { return registeredSignal(eventDescendantAdded, "DescendantAdded"); }
const TreeSignal& descendantRemoving() { return registeredSignal(eventDescendantRemoving, "DescendantRemoving"); }
const TreeSignal& ancestryChanged() { return registeredSignal(eventAncestryChanged, "AncestryChanged"); }

const SignalDesc<Instance, void(const PropertyDescriptor*)>& changed() {
    return registeredSignal(eventChanged, "Changed");
}

const SignalDesc<Instance, void(std::shared_ptr<Instance>, const PropertyDescriptor*)>& itemChanged() {
    return registeredSignal(eventItemChanged, "ItemChanged");
}

}  // namespace InstanceSignals

const Reflection::PropertyDescriptor* Instance::nameDescriptor = nullptr;
const Reflection::PropertyDescriptor* Instance::parentDescriptor = nullptr;

// Gives an empty pointer for null, and also for an instance that no shared pointer owns, such as
// one already being destroyed. shared_from_this would throw in the second case.
std::shared_ptr<Instance> shared_from(Instance* instance) {
    return instance ? instance->weak_from_this().lock() : std::shared_ptr<Instance>();
}

namespace {

// Counts assignments of parent links across the whole process. A first parent adds one; a move or
// a removal through setParent adds two, since the link is first cleared and then assigned;
// detachChildrenForDelete adds one per child.
std::atomic<unsigned long long> parentChanges{0};

}  // namespace

unsigned long long ancestryChanges() { return parentChanges.load(std::memory_order_acquire); }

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

// Every refusal comes before the first change, so a refused move leaves the tree as it was. After
// that the order matters to listeners: descendants are announced as leaving while the old links
// still stand, the child is unlinked and ChildRemoved raised, the new link is made, the additions
// are announced, and last come the ancestry change and the change of the Parent property.
void Instance::setParent(Instance* newParent) {
    if (newParent == parent)
        return;
    if (newParent == this)
        throw std::runtime_error("Attempt to set " + getFullName() + " as its own parent");
    // isAncestorOf answers false for null, so newParent can be followed in the message.
    if (isAncestorOf(newParent))
        throw std::runtime_error("Attempt to set parent of " + getFullName() + " to " + newParent->getFullName() +
                                 " results in circular reference");
    if (newParent && !fitsBelow(newParent))
        throw TreeDepthError("Attempt to set parent of " + name + " to " + newParent->name +
                             " would nest instances deeper than " + std::to_string(MAX_TREE_DEPTH) + " levels");

    // Neither may die while the listeners run.
    Instance* const oldParent = parent;
    const std::shared_ptr<Instance> holdOldParent = shared_from(oldParent);
    // Throws std::bad_weak_ptr when no shared pointer owns this instance, still before anything
    // has changed. The pointer also keeps the instance alive once eraseChild drops the old
    // parent's reference.
    const std::shared_ptr<Instance> self = shared_from_this();

    if (oldParent) {
        // When the new parent is the old one's descendant, no ancestor loses the subtree. Moving X
        // from A into A's child B leaves X below A, so the walk would find nobody to tell.
        if (!oldParent->isSelfOrAncestorOf(newParent))
            raiseDescendantRemoving(self, oldParent, newParent);
        oldParent->onChildRemoving(this);
        oldParent->eraseChild(this);
        // Cleared before ChildRemoved is raised, so its listeners see an instance without a
        // parent, whereas onChildRemoving above still saw the link.
        parent = nullptr;
        parentChanges.fetch_add(1, std::memory_order_acq_rel);
        eventChildRemoved->raise(oldParent, self);
        oldParent->Notifier<Instance, ChildRemoved>::notify(ChildRemoved{self});
        oldParent->onChildRemoved(this);
        // Looked up only now because a listener may have given the old parent another child in the
        // meantime.
        if (!oldParent->children)
            oldParent->onLastChildRemoved();
    }

    if (newParent)
        newParent->children.write().push_back(self);
    parent = newParent;
    parentChanges.fetch_add(1, std::memory_order_acq_rel);

    if (newParent) {
        newParent->onChildAdded(this);
        if (!newParent->isSelfOrAncestorOf(oldParent))
            raiseDescendantAdded(this, newParent, oldParent);
        newParent->Notifier<Instance, ChildAdded>::notify(ChildAdded{self});
        eventChildAdded->raise(newParent, self);
    }

    onAncestorChanged(AncestorChanged{this, oldParent, newParent});
    raisePropertyChanged(parentDescriptor);
}

// newParent must not be null. room becomes the number of levels the subtree may reach below this
// instance. With a limit of 10 and a new parent two levels below its root, room is 9 - 2 = 7: this
// instance would stand at level 3 and its deepest descendant at level 10 at most.
bool Instance::fitsBelow(const Instance* newParent) const {
    int room = MAX_TREE_DEPTH - 1;
    for (const Instance* a = newParent; a->parent; a = a->parent)
        if (--room < 0)
            return false;
    if (!children)
        return true;
    // The subtree's height, walked without recursion and only as deep as
    // the room below the new parent.
    struct Level {
        const Instance* instance;
        int depth;
    };
    std::vector<Level> pending{{this, 0}};
    while (!pending.empty()) {
        const Level level = pending.back();
        pending.pop_back();
        if (level.depth > room)
            return false;
        if (auto list = level.instance->children.read())
            for (const auto& child : *list)
                pending.push_back(Level{child.get(), level.depth + 1});
    }
    return true;
}

void Instance::eraseChild(const Instance* child) {
    // A child stands in the list once. The search starts at the end, where
    // removeAllChildren and detachChildrenForDelete take their children
    // from, so that emptying a parent of n children costs O(n), not O(n^2).
    Instances& list = children.write();
    for (auto it = list.end(); it != list.begin();) {
        --it;
        if (it->get() == child) {
            list.erase(it);
            break;
        }
    }
    // The emptied list is dropped, so that children tests false when there are none. The loops
    // that run while there are children depend on it: with an empty list left behind, they would
    // call back() or front() on it.
    if (list.empty())
        children.reset();
}

// Tells the ancestors that lose the instance, from the old parent upwards, then does the same for
// each of its descendants, parents before children. The climb stops at the first ancestor that
// also holds the new parent: when X moves from R.A.B to R.C, B and A are told, but R is not.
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

// Notifier listeners hear of an added descendant before the signal is raised; onDescendantRemoving
// does it the other way round. The hasListeners test spares building an event with two shared
// pointers that nobody would receive.
void Instance::onDescendantAdded(Instance* descendant) {
    if (Notifier<Instance, DescendantAdded>::hasListeners())
        Notifier<Instance, DescendantAdded>::notify(
            DescendantAdded{shared_from(descendant), shared_from(descendant->parent)});
    eventDescendantAdded->raise(this, shared_from(descendant));
}

void Instance::onDescendantRemoving(const std::shared_ptr<Instance>& descendant) {
    eventDescendantRemoving->raise(this, descendant);
    if (Notifier<Instance, DescendantRemoving>::hasListeners())
        Notifier<Instance, DescendantRemoving>::notify(DescendantRemoving{descendant, shared_from(descendant->parent)});
}

// Runs through the whole subtree, children before their parent. The event is the same for all of
// them: its instance is the one whose parent changed, which need not be the one being told.
void Instance::onAncestorChanged(const AncestorChanged& event) {
    if (auto list = children.read())
        for (const auto& child : *list)
            child->onAncestorChanged(event);
    eventAncestryChanged->raise(this, shared_from(event.instance));
    Notifier<Instance, AncestorChanged>::notify(event);
}

// Listeners of the instance hear first, then its signal, and then the event climbs through the
// ancestors. It holds a raw pointer to this instance, so a listener that wants to keep the
// instance needs a shared pointer of its own.
void Instance::raisePropertyChanged(const Reflection::PropertyDescriptor* descriptor) {
    const PropertyChanged event{descriptor, this};
    Notifier<Instance, PropertyChanged>::notify(event);
    eventChanged->raise(this, descriptor);
    if (parent)
        parent->onDescendantChanged(this, event);
}

// Only passes the event on towards the root; descendant remains the instance whose property
// changed, however far up the event has come.
void Instance::onDescendantChanged(Instance* descendant, const PropertyChanged& event) {
    if (parent)
        parent->onDescendantChanged(descendant, event);
}

// Setting the present name raises nothing, so a listener that writes the same value back does not
// start an endless round. setArchivable keeps the same rule.
void Instance::setName(const std::string& value) {
    if (value == name)
        return;
    name = value;
    raisePropertyChanged(nameDescriptor);
}

void Instance::setArchivable(bool value) {
    if (value == archivable)
        return;
    archivable = value;
    raisePropertyChanged(propArchivable);
}

// The factory's deleter calls this when no shared pointer owns the instance any more, so
// shared_from gives an empty pointer for it, and the DescendantRemoving events of its direct
// children carry no parent. Unlike setParent, this sequence calls neither onChildRemoved nor
// onLastChildRemoved.
void Instance::detachChildrenForDelete() {
    while (children) {
        Instances& list = children.write();
        // A copy, not a reference: the list's pointer may be the last one, and the child must
        // outlive eraseChild and the announcements after it. If nobody else holds the child, it is
        // destroyed at the end of this round.
        const std::shared_ptr<Instance> child = list.back();
        raiseDescendantRemoving(child, this, nullptr);
        onChildRemoving(child.get());
        child->parent = nullptr;
        parentChanges.fetch_add(1, std::memory_order_acq_rel);
        // The hooks may have changed the list.
        eraseChild(child.get());
        eventChildRemoved->raise(this, child);
        Notifier<Instance, ChildRemoved>::notify(ChildRemoved{child});
        child->onAncestorChanged(AncestorChanged{child.get(), this, nullptr});
        child->raisePropertyChanged(parentDescriptor);
    }
}

// Takes the whole subtree apart, not just this instance off its parent: each former child is
// removed in turn, and so are its own children. The caller must hold a shared pointer to this
// instance, because the parent's reference is gone once setParent returns.
void Instance::remove() {
    // Taken before the move, since listeners may change the children during it. The list also
    // keeps the former children alive while the loop below removes them.
    const std::shared_ptr<const Instances> former = children.read();
    setParent(nullptr);
    if (!former)
        return;
    // The children leave in their order; with the list reversed, each one
    // is found and erased at its end, so removing n children costs O(n).
    if (children) {
        Instances& list = children.write();
        std::reverse(list.begin(), list.end());
    }
    for (const auto& child : *former)
        child->remove();
}

// Ends when eraseChild drops the emptied list; a listener that puts a child back gives the loop
// another round.
void Instance::removeAllChildren() {
    while (children)
        children.get()->back()->setParent(nullptr);
}

// Taking the front child each time keeps the order: children A and B are appended to the parent's
// list as A, then B. Without a parent, they become roots.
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

// A child that is not found gives the length of the list, and a missing list gives 0, so the
// result is a valid index only when it is less than the number of children.
std::size_t Instance::indexOfChild(const Instance* child) const {
    const Instances* list = children.get();
    if (!list)
        return 0;
    std::size_t i = 0;
    while (i < list->size() && (*list)[i].get() != child)
        ++i;
    return i;
}

// The root's name is left out, and a root itself gives an empty text: a Part in a Model under the
// root gives "Model.Part".
std::string Instance::getFullName() const {
    if (!parent)
        return std::string();
    std::vector<const std::string*> names;
    std::size_t size = 0;
    for (const Instance* a = this; a->parent; a = a->parent) {
        names.push_back(&a->name);
        size += a->name.size() + 1;
    }
    std::string text;
    text.reserve(size);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin())
            text += '.';
        text += **it;
    }
    return text;
}

bool Instance::isAncestorOf(const Instance* other) const {
    if (!other)
        return false;
    for (const Instance* a = other->parent; a; a = a->parent)
        if (a == this)
            return true;
    return false;
}

// Null gives false. setParent relies on that: with no new parent every ancestor is told of the
// removal, and with no old parent every one is told of the addition.
bool Instance::isSelfOrAncestorOf(const Instance* other) const { return other == this || isAncestorOf(other); }

// Null counts as an ancestor of every instance, although isAncestorOf answers false when it is
// given null.
bool Instance::isDescendantOf(const Instance* other) const {
    for (const Instance* a = parent; a; a = a->parent)
        if (a == other)
            return true;
    return other == nullptr;
}

// The consent of one side is enough: the parent's askAddChild or the child's askSetParent.
// setParent does not ask this itself, and the depth limit is not measured here, so a move allowed
// here can still end in a TreeDepthError.
bool Instance::canAddChild(const Instance* child) const {
    if (!child || child->isSelfOrAncestorOf(this))
        return false;
    if (child->parent == this)
        return false;
    return askAddChild(child) || child->askSetParent(this);
}

bool Instance::canSetParent(const Instance* newParent) const { return !newParent || newParent->canAddChild(this); }

std::shared_ptr<Instance> Instance::createChild(const Name& className) { return create(&className); }

// A new listener is told of the children already present, so it needs no separate pass over them.
// Only this listener receives the replay.
void Instance::onListenerAdded(Listener<Instance, ChildAdded>* listener) {
    if (auto list = children.read())
        for (const auto& child : *list)
            Notifier<Instance, ChildAdded>::deliver(listener, ChildAdded{child});
}

void Instance::onListenerAdded(Listener<Instance, DescendantAdded>* listener) { replayDescendantsTo(listener, this); }

// Each parent is delivered before its own children, the order in which raiseDescendantAdded
// announces a subtree.
void Instance::replayDescendantsTo(Listener<Instance, DescendantAdded>* listener, Instance* under) {
    if (auto list = under->children.read())
        for (const auto& child : *list) {
            Notifier<Instance, DescendantAdded>::deliver(listener, DescendantAdded{child, shared_from(under)});
            replayDescendantsTo(listener, child.get());
        }
}

// Copies by writing the subtree to XML elements and loading those again, so the copy holds only
// what writeXml puts there. The result is empty when loading yields no instance.
std::shared_ptr<Instance> Instance::clone() {
    std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
    if (std::unique_ptr<XmlElement> element = writeXml())
        root->addChild(std::move(element));
    SerializerV2::detachInternalReferences(*root);
    Instances copies;
    SerializerV2::loadInstances(*root, copies);
    return copies.empty() ? std::shared_ptr<Instance>() : copies.front();
}

// A full item needs a class name, because readChildren makes instances by it. Nothing is not
// chosen here, but both writers answer it by writing no element.
Instance::SavedForm Instance::savedForm() const {
    return archivable && !getClassName().isNull() ? SavedForm::Item : SavedForm::External;
}

std::unique_ptr<XmlElement> Instance::writeXml() {
    const XmlNames& names = XmlNames::get();
    const SavedForm form = savedForm();
    if (form == SavedForm::Nothing)
        return nullptr;
    const std::shared_ptr<Instance> self = shared_from(this);
    if (form == SavedForm::External)
        return std::make_unique<XmlElement>(names.external, self);
    CallBudget::spend();
    auto item = std::make_unique<XmlElement>(names.item);
    item->addAttribute(names.className, getClassName());
    item->addAttribute(names.referent, self);
    writeProperties(*item->addChild(names.properties));
    writeChildren(*item);
    return item;
}

// Writes straight to the text what the other writeXml builds as elements. The two must agree on
// tags, attributes and order, so a change to one belongs in the other too.
void Instance::writeXml(TextXmlWriter& writer, int depth) {
    const XmlNames& names = XmlNames::get();
    const SavedForm form = savedForm();
    if (form == SavedForm::Nothing)
        return;
    CallBudget::spend();
    if (form == SavedForm::External) {
        writer.startChild(names.external, depth);
        writer.endStartTag();
        writer.reference(weak_from_this().expired() ? nullptr : this);
        writer.endElement(names.external);
        return;
    }
    writer.startChild(names.item, depth);
    writer.attribute(names.className, getClassName().toString());
    // An instance that no shared pointer owns is named as none, as in the
    // built element.
    writer.referentAttribute(names.referent, weak_from_this().expired() ? nullptr : this);
    writer.endStartTag();
    writer.startChild(names.properties, depth + 1);
    writer.endStartTag();
    bool anyProperty = false;
    // The call stands to the left of || on purpose: the other way round, the first property
    // written would keep all later ones from being written.
    for (const Reflection::PropertyDescriptor* descriptor : getDescriptor().properties)
        anyProperty = descriptor->writeXml(this, writer, depth + 2) || anyProperty;
    if (anyProperty)
        writer.endElement(names.properties, depth + 1);
    else
        writer.endElement(names.properties);
    if (auto list = children.read())
        for (const auto& child : *list)
            child->writeXml(writer, depth + 1);
    writer.endElement(names.item, depth);
}

void Instance::writeProperties(XmlElement& properties) {
    for (const Reflection::PropertyDescriptor* descriptor : getDescriptor().properties)
        if (std::unique_ptr<XmlElement> element = descriptor->writeXml(this, false))
            properties.addChild(std::move(element));
}

void Instance::writeChildren(XmlElement& element) {
    if (auto list = children.read())
        for (const auto& child : *list)
            if (std::unique_ptr<XmlElement> childElement = child->writeXml())
                element.addChild(std::move(childElement));
}

// An item element carries a whole instance; an element with another tag is read as one single
// property. The referent is announced before the properties and children are read.
void Instance::readXml(XmlElement& element, IReferenceBinder& binder) {
    const XmlNames& names = XmlNames::get();
    if (XmlAttribute* referent = element.findAttribute(names.referent))
        binder.announceReferent(referent->value, this);
    if (&element.getTag() == &names.item) {
        if (XmlElement* properties = element.findFirstChildByTag(names.properties))
            readProperties(*properties, binder);
        readChildren(element, binder);
    } else {
        readProperty(element, binder);
    }
}

void Instance::readProperties(XmlElement& properties, IReferenceBinder& binder) {
    for (XmlElement* element = properties.getFirstChild(); element; element = element->getNextSibling())
        readProperty(*element, binder);
}

// An element without a usable name, or naming a property this class does not have, is passed over
// without an error, so the rest of the document still loads.
void Instance::readProperty(XmlElement& element, IReferenceBinder& binder) {
    XmlAttribute* nameAttribute = element.findAttribute(XmlNames::get().name);
    const Name* propertyName = nullptr;
    if (!nameAttribute || !nameAttribute->value.getValue(propertyName))
        return;
    const auto& properties = getDescriptor().properties;
    auto it = properties.findDescriptor(*propertyName);
    if (it != properties.end())
        (*it)->readXml(this, element, binder);
}

namespace {

// Items are read recursively, and a tree that deep would also be destroyed
// recursively: a document nested deeper than any the studio writes fails
// instead of exhausting the stack.
constexpr int maxItemDepth = MAX_TREE_DEPTH;
// One count per thread, so documents read at the same time on different threads do not add to each
// other's depth.
thread_local int itemDepth = 0;

struct ItemDepthScope {
    ItemDepthScope() {
        // Thrown before the count goes up. The destructor does not run for an object whose
        // constructor threw, so the count stays balanced.
        if (itemDepth >= maxItemDepth)
            throw std::runtime_error("Items nested deeper than " + std::to_string(maxItemDepth) + " levels");
        ++itemDepth;
    }
    ~ItemDepthScope() { --itemDepth; }
};

}  // namespace

void Instance::readChildren(XmlElement& element, IReferenceBinder& binder) {
    const XmlNames& names = XmlNames::get();
    ItemDepthScope depth;
    for (XmlElement* item = element.findFirstChildByTag(names.item); item;
         item = element.nextSiblingWithSameTag(item)) {
        XmlAttribute* classAttribute = item->findAttribute(names.className);
        const Name* className = nullptr;
        if (!classAttribute || !classAttribute->value.getValue(className))
            continue;
        CallBudget::spend();
        // The child is read completely, with its own children, before it joins this instance.
        // Listeners here therefore meet it with its properties already read, and the tree is
        // joined from the bottom up.
        if (std::shared_ptr<Instance> child = createChild(*className)) {
            child->readXml(*item, binder);
            child->setParent(this);
        } else if (XmlAttribute* referent = item->findAttribute(names.referent)) {
            // The class could not be made, but its referent is still announced, with null for the
            // instance.
            binder.announceReferent(referent->value, nullptr);
        }
        // Also called for an item whose class could not be made, but not for one without a class
        // name. The loop asks for the sibling after item next, so item must still be in place when
        // this returns.
        binder.itemRead(element, *item);
    }
}

}  // namespace VNT

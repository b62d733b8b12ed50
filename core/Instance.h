// The node of the object tree from which every world, service, setting and
// pane model is built. An instance has a name, a parent, an ordered list of
// children and a Guid; every change of the tree is announced in a fixed
// order to native listeners and to the instance's own virtual hooks.
// Instances are made only by the class factory and owned by shared
// pointers: a parent owns its children, a child only points at its parent.
#pragma once

#include "core/Association.h"
#include "core/copy_on_write_ptr.h"
#include "core/Creatable.h"
#include "core/Debugable.h"
#include "core/GuidItem.h"
#include "core/Notifier.h"
#include "core/reflection/Described.h"
#include "core/reflection/SignalSource.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace VNT {

class IReferenceBinder;
class Instance;
class ServiceProvider;
class TextXmlWriter;
class XmlElement;

extern const char sInstance[];

namespace Reflection {
class PropertyDescriptor;
}

// The children list: shared between holders, read-only once handed out.
typedef std::vector<std::shared_ptr<Instance>> Instances;

// Events of the tree.
struct ChildAdded {
    std::shared_ptr<Instance> child;
};
struct ChildRemoved {
    std::shared_ptr<Instance> child;
};
struct DescendantAdded {
    std::shared_ptr<Instance> descendant;
    std::shared_ptr<Instance> parent;  // the descendant's parent
};
struct DescendantRemoving {
    std::shared_ptr<Instance> descendant;
    std::shared_ptr<Instance> parent;  // the descendant's parent
};
struct AncestorChanged {
    Instance* instance;  // the instance whose parent changed
    Instance* oldParent;
    Instance* newParent;
};
struct PropertyChanged {
    const Reflection::PropertyDescriptor* descriptor;
    Instance* object;
};

// The levels an instance may lie below the root of its tree, as deep as
// instance documents may nest their items: the tree is walked recursively
// in many places (announcements, documents, destruction), so its depth is
// what bounds their use of the stack.
const int MAX_TREE_DEPTH = 512;

// The error of a move that would nest instances deeper than that.
class TreeDepthError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The shared pointer of an instance, from its weak self reference; empty
// for null and for an instance that is being destroyed.
std::shared_ptr<Instance> shared_from(Instance* instance);

class Instance : public GuidItem<Instance>,
                 public Creatable<Instance>,
                 public Reflection::Described<Instance, sInstance>,
                 public Reflection::SignalSource,
                 public Debugable,
                 public Notifier<Instance, ChildAdded>,
                 public Notifier<Instance, ChildRemoved>,
                 public Notifier<Instance, DescendantAdded>,
                 public Notifier<Instance, DescendantRemoving>,
                 public Notifier<Instance, AncestorChanged>,
                 public Notifier<Instance, PropertyChanged>,
                 public std::enable_shared_from_this<Instance> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    using Notifier<Instance, ChildAdded>::addListener;
    using Notifier<Instance, ChildRemoved>::addListener;
    using Notifier<Instance, DescendantAdded>::addListener;
    using Notifier<Instance, DescendantRemoving>::addListener;
    using Notifier<Instance, AncestorChanged>::addListener;
    using Notifier<Instance, PropertyChanged>::addListener;
    using Notifier<Instance, ChildAdded>::removeListener;
    using Notifier<Instance, ChildRemoved>::removeListener;
    using Notifier<Instance, DescendantAdded>::removeListener;
    using Notifier<Instance, DescendantRemoving>::removeListener;
    using Notifier<Instance, AncestorChanged>::removeListener;
    using Notifier<Instance, PropertyChanged>::removeListener;

    // The descriptors of "Name" and "Parent", whose changes the tree
    // announces itself.
    static const Reflection::PropertyDescriptor* nameDescriptor;
    static const Reflection::PropertyDescriptor* parentDescriptor;

    Instance();
    explicit Instance(const char* name);
    ~Instance() override;

    const Name& getClassName() const override;

    // Tree operations.

    // Moves this instance under a new parent (null detaches it), announcing
    // the move. Throws std::runtime_error for itself or one of its
    // descendants as the new parent, and TreeDepthError when an instance of
    // its subtree would lie more than MAX_TREE_DEPTH levels below the new
    // root; nothing has changed then.
    void setParent(Instance* newParent);
    // Detaches this instance, then removes each former child.
    void remove();
    void removeAllChildren();
    // Moves every child to this instance's parent (a root's children are
    // detached).
    void promoteChildren();
    // Detaches every child of an instance that is about to be destroyed.
    void detachChildrenForDelete();

    // Queries.

    Instance* getParent() const { return parent; }
    const std::string& getName() const { return name; }
    bool getArchivable() const { return archivable; }
    // Stores a different value and announces the change of "archivable".
    void setArchivable(bool value);

    Instance* findFirstChildByName(const std::string& name) const;
    // The direct search, or with recursive a search that tests the direct
    // children first and then each child's subtree in child order.
    std::shared_ptr<Instance> findFirstChild(const std::string& name, bool recursive = false) const;
    template <class T>
    T* findFirstChildOfType() const {
        if (auto list = children.read())
            for (const auto& child : *list)
                if (T* found = dynamic_cast<T*>(child.get()))
                    return found;
        return nullptr;
    }

    std::size_t numChildren() const { return children ? children.get()->size() : 0; }
    // Empty when there are no children.
    std::shared_ptr<const Instances> getChildren() const { return children.read(); }
    // The child's position, or the number of children when it is not one.
    std::size_t indexOfChild(const Instance* child) const;

    // Empty for a root; the plain name below a root; otherwise the parent's
    // full name, "." and the name.
    std::string getFullName() const;

    // A deep copy made through the instance document format, with no
    // parent. References into the copied subtree come back empty; those
    // that point outside it still point there. Empty for an instance that
    // is written as an "External" reference (archivable false).
    std::shared_ptr<Instance> clone();

    // Instance documents.

    // Appends the element of every streamed, writable property, in the
    // order of the class's property list.
    void writeProperties(XmlElement& properties);
    // Appends the element of every child that writes one, in child order.
    void writeChildren(XmlElement& element);
    // The form of the instance in a document.
    enum class SavedForm {
        Item,      // an "Item" with its properties and children
        External,  // an "External" element holding a reference to it
        Nothing,   // neither it nor its subtree is written
    };
    // The instance's element, owned by the caller: an "Item" with the
    // attributes "class" and "referent", its "Properties" and the elements
    // of its children; an "External" element; or nothing (see savedForm).
    std::unique_ptr<XmlElement> writeXml();
    // The same element written straight to the writer as a child at the
    // depth, without building it: the bytes are those of writeXml's
    // element written there.
    void writeXml(TextXmlWriter& writer, int depth);
    // Announces the element's "referent" with this instance; then, for an
    // "Item", reads its first "Properties" child and its "Item" children;
    // any other element is read as a property.
    void readXml(XmlElement& element, IReferenceBinder& binder);
    // Reads every child of the element as a property.
    void readProperties(XmlElement& properties, IReferenceBinder& binder);
    // Makes a child of the class of every "Item" child (createChild), reads
    // it from its item and only then parents it here, so that this
    // instance sees a complete subtree arrive. An item that no class
    // answers still announces its referent, with no instance.
    void readChildren(XmlElement& element, IReferenceBinder& binder);

    // This instance is among other's ancestors (not other itself).
    bool isAncestorOf(const Instance* other) const;
    // other is this instance or lies below it.
    bool isSelfOrAncestorOf(const Instance* other) const;
    // other is among this instance's ancestors, or other is null.
    bool isDescendantOf(const Instance* other) const;

    bool canAddChild(const Instance* child) const;
    bool canSetParent(const Instance* newParent) const;

    // The item of type T attached to this instance, made on first access.
    template <class T>
    T& association() {
        return Association<Instance>::get<T>(associations);
    }
    template <class T>
    T* findAssociation() const {
        return Association<Instance>::find<T>(associations);
    }

    // Announcements of the tree operations.

    // The losing ancestors, from the old parent up to the first one that
    // keeps the instance, hear DescendantRemoving for the instance and
    // then for each instance below it, in pre-order.
    static void raiseDescendantRemoving(const std::shared_ptr<Instance>& instance, Instance* oldParent,
                                        Instance* newParent);
    // The gaining ancestors, from the new parent up, hear DescendantAdded
    // for the instance and each instance below it, in pre-order.
    static void raiseDescendantAdded(Instance* instance, Instance* newParent, Instance* oldParent);
    // A property of this instance changed: its PropertyChanged listeners,
    // then the ancestors' onDescendantChanged.
    void raisePropertyChanged(const Reflection::PropertyDescriptor* descriptor);

    // Hooks, in the order derived classes extend them.

    virtual void onGuidAssigned() {}
    // Stores a different name and announces the change of "Name".
    virtual void setName(const std::string& name);
    // Whether this instance welcomes the child, or the parent: false here.
    virtual bool askAddChild(const Instance* child) const { return false; }
    virtual bool askSetParent(const Instance* parent) const { return false; }
    // The children first (deepest first), then this instance's listeners.
    virtual void onAncestorChanged(const AncestorChanged& event);
    virtual void onDescendantAdded(Instance* descendant);
    virtual void onDescendantRemoving(const std::shared_ptr<Instance>& descendant);
    virtual void onChildAdded(Instance* child) {}
    virtual void onChildRemoving(Instance* child) {}
    virtual void onChildRemoved(Instance* child) {}
    virtual void onLastChildRemoved() {}
    // Reads the property named by the element's "name" attribute; an
    // element without a name, or with one the class lacks, is ignored.
    virtual void readProperty(XmlElement& element, IReferenceBinder& binder);
    // The instance entered or left the subtree of a service provider.
    virtual void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {}
    // A new instance of the class from the factory; empty for a class that
    // is not registered.
    virtual std::shared_ptr<Instance> createChild(const Name& className);
    // How the instance is written: an "Item", or for an instance that is
    // not archivable or has no class name, an "External" reference. Classes
    // that are never saved answer Nothing, so that neither they nor their
    // subtrees reach a file or a copy.
    virtual SavedForm savedForm() const;
    // Passes a descendant's property change on to the parent.
    virtual void onDescendantChanged(Instance* descendant, const PropertyChanged& event);

protected:
    void onListenerAdded(Listener<Instance, ChildAdded>* listener) override;
    void onListenerAdded(Listener<Instance, DescendantAdded>* listener) override;

private:
    void eraseChild(const Instance* child);
    // Whether this subtree under the new parent keeps within MAX_TREE_DEPTH.
    bool fitsBelow(const Instance* newParent) const;
    // Delivers DescendantAdded for every instance below under, in pre-order,
    // to one listener of this instance.
    void replayDescendantsTo(Listener<Instance, DescendantAdded>* listener, Instance* under);

    Association<Instance>::Items associations;
    Instance* parent = nullptr;
    copy_on_write_ptr<Instances> children;  // null when there are none, never empty
    std::string name;
    bool archivable = true;
};

}  // namespace VNT

/*
 * Keeps a tree of display data about classes and their members and finds the entry that belongs to
 * a reflection descriptor. singleton() reads the tree on first use through loadFile(), which falls
 * back to built-in entries when the file gives no class list. Both routes run hideClasses(), so
 * the classes in kHiddenClasses have an entry marked not browsable whichever tree is returned.
 * Lookups compare names under the class list that load() or loadDefaults() stored, and give null
 * when nothing matches.
 */
#include "studio/panes/ReflectionMetadata.h"

#include "studio/frame/DataFolder.h"

#include "studio/frame/SettingsLoad.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/StandardOut.h"
#include "core/xml/MergeBinder.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/XmlElement.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace VNT {
namespace Reflection {
namespace Metadata {

const char sReflectionMetadata[] = "ReflectionMetadata";
const char sReflectionMetadataClasses[] = "ReflectionMetadataClasses";
const char sReflectionMetadataItem[] = "ReflectionMetadataItem";
const char sReflectionMetadataClass[] = "ReflectionMetadataClass";
const char sReflectionMetadataMember[] = "ReflectionMetadataMember";
const char sReflectionMetadataProperties[] = "ReflectionMetadataProperties";
const char sReflectionMetadataFunctions[] = "ReflectionMetadataFunctions";
const char sReflectionMetadataEvents[] = "ReflectionMetadataEvents";

// The bound is written out: an eleventh name does not compile until it is raised, and a bound
// above the number of names would leave null pointers that hideClasses() would turn into strings.
const char* const kHiddenClasses[10] = {
    "<<<ROOT>>>",
    "Instance",
    sReflectionMetadata,
    sReflectionMetadataClasses,
    sReflectionMetadataItem,
    sReflectionMetadataClass,
    sReflectionMetadataMember,
    sReflectionMetadataProperties,
    sReflectionMetadataFunctions,
    sReflectionMetadataEvents,
};

namespace {

// Metadata files are small; a larger one is refused before it is parsed.
constexpr std::streamoff kMetadataMaxFileBytes = 16 << 20;

// The first child of the type with the name; children of other types are
// skipped (the file never places them there, a damaged one may).
template <class T>
T* metadataFirstChildNamed(const Instance* parent, const std::string& name) {
    // A null parent counts as one without children, so findMember() can pass on a list it did not
    // find.
    if (!parent)
        return nullptr;
    if (auto list = parent->getChildren())
        for (const auto& child : *list)
            if (child->getName() == name)
                if (auto* typed = dynamic_cast<T*>(child.get()))
                    return typed;
    return nullptr;
}

}  // namespace

// These four checks fix the shape of the tree: Reflection takes Classes, Classes takes Class,
// Class takes Members, and Members takes Member. Derived types pass the cast, and a null child is
// refused.
bool Members::askAddChild(const Instance* child) const { return dynamic_cast<const Member*>(child) != nullptr; }

bool Class::askAddChild(const Instance* child) const { return dynamic_cast<const Members*>(child) != nullptr; }

bool Classes::askAddChild(const Instance* child) const { return dynamic_cast<const Class*>(child) != nullptr; }

bool Reflection::askAddChild(const Instance* child) const { return dynamic_cast<const Classes*>(child) != nullptr; }

// Throws when the file cannot be opened or is too large, and lets parser errors through. An empty
// path returns quietly with no class list set, which loadFile() then treats as a failure.
void Reflection::load(const std::string& path) {
    if (path.empty())
        return;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("Unable to open " + path);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size > kMetadataMaxFileBytes)
        throw std::runtime_error(path + " is too large");
    file.seekg(0, std::ios::beg);
    TextXmlParser parser(file.rdbuf());
    std::unique_ptr<XmlElement> root = parser.parse();
    {
        // References are resolved once the whole tree is read, so that one may point to an item
        // further on.
        MergeBinder binder;
        readChildren(*root, binder);
        binder.resolveReferences();
    }
    classes = findFirstChildOfType<Classes>();
    if (classes)
        hideClasses();
}

// Needs classes to be set, since new entries are parented to it. An entry already there keeps its
// other values and only loses browsable, so running this again adds no duplicates.
void Reflection::hideClasses() {
    for (const char* name : kHiddenClasses) {
        if (Class* entry = metadataFirstChildNamed<Class>(classes, name)) {
            entry->browsable = false;
            continue;
        }
        const auto entry = Creatable<Instance>::createInstance<Class>();
        entry->setName(name);
        entry->browsable = false;
        entry->setParent(classes);
    }
}

void Reflection::loadDefaults() {
    if (!classes) {
        const auto list = Creatable<Instance>::createInstance<Classes>();
        list->setParent(this);
        classes = list.get();
    }
    hideClasses();
    // Every class reaches the entry of "Instance" through its bases; the
    // hidden classes that the explorer could meet keep entries of their own.
    if (Class* instance = metadataFirstChildNamed<Class>(classes, "Instance"))
        instance->explorerOrder = 0;
}

// Tries the class's own name, then each base in turn, so the nearest entry wins. With entries only
// for A and C, where C derives from B and B from A, a search for B gives A's entry with
// searchBases and null without it.
const Class* Reflection::findClass(const ::VNT::Reflection::ClassDescriptor& descriptor, bool searchBases) const {
    if (!classes)
        return nullptr;
    for (const ::VNT::Reflection::ClassDescriptor* at = &descriptor; at; at = at->getBase()) {
        if (const Class* found = metadataFirstChildNamed<const Class>(classes, at->getName().toString()))
            return found;
        if (!searchBases)
            return nullptr;
    }
    return nullptr;
}

// Looks only under the class that owns the member's descriptor, with no walk through its bases.
// The list type chosen by the caller keeps a property and a function of the same name apart.
template <class List>
const Member* Reflection::findMember(const ::VNT::Reflection::MemberDescriptor& descriptor) const {
    if (!classes)
        return nullptr;
    const Class* owner = metadataFirstChildNamed<const Class>(classes, descriptor.getOwner().getName().toString());
    if (!owner)
        return nullptr;
    const List* list = owner->findFirstChildOfType<List>();
    return metadataFirstChildNamed<const Member>(list, descriptor.getName().toString());
}

const Member* Reflection::findProperty(const ::VNT::Reflection::PropertyDescriptor& descriptor) const {
    return findMember<Properties>(descriptor);
}

const Member* Reflection::findFunction(const ::VNT::Reflection::FunctionDescriptor& descriptor) const {
    return findMember<Functions>(descriptor);
}

const Member* Reflection::findEvent(const ::VNT::Reflection::SignalDescriptor& descriptor) const {
    return findMember<Events>(descriptor);
}

void registerClasses() {
    using ::VNT::Reflection::BoundProp;
    using ::VNT::Reflection::PropertyFlags::Standard;
    Reflection::classDescriptor();
    Reflection::creator();
    Classes::classDescriptor();
    Classes::creator();
    Item::classDescriptor();
    Class::classDescriptor();
    Class::creator();
    Functions::classDescriptor();
    Functions::creator();
    Member::classDescriptor();
    Member::creator();
    Properties::classDescriptor();
    Properties::creator();
    Events::classDescriptor();
    Events::creator();
    // Function-local statics are built on the first call only, so later calls make no second set,
    // and they last until the program ends.
    static const BoundProp<Item, bool> browsable("Browsable", "Reflection", &Item::browsable, Standard);
    static const BoundProp<Item, bool> deprecated("Deprecated", "Reflection", &Item::deprecated, Standard);
    static const BoundProp<Item, bool> preliminary("Preliminary", "Reflection", &Item::preliminary, Standard);
    static const BoundProp<Item, std::string> summary("summary", "Reflection", &Item::summary, Standard);
    static const BoundProp<Class, int> order("ExplorerOrder", "Reflection", &Class::explorerOrder, Standard);
    static const BoundProp<Class, int> image("ExplorerImageIndex", "Reflection", &Class::explorerImageIndex, Standard);
}

}  // namespace Metadata
}  // namespace Reflection

namespace ReflectionMetadata {

const char kFileName[] = "ReflectionMetadata.xml";

// Does not return null: a std::exception from load() becomes the reason in the warning, and a file
// that parses but has no class list is handled the same way.
std::shared_ptr<Reflection::Metadata::Reflection> loadFile(const std::string& path) {
    using Root = Reflection::Metadata::Reflection;
    auto root = Creatable<Instance>::createInstance<Root>();
    std::string problem;
    try {
        root->load(path);
        if (!root->getClasses())
            problem = "it has no class list";
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (!problem.empty()) {
        StandardOut::singleton()->print(MessageType::Warning,
                                        "The reflection metadata %s was not read (%s); every class is shown",
                                        path.c_str(), problem.c_str());
        // What the file left is dropped: the built-in entries stand alone.
        auto fresh = Creatable<Instance>::createInstance<Root>();
        fresh->loadDefaults();
        return fresh;
    }
    return root;
}

std::shared_ptr<Reflection::Metadata::Reflection> singleton() {
    static std::shared_ptr<Reflection::Metadata::Reflection> root;
    // A failed read is not tried again, because the fallback root is not null either. Changes to
    // the file show only after a restart.
    if (!root)
        // Beside the executable, else in the installed data folder.
        root = loadFile(dataFilePath(kFileName));
    return root;
}

}  // namespace ReflectionMetadata

}  // namespace VNT

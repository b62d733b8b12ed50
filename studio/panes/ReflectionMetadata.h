// The facts about classes and members that the browsing panes need and the
// class descriptors do not carry: whether a class or member is shown,
// deprecated or preliminary, a one-line summary, and for classes the sort
// order and icon index of the explorer. They come from the file
// "ReflectionMetadata.xml" beside the executable, read once into a tree of
// ordinary instances that is never part of a game and never saved.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"

#include <memory>
#include <string>

namespace VNT {

namespace Reflection {
class ClassDescriptor;
class FunctionDescriptor;
class MemberDescriptor;
class PropertyDescriptor;
class SignalDescriptor;
}  // namespace Reflection

namespace Reflection {
namespace Metadata {

extern const char sReflectionMetadata[];
extern const char sReflectionMetadataClasses[];
extern const char sReflectionMetadataItem[];
extern const char sReflectionMetadataClass[];
extern const char sReflectionMetadataMember[];
extern const char sReflectionMetadataProperties[];
extern const char sReflectionMetadataFunctions[];
extern const char sReflectionMetadataEvents[];

// The classes hidden from every browsing pane, whatever the file says.
extern const char* const kHiddenClasses[10];

// What every described entry carries.
class Item : public DescribedNonCreatable<Item, Instance, sReflectionMetadataItem> {
public:
    bool browsable = true;
    bool deprecated = false;
    bool preliminary = false;
    std::string summary;
};

class Member : public DescribedCreatable<Member, Item, sReflectionMetadataMember> {};

// The common base of the three member lists; not described itself.
class Members : public Instance {
public:
    bool askAddChild(const Instance* child) const override;
};

class Properties : public DescribedCreatable<Properties, Members, sReflectionMetadataProperties> {};
class Functions : public DescribedCreatable<Functions, Members, sReflectionMetadataFunctions> {};
class Events : public DescribedCreatable<Events, Members, sReflectionMetadataEvents> {};

class Class : public DescribedCreatable<Class, Item, sReflectionMetadataClass> {
public:
    bool askAddChild(const Instance* child) const override;
    int getExplorerOrder() const { return explorerOrder; }
    int getExplorerImageIndex() const { return explorerImageIndex; }

    int explorerOrder = -1;
    int explorerImageIndex = 0;
};

class Classes : public DescribedCreatable<Classes, Instance, sReflectionMetadataClasses> {
public:
    bool askAddChild(const Instance* child) const override;
};

class Reflection : public DescribedCreatable<Reflection, Instance, sReflectionMetadata> {
public:
    bool askAddChild(const Instance* child) const override;

    // Reads one metadata file into this root; an empty path does nothing.
    // Throws std::runtime_error for a missing, empty, oversized or
    // malformed file; the root keeps what it had then. After a file that
    // parsed, the first class list is kept and the hidden classes are
    // marked (entries added at its end for those it lacks).
    void load(const std::string& path);
    // The built-in entries used when no file could be read: a class list
    // in which every class is shown through the entry of "Instance"
    // (order 0), except the hidden classes.
    void loadDefaults();

    // The entry of the class; with searchBases the entry of the nearest
    // base that has one. Null without a class list.
    const Class* findClass(const ::VNT::Reflection::ClassDescriptor& descriptor, bool searchBases) const;
    // The entry of a member under the class that declares it; no walk up
    // the bases. Null when absent.
    const Member* findProperty(const ::VNT::Reflection::PropertyDescriptor& descriptor) const;
    const Member* findFunction(const ::VNT::Reflection::FunctionDescriptor& descriptor) const;
    const Member* findEvent(const ::VNT::Reflection::SignalDescriptor& descriptor) const;

    const Classes* getClasses() const { return classes; }

private:
    template <class List>
    const Member* findMember(const ::VNT::Reflection::MemberDescriptor& descriptor) const;
    void hideClasses();

    Classes* classes = nullptr;  // the first class list among the children; not owned
};

// Declares the metadata classes, their reflected properties and creators.
// Reads no file.
void registerClasses();

}  // namespace Metadata
}  // namespace Reflection

namespace ReflectionMetadata {

// The name of the file, looked for in the executable's folder.
extern const char kFileName[];

// The process-wide metadata root. The first call makes it and reads the
// file beside the executable; a file that cannot be read leaves the
// built-in entries and prints one warning. Later calls return the same
// root. UI thread only.
std::shared_ptr<Reflection::Metadata::Reflection> singleton();

// A root read from a file, as singleton reads its own: the file's entries,
// or the built-in ones with one warning when it cannot be read.
std::shared_ptr<Reflection::Metadata::Reflection> loadFile(const std::string& path);

}  // namespace ReflectionMetadata

}  // namespace VNT

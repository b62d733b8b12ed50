// The run-time description of one reflected class: its name, its base, the
// classes derived from it and three name-sorted member lists (properties,
// signals, functions) that hold the class's own members and every inherited
// one, so a lookup never walks the class chain.
//
// The process-wide class list (sorted by class name) and property list
// (sorted by member name, then owner name) number classes and properties for
// the replication dictionaries: their order is seen by peers.
#pragma once

#include "core/reflection/MemberDescriptor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace VNT {
namespace Reflection {

class PropertyDescriptor;
class SignalDescriptor;
class FunctionDescriptor;

// A name-sorted list of one kind of member descriptor of one class.
template <class D>
class MemberDescriptorContainer {
public:
    typedef typename std::vector<D*>::const_iterator const_iterator;

    // The root's container (no base).
    MemberDescriptorContainer();
    // Starts with every member of the base chain; joins the base's derived
    // containers so that later members reach this class too.
    explicit MemberDescriptorContainer(MemberDescriptorContainer* base);
    MemberDescriptorContainer(const MemberDescriptorContainer&) = delete;
    MemberDescriptorContainer& operator=(const MemberDescriptorContainer&) = delete;

    const_iterator begin() const { return descriptors.begin(); }
    const_iterator end() const { return descriptors.end(); }
    std::size_t size() const { return descriptors.size(); }

    // The position of a member with that name, or end().
    const_iterator findDescriptor(const Name& name) const;
    const_iterator findDescriptor(const char* name) const;

    // Adds a member here, to every derived container and to the
    // process-wide list of its kind. A descriptor already present stays
    // once; of two members with equal names the later one stands first.
    void declare(D* descriptor);

    // Every member of this kind of every class: by member name, then by
    // owner class name.
    static const std::vector<D*>& allDescriptors();

private:
    // Interned names are unique: the first position of each name, by the
    // name's address, for lookups that do not compare texts.
    struct NameIndex {
        std::vector<std::pair<const Name*, std::uint32_t>> slots;  // open addressing, size a power of two
    };
    const NameIndex& nameIndex() const;
    void insert(D* descriptor);

    std::vector<D*> descriptors;
    std::vector<MemberDescriptorContainer*> derivedContainers;
    MemberDescriptorContainer* baseContainer;
    // Made on the first lookup after a change; an index once published
    // stays alive with the container (lookups may be running).
    mutable std::atomic<const NameIndex*> index{nullptr};
    mutable std::vector<std::unique_ptr<NameIndex>> indexes;
};

extern template class MemberDescriptorContainer<PropertyDescriptor>;
extern template class MemberDescriptorContainer<SignalDescriptor>;
extern template class MemberDescriptorContainer<FunctionDescriptor>;

class ClassDescriptor : public Descriptor {
public:
    typedef std::vector<ClassDescriptor*>::const_iterator const_iterator;

    ClassDescriptor(ClassDescriptor& base, const char* name);
    ~ClassDescriptor() override;

    // "<<<ROOT>>>": the base of "Instance" and of the described classes that
    // are not instances.
    static ClassDescriptor& rootDescriptor();

    const ClassDescriptor* getBase() const { return base; }
    const_iterator derivedBegin() const { return derivedClasses.begin(); }
    const_iterator derivedEnd() const { return derivedClasses.end(); }

    bool operator==(const ClassDescriptor& other) const { return this == &other; }
    bool operator!=(const ClassDescriptor& other) const { return this != &other; }

    // The process-wide class list, sorted by class name; classes of equal
    // name stay in their order of registration.
    static const_iterator allClassesBegin();
    static const_iterator allClassesEnd();
    static const ClassDescriptor* findClass(const Name& name);

    MemberDescriptorContainer<PropertyDescriptor> properties;
    MemberDescriptorContainer<SignalDescriptor> signals;
    MemberDescriptorContainer<FunctionDescriptor> functions;

private:
    ClassDescriptor();

    std::vector<ClassDescriptor*> derivedClasses;
    ClassDescriptor* base;
};

}  // namespace Reflection
}  // namespace VNT

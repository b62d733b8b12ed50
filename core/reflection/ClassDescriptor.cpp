/*
 * Builds the sorted member lists and the class lists behind runtime reflection. Constructing a
 * class descriptor copies the members of its base chain into its own containers, links them to the
 * base's containers and enters the class in two sorted lists. Declaring a member then pushes it
 * down through the linked containers and into one process-wide list per member kind. Lookups by
 * name go through a hash index that is built on demand and dropped by the next insertion. Nothing
 * here takes an entry out again, so descriptors must live as long as the lists are read.
 */
#include "core/reflection/ClassDescriptor.h"

#include "core/reflection/Described.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

namespace VNT {
namespace Reflection {

namespace {

// Guards the derived-class vectors, the class list, container creation and
// insertion of functions.
std::recursive_mutex& classRegistryMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

template <class D>
std::recursive_mutex& memberMutex();
template <>
std::recursive_mutex& memberMutex<PropertyDescriptor>() {
    static std::recursive_mutex mutex;
    return mutex;
}
template <>
std::recursive_mutex& memberMutex<SignalDescriptor>() {
    static std::recursive_mutex mutex;
    return mutex;
}
// Functions share the registry mutex, so the container constructor locks the same mutex twice for
// them; that works only because it is recursive.
template <>
std::recursive_mutex& memberMutex<FunctionDescriptor>() {
    return classRegistryMutex();
}

std::vector<ClassDescriptor*>& classList() {
    // Allocated once and not deleted, so the list stays usable while other static objects are
    // being destroyed.
    static std::vector<ClassDescriptor*>* list;
    static std::once_flag once;
    std::call_once(once, [] { list = new std::vector<ClassDescriptor*>(); });
    return *list;
}

// Byte-wise text order; two interned names of equal text are one object.
bool nameLess(const Name& a, const Name& b) {
    if (&a == &b)
        return false;
    return a.toString() < b.toString();
}

// The number of classes from the root down to this one.
int classDepth(const ClassDescriptor& c) {
    int depth = 0;
    for (const ClassDescriptor* b = c.getBase(); b; b = b->getBase())
        ++depth;
    return depth;
}

}  // namespace

template <class D>
MemberDescriptorContainer<D>::MemberDescriptorContainer() : baseContainer(nullptr) {}

// Holds both locks, registry first, across copying and linking: a member declared between the two
// steps would otherwise never reach this container. Each base container already holds inherited
// members, so the walk up the chain meets many descriptors repeatedly and relies on insert to drop
// the repeats.
template <class D>
MemberDescriptorContainer<D>::MemberDescriptorContainer(MemberDescriptorContainer* base) : baseContainer(base) {
    std::lock_guard<std::recursive_mutex> registry(classRegistryMutex());
    std::lock_guard<std::recursive_mutex> kind(memberMutex<D>());
    for (MemberDescriptorContainer* c = base; c; c = c->baseContainer)
        for (D* descriptor : c->descriptors)
            insert(descriptor);
    if (base)
        base->derivedContainers.push_back(this);
}

template <class D>
void MemberDescriptorContainer<D>::insert(D* descriptor) {
    auto position = std::lower_bound(descriptors.begin(), descriptors.end(), descriptor,
                                     [](const D* a, const D* b) { return nameLess(a->name, b->name); });
    // The descriptor may already stand anywhere among the entries of its
    // name (inherited copies arrive by several paths); it is kept once.
    for (auto it = position; it != descriptors.end() && &(*it)->name == &descriptor->name; ++it)
        if (*it == descriptor)
            return;
    // A member of a more derived class hides the inherited one of the same
    // name whichever was registered first: it stands before it.
    const int depth = classDepth(descriptor->owner);
    // Skips only strictly deeper owners. With owners of depth 3 and 1 already listed under a name,
    // a new one of depth 2 goes between them, while a new one of depth 3 goes in front of both.
    while (position != descriptors.end() && &(*position)->name == &descriptor->name &&
           classDepth((*position)->owner) > depth)
        ++position;
    descriptors.insert(position, descriptor);
    // The insertion shifts positions, so the published index no longer fits and the next lookup
    // builds another.
    index.store(nullptr, std::memory_order_release);
}

// Calls itself for the derived containers with the lock held, which needs a recursive mutex. The
// innermost call reaches the process-wide list first and inserts the descriptor there; the outer
// calls find it and return.
template <class D>
void MemberDescriptorContainer<D>::declare(D* descriptor) {
    std::lock_guard<std::recursive_mutex> kind(memberMutex<D>());
    insert(descriptor);
    for (MemberDescriptorContainer* derived : derivedContainers)
        derived->declare(descriptor);

    std::vector<D*>& all = const_cast<std::vector<D*>&>(allDescriptors());
    auto it = all.begin();
    for (; it != all.end(); ++it) {
        if (*it == descriptor)
            return;
        // Stops at the first greater entry, so a descriptor equal in both names goes after the
        // existing ones.
        const int byName = Name::compare(&(*it)->name, &descriptor->name);
        if (byName > 0 || (byName == 0 && Name::compare(&(*it)->owner.name, &descriptor->owner.name) > 0))
            break;
    }
    all.insert(it, descriptor);
}

template <class D>
const std::vector<D*>& MemberDescriptorContainer<D>::allDescriptors() {
    static std::vector<D*>* list = new std::vector<D*>();
    return *list;
}

namespace {

// The mask must be a power of two minus one; the result is then a slot number from 0 to mask.
std::size_t slotOf(const Name* name, std::size_t mask) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(name) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
}

}  // namespace

template <class D>
const typename MemberDescriptorContainer<D>::NameIndex& MemberDescriptorContainer<D>::nameIndex() const {
    if (const NameIndex* ready = index.load(std::memory_order_acquire))
        return *ready;
    std::lock_guard<std::recursive_mutex> kind(memberMutex<D>());
    // Another thread may have published an index while this one waited for the lock.
    if (const NameIndex* ready = index.load(std::memory_order_acquire))
        return *ready;
    auto made = std::make_unique<NameIndex>();
    // Keeps the table at most half full, so probing always meets an empty slot. Five members need
    // at least 10 slots and get 16; an empty list still gets 4.
    std::size_t size = 4;
    while (size < 2 * descriptors.size())
        size *= 2;
    made->slots.assign(size, std::pair<const Name*, std::uint32_t>(nullptr, 0));
    // In list order, so that each name keeps its first position.
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        const Name* name = &descriptors[i]->name;
        std::size_t s = slotOf(name, size - 1);
        while (made->slots[s].first && made->slots[s].first != name)
            s = (s + 1) & (size - 1);
        if (!made->slots[s].first)
            made->slots[s] = {name, static_cast<std::uint32_t>(i)};
    }
    const NameIndex* published = made.get();
    // Ownership moves before publication; growth of the vector moves only the pointers, so the
    // published address stays valid.
    indexes.push_back(std::move(made));
    index.store(published, std::memory_order_release);
    return *published;
}

// Compares addresses, so the name must be the interned object. The unbounded loop ends at a match
// or at an empty slot. A later insertion can invalidate the returned iterator.
template <class D>
typename MemberDescriptorContainer<D>::const_iterator MemberDescriptorContainer<D>::findDescriptor(
    const Name& name) const {
    // The first of the members of that name.
    const NameIndex& found = nameIndex();
    const std::size_t mask = found.slots.size() - 1;
    for (std::size_t s = slotOf(&name, mask);; s = (s + 1) & mask) {
        const std::pair<const Name*, std::uint32_t>& slot = found.slots[s];
        if (slot.first == &name)
            return descriptors.begin() + slot.second;
        if (!slot.first)
            return descriptors.end();
    }
}

template <class D>
typename MemberDescriptorContainer<D>::const_iterator MemberDescriptorContainer<D>::findDescriptor(
    const char* name) const {
    const Name& interned = Name::lookup(name);
    if (interned.isNull())
        return descriptors.end();
    return findDescriptor(interned);
}

// The template bodies are visible only here, so a further member kind needs its own instantiation
// and its own memberMutex specialization.
template class MemberDescriptorContainer<PropertyDescriptor>;
template class MemberDescriptorContainer<SignalDescriptor>;
template class MemberDescriptorContainer<FunctionDescriptor>;

// The root enters neither list, so findClass does not find it.
ClassDescriptor::ClassDescriptor() : Descriptor(Name::declare("<<<ROOT>>>")), base(nullptr) {}

ClassDescriptor::ClassDescriptor(ClassDescriptor& base, const char* name)
    : Descriptor(Name::declare(name)),
      properties(&base.properties),
      signals(&base.signals),
      functions(&base.functions),
      base(&base) {
    std::lock_guard<std::recursive_mutex> registry(classRegistryMutex());
    auto& siblings = base.derivedClasses;
    // Stops at the first sibling that is not less, so a class goes before an older sibling of
    // equal name, the reverse of the process-wide list below.
    auto at = std::find_if(siblings.begin(), siblings.end(),
                           [this](const ClassDescriptor* c) { return !nameLess(c->name, this->name); });
    siblings.insert(at, this);

    auto& list = classList();
    auto before = std::find_if(list.begin(), list.end(),
                               [this](const ClassDescriptor* c) { return Name::compare(&c->name, &this->name) > 0; });
    list.insert(before, this);
}

ClassDescriptor::~ClassDescriptor() = default;

ClassDescriptor& ClassDescriptor::rootDescriptor() {
    // Built on the first call, so descriptors that are static objects can use it as their base
    // whatever the initialization order.
    static ClassDescriptor root;
    return root;
}

ClassDescriptor::const_iterator ClassDescriptor::allClassesBegin() { return classList().begin(); }
ClassDescriptor::const_iterator ClassDescriptor::allClassesEnd() { return classList().end(); }

const ClassDescriptor* ClassDescriptor::findClass(const Name& name) {
    for (const ClassDescriptor* c : classList())
        if (&c->name == &name)
            return c;
    return nullptr;
}

MemberDescriptor::MemberDescriptor(const ClassDescriptor& owner, const char* name, const char* category)
    : Descriptor(Name::declare(name)), category(Name::declare(category)), owner(owner) {}

// The walk ends before the root is compared, so a member owned by the root yields false for every
// class.
bool MemberDescriptor::isMemberOf(const ClassDescriptor& classDescriptor) const {
    const ClassDescriptor& root = ClassDescriptor::rootDescriptor();
    for (const ClassDescriptor* c = &classDescriptor; c && c != &root; c = c->getBase())
        if (c == &owner)
            return true;
    return false;
}

bool MemberDescriptor::isMemberOf(const DescribedBase& object) const { return isMemberOf(object.getDescriptor()); }

void keepMember(MemberDescriptor* descriptor) {
    // Takes ownership first, so the descriptor is freed if locking or growing the list throws.
    // Kept members are not destroyed at exit.
    std::unique_ptr<MemberDescriptor> owned(descriptor);
    static std::mutex mutex;
    static auto* kept = new std::vector<std::unique_ptr<MemberDescriptor>>();
    std::lock_guard<std::mutex> lock(mutex);
    kept->push_back(std::move(owned));
}

}  // namespace Reflection
}  // namespace VNT

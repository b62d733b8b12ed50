// A reflected member of a class: a property, a signal or a function. The
// owner is the class that declared it; inherited copies in derived classes'
// member lists are this same object.
#pragma once

#include "core/reflection/Descriptor.h"

#include <memory>

namespace VNT {
namespace Reflection {

class ClassDescriptor;
class DescribedBase;

class MemberDescriptor : public Descriptor {
public:
    MemberDescriptor(const ClassDescriptor& owner, const char* name, const char* category);

    const Name& getCategory() const { return category; }
    const ClassDescriptor& getOwner() const { return owner; }

    // The owner is the class or one of its ancestors.
    bool isMemberOf(const ClassDescriptor& classDescriptor) const;
    bool isMemberOf(const DescribedBase& object) const;

    const Name& category;
    const ClassDescriptor& owner;
};

// Keeps a member descriptor made by a class's registration for the rest of
// the run (descriptors are never destroyed: the class lists hold them).
void keepMember(std::unique_ptr<MemberDescriptor> descriptor);

template <class D>
const D& keepForRun(std::unique_ptr<D> descriptor) {
    const D& kept = *descriptor;
    keepMember(std::move(descriptor));
    return kept;
}

}  // namespace Reflection
}  // namespace VNT

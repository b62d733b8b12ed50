// A reflected member of a class: a property, a signal or a function. The
// owner is the class that declared it; inherited copies in derived classes'
// member lists are this same object.
#pragma once

#include "core/reflection/Descriptor.h"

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

// Takes a member descriptor that a class's registration just made with new
// and keeps it for the rest of the run (descriptors are never destroyed:
// the class lists hold them). A plain pointer rather than a unique_ptr per
// descriptor type keeps each declaration cheap to compile.
void keepMember(MemberDescriptor* descriptor);

template <class D>
const D& keepForRun(D* descriptor) {
    keepMember(descriptor);
    return *descriptor;
}

}  // namespace Reflection
}  // namespace VNT

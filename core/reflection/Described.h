// Bases of every object that has reflected members: DescribedBase holds the
// descriptor of the object's most-derived described class; Described gives a
// class its own class descriptor, built on first use from its base's.
#pragma once

#include "core/reflection/ClassDescriptor.h"

#include <utility>

namespace VNT {
namespace Reflection {

class DescribedBase {
public:
    virtual ~DescribedBase() = default;

    const ClassDescriptor& getDescriptor() const { return *descriptor; }

    // The descriptor that described classes derive from.
    static ClassDescriptor& classDescriptor() { return ClassDescriptor::rootDescriptor(); }

protected:
    DescribedBase() : descriptor(&ClassDescriptor::rootDescriptor()) {}

    const ClassDescriptor* descriptor;
};

// C is the described class, Name its reflected class name, Base the nearest
// described base class (DescribedBase for a class at the root).
template <class C, const char* ClassName, class Base = DescribedBase>
class Described : public Base {
public:
    // The accessor of the base runs first, so a base descriptor exists
    // before the descriptors derived from it.
    static ClassDescriptor& classDescriptor() {
        static ClassDescriptor descriptor(Base::classDescriptor(), ClassName);
        return descriptor;
    }

protected:
    template <class... Args>
    explicit Described(Args&&... args) : Base(std::forward<Args>(args)...) {
        this->descriptor = &classDescriptor();
    }
};

}  // namespace Reflection
}  // namespace VNT

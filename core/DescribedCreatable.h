// Described classes of the instance tree: a class descriptor of its own
// (base: the nearest described base class) combined with the factory's
// product templates. The constructors store the class descriptor in the
// instance, so every object knows its most-derived reflected class.
#pragma once

#include "core/Creatable.h"
#include "core/reflection/Described.h"

#include <utility>

namespace VNT {

// C is made by the factory under ClassName.
template <class C, class B, const char* ClassName>
class DescribedCreatable : public FactoryProduct<C, Reflection::Described<C, ClassName, B>, ClassName> {
protected:
    template <class... Args>
    explicit DescribedCreatable(Args&&... args)
        : FactoryProduct<C, Reflection::Described<C, ClassName, B>, ClassName>(std::forward<Args>(args)...) {}
};

// C is described but not made by name.
template <class C, class B, const char* ClassName>
class DescribedNonCreatable : public NonFactoryProduct<Reflection::Described<C, ClassName, B>, ClassName> {
protected:
    template <class... Args>
    explicit DescribedNonCreatable(Args&&... args)
        : NonFactoryProduct<Reflection::Described<C, ClassName, B>, ClassName>(std::forward<Args>(args)...) {}
};

}  // namespace VNT

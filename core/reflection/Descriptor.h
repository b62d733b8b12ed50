// Base of every run-time descriptor: classes, members, value types and
// enum items. Descriptors are made once (by the libraries' registration or
// on first use) and live for the whole run; two descriptors are the same
// exactly when they are the same object.
#pragma once

#include "core/Name.h"

namespace VNT {
namespace Reflection {

class Descriptor {
public:
    explicit Descriptor(const Name& name) : name(name) {}
    virtual ~Descriptor() = default;

    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    const Name& getName() const { return name; }

    const Name& name;
};

}  // namespace Reflection
}  // namespace VNT

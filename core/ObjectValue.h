// An instance whose only job is to hold a reference to another instance, so
// that scripts and places can store a pointer to an object of the tree. The
// reference is strong: it keeps the target alive.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"

#include <memory>

namespace VNT {

extern const char sObjectValue[];

class ObjectValue : public DescribedCreatable<ObjectValue, Instance, sObjectValue> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    ObjectValue();
    ~ObjectValue() override;

    Instance* getValue() const { return value.get(); }
    // A different instance (or null) is stored, its change of "Value" is
    // raised and "Changed" fires with it.
    void setValue(Instance* newValue);

private:
    std::shared_ptr<Instance> value;
};

}  // namespace VNT

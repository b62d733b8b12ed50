// An instance whose only job is to hold a reference to another instance, so
// that scripts and places can store a pointer to an object of the tree.
//
// The reference is strong, keeping the target alive, while the value lies
// in the tree of a service provider (a data model), and until it is first
// placed there. Once the value leaves that tree it holds the target only
// weakly: a value that points at itself, or two that point at each other,
// then no longer keep each other alive. Placed in the tree again, it holds
// its target (if still alive) strongly again.
//
// Before it is first placed, a target in the value's own tree is held
// weakly too: that tree already keeps it alive, and holding it would keep
// the tree alive through itself (a loaded model whose value names the
// model, dropped without being placed, would never go).
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/reflection/SignalDescriptor.h"

#include <memory>

namespace VNT {

extern const char sObjectValue[];

class ObjectValue : public DescribedCreatable<ObjectValue, Instance, sObjectValue> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();
    // Its own "Changed", with the new target, for native code to connect to
    // with its type (it shadows the instance's "Changed" for scripts).
    static const Reflection::SignalDesc<ObjectValue, void(std::shared_ptr<Instance>)>& changedSignal();

    ObjectValue();
    ~ObjectValue() override;

    Instance* getValue() const;
    // A different instance (or null) is stored, its change of "Value" is
    // raised and "Changed" fires with it.
    void setValue(Instance* newValue);

    // A value object may be placed under any parent.
    bool askSetParent(const Instance* parent) const override { return true; }

    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;
    void onAncestorChanged(const AncestorChanged& event) override;

private:
    bool mayHoldStrongly(const Instance* target) const;
    void holdStrongly(std::shared_ptr<Instance> target);

    std::weak_ptr<Instance> value;
    std::shared_ptr<Instance> held;  // the value itself while it is held strongly, else empty
    bool holding = true;
};

}  // namespace VNT

// The reference binder used when a document is merged into instances that
// already exist (the settings file, the reflection metadata) or when the
// references are already bound in the tree (copies made in memory). It keeps
// no table of referent names: a textual referent is left to a derived
// binder. References that the document sets to no instance are cleared only
// when the references are resolved, after the whole tree was read.
#pragma once

#include "core/xml/IReferenceBinder.h"

#include <memory>
#include <vector>

namespace VNT {

class MergeBinder : public IReferenceBinder {
public:
    struct PendingReference {
        const IIDREF* setter;
        // The owner is not kept alive by the binder; an owner that died
        // before the resolve is skipped.
        std::weak_ptr<Instance> owner;
        std::shared_ptr<Instance> target;  // always empty for records made here
    };

    MergeBinder() = default;
    ~MergeBinder() = default;
    MergeBinder(const MergeBinder&) = delete;
    MergeBinder& operator=(const MergeBinder&) = delete;

    // Takes a value that reads as a reference (an in-memory reference, the
    // Name or text "null", the empty text) without recording anything, and
    // the Name or text "nil"; refuses every other value.
    bool bindReferent(XmlNameValuePair& referent, Instance* instance) override;
    // A reference to an instance is assigned at once; an empty one is
    // queued and assigned at resolve; "nil" keeps the property as it is.
    // Refuses a textual referent. The "Parent" of a service is taken and
    // ignored with a warning: a document may not move a service.
    bool bindReference(XmlNameValuePair& value, Instance* owner, const IIDREF& setter) override;
    // Assigns every queued record in order and empties the queue. An
    // exception of a setter leaves at once; the other records are dropped.
    bool resolveReferences() override;

private:
    std::vector<PendingReference> pending;
};

}  // namespace VNT

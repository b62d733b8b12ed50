/*
 * Sorts each announced reference by how it reads: an instance is assigned at once, an empty
 * reference goes to pending, and anything else is taken only if it equals "nil". resolveReferences
 * later drains pending through the stored setter pointers, so the setters must outlive the
 * reading.
 */
#include "core/xml/MergeBinder.h"

#include "core/Instance.h"
#include "core/Name.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/Service.h"
#include "core/StandardOut.h"
#include "core/xml/XmlNames.h"
#include "core/xml/XmlNameValuePair.h"

namespace VNT {

bool MergeBinder::bindReferent(XmlNameValuePair& referent, Instance* instance) {
    std::shared_ptr<Instance> reference;
    // Only whether the value converts matters; the reference obtained is dropped.
    if (referent.getValue(reference))
        return true;
    return referent.equals(XmlNames::get().nil);
}

namespace {

// A document may not move a service (the workspace out of its data model
// would take every part with it): its "Parent" is ignored with a warning.
bool refusesParentOfService(Instance* owner, const IIDREF& setter) {
    if (!owner || !dynamic_cast<const Service*>(owner))
        return false;
    // The cast gives both sides one pointer type, so this compares the identity of descriptors.
    if (dynamic_cast<const Reflection::PropertyDescriptor*>(&setter) != Instance::parentDescriptor)
        return false;
    StandardOut::singleton()->print(MessageType::Warning, "The Parent of the service \"%s\" in a document was ignored",
                                    owner->getClassName().c_str());
    return true;
}

}  // namespace

bool MergeBinder::bindReference(XmlNameValuePair& value, Instance* owner, const IIDREF& setter) {
    // Must come first, as a non-empty reference is assigned right below.
    if (refusesParentOfService(owner, setter))
        return true;
    std::shared_ptr<Instance> reference;
    if (value.getValue(reference)) {
        if (reference)
            setter.assignReference(owner, reference);
        else
            pending.push_back(PendingReference{&setter, shared_from(owner), std::shared_ptr<Instance>()});
        return true;
    }
    return value.equals(XmlNames::get().nil);
}

bool MergeBinder::resolveReferences() {
    std::vector<PendingReference> records;
    // Swapping first lets a setter queue new records without disturbing the loop; those wait for
    // another call.
    records.swap(pending);
    for (const PendingReference& record : records)
        if (std::shared_ptr<Instance> owner = record.owner.lock())
            record.setter->assignReference(owner.get(), record.target);
    return true;
}

}  // namespace VNT

#include "core/xml/MergeBinder.h"

#include "core/Instance.h"
#include "core/Name.h"
#include "core/xml/XmlNames.h"
#include "core/xml/XmlNameValuePair.h"

namespace VNT {

bool MergeBinder::bindReferent(XmlNameValuePair& referent, Instance* instance) {
    std::shared_ptr<Instance> reference;
    if (referent.getValue(reference))
        return true;
    return referent.equals(XmlNames::get().nil);
}

bool MergeBinder::bindReference(XmlNameValuePair& value, Instance* owner, const IIDREF& setter) {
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
    records.swap(pending);
    for (const PendingReference& record : records)
        if (std::shared_ptr<Instance> owner = record.owner.lock())
            record.setter->assignReference(owner.get(), record.target);
    return true;
}

}  // namespace VNT

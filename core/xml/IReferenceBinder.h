// While an instance document is read, two kinds of value may need an
// instance that does not exist yet: the "referent" of an item, which names
// the instance being read so that others can point to it, and the value of a
// reference property, which points to another instance. The reader does not
// resolve them itself: it announces both to a reference binder and asks it
// at the end to resolve what is still open.
#pragma once

#include <memory>

namespace VNT {

class Instance;
class XmlElement;
class XmlNameValuePair;

// Applies a resolved reference: implemented by every reference property
// descriptor, which sets its property of the owner through its setter.
class IIDREF {
public:
    // The target may be empty (no instance).
    virtual void assignReference(Instance* owner, const std::shared_ptr<Instance>& target) const = 0;

protected:
    ~IIDREF() = default;
};

// Binders are short-lived local objects of one load: no virtual destructor.
class IReferenceBinder {
public:
    // An item's "referent" value and the instance made for it (null for an
    // item whose class no creator answers). Passes it on to bindReferent;
    // the result is ignored by readers.
    virtual bool announceReferent(XmlNameValuePair& referent, Instance* instance) {
        return bindReferent(referent, instance);
    }
    // A reference property's value, the owning instance and the property's
    // setter. Passes it on to bindReference; the result is ignored by
    // readers.
    virtual bool announceReference(XmlNameValuePair& value, Instance* owner, const IIDREF& setter) {
        return bindReference(value, owner, setter);
    }
    // The reader has read item, a child "Item" of parent, and made what it
    // describes (the item stays in the tree until the next call at least).
    virtual void itemRead(XmlElement& parent, XmlElement& item) {}
    // Called once after the whole document was read: true when every
    // reference was resolved.
    virtual bool resolveReferences() = 0;
    // The binder's own handling; true when it took the value.
    virtual bool bindReferent(XmlNameValuePair& referent, Instance* instance) = 0;
    virtual bool bindReference(XmlNameValuePair& value, Instance* owner, const IIDREF& setter) = 0;

protected:
    ~IReferenceBinder() = default;
};

}  // namespace VNT

// The classes of stored report objects. A stored "Class" names the object's
// run-time class; loading makes an object only of a registered class that
// derives from the one the place requires (records, items, preview items),
// so a file can name nothing else. Failures raise the archive exception with
// the bad-class cause.
#pragma once

#include "platform/mfc/archive/CArchiveException.h"
#include "toolkit/common/persist/PropExchange.h"

namespace VNT {

win::CObject* STKCreateStoredObject(CSTKPropExchange* px, win::CRuntimeClass* required);
void STKStoreObjectClass(CSTKPropExchange* px, win::CObject* object);

template <class T>
T* STKCreateStoredObject(CSTKPropExchange* px) {
    return static_cast<T*>(STKCreateStoredObject(px, T::GetThisClass()));
}

}  // namespace VNT

#include "toolkit/reportcontrol/records/StoredClass.h"

namespace VNT {

win::CObject* STKCreateStoredObject(CSTKPropExchange* px, win::CRuntimeClass* required) {
    win::CRuntimeClass* cls = nullptr;
    if (!px || !px->ExchangeRuntimeClass("Class", cls, nullptr) || !cls || !cls->IsDerivedFrom(required))
        win::AfxThrowArchiveException(win::CArchiveException::badClass);
    win::CObject* made = cls->CreateObject();
    if (!made)
        win::AfxThrowArchiveException(win::CArchiveException::badClass);
    return made;
}

void STKStoreObjectClass(CSTKPropExchange* px, win::CObject* object) {
    win::CRuntimeClass* cls = object->GetRuntimeClass();
    px->ExchangeRuntimeClass("Class", cls, nullptr);
}

}  // namespace VNT

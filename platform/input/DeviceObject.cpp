/*
 * Implements the reference counting, interface look-up and small helpers that input devices
 * inherit.
 */
#include "platform/input/DeviceObject.h"

namespace win {

HRESULT DeviceObject::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDirectInputDevice8) {
        AddRef();
        *object = static_cast<IDirectInputDevice8*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DeviceObject::Release() {
    // The count is read once, in the decrement itself: the object may be gone afterwards, and of
    // several threads releasing together only one sees zero.
    const ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

bool DeviceObject::validCooperativeFlags(DWORD flags) {
    const bool oneAccess = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
    const bool oneTime = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
    return oneAccess && oneTime;
}

HRESULT DeviceObject::describeObject(DIDEVICEOBJECTINSTANCE* object, DWORD offset, DWORD type) {
    object->dwOfs = offset;
    object->dwType = type;
    object->dwFlags = 0;
    object->tszName[0] = '\0';
    return DI_OK;
}

}  // namespace win

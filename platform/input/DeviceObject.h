// What every input device object shares: its reference count and interface
// look-up, the check of cooperative-level flags, and the description of an
// object of its data format.
#pragma once

#include "platform/input/DirectInput.h"

#include <atomic>

namespace win {

class DeviceObject : public IDirectInputDevice8 {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

protected:
    virtual ~DeviceObject() = default;
    // Exactly one of exclusive and non-exclusive, and one of foreground and
    // background.
    static bool validCooperativeFlags(DWORD flags);
    // Fills the object found at `offset`, of `type` (DIDFT_...).
    static HRESULT describeObject(DIDEVICEOBJECTINSTANCE* object, DWORD offset, DWORD type);

private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace win

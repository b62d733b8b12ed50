// IDispatch over the in-code type tables, rich error information, the
// server module's lock count, and the ATL-shaped pieces an automation class
// is made of: a dispatch object base with single-threaded reference
// counting and a class factory that makes its objects.
#pragma once

#include "platform/com/TypeInfo.h"

#include <functional>
#include <string>

namespace win {

constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_ISupportErrorInfo = {0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

// Invoke's flags.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;

// The arguments of a call, in call order (the first parameter first).
struct DISPPARAMS {
    VARIANT* rgvarg;
    UINT cArgs;
};

// What a failed call reports: the source (a ProgID), the description and
// the result code.
struct EXCEPINFO {
    std::string bstrSource;
    std::string bstrDescription;
    HRESULT scode = S_OK;
};

struct IDispatch : IUnknown {
    // The interface's type table.
    virtual const InterfaceInfo& GetTypeTable() = 0;
    // DISP_E_UNKNOWNNAME for a name the table lacks.
    virtual HRESULT GetIDsOfNames(const std::string& name, DISPID* id) = 0;
    // Finds the member (DISP_E_MEMBERNOTFOUND), checks the arguments
    // against the table (nothing of the member runs when they fail), fills
    // omitted optional ones with VT_ERROR DISP_E_PARAMNOTFOUND and calls
    // it. result (optional) receives the [out, retval] value; on
    // DISP_E_EXCEPTION and on every other failure the thread's error
    // information goes into *exception when given.
    virtual HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           UINT* argError) = 0;

protected:
    ~IDispatch() = default;
};

struct IClassFactory : IUnknown {
    // A new object answering iid; CLASS_E_NOAGGREGATION with an outer
    // object (no object here can be aggregated across processes).
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The thread's rich error information (source, description, result code):
// set by a failing method, taken (and cleared) by whoever reports the call.
void SetErrorInfo(const std::string& source, const std::string& description, HRESULT code);
bool GetErrorInfo(EXCEPINFO* info);
void ClearErrorInfo();

// The server module's lock count: live objects and LockServer hold it. The
// hook runs on the thread that released the last lock.
class AtlModule {
public:
    static LONG Lock();
    static LONG Unlock();
    static LONG GetLockCount();
    static void SetLastUnlockHook(std::function<void()> hook);
};

// The base of an automation object: single-threaded reference counting, a
// module lock while it lives (unless made without one), QueryInterface for
// IUnknown, IDispatch, ISupportErrorInfo and its own interface, and Invoke
// over its table. A class answers InvokeMember.
class DispatchObject : public IDispatch {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    const InterfaceInfo& GetTypeTable() override { return table; }
    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   UINT* argError) override;
    // S_OK for the object's own interface, S_FALSE for every other.
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) const;

protected:
    DispatchObject(const InterfaceInfo& table, bool moduleLock);
    virtual ~DispatchObject();
    // args holds one VARIANT per parameter of the member, in order, already
    // checked. result is never null.
    virtual HRESULT InvokeMember(const MemberInfo& member, VARIANT* args, VARIANT* result) = 0;

private:
    const InterfaceInfo& table;
    const bool locked;
    ULONG references = 0;
};

// A class object whose CreateInstance calls the creation function (which
// returns a new object with one reference, or fails).
class ClassFactory final : public IClassFactory {
public:
    using Create = std::function<HRESULT(IDispatch** object)>;
    explicit ClassFactory(Create create) : create(std::move(create)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++references; }
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(BOOL lock) override;

private:
    Create create;
    ULONG references = 1;
};

}  // namespace win

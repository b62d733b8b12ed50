/*
 * Carries a call by dispatch id to the code of a member, and error details back to the caller.
 * DispatchObject finds the member in its type table, checks and copies the arguments, and runs the
 * InvokeMember of the derived class; a failing member leaves its details in a per-thread slot that
 * Invoke then empties. Objects made with a module lock and LockServer share one counter guarded by
 * a mutex, and a hook runs when an unlock leaves it at zero. ClassFactory makes objects through a
 * stored function.
 */
#include "platform/com/Dispatch.h"

#include <mutex>
#include <vector>

namespace win {

namespace {

struct ThreadError {
    bool set = false;
    EXCEPINFO info;
};

// One slot per thread, so it needs no mutex and a failure on one thread never shows up on another.
thread_local ThreadError threadError;

// Guards both the lock count and the hook below.
std::mutex moduleMutex;
LONG moduleLocks = 0;
std::function<void()> lastUnlock;

}  // namespace

void SetErrorInfo(const std::string& source, const std::string& description, HRESULT code) {
    threadError.set = true;
    threadError.info.bstrSource = source;
    threadError.info.bstrDescription = description;
    threadError.info.scode = code;
}

// Reading takes the information: the slot is cleared even when info is null, and a second call
// returns false.
bool GetErrorInfo(EXCEPINFO* info) {
    if (!threadError.set)
        return false;
    if (info)
        *info = threadError.info;
    ClearErrorInfo();
    return true;
}

void ClearErrorInfo() { threadError = ThreadError{}; }

LONG AtlModule::Lock() {
    std::lock_guard<std::mutex> lock(moduleMutex);
    return ++moduleLocks;
}

LONG AtlModule::Unlock() {
    // The hook is copied under the mutex but called after it is released. std::mutex is not
    // recursive, so a hook that called Lock or GetLockCount while it was held would deadlock.
    std::function<void()> hook;
    LONG count;
    {
        std::lock_guard<std::mutex> lock(moduleMutex);
        count = moduleLocks > 0 ? --moduleLocks : 0;
        if (count == 0)
            hook = lastUnlock;
    }
    if (hook)
        hook();
    return count;
}

LONG AtlModule::GetLockCount() {
    std::lock_guard<std::mutex> lock(moduleMutex);
    return moduleLocks;
}

void AtlModule::SetLastUnlockHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(moduleMutex);
    lastUnlock = std::move(hook);
}

// The object starts with zero references, so its maker must take one before anything calls
// Release; from zero the unsigned count would wrap. The table is held by reference and has to
// outlive the object.
DispatchObject::DispatchObject(const InterfaceInfo& table, bool moduleLock) : table(table), locked(moduleLock) {
    if (locked)
        AtlModule::Lock();
}

// Runs after the destructor of the derived class, so a hook set off by this unlock finds that part
// already gone.
DispatchObject::~DispatchObject() {
    if (locked)
        AtlModule::Unlock();
}

HRESULT DispatchObject::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == table.iid) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() { return ++references; }

ULONG DispatchObject::Release() {
    // The count is kept in a local because no member may be read after the delete.
    const ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DispatchObject::InterfaceSupportsErrorInfo(REFIID iid) const { return iid == table.iid ? S_OK : S_FALSE; }

HRESULT DispatchObject::GetIDsOfNames(const std::string& name, DISPID* id) {
    if (!id)
        return E_POINTER;
    const MemberInfo* member = table.byName(name);
    *id = member ? member->dispid : DISPID_UNKNOWN;
    return member ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT DispatchObject::Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                               UINT* argError) {
    const MemberInfo* member = table.byDispid(id);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    // A member answers to one kind of call. Flags of 0 skip the test, and flags with both bits set
    // fit either kind.
    const WORD wanted = member->kind == MemberKind::Method ? DISPATCH_METHOD : DISPATCH_PROPERTYGET;
    if (flags && !(flags & wanted))
        return DISP_E_MEMBERNOTFOUND;
    const VARIANT* given = params ? params->rgvarg : nullptr;
    const UINT count = params ? params->cArgs : 0;
    if (count && !given)
        return E_INVALIDARG;
    const HRESULT checked = CheckArguments(*member, given, count, argError);
    if (FAILED(checked))
        return checked;
    // Every parameter gets a slot; the omitted optional ones say so.
    std::vector<VARIANT> args(member->params.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        VariantInit(&args[i]);
        if (i < count) {
            const HRESULT copied = VariantCopy(&args[i], &given[i]);
            if (FAILED(copied)) {
                for (VARIANT& v : args)
                    VariantClear(&v);
                return copied;
            }
        } else {
            args[i].vt = VT_ERROR;
            args[i].scode = DISP_E_PARAMNOTFOUND;
        }
    }
    VARIANT ignored;
    VariantInit(&ignored);
    // A caller that wants no result still gets the member a valid place to write; whatever lands
    // there is cleared below.
    VARIANT* out = result ? result : &ignored;
    // Drops details left by an earlier call, so that what is picked up afterwards belongs to this
    // one.
    ClearErrorInfo();
    AddRef();  // the member may drop the last outside reference
    const HRESULT hr = InvokeMember(*member, args.data(), out);
    for (VARIANT& v : args)
        VariantClear(&v);
    VariantClear(&ignored);
    EXCEPINFO info;
    // GetErrorInfo stands first so that the slot is emptied even when the call succeeded or the
    // caller passed no exception.
    if (GetErrorInfo(&info) && exception && FAILED(hr)) {
        *exception = info;
        if (exception->scode == S_OK)
            exception->scode = hr;
    }
    // May delete the object, so only the local hr is used afterwards.
    Release();
    return hr;
}

HRESULT ClassFactory::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG ClassFactory::Release() {
    const ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    IDispatch* made = nullptr;
    const HRESULT hr = create(&made);
    if (FAILED(hr))
        return hr;
    if (!made)
        return E_UNEXPECTED;
    // The new object arrives with one reference and a successful query adds a second. Releasing
    // the first leaves the caller as sole owner, or destroys the object when the interface was
    // refused.
    const HRESULT asked = made->QueryInterface(iid, object);
    made->Release();
    return asked;
}

HRESULT ClassFactory::LockServer(BOOL lock) {
    if (lock)
        AtlModule::Lock();
    else
        AtlModule::Unlock();
    return S_OK;
}

}  // namespace win

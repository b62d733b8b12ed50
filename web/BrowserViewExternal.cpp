/*
 * Answers a page's two automation calls by dispatch id and offers one connection point beside
 * them. CreateBrowserViewExternalObject makes the object and hands the caller a reference; calls
 * then arrive at InvokeMember, while QueryInterface leads to the container methods that give out
 * the connection point.
 */
#include "web/BrowserViewExternal.h"

#include "web/AutomationObjects.h"
#include "web/AutomationTypes.h"

#include <new>

namespace VNT {

CBrowserViewExternal::CBrowserViewExternal(bool isVantorIDE, bool moduleLock)
    : DispatchObject(automation::IBrowserViewExternal(), moduleLock),
      ide(isVantorIDE),
      events(*this, automation::DIID__IBrowserViewExternalEvents) {}

win::HRESULT CBrowserViewExternal::QueryInterface(win::REFIID iid, void** object) {
    if (!object)
        return win::E_POINTER;
    // The container interface comes from the second base, so it is answered here with a cast to
    // that base; other ids are left to DispatchObject.
    if (iid == win::IID_IConnectionPointContainer) {
        *object = static_cast<win::IConnectionPointContainer*>(this);
        AddRef();
        return win::S_OK;
    }
    return DispatchObject::QueryInterface(iid, object);
}

win::HRESULT CBrowserViewExternal::FindConnectionPoint(win::REFIID iid, win::IConnectionPoint** point) {
    if (!point)
        return win::E_POINTER;
    *point = nullptr;
    if (iid != events.eventsId())
        return win::CONNECT_E_NOCONNECTION;
    events.AddRef();
    *point = &events;
    return win::S_OK;
}

win::HRESULT CBrowserViewExternal::EnumConnectionPoints(std::vector<win::IConnectionPoint*>* points) {
    if (!points)
        return win::E_POINTER;
    // The entry put in the vector carries a reference that the receiver has to release.
    events.AddRef();
    points->assign(1, &events);
    return win::S_OK;
}

win::HRESULT CBrowserViewExternal::InvokeMember(const win::MemberInfo& member, win::VARIANT*, win::VARIANT* result) {
    switch (member.dispid) {
    case 1:
        win::VariantClear(result);
        result->vt = win::VT_BOOL;
        result->boolVal = ide ? win::VARIANT_TRUE : win::VARIANT_FALSE;
        return win::S_OK;
    case 2: {
        // A new App for each call.
        win::IDispatch* app = nullptr;
        // Made before the result is touched, so a failure leaves the caller's variant as it was.
        // On success the creation's reference passes into the variant, with no further AddRef.
        const win::HRESULT hr = CreateAppObject(&app);
        if (win::FAILED(hr))
            return hr;
        win::VariantClear(result);
        result->vt = win::VT_DISPATCH;
        result->punkVal = app;
        return win::S_OK;
    }
    default: return win::DISP_E_MEMBERNOTFOUND;
    }
}

win::HRESULT CreateBrowserViewExternalObject(bool isVantorIDE, bool moduleLock, win::IDispatch** object) {
    if (!object)
        return win::E_POINTER;
    *object = nullptr;
    try {
        auto* made = new CBrowserViewExternal(isVantorIDE, moduleLock);
        made->AddRef();
        *object = made;
        return win::S_OK;
    } catch (const std::bad_alloc&) {
        return win::E_OUTOFMEMORY;
    }
}

}  // namespace VNT

/*
 * Keeps the event sinks connected to one connection point. Advise stores a sink under a new
 * cookie, Unadvise finds it again by that cookie, and EnumConnections hands out a copy of the
 * list. Each stored sink carries one reference, given back by Unadvise or by the destructor.
 */
#include "platform/com/ObjectSite.h"

#include "platform/com/Dispatch.h"

namespace win {

ConnectionPoint::~ConnectionPoint() {
    for (auto& [cookie, sink] : sinks)
        sink->Release();
}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid)
        return E_POINTER;
    *iid = events;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out)
        return E_POINTER;
    container.AddRef();
    *out = &container;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    if (sinks.size() >= kMaxSinks)
        return CONNECT_E_ADVISELIMIT;
    // The sink is held as the interface it answers for the events.
    void* held = nullptr;
    // The reference that the successful query adds is the one the list keeps, so there is no
    // separate AddRef.
    if (FAILED(sink->QueryInterface(events, &held)) && FAILED(sink->QueryInterface(IID_IDispatch, &held)))
        return CONNECT_E_CANNOTCONNECT;
    if (!held)
        return CONNECT_E_CANNOTCONNECT;
    *cookie = nextCookie++;
    sinks.emplace_back(*cookie, static_cast<IUnknown*>(held));
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    for (auto it = sinks.begin(); it != sinks.end(); ++it)
        if (it->first == cookie) {
            IUnknown* sink = it->second;
            // The entry goes before the release, because releasing may destroy the sink and run
            // code that comes back to this list.
            sinks.erase(it);
            sink->Release();
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPoint::EnumConnections(std::vector<CONNECTDATA>* connections) {
    if (!connections)
        return E_POINTER;
    connections->clear();
    for (const auto& [cookie, sink] : sinks) {
        // The caller owns these references and must release them; they keep a sink alive even if
        // it is unadvised meanwhile.
        sink->AddRef();
        connections->push_back(CONNECTDATA{sink, cookie});
    }
    return S_OK;
}

}  // namespace win

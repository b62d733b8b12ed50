// BrowserViewExternal: the external object (window.external) of the
// program's embedded pages. IsVantorIDE tells a studio page from the
// player's; GetApp makes a new App object for the page. It is a connection
// point container with one point, for its outgoing interface
// _IBrowserViewExternalEvents, which has no members: pages may connect and
// disconnect, and nothing is ever sent to them.
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/com/ObjectSite.h"

namespace VNT {

namespace automation {
// _IBrowserViewExternalEvents {DD754D30-321A-45A2-A40C-75783AFABFAB}.
constexpr win::IID DIID__IBrowserViewExternalEvents = {
    0xDD754D30, 0x321A, 0x45A2, {0xA4, 0x0C, 0x75, 0x78, 0x3A, 0xFA, 0xBF, 0xAB}};
}  // namespace automation

class CBrowserViewExternal final : public win::DispatchObject, public win::IConnectionPointContainer {
public:
    // Views make theirs without a module lock, so that a page's external
    // object does not keep the server running.
    CBrowserViewExternal(bool isVantorIDE, bool moduleLock);

    win::HRESULT QueryInterface(win::REFIID iid, void** object) override;
    win::ULONG AddRef() override { return DispatchObject::AddRef(); }
    win::ULONG Release() override { return DispatchObject::Release(); }
    win::HRESULT FindConnectionPoint(win::REFIID iid, win::IConnectionPoint** point) override;
    win::HRESULT EnumConnectionPoints(std::vector<win::IConnectionPoint*>* points) override;

protected:
    win::HRESULT InvokeMember(const win::MemberInfo& member, win::VARIANT* args, win::VARIANT* result) override;

private:
    ~CBrowserViewExternal() override = default;

    bool ide;
    win::ConnectionPoint events;
};

}  // namespace VNT

/*
 * Routes commands and interface queries through static tables chained from the most derived class
 * to its base. OnCmdMsg finds an entry by code and id range, and DispatchCmdMsg either reports its
 * handler or calls it in the form its signature names. Interface queries walk a parallel chain and
 * add to the one reference count that ends in OnFinalRelease.
 */
#include "platform/mfc/base/CCmdTarget.h"

#include "platform/mfc/base/CCmdUI.h"

namespace win {

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    // The null base function ends the walk up the classes, as the AfxSig_end entry ends the walk
    // of one table.
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_INTERFACEMAP* CCmdTarget::GetThisInterfaceMap() {
    static const AFX_INTERFACEMAP_ENTRY entries[] = {{nullptr, nullptr}};
    static const AFX_INTERFACEMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_INTERFACEMAP* CCmdTarget::GetInterfaceMap() const { return GetThisInterfaceMap(); }

BOOL CCmdTarget::DispatchCmdMsg(CCmdTarget* target, UINT id, int code, AFX_PMSG pfn, void* extra, UINT sig,
                                AFX_CMDHANDLERINFO* handlerInfo) {
    if (handlerInfo) {
        handlerInfo->pTarget = target;
        handlerInfo->pmf = pfn;
        return TRUE;
    }
    switch (sig) {
    case AfxSigCmd_v: (target->*pfn)(); return TRUE;
    case AfxSigCmd_RANGE: (target->*AfxHandlerCast<void (CCmdTarget::*)(UINT)>(pfn))(id); return TRUE;
    case AfxSigCmdUI: {
        CCmdUI* item = static_cast<CCmdUI*>(extra);
        // Cleared before the call, so the result is FALSE only if the handler sets it again to let
        // routing go on.
        item->m_bContinueRouting = FALSE;
        (target->*AfxHandlerCast<void (CCmdTarget::*)(CCmdUI*)>(pfn))(item);
        return !item->m_bContinueRouting;
    }
    default: return FALSE;
    }
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    // CN_UPDATE_COMMAND_UI, -1, becomes 0xFFFFFFFF here, the same value the map macros store.
    const UINT wanted = static_cast<UINT>(code);
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            // The first match ends the search even when dispatch answers FALSE, so a derived entry
            // hides a base entry for the same id.
            if (e->nMessage == WM_COMMAND && e->nCode == wanted && id >= e->nID && id <= e->nLastID)
                return DispatchCmdMsg(this, id, code, e->pfn, extra, e->nSig, handlerInfo);
        }
    }
    return FALSE;
}

ULONG CCmdTarget::InternalAddRef() { return ++m_dwRef; }

ULONG CCmdTarget::InternalRelease() {
    if (m_dwRef == 0)
        return 0;
    // Kept in a local because OnFinalRelease may delete the object, after which m_dwRef must not
    // be read.
    const ULONG left = --m_dwRef;
    if (left == 0)
        OnFinalRelease();
    return left;
}

void CCmdTarget::OnFinalRelease() { delete this; }

HRESULT CCmdTarget::InternalQueryInterface(const IID* iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (const AFX_INTERFACEMAP* map = GetInterfaceMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_INTERFACEMAP_ENTRY* e = map->pEntry; e->piid; ++e) {
            if (IsEqualIID(*iid, IID_IUnknown) || IsEqualIID(*iid, *e->piid)) {
                *object = e->pfnGet(this);
                ExternalAddRef();
                return S_OK;
            }
        }
    }
    return E_NOINTERFACE;
}

}  // namespace win

// CCmdTarget: an object that answers commands through its command map and
// lives by a reference count. The count starts at 1; when the last
// reference goes, OnFinalRelease runs (by default it deletes the object).
// Interface maps give nested COM faces to the object, all sharing its count.
//
// Command maps walk from the most derived class to CCmdTarget; the first
// entry whose code matches and whose id range holds the id answers:
//   ON_COMMAND(id, OnX)                      void OnX()
//   ON_COMMAND_RANGE(first, last, OnX)       void OnX(UINT id)
//   ON_UPDATE_COMMAND_UI(id, OnUpdX)         void OnUpdX(CCmdUI*)
//   ON_UPDATE_COMMAND_UI_RANGE(f, l, OnUpdX) void OnUpdX(CCmdUI*)
// Routing between windows, documents and the application is added by the
// window classes, which override OnCmdMsg.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/mfc/base/CObject.h"
#include "platform/window/WindowConstants.h"

#include <cstdint>
#include <cstring>

namespace win {

class CCmdTarget;
class CCmdUI;

constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

using AFX_PMSG = void (CCmdTarget::*)();

// How a handler is called.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSigCmd_v,      // void ()
    AfxSigCmd_RANGE,  // void (UINT)
    AfxSigCmdUI,      // void (CCmdUI*)
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT nSig;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Converts between handler types of one size: the map keeps every handler
// in the form of AFX_PMSG and calls it in the form its signature names.
template <class To, class From>
To AfxHandlerCast(From handler) {
    static_assert(sizeof(To) == sizeof(From), "handlers of one size");
    To to;
    std::memcpy(&to, &handler, sizeof to);
    return to;
}

// Filled by OnCmdMsg instead of calling the handler it found.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// One nested interface of an object: its identifier and where the object
// keeps it.
struct AFX_INTERFACEMAP_ENTRY {
    const IID* piid;
    IUnknown* (*pfnGet)(CCmdTarget* owner);
};

struct AFX_INTERFACEMAP {
    const AFX_INTERFACEMAP* (*pfnGetBaseMap)();
    const AFX_INTERFACEMAP_ENTRY* pEntry;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Looks the command up in the command maps; with handler information
    // only reports the handler, else calls it. TRUE when it was handled.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

    ULONG InternalAddRef();
    ULONG InternalRelease();
    ULONG ExternalAddRef() { return InternalAddRef(); }
    ULONG ExternalRelease() { return InternalRelease(); }
    // The nested interface of that identifier (IID_IUnknown: the first of
    // the map), counted once more; E_NOINTERFACE when there is none.
    HRESULT InternalQueryInterface(const IID* iid, void** object);
    HRESULT ExternalQueryInterface(const IID* iid, void** object) { return InternalQueryInterface(iid, object); }

    // Runs when the last reference goes.
    virtual void OnFinalRelease();

    ULONG m_dwRef = 1;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_INTERFACEMAP* GetThisInterfaceMap();
    virtual const AFX_INTERFACEMAP* GetInterfaceMap() const;

    // Calls a handler found in a map in the way its signature says.
    static BOOL DispatchCmdMsg(CCmdTarget* target, UINT id, int code, AFX_PMSG pfn, void* extra, UINT sig,
                               AFX_CMDHANDLERINFO* handlerInfo);
};

}  // namespace win

// The map macros open and close braces across macros: laid out by hand.
// clang-format off
#define DECLARE_MESSAGE_MAP()                                   \
protected:                                                      \
    static const ::win::AFX_MSGMAP* GetThisMessageMap();        \
    const ::win::AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                             \
    const ::win::AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const ::win::AFX_MSGMAP* theClass::GetThisMessageMap() {                               \
        typedef theClass ThisClass;                                                        \
        typedef baseClass TheBaseClass;                                                    \
        static_cast<void>(sizeof(ThisClass));                                              \
        static const ::win::AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                 \
    {0, 0, 0, 0, ::win::AfxSig_end, nullptr}                                              \
    }                                                                                     \
    ;                                                                                     \
    static const ::win::AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, &entries[0]}; \
    return &map;                                                                          \
    }

#define ON_COMMAND(id, memberFxn)                                                            \
    {::win::WM_COMMAND, static_cast<UINT>(::win::CN_COMMAND), static_cast<UINT>(id),         \
     static_cast<UINT>(id), ::win::AfxSigCmd_v,                                              \
     static_cast<::win::AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::memberFxn))},

#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                              \
    {::win::WM_COMMAND, static_cast<UINT>(::win::CN_COMMAND), static_cast<UINT>(id),         \
     static_cast<UINT>(idLast), ::win::AfxSigCmd_RANGE,                                      \
     ::win::AfxHandlerCast<::win::AFX_PMSG>(static_cast<void (::win::CCmdTarget::*)(UINT)>(&ThisClass::memberFxn))},

#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                  \
    {::win::WM_COMMAND, static_cast<UINT>(::win::CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), \
     static_cast<UINT>(id), ::win::AfxSigCmdUI,                                              \
     ::win::AfxHandlerCast<::win::AFX_PMSG>(static_cast<void (::win::CCmdTarget::*)(::win::CCmdUI*)>(&ThisClass::memberFxn))},

#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                    \
    {::win::WM_COMMAND, static_cast<UINT>(::win::CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), \
     static_cast<UINT>(idLast), ::win::AfxSigCmdUI,                                          \
     ::win::AfxHandlerCast<::win::AFX_PMSG>(static_cast<void (::win::CCmdTarget::*)(::win::CCmdUI*)>(&ThisClass::memberFxn))},

// Interface maps. A nested interface is declared inside its class with
// BEGIN_INTERFACE_PART(Local, IFoo) ... END_INTERFACE_PART(Local), which
// makes the member m_xLocal of class XLocal (deriving from IFoo) that knows
// its owner; its methods reach the owner with METHOD_PROLOGUE.
#define DECLARE_INTERFACE_MAP()                                      \
protected:                                                           \
    static const ::win::AFX_INTERFACEMAP* GetThisInterfaceMap();     \
    const ::win::AFX_INTERFACEMAP* GetInterfaceMap() const override;

#define BEGIN_INTERFACE_PART(localClass, baseInterface)                     \
    class X##localClass : public baseInterface {                            \
    public:                                                                 \
        explicit X##localClass(::win::CCmdTarget* owner) : m_pOwner(owner) {} \
        ::win::CCmdTarget* m_pOwner;

#define END_INTERFACE_PART(localClass) \
    }                                  \
    m_x##localClass{this};             \
    friend class X##localClass;

#define METHOD_PROLOGUE(theClass, localClass) theClass* pThis = static_cast<theClass*>(m_pOwner);

#define BEGIN_INTERFACE_MAP(theClass, theBase)                                                          \
    const ::win::AFX_INTERFACEMAP* theClass::GetInterfaceMap() const { return GetThisInterfaceMap(); }  \
    const ::win::AFX_INTERFACEMAP* theClass::GetThisInterfaceMap() {                                    \
        typedef theBase TheBaseClass;                                                                   \
        static const ::win::AFX_INTERFACEMAP_ENTRY entries[] = {

#define INTERFACE_PART(theClass, iid, localClass)                                        \
    {&(iid), [](::win::CCmdTarget* owner) -> ::win::IUnknown* {                            \
         return &static_cast<theClass*>(owner)->m_x##localClass;                          \
     }},

#define END_INTERFACE_MAP()                                                                      \
    {nullptr, nullptr}                                                                           \
    }                                                                                            \
    ;                                                                                            \
    static const ::win::AFX_INTERFACEMAP map = {&TheBaseClass::GetThisInterfaceMap, &entries[0]}; \
    return &map;                                                                                 \
    }
// clang-format on

// The interfaces through which a page's container meets the objects it
// hosts: IObjectWithSite (the container hands the object its site),
// IObjectSafety (whether the object may be scripted by an untrusted
// caller), IPageSite (the service a site gives: the hosting page's current
// address), and the connection points of an object's outgoing interfaces
// (IConnectionPointContainer, IConnectionPoint, and ConnectionPoint, one
// point's sinks and cookies).
#pragma once

#include "platform/com/ComTypes.h"

#include <string>
#include <utility>
#include <vector>

namespace win {

constexpr IID IID_IObjectWithSite = {0xFC4801A3, 0x2BA9, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};
constexpr IID IID_IObjectSafety = {0xCB5BDC81, 0x93C1, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
constexpr IID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
// The program's own: the page service of a site.
constexpr IID IID_IPageSite = {0x6B1D3E52, 0x0C4A, 0x4F7E, {0x9A, 0x21, 0x5E, 0x47, 0xC3, 0x18, 0x90, 0x2D}};

constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x1;

constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202);

struct IObjectWithSite : IUnknown {
    // Takes a reference to the site (null: none); gives up the old one.
    virtual HRESULT SetSite(IUnknown* site) = 0;
    // The site asked for the interface; E_FAIL without a site.
    virtual HRESULT GetSite(REFIID iid, void** site) = 0;

protected:
    ~IObjectWithSite() = default;
};

struct IObjectSafety : IUnknown {
    virtual HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) = 0;

protected:
    ~IObjectSafety() = default;
};

// What a site answers about the page it stands for.
struct IPageSite : IUnknown {
    // The page's address now (it follows the page's navigations).
    virtual HRESULT GetLocationUrl(std::string* url) = 0;

protected:
    ~IPageSite() = default;
};

struct IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* sink = nullptr;  // one reference for whoever receives it
    DWORD cookie = 0;
};

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    // The connections now, oldest first, each sink with a reference.
    virtual HRESULT EnumConnections(std::vector<CONNECTDATA>* connections) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    // The point (with a reference) of the outgoing interface;
    // CONNECT_E_NOCONNECTION when the object has none for it.
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
    // Every point, each with a reference.
    virtual HRESULT EnumConnectionPoints(std::vector<IConnectionPoint*>* points) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// One connection point of a container object for the outgoing interface
// `events`: lives inside the container and counts its references there.
// A sink must answer the outgoing interface or IDispatch (an outgoing
// interface is dispatch-only); it is held until unadvised or the point
// goes. Cookies count from 1 and are never reused; at most kMaxSinks
// sinks at a time.
class ConnectionPoint final : public IConnectionPoint {
public:
    static constexpr std::size_t kMaxSinks = 64;

    ConnectionPoint(IConnectionPointContainer& container, const IID& events) : container(container), events(events) {}
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return container.AddRef(); }
    ULONG Release() override { return container.Release(); }
    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(std::vector<CONNECTDATA>* connections) override;

    const IID& eventsId() const { return events; }
    std::size_t sinkCount() const { return sinks.size(); }

private:
    IConnectionPointContainer& container;
    const IID events;
    std::vector<std::pair<DWORD, IUnknown*>> sinks;
    DWORD nextCookie = 1;
};

}  // namespace win

// The trust policy of the automation objects: whether the page hosting an
// object may create games and run scripts through it.
//
// There are no security zones here. The Restricted Sites zone is a list of
// URL patterns ("*" matches any run of characters, letters compare without
// regard to case) in the string value "RestrictedSites" of HKCU
// "Software\VANTOR Corporation\Vantor", separated by blanks or ";". A URL
// matching one is in zone 4; every other URL is in the Internet zone (3).
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/ObjectSite.h"

#include <string>

namespace VNT {

constexpr int kInternetZone = 3;
constexpr int kRestrictedSitesZone = 4;

// The security zone of a URL, from the Restricted Sites list.
int UrlZone(const std::string& url);
// The URL trust test (the HTTP layer's): S_OK or E_FAIL.
win::HRESULT CheckUrlTrust(const std::string& url);
// E_FAIL for the Restricted Sites zone whatever the URL; otherwise the URL
// trust test.
win::HRESULT CheckSiteTrust(const std::string& url, int zone);

// The page side of a site: a site whose page is at `url`, which the
// container updates as the page navigates. Made with one reference.
class PageSite final : public win::IPageSite {
public:
    static PageSite* create(std::string url) { return new PageSite(std::move(url)); }
    void setUrl(std::string url) { address = std::move(url); }

    win::HRESULT QueryInterface(win::REFIID iid, void** object) override;
    win::ULONG AddRef() override { return ++references; }
    win::ULONG Release() override;
    win::HRESULT GetLocationUrl(std::string* url) override;

private:
    explicit PageSite(std::string url) : address(std::move(url)) {}
    ~PageSite() = default;
    std::string address;
    win::ULONG references = 1;
};

// The object-safety part of App and Workspace: the site their container
// gave them (none when the object is used from another program: then every
// check passes) and the safety options.
class ObjectSafety {
public:
    static constexpr win::DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = win::INTERFACESAFE_FOR_UNTRUSTED_CALLER;

    ObjectSafety() = default;
    ~ObjectSafety();
    ObjectSafety(const ObjectSafety&) = delete;
    ObjectSafety& operator=(const ObjectSafety&) = delete;

    // The container's site (a reference is taken; null: none).
    void SetSite(win::IUnknown* site);
    win::IUnknown* Site() const { return site; }

    // S_OK without a site. Otherwise the site's page address (a site that
    // cannot tell it reports "Failed to get SiteUrl" and fails with that
    // step's result) and its zone must pass CheckSiteTrust, else "Untrusted
    // Site: %s" is reported for the class and E_FAIL returned.
    win::HRESULT CheckSiteTrust(const win::CLSID& clsid) const;
    // `implements`: whether the object answers the interface asked about.
    win::HRESULT GetInterfaceSafetyOptions(bool implements, win::DWORD* supported, win::DWORD* enabled,
                                           const win::CLSID& clsid) const;
    win::HRESULT SetInterfaceSafetyOptions(bool implements, win::DWORD mask, win::DWORD enabled,
                                           const win::CLSID& clsid);

private:
    win::IUnknown* site = nullptr;
    win::DWORD options = 0;
};

}  // namespace VNT

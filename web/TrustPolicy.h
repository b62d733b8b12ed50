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

#include <optional>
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

// The object-safety part of App and Workspace: the hosting page (none when
// the object is used from another program: then every check passes) and
// the safety options.
class ObjectSafety {
public:
    static constexpr win::DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 1;

    // The page that hosts the object, as its container sets it; nullopt for
    // no site.
    void SetSite(std::optional<std::string> pageUrl) { site = std::move(pageUrl); }

    // S_OK without a site; otherwise the page's URL and zone must pass
    // CheckSiteTrust, else "Untrusted Site: %s" is reported for the class
    // and E_FAIL returned.
    win::HRESULT CheckSiteTrust(const win::CLSID& clsid) const;
    // `implements`: whether the object answers the interface asked about.
    win::HRESULT GetInterfaceSafetyOptions(bool implements, win::DWORD* supported, win::DWORD* enabled,
                                           const win::CLSID& clsid) const;
    win::HRESULT SetInterfaceSafetyOptions(bool implements, win::DWORD mask, win::DWORD enabled,
                                           const win::CLSID& clsid);

private:
    std::optional<std::string> site;
    win::DWORD options = 0;
};

}  // namespace VNT

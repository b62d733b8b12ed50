/*
 * Decides whether the page that hosts an automation object may use it. ObjectSafety asks its site
 * for the page's address, UrlZone compares that address with the restricted patterns, and the free
 * CheckSiteTrust turns zone and address into a result. Both the address and the registry list are
 * read again at each check made with a site, so a navigation or an edited list counts from the
 * next check on. The safety options are reported as enabled only while that check passes.
 */
#include "web/TrustPolicy.h"

#include "core/http/Http.h"
#include "platform/win/Registry.h"
#include "web/AutomationTypes.h"

#include <fnmatch.h>

#include <vector>

namespace VNT {

namespace {

// The longest pattern list read from the registry.
constexpr win::DWORD kMaxPatternBytes = 64u << 10;

// A missing key or value, a type other than REG_SZ or a text over 64 KiB gives an empty list, and
// UrlZone then answers 3.
std::vector<std::string> restrictedPatterns() {
    std::vector<std::string> patterns;
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, "Software\\VANTOR Corporation\\Vantor", 0, win::KEY_READ, &key) !=
        win::ERROR_SUCCESS)
        return patterns;
    win::DWORD type = 0;
    win::DWORD size = 0;
    std::string text;
    // The first query fetches only type and size, so that the buffer can be sized before the
    // second one fills it.
    if (win::RegQueryValueEx(key, "RestrictedSites", nullptr, &type, nullptr, &size) == win::ERROR_SUCCESS &&
        type == win::REG_SZ && size > 0 && size <= kMaxPatternBytes) {
        text.resize(size);
        if (win::RegQueryValueEx(key, "RestrictedSites", nullptr, nullptr, reinterpret_cast<win::BYTE*>(&text[0]),
                                 &size) != win::ERROR_SUCCESS)
            text.clear();
    }
    win::RegCloseKey(key);
    std::string current;
    for (char c : text) {
        // The size can include the terminating NUL, which would otherwise stick to the last
        // pattern. Runs of separators add nothing: "a*; b*" gives "a*" and "b*".
        if (c == ' ' || c == ';' || c == '\t' || c == '\0') {
            if (!current.empty())
                patterns.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // A text stored without a NUL ends inside its last pattern.
    if (!current.empty())
        patterns.push_back(current);
    return patterns;
}

bool matches(const std::string& pattern, const std::string& url) {
    // Only "*" is special: every other character stands for itself.
    std::string escaped;
    for (char c : pattern) {
        // fnmatch gives these three a meaning of their own, and "?" is common in addresses:
        // "*?id=1" becomes "*\?id=1" and needs a real question mark.
        if (c == '?' || c == '[' || c == '\\')
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    // The pattern must cover the whole URL. Without FNM_PATHNAME "*" also runs across slashes.
    return fnmatch(escaped.c_str(), url.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace

int UrlZone(const std::string& url) {
    for (const std::string& pattern : restrictedPatterns())
        if (matches(pattern, url))
            return kRestrictedSitesZone;
    return kInternetZone;
}

win::HRESULT CheckUrlTrust(const std::string& url) { return Http::isTrusted(url.c_str()) ? win::S_OK : win::E_FAIL; }

win::HRESULT CheckSiteTrust(const std::string& url, int zone) {
    if (zone == kRestrictedSitesZone)
        return win::E_FAIL;
    return CheckUrlTrust(url);
}

win::HRESULT PageSite::QueryInterface(win::REFIID iid, void** object) {
    if (!object)
        return win::E_POINTER;
    *object = nullptr;
    if (iid == win::IID_IUnknown || iid == win::IID_IPageSite) {
        *object = static_cast<win::IPageSite*>(this);
        // The caller owns this reference and must release it.
        AddRef();
        return win::S_OK;
    }
    return win::E_NOINTERFACE;
}

win::ULONG PageSite::Release() {
    // The count is kept in a local because the member is gone after the delete.
    const win::ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

win::HRESULT PageSite::GetLocationUrl(std::string* url) {
    if (!url)
        return win::E_POINTER;
    *url = address;
    return win::S_OK;
}

ObjectSafety::~ObjectSafety() {
    if (site)
        site->Release();
}

void ObjectSafety::SetSite(win::IUnknown* newSite) {
    // The new site is referenced before the old one is released, so setting the same site again
    // cannot destroy it in between.
    if (newSite)
        newSite->AddRef();
    if (site)
        site->Release();
    site = newSite;
}

win::HRESULT ObjectSafety::CheckSiteTrust(const win::CLSID& clsid) const {
    if (!site)
        return win::S_OK;
    // The page's address through the site's page service.
    void* service = nullptr;
    win::HRESULT hr = site->QueryInterface(win::IID_IPageSite, &service);
    std::string url;
    if (win::SUCCEEDED(hr) && service) {
        auto* page = static_cast<win::IPageSite*>(service);
        hr = page->GetLocationUrl(&url);
        page->Release();
    } else if (win::SUCCEEDED(hr)) {
        // Success without a service pointer still gives no address, so it is turned into a failure
        // for the test below.
        hr = win::E_NOINTERFACE;
    }
    if (win::FAILED(hr))
        return ReportAutomationError(clsid, "Failed to get SiteUrl", hr);
    hr = VNT::CheckSiteTrust(url, UrlZone(url));
    if (win::FAILED(hr))
        return ReportAutomationError(clsid, "Untrusted Site: " + url, hr);
    return win::S_OK;
}

win::HRESULT ObjectSafety::GetInterfaceSafetyOptions(bool implements, win::DWORD* supported, win::DWORD* enabled,
                                                     const win::CLSID& clsid) const {
    if (!supported || !enabled)
        return win::E_POINTER;
    if (!implements) {
        *supported = 0;
        *enabled = 0;
        return win::E_NOINTERFACE;
    }
    *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
    *enabled = win::SUCCEEDED(CheckSiteTrust(clsid)) ? options : 0;
    return win::S_OK;
}

win::HRESULT ObjectSafety::SetInterfaceSafetyOptions(bool implements, win::DWORD mask, win::DWORD enabled,
                                                     const win::CLSID& clsid) {
    if (!implements)
        return win::E_NOINTERFACE;
    // Only the one known option can be changed; a mask with another bit is refused before the site
    // is checked.
    if (mask & ~INTERFACESAFE_FOR_UNTRUSTED_CALLER)
        return win::E_FAIL;
    const win::HRESULT trusted = CheckSiteTrust(clsid);
    if (win::FAILED(trusted))
        return trusted;
    // Bits in the mask are taken from enabled and the rest keep their value: a mask of 0 changes
    // nothing, while the flag in the mask with enabled 0 clears it.
    options = (mask & enabled) | (~mask & options);
    return win::S_OK;
}

}  // namespace VNT

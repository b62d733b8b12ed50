// The navigation rules of the program's web views, apart from any window:
// which navigations a view lets through, the visited-URL list that keeps
// other sites' addresses out of the address box, the address box's list of
// typed addresses, and the offline page.
#pragma once

#include <deque>
#include <functional>
#include <string>

namespace VNT {

constexpr std::size_t kVisitedUrlsKept = 50;
constexpr std::size_t kTypedAddressesKept = 10;
// The program's page shown when the Internet cannot be reached.
constexpr int kOfflinePageResource = 215;

// The offline page's address (a page of the program's resources).
std::string browserOfflineUrl();
// The offline page with one more line saying that the address is not
// trusted (the address shown as text): what a view shows for a page its
// filter refused, instead of an empty view.
std::string browserUntrustedPage(const std::string& url);
// Whether the address names one of the program's own resource pages.
bool isProgramResourceUrl(const std::string& url);

// The filter of every web view: a navigation naming a target frame passes;
// so does a URL that passes the trust test or is a page of the program's
// own; anything else only when the server names its site an ad syndicator.
bool navigationAllowed(const std::string& url, const std::string& targetFrame,
                       const std::function<bool(const std::string& url)>& isAdSyndicator);

// Asks the server (base URL + "/IDE/IsAdSyndicator.ashx?site=HOST") whether
// the URL's host is an ad syndicator: true only for the answer "true"; any
// failure, and any scheme but ftp, http and https, answer false.
bool isAdSyndicator(const std::string& url, const std::string& baseUrl);

// The visited-URL list of a browser view (at most 50, oldest first).
class VisitedUrls {
public:
    // A navigation that went ahead: remembered unless it is a page of the
    // product's domain.
    void navigated(const std::string& url);
    bool contains(const std::string& url) const;
    const std::deque<std::string>& urls() const { return urls_; }

private:
    std::deque<std::string> urls_;
};

// The address box's list (at most 10, newest first): an address typed
// again keeps its one entry.
class TypedAddresses {
public:
    void typed(const std::string& address);
    const std::deque<std::string>& entries() const { return entries_; }

private:
    std::deque<std::string> entries_;
};

// What a web dialog's "DialogResult" element means: OK exactly when its
// value reads as the number 1 ("1", "01", " 1.0 "); empty, 0, words and
// anything else are Cancel.
bool dialogResultIsOk(const std::string& value);

}  // namespace VNT

/*
 * Decides where a web view may go and keeps the small address lists that go with it.
 * navigationAllowed combines the local trust test, the program's own resource pages and a
 * callback; isAdSyndicator is the server query meant for that callback. The query reduces a URL to
 * its bare host first, and a failure on the way counts as a no. The two list classes are bounded
 * queues that compare addresses as exact text.
 */
#include "web/BrowserNavigation.h"

#include "core/http/Http.h"
#include "platform/web/WebView.h"
#include "web/TrustPolicy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace VNT {

namespace {

std::string browserLower(std::string text) {
    // The cast to unsigned char is required: tolower is undefined for negative values, which bytes
    // above 127 can be in a plain char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The scheme (lower case) and host (lower case) of an ftp, http or https
// URL; false for any other. A URL without a scheme is read as http.
bool browserWebHost(const std::string& url, std::string* host) {
    std::string rest = url;
    std::size_t colon = url.find("://");
    if (colon != std::string::npos) {
        const std::string scheme = browserLower(url.substr(0, colon));
        if (scheme != "http" && scheme != "https" && scheme != "ftp")
            return false;
        rest = url.substr(colon + 3);
    } else if (url.find(':') != std::string::npos && url.find(':') < url.find('.')) {
        // A colon before the first dot, or with no dot at all, marks a scheme. In "host.test:81"
        // the colon follows the dot, so it is read as a port.
        return false;  // another scheme ("about:", "javascript:")
    }
    std::size_t end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    // User information and port are cut off in turn: "u:p@Host:81/x" gives "u:p@Host:81", then
    // "Host:81", then "host". An authority with a bracket is kept whole, because colons are part
    // of an IPv6 address.
    std::size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    std::size_t port = authority.rfind(':');
    if (port != std::string::npos && authority.find(']') == std::string::npos)
        authority = authority.substr(0, port);
    if (authority.empty())
        return false;
    *host = browserLower(authority);
    return true;
}

}  // namespace

std::string browserOfflineUrl() { return web::resourcePageUrl(kOfflinePageResource); }

std::string browserUntrustedPage(const std::string& url) {
    std::string address;
    // The address comes from outside the program, so the characters with a meaning in HTML are
    // escaped before it goes into the page.
    for (char c : url) {
        switch (c) {
        case '<': address += "&lt;"; break;
        case '>': address += "&gt;"; break;
        case '&': address += "&amp;"; break;
        case '"': address += "&quot;"; break;
        default: address += c; break;
        }
    }
    const std::string line = "<p id=\"untrusted\">The address " + address + " is not trusted.</p>\n";
    std::string html;
    web::resourcePage(browserOfflineUrl(), &html);
    // The line goes before the last closing body tag, or at the end when there is none; an empty
    // resource yields the line alone.
    const std::size_t end = html.rfind("</body>");
    html.insert(end == std::string::npos ? html.size() : end, line);
    return html;
}

bool isProgramResourceUrl(const std::string& url) {
    const std::string own = web::resourcePageUrl(0);  // "res://vantor/0"
    // Dropping the final "0" leaves the common start of the resource addresses. A URL shorter than
    // that start compares unequal.
    const std::string prefix = own.substr(0, own.size() - 1);
    return url.compare(0, prefix.size(), prefix) == 0;
}

bool navigationAllowed(const std::string& url, const std::string& targetFrame,
                       const std::function<bool(const std::string&)>& adSyndicator) {
    if (!targetFrame.empty())
        return true;
    if (win::SUCCEEDED(CheckUrlTrust(url)) || isProgramResourceUrl(url))
        return true;
    // The callback runs only after both tests above have failed; with no callback the answer is
    // no.
    return adSyndicator && adSyndicator(url);
}

bool isAdSyndicator(const std::string& url, const std::string& baseUrl) {
    std::string host;
    if (!browserWebHost(url, &host) || baseUrl.empty())
        return false;
    // The host goes into the query as it is; only characters a host may
    // hold reach the server.
    if (!std::all_of(host.begin(), host.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '[' || c == ']' ||
                   c == ':';
        }))
        return false;
    try {
        Http http(baseUrl + "/IDE/IsAdSyndicator.ashx?site=" + host);
        std::string answer;
        http.get(answer);
        // The comparison is exact: "True", or "true" with a line break after it, counts as no.
        return answer == "true";
    } catch (const std::exception&) {
        return false;
    }
}

void VisitedUrls::navigated(const std::string& url) {
    if (Http::isTrustedDomain(url.c_str()))
        return;
    urls_.push_back(url);
    // The 51st entry pushes out the oldest. Repeated visits are stored again, so they take up
    // places too.
    if (urls_.size() > kVisitedUrlsKept)
        urls_.pop_front();
}

bool VisitedUrls::contains(const std::string& url) const {
    return std::find(urls_.begin(), urls_.end(), url) != urls_.end();
}

void TypedAddresses::typed(const std::string& address) {
    // A repeated address does not move to the front; it keeps its position and can still be the
    // next to drop out.
    if (std::find(entries_.begin(), entries_.end(), address) != entries_.end())
        return;
    entries_.push_front(address);
    if (entries_.size() > kTypedAddressesKept)
        entries_.pop_back();
}

bool dialogResultIsOk(const std::string& value) {
    std::size_t begin = value.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    std::size_t end = value.find_last_not_of(" \t");
    const std::string number = value.substr(begin, end - begin + 1);
    // Plain decimal only: no hexadecimal, exponents, infinities or words.
    if (!std::all_of(number.begin(), number.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-';
        }))
        return false;
    char* stop = nullptr;
    const double v = std::strtod(number.c_str(), &stop);
    // The whole text must be used up: "+1" and "01" give 1.0, while "1-" stops at the minus sign
    // and is refused.
    return stop && *stop == '\0' && v == 1.0;
}

}  // namespace VNT

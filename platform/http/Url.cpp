/*
 * Splits a URL from left to right: the scheme up to the first colon, then the authority up to the
 * first "/", "?" or "#", then path and extra information. The authority is checked for ambiguous
 * characters before user, host and port are taken from it. Nothing is percent-decoded.
 */
#include "platform/http/Url.h"

#include <algorithm>
#include <cctype>

namespace win {

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Resets the object first, so nothing of an earlier URL remains. After a false answer, parts found
// before the failing check may still be set.
bool CUrl::CrackUrl(const std::string& url) {
    *this = CUrl();
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    schemeName = lower(url.substr(0, colon));
    if (schemeName == "http")
        scheme = UrlScheme::Http, port = 80;
    else if (schemeName == "https")
        scheme = UrlScheme::Https, port = 443;
    else if (schemeName == "ftp")
        scheme = UrlScheme::Ftp, port = 21;
    else {
        // Any valid scheme name ends here with true, so "localhost:8080" counts as scheme
        // "localhost" with no host; callers have to look at the scheme too.
        scheme = UrlScheme::Other;
        return true;
    }
    std::size_t at = colon + 1;
    if (url.compare(at, 2, "//") == 0)
        at += 2;
    const std::size_t authorityEnd = url.find_first_of("/?#", at);
    std::string authority = url.substr(at, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - at);
    // Characters that HTTP stacks read differently (a backslash taken for a
    // slash, a second "@") would let the host seen here differ from the
    // host connected to: such a URL does not split.
    if (std::count(authority.begin(), authority.end(), '@') > 1)
        return false;
    for (char c : authority)
        if (c == '\\' || static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F)
            return false;
    const std::size_t userEnd = authority.rfind('@');
    if (userEnd != std::string::npos) {
        const std::string user = authority.substr(0, userEnd);
        // Splits at the first colon, so "a:b:c@host" gives user "a" and password "b:c".
        const std::size_t split = user.find(':');
        userName = user.substr(0, split);
        if (split != std::string::npos)
            password = user.substr(split + 1);
        authority.erase(0, userEnd + 1);
    }
    std::string portText;
    // An IPv6 literal holds colons itself, so the port is looked for only after the bracket:
    // "[::1]:8080" gives host "::1" and port text "8080".
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        hostName = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return false;
            portText = authority.substr(close + 2);
        }
    } else {
        const std::size_t portColon = authority.find(':');
        hostName = authority.substr(0, portColon);
        if (portColon != std::string::npos)
            portText = authority.substr(portColon + 1);
    }
    if (!portText.empty()) {
        // Five digits make at most 99999, so the value cannot overflow before the range check. An
        // empty port, as in "host:", keeps the scheme's default.
        if (portText.size() > 5)
            return false;
        int value = 0;
        for (char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
            value = value * 10 + (c - '0');
        }
        if (value > 65535)
            return false;
        port = value;
    }
    if (authorityEnd == std::string::npos) {
        urlPath = "/";
        return true;
    }
    const std::size_t extra = url.find_first_of("?#", authorityEnd);
    urlPath = url.substr(authorityEnd, extra == std::string::npos ? std::string::npos : extra - authorityEnd);
    if (urlPath.empty())
        urlPath = "/";
    if (extra != std::string::npos)
        extraInfo = url.substr(extra);
    return true;
}

}  // namespace win

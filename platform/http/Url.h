// The parts of a URL, in the shape of the URL cracker the HTTP client and
// the trust check use: scheme, host name, port, user name, password, path
// and extra information (query and fragment).
#pragma once

#include <string>

namespace win {

enum class UrlScheme { Unknown, Ftp, Http, Https, Other };

struct CUrl {
    UrlScheme scheme = UrlScheme::Unknown;
    std::string schemeName;  // as written, lower-cased
    std::string hostName;    // as written; brackets of an IPv6 literal removed
    int port = 0;            // the scheme's default when the URL names none
    std::string userName;
    std::string password;
    std::string urlPath;    // from the first "/" after the host; "/" when none
    std::string extraInfo;  // from the first "?" or "#" on

    // Splits the URL. Only ftp, http and https URLs get a host, port and
    // path; any other text keeps its scheme name (or none) and nothing else.
    // Returns false for a text without a scheme, with a bad port, or whose
    // user and host part holds a backslash, a blank, a control character,
    // a byte above 0x7E or more than one "@".
    bool CrackUrl(const std::string& url);
};

}  // namespace win

// One HTTP GET or POST, performed whole on the calling thread: the request
// body and the response are byte strings. Every request passes the URL
// trust check first, asks for gzip-compressed answers and decodes them, can
// send its body gzip-compressed, and labels large uploads with their size
// and MD5 digest. Every failure is thrown as std::runtime_error with a text
// that names the URL or the failing step; only status 200 is success.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace VNT {

class Http {
public:
    explicit Http(const char* url);
    explicit Http(const std::string& url);

    // Extra request header lines, each ending in "\r\n"; empty at first.
    std::string additionalHeaders;

    // The longest response body accepted, after decoding; a longer one fails
    // the request while it arrives instead of being held whole. The
    // platform's own bound caps it.
    std::size_t responseLimit;

    // Performs a GET and appends the response body to the string. A failed
    // first attempt is tried once more, starting from the string as it was
    // given.
    void get(std::string& response);
    // POSTs the stream's bytes from its read position to its end, gzip
    // compressed when asked, and appends the response body. No retry.
    void post(std::istream& body, bool gzipUpload, std::string& response);

    // The back end: 0 the WinINet flavour (application start sets it),
    // 1 the WinHTTP flavour, -1 (at load) none: get and post then do
    // nothing. The two send the same request; they differ only in the
    // content headers of large uploads.
    static void setBackend(int backend);

    // The trust check: URLs of the product's own domain (the domain itself
    // or a subdomain of it) or of the web service the user set, "about:blank",
    // script URLs and the browser's and the program's own resource pages. A
    // registry value "SkipTrustCheck" (per user, or else per machine) turns
    // the check off; it is read once.
    static bool isTrusted(const char* url);
    // An ftp, http or https URL on the product's domain, or on the host and
    // port of the trusted base URL.
    static bool isTrustedDomain(const char* url);
    // The base URL of the web service the user set (command line or
    // settings): its host and port (the scheme's default when it names
    // none) are trusted like the product's domain, that port only. An empty
    // text, or one that is no ftp, http or https URL, trusts nothing more.
    static void setTrustedBaseUrl(const std::string& url);
    static bool isScriptUrl(const char* url);
    static bool readSkipTrustCheck();

    // The product's own web domain.
    static const char trustedDomain[];

private:
    void request(bool isPost, std::istream& body, bool gzipUpload, const std::string* headers, std::string& response);

    std::string url;
};

}  // namespace VNT

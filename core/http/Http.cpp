/*
 * Performs web requests for one URL and decides which addresses may be contacted or shown at all.
 * A GET or POST runs through one shared routine that checks trust, splits the URL, sends the body,
 * unpacks the answer into the caller's string and turns any status but 200 into an exception. The
 * trust check combines a registry switch, a built-in domain, one configurable service and a few
 * local page forms. The chosen backend and the configured service are shared by the whole process;
 * a backend of 0 or 1 must be set before requests do anything.
 */
#include "core/http/Http.h"

#include "core/content/MD5Hasher.h"
#include "platform/http/InternetRequest.h"
#include "platform/http/Url.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <istream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace VNT {

namespace io = boost::iostreams;

const char Http::trustedDomain[] = "vantor.com";

namespace {

// Until setBackend stores 0 or 1, get and post return without an error and leave the response
// untouched.
std::atomic<int> backend{-1};

std::string format(const char* pattern, const std::string& a) {
    std::string text(pattern);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, a);
    return text;
}

// The prefix appears only for errors of the gzip format itself; a plain zlib error is reported
// without it.
std::string gzipErrorText(const char* prefix, const io::gzip_error& error, const std::string& url) {
    char buffer[128];
    if (error.error() == io::gzip::zlib_error)
        std::snprintf(buffer, sizeof buffer, "ZLib error %d, ", error.zlib_error_code());
    else
        std::snprintf(buffer, sizeof buffer, "%sGZip error %d, ZLib error %d, ", prefix, error.error(),
                      error.zlib_error_code());
    return std::string(buffer) + "\"" + url + "\"";
}

// Reads the response body of a request, for the decompressor chain.
class RequestSource {
public:
    typedef char char_type;
    typedef io::source_tag category;
    explicit RequestSource(win::InternetRequest& request) : request(&request) {}
    // Boost.Iostreams expects -1 at the end of a source, so a read of zero bytes is translated to
    // that.
    std::streamsize read(char* s, std::streamsize n) {
        const std::size_t got = request->read(s, static_cast<std::size_t>(n));
        return got == 0 ? -1 : static_cast<std::streamsize>(got);
    }

private:
    // A pointer, because the chain stores its own copy of this source; the request must outlive
    // the chain.
    win::InternetRequest* request;
};

// Appends to the response, refusing to grow it by more than the largest
// response the platform accepts, so a small compressed answer cannot
// inflate without bound.
class BoundedSink {
public:
    typedef char char_type;
    typedef io::sink_tag category;
    BoundedSink(std::string& target, const std::string& url, std::size_t limit)
        : target(&target), url(&url), left(std::min(limit, win::InternetRequest::maximumResponseBytes)) {}
    // The check precedes the append, so a refused block adds nothing. With 10 bytes left, a write
    // of 4 leaves 6 and a following write of 7 throws. What the response held before the request
    // does not count.
    std::streamsize write(const char* s, std::streamsize n) {
        if (static_cast<std::size_t>(n) > left)
            throw std::runtime_error("The response of \"" + *url + "\" is too large");
        target->append(s, static_cast<std::size_t>(n));
        left -= static_cast<std::size_t>(n);
        return n;
    }

private:
    std::string* target;
    const std::string* url;
    std::size_t left;
};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

Http::Http(const char* url) : responseLimit(win::InternetRequest::maximumResponseBytes), url(url ? url : "") {}
Http::Http(const std::string& url) : responseLimit(win::InternetRequest::maximumResponseBytes), url(url) {}

void Http::setBackend(int value) { backend = value; }

// Appends the body to the response. Any standard exception from the first attempt, including a
// refused address or a status other than 200, leads to exactly one more attempt; an exception from
// that one reaches the caller.
void Http::get(std::string& response) {
    const int selected = backend;
    if (selected != 0 && selected != 1)
        return;
    const std::size_t given = response.size();
    std::istringstream empty;
    const std::string* headers = additionalHeaders.empty() ? nullptr : &additionalHeaders;
    try {
        request(false, empty, false, headers, response);
    } catch (const std::exception&) {
        // The second attempt starts its body afresh.
        response.resize(given);
        request(false, empty, false, headers, response);
    }
}

// Unlike get, this makes a single attempt, as the body stream is consumed while sending. After an
// exception the response may already hold part or all of an error page.
void Http::post(std::istream& body, bool gzipUpload, std::string& response) {
    const int selected = backend;
    if (selected != 0 && selected != 1)
        return;
    request(true, body, gzipUpload, additionalHeaders.empty() ? nullptr : &additionalHeaders, response);
}

// The shared path of get and post. The address checks run before the request object is made, so a
// refused URL fails without one. The response is appended to, not cleared.
void Http::request(bool isPost, std::istream& body, bool gzipUpload, const std::string* headers,
                   std::string& response) {
    if (url.empty())
        throw std::runtime_error("empty url");
    if (!isTrusted(url.c_str()))
        throw std::runtime_error(format("trust check failed for %s", url));
    win::CUrl parts;
    const bool split = parts.CrackUrl(url);
    if (parts.hostName.empty())
        throw std::runtime_error(format("'%s' is missing a hostName", url));
    // The trust check also accepts ftp, script and local page addresses, none of which can be
    // fetched here, so the scheme is tested separately.
    if (!split || (parts.scheme != win::UrlScheme::Http && parts.scheme != win::UrlScheme::Https))
        throw std::runtime_error(format("HttpOpenRequest failed for %s", url));

    const bool winInet = backend == 0;
    win::InternetRequest request(winInet ? "Vantor/WinInet" : "Vantor/WinHttp", isPost ? "POST" : "GET", url);
    request.setResponseLimit(responseLimit);
    if (headers)
        request.addHeaders(*headers);
    request.addHeaders("Accept-Encoding: gzip\r\n");

    std::string sent;
    if (isPost) {
        try {
            // The chain lives only inside this block. The copy closes it at the end, which flushes
            // the compressor and writes the gzip trailer, so the sent bytes are complete before
            // they are measured and hashed below.
            io::filtering_ostream chain;
            if (gzipUpload) {
                request.addHeaders("Content-Encoding: gzip\r\n");
                io::gzip_params params(io::gzip::default_compression, io::gzip::deflated, 15, 8,
                                       io::gzip::default_strategy);
                chain.push(io::gzip_compressor(params, 4096));
            }
            chain.push(io::back_inserter(sent));
            io::copy(body, chain, 4096);
        } catch (const io::gzip_error& error) {
            throw std::runtime_error(gzipErrorText("Upload ", error, url));
        }
        // Size and hash describe the bytes as sent, that is after compression when it was asked
        // for. A body of exactly 10000 bytes gets none of these headers.
        if (sent.size() > 10000) {
            std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
            hasher->addData(sent);
            char line[128];
            std::snprintf(line, sizeof line, "Vantor-Content-Size: %d\r\n", static_cast<int>(sent.size()));
            request.addHeaders(line);
            if (winInet) {
                // The byte is printed as a signed number: 0x1f gives 31 and 0xff gives -1.
                std::snprintf(line, sizeof line, "Vantor-Content-First: %d\r\n",
                              static_cast<int>(static_cast<signed char>(sent.front())));
                request.addHeaders(line);
                std::snprintf(line, sizeof line, "Vantor-Content-Last: %d\r\n",
                              static_cast<int>(static_cast<signed char>(sent.back())));
                request.addHeaders(line);
            }
            request.addHeaders("Vantor-Content-Hash: " + hasher->digest() + "\r\n");
        }
    }

    if (!request.send(sent))
        throw std::runtime_error(url + ": " + (isPost ? "HttpSendRequestEx failed" : "HttpSendRequest failed") + ", " +
                                 request.errorText());

    std::string encoding;
    try {
        io::filtering_istream chain;
        // Filters must be pushed before the source that ends the chain. Without this exact
        // encoding value the body is copied as it came.
        if (request.queryHeader("Content-Encoding", encoding) && encoding == "gzip")
            chain.push(io::gzip_decompressor(15, 4096));
        chain.push(RequestSource(request));
        // The limit here applies to unpacked bytes, since the sink sits behind the decompressor.
        io::copy(chain, BoundedSink(response, url, responseLimit), 4096);
    } catch (const io::gzip_error& error) {
        throw std::runtime_error(gzipErrorText("", error, url));
    }

    // The status is examined after the body was copied, so the text of an error answer is already
    // in the response when this throws.
    const int status = request.statusCode();
    if (status == 200)
        return;
    if (!request.statusText().empty())
        throw std::runtime_error(request.statusText());
    char text[32];
    std::snprintf(text, sizeof text, "statusCode = %d", status);
    throw std::runtime_error(text);
}

// The trust check.

bool Http::readSkipTrustCheck() {
    win::HKEY key = nullptr;
    win::DWORD value = 0;
    win::DWORD size = sizeof value;
    // The machine-wide key is consulted only when the user's key cannot be opened; a user key
    // without the value does not fall through to it. The value starts at zero, which means the
    // check stays on.
    if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, "Software\\VANTOR Corporation\\Vantor", 0, win::KEY_READ, &key) ==
        win::ERROR_SUCCESS) {
        win::RegQueryValueEx(key, "SkipTrustCheck", nullptr, nullptr, reinterpret_cast<win::BYTE*>(&value), &size);
        win::RegCloseKey(key);
    } else if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, "Software\\Vantor", 0, win::KEY_READ, &key) ==
               win::ERROR_SUCCESS) {
        win::RegQueryValueEx(key, "SkipTrustCheck", nullptr, nullptr, reinterpret_cast<win::BYTE*>(&value), &size);
        win::RegCloseKey(key);
    }
    return value != 0;
}

namespace {

// The lower-cased host of an ftp, http or https URL, and its port; false
// for any other text.
bool webHostAndPort(const std::string& url, std::string& host, int& port) {
    win::CUrl parts;
    if (!parts.CrackUrl(url))
        return false;
    if (parts.scheme != win::UrlScheme::Ftp && parts.scheme != win::UrlScheme::Http &&
        parts.scheme != win::UrlScheme::Https)
        return false;
    host = parts.hostName;
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    port = parts.port;
    return !host.empty();
}

// Host and port belong together, so both are read and written under the mutex.
struct TrustedService {
    std::mutex mutex;
    std::string host;  // empty: none
    int port = 0;
};

TrustedService& trustedService() {
    static TrustedService service;
    return service;
}

}  // namespace

// Replaces the previous service. A text that is not a web URL with a host clears it, leaving only
// the built-in domain.
void Http::setTrustedBaseUrl(const std::string& url) {
    std::string host;
    int port = 0;
    if (!webHostAndPort(url, host, port))
        host.clear();
    TrustedService& service = trustedService();
    std::lock_guard<std::mutex> lock(service.mutex);
    service.host = host;
    service.port = port;
}

bool Http::isTrustedDomain(const char* url) {
    std::string host;
    int port = 0;
    if (!webHostAndPort(url, host, port))
        return false;
    {
        // The service must match in host and port; the built-in domain below is matched by host
        // alone, whatever the port.
        TrustedService& service = trustedService();
        std::lock_guard<std::mutex> lock(service.mutex);
        if (!service.host.empty() && host == service.host && port == service.port)
            return true;
    }
    // The domain itself, or a name below it at a dot boundary: a host that
    // merely ends in the same letters ("evilvantor.com") is someone else's.
    const std::string domain = trustedDomain;
    if (host == domain)
        return true;
    return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

// The prefixes are compared case-sensitively and must stand at the very start of the text.
bool Http::isScriptUrl(const char* url) {
    win::CUrl parts;
    parts.CrackUrl(url);
    if (parts.scheme == win::UrlScheme::Ftp || parts.scheme == win::UrlScheme::Http ||
        parts.scheme == win::UrlScheme::Https)
        return false;
    const std::string text = url;
    return startsWith(text, "javascript:") || startsWith(text, "jscript:");
}

// The url must not be null, as it is turned into a std::string. The registry switch is read once
// per process, so a changed value takes effect only after a restart.
bool Http::isTrusted(const char* url) {
    static std::once_flag once;
    static bool skip = false;
    std::call_once(once, [] { skip = readSkipTrustCheck(); });
    if (skip)
        return true;
    const std::string text = url;
    if (text == "about:blank")
        return true;
    if (isTrustedDomain(url) || isScriptUrl(url))
        return true;
    win::CUrl parts;
    parts.CrackUrl(text);
    // Web addresses are settled here: one that failed the domain test cannot reach the page
    // comparisons below.
    if (parts.scheme == win::UrlScheme::Ftp || parts.scheme == win::UrlScheme::Http ||
        parts.scheme == win::UrlScheme::Https)
        return false;
    std::string page = text;
    for (std::size_t at = page.find("%20"); at != std::string::npos; at = page.find("%20", at + 1))
        page.replace(at, 3, " ");
    if (startsWith(page, "res://")) {
        if (startsWith(page, "res://mshtml.dll") || startsWith(page, "res://ieframe.dll") ||
            startsWith(page, "res://shdoclc.dll"))
            return true;
    }
    std::string module;
    // Pages embedded in the running program's own module are accepted; when its path cannot be
    // obtained the answer is no.
    if (win::GetModuleFileName(module) && startsWith(page, "res://" + module))
        return true;
    return false;
}

}  // namespace VNT

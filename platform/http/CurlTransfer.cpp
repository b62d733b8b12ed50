// The HTTP library's side of InternetRequest, built as a module of its own
// (platform/http/HttpTransfer.h).
#include "platform/http/HttpTransfer.h"

#include <curl/curl.h>

#include <mutex>

namespace win {

namespace {

void* openTransfer() {
    // The library's global set-up has to be complete before a handle is made, and requests may
    // start on several threads at once; call_once makes the others wait for the first.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return curl_easy_init();
}

void closeTransfer(void* handle) { curl_easy_cleanup(static_cast<CURL*>(handle)); }

// The callbacks of the library, forwarded to the request's.
struct Forward {
    const HttpTransferRequest* request;

    // The piece's length is size * count bytes. The request's answer goes back unchanged, so a
    // count other than that length, such as 0, makes curl_easy_perform fail.
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        const HttpTransferRequest& r = *static_cast<Forward*>(user)->request;
        return r.onHeader(data, size * count, r.user);
    }
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        const HttpTransferRequest& r = *static_cast<Forward*>(user)->request;
        return r.onBody(data, size * count, r.user);
    }
};

bool performTransfer(void* handle, const HttpTransferRequest& r, int* status, std::string* error) {
    CURL* c = static_cast<CURL*>(handle);
    curl_slist* headers = nullptr;
    for (const std::string& line : *r.headers)
        headers = curl_slist_append(headers, line.c_str());
    Forward forward{&r};
    // Starts empty so that a failure for which the library writes no text can be told apart; the
    // general text of the result code is used then.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, r.url->c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps the library from using signals for its time-outs, which would be unsafe in a program
    // with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, r.connectSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, r.transferSeconds);
    curl_easy_setopt(c, CURLOPT_USERAGENT, r.agent->c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Forward::onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &forward);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Forward::onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &forward);
    if (*r.verb == "POST") {
        // The whole body goes at once; no waiting for "100 Continue".
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // The explicit size lets the body hold zero bytes. The library does not copy the body
        // given by CURLOPT_POSTFIELDS, so the caller's string must stay unchanged until the
        // transfer ends.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body->size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.body->data());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    const CURLcode result = curl_easy_perform(c);
    // The handle forgets what points into this call's frame.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    // Freed only after the handle has let go of the list, and on the failure path too.
    curl_slist_free_all(headers);
    if (result != CURLE_OK) {
        *error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        return false;
    }
    // An HTTP error status is still a completed transfer: a 404 answer returns true with 404 in
    // *status.
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    *status = static_cast<int>(code);
    return true;
}

constexpr HttpTransferModule kCurlTransfer = {&openTransfer, &closeTransfer, &performTransfer};

}  // namespace

}  // namespace win

// C linkage keeps the name unmangled, so it must stay equal to kHttpTransferModuleEntry, by which
// the loader looks it up.
extern "C" __attribute__((visibility("default"))) const win::HttpTransferModule* vantorHttpModule() {
    return &win::kCurlTransfer;
}

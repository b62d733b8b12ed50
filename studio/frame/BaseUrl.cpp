#include "studio/frame/BaseUrl.h"

#include "core/http/Http.h"

#include <mutex>

namespace VNT {

namespace {

std::mutex& urlMutex() {
    static std::mutex m;
    return m;
}

std::string& urlText() {
    static std::string text;
    return text;
}

}  // namespace

std::string baseUrl() {
    std::lock_guard<std::mutex> lock(urlMutex());
    return urlText();
}

void setBaseUrl(const std::string& url) {
    std::lock_guard<std::mutex> lock(urlMutex());
    urlText() = url;
    // The user's own web service is trusted as the product's domain is.
    Http::setTrustedBaseUrl(url);
}

}  // namespace VNT

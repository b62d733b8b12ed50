#include "platform/http/InternetRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace win {

namespace {

// A header block beyond this size ends the transfer (a body beyond
// InternetRequest::maximumResponseBytes does too).
constexpr std::size_t maximumHeaderBytes = 1u << 20;

std::atomic<long> connectTimeout{30};
std::atomic<long> transferTimeout{300};

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

struct InternetRequest::State {
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    std::string verb;
    std::string url;
    std::string agent;
    int status = 0;
    std::string statusText;
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    std::string body;
    std::size_t bodyLimit = maximumResponseBytes;
    std::size_t readPosition = 0;
    std::string error;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;
    std::size_t headerBytes = 0;

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        State* s = static_cast<State*>(user);
        s->headerBytes += size * count;
        if (s->headerBytes > maximumHeaderBytes) {
            s->tooLarge = true;
            return 0;
        }
        const std::string line(data, size * count);
        if (line.compare(0, 5, "HTTP/") == 0) {
            // A new status line: an interim answer's headers are forgotten.
            s->responseHeaders.clear();
            s->statusText.clear();
            const std::size_t codeStart = line.find(' ');
            if (codeStart != std::string::npos) {
                const std::size_t reasonStart = line.find(' ', codeStart + 1);
                if (reasonStart != std::string::npos)
                    s->statusText = trim(line.substr(reasonStart + 1));
            }
        } else {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos)
                s->responseHeaders.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
        return size * count;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        State* s = static_cast<State*>(user);
        if (size * count > s->bodyLimit - s->body.size()) {
            s->tooLarge = true;
            return 0;  // ends the transfer with a write error
        }
        s->body.append(data, size * count);
        return size * count;
    }
};

InternetRequest::InternetRequest(const std::string& agent, const std::string& verb, const std::string& url)
    : state(new State) {
    initialiseOnce();
    state->agent = agent;
    state->verb = verb;
    state->url = url;
    state->curl = curl_easy_init();
}

InternetRequest::~InternetRequest() {
    if (state->headers)
        curl_slist_free_all(state->headers);
    if (state->curl)
        curl_easy_cleanup(state->curl);
}

void InternetRequest::setResponseLimit(std::size_t bytes) {
    state->bodyLimit = bytes < maximumResponseBytes ? bytes : maximumResponseBytes;
}

void InternetRequest::addHeaders(const std::string& lines) {
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find("\r\n", start);
        if (end == std::string::npos)
            end = lines.size();
        const std::string line = lines.substr(start, end - start);
        if (!line.empty())
            state->headers = curl_slist_append(state->headers, line.c_str());
        start = end + 2;
    }
}

bool InternetRequest::send(const std::string& body) {
    State& s = *state;
    if (!s.curl) {
        s.error = "the request could not be made";
        return false;
    }
    s.body.clear();
    s.readPosition = 0;
    s.responseHeaders.clear();
    s.statusText.clear();
    s.status = 0;
    s.tooLarge = false;
    s.headerBytes = 0;
    CURL* c = s.curl;
    curl_easy_setopt(c, CURLOPT_URL, s.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connectTimeout.load());
    curl_easy_setopt(c, CURLOPT_TIMEOUT, transferTimeout.load());
    curl_easy_setopt(c, CURLOPT_USERAGENT, s.agent.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, s.errorBuffer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &State::onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &State::onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &s);
    if (s.verb == "POST") {
        // The whole body goes at once; no waiting for "100 Continue".
        s.headers = curl_slist_append(s.headers, "Expect:");
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, s.headers);
    s.errorBuffer[0] = '\0';
    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        if (s.tooLarge)
            s.error = "the response is larger than " + std::to_string(s.bodyLimit) + " bytes";
        else
            s.error = s.errorBuffer[0] ? s.errorBuffer : curl_easy_strerror(result);
        return false;
    }
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    s.status = static_cast<int>(code);
    return true;
}

int InternetRequest::statusCode() const { return state->status; }

const std::string& InternetRequest::statusText() const { return state->statusText; }

bool InternetRequest::queryHeader(const std::string& name, std::string& value) const {
    for (const auto& header : state->responseHeaders)
        if (equalNoCase(header.first, name)) {
            value = header.second;
            return true;
        }
    return false;
}

std::size_t InternetRequest::read(char* buffer, std::size_t size) {
    const std::size_t n = std::min(size, state->body.size() - state->readPosition);
    std::memcpy(buffer, state->body.data() + state->readPosition, n);
    state->readPosition += n;
    return n;
}

const std::string& InternetRequest::errorText() const { return state->error; }

void InternetRequest::setTimeouts(long connectSeconds, long transferSeconds) {
    connectTimeout = connectSeconds;
    transferTimeout = transferSeconds;
}

}  // namespace win

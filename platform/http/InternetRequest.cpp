/*
 * Carries out HTTP requests through a transfer table that comes from a module loaded on first use.
 * The constructor obtains the table and a handle, send hands pointers into the request's state to
 * the module, and the module calls back with header lines and body pieces, which are gathered in
 * that state. Status, headers and body are then answered from memory. A failure to load or open is
 * kept and reported by send, so construction itself gives no sign of it.
 */
#include "platform/http/InternetRequest.h"

#include "platform/http/HttpTransfer.h"
#include "platform/win/ProgramModule.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace win {

namespace {

// A header block beyond this size ends the transfer (a body beyond
// InternetRequest::maximumResponseBytes does too).
constexpr std::size_t maximumHeaderBytes = 1u << 20;

// Shared by all requests and read at each send; atomic because a thread may set them while another
// one sends.
std::atomic<long> connectTimeout{30};
std::atomic<long> transferTimeout{300};

// The HTTP library's module, loaded by the first request; null when it
// cannot be loaded, with the reason in *why.
const HttpTransferModule* transferModule(const std::string** why) {
    // Both statics are initialised once, even with several threads calling. The text comes first
    // because loading the module writes to it. A failed load is remembered and not tried again.
    static std::string error;
    static const HttpTransferModule* module = loadHttpTransferModule("http", &error);
    *why = &error;
    return module;
}

bool equalNoCase(const std::string& a, const std::string& b) {
    // The sizes are compared first, since std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone gives an empty string; without this test the substr below would start
    // at npos and throw.
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

// Tells two failures apart: the entry point was not found, with the loader's reason, or it was
// found but answered null. *error is written only on failure.
const HttpTransferModule* loadHttpTransferModule(const std::string& name, std::string* error) {
    std::string why;
    auto entry = reinterpret_cast<HttpTransferModuleEntry>(programModuleEntry(name, kHttpTransferModuleEntry, &why));
    const HttpTransferModule* module = entry ? entry() : nullptr;
    if (!module)
        *error = "the HTTP library could not be loaded: " + (entry ? "its module gave no transfer" : why);
    return module;
}

struct InternetRequest::State {
    const HttpTransferModule* module = nullptr;
    void* transfer = nullptr;
    std::string unavailable;  // why no transfer could be made
    std::vector<std::string> headers;
    std::string verb;
    std::string url;
    std::string agent;
    int status = 0;
    std::string statusText;
    // Kept in order of arrival, repeated names included; queryHeader answers with the first match.
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    std::string body;
    std::size_t bodyLimit = maximumResponseBytes;
    std::size_t readPosition = 0;
    std::string error;
    // Set by a callback before it refuses data, so that send can name the size as the reason
    // instead of the library's write error.
    bool tooLarge = false;
    std::size_t headerBytes = 0;

    static std::size_t onHeader(const char* data, std::size_t size, void* user) {
        State* s = static_cast<State*>(user);
        s->headerBytes += size;
        // The count runs on over interim answers too, since only send sets it back to zero.
        if (s->headerBytes > maximumHeaderBytes) {
            s->tooLarge = true;
            return 0;
        }
        const std::string line(data, size);
        if (line.compare(0, 5, "HTTP/") == 0) {
            // A new status line: an interim answer's headers are forgotten.
            s->responseHeaders.clear();
            s->statusText.clear();
            // For "HTTP/1.1 404 Not Found" the spaces are found at 8 and 12, and the text from 13
            // on is the reason. A line without a second space leaves the reason empty.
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
        return size;
    }

    static std::size_t onBody(const char* data, std::size_t size, void* user) {
        State* s = static_cast<State*>(user);
        // Compares with the room left, which cannot wrap because the body never grows past the
        // limit. With a limit of 10 and 8 bytes held, a piece of 3 is refused whole.
        if (size > s->bodyLimit - s->body.size()) {
            s->tooLarge = true;
            return 0;  // ends the transfer with a write error
        }
        s->body.append(data, size);
        return size;
    }
};

InternetRequest::InternetRequest(const std::string& agent, const std::string& verb, const std::string& url)
    : state(new State) {
    state->agent = agent;
    state->verb = verb;
    state->url = url;
    const std::string* why = nullptr;
    state->module = transferModule(&why);
    if (!state->module)
        state->unavailable = *why;
    else if (!(state->transfer = state->module->open()))
        state->unavailable = "the request could not be made";
}

InternetRequest::~InternetRequest() {
    if (state->transfer)
        state->module->close(state->transfer);
}

void InternetRequest::setResponseLimit(std::size_t bytes) {
    state->bodyLimit = bytes < maximumResponseBytes ? bytes : maximumResponseBytes;
}

// Splits at each "\r\n" and drops empty lines; the last line may lack its ending. For "A: 1\r\nB:
// 2" the lines start at 0 and 6, and the next start, 12, lies past the end and stops the loop.
void InternetRequest::addHeaders(const std::string& lines) {
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find("\r\n", start);
        if (end == std::string::npos)
            end = lines.size();
        const std::string line = lines.substr(start, end - start);
        if (!line.empty())
            state->headers.push_back(line);
        start = end + 2;
    }
}

bool InternetRequest::send(const std::string& body) {
    State& s = *state;
    if (!s.transfer) {
        s.error = s.unavailable;
        return false;
    }
    // Clears what an earlier send left, as the callbacks append to these fields and count on from
    // them. The added header lines stay for the next send.
    s.body.clear();
    s.readPosition = 0;
    s.responseHeaders.clear();
    s.statusText.clear();
    s.status = 0;
    s.tooLarge = false;
    s.headerBytes = 0;
    HttpTransferRequest request;
    request.agent = &s.agent;
    request.verb = &s.verb;
    request.url = &s.url;
    request.headers = &s.headers;
    request.body = &body;
    request.connectSeconds = connectTimeout.load();
    request.transferSeconds = transferTimeout.load();
    request.onHeader = &State::onHeader;
    request.onBody = &State::onBody;
    request.user = &s;
    std::string why;
    // Blocks until the transfer ends; the request's pointers to this state and to the caller's
    // body need to hold only that long.
    if (!s.module->perform(s.transfer, request, &s.status, &why)) {
        s.status = 0;
        if (s.tooLarge)
            s.error = "the response is larger than " + std::to_string(s.bodyLimit) + " bytes";
        else
            s.error = why;
        return false;
    }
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
    // Repeated calls walk through the body: with 10 bytes held and a size of 4 they answer 4, 4, 2
    // and then 0. The position never passes the body's end, so the subtraction cannot wrap.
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

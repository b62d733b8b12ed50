// One HTTP request in the shape the HTTP client's back ends expect of the
// platform: open a request with a verb and a URL, add header lines, send
// it with its whole body, then ask for the status code, the status text
// (the reason phrase), a response header, and read the response body.
//
// Redirects are never followed (a 3xx answer is the final status), and
// every request has a connect time-out and a transfer time-out, so a
// silent server never holds the calling thread for ever. Only http and
// https are spoken; https verifies the server's certificate.
//
// The HTTP library is loaded by the first request made (a program that
// makes none maps none of it); when it cannot be loaded, every send fails
// with "the HTTP library could not be loaded: REASON".
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace win {

class InternetRequest {
public:
    // The agent text is sent as "User-Agent".
    InternetRequest(const std::string& agent, const std::string& verb, const std::string& url);
    ~InternetRequest();

    // Adds header lines, each ending in "\r\n".
    void addHeaders(const std::string& lines);

    // Sends the request with the body (for a POST; ignored otherwise) and
    // reads the whole response. False when no response arrived; the reason
    // is then errorText().
    bool send(const std::string& body = std::string());

    int statusCode() const;
    // The reason phrase of the final status line ("Not Found"); empty when
    // the server sent none.
    const std::string& statusText() const;
    // The value of the final response's header of that name (the name
    // compared without regard to case), without surrounding blanks.
    bool queryHeader(const std::string& name, std::string& value) const;

    // Reads up to size bytes of the response body; 0 at its end.
    std::size_t read(char* buffer, std::size_t size);

    const std::string& errorText() const;

    // The time-outs of requests opened from now on, in seconds. The
    // defaults are 30 seconds to connect and 300 seconds for the whole
    // transfer.
    static void setTimeouts(long connectSeconds, long transferSeconds);

    // A longer response body, or more than 1 MiB of response headers, fails
    // the request instead of filling memory.
    static constexpr std::size_t maximumResponseBytes = 256u << 20;

    // A smaller bound on this request's response body (at most the one
    // above); a longer body fails the request while it arrives.
    void setResponseLimit(std::size_t bytes);

    InternetRequest(const InternetRequest&) = delete;
    InternetRequest& operator=(const InternetRequest&) = delete;

    struct State;

private:
    std::unique_ptr<State> state;
};

}  // namespace win

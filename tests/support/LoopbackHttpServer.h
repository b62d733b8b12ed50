// A small HTTP/1.1 server for tests, listening on 127.0.0.1 on a port the
// system chooses. Each connection carries one request; the handler answers
// it, and every request is recorded as the server saw it. Connections are
// served side by side, as a web server does: a browser opens connections
// ahead of its requests and may leave one unused, and a server serving
// one at a time would leave the real request waiting behind it. A
// connection that has sent nothing is kept until the server stops; one
// that stops within a request is given two seconds more.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

struct HttpRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string raw;  // the first bytes received, also when they were no HTTP

    // The value of the first header of that name (any case), or "".
    std::string header(const std::string& name) const {
        for (const auto& h : headers)
            if (lower(h.first) == lower(name))
                return h.second;
        return std::string();
    }
    bool hasHeader(const std::string& name) const {
        for (const auto& h : headers)
            if (lower(h.first) == lower(name))
                return true;
        return false;
    }
    static std::string lower(std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
};

struct HttpResponse {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Announce this many body bytes but send only `body`, then close.
    std::size_t announcedLength = 0;
    // Wait this long before answering (the server checks for its stop).
    int delayMilliseconds = 0;
    // Close the connection without any answer.
    bool noAnswer = false;
};

class LoopbackHttpServer {
public:
    typedef std::function<HttpResponse(const HttpRequest&, int index)> Handler;

    explicit LoopbackHttpServer(Handler handler) : handler(std::move(handler)) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0)
            throw std::runtime_error("the test server cannot listen");
        socklen_t size = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { serve(); });
    }

    ~LoopbackHttpServer() {
        stopping = true;
        thread.join();
        for (std::thread& each : connections)
            each.join();
        ::close(listener);
    }

    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    std::vector<HttpRequest> requests() const {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    std::size_t requestCount() const {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    }

    int port = 0;

private:
    // The connections open at once, at most: more wait to be accepted.
    static constexpr int kMaxConnections = 32;

    void serve() {
        while (!stopping) {
            if (live >= kMaxConnections) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int connection = ::accept(listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            ++live;
            connections.emplace_back([this, connection] {
                answer(connection);
                ::close(connection);
                --live;
            });
        }
    }

    // Reads what came until the peer closes or the server stops; a peer
    // that has sent part of a request gets two seconds for more, one that
    // has sent nothing waits.
    bool readMore(int connection, std::string& data) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (;;) {
            if (stopping || (!data.empty() && std::chrono::steady_clock::now() >= until))
                return false;
            pollfd p{connection, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0)
                break;
        }
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    void answer(int connection) {
        std::string data;
        std::size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
            if (!readMore(connection, data) || data.size() > (1u << 20))
                break;
        // A connection that carried nothing (a browser's spare one) is no request.
        if (data.empty())
            return;
        HttpRequest request;
        request.raw = data.substr(0, 64);
        int index = 0;
        if (headerEnd != std::string::npos) {
            std::size_t lineEnd = data.find("\r\n");
            const std::string first = data.substr(0, lineEnd);
            const std::size_t space = first.find(' ');
            request.method = first.substr(0, space);
            request.target = first.substr(space + 1, first.rfind(' ') - space - 1);
            std::size_t at = lineEnd + 2;
            while (at < headerEnd) {
                std::size_t end = data.find("\r\n", at);
                const std::string line = data.substr(at, end - at);
                const std::size_t colon = line.find(':');
                if (colon != std::string::npos) {
                    std::string value = line.substr(colon + 1);
                    value.erase(0, value.find_first_not_of(' '));
                    request.headers.emplace_back(line.substr(0, colon), value);
                }
                at = end + 2;
            }
            const std::size_t length = static_cast<std::size_t>(std::atol(request.header("Content-Length").c_str()));
            request.body = data.substr(headerEnd + 4);
            while (request.body.size() < length && readMore(connection, data))
                request.body = data.substr(headerEnd + 4);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            index = static_cast<int>(seen.size());
            seen.push_back(request);
        }
        if (headerEnd == std::string::npos)
            return;
        HttpResponse response;
        {
            // The handler runs for one request at a time, as the tests write it.
            std::lock_guard<std::mutex> lock(handlerMutex);
            response = handler(request, index);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(response.delayMilliseconds);
        while (!stopping && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (response.noAnswer || stopping)
            return;
        std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
        for (const auto& h : response.headers)
            text += h.first + ": " + h.second + "\r\n";
        text += "Content-Length: " + std::to_string(std::max(response.announcedLength, response.body.size())) + "\r\n";
        text += "Connection: close\r\n\r\n";
        text += response.body;
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
    }

    Handler handler;
    int listener = -1;
    std::atomic<bool> stopping{false};
    std::atomic<int> live{0};
    std::vector<std::thread> connections;  // the accepting thread's alone
    mutable std::mutex mutex;
    std::mutex handlerMutex;
    std::vector<HttpRequest> seen;
    std::thread thread;
};

// Gzip compression and decompression of whole strings, for bodies the
// tests serve and check.
std::string gzipText(const std::string& text);
std::string gunzipText(const std::string& data);

// Trusts every address in this process (the registry's "SkipTrustCheck",
// read on the first trust check) and selects the HTTP back end, so that
// requests may go to the loopback server.
void trustLoopback();

}  // namespace testing_support

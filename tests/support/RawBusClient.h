// A client of the session bus that writes its messages byte by byte, as a
// hostile one would: it sends what no bus library of the tests would build
// (an argument nested past what GLib reads), through the real bus daemon.
// Little-endian messages; EXTERNAL authentication as the process's user.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

// Speaks the D-Bus wire protocol over a plain Unix socket, so that a test decides the bytes of a
// call's body itself. Construction connects, authenticates and says Hello, and a failure in any of
// these leaves the object unconnected. After that, call() puts a header before a body the caller
// has marshalled, sends both and reads whole messages until one answers its serial. Received bytes
// gather in a buffer that outlives a single call, since messages may arrive split or joined.
// Nothing here locks, so one thread at a time may use a client.
class RawBusClient {
public:
    // What came back for a call.
    enum class Answer { Reply, Error, Disconnected, Nothing };

    // Connects to the session bus and says Hello; connected() tells whether
    // it worked.
    RawBusClient() : RawBusClient(std::getenv("DBUS_SESSION_BUS_ADDRESS")) {}

    // The same on the bus at `address` (null: none).
    explicit RawBusClient(const char* address) {
        if (!address || !open(address))
            return;
        // The protocol wants a single nul byte ahead of the first authentication command.
        std::string hello(1, '\0');
        hello += "AUTH EXTERNAL ";
        // EXTERNAL takes the user id as decimal text with each digit's character code in hex: 1000
        // is sent as 31303030.
        for (const char c : std::to_string(::getuid())) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
            hello += hex;
        }
        // BEGIN goes out together with AUTH, but the first message waits until the OK has been
        // read.
        hello += "\r\nBEGIN\r\n";
        char line[512] = {};
        if (!send(hello) || ::recv(fd_, line, sizeof line - 1, 0) <= 0 || std::strncmp(line, "OK ", 3) != 0) {
            closeSocket();
            return;
        }
        // The bus accepts no other call before Hello, so a connection without its reply is of no
        // use and is closed.
        if (call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", "", "", 5000) !=
            Answer::Reply)
            closeSocket();
    }
    ~RawBusClient() { closeSocket(); }
    RawBusClient(const RawBusClient&) = delete;
    RawBusClient& operator=(const RawBusClient&) = delete;

    // Tells how construction ended. A connection the bus cuts later keeps its descriptor, so this
    // stays true and only call() reports Disconnected.
    bool connected() const { return fd_ >= 0; }

    // The body of an "sa(qv)" call: the text, then an a(qv) holding `levels`
    // levels of (q, v) around an empty array (levels + 1 arrays in all).
    static std::string nestedArguments(const std::string& text, int levels) {
        // Offsets are padded from the start of the body, which holds in the finished message
        // because message() starts the body on a multiple of 8.
        Writer w;
        w.text(text);
        nested(w, levels);
        return w.bytes;
    }

    // Sends a call and waits up to timeoutMs for its reply or error, or for
    // the bus to cut the connection.
    Answer call(const std::string& destination, const std::string& path, const std::string& interface,
                const std::string& member, const std::string& signature, const std::string& body, int timeoutMs) {
        if (fd_ < 0)
            return Answer::Disconnected;
        // Counts from 1, as 0 is no valid serial and is what replySerial() returns for none.
        const std::uint32_t serial = ++serial_;
        if (!send(message(serial, destination, path, interface, member, signature, body)))
            return Answer::Disconnected;
        // One deadline covers the whole wait, so unrelated messages do not extend it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::string m;
            const int got = next(&m, end);
            if (got < 0)
                return Answer::Disconnected;
            if (got == 0)
                return Answer::Nothing;
            const std::uint8_t type = static_cast<std::uint8_t>(m[1]);
            // Signals and answers to earlier calls that timed out are dropped here, and the loop
            // reads on.
            if ((type == 2 || type == 3) && replySerial(m) == serial)
                return type == 2 ? Answer::Reply : Answer::Error;
        }
    }

private:
    // Appends values in D-Bus form, each padded to its own alignment counted from the start of
    // `bytes`. Integers are copied in the host's byte order, so the output is little-endian only
    // on a little-endian machine.
    struct Writer {
        std::string bytes;
        void pad(std::size_t n) {
            while (bytes.size() % n)
                bytes.push_back('\0');
        }
        void byte(std::uint8_t v) { bytes.push_back(static_cast<char>(v)); }
        void u16(std::uint16_t v) {
            pad(2);
            bytes.append(reinterpret_cast<const char*>(&v), 2);
        }
        void u32(std::uint32_t v) {
            pad(4);
            bytes.append(reinterpret_cast<const char*>(&v), 4);
        }
        void text(const std::string& v) {
            // The length leaves out the closing nul, which is written all the same.
            u32(static_cast<std::uint32_t>(v.size()));
            bytes.append(v.c_str(), v.size() + 1);
        }
        void signature(const std::string& v) {
            byte(static_cast<std::uint8_t>(v.size()));
            bytes.append(v.c_str(), v.size() + 1);
        }
        // Starts an array of 8-aligned elements; end() writes its length.
        std::size_t begin() {
            u32(0);
            // Taken after u32(), whose own padding may have moved the place of the length.
            const std::size_t at = bytes.size() - 4;
            pad(8);
            return at;
        }
        void end(std::size_t at) {
            // The length must not count the padding before the first element. With `at` 8 the
            // elements start at 16, so an empty array has 4 bytes after its length field, less 4
            // of padding, and 0 is written.
            const auto length = static_cast<std::uint32_t>(bytes.size() - (at + 4));
            const std::size_t start = ((at + 4) + 7) / 8 * 8;
            const auto counted = static_cast<std::uint32_t>(length - (start - (at + 4)));
            std::memcpy(&bytes[at], &counted, 4);
        }
    };

    static void nested(Writer& w, int levels) {
        // Each array is closed only after the ones inside it, so its length takes them in. The
        // recursion goes as deep as `levels`.
        const std::size_t at = w.begin();
        if (levels > 0) {
            w.pad(8);
            w.u16(0x200C);  // VT_ARRAY | VT_VARIANT
            w.signature("a(qv)");
            nested(w, levels - 1);
        }
        w.end(at);
    }

    static std::string message(std::uint32_t serial, const std::string& destination, const std::string& path,
                               const std::string& interface, const std::string& member, const std::string& signature,
                               const std::string& body) {
        Writer w;
        w.byte('l');
        w.byte(1);  // a method call
        w.byte(0);
        w.byte(1);
        w.u32(static_cast<std::uint32_t>(body.size()));
        w.u32(serial);
        // The length lands at offset 12 and the fields start at 16, already a multiple of 8;
        // replySerial() and next() rely on both offsets.
        const std::size_t at = w.begin();
        const auto field = [&w](std::uint8_t code, const char* type, const std::string& value) {
            w.pad(8);
            w.byte(code);
            w.signature(type);
            if (type[0] == 'g')
                w.signature(value);
            else
                w.text(value);
        };
        field(1, "o", path);
        field(2, "s", interface);
        field(3, "s", member);
        field(6, "s", destination);
        // A call without arguments, such as Hello, carries no signature field; its body must then
        // be empty.
        if (!signature.empty())
            field(8, "g", signature);
        w.end(at);
        // Comes after end(), because this padding belongs to the header but not to the length of
        // its fields.
        w.pad(8);
        return w.bytes + body;
    }

    // The REPLY_SERIAL header field of a whole message; 0 without one.
    static std::uint32_t replySerial(const std::string& m) {
        std::uint32_t fieldsLength = 0;
        std::memcpy(&fieldsLength, m.data() + 12, 4);
        std::size_t at = 16;
        const std::size_t end = 16 + fieldsLength;
        while (at + 4 <= end) {
            at = (at + 7) / 8 * 8;
            const std::uint8_t code = static_cast<std::uint8_t>(m[at]);
            const std::size_t typeLength = static_cast<std::uint8_t>(m[at + 1]);
            const char type = m[at + 2];
            // Skips the code, the signature's length byte, its text and its nul, which leaves `at`
            // on the value.
            at += 2 + typeLength + 1;
            if (type == 'u') {
                at = (at + 3) / 4 * 4;
                std::uint32_t value = 0;
                std::memcpy(&value, m.data() + at, 4);
                // Other fields can hold a 'u' too, so the code decides.
                if (code == 5)
                    return value;
                at += 4;
            } else if (type == 's' || type == 'o') {
                at = (at + 3) / 4 * 4;
                std::uint32_t length = 0;
                std::memcpy(&length, m.data() + at, 4);
                at += 4 + length + 1;
            } else if (type == 'g') {
                at += 1 + static_cast<std::uint8_t>(m[at]) + 1;
            } else {
                // A value of unknown type cannot be skipped, so the search ends; 0 matches no
                // serial that was sent.
                return 0;
            }
        }
        return 0;
    }

    // The next whole message into *m: 1; 0 when none came by `end`; -1 when
    // the connection closed.
    int next(std::string* m, std::chrono::steady_clock::time_point end) {
        for (;;) {
            // The two lengths that give a message's size lie within its first 16 bytes.
            if (buffer_.size() >= 16) {
                std::uint32_t bodyLength = 0, fieldsLength = 0;
                std::memcpy(&bodyLength, buffer_.data() + 4, 4);
                std::memcpy(&fieldsLength, buffer_.data() + 12, 4);
                // Only the fields are padded to 8: with 61 bytes of fields and a body of 10, the
                // total is 16 + 64 + 10 = 90.
                const std::size_t total = 16 + (fieldsLength + 7) / 8 * 8 + bodyLength;
                if (buffer_.size() >= total) {
                    m->assign(buffer_, 0, total);
                    // What follows the message stays for the next call. Buffered messages are
                    // handed out before the deadline is looked at.
                    buffer_.erase(0, total);
                    return 1;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return 0;
            pollfd p{fd_, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the deadline check above.
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            char chunk[65536];
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0)
                return -1;
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    bool open(const std::string& address) {
        // Only the first address of a list separated by semicolons is tried.
        const std::string first = address.substr(0, address.find(';'));
        if (first.rfind("unix:", 0) != 0)
            return false;
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::size_t length = 0;
        // Walks the key=value pairs after "unix:". In "unix:path=/tmp/bus,guid=ab" the path is
        // taken and the guid passed over.
        for (std::size_t at = 5; at < first.size();) {
            std::size_t comma = first.find(',', at);
            if (comma == std::string::npos)
                comma = first.size();
            const std::string pair = first.substr(at, comma - at);
            const std::size_t eq = pair.find('=');
            const std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
            if ((key == "path" || key == "abstract") && value.size() < sizeof where.sun_path - 1) {
                // An abstract name follows a nul in the first byte of sun_path, which the zeroed
                // struct already holds.
                const std::size_t start = key == "abstract" ? 1 : 0;
                std::memcpy(where.sun_path + start, value.data(), value.size());
                length = start + value.size();
            }
            at = comma + 1;
        }
        if (length == 0)
            return false;
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Every byte within the given size is part of an abstract name, so the size must end with
        // the name and not with the struct.
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&where), size) != 0) {
            closeSocket();
            return false;
        }
        return true;
    }

    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // The socket may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a cut
            // connection into a failed send instead of a SIGPIPE that would end the test program.
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    void closeSocket() {
        if (fd_ >= 0)
            ::close(fd_);
        // Makes a second close harmless, as when the constructor has closed the socket before the
        // destructor runs.
        fd_ = -1;
    }

    int fd_ = -1;
    std::uint32_t serial_ = 0;
    // Bytes received but not yet returned by next(), starting at a message boundary.
    std::string buffer_;
};

}  // namespace testing_support

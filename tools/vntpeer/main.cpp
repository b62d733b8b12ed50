// vntpeer - a small command-line transport peer.
//
//   vntpeer --listen PORT --password P [--bind ADDRESS] [--exit-after S] [--log-packets]
//   vntpeer --connect HOST:PORT --password P [--send TEXT] [--exit-after S] [--log-packets]
//   vntpeer --help | --version
//
// The listening side prints "listening PORT" (the bound port when 0 is
// given). Both sides then print every message they receive, one line each:
// the message id's number and name, then the text it carries, if any.
// --send sends TEXT as an ID_TRANSPORT_STRING message once the connection
// is accepted. The connecting side ends when its connection ends (exit code
// 0 after a disconnection, 1 when the attempt fails or is refused); either
// side ends after --exit-after seconds. --log-packets writes the packet log
// to standard error, one line per datagram and message.
#include "platform/win/HelpAndVersion.h"
#include "transport/net/TransportClock.h"
#include "transport/peer/TransportPeer.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/Packet.h"
#include "transport/plugins/PacketLogger.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::atomic<bool> interrupted{false};
void onSignal(int) { interrupted = true; }

class StderrPacketLogger : public VNT::PacketLogger {
public:
    void WriteLog(const char* text) override {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
};

const char kUsage[] = "usage: vntpeer --listen PORT --password P [--bind ADDRESS] [--exit-after S] [--log-packets]\n"
                      "       vntpeer --connect HOST:PORT --password P [--send TEXT] [--exit-after S] [--log-packets]\n"
                      "       vntpeer --help | --version\n"
                      "Exchanges transport messages with another peer and prints each message it receives.\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

bool parsePort(const char* text, std::uint16_t& port) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (!text[0] || *end || v > 65535)
        return false;
    port = std::uint16_t(v);
    return true;
}

// "id NAME text": the text is the bytes after the id, non-printable ones as
// '.'.
void printPacket(const VNT::Packet& p) {
    const std::uint8_t id = p.data[0];
    std::string line = std::to_string(int(id)) + " " + VNT::Exposer().IDTOString(id);
    if (p.lengthBytes > 1) {
        line += ' ';
        for (std::uint32_t i = 1; i < p.lengthBytes; ++i) {
            const char c = char(p.data[i]);
            line += (c >= 32 && c < 127) ? c : '.';
        }
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    bool listen = false, connect = false, logPackets = false;
    std::uint16_t port = 0;
    std::string host, password, sendText, bindAddress = "127.0.0.1";
    double exitAfter = -1;
    bool haveSend = false;
    const int answered = win::answerHelpOrVersion(argc, argv, "vntpeer", kUsage, VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--listen" && hasValue) {
            listen = true;
            if (!parsePort(argv[++i], port))
                return usage();
        } else if (a == "--connect" && hasValue) {
            connect = true;
            const std::string target = argv[++i];
            const std::size_t colon = target.rfind(':');
            if (colon == std::string::npos || !parsePort(target.c_str() + colon + 1, port))
                return usage();
            host = target.substr(0, colon);
        } else if (a == "--password" && hasValue) {
            password = argv[++i];
        } else if (a == "--send" && hasValue) {
            sendText = argv[++i];
            haveSend = true;
        } else if (a == "--exit-after" && hasValue) {
            char* end = nullptr;
            exitAfter = std::strtod(argv[++i], &end);
            if (*end || end == argv[i] || !(exitAfter >= 0.0))
                return usage();
        } else if (a == "--bind" && hasValue) {
            bindAddress = argv[++i];
        } else if (a == "--log-packets") {
            logPackets = true;
        } else {
            return usage();
        }
    }
    if (listen == connect)
        return usage();

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    VNT::TransportPeer peer;
    StderrPacketLogger logger;
    if (logPackets) {
        logger.SetLineSuffix("\n");
        peer.AttachPlugin(&logger);
        logger.WriteHeader();
    }
    int exitCode = 0;
    if (listen) {
        peer.SetIncomingLimit(32);
        peer.SetConnectionPassword(password.c_str(), int(password.size()));
        VNT::SocketBinding binding(port, bindAddress.c_str());
        if (!peer.Startup(32, 10, &binding, 1)) {
            std::fprintf(stderr, "vntpeer: cannot listen on %s:%u\n", bindAddress.c_str(), unsigned(port));
            return 1;
        }
        std::printf("listening %u\n", unsigned(peer.GetLocalAddress(VNT::UnassignedAddress).port));
        std::fflush(stdout);
    } else {
        VNT::SocketBinding binding(0, nullptr);
        if (!peer.Startup(1, 10, &binding, 1) ||
            !peer.Connect(host.c_str(), port, password.c_str(), int(password.size()))) {
            std::fprintf(stderr, "vntpeer: cannot connect to %s:%u\n", host.c_str(), unsigned(port));
            return 1;
        }
    }

    const std::uint32_t start = VNT::ClockMs();
    bool done = false;
    while (!done && !interrupted) {
        if (exitAfter >= 0 && VNT::ClockMs() - start >= std::uint32_t(exitAfter * 1000))
            break;
        while (VNT::Packet* p = peer.Receive()) {
            if (p->lengthBytes == 0) {
                peer.ReleasePacket(p);
                continue;
            }
            printPacket(*p);
            const std::uint8_t id = p->data[0];
            if (connect) {
                if (id == VNT::ID_CONNECTION_REQUEST_ACCEPTED && haveSend) {
                    std::string message(1, char(VNT::ID_TRANSPORT_STRING));
                    message += sendText;
                    peer.Send(reinterpret_cast<const std::uint8_t*>(message.data()), int(message.size()),
                              VNT::HighPriority, VNT::ReliableOrdered, 0, p->sender, false);
                } else if (id == VNT::ID_DISCONNECTION_NOTIFICATION || id == VNT::ID_CONNECTION_LOST) {
                    done = true;
                } else if (id == VNT::ID_CONNECTION_ATTEMPT_FAILED || id == VNT::ID_INVALID_PASSWORD ||
                           id == VNT::ID_CONNECTION_BANNED || id == VNT::ID_NO_FREE_INCOMING_CONNECTIONS ||
                           id == VNT::ID_RSA_PUBLIC_KEY_MISMATCH) {
                    done = true;
                    exitCode = 1;
                }
            }
            peer.ReleasePacket(p);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    peer.Shutdown(500);
    if (logPackets)
        peer.DetachPlugin(&logger);
    return exitCode;
}

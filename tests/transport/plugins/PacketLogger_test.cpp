/*
 * Checks the text PacketLogger writes by capturing its lines in memory and matching them against
 * exact strings or patterns. One test attaches the logger to a client peer that pings a server
 * over loopback; others call the logging hooks directly with hand-made bytes, or look up id names.
 * The networked test only polls while it waits, so its lines arrive from outside the test's own
 * thread and the capture is guarded by a mutex.
 */
#include "transport/plugins/PacketLogger.h"

#include "platform/net/Winsock.h"
#include "transport/net/TransportClock.h"
#include "transport/peer/TransportPeer.h"
#include "transport/plugins/MessageIds.h"
#include "transport/reliability/MessageRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace VNT {
namespace {

// WriteLog copies the text, so the caller's buffer need not outlive the call. Tests that call the
// hooks themselves read the lines directly; the networked one must go through snapshot().
struct CapturingLogger : PacketLogger {
    std::mutex lock;
    std::vector<std::string> lines;
    void WriteLog(const char* text) override {
        std::lock_guard<std::mutex> hold(lock);
        lines.push_back(text);
    }
    // Returns a copy, so the caller can go on reading after the lock is released even if another
    // WriteLog makes the vector reallocate.
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> hold(lock);
        return lines;
    }
};

TEST(PacketLoggerTest, HeaderAndRawPingLinesAreExact) {
    TransportPeer server, client;
    // Port 0 lets the system pick free ports, which is why the real ones are read back below.
    SocketBinding binding(0, "127.0.0.1");
    ASSERT_TRUE(server.Startup(2, 1, &binding, 1));
    ASSERT_TRUE(client.Startup(2, 1, &binding, 1));
    CapturingLogger logger;
    client.AttachPlugin(&logger);
    logger.WriteHeader();
    const std::uint16_t serverPort = server.GetLocalAddress(UnassignedAddress).port;
    const std::uint16_t clientPort = client.GetLocalAddress(UnassignedAddress).port;
    const std::uint32_t loopback = win::inet_addr("127.0.0.1");

    const std::uint32_t before = ClockMs();
    client.Ping("127.0.0.1", serverPort, false);
    const std::uint32_t start = ClockMs();
    // Waits for the header, the sent ping and the received pong, for 60 seconds at most. The
    // unsigned subtraction gives the right elapsed time even if the clock wraps.
    while (logger.snapshot().size() < 3 && ClockMs() - start < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::uint32_t after = ClockMs();
    const std::vector<std::string> lines = logger.snapshot();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "S|R,Typ,Pckt#,Frm #,PktID,BitLn,Time     ,Local IP:Port   ,RemoteIP:Port\n");

    const std::string addresses = std::to_string(loopback) + ":" + std::to_string(clientPort) + "," +
                                  std::to_string(loopback) + ":" + std::to_string(serverPort);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[1], m, std::regex("Snd,Raw,NIL,NIL,ID_PING,40,([0-9]+),(.*)"))) << lines[1];
    EXPECT_EQ(m[2].str(), addresses);
    const std::uint32_t time = std::uint32_t(std::stoul(m[1].str()));
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
    ASSERT_TRUE(std::regex_match(lines[2], m, std::regex("Rcv,Raw,NIL,NIL,ID_PONG,40,([0-9]+),(.*)"))) << lines[2];
    // The local address comes first on received lines too, so the same text fits both directions.
    EXPECT_EQ(m[2].str(), addresses);
    // Declared after the client, the logger is destroyed before it, so it has to be detached here.
    client.DetachPlugin(&logger);
}

TEST(PacketLoggerTest, NumbersModeRightAlignsIdsAndAffixesAreCut) {
    CapturingLogger logger;
    logger.SetIdsAsNames(false);
    logger.SetLinePrefix(std::string(300, '<').c_str());
    logger.SetLineSuffix("\n");
    const std::uint8_t ping[5] = {ID_INTERNAL_PING, 0, 0, 0, 0};
    logger.OnRawSend(ping, 40, PeerAddress(16777343u, 9));
    ASSERT_EQ(logger.lines.size(), 1u);
    const std::string& line = logger.lines[0];
    // The 300-character prefix is cut to 255, so the character at index 255 is the S of Snd.
    EXPECT_EQ(line.substr(0, 256), std::string(255, '<') + "S");
    EXPECT_TRUE(std::regex_match(line.substr(255),
                                 std::regex("Snd,Raw,  NIL,  NIL,    0,   40,[0-9]+,4294967295:65535,16777343:9\n")))
        << line;
}

TEST(PacketLoggerTest, MessageRecordLinesByKind) {
    CapturingLogger logger;
    // With names on, Nrm and Tms columns are unpadded; numbers mode pads them to five, and the Rpc
    // line is padded even with names on. A time stamp followed by four bytes and an id is logged
    // as Tms under that inner id, here 6 bytes or 48 bits; a lone ID_TIMESTAMP has no inner id and
    // stays Nrm.
    struct Case {
        std::vector<std::uint8_t> data;
        bool names;
        std::string expected;
    } cases[] = {
        {{78, 1}, true, "Rcv,Nrm,7,3,Unknown,16,1234,4294967295:65535,1:2"},
        {{200}, true, "Rcv,Nrm,7,3,Unknown,8,1234,4294967295:65535,1:2"},
        {{ID_PING, 1}, false, "Rcv,Nrm,    7,    3,    1,   16,1234,4294967295:65535,1:2"},
        {{ID_TIMESTAMP, 0, 0, 0, 0, ID_PONG}, true, "Rcv,Tms,7,3,ID_PONG,48,1234,4294967295:65535,1:2"},
        {{ID_RPC, 0x00, 0x80}, true, "Rcv,Rpc,    7,    3,[UNKNOWN],   24,1234,4294967295:65535,1:2"},
        {{ID_TIMESTAMP}, true, "Rcv,Nrm,7,3,ID_TIMESTAMP,8,1234,4294967295:65535,1:2"},
    };
    for (const Case& c : cases) {
        logger.lines.clear();
        logger.SetIdsAsNames(c.names);
        MessageRecord record;
        record.messageNumber = 7;
        record.dataBits = std::uint32_t(c.data.size() * 8);
        record.data.reset(new std::uint8_t[c.data.size()]);
        std::memcpy(record.data.get(), c.data.data(), c.data.size());
        logger.OnMessageRecord(record, 3, 1, 2, 1234, false);
        ASSERT_EQ(logger.lines.size(), 1u);
        EXPECT_EQ(logger.lines[0], c.expected);
    }
}

// The table ends at 74: BaseIDTOString gives null for 75, while IDTOString gives the printable
// text Unknown for 78.
TEST(PacketLoggerTest, IdsAreNamedFromTheTable) {
    Exposer exposer;
    EXPECT_STREQ(exposer.IDTOString(ID_CONNECTION_BANNED), "ID_CONNECTION_BANNED");
    EXPECT_STREQ(exposer.IDTOString(74), "ID_READY_EVENT_QUERY");
    EXPECT_STREQ(exposer.IDTOString(78), "Unknown");
    EXPECT_EQ(PacketLogger::BaseIDTOString(75), nullptr);
}

}  // namespace
}  // namespace VNT

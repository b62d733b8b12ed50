/*
 * Formats transport traffic as comma-separated lines and passes each finished line to the virtual
 * EmitLine, which here leads to WriteLog and standard output. Raw datagrams go through rawLine;
 * message records are sorted into remote calls, timestamped messages and normal ones, each with
 * its own tag. Both read the local address from the attached peer and put the prefix and suffix
 * around the line. Ids appear as names or as numbers, depending on idsAsNames.
 */
#include "transport/plugins/PacketLogger.h"

#include "transport/net/TransportClock.h"
#include "transport/peer/TransportPeerInterface.h"
#include "transport/plugins/MessageIds.h"
#include "transport/reliability/MessageRecord.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace VNT {

const char* const PacketLogger::headerLine =
    "S|R,Typ,Pckt#,Frm #,PktID,BitLn,Time     ,Local IP:Port   ,RemoteIP:Port\n";

namespace {

// One formatted line of any length.
std::string format(const char* pattern, ...) {
    // The arguments are walked twice: once with a null buffer to learn the length, once to write
    // the text. A va_list cannot be reused after vsnprintf has consumed it, hence the copy, which
    // needs its own va_end on every path. A formatting error or an empty result gives an empty
    // string.
    va_list args;
    va_start(args, pattern);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        // vsnprintf counts without the terminating null but writes it, so a 10-character line
        // needs 11 bytes.
        std::vector<char> buffer(std::size_t(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), pattern, again);
        out.assign(buffer.data(), std::size_t(n));
    }
    va_end(again);
    return out;
}

}  // namespace

void PacketLogger::OnAttach(TransportPeerInterface* p) { peer = p; }

void PacketLogger::WriteHeader() { EmitLine(headerLine); }

void PacketLogger::WriteLog(const char* text) { std::fputs(text, stdout); }

void PacketLogger::SetIdsAsNames(bool on) { idsAsNames = on; }
void PacketLogger::SetAckFlag(bool on) { ackFlag = on; }

void PacketLogger::SetLinePrefix(const char* text) {
    // Null clears the affix; a longer text is cut to its first maximumAffixChars characters.
    prefix = text ? std::string(text).substr(0, maximumAffixChars) : std::string();
}

void PacketLogger::SetLineSuffix(const char* text) {
    suffix = text ? std::string(text).substr(0, maximumAffixChars) : std::string();
}

void PacketLogger::EmitLine(const char* text) { WriteLog(text); }

const char* PacketLogger::UserIDTOString(std::uint8_t) { return "Unknown"; }

const char* PacketLogger::BaseIDTOString(std::uint8_t id) { return MessageIdName(id); }

// Asks the transport's table first and the virtual UserIDTOString second, so a subclass can name
// ids from 75 up but cannot rename the transport's own.
const char* PacketLogger::IDTOString(std::uint8_t id) {
    const char* name = BaseIDTOString(id);
    return name ? name : UserIDTOString(id);
}

void PacketLogger::rawLine(const char* direction, const std::uint8_t* data, std::uint32_t lengthBits,
                           PeerAddress address) {
    const PeerAddress local = peer ? peer->GetLocalAddress(UnassignedAddress) : UnassignedAddress;
    // Data that is missing or shorter than one byte is logged as id 0, the number ID_INTERNAL_PING
    // also has.
    const std::uint8_t id = data && lengthBits >= 8 ? data[0] : 0;
    std::string line;
    if (idsAsNames)
        line = format("%s%s,Raw,NIL,NIL,%s,%i,%i,%u:%i,%u:%i%s", prefix.c_str(), direction, IDTOString(id),
                      int(lengthBits), int(ClockMs()), local.binaryAddress, int(local.port), address.binaryAddress,
                      int(address.port), suffix.c_str());
    else
        line = format("%s%s,Raw,  NIL,  NIL,%5i,%5i,%i,%u:%i,%u:%i%s", prefix.c_str(), direction, int(id),
                      int(lengthBits), int(ClockMs()), local.binaryAddress, int(local.port), address.binaryAddress,
                      int(address.port), suffix.c_str());
    EmitLine(line.c_str());
}

void PacketLogger::OnRawSend(const std::uint8_t* data, std::uint32_t lengthBits, PeerAddress address) {
    rawLine("Snd", data, lengthBits, address);
}

void PacketLogger::OnRawReceive(const std::uint8_t* data, std::uint32_t lengthBits, PeerAddress address) {
    rawLine("Rcv", data, lengthBits, address);
}

void PacketLogger::OnMessageRecord(const MessageRecord& record, std::uint32_t datagramNumber,
                                   std::uint32_t remoteBinaryAddress, std::uint16_t remotePort, std::uint32_t timeMs,
                                   bool isSend) {
    const PeerAddress local = peer ? peer->GetLocalAddress(UnassignedAddress) : UnassignedAddress;
    const char* direction = isSend ? "Snd" : "Rcv";
    const std::uint8_t* data = record.bytes();
    const std::uint32_t bits = record.dataBits;
    const std::uint8_t first = data && bits >= 8 ? data[0] : 0;
    // Byte 5 exists only in a record of at least 48 bits.
    const bool hasByte5 = data && bits >= 48;
    const std::uint8_t fifth = hasByte5 ? data[5] : 0;
    const int number = int(record.messageNumber);
    const int frame = int(datagramNumber);
    const std::string pre = prefix, post = suffix;
    std::string line;

    // A timestamped message starts with ID_TIMESTAMP and has its real id in byte 5, so it needs at
    // least 6 bytes, 48 bits. A shorter one is logged as a normal message under the id
    // ID_TIMESTAMP.
    const bool timestamped = first == ID_TIMESTAMP && hasByte5;
    // A remote call is recognised by its first byte or, behind a timestamp, by byte 5. This is
    // tested before the plain timestamp case, which would otherwise take the timestamped calls as
    // well.
    const bool call = (first == ID_RPC && data && bits >= 8) || (timestamped && fifth == ID_RPC && bits > 40);
    if (call) {
        const char* name = "[UNKNOWN]";
        // The peer looks the name up with the remote address for a sent call and with the
        // unassigned address for a received one. Without a peer the placeholder stays.
        if (peer)
            name = peer->GetProcedureName(data, bits,
                                          isSend ? PeerAddress(remoteBinaryAddress, remotePort) : UnassignedAddress);
        const std::string copy = name;
        line = format(timestamped ? "%s%s,RpT,%5i,%5i,%s,%5i,%i,%u:%i,%u:%i%s"
                                  : "%s%s,Rpc,%5i,%5i,%s,%5i,%i,%u:%i,%u:%i%s",
                      pre.c_str(), direction, number, frame, copy.c_str(), int(bits), int(timeMs), local.binaryAddress,
                      int(local.port), remoteBinaryAddress, int(remotePort), post.c_str());
    } else if (timestamped) {
        if (idsAsNames)
            line = format("%s%s,Tms,%i,%i,%s,%i,%i,%u:%i,%u:%i%s", pre.c_str(), direction, number, frame,
                          IDTOString(fifth), int(bits), int(timeMs), local.binaryAddress, int(local.port),
                          remoteBinaryAddress, int(remotePort), post.c_str());
        else
            line = format("%s%s,Tms,%5i,%5i,%5i,%5i,%i,%u:%i,%u:%i%s", pre.c_str(), direction, number, frame,
                          int(fifth), int(bits), int(timeMs), local.binaryAddress, int(local.port), remoteBinaryAddress,
                          int(remotePort), post.c_str());
    } else {
        if (idsAsNames)
            line = format("%s%s,Nrm,%i,%i,%s,%i,%i,%u:%i,%u:%i%s", pre.c_str(), direction, number, frame,
                          IDTOString(first), int(bits), int(timeMs), local.binaryAddress, int(local.port),
                          remoteBinaryAddress, int(remotePort), post.c_str());
        else
            line = format("%s%s,Nrm,%5i,%5i,%5i,%5i,%i,%u:%i,%u:%i%s", pre.c_str(), direction, number, frame,
                          int(first), int(bits), int(timeMs), local.binaryAddress, int(local.port), remoteBinaryAddress,
                          int(remotePort), post.c_str());
    }
    EmitLine(line.c_str());
}

}  // namespace VNT

// A plug-in that turns the traffic of a transport peer into one
// comma-separated line per event: every raw datagram sent or received
// outside a connection and every message record a datagram link puts into
// or takes out of a datagram. This class writes the lines to standard output
// as they are (no newline added); subclasses send them elsewhere.
#pragma once

#include "transport/plugins/PluginInterface.h"

#include <cstdint>
#include <string>

namespace VNT {

class PacketLogger : public PluginInterface {
public:
    static constexpr std::size_t maximumAffixChars = 255;
    static const char* const headerLine;

    PacketLogger() = default;
    ~PacketLogger() override = default;

    void OnAttach(TransportPeerInterface* peer) override;
    void OnRawSend(const std::uint8_t* data, std::uint32_t lengthBits, PeerAddress address) override;
    void OnRawReceive(const std::uint8_t* data, std::uint32_t lengthBits, PeerAddress address) override;
    void OnMessageRecord(const MessageRecord& record, std::uint32_t datagramNumber, std::uint32_t remoteBinaryAddress,
                         std::uint16_t remotePort, std::uint32_t timeMs, bool isSend) override;

    virtual void WriteHeader();
    virtual void WriteLog(const char* text);
    virtual void SetIdsAsNames(bool on);
    virtual void SetAckFlag(bool on);
    virtual void SetLinePrefix(const char* text);
    virtual void SetLineSuffix(const char* text);
    virtual void EmitLine(const char* text);
    // The name of an id above the transport's own; this class knows none.
    virtual const char* UserIDTOString(std::uint8_t id);

    // The transport's name of an id, null above its table.
    static const char* BaseIDTOString(std::uint8_t id);
    const char* IDTOString(std::uint8_t id);

protected:
    TransportPeerInterface* peer = nullptr;

private:
    void rawLine(const char* direction, const std::uint8_t* data, std::uint32_t lengthBits, PeerAddress address);

    bool idsAsNames = true;
    bool ackFlag = true;
    std::string prefix;
    std::string suffix;
};

// A packet logger used only to name message ids.
class Exposer : public PacketLogger {
public:
    ~Exposer() override = default;
};

}  // namespace VNT

// What the chat and abuse-report tests share: the engine's messages as they
// are printed (from any thread), a bounded wait for the reporter's thread,
// the two messages as a peer writes them, their delivery to a players
// service, and players with their "Chatted".
#pragma once

#include "core/Notifier.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/StandardOut.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "network/replication/WireFormat.h"
#include "transport/BitStream.h"
#include "transport/plugins/Packet.h"
#include "support/Eventually.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class PrintedMessages : public VNT::Listener<VNT::StandardOut, VNT::StandardOutMessage> {
public:
    PrintedMessages() { VNT::StandardOut::singleton()->addListener(this); }
    ~PrintedMessages() { VNT::StandardOut::singleton()->removeListener(this); }
    void onEvent(VNT::StandardOut*, const VNT::StandardOutMessage& m) override {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(m);
    }
    bool has(VNT::MessageType type, const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& m : lines)
            if (m.type == type && m.message == text)
                return true;
        return false;
    }
    // The lines of the type, in the order printed.
    std::vector<std::string> of(VNT::MessageType type) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> found;
        for (const auto& m : lines)
            if (m.type == type)
                found.push_back(m.message);
        return found;
    }

private:
    std::mutex mutex;
    std::vector<VNT::StandardOutMessage> lines;
};

// Waits for the condition; only a hang reaches the bound of a minute.
inline bool waitUntil(const std::function<bool()>& condition) { return testing_support::eventually(condition); }

inline std::vector<std::uint8_t> bytesOf(const VNT::BitStream& stream) {
    return std::vector<std::uint8_t>(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

// ID_CHAT_ALL: the speaker's scope text and serial, then the line.
inline std::vector<std::uint8_t> chatPacket(const std::string& scope, std::int32_t serial, const std::string& line) {
    VNT::BitStream stream;
    stream.Write(std::uint8_t(81));
    VNT::Network::WireFormat::writeString(stream, scope);
    stream.Write(serial);
    VNT::Network::WireFormat::writeString(stream, line);
    return bytesOf(stream);
}

// ID_REPORT_ABUSE: the submitter's and the abuser's user ids and the comment.
inline std::vector<std::uint8_t> reportPacket(std::int32_t submitterId, std::int32_t abuserId,
                                              const std::string& comment) {
    VNT::BitStream stream;
    stream.Write(std::uint8_t(82));
    stream.Write(submitterId);
    stream.Write(abuserId);
    VNT::Network::WireFormat::writeString(stream, comment);
    return bytesOf(stream);
}

// Hands the bytes to the service's plug-in as a packet from the sender;
// answers whether the plug-in passed it on.
inline bool deliverTo(VNT::Network::Players* players, VNT::TransportPeerInterface* from,
                      std::vector<std::uint8_t> bytes, VNT::PeerAddress sender) {
    VNT::Packet packet;
    packet.sender = sender;
    packet.data = bytes.data();
    packet.lengthBytes = std::uint32_t(bytes.size());
    packet.lengthBits = packet.lengthBytes * 8;
    return players->OnReceive(from, &packet);
}

// A player as replication makes one, with the user id.
inline std::shared_ptr<VNT::Network::Player> newPlayer(int userId) {
    VNT::Security::Impersonator identity(6);
    auto player = VNT::Instance::createInstance<VNT::Network::Player>();
    player->setUserId(userId);
    return player;
}

// Connects the handler to the player's "Chatted".
inline VNT::Reflection::Connection onChatted(VNT::Network::Player* player,
                                             std::function<void(std::string, std::shared_ptr<VNT::Instance>)> handler) {
    return VNT::Network::Player::chattedSignal().connect(player, std::move(handler));
}

}  // namespace testing_support

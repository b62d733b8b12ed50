// A transport peer for tests that is never started: it keeps every message
// handed to either form of Send, with how it was to travel.
#pragma once

#include "transport/BitStream.h"
#include "transport/peer/TransportPeer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace testing_support {

struct SentMessage {
    std::vector<std::uint8_t> bytes;
    VNT::SendPriority priority;
    VNT::SendReliability reliability;
    std::uint8_t channel;
    VNT::PeerAddress address;
    bool broadcast;
};

class SentMessages : public VNT::TransportPeer {
public:
    bool Send(const VNT::BitStream& stream, VNT::SendPriority priority, VNT::SendReliability reliability,
              std::uint8_t channel, VNT::PeerAddress address, bool broadcast) override {
        std::unique_ptr<std::uint8_t[]> copy;
        const int bits = stream.CopyOut(copy);
        return Send(copy.get(), (bits + 7) / 8, priority, reliability, channel, address, broadcast);
    }
    bool Send(const std::uint8_t* data, int lengthBytes, VNT::SendPriority priority, VNT::SendReliability reliability,
              std::uint8_t channel, VNT::PeerAddress address, bool broadcast) override {
        sent.push_back(SentMessage{std::vector<std::uint8_t>(data, data + lengthBytes), priority, reliability, channel,
                                   address, broadcast});
        return true;
    }
    std::vector<SentMessage> sent;
};

}  // namespace testing_support

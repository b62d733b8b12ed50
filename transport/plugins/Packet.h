// A message handed to the owner of a transport peer; its first data byte is
// the message id.
#pragma once

#include "transport/net/PeerAddress.h"

#include <cstdint>

namespace VNT {

struct Packet {
    std::uint16_t systemIndex = 0xFFFF;  // 0xFFFF when the sender has no slot
    PeerAddress sender = UnassignedAddress;
    std::uint32_t lengthBytes = 0;
    std::uint32_t lengthBits = 0;
    std::uint8_t* data = nullptr;
    bool separateData = false;  // data is a block of its own that releasing frees too
};

}  // namespace VNT

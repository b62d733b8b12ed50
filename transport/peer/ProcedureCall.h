// What a remote procedure gets when another system calls it through a
// transport peer, and the shapes of the functions the peer can call.
#pragma once

#include "transport/net/NetworkObjectId.h"
#include "transport/net/PeerAddress.h"

#include <cstdint>

namespace VNT {

class BitStream;
class TransportPeerInterface;

struct ProcedureParameters {
    const std::uint8_t* input = nullptr;  // null when the call carried no input
    std::uint32_t numberOfBitsOfData = 0;
    PeerAddress sender = UnassignedAddress;
    TransportPeerInterface* recipient = nullptr;
    std::uint32_t remoteTimestamp = 0;  // 0 when the call had none
    const char* functionName = nullptr;
    BitStream* replyToSender = nullptr;  // what the procedure writes here goes back to a waiting caller
};

using ProcedureFunction = void (*)(ProcedureParameters* parameters);
// A procedure called on an object found by its network object identifier.
using MemberProcedureFunction = void (*)(void* object, ProcedureParameters* parameters);

// Turns a network object identifier into the object a member procedure is
// called on.
class NetworkObjectRegistry {
public:
    virtual ~NetworkObjectRegistry() = default;
    // Null for an unknown identifier and for the local number 0xFFFF; an
    // object with a parent object answers with that parent.
    virtual void* FindObject(const NetworkObjectId& id) = 0;
};

}  // namespace VNT

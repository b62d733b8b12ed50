/*
 * Compares and serialises object identifiers in a long or a short form, chosen by one process-wide
 * flag; writer and reader must have it set alike, as the long form takes 8 bytes and the short one
 * 2.
 */
#include "transport/net/NetworkObjectId.h"

#include "transport/BitStream.h"

#include <atomic>

namespace VNT {

namespace {
std::atomic<bool> peerToPeer{false};
}

void NetworkObjectId::SetPeerToPeer(bool on) { peerToPeer = on; }
bool NetworkObjectId::IsPeerToPeer() { return peerToPeer; }

bool NetworkObjectId::operator==(const NetworkObjectId& other) const {
    if (peerToPeer)
        return address == other.address && localNumber == other.localNumber;
    return localNumber == other.localNumber;
}

void NetworkObjectId::Write(BitStream& out) const {
    if (peerToPeer) {
        out.WriteBytes(&address.binaryAddress, 4);
        out.Write(address.port);
    }
    out.Write(localNumber);
}

bool NetworkObjectId::Read(BitStream& in) {
    if (peerToPeer) {
        // Reads into a copy, so that a stream that ends early leaves this identifier unchanged.
        NetworkObjectId read;
        if (!in.ReadBytes(&read.address.binaryAddress, 4) || !in.Read(read.address.port) || !in.Read(read.localNumber))
            return false;
        *this = read;
        return true;
    }
    // The address keeps its old value in this form.
    return in.Read(localNumber);
}

}  // namespace VNT

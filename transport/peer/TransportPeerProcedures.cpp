// Remote procedure calls over ID_RPC: the procedure table, the call
// message, the blocking wait for a reply, running an incoming call on the
// owner's thread, and reading a call's procedure name.
#include "transport/peer/TransportPeer.h"

#include "transport/compression/TextCompressor.h"
#include "transport/net/TransportClock.h"
#include "transport/peer/PeerRouter.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/Packet.h"

#include <algorithm>
#include <cstring>

namespace VNT {

// ================================================================ remote procedures

void TransportPeer::RegisterProcedure(const char* name, ProcedureFunction function) {
    if (!name || !name[0] || !function)
        return;
    // The last argument marks the kind of procedure. executeProcedureCall compares it with whether
    // a call carries an object id, and uses it to choose between the two function pointers.
    procedures.Add(name, function, nullptr, false);
}

void TransportPeer::RegisterMemberProcedure(const char* name, MemberProcedureFunction function) {
    if (!name || !name[0] || !function)
        return;
    procedures.Add(name, nullptr, function, true);
}

void TransportPeer::UnregisterProcedure(const char* name) {
    if (!name || !name[0])
        return;
    procedures.Remove(name);
}

// Only the pointer is kept. It may be null, in which case executeProcedureCall finds no object.
void TransportPeer::SetObjectIdRegistry(NetworkObjectRegistry* registry) { objectRegistry = registry; }
NetworkObjectRegistry* TransportPeer::GetObjectIdRegistry() const { return objectRegistry; }

bool TransportPeer::CallRemote(const char* name, const BitStream* input, SendPriority priority,
                               SendReliability reliability, std::uint8_t orderingChannel, PeerAddress address,
                               bool broadcast, const std::uint32_t* timestamp, NetworkObjectId objectId,
                               BitStream* reply) {
    // The write offset is the number of bits written, which is the unit the other overload
    // expects.
    return CallRemote(name, input ? input->GetData() : nullptr, input ? std::uint32_t(input->GetWriteOffset()) : 0,
                      priority, reliability, orderingChannel, address, broadcast, timestamp, objectId, reply);
}

// Collects the receivers under the lock, builds and sends one message for each, then waits if a
// reply is wanted. The wait handles the incoming packets itself, since the thread that would
// normally fetch them is blocked here.
bool TransportPeer::CallRemote(const char* name, const std::uint8_t* data, std::uint32_t lengthBits,
                               SendPriority priority, SendReliability reliability, std::uint8_t orderingChannel,
                               PeerAddress address, bool broadcast, const std::uint32_t* timestamp,
                               NetworkObjectId objectId, BitStream* reply) {
    // A name of exactly maximumProcedureName characters still fits, because the reading buffers
    // have one more place for the terminator.
    if (!name || std::strlen(name) > maximumProcedureName || !slots || stopFlag)
        return false;
    // There is one set of reply fields, so a second blocking call made during a wait is refused.
    // Calls without a reply are still allowed.
    if (reply && waitingForReply)
        return false;
    if (!data)
        lengthBits = 0;

    // A copy of what sending needs from a slot, so the lock need not be held while the messages
    // are built.
    struct Target {
        PeerAddress address;
        std::uint8_t position;
    };
    std::vector<Target> targets;
    bool viaRouter = false;
    {
        // Covers the slot table only while the targets are collected.
        std::lock_guard<std::recursive_mutex> hold(tableLock);
        if (broadcast) {
            // In a broadcast, address names the peer to leave out. If nobody else is active, the
            // call fails.
            for (std::uint16_t i = 0; i < maximumPeers; ++i)
                if (slots[i].active && slots[i].address != address)
                    targets.push_back(Target{slots[i].address, slots[i].procedureNames.Find(name)});
            if (targets.empty())
                return false;
        } else {
            const RemoteSlot* s = findSlotOwner(address, true);
            if (s && !isDisconnecting(s->mode))
                targets.push_back(Target{address, s->procedureNames.Find(name)});
            else if (router) {
                // There is no slot for this receiver and hence no known position, so the call has
                // to carry the name.
                targets.push_back(Target{address, ProcedureTable::notFound});
                viaRouter = true;
            } else
                return false;
        }
    }

    TextCompressor* tc = TextCompressor::Instance();
    // Positions belong to the receiving peer's table and can differ between peers, so a broadcast
    // cannot share one message.
    for (const Target& t : targets) {
        BitStream out;
        if (timestamp) {
            out.Write(std::uint8_t(ID_TIMESTAMP));
            out.Write(*timestamp);
        }
        out.Write(std::uint8_t(ID_RPC));
        // A false bit announces a one-byte position, a true bit the encoded name. The name is used
        // until the receiver's ID_RPC_MAPPING has arrived.
        if (t.position != ProcedureTable::notFound && !viaRouter) {
            out.Write(false);
            out.Write(t.position);
        } else {
            out.Write(true);
            if (tc)
                tc->EncodeText(name, 0, out, 0);
        }
        // Reply flag, bit count, object flag, object id and data follow in this order, and
        // executeProcedureCall reads them in the same order. Both must change together.
        out.Write(reply != nullptr);
        out.Write(lengthBits);
        const bool hasObject = objectId != UnassignedNetworkObjectId;
        out.Write(hasObject);
        if (hasObject)
            objectId.Write(out);
        if (lengthBits > 0)
            out.AppendBits(data, std::int32_t(lengthBits), false);
        else
            out.Write(std::uint32_t(0));
        if (viaRouter)
            router->Send(out.GetData(), std::uint32_t(out.GetWriteOffset()), priority, reliability, orderingChannel,
                         t.address);
        else
            Send(out, priority, reliability, orderingChannel, t.address, false);
    }

    if (!reply)
        return true;
    // The stream belongs to the caller and is held only for the wait; each way out below clears
    // the pointer again.
    replyStream = reply;
    replyFrom = address;
    replyFromBroadcast = broadcast;
    waitingForReply = true;
    // Every wait has a deadline, even a reliable call's: a peer that never
    // answers must not hang the owner's thread.
    std::uint32_t waitMs = reliableCallDeadlineMs;
    // An unreliable call may be lost, so it waits three average round trips: 80 ms gives 240. A
    // negative average is taken as 0, since the unsigned conversion would otherwise make it a huge
    // wait. Without a particular address it waits 1500 ms.
    if (reliability == Unreliable) {
        const int ping = GetAveragePing(address);
        waitMs = address == UnassignedAddress ? 1500u : std::uint32_t(3 * std::max(ping, 0));
    }
    const std::uint32_t start = ClockMs();
    // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 10 it gives 16.
    while (waitingForReply && ClockMs() - start <= waitMs) {
        sleepFor(30);
        if (!viaRouter) {
            // The wait ends early when nobody is left who could answer: the addressed peer, or for
            // a broadcast any connected peer except address. A routed call skips this test, as its
            // receiver has no slot here.
            bool reachable = false;
            {
                std::lock_guard<std::recursive_mutex> hold(tableLock);
                for (std::uint16_t i = 0; slots && i < maximumPeers; ++i) {
                    const RemoteSlot& s = slots[i];
                    if (s.active && s.mode == Connected && (broadcast ? s.address != address : s.address == address))
                        reachable = true;
                }
            }
            if (!reachable) {
                waitingForReply = false;
                replyStream = nullptr;
                return false;
            }
        }
        // Everything that has arrived moves to held in its order. Packets other than replies stay
        // there for the owner.
        Packet* moved = nullptr;
        while (incoming.Pop(moved))
            held.push_back(moved);
        for (auto it = held.begin(); it != held.end();) {
            Packet* p = *it;
            if (p->lengthBytes >= 1 && p->data[0] == ID_RPC_REPLY) {
                // A reply counts if it comes from the addressed peer or, for a broadcast, from any
                // peer but the excluded one. The first match ends the wait; other replies are
                // freed unread, so a late answer is not handed to the owner.
                if (waitingForReply && ((p->sender == replyFrom && !replyFromBroadcast) ||
                                        (p->sender != replyFrom && replyFromBroadcast))) {
                    // The id byte is left out: a 9-byte packet adds 8 bytes to the caller's
                    // stream.
                    replyStream->WriteBytes(p->data + 1, std::int32_t(p->lengthBytes - 1));
                    waitingForReply = false;
                }
                freePacket(p);
                it = held.erase(it);
            } else {
                ++it;
            }
        }
        if (!waitingForReply)
            break;
        if (Packet* p = nextPacket())
            held.push_back(p);
    }
    // Reached after an answer and after a timeout alike. True therefore does not prove that a
    // reply came; after a timeout nothing has been written to the caller's stream.
    waitingForReply = false;
    replyStream = nullptr;
    return true;
}

// Reads the message field by field and runs the procedure only if all of it makes sense. A message
// that ends early or names an unknown procedure is dropped without an answer, and a waiting caller
// then runs into its deadline.
void TransportPeer::executeProcedureCall(Packet* packet) {
    BitStream in(packet->data, packet->lengthBytes, false);
    std::uint8_t id = 0;
    std::uint32_t timestamp = 0;
    if (!in.Read(id))
        return;
    if (id == ID_TIMESTAMP) {
        if (!in.Read(timestamp) || !in.Read(id))
            return;
    }
    bool nameForm = false, waits = false, hasObject = false;
    std::uint32_t bits = 0;
    char name[maximumProcedureName + 1] = {};
    std::uint8_t position = ProcedureTable::notFound;
    if (!in.Read(nameForm))
        return;
    TextCompressor* tc = TextCompressor::Instance();
    if (nameForm) {
        if (!tc || !tc->DecodeText(name, int(sizeof name), in, 0))
            return;
        // Both forms end in a position in this peer's table, and an unknown name is caught by the
        // entry test below.
        position = procedures.Find(name);
    } else if (!in.Read(position)) {
        return;
    }
    const ProcedureTable::Entry* entry = procedures.At(position);
    if (!entry)
        return;
    if (!in.Read(waits) || !in.Read(bits) || !in.Read(hasObject))
        return;
    NetworkObjectId objectId;
    if (hasObject && !objectId.Read(in))
        return;
    // A member procedure needs an object, and a plain one must not be given one.
    if (entry->isMember != hasObject)
        return;
    // The input can be no longer than what is left of the message.
    if (bits > std::uint32_t(in.GetUnreadBits()))
        return;

    // Tells a directly connected caller the position, so its later calls can be shorter. The
    // mapping is sent unreliably: if it is lost, the next call comes by name again and triggers
    // another.
    if (nameForm && IsConnected(packet->sender)) {
        BitStream mapping;
        mapping.Write(std::uint8_t(ID_RPC_MAPPING));
        tc->EncodeText(entry->name.c_str(), 0, mapping, 0);
        mapping.Write(position);
        Send(mapping, HighPriority, Unreliable, 0, packet->sender, false);
    }

    std::unique_ptr<std::uint8_t[]> input;
    if (bits > 0) {
        // 13 bits need 2 bytes. The trailing parentheses zero the buffer, so bits beyond the data
        // do not hold leftovers.
        input.reset(new std::uint8_t[(bits + 7) / 8]());
        if (!in.ExtractBits(input.get(), std::int32_t(bits), false))
            return;
    }
    BitStream replyOut;
    ProcedureParameters parameters;
    // Null when the call has no data. The input, the reply stream and the parameters end with this
    // method, so a procedure must not keep pointers to them.
    parameters.input = input.get();
    parameters.numberOfBitsOfData = bits;
    parameters.sender = packet->sender;
    parameters.recipient = this;
    parameters.remoteTimestamp = timestamp;
    parameters.functionName = entry->name.c_str();
    parameters.replyToSender = &replyOut;
    if (entry->isMember) {
        // Without a registry, with a local number of 0xFFFF or with an unknown id there is no
        // object, and the function is not run.
        void* object =
            objectRegistry && objectId.localNumber != 0xFFFF ? objectRegistry->FindObject(objectId) : nullptr;
        if (object)
            entry->memberFunction(object, &parameters);
    } else {
        entry->function(&parameters);
    }
    // A waiting caller is answered even if no object was found or nothing was written. The reply
    // is then just the id byte, which is enough to end the wait.
    if (waits) {
        BitStream answer;
        answer.Write(std::uint8_t(ID_RPC_REPLY));
        if (replyOut.GetWriteOffset() > 0)
            answer.WriteBytes(replyOut.GetData(), replyOut.GetByteLength());
        Send(answer, HighPriority, Reliable, 0, packet->sender, false);
    }
}

const char* TransportPeer::GetProcedureName(const std::uint8_t* data, std::uint32_t lengthBits, PeerAddress sender) {
    // One buffer per thread: the packet logger asks on the update thread
    // while the owner may ask on its own.
    thread_local std::string procedureNameBuffer;
    procedureNameBuffer = "[UNKNOWN]";
    if (!data)
        return procedureNameBuffer.c_str();
    BitStream in(data, (lengthBits + 7) / 8, false);
    std::uint8_t id = 0;
    if (!in.Read(id))
        return procedureNameBuffer.c_str();
    // The 40 bits are the 32-bit timestamp and the 8-bit id after it, leaving the stream at the
    // name flag as in a message without a timestamp.
    if (id == ID_TIMESTAMP) {
        in.SkipBits(40);
    }
    bool nameForm = false;
    if (!in.Read(nameForm))
        return procedureNameBuffer.c_str();
    if (nameForm) {
        char name[maximumProcedureName + 1] = {};
        TextCompressor* tc = TextCompressor::Instance();
        if (tc && tc->DecodeText(name, int(sizeof name), in, 0))
            procedureNameBuffer = name;
        return procedureNameBuffer.c_str();
    }
    std::uint8_t position = 0;
    if (!in.Read(position))
        return procedureNameBuffer.c_str();
    // The slot and the table it holds are read below, so the lock must last until the name has
    // been copied.
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    // A position means something only in the table it was taken from: this peer's own when no
    // sender is given, otherwise the names recorded in the sender's slot. If the sender has no
    // slot, the name stays unknown.
    const ProcedureTable* table = &procedures;
    if (sender != UnassignedAddress) {
        const RemoteSlot* s = findSlotOwner(sender, true);
        table = s ? &s->procedureNames : nullptr;
    }
    if (table)
        if (const ProcedureTable::Entry* e = table->At(position))
            procedureNameBuffer = e->name;
    return procedureNameBuffer.c_str();
}

}  // namespace VNT

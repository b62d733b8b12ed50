// The object a script gets from "SendMarker": its "Received" signal fires
// when the remote process has answered, that is when everything it had
// queued for this connection before the request has arrived. A described
// object, not an instance; held by the caller and by the replicator's
// pending markers until the answer comes.
#pragma once

#include "core/reflection/Described.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/reflection/SignalSource.h"

namespace VNT {
namespace Network {

extern const char sNetworkMarker[];

class Marker : public Reflection::Described<Marker, sNetworkMarker>, public Reflection::SignalSource {
public:
    // Declares the class and its "Received" signal.
    static void registerClass();
    // "Received", for native code to connect to with its type.
    static const Reflection::SignalDesc<Marker, void()>& receivedSignal();

    Marker() = default;

    // Fires "Received"; handlers run at once on the calling thread.
    void fireReceived();
};

}  // namespace Network
}  // namespace VNT

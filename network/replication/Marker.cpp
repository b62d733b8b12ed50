#include "network/replication/Marker.h"

#include "core/reflection/SignalDescriptor.h"

namespace VNT {
namespace Network {

const char sNetworkMarker[] = "NetworkMarker";

namespace {
const Reflection::SignalDesc<Marker, void()>* eventReceived = nullptr;
}  // namespace

void Marker::registerClass() {
    classDescriptor();
    eventReceived = &Reflection::signal<Marker, void()>("Received");
}

void Marker::fireReceived() { eventReceived->raise(this); }

}  // namespace Network
}  // namespace VNT

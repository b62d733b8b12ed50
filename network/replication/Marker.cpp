/*
 * Registers the marker class with its one signal and raises that signal; registerClass has to run
 * before fireReceived, which raises through the pointer it fills.
 */
#include "network/replication/Marker.h"

#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"

namespace VNT {
namespace Network {

const char sNetworkMarker[] = "NetworkMarker";

namespace {
// Null until registerClass has run.
const Reflection::SignalDesc<Marker, void()>* eventReceived = nullptr;
}  // namespace

const Reflection::SignalDesc<Marker, void()>& Marker::receivedSignal() {
    return Reflection::registeredSignal(eventReceived, "Received");
}

void Marker::registerClass() {
    classDescriptor();
    eventReceived = &Reflection::signal<Marker, void()>("Received");
}

void Marker::fireReceived() { eventReceived->raise(this); }

}  // namespace Network
}  // namespace VNT

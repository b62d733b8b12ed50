/*
 * Ties the settings' members and the two enums to the text names that reflection uses. The two
 * physics choices go through setters, which drop an equal value and otherwise store it and
 * announce the change through descriptor pointers filled in by registration. Registration
 * therefore has to run before either setter changes a value.
 */
#include "network/NetworkSettings.h"

#include "core/reflection/EnumDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"

namespace VNT {

// The header's extern declaration gives this const array external linkage. The base class takes it
// as a template argument, so every source must refer to this one object.
const char sNetworkSettings[] = "NetworkSettings";

namespace Reflection {

// An enumerator added to the header needs a pair here as well, or its value has no registered
// name.
template <>
EnumDesc<NetworkSettings::PhysicsSendMethod>::EnumDesc()
    : EnumDescriptor("PhysicsSendMethod", typeid(NetworkSettings::PhysicsSendMethod)) {
    addPair(NetworkSettings::ErrorComputation, "ErrorComputation");
    addPair(NetworkSettings::RoundRobin, "RoundRobin");
}

template <>
EnumDesc<NetworkSettings::PhysicsReceiveMethod>::EnumDesc()
    : EnumDescriptor("PhysicsReceiveMethod", typeid(NetworkSettings::PhysicsReceiveMethod)) {
    addPair(NetworkSettings::Direct, "Direct");
    addPair(NetworkSettings::Interpolation, "Interpolation");
}

}  // namespace Reflection

namespace {
// Null until registerClass fills them in; the setters dereference them without a test.
const Reflection::PropertyDescriptor* propPhysicsSend = nullptr;
const Reflection::PropertyDescriptor* propPhysicsReceive = nullptr;
}  // namespace

void NetworkSettings::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    // Shown in the editor and saved with the settings.
    const int flags = PropertyFlags::Standard;
    typedef NetworkSettings N;
    // Bound straight to the field, so a plain C++ assignment to it raises no change event, unlike
    // the setters of the two physics choices.
    property<N>("PrintPhysicsErrors", "Diagnostics", &N::printPhysicsErrors, flags);
    property<N>("PrintInstances", "Diagnostics", &N::printInstances, flags);
    property<N>("PrintProperties", "Diagnostics", &N::printProperties, flags);
    property<N>("PrintPacketBuffer", "Diagnostics", &N::printPacketBuffer, flags);
    propPhysicsSend = &property<N>("PhysicsSend", "Replication", &N::getPhysicsSend, &N::setPhysicsSend, flags);
    propPhysicsReceive =
        &property<N>("PhysicsReceive", "Replication", &N::getPhysicsReceive, &N::setPhysicsReceive, flags);
    property<N>("PhysicsReplicationUpdateRate", "Replication", &N::physicsReplicationUpdateRate, flags);
    property<N>("Test1", "Diagnostics", &N::test1, flags);
    property<N>("Test2", "Diagnostics", &N::test2, flags);
    property<N>("Test3", "Diagnostics", &N::test3, flags);
    property<N>("Test4", "Diagnostics", &N::test4, flags);
    property<N>("PhysicsMtuAdjust", "Replication", &N::physicsMtuAdjust, flags);
    property<N>("ReplicationMtuAdjust", "Replication", &N::replicationMtuAdjust, flags);
    property<N>("MaxSendBuffer", "Replication", &N::maxSendBuffer, flags);
    property<N>("SendRate", "Replication", &N::sendRate, flags);
    property<N>("MaxSendBPS", "Simulator", &N::maxSendBps, flags);
    property<N>("MinExtraPing", "Simulator", &N::minExtraPing, flags);
    property<N>("ExtraPingVariance", "Simulator", &N::extraPingVariance, flags);
    property<N>("ConnectionsPerAddress", "Server", &N::connectionsPerAddress, flags);
}

NetworkSettings::NetworkSettings() { setName("Network"); }

void NetworkSettings::setPhysicsSend(PhysicsSendMethod value) {
    if (value == physicsSend)
        return;
    // Stored before the event, so a listener that reads the setting sees the new value. From the
    // default ErrorComputation, setting RoundRobin twice raises one event: the second call finds
    // an equal value and returns.
    physicsSend = value;
    Reflection::raisePropertyChanged(this, *propPhysicsSend);
}

void NetworkSettings::setPhysicsReceive(PhysicsReceiveMethod value) {
    if (value == physicsReceive)
        return;
    physicsReceive = value;
    Reflection::raisePropertyChanged(this, *propPhysicsReceive);
}

}  // namespace VNT

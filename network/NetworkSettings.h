// The settings item "Network": diagnostics switches of replication, the
// transport's network simulator, the choice of physics sender and receiver
// and the tuning of replication. Saved with the other settings items;
// readers take the fields directly whenever they need them.
#pragma once

#include "core/settings/GlobalSettingsItem.h"

namespace VNT {

extern const char sNetworkSettings[];

class NetworkSettings : public GlobalSettingsItem<NetworkSettings, sNetworkSettings> {
public:
    // Declares the class, its enums, its reflected members and its creator;
    // called by the library's registration.
    static void registerClass();

    enum PhysicsSendMethod : std::int32_t { ErrorComputation = 0, RoundRobin = 1 };
    enum PhysicsReceiveMethod : std::int32_t { Direct = 0, Interpolation = 1 };

    // The defaults, named "Network".
    NetworkSettings();

    PhysicsSendMethod getPhysicsSend() const { return physicsSend; }
    void setPhysicsSend(PhysicsSendMethod value);
    PhysicsReceiveMethod getPhysicsReceive() const { return physicsReceive; }
    void setPhysicsReceive(PhysicsReceiveMethod value);

    bool printPhysicsErrors = false;
    bool printInstances = false;
    bool printProperties = false;
    bool printPacketBuffer = false;
    PhysicsSendMethod physicsSend = ErrorComputation;
    PhysicsReceiveMethod physicsReceive = Interpolation;
    int physicsReplicationUpdateRate = 3000;
    bool test1 = false;
    bool test2 = false;
    bool test3 = false;
    bool test4 = false;
    int physicsMtuAdjust = -80;
    int replicationMtuAdjust = -200;
    int maxSendBuffer = 1;
    float sendRate = 90.0f;
    int maxSendBps = 0;
    int minExtraPing = 0;
    int extraPingVariance = 0;
    // The connections a server takes from one address (every port of it):
    // a few players behind one router. A LAN game whose players share one
    // address raises it; a server clamps it to 1 to 64.
    int connectionsPerAddress = 4;
    // Not reflected: the fraction of the datagrams sent that the simulator
    // loses, set by the host's --packet-loss for measurements.
    float packetLoss = 0.0f;
};

}  // namespace VNT

#include "network/NetworkSettings.h"

#include "core/Instance.h"
#include "core/reflection/PropertyDescriptor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using VNT::NetworkSettings;

namespace {

struct ChangeCounter : VNT::Listener<VNT::Instance, VNT::PropertyChanged> {
    int count = 0;
    void onEvent(VNT::Instance*, const VNT::PropertyChanged&) override { ++count; }
};

}  // namespace

TEST(NetworkSettings, DefaultsNameAndKeys) {
    NetworkSettings* s = NetworkSettings::singleton();
    EXPECT_EQ(s->getName(), "Network");
    EXPECT_EQ(s->getClassName().toString(), "NetworkSettings");
    EXPECT_FALSE(s->printInstances);
    EXPECT_EQ(s->getPhysicsSend(), NetworkSettings::ErrorComputation);
    EXPECT_EQ(s->getPhysicsReceive(), NetworkSettings::Interpolation);
    EXPECT_EQ(s->physicsReplicationUpdateRate, 3000);
    EXPECT_EQ(s->physicsMtuAdjust, -80);
    EXPECT_EQ(s->replicationMtuAdjust, -200);
    EXPECT_EQ(s->maxSendBuffer, 1);
    EXPECT_EQ(s->sendRate, 90.0f);
    EXPECT_EQ(s->maxSendBps, 0);

    std::set<std::string> keys;
    for (const auto* p : NetworkSettings::classDescriptor().properties)
        if (&p->getOwner() == &NetworkSettings::classDescriptor()) {
            keys.insert(p->getName().toString());
            EXPECT_TRUE(p->isPublic() && p->isStreaming()) << p->getName().toString();
        }
    const std::set<std::string> expected = {
        "PrintPhysicsErrors", "PrintInstances", "PrintProperties", "PrintPacketBuffer", "PhysicsSend",
        "PhysicsReceive", "PhysicsReplicationUpdateRate", "Test1", "Test2", "Test3", "Test4", "PhysicsMtuAdjust",
        "ReplicationMtuAdjust", "MaxSendBuffer", "SendRate", "MaxSendBPS", "MinExtraPing", "ExtraPingVariance"};
    EXPECT_EQ(keys, expected);
}

TEST(NetworkSettings, OnlyChangedValuesRaiseChanges) {
    NetworkSettings* s = NetworkSettings::singleton();
    ChangeCounter counter;
    s->addListener(&counter);
    const auto& properties = NetworkSettings::classDescriptor().properties;
    const auto* send = *properties.findDescriptor("PhysicsSend");
    const auto* rate = *properties.findDescriptor("SendRate");
    EXPECT_TRUE(rate->fromString(s, "90"));
    s->setPhysicsSend(NetworkSettings::ErrorComputation);
    EXPECT_EQ(counter.count, 0);
    EXPECT_TRUE(send->fromString(s, "RoundRobin"));
    EXPECT_EQ(s->getPhysicsSend(), NetworkSettings::RoundRobin);
    EXPECT_TRUE(rate->fromString(s, "30"));
    EXPECT_EQ(counter.count, 2);
    s->setPhysicsSend(NetworkSettings::ErrorComputation);
    EXPECT_TRUE(rate->fromString(s, "90"));
    s->removeListener(&counter);
}

TEST(NetworkSettings, ASecondItemIsRefused) {
    NetworkSettings::singleton();
    try {
        VNT::Instance::createInstance<NetworkSettings>();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "singleton NetworkSettings already exists");
    }
}

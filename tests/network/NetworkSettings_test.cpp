/*
 * Checks the process-wide network settings item: its defaults, its property names, its change
 * events, the refusal of a second item and the round trip through the settings file. The tests
 * work on the one object that singleton() returns, so a value left changed by one would be seen by
 * the next. For that reason those that alter values set them back before they end.
 */
#include "network/NetworkSettings.h"

#include "core/Instance.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/GlobalSettings.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

using VNT::NetworkSettings;

namespace {

// Counts the property changes that an instance reports, whichever property they concern.
struct ChangeCounter : VNT::Listener<VNT::Instance, VNT::PropertyChanged> {
    int count = 0;
    void onEvent(VNT::Instance*, const VNT::PropertyChanged&) override { ++count; }
};

}  // namespace

TEST(NetworkSettings, DefaultsNameAndKeys) {
    // The defaults can be checked only while the shared item is untouched, which relies on the
    // other tests restoring what they change.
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
    EXPECT_EQ(s->connectionsPerAddress, 4);

    // Collecting the names in a set makes the comparison independent of the order of declaration.
    // Properties with another owner are left out, and each of the class's own must be both public
    // and streaming.
    std::set<std::string> keys;
    for (const auto* p : NetworkSettings::classDescriptor().properties)
        if (&p->getOwner() == &NetworkSettings::classDescriptor()) {
            keys.insert(p->getName().toString());
            EXPECT_TRUE(p->isPublic() && p->isStreaming()) << p->getName().toString();
        }
    const std::set<std::string> expected = {"PrintPhysicsErrors",
                                            "PrintInstances",
                                            "PrintProperties",
                                            "PrintPacketBuffer",
                                            "PhysicsSend",
                                            "PhysicsReceive",
                                            "PhysicsReplicationUpdateRate",
                                            "Test1",
                                            "Test2",
                                            "Test3",
                                            "Test4",
                                            "PhysicsMtuAdjust",
                                            "ReplicationMtuAdjust",
                                            "MaxSendBuffer",
                                            "SendRate",
                                            "MaxSendBPS",
                                            "MinExtraPing",
                                            "ExtraPingVariance",
                                            "ConnectionsPerAddress"};
    EXPECT_EQ(keys, expected);
}

TEST(NetworkSettings, OnlyChangedValuesRaiseChanges) {
    NetworkSettings* s = NetworkSettings::singleton();
    ChangeCounter counter;
    s->addListener(&counter);
    const auto& properties = NetworkSettings::classDescriptor().properties;
    const auto* send = *properties.findDescriptor("PhysicsSend");
    const auto* rate = *properties.findDescriptor("SendRate");
    // SendRate is 90 already, so the text is accepted and fromString returns true, yet no change
    // may be raised. The setter on the next line is held to the same rule with the default
    // PhysicsSend.
    EXPECT_TRUE(rate->fromString(s, "90"));
    s->setPhysicsSend(NetworkSettings::ErrorComputation);
    EXPECT_EQ(counter.count, 0);
    EXPECT_TRUE(send->fromString(s, "RoundRobin"));
    EXPECT_EQ(s->getPhysicsSend(), NetworkSettings::RoundRobin);
    EXPECT_TRUE(rate->fromString(s, "30"));
    // One change for PhysicsSend and one for SendRate make 2. The calls with equal values before
    // them added nothing.
    EXPECT_EQ(counter.count, 2);
    // The defaults go back for the tests that follow. These two changes are counted as well, but
    // the count is no longer looked at.
    s->setPhysicsSend(NetworkSettings::ErrorComputation);
    EXPECT_TRUE(rate->fromString(s, "90"));
    // The counter is a local object and the settings item outlives it, so leaving it registered
    // would leave the item with a dangling listener.
    s->removeListener(&counter);
}

TEST(NetworkSettings, ASecondItemIsRefused) {
    // This makes sure that the item exists, so that the creation below is the second one even when
    // the test runs alone.
    NetworkSettings::singleton();
    try {
        VNT::Instance::createInstance<NetworkSettings>();
        // FAIL is reached only if the constructor lets a second item through. It does not throw by
        // default, so the handler below does not mistake it for the refusal.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "singleton NetworkSettings already exists");
    }
}

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which then fails the searches of the caller.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Puts the process-wide item back to its defaults.
void restoreDefaults(NetworkSettings* s) {
    // These are the six values that the save test changes. A test that changes another one has to
    // add it here.
    s->printInstances = false;
    s->setPhysicsSend(NetworkSettings::ErrorComputation);
    s->sendRate = 90.0f;
    s->maxSendBps = 0;
    s->minExtraPing = 0;
    s->replicationMtuAdjust = -200;
}

}  // namespace

TEST(NetworkSettings, SavedAndLoadedWithTheOtherSettings) {
    // The temporary folders come first because saveState and settingsFilePath below depend on
    // where the user's folders are.
    testing_support::TempUserFolders folders;
    std::shared_ptr<VNT::GlobalSettings> root = VNT::GlobalSettings::singleton();
    NetworkSettings* s = NetworkSettings::singleton();
    ASSERT_EQ(s->getParent(), root.get());
    // Each value differs from its default, so a load that did nothing could not pass.
    s->printInstances = true;
    s->setPhysicsSend(NetworkSettings::RoundRobin);
    s->sendRate = 30.5f;
    s->maxSendBps = 12345;
    s->minExtraPing = 77;
    s->replicationMtuAdjust = -150;
    root->saveState();
    const std::string file = readFile(VNT::GlobalSettings::settingsFilePath());
    EXPECT_NE(VNT::GlobalSettings::settingsFilePath().find("/GlobalSettings7.xml"), std::string::npos);
    EXPECT_NE(file.find("\"NetworkSettings\""), std::string::npos) << file;
    // ExtraPingVariance was not set above, so finding it shows that values left alone are written
    // too.
    for (const char* key : {"PrintInstances", "PhysicsSend", "SendRate", "MaxSendBPS", "MinExtraPing",
                            "ReplicationMtuAdjust", "ExtraPingVariance"})
        EXPECT_NE(file.find(std::string("\"") + key + "\""), std::string::npos) << key;

    // With the defaults back in memory, the values checked after loadState can come only from the
    // file.
    restoreDefaults(s);
    root->loadState();
    EXPECT_TRUE(s->printInstances);
    EXPECT_EQ(s->getPhysicsSend(), NetworkSettings::RoundRobin);
    // 30.5 has an exact binary form, so the value survives the trip through text and can be
    // compared without a tolerance.
    EXPECT_EQ(s->sendRate, 30.5f);
    EXPECT_EQ(s->maxSendBps, 12345);
    EXPECT_EQ(s->minExtraPing, 77);
    EXPECT_EQ(s->replicationMtuAdjust, -150);
    restoreDefaults(s);
}

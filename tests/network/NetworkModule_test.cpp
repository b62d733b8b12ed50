/*
 * Initializes the networking module with a version text and checks that a new server takes it as
 * its connection password.
 */
#include "network/NetworkModule.h"

#include "network/NetworkSettings.h"
#include "network/peers/Server.h"

#include "core/settings/GlobalSettings.h"
#include "transport/peer/TransportPeerInterface.h"

#include <gtest/gtest.h>

#include <string>

using namespace VNT;

TEST(NetworkModule, TheVersionIsTheServersPassword) {
    // The version is state of the whole process, so the old text is kept and put back at the end.
    const std::string before = Network::networkVersion();
    Network::initializeModule("Vantor test 7");
    EXPECT_EQ(Network::networkVersion(), "Vantor test 7");
    EXPECT_EQ(NetworkSettings::singleton()->getParent(), GlobalSettings::singleton().get());
    auto server = Instance::createInstance<Network::Server>();
    char password[64] = {};
    // Length goes in as the buffer size and comes back as the password's length.
    int length = int(sizeof password);
    server->getTransport()->GetConnectionPassword(password, &length);
    EXPECT_EQ(std::string(password, std::size_t(length)), "Vantor test 7");
    EXPECT_EQ(server->getTransport()->GetIncomingLimit(), 64);
    Network::initializeModule(before);
}

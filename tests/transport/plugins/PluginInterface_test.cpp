/*
 * Calls the base plug-in's hooks directly, with no peer behind them, and pins the numeric values
 * of the result codes.
 */
#include "transport/plugins/PluginInterface.h"

#include "transport/plugins/Packet.h"
#include "transport/reliability/MessageRecord.h"

#include <gtest/gtest.h>

// A plug-in that overrides nothing passes every packet on and ignores the
// other hooks.
TEST(PluginInterface, DefaultsPassEveryPacketOn) {
    VNT::PluginInterface plugin;
    VNT::Packet packet;
    VNT::MessageRecord record;
    const std::uint8_t byte = 0;
    // Null works here only while the default hooks leave the peer unused.
    plugin.OnAttach(nullptr);
    plugin.OnStartup(nullptr);
    plugin.Update(nullptr);
    // The length is in bits, so 8 covers exactly the one byte supplied.
    plugin.OnRawSend(&byte, 8, VNT::UnassignedAddress);
    plugin.OnRawReceive(&byte, 8, VNT::UnassignedAddress);
    plugin.OnMessageRecord(record, 0, 0, 0, 0, true);
    plugin.OnCloseConnection(nullptr, VNT::UnassignedAddress);
    plugin.OnShutdown(nullptr);
    plugin.OnDetach(nullptr);
    EXPECT_EQ(plugin.OnReceive(nullptr, &packet), VNT::PluginInterface::PassOn);
    EXPECT_EQ(VNT::PluginInterface::PassOn, 1);
    EXPECT_EQ(VNT::PluginInterface::ReleaseAndStop, 0);
    EXPECT_EQ(VNT::PluginInterface::KeepAndStop, 2);
}

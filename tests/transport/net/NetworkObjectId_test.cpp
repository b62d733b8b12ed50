/*
 * Checks that the peer-to-peer switch, which all ids share, decides whether the address takes part
 * in comparing ids and in writing them to a stream.
 */
#include "transport/net/NetworkObjectId.h"

#include "transport/BitStream.h"

#include <gtest/gtest.h>

using VNT::NetworkObjectId;

TEST(NetworkObjectId, AddressCountsOnlyPeerToPeer) {
    NetworkObjectId a, b;
    a.address = VNT::PeerAddress(0x0100007F, 10);
    b.address = VNT::PeerAddress(0x0200007F, 10);
    a.localNumber = b.localNumber = 42;
    NetworkObjectId::SetPeerToPeer(false);
    EXPECT_TRUE(a == b);
    VNT::BitStream s;
    a.Write(s);
    EXPECT_EQ(s.GetWriteOffset(), 16);
    NetworkObjectId::SetPeerToPeer(true);
    EXPECT_FALSE(a == b);
    VNT::BitStream t;
    a.Write(t);
    // 64 bits are 32 of address, 16 of port and the 16 of the local number.
    EXPECT_EQ(t.GetWriteOffset(), 64);
    EXPECT_EQ(t.GetData()[0], 127);  // the address travels as a.b.c.d
    NetworkObjectId back;
    ASSERT_TRUE(back.Read(t));
    EXPECT_TRUE(back == a);
    EXPECT_FALSE(back.Read(t));
    NetworkObjectId::SetPeerToPeer(false);
}

/*
 * Checks how an address and port become text, how text is read back, how addresses are ordered,
 * and that texts made on two threads do not mix. Parsing always starts from an address that
 * already holds values, so the cases also show which parts a text leaves as they were.
 */
#include "transport/net/PeerAddress.h"

#include "platform/net/Winsock.h"

#include <gtest/gtest.h>

#include <thread>

using VNT::PeerAddress;

TEST(PeerAddress, TextForms) {
    PeerAddress a(win::inet_addr("10.0.0.5"), 53640);
    EXPECT_EQ(a.ToString(false), "10.0.0.5");
    EXPECT_EQ(a.ToString(true), "10.0.0.5:53640");
    EXPECT_EQ(VNT::UnassignedAddress.ToString(true), "255.255.255.255:65535");
}

TEST(PeerAddress, SetFromText) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"localhost:2000", "127.0.0.1:2000"},
        {"LocalHost", "127.0.0.1:99"},
        {":7", "1.2.3.4:7"},
        {"192.168.1.20:65535", "192.168.1.20:65535"},
        {"192.168.1.20", "192.168.1.20:99"},
        {"some.host.name:80", "255.255.255.255:80"},
        {"1.2.3.4:", "1.2.3.4:99"},
        // The host is at most 22 characters, the port text stops at the
        // 32nd character of the text.
        {"1.2.3.4                    :12", "255.255.255.255:12"},
        {"1.1.1.1                    :12345", "255.255.255.255:1234"},
        {"1.1.1.1:123456789012345678901234567890", "1.1.1.1:722"},  // "1234567890" cut to 16 bits
    };
    for (const Case& c : cases) {
        PeerAddress a(win::inet_addr("1.2.3.4"), 99);
        a.SetFromText(c.text);
        EXPECT_EQ(a.ToString(true), c.expected) << c.text;
    }
}

TEST(PeerAddress, OrdersByAddressThenPort) {
    // c has the larger address but the smallest port, so it sorts last only if the address is
    // compared first.
    PeerAddress a(1, 5), b(1, 6), c(2, 0);
    EXPECT_EQ(PeerAddress::Compare(a, b), -1);
    EXPECT_EQ(PeerAddress::Compare(b, a), 1);
    EXPECT_EQ(PeerAddress::Compare(c, b), 1);
    EXPECT_EQ(PeerAddress::Compare(a, a), 0);
    EXPECT_TRUE(a == PeerAddress(1, 5));
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a < c);
}

TEST(PeerAddress, TextIsNotSharedBetweenThreads) {
    const PeerAddress mine(win::inet_addr("10.1.1.1"), 1);
    const std::string before = mine.ToString(true);
    std::thread other([] {
        for (int i = 0; i < 1000; ++i)
            PeerAddress(win::inet_addr("10.2.2.2"), 2).ToString(true);
    });
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(mine.ToString(true), before);
    other.join();
}

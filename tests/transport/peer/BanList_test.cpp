/*
 * Checks a list of banned address texts. Time is passed in by the caller, so expiry is tested
 * without waiting.
 */
#include "transport/peer/BanList.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

TEST(BanListTest, EntriesMatchExactlyOrUpToAStar) {
    BanList bans;
    bans.Ban("192.168.*", 0, 1000);
    bans.Ban("10.0.0.5", 0, 1000);
    struct Case {
        const char* address;
        bool banned;
    } cases[] = {
        {"192.168.1.20", true}, {"192.168.", false}, {"192.169.1.1", false}, {"10.0.0.5", true}, {"10.0.0.50", false},
        {"10.0.0.", false},     {"", false},         {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bans.IsBanned(c.address, 2000), c.banned) << (c.address ? c.address : "null");
}

TEST(BanListTest, ExpiryRemovesEntriesAtTheNextTest) {
    BanList bans;
    bans.Ban("1.2.3.4", 0, 5000);  // never expires
    // Banned at 5000 for 1: it still holds at 5001 and is gone at 5002.
    bans.Ban("5.6.7.8", 1, 5000);
    EXPECT_TRUE(bans.IsBanned("5.6.7.8", 5001));
    EXPECT_FALSE(bans.IsBanned("5.6.7.8", 5002));
    // The expired entry was removed by the test itself, not just skipped.
    EXPECT_EQ(bans.Size(), 1u);
    EXPECT_TRUE(bans.IsBanned("1.2.3.4", 0xFFFFFFF0u));
    // A renewed ban takes the new expiry.
    bans.Ban("1.2.3.4", 10, 100);
    EXPECT_FALSE(bans.IsBanned("1.2.3.4", 200));
}

TEST(BanListTest, TextsOutsideTheRulesAreIgnored) {
    BanList bans;
    bans.Ban("1234567890123456", 0, 0);  // 16 characters
    bans.Ban("", 0, 0);
    bans.Ban(nullptr, 0, 0);
    EXPECT_EQ(bans.Size(), 0u);
    bans.Ban("1.1.1.1", 0, 0);
    bans.Ban("2.2.2.2", 0, 0);
    bans.Unban("1.1.1.1");
    EXPECT_FALSE(bans.IsBanned("1.1.1.1", 0));
    EXPECT_TRUE(bans.IsBanned("2.2.2.2", 0));
    bans.Clear();
    EXPECT_EQ(bans.Size(), 0u);
}

}  // namespace
}  // namespace VNT

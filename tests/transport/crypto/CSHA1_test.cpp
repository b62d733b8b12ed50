/*
 * Compares SHA-1 digests with published values. A hash object takes its message through one or
 * more Update calls, Final closes it, and only then is Digest read; Reset makes the object ready
 * for another message.
 */
#include "transport/crypto/CSHA1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string hex(const std::uint8_t* d, int n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; ++i)
        s += digits[d[i] >> 4], s += digits[d[i] & 15];
    return s;
}

}  // namespace

// The FIPS 180-1 test vectors, fed whole and in uneven runs.
TEST(CSHA1, MatchesThePublishedVectors) {
    const std::string million(1000000, 'a');
    struct Case {
        std::string message;
        const char* digest;
    };
    // The lengths matter as well: 56 bytes leave no room in a 64-byte block for the end mark and
    // the length, and a million bytes are exactly 15625 blocks, so both need a further block for
    // the padding.
    const Case cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.message.data());
        VNT::CSHA1 whole;
        whole.Update(bytes, std::uint32_t(c.message.size()));
        whole.Final();
        EXPECT_EQ(hex(whole.Digest(), 20), c.digest) << c.message.size() << " bytes";

        VNT::CSHA1 inRuns;
        std::size_t at = 0, step = 1;
        while (at < c.message.size()) {
            const std::size_t n = std::min(step, c.message.size() - at);
            inRuns.Update(bytes + at, std::uint32_t(n));
            at += n;
            // Runs of 1, 4, 13, 40, 121 and so on end at uneven places within the 64-byte blocks.
            step = step * 3 + 1;
        }
        inRuns.Final();
        EXPECT_EQ(hex(inRuns.Digest(), 20), c.digest) << c.message.size() << " bytes in runs";
    }
}

TEST(CSHA1, ResetStartsAFreshHash) {
    VNT::CSHA1 h;
    const std::uint8_t junk[3] = {1, 2, 3};
    h.Update(junk, 3);
    // Any junk bytes or message length kept from before would change the digest.
    h.Reset();
    h.Update(reinterpret_cast<const std::uint8_t*>("abc"), 3);
    h.Final();
    EXPECT_EQ(hex(h.Digest(), 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

#include "transport/crypto/BlockEncryptor.h"

#include "transport/crypto/TransportRandom.h"

#include <gtest/gtest.h>

#include <vector>

using VNT::BlockEncryptor;

namespace {

const std::uint8_t key[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                              0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

std::vector<std::uint8_t> encrypt(BlockEncryptor& e, const std::vector<std::uint8_t>& plain) {
    std::vector<std::uint8_t> buffer(plain.size() + BlockEncryptor::maximumOverhead);
    std::copy(plain.begin(), plain.end(), buffer.begin());
    std::uint32_t length = 0;
    e.Encrypt(buffer.data(), std::uint32_t(plain.size()), buffer.data(), &length);
    buffer.resize(length);
    return buffer;
}

}  // namespace

TEST(BlockEncryptor, PaddingMakesWholeBlocks) {
    BlockEncryptor e;
    e.SetKey(key);
    struct Case {
        std::size_t plain, encrypted;
    };
    const Case cases[] = {{0, 16}, {10, 16}, {11, 32}, {26, 32}, {27, 48}, {1400, 1408}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> plain(c.plain);
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i] = std::uint8_t(i * 7 + 1);
        std::vector<std::uint8_t> sealed = encrypt(e, plain);
        EXPECT_EQ(sealed.size(), c.encrypted) << c.plain << " bytes";
        std::uint32_t length = 0;
        ASSERT_TRUE(e.Decrypt(sealed.data(), std::uint32_t(sealed.size()), sealed.data(), &length)) << c.plain;
        sealed.resize(length);
        EXPECT_EQ(sealed, plain) << c.plain << " bytes";
    }
}

TEST(BlockEncryptor, SameDatagramEncryptsDifferentlyEachTime) {
    BlockEncryptor e;
    e.SetKey(key);
    const std::vector<std::uint8_t> plain(40, 0x11);
    EXPECT_NE(encrypt(e, plain), encrypt(e, plain));
}

// The checksum is a sum of bytes, so a damaged datagram whose garbled block
// sums alike passes it, about once in a thousand: the random padding and
// chaining value come from a generator seeded here, so every run checks the
// same datagram (one that no single bit flip turns into another sum).
TEST(BlockEncryptor, RefusesDamagedOrMisshapenInput) {
    VNT::TransportRandom::Process().Seed(1);
    BlockEncryptor e;
    e.SetKey(key);
    std::vector<std::uint8_t> sealed = encrypt(e, std::vector<std::uint8_t>(50, 0x42));
    std::uint32_t length = 0;
    std::vector<std::uint8_t> out(sealed.size());
    EXPECT_FALSE(e.Decrypt(sealed.data(), 17, out.data(), &length));
    EXPECT_FALSE(e.Decrypt(sealed.data(), 8, out.data(), &length));
    EXPECT_FALSE(e.Decrypt(nullptr, 16, out.data(), &length));
    int accepted = 0;
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        std::vector<std::uint8_t> damaged = sealed;
        damaged[i] ^= 0x01;
        accepted += e.Decrypt(damaged.data(), std::uint32_t(damaged.size()), out.data(), &length);
    }
    EXPECT_EQ(accepted, 0);

    // The other end with a different key cannot read it.
    BlockEncryptor other;
    std::uint8_t otherKey[16];
    std::copy(key, key + 16, otherKey);
    otherKey[3] ^= 0x80;
    other.SetKey(otherKey);
    EXPECT_FALSE(other.Decrypt(sealed.data(), std::uint32_t(sealed.size()), out.data(), &length));
}

TEST(BlockEncryptor, KeyBytesAfterTheFirstZeroCountAsZero) {
    std::uint8_t a[16] = {9, 8, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::uint8_t b[16] = {9, 8, 7, 0};
    BlockEncryptor x, y;
    x.SetKey(a);
    y.SetKey(b);
    std::vector<std::uint8_t> sealed = encrypt(x, std::vector<std::uint8_t>(33, 5));
    std::uint32_t length = 0;
    EXPECT_TRUE(y.Decrypt(sealed.data(), std::uint32_t(sealed.size()), sealed.data(), &length));
    EXPECT_EQ(length, 33u);
}

TEST(BlockEncryptor, ChecksumOfKnownRuns) {
    EXPECT_EQ(BlockEncryptor::Checksum(nullptr, 0), 0u);
    // First byte: x = (55665 >> 8) ^ b = 0xD9 ^ b.
    const std::uint8_t zero = 0;
    EXPECT_EQ(BlockEncryptor::Checksum(&zero, 1), 0xD9u);
    const std::uint8_t run[2] = {0xD9, 0x00};
    // x0 = 0, r = (0 + 55665) * 52845 + 22719 mod 65536 = 0xDBDC; x1 = 0xDB.
    EXPECT_EQ(BlockEncryptor::Checksum(run, 2), 0xDBu);
}

// Long runs drive the 16-bit recurrence through every product of (x + r) and
// c1, most of which exceed the range of int; the sums were computed apart.
TEST(BlockEncryptor, ChecksumOfLongRuns) {
    std::vector<std::uint8_t> counting(256), ones(1000, 0xFF);
    for (int i = 0; i < 256; ++i)
        counting[std::size_t(i)] = std::uint8_t(i);
    const std::uint8_t abc[3] = {'a', 'b', 'c'};
    struct Case {
        const char* name;
        const std::uint8_t* data;
        std::uint32_t length;
        std::uint32_t sum;
    } cases[] = {
        {"abc", abc, 3, 413},
        {"0 to 255", counting.data(), 256, 34217},
        {"1000 x 0xFF", ones.data(), 1000, 124205},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockEncryptor::Checksum(c.data, c.length), c.sum) << c.name;
}

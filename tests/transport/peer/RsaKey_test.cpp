/*
 * Checks RSA keys on small numbers that can be followed by hand and on a generated key of full
 * size. Each round trip applies the public operation to a message and the private one to the
 * result, which must give the message back.
 */
#include "transport/peer/RsaKey.h"

#include "transport/crypto/TransportRandom.h"

#include <gtest/gtest.h>

#include <cstring>

namespace VNT {
namespace {

// Writes the number lowest byte first and fills the rest with zeros: 3233 would begin with 0xA1,
// 0x0C.
void fromU64(std::uint64_t v, std::uint8_t* out16) {
    std::memset(out16, 0, 16);
    for (int i = 0; i < 8; ++i)
        out16[i] = std::uint8_t(v >> (8 * i));
}

TEST(RsaKeyTest, SmallPrimesGiveTheTextbookKey) {
    // P = 61, Q = 53: n = 3233, phi = 3120 (below 65535, so e starts at 5);
    // gcd(3120, 5) = 5, gcd(3120, 7) = 1: e = 7.
    std::uint8_t p[16], q[16];
    fromU64(61, p);
    fromU64(53, q);
    RsaKey key;
    ASSERT_TRUE(key.SetPrimes(p, q));
    EXPECT_EQ(key.PublicExponent(), 7u);
    std::uint8_t modulus[32];
    key.GetModulus(modulus);
    EXPECT_EQ(modulus[0] | modulus[1] << 8, 3233);
    // The message is the number 65; it must be below the modulus 3233 to come back unchanged.
    std::uint8_t message[32] = {65}, cipher[32], back[32];
    RsaKey::PublicOperation(message, 7, modulus, cipher);
    // 65^7 mod 3233 = 1317 (worked by hand: 65^2=4225-3233=992, ...).
    EXPECT_NE(std::memcmp(cipher, message, 32), 0);
    ASSERT_TRUE(key.PrivateOperation(cipher, back));
    EXPECT_EQ(std::memcmp(back, message, 32), 0);
}

TEST(RsaKeyTest, GeneratedKeyRoundTripsA160BitNumber) {
    TransportRandom random;
    // A fixed seed makes every run test the same key.
    random.Seed(12345);
    RsaKey key;
    key.Generate(random);
    ASSERT_TRUE(key.HasPrivateKey());
    EXPECT_GE(key.PublicExponent(), 65537u);
    std::uint8_t modulus[32];
    key.GetModulus(modulus);
    // Each prime is at least 2^127, so the product is at least 2^254 and its top byte at least
    // 0x40.
    EXPECT_GE(modulus[31], 0x40) << "two 128-bit primes with the top bit set";
    std::uint8_t message[32] = {}, cipher[32], back[32];
    // 20 bytes are 160 bits, so the message stays below the modulus.
    for (int i = 0; i < 20; ++i)
        message[i] = std::uint8_t(i * 37 + 1);
    RsaKey::PublicOperation(message, key.PublicExponent(), modulus, cipher);
    ASSERT_TRUE(key.PrivateOperation(cipher, back));
    EXPECT_EQ(std::memcmp(back, message, 32), 0);
}

TEST(RsaKeyTest, PrimalityTest) {
    TransportRandom random;
    random.Seed(7);
    struct Case {
        std::uint64_t value;
        bool prime;
    } cases[] = {{2, true},
                 {3, true},
                 {1621, true},
                 {1623, false},
                 {1000003, true},
                 {1000001, false},
                 {2305843009213693951ull, true},
                 {2305843009213693953ull, false}};
    // The composites are 1623 = 3 * 541, 1000001 = 101 * 9901 and 2^61 + 1, which 3 divides; 2^61
    // - 1 is prime.
    for (const Case& c : cases) {
        std::uint8_t bytes[16];
        fromU64(c.value, bytes);
        EXPECT_EQ(RsaKey::IsProbablePrime(bytes, random), c.prime) << c.value;
    }
}

TEST(RsaKeyTest, UnusablePrimesAreRefused) {
    std::uint8_t one[16], seven[16];
    fromU64(1, one);
    fromU64(7, seven);
    RsaKey key;
    EXPECT_FALSE(key.SetPrimes(one, seven));
    EXPECT_FALSE(key.SetPrimes(seven, seven));
    EXPECT_FALSE(key.HasPrivateKey());
}

}  // namespace
}  // namespace VNT

/*
 * Checks the block cipher against published vectors in ECB, CBC and CFB1 mode, and checks its
 * error codes. A key is made for one direction and a cipher instance holds mode and chaining
 * value; BlockEncrypt and BlockDecrypt take both, with lengths in bits, and return the number of
 * bits processed.
 */
#include "transport/crypto/Rijndael.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VNT::Rijndael;

namespace {

// Takes two digits at a time; an empty string gives an empty vector, which the vector test uses to
// mean that there is no chaining value.
std::vector<std::uint8_t> bytes(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace

// FIPS-197 appendix C and the ECB, CBC and CFB1 examples of SP 800-38A.
TEST(Rijndael, MatchesThePublishedVectors) {
    struct Case {
        const char* name;
        std::uint8_t mode;
        const char* key;
        const char* iv;
        const char* plain;
        const char* cipher;
        // Length of the text in bits. ECB and CBC use whole blocks of 128 here, while CFB1 works
        // bit by bit and gets by with 16.
        int bits;
    };
    const Case cases[] = {
        {"FIPS-197 C.1", Rijndael::ModeEcb, "000102030405060708090a0b0c0d0e0f", "", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a", 128},
        {"FIPS-197 C.2", Rijndael::ModeEcb, "000102030405060708090a0b0c0d0e0f1011121314151617", "",
         "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191", 128},
        {"FIPS-197 C.3", Rijndael::ModeEcb, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089", 128},
        {"SP 800-38A F.1.1", Rijndael::ModeEcb, "2b7e151628aed2a6abf7158809cf4f3c", "",
         "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf", 256},
        {"SP 800-38A F.2.1", Rijndael::ModeCbc, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
         "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2", 256},
        {"SP 800-38A F.3.1", Rijndael::ModeCfb1, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
         "6bc1", "68b3", 16},
    };
    for (const Case& c : cases) {
        const auto key = bytes(c.key), iv = bytes(c.iv), plain = bytes(c.plain), expected = bytes(c.cipher);
        Rijndael::KeyInstance enc, dec;
        // The key length follows from the hex string: 16, 24 or 32 bytes give 128, 192 or 256
        // bits.
        ASSERT_EQ(Rijndael::MakeKey(&enc, Rijndael::DirEncrypt, int(key.size() * 8), key.data()), Rijndael::Success);
        ASSERT_EQ(Rijndael::MakeKey(&dec, Rijndael::DirDecrypt, int(key.size() * 8), key.data()), Rijndael::Success);
        Rijndael::CipherInstance cipher;
        ASSERT_EQ(Rijndael::CipherInit(&cipher, c.mode, iv.empty() ? nullptr : iv.data()), Rijndael::Success);
        std::vector<std::uint8_t> out(plain.size());
        EXPECT_EQ(Rijndael::BlockEncrypt(&cipher, &enc, plain.data(), c.bits, out.data()), c.bits) << c.name;
        EXPECT_EQ(out, expected) << c.name;
        std::vector<std::uint8_t> back(plain.size());
        // CFB1 runs the block cipher forwards in both directions, so decrypting needs the
        // encryption key too. The cipher instance is not set up again after encrypting; the CBC
        // and CFB1 cases pass only if BlockEncrypt left its chaining value as it was.
        EXPECT_EQ(Rijndael::BlockDecrypt(&cipher, c.mode == Rijndael::ModeCfb1 ? &enc : &dec, out.data(), c.bits,
                                         back.data()),
                  c.bits)
            << c.name;
        EXPECT_EQ(back, plain) << c.name;
    }
}

TEST(Rijndael, RefusesBadArguments) {
    const std::uint8_t key[32] = {};
    Rijndael::KeyInstance k;
    // Each call spoils a single argument and keeps the others valid, so the code returned can be
    // traced to that argument.
    EXPECT_EQ(Rijndael::MakeKey(&k, 2, 128, key), Rijndael::BadKeyDirection);
    EXPECT_EQ(Rijndael::MakeKey(&k, Rijndael::DirEncrypt, 64, key), Rijndael::BadKeyMaterial);
    EXPECT_EQ(Rijndael::MakeKey(nullptr, Rijndael::DirEncrypt, 128, key), Rijndael::BadKeyInstance);
    Rijndael::CipherInstance c;
    EXPECT_EQ(Rijndael::CipherInit(&c, 7, nullptr), Rijndael::BadCipherMode);
    // The attempts above failed, so k needs a proper key before the direction check can be
    // reached.
    ASSERT_EQ(Rijndael::MakeKey(&k, Rijndael::DirDecrypt, 128, key), Rijndael::Success);
    ASSERT_EQ(Rijndael::CipherInit(&c, Rijndael::ModeEcb, nullptr), Rijndael::Success);
    std::uint8_t block[16] = {};
    // A decryption key cannot encrypt.
    EXPECT_EQ(Rijndael::BlockEncrypt(&c, &k, block, 128, block), Rijndael::BadCipherState);
}

// The AES block cipher (Rijndael with 128-bit blocks, FIPS-197) behind the
// key-instance and cipher-instance interface of the published reference
// code: make a key for one direction, initialise a cipher with a mode, then
// encrypt or decrypt runs of 16-byte blocks.
#pragma once

#include <cstdint>

namespace VNT {

class Rijndael {
public:
    enum Direction : std::uint8_t { DirEncrypt = 0, DirDecrypt = 1 };
    enum Mode : std::uint8_t { ModeEcb = 1, ModeCbc = 2, ModeCfb1 = 3 };
    enum Result {
        Success = 1,
        BadKeyDirection = -1,
        BadKeyMaterial = -2,  // key length other than 128, 192 or 256 bits
        BadKeyInstance = -3,
        BadCipherMode = -4,
        BadCipherState = -5,
    };
    static constexpr int blockBytes = 16;
    static constexpr int maximumRounds = 14;

    struct KeyInstance {
        std::uint8_t direction = DirEncrypt;
        int keyBits = 0;
        std::uint8_t keyMaterial[32] = {};
        int rounds = 0;
        std::uint8_t roundKeys[(maximumRounds + 1) * blockBytes] = {};
    };
    struct CipherInstance {
        std::uint8_t mode = 0;
        std::uint8_t iv[blockBytes] = {};
    };

    // keyBits is 128, 192 or 256; keyMaterial holds keyBits / 8 bytes.
    static int MakeKey(KeyInstance* key, std::uint8_t direction, int keyBits, const std::uint8_t* keyMaterial);
    // iv may be null (zeros); it is used by the chaining and feedback modes.
    static int CipherInit(CipherInstance* cipher, std::uint8_t mode, const std::uint8_t* iv);
    // Processes whole blocks (ECB, CBC) or single bits (CFB1) of the input;
    // returns the number of bits processed or a negative result.
    static int BlockEncrypt(CipherInstance* cipher, const KeyInstance* key, const std::uint8_t* input, int inputBits,
                            std::uint8_t* output);
    static int BlockDecrypt(CipherInstance* cipher, const KeyInstance* key, const std::uint8_t* input, int inputBits,
                            std::uint8_t* output);

    // One block with the key's schedule, forward or inverse; in and out may
    // be the same.
    static void EncryptBlock(const KeyInstance& key, const std::uint8_t* in, std::uint8_t* out);
    static void DecryptBlock(const KeyInstance& key, const std::uint8_t* in, std::uint8_t* out);
};

}  // namespace VNT

// Encrypts and decrypts whole datagrams of one connection with AES-128 once
// the connection has a key. An encrypted datagram carries a checksum, a
// random byte, a random nibble with the padding count, the random padding
// and the datagram, chained over 16-byte blocks.
#pragma once

#include "transport/crypto/Rijndael.h"

#include <cstdint>

namespace VNT {

class BlockEncryptor {
public:
    static constexpr int keyBytes = 16;
    // The most that encryption adds to a datagram.
    static constexpr int maximumOverhead = 21;

    BlockEncryptor() = default;

    // The key is taken as a zero-terminated text of at most 16 bytes: bytes
    // after the first zero count as zero, on both ends alike.
    void SetKey(const std::uint8_t* key);
    void ClearKey() { keySet = false; }
    bool IsKeySet() const { return keySet; }

    // output may be input; it needs room for length + 21 bytes.
    void Encrypt(const std::uint8_t* input, std::uint32_t length, std::uint8_t* output, std::uint32_t* outLength);
    // False for input that is too short, not whole blocks, fails its
    // checksum or names more padding than it holds. output may be input.
    bool Decrypt(const std::uint8_t* input, std::uint32_t length, std::uint8_t* output, std::uint32_t* outLength);

    // The keyless checksum over a byte run.
    static std::uint32_t Checksum(const std::uint8_t* data, std::uint32_t length);

private:
    Rijndael::KeyInstance encryptKey;
    Rijndael::KeyInstance decryptKey;
    Rijndael::CipherInstance cipher;
    bool keySet = false;
};

}  // namespace VNT

/*
 * Wraps a datagram in a header with checksum and padding, then encrypts it in 16-byte blocks;
 * Decrypt undoes the steps in reverse and verifies the result. SetKey prepares the key schedules
 * and cipher state that both directions share. Neither direction tests keySet, so callers must
 * check IsKeySet first.
 */
#include "transport/crypto/BlockEncryptor.h"

#include "transport/crypto/TransportRandom.h"

#include <cstring>

namespace VNT {

namespace {
inline std::uint8_t randomByte() { return std::uint8_t(TransportRandom::Process().Next()); }
}  // namespace

std::uint32_t BlockEncryptor::Checksum(const std::uint8_t* data, std::uint32_t length) {
    // Unsigned 32-bit arithmetic, kept to 16 bits: (x + r) * c1 exceeds the
    // range of int.
    std::uint32_t r = 55665;
    const std::uint32_t c1 = 52845, c2 = 22719;
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        // Each result feeds back into r, so a byte's contribution depends on those before it. A
        // first byte of 0 adds 217, the high byte of 55665.
        const std::uint32_t x = ((r >> 8) ^ data[i]) & 0xFFu;
        sum += x;
        r = ((x + r) * c1 + c2) & 0xFFFFu;
    }
    return sum;
}

void BlockEncryptor::SetKey(const std::uint8_t* key) {
    std::uint8_t material[keyBytes] = {};
    for (int i = 0; i < keyBytes && key[i] != 0; ++i)
        material[i] = key[i];
    keySet = true;
    Rijndael::MakeKey(&encryptKey, Rijndael::DirEncrypt, 128, material);
    Rijndael::MakeKey(&decryptKey, Rijndael::DirDecrypt, 128, material);
    std::uint8_t iv[Rijndael::blockBytes];
    for (auto& b : iv)
        b = randomByte();
    // ECB mode handles single blocks; the chaining between them is done in Encrypt and Decrypt.
    Rijndael::CipherInit(&cipher, Rijndael::ModeEcb, iv);
}

void BlockEncryptor::Encrypt(const std::uint8_t* input, std::uint32_t length, std::uint8_t* output,
                             std::uint32_t* outLength) {
    // Makes the total a multiple of 16: 20 bytes get 6 of padding and become 32, while 11 bytes
    // get 15 and reach the maximum overhead of 21.
    const std::uint32_t padding = 15 - ((length + 5) % 16);
    const std::uint32_t total = length + 6 + padding;
    // Must come before the header is written, which would overwrite the start of the data when
    // output is input.
    std::memmove(output + 6 + padding, input, length);
    output[4] = randomByte();
    // The low nibble holds the padding count, at most 15: random byte 0xA7 with padding 6 gives
    // 0x76.
    output[5] = std::uint8_t((randomByte() << 4) | padding);
    for (std::uint32_t i = 0; i < padding; ++i)
        output[6 + i] = randomByte();
    const std::uint32_t sum = Checksum(output + 4, total - 4);
    for (int i = 0; i < 4; ++i)
        output[i] = std::uint8_t(sum >> (8 * i));

    // B0 first, then the blocks from the last down to B1, each XORed with the
    // ciphertext encrypted just before it.
    const std::uint32_t blocks = total / 16;
    Rijndael::BlockEncrypt(&cipher, &encryptKey, output, 128, output);
    const std::uint8_t* previous = output;
    for (std::uint32_t b = blocks - 1; b >= 1; --b) {
        std::uint8_t* block = output + 16 * b;
        for (int i = 0; i < 16; ++i)
            block[i] ^= previous[i];
        Rijndael::BlockEncrypt(&cipher, &encryptKey, block, 128, block);
        previous = block;
    }
    *outLength = total;
}

bool BlockEncryptor::Decrypt(const std::uint8_t* input, std::uint32_t length, std::uint8_t* output,
                             std::uint32_t* outLength) {
    if (!input || length < 16 || length % 16 != 0)
        return false;
    if (output != input)
        std::memcpy(output, input, length);
    const std::uint32_t blocks = length / 16;
    // Going upwards keeps block b + 1 as ciphertext until block b has used it. The last block is
    // chained to block 0, which is therefore decrypted after the loop.
    for (std::uint32_t b = 1; b < blocks; ++b) {
        std::uint8_t* block = output + 16 * b;
        Rijndael::BlockDecrypt(&cipher, &decryptKey, block, 128, block);
        const std::uint8_t* chained = b + 1 < blocks ? output + 16 * (b + 1) : output;
        for (int i = 0; i < 16; ++i)
            block[i] ^= chained[i];
    }
    Rijndael::BlockDecrypt(&cipher, &decryptKey, output, 128, output);

    const std::uint32_t padding = output[5] & 0x0F;
    // Keeps the length subtraction below from wrapping: a single block can hold at most 10 bytes
    // of padding. On this failure or a checksum mismatch, output has already been overwritten and
    // outLength is untouched.
    if (padding + 6 > length)
        return false;
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= std::uint32_t(output[i]) << (8 * i);
    if (Checksum(output + 4, length - 4) != stored)
        return false;
    *outLength = length - padding - 6;
    std::memmove(output, output + 6 + padding, *outLength);
    return true;
}

}  // namespace VNT

/*
 * Computes a SHA-1 digest over data supplied in pieces. Reset starts a message, Update may be
 * called repeatedly and passes full 64-byte blocks to transform, and Final pads the message and
 * stores the digest. The chaining state, the partial block in buffer and the 64-bit count of
 * message bits carry over between calls. Final clears all three, so another message needs Reset
 * first.
 */
#include "transport/crypto/CSHA1.h"

#include <cstring>

namespace VNT {

namespace {
inline std::uint32_t rol(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
}  // namespace

CSHA1::~CSHA1() = default;

void CSHA1::Reset() {
    state[0] = 0x67452301u;
    state[1] = 0xEFCDAB89u;
    state[2] = 0x98BADCFEu;
    state[3] = 0x10325476u;
    state[4] = 0xC3D2E1F0u;
    countLow = countHigh = 0;
    std::memset(buffer, 0, sizeof buffer);
    std::memset(digest, 0, sizeof digest);
}

void CSHA1::transform(const std::uint8_t* block) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    // The rounds work on copies because the old state is added back at the end, linking this block
    // to those before it.
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20)
            f = (b & c) | (~b & d), k = 0x5A827999u;
        else if (i < 40)
            f = b ^ c ^ d, k = 0x6ED9EBA1u;
        else if (i < 60)
            f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
        else
            f = b ^ c ^ d, k = 0xCA62C1D6u;
        const std::uint32_t t = rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rol(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void CSHA1::Update(const std::uint8_t* data, std::uint32_t length) {
    std::uint32_t used = (countLow >> 3) & 63;
    const std::uint32_t before = countLow;
    countLow += length << 3;
    if (countLow < before)
        ++countHigh;
    // Adds the three bits that length << 3 shifts out: 2^29 bytes add 0 to countLow and 1 to
    // countHigh.
    countHigh += length >> 29;
    std::uint32_t i = 0;
    // With 60 bytes buffered and 100 arriving, 4 complete the buffer, 64 are hashed straight from
    // data and 32 stay buffered.
    if (used + length > 63) {
        i = 64 - used;
        std::memcpy(buffer + used, data, i);
        transform(buffer);
        for (; i + 63 < length; i += 64)
            transform(data + i);
        used = 0;
    }
    if (length > i)
        std::memcpy(buffer + used, data + i, length - i);
}

void CSHA1::Final() {
    // The length is saved before padding, since those Update calls also advance the count.
    std::uint8_t lengthBytes[8];
    for (int i = 0; i < 4; ++i) {
        lengthBytes[i] = std::uint8_t(countHigh >> (24 - 8 * i));
        lengthBytes[4 + i] = std::uint8_t(countLow >> (24 - 8 * i));
    }
    const std::uint8_t pad80 = 0x80, zero = 0;
    Update(&pad80, 1);
    // Leaves 8 bytes of the block for the length. A 3-byte message takes 52 zeros; a 60-byte one
    // runs into a second block and takes 59.
    while (((countLow >> 3) & 63) != 56)
        Update(&zero, 1);
    Update(lengthBytes, 8);
    for (int i = 0; i < digestBytes; ++i)
        digest[i] = std::uint8_t(state[i >> 2] >> (24 - 8 * (i & 3)));
    std::memset(buffer, 0, sizeof buffer);
    std::memset(state, 0, sizeof state);
    countLow = countHigh = 0;
}

}  // namespace VNT

// SHA-1 (FIPS 180-1), fed in runs of any length.
#pragma once

#include <cstdint>

namespace VNT {

class CSHA1 {
public:
    static constexpr int digestBytes = 20;

    CSHA1() { Reset(); }
    virtual ~CSHA1();

    void Reset();
    void Update(const std::uint8_t* data, std::uint32_t length);
    // Appends the padding and the length, computes the digest and clears the
    // working state.
    void Final();
    const std::uint8_t* Digest() const { return digest; }

private:
    void transform(const std::uint8_t* block);

    std::uint32_t state[5];
    std::uint32_t countLow, countHigh;  // message length in bits
    std::uint8_t buffer[64];
    std::uint8_t digest[digestBytes];
};

}  // namespace VNT

// The key pair of the secure connection handshake: a 256-bit modulus from
// two 128-bit primes, with the public operation m^e mod n and the private
// operation in the Chinese remainder form. Numbers travel as 32 bytes, least
// significant byte first.
#pragma once

#include <cstdint>

namespace VNT {

class TransportRandom;

class RsaKey {
public:
    static constexpr int modulusBytes = 32;
    static constexpr int primeBytes = 16;

    // Draws two 128-bit primes and builds the key from them.
    void Generate(TransportRandom& random);
    // Builds the key from two primes of 16 bytes each; false when they do
    // not give a usable key (a factor of 1 or equal primes).
    bool SetPrimes(const std::uint8_t* p, const std::uint8_t* q);

    bool HasPrivateKey() const { return hasPrivateKey; }
    std::uint32_t PublicExponent() const { return exponent; }
    void GetModulus(std::uint8_t* out) const;

    // out = message^exponent mod modulus (all 32 bytes).
    static void PublicOperation(const std::uint8_t* message, std::uint32_t exponent, const std::uint8_t* modulus,
                                std::uint8_t* out);
    // out = cipher^d mod n; false without a private key.
    bool PrivateOperation(const std::uint8_t* cipher, std::uint8_t* out) const;

    // Trial division by the odd primes from 3 to 1621, then 5 rounds of the
    // Miller-Rabin test with random bases.
    static bool IsProbablePrime(const std::uint8_t* candidate, TransportRandom& random);

private:
    std::uint8_t modulus[modulusBytes] = {};
    std::uint32_t exponent = 0;
    std::uint8_t p[primeBytes] = {};
    std::uint8_t q[primeBytes] = {};
    std::uint8_t dP[primeBytes] = {};
    std::uint8_t dQ[primeBytes] = {};
    std::uint8_t qInverse[primeBytes] = {};
    bool hasPrivateKey = false;
};

}  // namespace VNT

/*
 * Does the arithmetic of an RSA key on fixed 512-bit integers: prime search, key derivation, and
 * the public and private powers. Generate draws candidates until IsProbablePrime accepts two, then
 * hands them to SetPrimes, which derives every stored field. PrivateOperation works from those
 * fields and refuses until SetPrimes has succeeded once, while PublicOperation is static and uses
 * only its arguments. Numbers are byte arrays at the class's edge and Big values inside.
 */
#include "transport/peer/RsaKey.h"

#include "transport/crypto/TransportRandom.h"

#include <cstring>

namespace VNT {

namespace {

// Unsigned integers of up to 512 bits, least significant 32-bit word first.
// Operands of products stay below 2^256, so every product fits.
constexpr int words = 16;
struct Big {
    std::uint32_t w[words] = {};
};

Big fromBytes(const std::uint8_t* bytes, int count) {
    Big r;
    for (int i = 0; i < count; ++i)
        r.w[i / 4] |= std::uint32_t(bytes[i]) << (8 * (i % 4));
    return r;
}

void toBytes(const Big& a, std::uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i)
        bytes[i] = std::uint8_t(a.w[i / 4] >> (8 * (i % 4)));
}

Big fromWord(std::uint32_t v) {
    Big r;
    r.w[0] = v;
    return r;
}

bool isZero(const Big& a) {
    for (std::uint32_t v : a.w)
        if (v)
            return false;
    return true;
}

int compare(const Big& a, const Big& b) {
    for (int i = words - 1; i >= 0; --i)
        if (a.w[i] != b.w[i])
            return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
}

Big add(const Big& a, const Big& b) {
    Big r;
    std::uint64_t carry = 0;
    for (int i = 0; i < words; ++i) {
        const std::uint64_t s = std::uint64_t(a.w[i]) + b.w[i] + carry;
        r.w[i] = std::uint32_t(s);
        carry = s >> 32;
    }
    return r;
}

// a - b for a >= b.
Big subtract(const Big& a, const Big& b) {
    Big r;
    std::int64_t borrow = 0;
    for (int i = 0; i < words; ++i) {
        std::int64_t d = std::int64_t(a.w[i]) - b.w[i] - borrow;
        borrow = d < 0 ? 1 : 0;
        if (d < 0)
            d += std::int64_t(1) << 32;
        r.w[i] = std::uint32_t(d);
    }
    return r;
}

Big multiply(const Big& a, const Big& b) {
    std::uint64_t acc[2 * words] = {};
    for (int i = 0; i < words; ++i) {
        if (!a.w[i])
            continue;
        std::uint64_t carry = 0;
        for (int j = 0; i + j < words; ++j) {
            // The sum cannot overflow: the largest product of two 32-bit words plus two more full
            // words is exactly 2^64 - 1. Words from 16 upwards are dropped, so the result is the
            // product modulo 2^512.
            const std::uint64_t t = acc[i + j] + std::uint64_t(a.w[i]) * b.w[j] + carry;
            acc[i + j] = t & 0xFFFFFFFFu;
            carry = t >> 32;
        }
    }
    Big r;
    for (int i = 0; i < words; ++i)
        r.w[i] = std::uint32_t(acc[i]);
    return r;
}

int bitLength(const Big& a) {
    for (int i = words - 1; i >= 0; --i)
        if (a.w[i])
            for (int b = 31; b >= 0; --b)
                if (a.w[i] >> b & 1u)
                    return i * 32 + b + 1;
    return 0;
}

bool bit(const Big& a, int i) { return a.w[i / 32] >> (i % 32) & 1u; }

Big shiftLeftOne(const Big& a) {
    Big r;
    std::uint32_t carry = 0;
    for (int i = 0; i < words; ++i) {
        r.w[i] = a.w[i] << 1 | carry;
        carry = a.w[i] >> 31;
    }
    return r;
}

// Division with remainder by shift and subtract; the divisor is not 0.
void divide(const Big& a, const Big& m, Big* quotient, Big* remainder) {
    Big q, r;
    for (int i = bitLength(a) - 1; i >= 0; --i) {
        // The remainder is below m before each step, so after doubling it and bringing in the next
        // bit it is below 2m and one subtraction is enough. 13 divided by 3 sets only quotient bit
        // 2 and leaves 1: quotient 4, remainder 1.
        r = shiftLeftOne(r);
        r.w[0] |= bit(a, i) ? 1u : 0u;
        if (compare(r, m) >= 0) {
            r = subtract(r, m);
            q.w[i / 32] |= 1u << (i % 32);
        }
    }
    if (quotient)
        *quotient = q;
    if (remainder)
        *remainder = r;
}

Big mod(const Big& a, const Big& m) {
    Big r;
    divide(a, m, nullptr, &r);
    return r;
}

Big modMultiply(const Big& a, const Big& b, const Big& m) { return mod(multiply(a, b), m); }

// Square and multiply over the exponent's bits from the least significant.
Big modPower(Big base, const Big& exponent, const Big& m) {
    // Reduced so that a modulus of 1 gives 0 even for a zero exponent.
    Big result = mod(fromWord(1), m);
    base = mod(base, m);
    const int n = bitLength(exponent);
    for (int i = 0; i < n; ++i) {
        // At bit i, base holds the original base to the power 2^i. Exponent 5 is binary 101, so
        // the result takes in the first and the fourth power.
        if (bit(exponent, i))
            result = modMultiply(result, base, m);
        base = modMultiply(base, base, m);
    }
    return result;
}

Big gcd(Big a, Big b) {
    while (!isZero(b)) {
        Big r = mod(a, b);
        a = b;
        b = r;
    }
    return a;
}

// The inverse of a modulo m by the extended Euclidean algorithm, the
// coefficients kept modulo m; zero when there is none.
Big modInverse(const Big& a, const Big& m) {
    // Each r stays congruent to a times its t modulo m. For a = 7 and m = 20, r runs 20, 7, 6, 1,
    // 0 and t runs 0, 1, 18, 3, 0, so the answer is 3, and 7 * 3 = 21 leaves 1.
    Big r0 = m, r1 = mod(a, m);
    Big t0, t1 = fromWord(1);
    while (!isZero(r1)) {
        Big q, r;
        divide(r0, r1, &q, &r);
        // t2 = t0 - q * t1 (mod m)
        const Big qt = modMultiply(q, t1, m);
        // Big has no sign, so m is added first when the difference would fall below 0.
        const Big t2 = compare(t0, qt) >= 0 ? subtract(t0, qt) : subtract(add(t0, m), qt);
        r0 = r1;
        r1 = r;
        t0 = t1;
        t1 = t2;
    }
    // r0 is now the greatest common divisor; an inverse exists only when it is 1.
    if (compare(r0, fromWord(1)) != 0)
        return Big();
    return t0;
}

Big randomBelow(const Big& limit, TransportRandom& random) {
    Big r;
    for (int i = 0; i < words; ++i)
        r.w[i] = random.Next();
    return mod(r, limit);
}

const std::uint16_t* smallPrimes(int& count) {
    static std::uint16_t table[256];
    static int n = 0;
    // The table is filled on the first call and reused afterwards.
    if (n == 0) {
        for (std::uint16_t c = 3; n < 256; c += 2) {
            bool prime = true;
            for (std::uint16_t d = 3; d * d <= c; d += 2)
                if (c % d == 0) {
                    prime = false;
                    break;
                }
            if (prime)
                table[n++] = c;
        }
    }
    count = n;
    return table;
}

bool probablePrime(const Big& n, TransportRandom& random) {
    int count = 0;
    const std::uint16_t* primes = smallPrimes(count);
    for (int i = 0; i < count; ++i) {
        const Big r = mod(n, fromWord(primes[i]));
        // A multiple of a small prime is composite unless it is that prime itself.
        if (isZero(r))
            return compare(n, fromWord(primes[i])) == 0;
    }
    const Big one = fromWord(1);
    const Big nMinusOne = subtract(n, one);
    Big d = nMinusOne;
    int s = 0;
    // Writes n - 1 as d * 2^s with d odd; 12 gives d = 3 and s = 2.
    while (!bit(d, 0)) {
        Big half;
        divide(d, fromWord(2), &half, nullptr);
        d = half;
        ++s;
    }
    for (int round = 0; round < 5; ++round) {
        // The base lies between 2 and n - 2. The limit n - 3 is not 0, because 3 itself was
        // settled by the trial division.
        const Big a = add(randomBelow(subtract(n, fromWord(3)), random), fromWord(2));
        Big x = modPower(a, d, n);
        if (compare(x, one) == 0 || compare(x, nMinusOne) == 0)
            continue;
        bool witness = true;
        // Squares up to s - 1 times. A prime n must reach n - 1 on the way if the first power was
        // neither 1 nor n - 1, so a base that never does proves n composite.
        for (int i = 1; i < s; ++i) {
            x = modMultiply(x, x, n);
            if (compare(x, nMinusOne) == 0) {
                witness = false;
                break;
            }
        }
        if (witness)
            return false;
    }
    return true;
}

}  // namespace

bool RsaKey::IsProbablePrime(const std::uint8_t* candidate, TransportRandom& random) {
    const Big n = fromBytes(candidate, primeBytes);
    // 0 and 1 are refused and 2 is accepted here, since the test below subtracts 3 from n.
    if (compare(n, fromWord(3)) < 0)
        return compare(n, fromWord(2)) == 0;
    return probablePrime(n, random);
}

void RsaKey::Generate(TransportRandom& random) {
    for (;;) {
        std::uint8_t primes[2][primeBytes];
        for (auto& prime : primes) {
            do {
                Big c;
                for (int i = 0; i < 4; ++i)
                    c.w[i] = random.Next();
                // The top bit makes the prime exactly 128 bits long, so the modulus has 255 or 256
                // bits; the low bit makes it odd.
                c.w[3] |= 0x80000000u;
                c.w[0] |= 1u;
                toBytes(c, prime, primeBytes);
            } while (!IsProbablePrime(prime, random));
        }
        if (SetPrimes(primes[0], primes[1]))
            return;
    }
}

bool RsaKey::SetPrimes(const std::uint8_t* pBytes, const std::uint8_t* qBytes) {
    const Big P = fromBytes(pBytes, primeBytes);
    const Big Q = fromBytes(qBytes, primeBytes);
    const Big one = fromWord(1);
    if (compare(P, one) <= 0 || compare(Q, one) <= 0 || compare(P, Q) == 0)
        return false;
    const Big n = multiply(P, Q);
    const Big pMinusOne = subtract(P, one);
    const Big qMinusOne = subtract(Q, one);
    const Big phi = multiply(pMinusOne, qMinusOne);
    // The public exponent must share no factor with phi. Primes 11 and 3 give phi = 20, where 5
    // fails and 7 is taken. The exponent stays odd, and a value below 5 after the step means it
    // has wrapped past 32 bits.
    std::uint32_t e = compare(phi, fromWord(65535)) < 0 ? 5 : 65537;
    while (compare(gcd(phi, fromWord(e)), one) != 0) {
        e += 2;
        if (e < 5)
            return false;
    }
    const Big d = modInverse(fromWord(e), phi);
    if (isZero(d))
        return false;
    const Big qInv = modInverse(Q, P);
    if (isZero(qInv))
        return false;
    // Fields are written only after the last check, so a failed call leaves an earlier key whole.
    toBytes(n, modulus, modulusBytes);
    exponent = e;
    std::memcpy(p, pBytes, primeBytes);
    std::memcpy(q, qBytes, primeBytes);
    // By Fermat's little theorem the exponent counts only modulo p - 1 for powers modulo p, so two
    // half-size exponents replace d.
    toBytes(mod(d, pMinusOne), dP, primeBytes);
    toBytes(mod(d, qMinusOne), dQ, primeBytes);
    toBytes(qInv, qInverse, primeBytes);
    hasPrivateKey = true;
    return true;
}

void RsaKey::GetModulus(std::uint8_t* out) const { std::memcpy(out, modulus, modulusBytes); }

void RsaKey::PublicOperation(const std::uint8_t* message, std::uint32_t e, const std::uint8_t* modulusBytesIn,
                             std::uint8_t* out) {
    const Big n = fromBytes(modulusBytesIn, modulusBytes);
    // The division needs a divisor other than 0, so a zero modulus gives a zero result.
    if (isZero(n)) {
        std::memset(out, 0, modulusBytes);
        return;
    }
    toBytes(modPower(fromBytes(message, modulusBytes), fromWord(e), n), out, modulusBytes);
}

bool RsaKey::PrivateOperation(const std::uint8_t* cipher, std::uint8_t* out) const {
    if (!hasPrivateKey)
        return false;
    const Big c = fromBytes(cipher, modulusBytes);
    const Big P = fromBytes(p, primeBytes);
    const Big Q = fromBytes(q, primeBytes);
    const Big m1 = modPower(c, fromBytes(dP, primeBytes), P);
    const Big m2 = modPower(c, fromBytes(dQ, primeBytes), Q);
    const Big m2p = mod(m2, P);
    // P is added before subtracting when m1 is the smaller, as in modInverse.
    const Big difference = compare(m1, m2p) >= 0 ? subtract(m1, m2p) : subtract(add(m1, P), m2p);
    const Big h = modMultiply(fromBytes(qInverse, primeBytes), difference, P);
    // Joins both halves into the one value below P * Q that fits them. With P = 11, Q = 3 and
    // cipher 14, m1 = 5, m2 = 2 and the inverse of Q is 4, so h = 4 * 3 mod 11 = 1 and the message
    // is 2 + 1 * 3 = 5.
    toBytes(add(m2, multiply(h, Q)), out, modulusBytes);
    return true;
}

}  // namespace VNT

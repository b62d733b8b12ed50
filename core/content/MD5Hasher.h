// MD5 digests that name cached content and label uploads, as 32 lower-case
// hexadecimal digits.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace VNT {

class MD5Hasher {
public:
    // A new hasher owned by the caller. A hasher never throws: failures of
    // the crypto library are printed as errors through the standard output.
    static MD5Hasher* create();

    virtual ~MD5Hasher() = default;

    virtual void addData(const void* data, std::int32_t length) = 0;
    virtual void addData(const std::string& data) = 0;
    // Hashes the whole stream from its first byte, whatever its read
    // position and error state.
    virtual void addStream(std::istream& stream) = 0;
    // A copy of the digest text (finishes the hash).
    virtual std::string digest() = 0;
    // Finishes the hash on the first call and returns the digest text; data
    // added afterwards is not reflected. The text lives as long as the
    // hasher.
    virtual const char* toString() = 0;
};

// The short form of a 32-character digest text: of each two-character
// group, a leading "0" is dropped and the second character kept.
std::string shortDigestText(const std::string& digest);

}  // namespace VNT

/*
 * Computes MD5 digests through the platform's crypto hash, printing failures instead of throwing
 * them. Data goes in as any number of pieces; the first successful request for the text then takes
 * the hash value and keeps it as hex, and later requests return that kept text.
 */
#include "core/content/MD5HasherImpl.h"

#include "core/StandardOut.h"
#include "platform/win/CRuntime.h"
#include "platform/win/Crypt.h"

#include <cstdio>
#include <istream>

namespace VNT {

namespace {

void printError(const char* call, int code) {
    StandardOut::singleton()->print(MessageType::Error, "Error during %s. GetLastError = %d", call, code);
}

}  // namespace

MD5Hasher* MD5Hasher::create() { return new MD5HasherImpl(); }

// "0a10" becomes "a10" and "00" becomes "0". An odd last character is left out. Dropped zeros
// leave no mark, so the digest cannot be rebuilt from the result.
std::string shortDigestText(const std::string& digest) {
    std::string result;
    result.reserve(digest.size());
    for (std::size_t i = 0; i + 1 < digest.size(); i += 2) {
        if (digest[i] != '0')
            result += digest[i];
        result += digest[i + 1];
    }
    return result;
}

MD5HasherImpl::MD5HasherImpl() {
    if (!win::CryptCreateMd5Hash(&hash)) {
        printError("CryptAcquireContext", win::GetLastError());
        printError("CryptCreateHash", win::NTE_BAD_HASH_STATE);
    }
}

MD5HasherImpl::~MD5HasherImpl() { win::CryptDestroyHash(hash); }

void MD5HasherImpl::addData(const void* data, std::int32_t length) {
    // A negative length names no bytes; it is refused like any other call
    // the hash cannot take, instead of being read as a huge count.
    if (!hash || finished || length < 0) {
        printError("CryptHashData", win::NTE_BAD_HASH_STATE);
        return;
    }
    if (!win::CryptHashData(hash, data, static_cast<std::size_t>(length)))
        printError("CryptHashData", win::GetLastError());
}

void MD5HasherImpl::addData(const std::string& data) { addData(data.data(), static_cast<std::int32_t>(data.size())); }

void MD5HasherImpl::addStream(std::istream& stream) {
    // The clear must come first: seekg does nothing on a stream whose fail bit is set, such as one
    // already read past its end.
    stream.clear();
    stream.seekg(0, std::ios::beg);
    char buffer[1024];
    for (;;) {
        stream.read(buffer, sizeof buffer);
        const std::int32_t count = static_cast<std::int32_t>(stream.gcount());
        addData(buffer, count);
        // A short last block still has a count and is hashed; the read after it yields zero and
        // ends the loop.
        if (count == 0)
            break;
    }
}

std::string MD5HasherImpl::digest() { return toString(); }

const char* MD5HasherImpl::toString() {
    if (!digestText.empty())
        return digestText.c_str();
    unsigned char value[win::MD5_HASH_SIZE];
    if (!hash || finished) {
        printError("CryptGetHashParam", win::NTE_BAD_HASH_STATE);
        return digestText.c_str();
    }
    if (!win::CryptGetHashValue(hash, value)) {
        printError("CryptGetHashParam", win::GetLastError());
        return digestText.c_str();
    }
    // Set only once the value was obtained, so every failure path above returns an empty text.
    finished = true;
    char hex[3];
    for (unsigned char byte : value) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        digestText += hex;
    }
    return digestText.c_str();
}

}  // namespace VNT

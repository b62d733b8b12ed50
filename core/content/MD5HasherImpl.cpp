#include "core/content/MD5HasherImpl.h"

#include "core/StandardOut.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <cstdio>
#include <istream>

namespace VNT {

namespace {

// The code reported when data arrives at a hash that cannot take it (not
// started, or already finished): the crypto interface's "bad hash state".
const int badHashState = static_cast<int>(0x8009000Cu);

int lastError() {
    const unsigned long code = ERR_get_error();
    return code ? static_cast<int>(code) : badHashState;
}

void printError(const char* call, int code) {
    StandardOut::singleton()->print(MessageType::Error, "Error during %s. GetLastError = %d", call, code);
}

}  // namespace

MD5Hasher* MD5Hasher::create() { return new MD5HasherImpl(); }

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
    context = EVP_MD_CTX_new();
    if (!context) {
        printError("CryptAcquireContext", lastError());
        printError("CryptCreateHash", badHashState);
        return;
    }
    if (EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1)
        printError("CryptCreateHash", lastError());
    else
        hashCreated = true;
}

MD5HasherImpl::~MD5HasherImpl() { EVP_MD_CTX_free(context); }

void MD5HasherImpl::addData(const void* data, std::int32_t length) {
    // A negative length names no bytes; it is refused like any other call
    // the hash cannot take, instead of being read as a huge count.
    if (!hashCreated || finished || length < 0) {
        printError("CryptHashData", badHashState);
        return;
    }
    if (EVP_DigestUpdate(context, data, static_cast<std::size_t>(length)) != 1)
        printError("CryptHashData", lastError());
}

void MD5HasherImpl::addData(const std::string& data) {
    addData(data.data(), static_cast<std::int32_t>(data.size()));
}

void MD5HasherImpl::addStream(std::istream& stream) {
    stream.clear();
    stream.seekg(0, std::ios::beg);
    char buffer[1024];
    for (;;) {
        stream.read(buffer, sizeof buffer);
        const std::int32_t count = static_cast<std::int32_t>(stream.gcount());
        addData(buffer, count);
        if (count == 0)
            break;
    }
}

std::string MD5HasherImpl::digest() { return toString(); }

const char* MD5HasherImpl::toString() {
    if (!digestText.empty())
        return digestText.c_str();
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!hashCreated || finished || EVP_DigestFinal_ex(context, value, &size) != 1) {
        printError("CryptGetHashParam", hashCreated && !finished ? lastError() : badHashState);
        return digestText.c_str();
    }
    finished = true;
    char hex[3];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", value[i]);
        digestText += hex;
    }
    return digestText.c_str();
}

}  // namespace VNT

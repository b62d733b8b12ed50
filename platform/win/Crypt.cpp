/*
 * Computes MD5 through OpenSSL's digest interface. A handle owns one digest context from creation
 * to destruction; data is fed in between, and reading the value closes the hash to further input.
 * Failures leave their code through SetLastError.
 */
#include "platform/win/Crypt.h"

#include "platform/win/CRuntime.h"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace win {

struct CryptHash {
    EVP_MD_CTX* context = nullptr;
    bool finished = false;
};

namespace {

bool failWithLibraryError() {
    // ERR_get_error takes the oldest code off OpenSSL's error queue; it gives 0 when the queue is
    // empty, and the bad-state code then stands in.
    const unsigned long code = ERR_get_error();
    SetLastError(code ? static_cast<int>(code) : NTE_BAD_HASH_STATE);
    return false;
}

bool failWithBadState() {
    SetLastError(NTE_BAD_HASH_STATE);
    return false;
}

}  // namespace

bool CryptCreateMd5Hash(HCRYPTHASH* hash) {
    *hash = nullptr;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context)
        return failWithLibraryError();
    if (EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(context);
        return failWithLibraryError();
    }
    *hash = new CryptHash{context, false};
    return true;
}

bool CryptHashData(HCRYPTHASH hash, const void* data, std::size_t length) {
    if (!hash || hash->finished)
        return failWithBadState();
    return EVP_DigestUpdate(hash->context, data, length) == 1 || failWithLibraryError();
}

bool CryptGetHashValue(HCRYPTHASH hash, unsigned char (&value)[MD5_HASH_SIZE]) {
    if (!hash || hash->finished)
        return failWithBadState();
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(hash->context, value, &size) != 1 || size != MD5_HASH_SIZE)
        return failWithLibraryError();
    // From here both CryptHashData and a second read are refused, because a finalised OpenSSL
    // context takes no more updates.
    hash->finished = true;
    return true;
}

void CryptDestroyHash(HCRYPTHASH hash) {
    if (!hash)
        return;
    EVP_MD_CTX_free(hash->context);
    delete hash;
}

}  // namespace win

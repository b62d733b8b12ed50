// MD5 hashes in the shape of the crypto interface's hash calls
// (CryptCreateHash, CryptHashData, CryptGetHashParam, CryptDestroyHash).
// A failing call answers false and sets the thread's last error.
#pragma once

#include <cstddef>

namespace win {

struct CryptHash;
typedef CryptHash* HCRYPTHASH;

// The code of a call the hash cannot take (not made, or already finished).
constexpr int NTE_BAD_HASH_STATE = static_cast<int>(0x8009000Cu);
constexpr std::size_t MD5_HASH_SIZE = 16;

// A new MD5 hash; false, with the hash null, when it cannot be made.
bool CryptCreateMd5Hash(HCRYPTHASH* hash);
bool CryptHashData(HCRYPTHASH hash, const void* data, std::size_t length);
// Finishes the hash and stores its 16 bytes; a finished hash takes no more
// data and gives its value once.
bool CryptGetHashValue(HCRYPTHASH hash, unsigned char (&value)[MD5_HASH_SIZE]);
void CryptDestroyHash(HCRYPTHASH hash);

}  // namespace win

/*
 * Provides two independent helpers without shared state: a string hash whose result fits a
 * non-negative 32-bit integer, and a comparison of file times that discards an outdated cache
 * file.
 */
#include "world/gameplay/NameHash.h"

#include <filesystem>
#include <system_error>

namespace VNT {

void stringHash(std::uint32_t& hash, const void* data, std::uint32_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t a = 63689u;
    for (std::uint32_t i = 0; i < length; ++i) {
        // Unsigned arithmetic wraps modulo 2^32. The multiplier changes after each byte. From 0,
        // "A" gives 65 and "AB" gives 1604172209 after the final mask.
        hash = hash * a + bytes[i];
        a = a * 378551u;
    }
    // Clearing the top bit keeps nameHash's cast to a signed integer from going negative.
    hash &= 2147483647u;
}

std::int32_t nameHash(const std::string& text) {
    std::uint32_t hash = 0;
    // A text too long for the 32-bit length is hashed over its first
    // 2^32 - 1 bytes.
    const std::uint32_t length = text.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(text.size());
    stringHash(hash, text.data(), length);
    return static_cast<std::int32_t>(hash);
}

bool isCacheFileCurrent(const std::string& cachePath, const std::string& sourcePath) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The error code overload reports a missing cache file without throwing.
    const fs::file_time_type cacheTime = fs::last_write_time(cachePath, error);
    if (error)
        return false;
    const fs::file_time_type sourceTime = fs::last_write_time(sourcePath, error);
    if (error)
        return false;  // unknown source: not current, and the cache stays
    const std::int64_t cacheTicks = static_cast<std::int64_t>(cacheTime.time_since_epoch().count());
    const std::int64_t sourceTicks = static_cast<std::int64_t>(sourceTime.time_since_epoch().count());
    // Equal times count as current.
    if (cacheTicks >= sourceTicks)
        return true;
    // A failed deletion is ignored, since the answer is false either way.
    fs::remove(cachePath, error);
    return false;
}

}  // namespace VNT

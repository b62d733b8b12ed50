// The colour hash of player names and the freshness test of files cached on
// disk next to the file they were made from.
#pragma once

#include <cstdint>
#include <string>

namespace VNT {

// Folds the bytes into hash with the RS string hash; only the low 31 bits
// of the result remain.
void stringHash(std::uint32_t& hash, const void* data, std::uint32_t length);

// stringHash over the text's bytes from 0: 0 ... 2^31 - 1. Chat and score
// displays take it AND 7 to colour a name that has no team colour.
std::int32_t nameHash(const std::string& text);

// Whether the cached file may be used: it exists and was modified no
// earlier than its source. An older cached file is deleted. When the
// source's status cannot be read the answer is false and nothing is
// deleted: the cache is not trusted, but kept for a later check.
bool isCacheFileCurrent(const std::string& cachePath, const std::string& sourcePath);

}  // namespace VNT

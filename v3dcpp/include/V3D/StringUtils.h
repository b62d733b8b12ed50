// Small helpers on byte strings and the CRC-32 that keys the device's caches.
#pragma once

#include "V3D/Array.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace V3D {

// True when every byte of the prefix equals the text's byte at the same
// position; the empty prefix begins every text.
bool beginsWith(const std::string& text, const std::string& prefix);

// The strings in order with the separator between neighbours.
std::string stringJoin(const Array<std::string>& parts, char separator);

// Every byte passed through the C runtime's toupper in the "C" locale.
std::string toUpper(const std::string& text);

// CRC-32 over the reflected polynomial 0xEDB88320 without the final
// inversion: the complement of the usual CRC-32 of the same bytes, which is
// the value stored keys rely on. Zero bytes give 0xFFFFFFFF.
std::uint32_t crc32(const void* bytes, std::size_t numBytes);

}  // namespace V3D

// What a path names, in the shape of GetFileAttributes and GetFileSizeEx.
#pragma once

#include <cstdint>
#include <string>

namespace win {

constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10u;
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80u;

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for any other
// existing file, INVALID_FILE_ATTRIBUTES when nothing is there.
std::uint32_t GetFileAttributes(const std::string& path);

// The size in bytes of an existing file; false when it cannot be read.
bool GetFileSize(const std::string& path, std::int64_t& size);

}  // namespace win

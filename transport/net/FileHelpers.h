// File helpers of the transport module, used by the crash reporter.
#pragma once

#include <cstdint>

namespace VNT {

// Creates every folder named by the path's prefixes up to each "/" or "\".
// With data and a length above 0, writes the bytes to the path (replacing an
// old file atomically); without data, creates the path itself as a folder.
// False for a null or empty path, or when the file cannot be written.
bool WriteFileWithDirectories(const char* path, const std::uint8_t* data, std::uint32_t length);

// For a non-empty path, turns a final "\" into "/" and appends "/" when the
// path does not end in one. The buffer must have room for one more character.
void AddSlash(char* path);

}  // namespace VNT

// Questions about files by name, whole-file reading and folder creation.
// Names are paths of this system; none of these functions throws.
#pragma once

#include <cstdint>
#include <string>

namespace V3D {

// True for the empty name; otherwise whether the file system reports status
// for the name (files and folders alike).
bool fileExists(const std::string& filename);

// The size the file system reports, or -1 when there is no status.
std::int64_t fileLength(const std::string& filename);

// The file's bytes up to its reported size, as a text ending at the first
// zero byte; empty when the file has no status or cannot be read.
std::string readWholeFile(const std::string& filename);

// Creates the folder and every missing parent ("/" and "\" both separate).
// True when the folder exists afterwards.
bool createDirectory(const std::string& dir);

}  // namespace V3D

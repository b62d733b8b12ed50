// Listing, moving and deleting files in the shape of FindFirstFile,
// MoveFile and DeleteFile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win {

struct FoundFile {
    std::string name;             // file name without its folder
    std::int64_t creationTimeNs;  // nanoseconds since 1970, UTC
};

// The plain files (not folders) directly inside a folder, in no particular
// order. Creation time is the file's birth time where the file system
// records one, else its last modification. Empty when the folder cannot be
// read.
std::vector<FoundFile> FindFiles(const std::string& folder);

// Moves a file to a new path. Fails, changing nothing, when the target
// already exists.
bool MoveFile(const std::string& from, const std::string& to);

bool DeleteFile(const std::string& path);

}  // namespace win

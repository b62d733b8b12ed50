// The per-user product folder (settings file, logs) and the content cache
// folder.
#pragma once

#include <string>

namespace VNT {

class FileSystem {
public:
    enum IntegrityLevel { Undetermined = 0, Low = 1, Medium = 2, High = 3 };

    static IntegrityLevel getIntegrityLevel();

    // The per-user product folder, or its named subfolder, ending in a
    // separator; with create, made when missing. Empty when it cannot be
    // found or made.
    static std::string getUserDirectory(bool create, const char* subfolder = nullptr);

    // The content cache folder: "Vantor/Cache" in the per-user cache home
    // (the cache home's "Vantor" at low integrity); empty when it cannot
    // be found or made.
    static std::string getCacheDirectory(bool create);
};

}  // namespace VNT

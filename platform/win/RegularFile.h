// Reading a file the program keeps for itself (settings, markers, caches),
// at a path where anything may stand instead: the file is opened without
// blocking and read only when it is a regular file, so that a FIFO, a
// device or a folder in its place never holds the program up.
#pragma once

#include <cstddef>
#include <string>

namespace win {

enum class RegularFileRead {
    Read,        // the whole file is in the text
    Missing,     // nothing at the path (or a folder of it is missing)
    NotRegular,  // a FIFO, a device, a socket or a folder: not opened for reading
    TooLarge,    // more than the limit
    Failed,      // it could not be opened or read
};

// Reads the whole file at the path, at most `limit` bytes, into *text
// (emptied unless the answer is Read). A symbolic link is followed to what
// it names. A path refused as NotRegular is reported on the standard error
// once per path and kind: "vantor: PATH is a FIFO, not a regular file: not
// read".
RegularFileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string* text);

}  // namespace win

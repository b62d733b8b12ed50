/*
 * Opens streams on files whose names are unlinked at once.
 */
#include "platform/win/TempFiles.h"

#include <stdlib.h>
#include <unistd.h>

namespace win {

std::FILE* OpenUniqueTempFile(std::string pattern) {
    // mkstemp writes the chosen name into pattern, which unlink then needs.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return nullptr;
    ::unlink(pattern.c_str());
    std::FILE* file = ::fdopen(fd, "w+");
    if (!file)
        ::close(fd);
    return file;
}

std::FILE* OpenNewTempFile(const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "w+x");
    if (file)
        ::unlink(name.c_str());
    return file;
}

// Flushing first keeps buffered bytes from reaching the file after the cut.
bool TruncateFile(std::FILE* file) { return std::fflush(file) == 0 && ::ftruncate(::fileno(file), 0) == 0; }

}  // namespace win

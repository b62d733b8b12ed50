#include "V3D/TempFile.h"

#include "platform/win/CRuntime.h"

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace V3D {

namespace {

// Writes 1234, reads it back, and leaves the file empty at its start.
bool passesTest(std::FILE* file) {
    const std::int32_t written = 1234;
    std::int32_t read = 0;
    return std::fwrite(&written, sizeof written, 1, file) == 1 && std::fseek(file, 0, SEEK_SET) == 0 &&
           std::fread(&read, sizeof read, 1, file) == 1 && read == written && std::fseek(file, 0, SEEK_SET) == 0 &&
           ::ftruncate(::fileno(file), 0) == 0;
}

// A new file of a unique name made from the pattern (ending in "XXXXXX"),
// whose name is removed at once.
std::FILE* openUnique(std::string pattern) {
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return nullptr;
    ::unlink(pattern.c_str());
    std::FILE* file = ::fdopen(fd, "w+");
    if (!file)
        ::close(fd);
    return file;
}

// A new file of the given name; an existing file of that name is left
// alone and the candidate fails.
std::FILE* openNew(const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "w+x");
    if (file)
        ::unlink(name.c_str());
    return file;
}

std::string numbered(const char* folder) {
    return std::string(folder) + "/tmp" + std::to_string(win::crt_rand());
}

}  // namespace

std::FILE* robustTmpfile() {
    const std::vector<std::function<std::FILE*()>> candidates = {
        [] { return std::tmpfile(); },
        [] { return openUnique(std::string(P_tmpdir) + "/sXXXXXX"); },
        [] { return openUnique("c:/tmp/tXXXXXX"); },
        [] { return openUnique("c:/temp/tXXXXXX"); },
        [] { return openUnique("./tXXXXXX"); },
        [] { return openNew(numbered("c:/tmp")); },
        [] { return openNew(numbered("/tmp")); },
        [] { return openNew(numbered("c:/temp")); },
        [] { return openNew("tmp" + std::to_string(win::crt_rand())); },
    };
    for (const auto& candidate : candidates) {
        std::FILE* file = candidate();
        if (!file)
            continue;
        if (passesTest(file))
            return file;
        std::fclose(file);
    }
    std::fprintf(stderr, "Unable to create a temporary file; robustTmpfile returning NULL\n");
    return nullptr;
}

}  // namespace V3D

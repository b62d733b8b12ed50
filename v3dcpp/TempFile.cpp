/*
 * Finds a temporary file that really works by trying a list of ways to create one, from the C
 * library's own to fixed folders and the current one. Each opened file must pass a write and read
 * test before it is returned, and the caller then owns it. When all fail, a message goes to stderr
 * and the result is null.
 */
#include "V3D/TempFile.h"

#include "platform/win/CRuntime.h"
#include "platform/win/TempFiles.h"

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
    // The chain stops at the first failing step. The seek between writing and reading is required
    // by C streams when they change direction.
    return std::fwrite(&written, sizeof written, 1, file) == 1 && std::fseek(file, 0, SEEK_SET) == 0 &&
           std::fread(&read, sizeof read, 1, file) == 1 && read == written && std::fseek(file, 0, SEEK_SET) == 0 &&
           win::TruncateFile(file);
}

std::string numbered(const char* folder) { return std::string(folder) + "/tmp" + std::to_string(win::crt_rand()); }

}  // namespace

std::FILE* robustTmpfile() {
    // The entries are functions, so no file is created before its turn comes.
    const std::vector<std::function<std::FILE*()>> candidates = {
        [] { return std::tmpfile(); },
        [] { return win::OpenUniqueTempFile(std::string(P_tmpdir) + "/sXXXXXX"); },
        [] { return win::OpenUniqueTempFile("c:/tmp/tXXXXXX"); },
        [] { return win::OpenUniqueTempFile("c:/temp/tXXXXXX"); },
        [] { return win::OpenUniqueTempFile("./tXXXXXX"); },
        [] { return win::OpenNewTempFile(numbered("c:/tmp")); },
        [] { return win::OpenNewTempFile(numbered("/tmp")); },
        [] { return win::OpenNewTempFile(numbered("c:/temp")); },
        [] { return win::OpenNewTempFile("tmp" + std::to_string(win::crt_rand())); },
    };
    for (const auto& candidate : candidates) {
        std::FILE* file = candidate();
        if (!file)
            continue;
        if (passesTest(file))
            return file;
        // A file that opened but failed the test is closed before the next way is tried.
        std::fclose(file);
    }
    std::fprintf(stderr, "Unable to create a temporary file; robustTmpfile returning NULL\n");
    return nullptr;
}

}  // namespace V3D

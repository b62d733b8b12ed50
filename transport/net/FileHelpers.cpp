/*
 * Creates the folders of a path one prefix at a time, then puts the file in place through a
 * temporary and a rename, so that a failed write leaves an old file as it was.
 */
#include "transport/net/FileHelpers.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace VNT {

namespace {

bool writeAtomically(const std::string& path, const std::uint8_t* data, std::uint32_t length) {
    // A temporary file beside the target, renamed over it once complete.
    std::random_device entropy;
    const std::string temporary = path + ".tmp" + std::to_string(entropy());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(data), std::streamsize(length));
        // Brings out the errors of buffered writes before the check below; a full disk may show
        // only here.
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    // Windows by default refuses to rename a file that is still open, so the block above closes
    // the stream first.
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool WriteFileWithDirectories(const char* path, const std::uint8_t* data, std::uint32_t length) {
    if (!path || path[0] == '\0')
        return false;
    std::string working(path);
    for (std::size_t i = 0; i < working.size(); ++i) {
        if (working[i] != '/' && working[i] != '\\')
            continue;
        working[i] = '/';
        if (i == 0)
            continue;
        // "logs\a/b.txt" makes "logs", then "logs/a". Errors are dropped here; with data to write,
        // a folder that could not be made shows when the temporary file fails to open.
        std::error_code ignored;
        std::filesystem::create_directory(working.substr(0, i), ignored);
    }
    if (data && length > 0)
        return writeAtomically(working, data, length);
    std::error_code ignored;
    std::filesystem::create_directory(working, ignored);
    return true;
}

void AddSlash(char* path) {
    if (!path)
        return;
    const std::size_t length = std::strlen(path);
    if (length == 0)
        return;
    if (path[length - 1] == '\\')
        path[length - 1] = '/';
    else if (path[length - 1] != '/') {
        path[length] = '/';
        path[length + 1] = '\0';
    }
}

}  // namespace VNT

/*
 * Splits a block of bytes into lines and turns each line that names a local file into a decoded
 * path. filesOfUriList walks the lines and applies the limits on the block's size and the number
 * of names; pathOfUri checks scheme and host, decodes the escapes and applies the limit on a
 * path's length. A line that fails adds no name, and the walk goes on with the next one.
 */
#include "platform/window/UriList.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace win {

namespace {

bool startsWithNoCase(const char* text, std::size_t length, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (length < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The path of one line's URI; false when the line names no local file.
bool pathOfUri(const char* uri, std::size_t length, std::string* path) {
    if (!startsWithNoCase(uri, length, "file://"))
        return false;
    std::size_t at = std::strlen("file://");
    if (startsWithNoCase(uri + at, length - at, "localhost"))
        at += std::strlen("localhost");
    if (at >= length || uri[at] != '/')
        return false;
    path->clear();
    while (at < length) {
        char c = uri[at++];
        if (c == '%') {
            // The second digit is at index at + 1 and must still lie inside the line, so a line
            // ending in %4 is refused.
            if (at + 1 >= length || !std::isxdigit(static_cast<unsigned char>(uri[at])) ||
                !std::isxdigit(static_cast<unsigned char>(uri[at + 1])))
                return false;
            const char digits[3] = {uri[at], uri[at + 1], 0};
            c = static_cast<char>(std::strtol(digits, nullptr, 16));
            at += 2;
        }
        if (c == '\0' || path->size() == kMaxDroppedPath)
            return false;
        path->push_back(c);
    }
    return true;
}

}  // namespace

std::vector<std::string> filesOfUriList(const char* data, std::size_t size, std::size_t* named) {
    std::vector<std::string> files;
    std::size_t count = 0;
    if (named)
        *named = 0;
    if (!data || size > kMaxUriListBytes)
        return files;
    std::size_t start = 0;
    std::string path;
    // Past the bound the names are only counted, when asked for.
    while (start < size && (named || files.size() < kMaxDroppedFiles)) {
        const void* newline = std::memchr(data + start, '\n', size - start);
        const std::size_t end = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - data) : size;
        std::size_t length = end - start;
        if (length > 0 && data[start + length - 1] == '\r')
            --length;
        // The count grows before it is compared, so name 1025 is counted but not stored.
        if (length > 0 && data[start] != '#' && pathOfUri(data + start, length, &path) && ++count <= kMaxDroppedFiles)
            files.push_back(path);
        start = end + 1;
    }
    if (named)
        *named = count;
    return files;
}

}  // namespace win

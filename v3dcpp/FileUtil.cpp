/*
 * Answers questions about files by name, reads a file as text and creates a directory together
 * with its missing parents. Directory creation relies on parseFilename to split the path and on
 * the existence test to skip levels already there.
 */
#include "V3D/FileUtil.h"

#include "platform/win/FileInfo.h"
#include "platform/win/KnownFolders.h"
#include "V3D/Filename.h"

#include <cstdio>
#include <cstring>

namespace V3D {

namespace {

bool isDirectory(const std::string& name) { return win::GetFileAttributes(name) == win::FILE_ATTRIBUTE_DIRECTORY; }

}  // namespace

bool fileExists(const std::string& filename) {
    if (filename.empty())
        return true;
    return win::GetFileAttributes(filename) != win::INVALID_FILE_ATTRIBUTES;
}

// Failure gives -1, which keeps it apart from an empty file's 0.
std::int64_t fileLength(const std::string& filename) {
    std::int64_t size = 0;
    return win::GetFileSize(filename, size) ? size : -1;
}

// A missing, unopenable or empty file gives an empty string alike. The length is taken once at the
// start, so bytes added later are not read.
std::string readWholeFile(const std::string& filename) {
    const std::int64_t length = fileLength(filename);
    if (length <= 0)
        return std::string();
    std::FILE* file = std::fopen(filename.c_str(), "rb");
    if (!file)
        return std::string();
    // The text ends at the first zero byte, so reading stops there too.
    std::string text;
    char buffer[65536];
    std::int64_t left = length;
    while (left > 0) {
        const std::size_t wanted = left < std::int64_t(sizeof buffer) ? std::size_t(left) : sizeof buffer;
        const std::size_t count = std::fread(buffer, 1, wanted, file);
        const std::size_t textLength = ::strnlen(buffer, count);
        text.append(buffer, textLength);
        // A short read means end of file or an error; the text gathered so far is still returned.
        if (count < wanted || textLength < count)
            break;
        left -= std::int64_t(count);
    }
    std::fclose(file);
    return text;
}

bool createDirectory(const std::string& dir) {
    if (dir.empty())
        return true;
    std::string d = dir;
    // The closing separator makes parseFilename treat the last folder as a path part, not as a
    // base name with an extension.
    if (d.back() != '/' && d.back() != '\\')
        d += '/';
    const std::string whole = d.substr(0, d.size() - 1);
    if (fileExists(whole))
        return isDirectory(whole);

    std::string root, base, ext;
    Array<std::string> parts;
    parseFilename(d, root, parts, base, ext);
    // Both separators lead to the same folders here.
    for (char& c : root)
        if (c == '\\')
            c = '/';
    // "C:/a/b" is built up as "C:/.", "C:/./a", "C:/./a/b", and a relative path starts from ".".
    std::string path = root + ".";
    for (int i = 0; i < parts.size(); ++i) {
        path += "/" + parts[i];
        if (!fileExists(path))
            win::CreateDirectory(path);
    }
    return isDirectory(path);
}

}  // namespace V3D

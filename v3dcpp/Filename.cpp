/*
 * Splits a file name into root, folder parts, base name and extension, accepting both slash kinds.
 * It cuts the root off the front, then the extension and base off the end, and divides what is
 * left into folders.
 */
#include "V3D/Filename.h"

namespace V3D {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

void parseFilename(const std::string& filename, std::string& root, Array<std::string>& path, std::string& base,
                   std::string& ext) {
    root.clear();
    path.clear();
    base.clear();
    ext.clear();
    if (filename.empty())
        return;

    // "C:/a" has root "C:/", "C:a" has "C:", "//a" has "//" and "/a" has "/".
    std::size_t rootLength = 0;
    if (filename.size() >= 2 && filename[1] == ':')
        rootLength = filename.size() >= 3 && isSeparator(filename[2]) ? 3 : 2;
    else if (filename.size() >= 2 && isSeparator(filename[0]) && isSeparator(filename[1]))
        rootLength = 2;
    else if (isSeparator(filename[0]))
        rootLength = 1;
    root = filename.substr(0, rootLength);
    std::string rest = filename.substr(rootLength);

    const std::size_t point = rest.rfind('.');
    const std::size_t separator = rest.find_last_of("\\/");
    // A point before the last separator belongs to a folder: "a.b/c" has no extension. The
    // extension is stored without its point, and ".x" gives an empty base.
    if (point != std::string::npos && (separator == std::string::npos || point > separator)) {
        ext = rest.substr(point + 1);
        rest.erase(point);
    }

    const std::size_t last = rest.find_last_of("\\/");
    if (last == std::string::npos) {
        base = rest;
        // Without a separator there are no folders. A name ending in a separator matches neither
        // branch, so its base stays empty and all of it becomes folders.
        rest.clear();
    } else if (last + 1 < rest.size()) {
        base = rest.substr(last + 1);
        rest.erase(last);
    }

    // A part may begin with a separator (two in a row); the next separator
    // is looked for from its second character on.
    std::size_t start = 0;
    // "a//b" gives the parts "a" and "/b".
    while (start < rest.size()) {
        std::size_t end = rest.find_first_of("\\/", start + 1);
        if (end == std::string::npos)
            end = rest.size();
        path.append(rest.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace V3D

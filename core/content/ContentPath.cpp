#include "core/content/ContentPath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace VNT {

namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of a folder whose name matches the part without regard to case.
// Several candidates (possible on a case-sensitive file system) are decided
// by the smallest name, so that the choice does not depend on listing order.
bool findIgnoringCase(const std::string& folder, const std::string& part, std::string& found) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? std::string(".") : folder, error);
    if (error)
        return false;
    bool any = false;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::string entry = it->path().filename().string();
        if (equalIgnoringCase(entry, part) && (!any || entry < found)) {
            found = entry;
            any = true;
        }
    }
    return any;
}

}  // namespace

std::string toContentPath(const std::string& name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string resolveContentPath(const std::string& folder, const std::string& name) {
    const std::string relative = toContentPath(name);
    std::error_code error;
    if (std::filesystem::exists(folder + relative, error))
        return folder + relative;

    std::string resolved = folder;
    std::size_t begin = 0;
    while (begin <= relative.size()) {
        std::size_t end = relative.find('/', begin);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(begin, end - begin);
        const bool last = end == relative.size();
        std::string found;
        if (part.empty() || part == "." || part == ".." || std::filesystem::exists(resolved + part, error)) {
            resolved += part;
        } else if (findIgnoringCase(resolved, part, found)) {
            resolved += found;
        } else {
            // Nothing further can exist: keep the rest as written.
            return resolved + relative.substr(begin);
        }
        if (last)
            break;
        resolved += '/';
        begin = end + 1;
    }
    return resolved;
}

}  // namespace VNT

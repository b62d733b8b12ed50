// The content cache folder: one file per content, named by the MD5 digest
// text of its bytes and kept across runs, held to a size bound. Storing
// content past the bound removes the least recently used files first (a
// file is used when it is stored or found); content larger than the bound
// is not stored at all, and a line says so. Every file is written whole
// under a temporary name and renamed, so no reader meets half a content.
#pragma once

#include <cstdint>
#include <string>

namespace VNT {

class ContentCacheFolder {
public:
    // What the folder's content files may hold together.
    static constexpr std::uint64_t defaultBoundBytes = 256ull << 20;

    // The folder, ending with "/"; empty when there is none (or, with
    // create, when it cannot be made).
    static std::string path(bool create);

    // Keeps the bytes under the name (a cache id). An existing file of that
    // name is marked used and left as it is. False, with a line printed,
    // when there is no folder, when the bytes are larger than the bound or
    // when the file cannot be written.
    static bool store(const std::string& name, const std::string& bytes);
    // The path of the file of that name, marked used; empty when there is
    // none (or the name is no cache id).
    static std::string find(const std::string& name);
    // Deletes every file (not the subfolders) of the folder.
    static void clear();

    // Whether content of that size may be stored: false, with a line
    // printed, when it is larger than the bound.
    static bool fits(const std::string& name, std::uint64_t size);
    // Whether a text can name a content file: 32 hexadecimal digits.
    static bool isCacheName(const std::string& name);

    // The bound in force (defaultBoundBytes unless set).
    static std::uint64_t bound();
    static void setBound(std::uint64_t bytes);
};

}  // namespace VNT

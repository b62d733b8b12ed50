#include "core/content/ContentCacheFolder.h"

#include "core/FileSystem.h"
#include "core/StandardOut.h"
#include "platform/win/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <tuple>
#include <vector>

namespace VNT {

namespace {

namespace fs = std::filesystem;

// The size of the folder's content files as last counted, and what this
// process has stored since: the folder is counted again (and trimmed) when
// that passes the bound, or when the folder changes, so a store costs a
// walk of the folder only now and then. Other processes' stores are seen
// at the next count.
struct FolderState {
    std::mutex mutex;
    std::string counted;  // the folder the total is of; empty: none counted yet
    std::uint64_t total = 0;
    std::uint64_t bound = ContentCacheFolder::defaultBoundBytes;
};

FolderState& state() {
    static FolderState s;
    return s;
}

// A file's last use is its modification time, set here from a clock that
// never gives this process the same time twice: the file system's own
// stamps are as coarse as the kernel's tick, and two files stored within
// one tick would leave their order to their names.
void markUsed(const std::string& path) {
    static std::mutex lock;
    static fs::file_time_type last;
    fs::file_time_type now = fs::file_time_type::clock::now();
    {
        std::lock_guard<std::mutex> hold(lock);
        if (now <= last)
            now = last + fs::file_time_type::duration(1);
        last = now;
    }
    std::error_code error;
    fs::last_write_time(path, now, error);
}

struct CachedFile {
    fs::file_time_type used;
    std::string name;
    std::uint64_t size;
};

// Counts the folder's content files and removes the least recently used
// until they fit the bound, never `keep`; the total left.
std::uint64_t trim(const std::string& folder, const std::string& keep, std::uint64_t bound) {
    std::vector<CachedFile> files;
    std::uint64_t total = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        if (!ContentCacheFolder::isCacheName(name) || !it->is_regular_file(ignored))
            continue;
        const std::uint64_t size = it->file_size(ignored);
        const fs::file_time_type used = it->last_write_time(ignored);
        files.push_back(CachedFile{used, name, size});
        total += size;
    }
    std::sort(files.begin(), files.end(), [](const CachedFile& a, const CachedFile& b) {
        return std::tie(a.used, a.name) < std::tie(b.used, b.name);
    });
    for (const CachedFile& file : files) {
        if (total <= bound)
            break;
        std::error_code ignored;
        if (file.name != keep && fs::remove(folder + file.name, ignored))
            total -= file.size;
    }
    return total;
}

}  // namespace

std::string ContentCacheFolder::path(bool create) {
    std::string folder = FileSystem::getCacheDirectory(create);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool ContentCacheFolder::store(const std::string& name, const std::string& bytes) {
    const std::string folder = path(true);
    if (folder.empty()) {
        StandardOut::singleton()->print(MessageType::Error, "Unable to store content %s: no content cache folder",
                                        name.c_str());
        return false;
    }
    const std::string file = folder + name;
    std::error_code error;
    if (fs::is_regular_file(file, error)) {
        markUsed(file);
        return true;
    }
    if (!fits(name, bytes.size()))
        return false;
    FolderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!win::WriteFileAtomically(file, bytes)) {
        StandardOut::singleton()->print(MessageType::Error, "Unable to store content %s in %s", name.c_str(),
                                        folder.c_str());
        return false;
    }
    markUsed(file);
    s.total += bytes.size();
    if (s.counted != folder || s.total > s.bound) {
        s.total = trim(folder, name, s.bound);
        s.counted = folder;
    }
    return true;
}

bool ContentCacheFolder::fits(const std::string& name, std::uint64_t size) {
    const std::uint64_t most = bound();
    if (size <= most)
        return true;
    StandardOut::singleton()->print(
        MessageType::Warning, "Content %s of %llu bytes is larger than the content cache's %llu: not stored",
        name.c_str(), static_cast<unsigned long long>(size), static_cast<unsigned long long>(most));
    return false;
}

bool ContentCacheFolder::isCacheName(const std::string& name) {
    return name.size() == 32 && std::all_of(name.begin(), name.end(),
                                            [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string ContentCacheFolder::find(const std::string& name) {
    if (!isCacheName(name))
        return std::string();
    const std::string folder = path(true);
    if (folder.empty())
        return std::string();
    const std::string file = folder + name;
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return std::string();
    markUsed(file);
    return file;
}

void ContentCacheFolder::clear() {
    const std::string folder = path(false);
    if (folder.empty())
        return;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!it->is_directory(ignored))
            fs::remove(it->path(), ignored);
    }
    FolderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.counted.clear();
    s.total = 0;
}

std::uint64_t ContentCacheFolder::bound() {
    FolderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.bound;
}

void ContentCacheFolder::setBound(std::uint64_t bytes) {
    FolderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.bound = bytes;
    s.counted.clear();
}

}  // namespace VNT

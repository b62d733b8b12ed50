#include "platform/win/AtomicFileWriter.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the path while it names a symbolic link, so the new contents
// replace the file the link points at and the link stays a link. A link
// that points nowhere yet gives the path it points at.
bool resolveLinks(std::string& path, std::string* error);

bool fail(std::string* error, const std::string& what, int code) {
    if (error)
        *error = what + ": " + std::strerror(code);
    return false;
}

// The process's file-creation mask, read without changing it: setting and
// restoring it would give files that other threads create meanwhile the
// wrong mode.
mode_t currentUmask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return mode_t(mask & 0777);
    }
    return 022;
}

bool resolveLinks(std::string& path, std::string* error) {
    // The same bound as the system's own limit on links in one lookup.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link;
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true;
        std::vector<char> target(std::size_t(link.st_size > 0 ? link.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return fail(error, "cannot read the link " + path, errno);
        if (std::size_t(n) == target.size())
            continue;  // the link changed while it was read: read it again
        const std::string to(target.data(), std::size_t(n));
        path = to.front() == '/' || path.find('/') == std::string::npos ? to : folderOf(path) + "/" + to;
    }
    return fail(error, "cannot resolve " + path, ELOOP);
}

// Saving replaces only regular files: renaming over a pipe, a device or a
// folder would put a plain file where the system had something else (as
// root, a save to /dev/full would replace the device). A missing target is
// fine; it is created.
bool isReplaceable(const std::string& path, std::string* error) {
    struct stat target;
    if (::lstat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode))
        return true;
    const char* kind = S_ISDIR(target.st_mode)                              ? "a folder"
                       : S_ISFIFO(target.st_mode)                           ? "a pipe"
                       : S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode) ? "a device"
                       : S_ISSOCK(target.st_mode)                           ? "a socket"
                                                                            : "a special file";
    if (error)
        *error = "cannot replace " + path + ": it is " + kind + ", not a regular file";
    return false;
}

// Temporaries are named "<file>.tmp-<pid>-XXXXXX". One whose process is
// gone was left by a save that never finished (a killed program): nothing
// will commit or remove it, so the next save of the same file does.
const char temporaryMark[] = ".tmp-";

bool processIsGone(const std::string& digits) {
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void removeStaleTemporaries(const std::string& target) {
    const std::string folder = folderOf(target);
    const std::string prefix = nameOf(target) + temporaryMark;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::size_t dash = name.find('-', prefix.size());
        if (dash == std::string::npos || name.size() - dash - 1 != 6)
            continue;
        if (processIsGone(name.substr(prefix.size(), dash - prefix.size())))
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path(path) {}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::discard() {
    if (fd >= 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        fd = -1;
    }
}

bool AtomicFileWriter::open(std::string* error) {
    if (path.empty())
        return fail(error, "empty file name", EINVAL);
    if (!resolveLinks(path, error) || !isReplaceable(path, error))
        return false;
    removeStaleTemporaries(path);
    temporary = path + temporaryMark + std::to_string(::getpid()) + "-XXXXXX";
    fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return fail(error, "cannot create a temporary file beside " + path, errno);
    return true;
}

bool AtomicFileWriter::append(const void* data, std::size_t size, std::string* error) {
    if (fd < 0 && !open(error))
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(error, "cannot write " + path, n == 0 ? EIO : errno);
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool AtomicFileWriter::commit(std::string* error) {
    if (fd < 0 && !open(error))
        return false;
    struct stat existing;
    mode_t mode;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        mode = 0666 & ~currentUmask();
    }
    int code = 0;
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        code = errno;
    if (::close(fd) != 0 && code == 0)
        code = errno;
    fd = -1;
    if (code == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
        code = errno;
    if (code != 0) {
        ::unlink(temporary.c_str());
        return fail(error, "cannot write " + path, code);
    }
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

}  // namespace win

#include "platform/win/AtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    temporary = path + ".tmpXXXXXX";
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

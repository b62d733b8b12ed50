#include "platform/win/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// Paths already reported with the kind found there; a few settings files
// are read again and again (the registry on every call), and one line for
// each says enough.
constexpr std::size_t kReportedPathsMost = 256;

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

void reportRefused(const std::string& path, mode_t mode) {
    static std::mutex lock;
    static std::set<std::pair<std::string, std::string>> reported;
    struct stat link;
    const bool linked = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    const std::string kind = std::string(linked ? "a link to " : "") + kindOf(mode);
    {
        std::lock_guard<std::mutex> hold(lock);
        if (reported.count({path, kind}))
            return;
        if (reported.size() < kReportedPathsMost)
            reported.insert({path, kind});
    }
    std::fprintf(stderr, "vantor: %s is %s, not a regular file: not read\n", path.c_str(), kind.c_str());
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    const int fd;
};

}  // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string* text) {
    text->clear();
    // Opening a FIFO for reading waits for a writer unless it is asked not
    // to; a regular file reads the same either way.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? RegularFileRead::Missing : RegularFileRead::Failed;
    struct stat info;
    if (::fstat(file.fd, &info) != 0)
        return RegularFileRead::Failed;
    if (!S_ISREG(info.st_mode)) {
        reportRefused(path, info.st_mode);
        return RegularFileRead::NotRegular;
    }
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > limit)
        return RegularFileRead::TooLarge;
    // The size may change while it is read: never more than the limit.
    std::string read;
    read.reserve(static_cast<std::size_t>(info.st_size));
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return RegularFileRead::Failed;
        if (got == 0)
            break;
        if (read.size() + static_cast<std::size_t>(got) > limit)
            return RegularFileRead::TooLarge;
        read.append(block, static_cast<std::size_t>(got));
    }
    *text = std::move(read);
    return RegularFileRead::Read;
}

}  // namespace win

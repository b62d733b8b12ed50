/*
 * Lists, moves and deletes files through Linux calls. A listing leaves symbolic links out, and a
 * move lets the kernel refuse an existing target in the same step as the rename.
 */
#include "platform/win/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace win {

namespace {

std::int64_t nanoseconds(const struct statx_timestamp& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

std::vector<FoundFile> FindFiles(const std::string& folder) {
    std::vector<FoundFile> files;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return files;
    int dirFd = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        struct statx info;
        // Names resolve against the open folder. NOFOLLOW makes a link report itself, so the
        // regular-file test drops it; an entry deleted since readdir is skipped.
        if (statx(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME | STATX_MTIME, &info) != 0)
            continue;
        if (!S_ISREG(info.stx_mode))
            continue;
        std::int64_t created =
            (info.stx_mask & STATX_BTIME) ? nanoseconds(info.stx_btime) : nanoseconds(info.stx_mtime);
        files.push_back({entry->d_name, created});
    }
    closedir(dir);
    return files;
}

bool MoveFile(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Other errors are final, such as EEXIST for a taken target or EXDEV for another file system.
    if (errno != EINVAL)
        return false;
    // File systems without the no-replace rename: a hard link fails when the
    // target exists, which gives the same rule.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    // The old name goes only after the new one exists, so the file never lacks a name.
    unlink(from.c_str());
    return true;
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace win

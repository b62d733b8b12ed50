/*
 * Lists the process's threads by parsing raw getdents64 records, and tells whether a thread blocks
 * a signal by building the path of its status file, reading the start of that file and taking the
 * SigBlk mask from the text. The work is done in fixed local arrays, and no state is kept between
 * calls.
 */
#include "platform/crash/ThreadList.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace crash {

namespace {

// "/proc/self/task/<tid>/status", made without the C library's formatting.
void statusPath(long tid, char (&path)[64]) {
    static const char kFolder[] = "/proc/self/task/";
    std::size_t end = 0;
    for (const char* c = kFolder; *c; ++c)
        path[end++] = *c;
    // Digits are collected lowest first and copied back in reverse: 4071 is held as 1, 7, 0, 4.
    // With at most 20 digits the path needs 16 + 20 + 7 + 1 = 44 of its 64 bytes.
    char reversed[24];
    int count = 0;
    for (long v = tid; v > 0 && count < 20; v /= 10)
        reversed[count++] = static_cast<char>('0' + v % 10);
    while (count)
        path[end++] = reversed[--count];
    for (const char* c = "/status"; *c; ++c)
        path[end++] = *c;
    path[end] = '\0';
}

// Reads at most `size - 1` bytes of the file into `text`, zero-terminated;
// false when it cannot be opened.
bool readSmallFile(const char* path, char* text, std::size_t size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t used = 0;
    // One read may return only part of the file, so this goes on until end of file, an error or a
    // full buffer, keeping one byte for the terminator. An error after opening still returns true
    // with the text read so far.
    while (used + 1 < size) {
        const ssize_t n = ::read(fd, text + used, size - 1 - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text[used] = '\0';
    return true;
}

// The hexadecimal number after the first "<key>" at the start of a line
// (blanks skipped); false when there is none.
bool hexAfter(const char* text, const char* key, std::uint64_t* value) {
    const std::size_t keyLength = std::strlen(key);
    for (const char* line = text; *line;) {
        if (std::strncmp(line, key, keyLength) == 0) {
            const char* at = line + keyLength;
            while (*at == ' ' || *at == '\t')
                ++at;
            std::uint64_t v = 0;
            int digits = 0;
            // Sixteen digits fill the 64-bit value; any character other than a digit or a
            // lower-case a to f ends the number earlier.
            for (; digits < 16; ++digits, ++at) {
                const char c = *at;
                const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                if (d < 0)
                    break;
                v = (v << 4) | static_cast<std::uint64_t>(d);
            }
            *value = v;
            return digits > 0;
        }
        const char* next = std::strchr(line, '\n');
        if (!next)
            break;
        line = next + 1;
    }
    return false;
}

}  // namespace

void forEachThread(void (*visit)(long tid, void* data), void* data) {
    const int dir = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    alignas(8) char entries[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, dir, entries, sizeof entries);
        if (n <= 0)
            break;
        for (long at = 0; at + 19 < n;) {
            // linux_dirent64: inode (8), offset (8), record length (2),
            // type (1), then the zero-terminated name.
            unsigned short length;
            std::memcpy(&length, entries + at + 16, sizeof length);
            long tid = 0;
            for (const char* c = entries + at + 19; *c >= '0' && *c <= '9'; ++c)
                tid = tid * 10 + (*c - '0');
            // The entries "." and ".." have no leading digits, so they leave tid at 0 and are
            // skipped.
            if (tid > 0)
                visit(tid, data);
            // A zero length would keep the loop on the same record forever.
            if (length == 0)
                break;
            at += length;
        }
    }
    ::close(dir);
}

bool threadBlocksSignal(long tid, int signal) {
    char path[64];
    statusPath(tid, path);
    char status[4096];
    std::uint64_t blocked = 0;
    // Signal n is bit n - 1: a mask of 0x200 has bit 9 set, so it blocks signal 10. The range
    // check comes first and keeps the shift within 0 to 63.
    return signal >= 1 && signal <= 64 && readSmallFile(path, status, sizeof status) &&
           hexAfter(status, "SigBlk:", &blocked) && ((blocked >> (signal - 1)) & 1);
}

}  // namespace crash

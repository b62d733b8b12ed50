#include "platform/crash/ThreadList.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace crash {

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
            if (tid > 0)
                visit(tid, data);
            if (length == 0)
                break;
            at += length;
        }
    }
    ::close(dir);
}

}  // namespace crash

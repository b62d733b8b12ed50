#include "platform/win/Threads.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace win {

namespace {

// Each level maps to a nice offset from the process's normal nice value.
struct Level {
    int level;
    int niceOffset;
};
constexpr Level levels[] = {
    {THREAD_PRIORITY_TIME_CRITICAL, -20}, {THREAD_PRIORITY_HIGHEST, -10},    {THREAD_PRIORITY_ABOVE_NORMAL, -5},
    {THREAD_PRIORITY_NORMAL, 0},          {THREAD_PRIORITY_BELOW_NORMAL, 5}, {THREAD_PRIORITY_LOWEST, 10},
    {THREAD_PRIORITY_IDLE, 19},
};

int threadNice() {
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()));
    return errno == 0 ? nice : 0;
}

int clampNice(int nice) { return nice < -20 ? -20 : nice > 19 ? 19 : nice; }

// The nice value of the process's first thread when the program is loaded:
// what "normal" means for every thread of the process.
const int normalNice = threadNice();

// The level this thread last set and the nice value that gave it: in a
// process started with a high nice value several levels clamp to the same
// value (19), and only the record tells which of them the thread asked for.
thread_local int setLevel = THREAD_PRIORITY_NORMAL;
thread_local int setNice = 1000;

}  // namespace

std::uint32_t GetCurrentThreadId() { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

int GetCurrentThreadPriority() {
    int nice = threadNice();
    if (nice == setNice)
        return setLevel;
    int best = THREAD_PRIORITY_NORMAL;
    int bestDistance = 1000;
    for (const Level& l : levels) {
        int distance = std::abs(clampNice(normalNice + l.niceOffset) - nice);
        if (distance < bestDistance) {
            best = l.level;
            bestDistance = distance;
        }
    }
    return best;
}

bool SetCurrentThreadPriority(int level) {
    for (const Level& l : levels) {
        if (l.level == level) {
            const int nice = clampNice(normalNice + l.niceOffset);
            if (setpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()), nice) != 0)
                return false;
            setLevel = level;
            setNice = nice;
            return true;
        }
    }
    return false;
}

void SetCurrentThreadDescription(const char* name) {
    char shortName[16];
    std::strncpy(shortName, name ? name : "", sizeof shortName - 1);
    shortName[sizeof shortName - 1] = '\0';
    pthread_setname_np(pthread_self(), shortName);
}

}  // namespace win

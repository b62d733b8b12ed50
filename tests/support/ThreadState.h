// What a test sees of the other threads of its own process through
// /proc/self/task: whether a thread is still listed, its name, its
// scheduling state and the system call it is in. A test that checks that
// nothing more happens first waits for the thread that would do it to be
// asleep or gone; polling for that is `eventually`.
#pragma once

#include "support/Eventually.h"

#include <sys/syscall.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

// The text of /proc/self/task/<tid>/<file>, or "" when the thread is gone.
inline std::string taskFile(long tid, const char* file) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/" + file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether thread `tid` of this process is still listed. The system drops a
// thread's entry a little after it ended, also after a join returned.
inline bool threadListed(long tid) {
    std::error_code error;
    return std::filesystem::exists("/proc/self/task/" + std::to_string(tid), error);
}

// The threads of this process whose name is `name` (the system keeps the
// first 15 characters).
inline std::vector<long> threadsNamed(const std::string& name) {
    std::vector<long> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const long tid = std::atol(entry.path().filename().c_str());
        std::string comm = taskFile(tid, "comm");
        if (!comm.empty() && comm.back() == '\n')
            comm.pop_back();
        if (tid > 0 && comm == name.substr(0, 15))
            ids.push_back(tid);
    }
    return ids;
}

// The thread of that name missing from `before` (an earlier listing of
// threadsNamed), or 0: the thread an object started since then.
inline long threadNamedSince(const std::vector<long>& before, const std::string& name) {
    for (long tid : threadsNamed(name))
        if (std::find(before.begin(), before.end(), tid) == before.end())
            return tid;
    return 0;
}

// The thread's state letter: 'R' running or runnable, 'S' asleep in a wait
// (a futex, a sleep, a poll), 'D' in the kernel uninterruptibly; 0 when the
// thread is gone.
inline char threadState(long tid) {
    const std::string stat = taskFile(tid, "stat");
    const std::size_t nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() ? stat[nameEnd + 2] : 0;
}

// The number of the system call the thread is blocked in; -1 when it runs
// outside one or is gone.
inline long threadSystemCall(long tid) {
    const std::string text = taskFile(tid, "syscall");
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return -1;
    return std::atol(text.c_str());
}

// Whether the thread is blocked in a timed sleep (std::this_thread's
// sleep_for and sleep_until).
inline bool threadInTimedSleep(long tid) {
    const long call = threadSystemCall(tid);
    return call == SYS_nanosleep || call == SYS_clock_nanosleep;
}

// Waits until thread `tid` sleeps on a futex (a condition variable or a
// lock: an idle worker); false when it never does.
inline bool eventuallyWaiting(long tid) {
    return eventually([tid] { return threadState(tid) == 'S' && threadSystemCall(tid) == SYS_futex; });
}

}  // namespace testing_support

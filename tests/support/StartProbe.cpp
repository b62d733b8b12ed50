// A library a test preloads into a program, standing for a library whose
// constructor runs before the program's main and starts a thread there (a
// toolkit's or a web engine's may). The constructor starts a thread that
// waits for the process's end, creates the file that VANTOR_START_PROBE
// names and waits until a SIGTERM is pending on the process (at most a
// minute): the test sends the signal once the file is there, while the
// library is still starting. A program that has not blocked the signal by
// then ends at once.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

namespace {

void* waitForever(void*) {
    for (;;)
        pause();
    return nullptr;
}

__attribute__((constructor)) void startProbe() {
    const char* file = getenv("VANTOR_START_PROBE");
    if (!file || !*file)
        return;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, waitForever, nullptr) == 0)
        pthread_detach(thread);
    const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0)
        close(fd);
    const timespec step{0, 10 * 1000 * 1000};
    for (int i = 0; i < 6000; ++i) {
        sigset_t pending;
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGTERM))
            return;
        nanosleep(&step, nullptr);
    }
}

}  // namespace

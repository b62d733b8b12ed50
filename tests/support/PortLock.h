// Holds this machine's lock of a fixed port for as long as it lives. The
// studio's test server always serves on one port (53640), so the cases that
// start it take turns: cases running side by side (the X11 shards, or two
// test runs on one machine) would otherwise find the port taken, or, with
// a player joining the other case's server, lose it when that case ends.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace testing_support {

class PortLock {
public:
    // Waits until no other holder of the port's lock is left.
    explicit PortLock(int port) {
        const std::string path = "/tmp/vantor-test-port-" + std::to_string(port) + ".lock";
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0) {
            }
    }
    ~PortLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace testing_support

#include "platform/crash/CrashHandler.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string freshFolder() {
    char pattern[] = "/tmp/vantor-crash-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

// Runs `crash` in a child that installed the handler for `path`; the
// child's end status.
int crashChild(const std::string& path, void (*crash)()) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!crash::install(path.c_str()))
            _exit(3);
        crash();
        _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(CrashHandler, ASignalLeavesAWholeDumpAndTheProcessDiesOfIt) {
    const struct {
        int signal;
        void (*crash)();
    } cases[] = {
        {SIGSEGV, [] { kill(getpid(), SIGSEGV); }},
        {SIGABRT, [] { std::abort(); }},
        {SIGFPE, [] { raise(SIGFPE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const std::string folder = freshFolder();
        // Folders along the path are made by the handler.
        const std::string path = folder + "/logs/deeper/log_1a2b3 0.1.0.0.dmp";
        const int status = crashChild(path, c.crash);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        const std::string dump = readFile(path);
        EXPECT_EQ(dump.rfind("VANTOR CRASH DUMP 1\nsignal " + std::to_string(c.signal) + " ", 0), 0u);
        EXPECT_NE(dump.find("\nbacktrace\n"), std::string::npos);
        EXPECT_NE(dump.find("\nthreads "), std::string::npos);
        EXPECT_NE(dump.find("\nmaps\n"), std::string::npos);
#if defined(__x86_64__)
        EXPECT_NE(dump.find("\nrip 0x"), std::string::npos);
#endif
        EXPECT_EQ(dump.substr(dump.size() - 4), "end\n");
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
}

TEST(CrashHandler, ASecondDumpOfTheSameNameLeavesNoOlderTail) {
    const std::string folder = freshFolder();
    const std::string path = folder + "/same.dmp";
    std::ofstream(path) << std::string(8 << 20, 'X');
    const int status = crashChild(path, [] { kill(getpid(), SIGSEGV); });
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string dump = readFile(path);
    EXPECT_EQ(dump.find('X' + std::string(64, 'X')), std::string::npos);
    EXPECT_EQ(dump.substr(dump.size() - 4), "end\n");
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(CrashHandler, AReplacedHandlerIsPutBack) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string folder = freshFolder();
        if (!crash::install((folder + "/x.dmp").c_str()) || !crash::isInstalled())
            _exit(3);
        signal(SIGSEGV, SIG_IGN);
        if (crash::isInstalled())
            _exit(4);
        if (!crash::reinstall() || !crash::isInstalled())
            _exit(5);
        crash::uninstall();
        if (crash::isInstalled())
            _exit(6);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CrashHandler, PathsLongerThanTheBufferAreRefused) {
    EXPECT_FALSE(crash::install(std::string(crash::kLongestPath + 1, 'a').c_str()));
    EXPECT_FALSE(crash::install(nullptr));
    EXPECT_FALSE(crash::isInstalled());
}

}  // namespace

// What may stand where a program expects one of its own regular files (a
// settings file, a marker): the readers' tables run each kind through the
// reader, which must read the regular file, find the missing one missing
// and refuse the rest without waiting on them.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

namespace testing_support {

enum class PathKind { RegularFile, Fifo, Folder, LinkToFifo, Missing };

struct PathKindCase {
    PathKind kind;
    const char* what;
    bool read;  // the reader takes what is there
};

inline constexpr PathKindCase kPathKinds[] = {
    {PathKind::RegularFile, "a regular file", true}, {PathKind::Fifo, "a FIFO", false},
    {PathKind::Folder, "a folder", false},           {PathKind::LinkToFifo, "a link to a FIFO", false},
    {PathKind::Missing, "nothing", false},
};

// Puts a thing of the kind at the path, which holds nothing yet; the
// regular file holds the text. A link's FIFO lies beside it (PATH.fifo).
inline void makePathOfKind(const std::string& path, PathKind kind, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    switch (kind) {
    case PathKind::RegularFile: std::ofstream(path, std::ios::binary) << text; return;
    case PathKind::Fifo: ::mkfifo(path.c_str(), 0600); return;
    case PathKind::Folder: std::filesystem::create_directory(path); return;
    case PathKind::LinkToFifo:
        ::mkfifo((path + ".fifo").c_str(), 0600);
        std::filesystem::create_symlink(path + ".fifo", path);
        return;
    case PathKind::Missing: return;
    }
}

// Runs the call; true when it came back by itself. A call still waiting
// after a bound only a hang reaches (a reader blocked opening the FIFO at
// `fifo`) is let go by a writer opening and closing the FIFO, and the
// answer is false.
inline bool returnsWithoutWaiting(const std::string& fifo, const std::function<void()>& call) {
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    return false;
}

}  // namespace testing_support

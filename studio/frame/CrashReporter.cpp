/*
 * Builds a dump path from a folder, name and version held in fixed buffers, and either installs
 * the process's crash handler for that path or writes a dump there at once. The destructor removes
 * the handler only if install put it in place.
 */
#include "studio/frame/CrashReporter.h"

#include "platform/crash/CrashHandler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace VNT {

namespace {

// Copies the text cut to the buffer's capacity, always terminated.
template <std::size_t N>
void copyCut(char (&buffer)[N], const std::string& text) {
    // One byte is kept for the terminator: a 128-byte buffer holds at most 127 bytes of text.
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void makeFolders(const std::string& path) {
    // Creates parents only: "/a/b/c.dmp" makes "/a" and "/a/b". Results are ignored because
    // existing folders also report an error; a real failure shows when the file is opened.
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0700);
}

}  // namespace

CrashReporter::CrashReporter(std::uint32_t flags, const std::string& applicationName, const std::string& version,
                             const std::string& folder)
    : flags(flags) {
    copyCut(this->applicationName, applicationName);
    copyCut(this->version, version);
    copyCut(this->folder, folder);
}

CrashReporter::~CrashReporter() {
    if (installedHandler)
        crash::uninstall();
}

std::string CrashReporter::dumpFileName(const std::string& name, const std::string& version) {
    std::string file = name + " " + version;
    // Name "App" and version "1:2" give "App 1.2.dmp".
    for (char& c : file)
        if (c == ':')
            c = '.';
    return file + ".dmp";
}

std::string CrashReporter::dumpPath() const {
    std::string path = folder;
    // A trailing backslash becomes the separator; otherwise one is added.
    if (!path.empty() && path.back() == '\\')
        path.back() = '/';
    else if (path.empty() || path.back() != '/')
        path += '/';
    return path + dumpFileName(applicationName, version);
}

bool CrashReporter::install() {
    if (!(flags & kWriteDump))
        return true;
    installedHandler = crash::install(dumpPath().c_str());
    return installedHandler && lockExceptionFilter();
}

bool CrashReporter::lockExceptionFilter() { return crash::isInstalled() || crash::reinstall(); }

int CrashReporter::writeDump() {
    if (!(flags & kWriteDump))
        return 1;
    const std::string path = dumpPath();
    makeFolders(path);
    // Owner-only access, since a dump can hold private process memory. An earlier dump of the same
    // name is overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    const bool written = crash::writeDump(fd);
    // The close comes first in the test, so the descriptor is released even after a failed write.
    return ::close(fd) == 0 && written ? 1 : 0;
}

}  // namespace VNT

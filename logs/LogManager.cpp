#include "logs/LogManager.h"

#include "core/FileSystem.h"
#include "core/Guid.h"
#include "core/Log.h"
#include "core/StandardOut.h"
#include "core/worker_thread.h"
#include "platform/win/CRuntime.h"
#include "platform/win/Files.h"
#include "platform/win/KnownFolders.h"
#include "platform/win/Threads.h"

#include "V3D/Assertions.h"
#include "V3D/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<MainLogManager*> mainManager{nullptr};

// Makes the (empty) file readable and writable by its owner only before a
// log opens it: logs hold paths and script output, as the dumps do.
void createOwnerOnly(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::fchmod(fd, 0600);
    ::close(fd);
}

// name.txt -> name<suffix>.txt
std::string insertBeforeExtension(const std::string& fileName, const std::string& suffix) {
    const std::string extension = ".txt";
    return fileName.substr(0, fileName.size() - extension.size()) + suffix + extension;
}

// The library's failed checks: an assertion is logged as a warning and the
// caller goes on; a failure is logged as an error and ends the process
// through the crash path (abort), so that a crash handler can write its dump.
bool assertionHook(const char* expression, const std::string& message, const char* filename, int lineNumber,
                   bool& /*ignoreAlways*/, bool /*useGuiPrompt*/) {
    const std::string text = MainLogManager::assertionText(expression, message.c_str(), filename, lineNumber);
    VNT::StandardOut::singleton()->print(VNT::MessageType::Warning, "%s", text.c_str());
    return false;
}

bool failureHook(const char* expression, const std::string& message, const char* filename, int lineNumber,
                 bool& /*ignoreAlways*/, bool /*useGuiPrompt*/) {
    MainLogManager::reportMessage(
        1, MainLogManager::failureText(expression, message.c_str(), filename, lineNumber).c_str());
    std::abort();
}

// A pure virtual call is logged as an error and ends the process through the
// crash path, like a failed check.
void pureCallHandler() {
    MainLogManager::reportMessage(1, "Pure Call Error");
    std::abort();
}

}  // namespace

// LogManager

LogManager::LogManager(std::uint32_t threadId, const std::string& name) : threadId(threadId), name(name) {}

LogManager::~LogManager() {
    if (!log)
        return;
    const std::string path = log->getPath();
    const bool failed = log->getSeverity() == 2;
    log.reset();
    moveToFolder(path, failed ? "error/" : "archive/");
}

VNT::Log* LogManager::getLog() {
    if (!log) {
        const std::string path = logFileName();
        if (path.empty())
            return nullptr;
        createOwnerOnly(path);
        log.reset(new VNT::Log(path, name));
    }
    return log.get();
}

std::string LogManager::logsFolder() { return VNT::FileSystem::getUserDirectory(true, "logs"); }

std::string LogManager::moveToFolder(const std::string& path, const std::string& subfolder) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = path.substr(folder.size());
    const std::string target = folder + subfolder + file;
    win::CreateDirectory(folder + subfolder);
    if (!win::MoveFile(path, target))
        win::DeleteFile(path);
    else
        ::chmod(target.c_str(), 0600);  // a log an older run left readable
    return target;
}

void LogManager::pruneFolder(const std::string& subfolder, std::size_t count) {
    const std::string folder = logsFolder();
    if (folder.empty())
        return;
    const std::string path = folder + subfolder;
    std::vector<win::FoundFile> files = win::FindFiles(path);
    if (files.size() <= count)
        return;
    std::sort(files.begin(), files.end(), [](const win::FoundFile& a, const win::FoundFile& b) {
        return a.creationTimeNs != b.creationTimeNs ? a.creationTimeNs < b.creationTimeNs : a.name < b.name;
    });
    for (std::size_t i = 0; i < files.size() - count; ++i)
        win::DeleteFile(path + "/" + files[i].name);
}

// MainLogManager

MainLogManager::MainLogManager(const std::string& appName)
    : LogManager(win::GetCurrentThreadId(), appName), runId(VNT::Guid::makeScopeText()) {
    // Before any log of this run exists.
    pruneFolder("", 32);
    pruneFolder("error/", 32);
    pruneFolder("archive/", 32);
    // The first library log of the process becomes the library's common log.
    const std::string libraryLogName = makeLogFileName("_V3D");
    if (!libraryLogName.empty()) {
        createOwnerOnly(libraryLogName);
        libraryLog.reset(new V3D::Log(libraryLogName));
    }
    V3D::setAssertionHook(&assertionHook);
    V3D::setFailureHook(&failureHook);
    win::_set_purecall_handler(&pureCallHandler);
    mainManager = this;
    VNT::StandardOut::setLogProvider(this);
}

MainLogManager::~MainLogManager() {
    if (libraryLog) {
        const std::string path = libraryLog->getFilename();
        libraryLog.reset();
        moveToFolder(path, "archive/");
    }
    VNT::StandardOut::setLogProvider(nullptr);
    MainLogManager* self = this;
    mainManager.compare_exchange_strong(self, nullptr);
}

MainLogManager* MainLogManager::mainLogManager() { return mainManager.load(); }

VNT::Log* MainLogManager::provideLog() {
    if (win::GetCurrentThreadId() == threadId)
        return getLog();
    ThreadLogManager* manager = ThreadLogManager::current();
    return manager ? manager->getLog() : nullptr;
}

std::string MainLogManager::logFileName() const { return makeLogFileName(""); }

std::string MainLogManager::makeLogFileName(const std::string& suffix) const {
    const std::string folder = logsFolder();
    if (folder.empty())
        return std::string();
    // The first five digits of the run's GUID: every file of one run shares them.
    return folder + "log_" + runId.substr(3, 5) + suffix + ".txt";
}

void MainLogManager::reportMessage(int kind, const char* text) {
    switch (kind) {
    case 0:
    case 4:
    case 8: VNT::StandardOut::singleton()->print(VNT::MessageType::Info, "%s", text); break;
    case 1:
    case 16: VNT::StandardOut::singleton()->print(VNT::MessageType::Error, "%s", text); break;
    default: break;
    }
}

namespace {

std::string checkText(const char* title, const char* expression, const char* message, const char* file, int line) {
    std::string text = std::string(title) + (expression ? expression : "");
    if (message && *message)
        text += std::string("\n\nMessage: ") + message + "\n\n";
    else
        text += "\n";
    return text + (file ? file : "") + "(" + std::to_string(line) + ")";
}

}  // namespace

std::string MainLogManager::assertionText(const char* expression, const char* message, const char* file, int line) {
    return checkText("Assertion failed: ", expression, message, file, line);
}

std::string MainLogManager::failureText(const char* expression, const char* message, const char* file, int line) {
    return checkText("V3D Error: ", expression, message, file, line);
}

// ThreadLogManager

namespace {

// Each thread's manager; deleted, closing and filing its log, when the
// thread ends.
thread_local std::unique_ptr<ThreadLogManager> threadManager;

}  // namespace

ThreadLogManager::ThreadLogManager(std::uint32_t threadId, const std::string& name, const std::string& mainFileName)
    : LogManager(threadId, name),
      fileName(mainFileName.empty()
                   ? std::string()
                   : insertBeforeExtension(mainFileName, "_" + name + "_" + std::to_string(threadId))) {}

ThreadLogManager::~ThreadLogManager() = default;

ThreadLogManager* ThreadLogManager::current() {
    if (!threadManager) {
        MainLogManager* main = MainLogManager::mainLogManager();
        if (!main)
            return nullptr;
        threadManager.reset(new ThreadLogManager(win::GetCurrentThreadId(), VNT::getThreadName(), main->logFileName()));
    }
    return threadManager.get();
}

// The log managers: each run writes one main log and one log per engine
// thread that writes anything, into the "logs" folder of the per-user
// product folder. The managers name the files, open each log on first use,
// prune old files when the process starts and file finished logs into the
// "archive" (or "error") subfolder.
#pragma once

#include "core/ILogProvider.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VNT {
class Log;
}
namespace V3D {
class Log;
}

class LogManager {
public:
    virtual ~LogManager();

    // The full path of this manager's log file.
    virtual std::string logFileName() const = 0;

    // The manager's log, opened on first request; null when the logs folder
    // is not available.
    VNT::Log* getLog();

    // The "logs" folder of the per-user product folder, ending in a
    // separator; empty when it cannot be found or made.
    static std::string logsFolder();

    // Moves a file into a subfolder (its name ending in "/") beside it, made
    // when missing. When the move fails (the target exists), the file is
    // deleted instead. Returns the new path in either case.
    static std::string moveToFolder(const std::string& path, const std::string& subfolder);

    // Deletes the oldest files (by creation time) of a subfolder of the logs
    // folder ("" for the folder itself) until count remain.
    static void pruneFolder(const std::string& subfolder, std::size_t count);

protected:
    LogManager(std::uint32_t threadId, const std::string& name);

    std::unique_ptr<VNT::Log> log;
    std::uint32_t threadId;  // the thread that made the manager
    std::string name;        // written in the log's first line
};

// The main log manager, made before anything else in the process: the log
// of the thread that made it, and the log provider of standard output for
// every thread.
class MainLogManager : public VNT::ILogProvider, public LogManager {
public:
    // Builds the run id, prunes the logs folder and its "error" and
    // "archive" subfolders to 32 files each, publishes itself as the main
    // log manager and as standard output's log provider, and installs the
    // library's check hooks and the process's pure-call handler.
    explicit MainLogManager(const std::string& appName);
    // Withdraws itself, then closes and files the main log.
    ~MainLogManager() override;

    // The main log on the thread that made this manager; otherwise the
    // calling thread's own log.
    VNT::Log* provideLog() override;

    // logs folder + "log_" + the run's five digits + ".txt".
    std::string logFileName() const override;
    // The same with a suffix before ".txt".
    std::string makeLogFileName(const std::string& suffix) const;

    // "VNT" and the 32 hexadecimal digits of a GUID made for this run.
    const std::string& getRunId() const { return runId; }

    // The current main log manager, or null.
    static MainLogManager* mainLogManager();

    // The message sink of the process hooks: kinds 0, 4 and 8 are printed
    // as info, 1 and 16 as errors; other kinds print nothing.
    static void reportMessage(int kind, const char* text);

    // The texts the library's failed-check hooks report: with the message
    // when it is not empty.
    static std::string assertionText(const char* expression, const char* message, const char* file, int line);
    static std::string failureText(const char* expression, const char* message, const char* file, int line);

private:
    std::string runId;
    // The math library's common log of this run ("_V3D.txt"); null when
    // the logs folder is not available.
    std::unique_ptr<V3D::Log> libraryLog;
};

// The log of one engine thread, named after the thread's engine name and
// id, closed and filed when the thread ends.
class ThreadLogManager : public LogManager {
public:
    // The calling thread's manager, made on first use; null when there is no
    // main log manager.
    static ThreadLogManager* current();

    ~ThreadLogManager() override;

    // The main log's name with "_" + thread name + "_" + thread id before
    // ".txt".
    std::string logFileName() const override { return fileName; }

private:
    ThreadLogManager(std::uint32_t threadId, const std::string& name, const std::string& mainFileName);

    std::string fileName;
};

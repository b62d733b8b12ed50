// The engine's log file. The library writes its log's file without a lock,
// and its work-queue threads log while the drawing thread does: two lines
// written at one moment could come out twice or torn. The log here writes
// no file itself; a listener writes each line whole, once, under its own
// lock, stamped with the time of day as the library stamps its lines.
#pragma once

#include <OgreLog.h>

#include <fstream>
#include <mutex>
#include <string>

namespace Ogre {

class LogManager;

class EngineLogFile final : public LogListener {
public:
    // Opens (empties) the file; lines go nowhere when it cannot be opened.
    explicit EngineLogFile(const std::string& path);

    void messageLogged(const String& message, LogMessageLevel level, bool maskDebug, const String& logName,
                       bool& skipThisMessage) override;

private:
    std::mutex mutex_;
    std::ofstream file_;
};

// A new log manager (the process's one) with its default log named `path`,
// written to that file through an EngineLogFile that lives until the
// process ends or the next call; the caller deletes the manager first.
LogManager* openEngineLog(const std::string& path);

}  // namespace Ogre

#include "Rendering/scenegraph/EngineLogFile.h"

#include <OgreLogManager.h>

#include <ctime>
#include <memory>

namespace Ogre {

EngineLogFile::EngineLogFile(const std::string& path) : file_(path, std::ios::out | std::ios::trunc) {}

void EngineLogFile::messageLogged(const String& message, LogMessageLevel, bool, const String&, bool&) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[16] = "";
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%H:%M:%S: ", &local);
    std::lock_guard<std::mutex> guard(mutex_);
    if (!file_)
        return;
    file_ << stamp << message << '\n';
    file_.flush();
}

LogManager* openEngineLog(const std::string& path) {
    auto* manager = new LogManager();
    // No file of the library's own (the last argument) and no echo to the
    // console; the listener writes the file.
    Log* log = manager->createLog(path, true, false, true);
    // The file stays open until the process ends, or until a later log
    // (after this manager went) takes its place.
    static std::unique_ptr<EngineLogFile> file;
    file = std::make_unique<EngineLogFile>(path);
    log->addListener(file.get());
    return manager;
}

}  // namespace Ogre

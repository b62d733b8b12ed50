// The settings file: read into the settings items as at start-up, then
// written back as at exit.
#include "core/settings/DebugSettings.h"
#include "core/settings/GlobalSettings.h"
#include "platform/win/AtomicFile.h"
#include "world/registerWorld.h"

#include "fuzz/FuzzFolders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace VNT;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::userFolders();
    registerWorld();
    DebugSettings::singleton();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = GlobalSettings::settingsFilePath();
    if (path.empty() || !win::WriteFileAtomically(path, data, size))
        std::abort();
    std::shared_ptr<GlobalSettings> settings = GlobalSettings::singleton();
    settings->loadState();
    settings->saveState();
    // What was saved reads back.
    settings->loadState();
    return 0;
}

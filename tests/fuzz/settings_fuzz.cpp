// The settings file: read into the settings items as at start-up, then
// written back as at exit.
#include "core/registerCore.h"
#include "core/settings/DebugSettings.h"
#include "core/settings/GlobalSettings.h"
#include "platform/win/AtomicFile.h"

#include "fuzz/FuzzFolders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace VNT;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::userFolders();
    registerCore();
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

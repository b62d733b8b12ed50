// "AppSettings.xml" from outside: any bytes in the file beside the program
// must read as absent or present keys, never crash or allocate beyond what
// the file could hold.
#include "studio/frame/SettingsLoad.h"

#include "fuzz/FuzzFolders.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzzing::userFolders() + "/AppSettings.xml";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const VNT::AppSettingsFile file = VNT::readAppSettings(path);
    if (file.contentFolder)
        VNT::resolveContentFolder("/opt/vantor", *file.contentFolder);
    return 0;
}

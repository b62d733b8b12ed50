// The registry file: read by the registry functions, changed (which
// rewrites it) and read again. A value that was set must read back, and
// setting it again must leave the file as it was.
#include "platform/win/AtomicFile.h"
#include "platform/win/Registry.h"

#include "fuzz/FuzzFolders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace win;

namespace {

const char* const kKey = "Software\\VANTOR Corporation\\Vantor";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void require(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::userFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = registryFilePath();
    if (path.empty())
        std::abort();
    HKEY key = nullptr;
    // The folder exists once the first change made it.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS)
        RegCloseKey(key);
    require(WriteFileAtomically(path, data, size));

    // Whatever the file holds, reading it answers in an orderly way.
    for (const char* name : {"Software", kKey, "Software\\Vantor"}) {
        if (RegOpenKeyEx(HKEY_CURRENT_USER, name, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        for (const char* value : {"", "CrashReport", "BaseUrl"}) {
            DWORD type = 0, length = 0;
            if (RegQueryValueEx(key, value, nullptr, &type, nullptr, &length) == ERROR_SUCCESS && length < (1u << 24)) {
                std::string bytes(length + 1, '\0');
                DWORD room = length;
                require(RegQueryValueEx(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&bytes[0]), &room) ==
                        ERROR_SUCCESS);
                require(room == length);
            }
        }
        RegCloseKey(key);
    }

    // A change keeps the rest and reads back.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 0;
    const BYTE value[] = {'f', 'u', 'z', 'z', 0};
    require(RegSetValueEx(key, "Fuzzed", 0, REG_SZ, value, sizeof value) == ERROR_SUCCESS);
    const std::string once = readFile(path);
    BYTE back[sizeof value] = {};
    DWORD length = sizeof back;
    DWORD type = 0;
    require(RegQueryValueEx(key, "fuzzed", nullptr, &type, back, &length) == ERROR_SUCCESS);
    require(type == REG_SZ && length == sizeof value && std::memcmp(back, value, sizeof value) == 0);
    require(RegSetValueEx(key, "Fuzzed", 0, REG_SZ, value, sizeof value) == ERROR_SUCCESS);
    require(readFile(path) == once);
    RegCloseKey(key);
    return 0;
}

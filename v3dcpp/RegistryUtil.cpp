/*
 * Reads registry values and probes keys through paths written as root, key and value name,
 * separated by backslashes. The two readers share openValueKey, which splits the path and hands
 * back an open key that the reader must close. keyExists does its own split, because its path ends
 * in a key and not in a value name.
 */
#include "V3D/RegistryUtil.h"

#include "platform/win/Registry.h"
#include "V3D/System.h"

#include <algorithm>
#include <cstring>

namespace V3D {

namespace {

// Opens the key of a value path and names the value; null when the path
// has no value name or no known root.
win::HKEY openValueKey(const std::string& path, std::string& valueName) {
    const std::size_t first = path.find('\\');
    if (first == std::string::npos)
        return nullptr;
    const std::size_t last = path.rfind('\\');
    const win::HKEY root = win::RegRootKeyNamed(path.substr(0, first));
    if (!root)
        return nullptr;
    // ROOT\A\B\V gives the key path A\B and the value name V. In ROOT\V the first and last
    // separators coincide, and the key path is empty.
    const std::string keyPath = first == last ? std::string() : path.substr(first + 1, last - first - 1);
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(root, keyPath.c_str(), 0, win::KEY_ALL_ACCESS, &key) != win::ERROR_SUCCESS)
        return nullptr;
    valueName = path.substr(last + 1);
    return key;
}

}  // namespace

bool RegistryUtil::keyExists(const std::string& key) {
    const std::size_t first = key.find('\\');
    // Without a separator, first is npos and substr returns the whole text, so a root name alone
    // can be tested.
    const win::HKEY root = win::RegRootKeyNamed(key.substr(0, first));
    if (!root)
        return false;
    const std::string subKey = first == std::string::npos ? std::string() : key.substr(first + 1);
    win::HKEY opened = nullptr;
    if (win::RegOpenKeyEx(root, subKey.c_str(), 0, win::KEY_ALL_ACCESS, &opened) != win::ERROR_SUCCESS)
        return false;
    // The key was opened only as a probe, so its handle is released at once.
    win::RegCloseKey(opened);
    return true;
}

bool RegistryUtil::readInt32(const std::string& key, std::int32_t& valueData) {
    std::string valueName;
    const win::HKEY opened = openValueKey(key, valueName);
    if (!opened)
        return false;
    // Goes in as the room available, 4 bytes, so a longer value makes the query fail instead of
    // running past the integer.
    win::DWORD size = sizeof valueData;
    const win::LONG result = win::RegQueryValueEx(opened, valueName.c_str(), nullptr, nullptr,
                                                  reinterpret_cast<win::BYTE*>(&valueData), &size);
    win::RegCloseKey(opened);
    return result == win::ERROR_SUCCESS;
}

bool RegistryUtil::readString(const std::string& key, std::string& valueData) {
    std::string valueName;
    const win::HKEY opened = openValueKey(key, valueName);
    if (!opened)
        return false;
    bool read = false;
    win::DWORD size = 0;
    // With no data buffer the query reports just the size; the second query fetches the bytes into
    // a block of that size.
    if (win::RegQueryValueEx(opened, valueName.c_str(), nullptr, nullptr, nullptr, &size) == win::ERROR_SUCCESS) {
        // An empty value still gets one byte, so the allocation is not a request for zero bytes.
        const win::DWORD capacity = std::max<win::DWORD>(size, 1);
        if (char* bytes = static_cast<char*>(System::malloc(capacity))) {
            std::memset(bytes, 0, capacity);
            read = win::RegQueryValueEx(opened, valueName.c_str(), nullptr, nullptr,
                                        reinterpret_cast<win::BYTE*>(bytes), &size) == win::ERROR_SUCCESS;
            // A stored text need not end in a zero byte: never read past its size.
            if (read)
                valueData.assign(bytes, ::strnlen(bytes, size));
            System::free(bytes);
        }
    }
    win::RegCloseKey(opened);
    return read;
}

}  // namespace V3D

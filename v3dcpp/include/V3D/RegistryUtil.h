// Reading registry values named by one path text: the root key's name, "\",
// the key path, and for values "\" and the value name, e.g.
//   HKEY_LOCAL_MACHINE\HARDWARE\DESCRIPTION\System\CentralProcessor\0\~MHz
// The root name may be shortened to a prefix of one of HKEY_CLASSES_ROOT,
// HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
// HKEY_PERFORMANCE_DATA, HKEY_PERFORMANCE_NLSTEXT, HKEY_PERFORMANCE_TEXT
// (the first that matches, in this order). Keys are opened with all access
// rights. Failures answer false.
#pragma once

#include <cstdint>
#include <string>

namespace V3D {

class RegistryUtil {
public:
    RegistryUtil() = delete;

    static bool keyExists(const std::string& key);

    // Reads at most 4 bytes into the output, whatever the value's type; a
    // longer value fails.
    static bool readInt32(const std::string& key, std::int32_t& valueData);

    // The value's bytes as a text ending at the first zero byte.
    static bool readString(const std::string& key, std::string& valueData);
};

}  // namespace V3D

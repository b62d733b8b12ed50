// The registry in the shape of the Win32 registry functions, kept in one
// text file per user: registry.reg in the product's configuration folder
// (productConfigFolder()).
//
// The file is in the REGEDIT4 text form:
//   [HKEY_CURRENT_USER\Software\VANTOR Corporation\Vantor]
//   "CrashReport"=dword:00000000
//   "BaseUrl"="http://www.example.com/"      (\\ and \" escaped)
//   "CMainFrameV2"=hex:2c,00,00,00,...
//   @=...                                     (the key's unnamed value)
// A string that is not a text ending in exactly one zero byte is written in
// the hexadecimal form of its type, hex(1): for REG_SZ, so every value comes
// back byte for byte. Lines that cannot be read are skipped when reading and
// kept as they were (in their places) when the file is rewritten; a missing
// file is an empty registry, and a file that exists but cannot be read
// answers ERROR_CANTREAD, as does anything but a regular file in its place
// (a FIFO is never waited on). Every operation reads the file, and every change
// rewrites it whole (temporary file, then rename; the file keeps its
// permission bits) under one process-wide mutex and an exclusive lock of
// "registry.reg.lock" beside it, so that no process loses another's change.
//
// Key and value names compare without regard to case (ASCII letters); a key
// keeps the spelling it was created with.
//
// HKEY_LOCAL_MACHINE\HARDWARE is not stored: it describes this machine and
// is read-only. HARDWARE\DESCRIPTION\System\CentralProcessor has one key per
// processor ("0", "1", ...) with "~MHz" (REG_DWORD), "ProcessorNameString"
// and "VendorIdentifier" (REG_SZ) where the system tells them;
// HARDWARE\DESCRIPTION\System\BIOS has "SystemProductName" where the system
// tells it. These keys open with any access rights; changing them fails with
// ERROR_ACCESS_DENIED. The three performance roots hold nothing and refuse
// changes.
#pragma once

#include <cstdint>
#include <string>

namespace win {

using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using REGSAM = std::uint32_t;

// A key handle. The predefined root keys are objects of their own, so that
// they are constants from the start of the program.
struct HKEY__;
using HKEY = HKEY__*;

namespace registry_roots {
extern HKEY__ classesRoot, currentUser, localMachine, performanceData, currentConfig, performanceText,
    performanceNlsText;
}

inline constexpr HKEY HKEY_CLASSES_ROOT = &registry_roots::classesRoot;
inline constexpr HKEY HKEY_CURRENT_USER = &registry_roots::currentUser;
inline constexpr HKEY HKEY_LOCAL_MACHINE = &registry_roots::localMachine;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = &registry_roots::performanceData;
inline constexpr HKEY HKEY_CURRENT_CONFIG = &registry_roots::currentConfig;
inline constexpr HKEY HKEY_PERFORMANCE_TEXT = &registry_roots::performanceText;
inline constexpr HKEY HKEY_PERFORMANCE_NLSTEXT = &registry_roots::performanceNlsText;

// Result codes.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_CANTREAD = 1012;   // the registry file exists but cannot be read
constexpr LONG ERROR_CANTWRITE = 1013;  // the registry file cannot be written
constexpr LONG ERROR_KEY_DELETED = 1018;

// Access rights of a key handle.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Options and dispositions of RegCreateKeyEx.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens the sub-key (a path of names separated by "\"; null or empty for
// the key itself) with the given rights. ERROR_FILE_NOT_FOUND when it does
// not exist, ERROR_BAD_PATHNAME for a path with an empty name in it.
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM rights, HKEY* result);

// Opens the sub-key, creating it and its missing parents first. The
// disposition (optional) tells which happened. The key class, options and
// security attributes are accepted and ignored.
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, const char* keyClass, DWORD options, REGSAM rights,
                    const void* securityAttributes, HKEY* result, DWORD* disposition);

// Reads a value (null or empty name: the key's unnamed value). type and
// data are optional. With data null, *size receives the value's size. When
// *size is smaller than the value, the result is ERROR_MORE_DATA, *size
// receives the value's size and data is left as it was. Otherwise the bytes
// are copied and *size receives their count. Needs KEY_QUERY_VALUE.
LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);

// Stores a value of any type as the given bytes; a string's size includes
// its terminating zero. Needs KEY_SET_VALUE.
LONG RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);

// Removes a value. Needs KEY_SET_VALUE.
LONG RegDeleteValue(HKEY key, const char* valueName);

// Removes a sub-key and its values. A key that has sub-keys of its own is
// not removed (ERROR_ACCESS_DENIED), nor is a root key.
LONG RegDeleteKey(HKEY key, const char* subKey);

// Closes a handle. Closing a root key does nothing and succeeds.
LONG RegCloseKey(HKEY key);

// The root key whose name ("HKEY_CLASSES_ROOT", ...) begins with the text:
// the first that does in name order. Null for the empty text and for a
// text that begins no root's name.
HKEY RegRootKeyNamed(const std::string& prefix);

// Where the machine description of HKEY_LOCAL_MACHINE\HARDWARE comes from;
// tests point these at files of their own.
struct RegistryHardwareSources {
    std::string cpuinfo = "/proc/cpuinfo";
    std::string cpuFolder = "/sys/devices/system/cpu";  // cpu<n>/cpufreq/...
    std::string dmiFolder = "/sys/class/dmi/id";        // product_name
};
void setRegistryHardwareSources(const RegistryHardwareSources& sources);

// Full path of the registry file (empty when there is no home folder).
std::string registryFilePath();

}  // namespace win

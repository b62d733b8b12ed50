/*
 * Gathers the start-up configuration from the XML file and the registry, applies it, then makes
 * the settings objects and logs them. The file's values travel as optionals, so the steps that
 * apply them can tell a missing key from a false or empty one. loadSettings drives these steps in
 * order. The machine profile is built separately from the same settings singletons and posted to
 * the base URL chosen earlier.
 */
#include "studio/frame/SettingsLoad.h"

#include "Rendering/settings/CRenderSettings.h"
#include "studio/frame/AuthoringSettings.h"
#include "studio/frame/BaseUrl.h"
#include "core/content/ContentProvider.h"
#include "core/http/Http.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/DebugSettings.h"
#include "core/settings/GlobalSettings.h"
#include "core/StandardOut.h"
#include "platform/win/Registry.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "world/model/GameSettings.h"

#include <atomic>
#include <climits>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace VNT {

namespace {

const char kProductKey[] = "Software\\VANTOR Corporation\\Vantor";

// False until loadSettings stores its decision; atomic so that a read from another thread is well
// defined.
std::atomic<bool> silentSetting{false};

// A DWORD value of a key; `fallback` when the key or the value is missing
// or not four bytes.
win::DWORD readDword(win::HKEY root, const char* keyName, const char* valueName, win::DWORD fallback) {
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(root, keyName, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return fallback;
    win::DWORD value = fallback;
    // Goes in as the room in `value` and comes back as the stored byte count. A shorter value
    // would fill only part of the DWORD, hence the size check after the call.
    win::DWORD size = sizeof value;
    win::DWORD type = 0;
    const win::LONG result =
        win::RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<win::BYTE*>(&value), &size);
    win::RegCloseKey(key);
    if (result != win::ERROR_SUCCESS || size != sizeof value)
        return fallback;
    return value;
}

}  // namespace

AppSettingsFile readAppSettings(const std::string& path) {
    AppSettingsFile file;
    CSTKPropExchangeXMLNode px(TRUE, nullptr, "Settings");
    px.SetCompactMode(FALSE);
    if (!px.LoadFromFile(path.c_str()))
        return file;
    BOOL silent = TRUE;
    // The field is set only when the read reports a value, so the initial TRUE never stands in for
    // a missing key.
    if (PX_BoolNoDefault(&px, "SilentCrashReport", silent))
        file.silentCrashReport = silent != FALSE;
    CString text;
    if (PX_StringNoDefault(&px, "BaseUrl", text))
        file.baseUrl = std::string(text);
    // Cleared so that the base URL read before cannot linger in the content folder's text.
    text = "";
    if (PX_StringNoDefault(&px, "ContentFolder", text))
        file.contentFolder = std::string(text);
    return file;
}

bool silentCrashReports(const std::optional<bool>& fileValue) {
    // Only an explicit false decides here. A true in the file still goes on to the registry, so
    // true with no registry value gives false.
    if (fileValue && !*fileValue)
        return false;
    return readDword(win::HKEY_CURRENT_USER, kProductKey, "SilentCrashReport", 0) != 0;
}

void applyBaseUrl(const std::optional<std::string>& fileValue) {
    // Only the presence of the key is tested: an empty BaseUrl in the file is passed on too.
    if (fileValue)
        setBaseUrl(*fileValue);
    if (!baseUrl().empty())
        return;
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, "Software\\Vantor", 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return;
    // The checks after the query rule out a size of zero or one beyond this buffer before they
    // index the last byte, so that index stays inside.
    std::vector<char> buffer(1024, '\0');
    win::DWORD size = static_cast<win::DWORD>(buffer.size());
    win::DWORD type = 0;
    const win::LONG result =
        win::RegQueryValueEx(key, "BaseUrl", nullptr, &type, reinterpret_cast<win::BYTE*>(buffer.data()), &size);
    win::RegCloseKey(key);
    // Only a string that ends with its terminating zero counts.
    if (result != win::ERROR_SUCCESS || (type != win::REG_SZ && type != win::REG_EXPAND_SZ) || size == 0 ||
        size > buffer.size() || buffer[size - 1] != '\0')
        return;
    // Built from the pointer, the string stops at the first zero, so the terminator counted in
    // `size` does not become part of the URL.
    setBaseUrl(std::string(buffer.data()));
}

// With the folder "/opt/app", "content" gives "/opt/app/content" and "/data" stays "/data". An
// empty folder leaves a relative value relative, and an empty value gives an empty result.
std::string resolveContentFolder(const std::string& folder, const std::string& value) {
    if (value.empty())
        return std::string();
    if (value[0] == '/')
        return value;
    if (folder.empty() || folder.back() == '/')
        return folder + value;
    return folder + "/" + value;
}

std::string executableFolder() {
    std::vector<char> path(4096, '\0');
    // readlink writes no terminating zero, so the text is cut by the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0)
        return ".";
    std::string text(path.data(), static_cast<std::size_t>(n));
    const std::size_t slash = text.rfind('/');
    // "/usr/bin/vantor" gives "/usr/bin". A program directly under the root gives "/", since
    // cutting at position 0 would leave an empty string.
    return slash == std::string::npos ? std::string(".") : text.substr(0, slash == 0 ? 1 : slash);
}

bool silentCrashReportSetting() { return silentSetting; }

void loadSettings(const std::string& appSettingsFolder) {
    const AppSettingsFile file = readAppSettings(appSettingsFolder + "/AppSettings.xml");
    silentSetting = silentCrashReports(file.silentCrashReport);
    applyBaseUrl(file.baseUrl);
    // An empty ContentFolder is treated like a missing one and leaves the asset folder as it was.
    if (file.contentFolder && !file.contentFolder->empty())
        ContentProvider::setAssetFolder(resolveContentFolder(appSettingsFolder, *file.contentFolder));
    // These calls are made for their effect, not their result: the items must exist before
    // loadState fills them, and the log comes last to show the loaded values.
    CRenderSettings::singleton();
    AuthoringSettings::singleton();
    DebugSettings::singleton();
    GameSettings::singleton();
    GlobalSettings::singleton()->loadState();
    logGlobalSettings();
}

void logGlobalSettings() {
    StandardOut* out = StandardOut::singleton().get();
    out->print(MessageType::Info, "GlobalSettings ---------------------------------------");
    // Without children only the opening and closing lines are written.
    if (auto children = GlobalSettings::singleton()->getChildren())
        for (const auto& item : *children) {
            out->print(MessageType::Info, "\t%s", item->getName().c_str());
            for (const Reflection::PropertyDescriptor* property : item->getDescriptor().properties) {
                if (!property->hasStringValue())
                    continue;
                out->print(MessageType::Info, "\t\t%s.%s: %s", property->getCategory().toString().c_str(),
                           property->name.toString().c_str(), property->toString(item.get()).c_str());
            }
        }
    out->print(MessageType::Info, "End GlobalSettings -----------------------------------");
}

// Two matching properties give "A:1;B:2;". The category must match exactly, and no match gives an
// empty string.
std::string propertyPairs(const Reflection::DescribedBase& object, const char* category) {
    std::string pairs;
    for (const Reflection::PropertyDescriptor* property : object.getDescriptor().properties) {
        if (property->getCategory().toString() != category)
            continue;
        pairs += property->name.toString() + ":" + property->toString(&object) + ";";
    }
    return pairs;
}

std::string machineConfigurationBody() {
    // Every pair ends with its own semicolon, so the two lists join without a separator.
    return propertyPairs(*DebugSettings::singleton(), "Profile") +
           propertyPairs(*CRenderSettings::singleton(), "General");
}

void uploadMachineConfiguration() {
    // Making the body is inside the try as well, because creating a settings singleton can throw.
    // The response is received but not read.
    try {
        std::istringstream body(machineConfigurationBody());
        std::string response;
        Http(baseUrl() + "/Game/MachineConfiguration.ashx").post(body, false, response);
    } catch (const std::exception&) {
        // The profile is a courtesy to the web service: start-up goes on.
    }
}

}  // namespace VNT

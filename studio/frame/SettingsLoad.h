// The configuration read at start-up: "AppSettings.xml" beside the
// executable (SilentCrashReport, BaseUrl, ContentFolder), the registry
// values that complete it, the settings items the program reads, the log
// of all settings, and the machine profile posted to the web service.
#pragma once

#include <optional>
#include <string>

namespace VNT {

namespace Reflection {
class DescribedBase;
}

// What "AppSettings.xml" holds; a key the file lacks (or the whole file
// missing or unreadable) is absent.
struct AppSettingsFile {
    std::optional<bool> silentCrashReport;
    std::optional<std::string> baseUrl;
    std::optional<std::string> contentFolder;
};

// Reads the file with the root section "Settings", values as child
// elements unless the file's own CompactMode says otherwise.
AppSettingsFile readAppSettings(const std::string& path);

// False when the file says false; otherwise whether the DWORD
// "SilentCrashReport" of HKCU "Software\VANTOR Corporation\Vantor" is
// nonzero (a missing key or value: false).
bool silentCrashReports(const std::optional<bool>& fileValue);

// The file's BaseUrl replaces the command line's; when the base URL is then
// still empty, the string value "BaseUrl" of HKLM "Software\Vantor" (of a
// string type only) is taken.
void applyBaseUrl(const std::optional<std::string>& fileValue);

// A relative folder taken from the executable's folder; an absolute one as
// it is.
std::string resolveContentFolder(const std::string& executableFolder, const std::string& folder);

// The folder of the running executable, ending without a separator.
std::string executableFolder();

// Whether crash reports are silent, as the last settings load decided.
bool silentCrashReportSetting();

// Steps of the start-up's settings load after the registry key is set:
// reads "AppSettings.xml" from the folder, applies it, makes the render,
// authoring, diagnostics and game settings items in that order, loads the
// user's settings file into them and writes them all to the log. Throws
// std::runtime_error when a settings item cannot be made.
void loadSettings(const std::string& appSettingsFolder);

// Writes every settings item and each property with a text form to the log
// between the two "GlobalSettings" lines.
void logGlobalSettings();

// "Name:value;" for every property of the object's class in the category,
// in the class's property order.
std::string propertyPairs(const Reflection::DescribedBase& object, const char* category);

// The machine profile: the diagnostics settings' "Profile" properties, then
// the render settings' "General" ones.
std::string machineConfigurationBody();

// Posts the profile to the base URL + "/Game/MachineConfiguration.ashx";
// every failure is swallowed.
void uploadMachineConfiguration();

}  // namespace VNT

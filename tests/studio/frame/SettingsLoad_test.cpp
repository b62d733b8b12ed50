/*
 * Checks where settings come from and which source wins: the settings file, the registry, the
 * command line or a default. The tests write real registry values and files under HOME, call the
 * loading functions and compare the results. The registry, the base URL and the settings
 * singletons outlive a single test, so the tests set the state they need and put back or delete
 * what they changed. The last tests cover the property pairs of the machine report,
 * AuthoringSettings, and the log lines loadSettings writes.
 */
#include "studio/frame/SettingsLoad.h"

#include "studio/frame/AuthoringSettings.h"
#include "studio/frame/BaseUrl.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/GlobalSettings.h"
#include "core/StandardOut.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace VNT {
namespace {

const char kProductKey[] = "Software\\VANTOR Corporation\\Vantor";

// Creates the key if it does not exist yet and opens it otherwise. The ASSERT macros leave only
// this helper; the calling test goes on with the failure recorded.
void setValue(win::HKEY root, const char* keyName, const char* name, win::DWORD type, const void* data,
              win::DWORD size) {
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegCreateKeyEx(root, keyName, 0, nullptr, 0, win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
              win::ERROR_SUCCESS);
    ASSERT_EQ(win::RegSetValueEx(key, name, 0, type, static_cast<const win::BYTE*>(data), size), win::ERROR_SUCCESS);
    win::RegCloseKey(key);
}

void deleteValue(win::HKEY root, const char* keyName, const char* name) {
    win::HKEY key = nullptr;
    // A key that cannot be opened has nothing to delete, so this is no failure. The result of the
    // delete is ignored as well, which lets callers clear a value that was never set.
    if (win::RegOpenKeyEx(root, keyName, 0, win::KEY_ALL_ACCESS, &key) != win::ERROR_SUCCESS)
        return;
    win::RegDeleteValue(key, name);
    win::RegCloseKey(key);
}

std::string tempFile(const std::string& name, const std::string& text) {
    const std::string path = std::string(std::getenv("HOME")) + "/" + name;
    // The stream is a temporary, so it is closed at the end of this statement and the text is on
    // disk before the path is returned. HOME must be set, as a string cannot be built from a null
    // pointer.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(SettingsLoad, SilentCrashReportsFollowTheFileAndTheRegistry) {
    struct Case {
        std::optional<bool> file;
        int registry;  // -1: no value
        bool silent;
    };
    // Silence needs a registry value of 1 and a file that does not say false. A true in the file
    // is not enough by itself: without a registry value, or with 0, the result stays false.
    const Case cases[] = {
        {std::nullopt, -1, false}, {std::nullopt, 1, true}, {true, -1, false},  {true, 1, true},
        {true, 0, false},          {false, 1, false},       {false, -1, false},
    };
    for (const Case& c : cases) {
        if (c.registry < 0) {
            // Cases share one registry value, so "no value" has to be made: the third case would
            // otherwise still see the 1 written for the second.
            deleteValue(win::HKEY_CURRENT_USER, kProductKey, "SilentCrashReport");
        } else {
            const win::DWORD value = static_cast<win::DWORD>(c.registry);
            setValue(win::HKEY_CURRENT_USER, kProductKey, "SilentCrashReport", win::REG_DWORD, &value, sizeof value);
        }
        EXPECT_EQ(silentCrashReports(c.file), c.silent)
            << (c.file ? (*c.file ? "true" : "false") : "absent") << " registry " << c.registry;
    }
    deleteValue(win::HKEY_CURRENT_USER, kProductKey, "SilentCrashReport");
}

TEST(SettingsLoad, ReadsTheApplicationSettingsFile) {
    const std::string path = tempFile("AppSettings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                         "<Settings>\n"
                                                         "\t<SilentCrashReport>0</SilentCrashReport>\n"
                                                         "\t<BaseUrl>http://127.0.0.1:8080</BaseUrl>\n"
                                                         "\t<ContentFolder>content</ContentFolder>\n"
                                                         "</Settings>\n");
    const AppSettingsFile file = readAppSettings(path);
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(file.silentCrashReport.has_value());
    EXPECT_FALSE(*file.silentCrashReport);
    // The "?" replaces an absent key, so a missing value fails the comparison with readable text.
    EXPECT_EQ(file.baseUrl.value_or("?"), "http://127.0.0.1:8080");
    EXPECT_EQ(file.contentFolder.value_or("?"), "content");

    // Missing, empty and malformed files leave every key absent.
    for (const std::string& missing : {std::string(std::getenv("HOME")) + "/none.xml", tempFile("empty.xml", ""),
                                       tempFile("broken.xml", "<Settings><BaseUrl>x")}) {
        const AppSettingsFile none = readAppSettings(missing);
        EXPECT_FALSE(none.silentCrashReport.has_value()) << missing;
        EXPECT_FALSE(none.baseUrl.has_value()) << missing;
        EXPECT_FALSE(none.contentFolder.has_value()) << missing;
    }
}

TEST(SettingsLoad, BaseUrlFromTheFileWinsThenCommandLineThenMachineKey) {
    const char machineKey[] = "Software\\Vantor";
    const char machineUrl[] = "http://machine.example";
    // The size is that of the array, so the terminating zero is stored too, as REG_SZ data
    // expects.
    setValue(win::HKEY_LOCAL_MACHINE, machineKey, "BaseUrl", win::REG_SZ, machineUrl, sizeof machineUrl);

    // The base URL is global and applyBaseUrl changes it, so the command line's value is set anew
    // before each step.
    setBaseUrl("http://command.line");
    applyBaseUrl(std::string("http://from.file"));
    EXPECT_EQ(baseUrl(), "http://from.file");

    setBaseUrl("http://command.line");
    applyBaseUrl(std::nullopt);
    EXPECT_EQ(baseUrl(), "http://command.line");

    setBaseUrl("");
    applyBaseUrl(std::nullopt);
    EXPECT_EQ(baseUrl(), machineUrl);

    // A machine value that is not a string is ignored.
    const win::DWORD number = 7;
    // Writing under the same name replaces both type and data, so the string from before is gone
    // and cannot be what is read.
    setValue(win::HKEY_LOCAL_MACHINE, machineKey, "BaseUrl", win::REG_DWORD, &number, sizeof number);
    setBaseUrl("");
    applyBaseUrl(std::nullopt);
    EXPECT_EQ(baseUrl(), "");
    // Removed at the end, or the machine value would reach later tests that apply a base URL.
    deleteValue(win::HKEY_LOCAL_MACHINE, machineKey, "BaseUrl");
}

TEST(SettingsLoad, ContentFolderIsTakenFromTheExecutableFolderUnlessAbsolute) {
    struct Case {
        const char* folder;
        const char* value;
        const char* resolved;
    };
    // The folder and a relative value are joined by exactly one slash, whether or not the folder
    // ends in one. An absolute value replaces the folder, and an empty value stays empty instead
    // of naming the folder itself.
    const Case cases[] = {
        {"/opt/vantor", "content", "/opt/vantor/content"},
        {"/opt/vantor/", "content/assets", "/opt/vantor/content/assets"},
        {"/opt/vantor", "/srv/assets", "/srv/assets"},
        {"/opt/vantor", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveContentFolder(c.folder, c.value), c.resolved) << c.value;
}

extern const char sProfileProbe[];
// Passed as a template argument below, which takes the address of a named array but not a string
// literal.
const char sProfileProbe[] = "ProfileProbe";

// A class with two "Profile" properties and one of another category.
class ProfileProbe : public DescribedNonCreatable<ProfileProbe, Instance, sProfileProbe> {
public:
    int a = 1;
    int b = 2;
    int other = 3;
    // The descriptors are static, so they outlive the call and a second call makes no duplicates.
    // "C" is declared between the two "Profile" properties, so the category filter has to skip
    // over it.
    static void declare() {
        static const Reflection::BoundProp<ProfileProbe, int> pa("A", "Profile", &ProfileProbe::a, 5);
        static const Reflection::BoundProp<ProfileProbe, int> pc("C", "General", &ProfileProbe::other, 5);
        static const Reflection::BoundProp<ProfileProbe, int> pb("B", "Profile", &ProfileProbe::b, 5);
    }
};

TEST(SettingsLoad, MachineConfigurationPairsAreNameColonValueSemicolon) {
    ProfileProbe::declare();
    auto probe = std::make_shared<ProfileProbe>();
    // The pairs hold the members' initial values, 1 and 2, in order of declaration; the 3 of "C"
    // is left out for its category.
    EXPECT_EQ(propertyPairs(*probe, "Profile"), "A:1;B:2;");
    EXPECT_EQ(propertyPairs(*probe, "None"), "");

    const std::string body = machineConfigurationBody();
    EXPECT_EQ(body.rfind("CPU:", 0), 0u) << body;
    // The leading semicolon shows that this pair follows a finished one and that the name is
    // matched whole.
    EXPECT_NE(body.find(";graphicsMode:Automatic;"), std::string::npos) << body;
    EXPECT_EQ(body.back(), ';');
}

TEST(AuthoringSettings, DefaultsSingletonAndListingRule) {
    AuthoringSettings* authoring = AuthoringSettings::singleton();
    ASSERT_NE(authoring, nullptr);
    EXPECT_EQ(authoring->getName(), "Authoring");
    EXPECT_EQ(authoring->getParent(), GlobalSettings::singleton().get());
    EXPECT_TRUE(authoring->showPreliminary);
    EXPECT_FALSE(authoring->showDeprecated);
    EXPECT_EQ(AuthoringSettings::singleton(), authoring);
    // The singleton already exists here, so constructing another must throw; ADD_FAILURE is
    // reached only if it does not.
    try {
        auto second = std::make_shared<AuthoringSettings>();
        ADD_FAILURE() << "a second item was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "singleton Authoring already exists");
    }

    struct Case {
        bool browsable, deprecated, preliminary, showDeprecated, showPreliminary, listed;
    };
    // An item is listed if it is browsable and each mark it carries, deprecated or preliminary,
    // has its show flag on. The second case has both flags on and is still not listed, because it
    // is not browsable.
    const Case cases[] = {
        {true, false, false, false, true, true},  {false, false, false, true, true, false},
        {true, true, false, false, true, false},  {true, true, false, true, true, true},
        {true, false, true, false, false, false}, {true, false, true, false, true, true},
    };
    for (const Case& c : cases) {
        AuthoringSettings::singleton()->showDeprecated = c.showDeprecated;
        AuthoringSettings::singleton()->showPreliminary = c.showPreliminary;
        EXPECT_EQ(authoring->lists(c.browsable, c.deprecated, c.preliminary), c.listed);
    }
    // Back to the defaults: the singleton lives on, and the load test below expects false and true
    // for these two in the log.
    authoring->showDeprecated = false;
    authoring->showPreliminary = true;
}

struct InfoLines : Listener<StandardOut, StandardOutMessage> {
    std::vector<std::string> lines;
    // Other message types are dropped, so warnings or errors during the load cannot end up in the
    // compared block.
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        if (m.type == MessageType::Info)
            lines.push_back(m.message);
    }
};

TEST(SettingsLoad, LoadMakesTheItemsAndLogsThemBetweenTheTwoLines) {
    InfoLines log;
    StandardOut::singleton()->addListener(&log);
    // The path names no settings file, so the load has to do without one and still make and log
    // the items.
    loadSettings(std::string(std::getenv("HOME")) + "/no-app-settings-here");
    // The listener is a local object and must be taken off before it goes out of scope, or the
    // singleton would keep a dangling pointer.
    StandardOut::singleton()->removeListener(&log);

    std::vector<std::string> block;
    // Switched by the two marker lines, which are not collected themselves; lines logged before or
    // after the block are ignored.
    bool inside = false;
    for (const std::string& line : log.lines) {
        if (line == "GlobalSettings ---------------------------------------")
            inside = true;
        else if (line == "End GlobalSettings -----------------------------------")
            inside = false;
        else if (inside)
            block.push_back(line);
    }
    // Whole lines are compared, tabs included: one tab for an item, two for a property of an item.
    const auto has = [&](const std::string& line) {
        return std::find(block.begin(), block.end(), line) != block.end();
    };
    EXPECT_TRUE(has("\tRendering"));
    EXPECT_TRUE(has("\tAuthoring"));
    EXPECT_TRUE(has("\tDiagnostics"));
    EXPECT_TRUE(has("\tGame Options"));
    EXPECT_TRUE(has("\t\tBrowsing.ShowDepricatedObjects: false"));
    EXPECT_TRUE(has("\t\tBrowsing.ShowPreliminaryObjects: true"));
    EXPECT_TRUE(has("\t\tGeneral.graphicsMode: Automatic"));
}

}  // namespace
}  // namespace VNT

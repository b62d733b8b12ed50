/*
 * Writes the automation classes, the AppID entries and the type library to the registry, reads the
 * keys back one by one, then removes everything and checks what is left. One helper reads a value
 * and the other asks only whether a key opens, so the first serves after registration and the
 * second after removal. Both tests create their TempUserFolders before the first call to
 * CVantorModule and keep it to the end. The D-Bus service file is checked next to the keys, since
 * registering and unregistering the server also creates and removes it.
 */
#include "studio/frame/CVantorModule.h"

#include "platform/win/Guid.h"
#include "platform/win/Registry.h"
#include "web/AutomationTypes.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace VNT {
namespace {

// A string value of a key under HKCR (the default one for an empty name);
// nothing when the key or the value is missing.
std::optional<std::string> registered(const std::string& key, const char* name = nullptr) {
    win::HKEY opened = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, key.c_str(), 0, win::KEY_READ, &opened) != win::ERROR_SUCCESS)
        return std::nullopt;
    // A value that does not fit into 1024 bytes makes the query fail. The zero fill ends the text
    // even if the stored value has no terminator of its own.
    char data[1024] = {};
    win::DWORD size = sizeof data;
    const bool read = win::RegQueryValueEx(opened, name, nullptr, nullptr, reinterpret_cast<win::BYTE*>(data), &size) ==
                      win::ERROR_SUCCESS;
    win::RegCloseKey(opened);
    // Only a key that does not open gives nullopt. Once it is open, a failed read gives an empty
    // string, so an expected "" in the table also matches a value that is not there.
    return read ? std::optional<std::string>(data) : std::optional<std::string>(std::string());
}

// Looks at no value, so a key that merely holds other keys, such as CLSID, counts as existing.
bool keyExists(const std::string& key) {
    win::HKEY opened = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, key.c_str(), 0, win::KEY_READ, &opened) != win::ERROR_SUCCESS)
        return false;
    win::RegCloseKey(opened);
    return true;
}

TEST(CVantorModule, RegistersTheClassesWithTheirQuirksAndUnregistersThemWhole) {
    testing_support::TempUserFolders folders;
    const std::string app = win::StringFromGUID(automation::CLSID_App);
    const std::string content = win::StringFromGUID(automation::CLSID_Content);
    const std::string lua = win::StringFromGUID(automation::CLSID_LuaFunction);
    const std::string appId = win::StringFromGUID(automation::APPID_Vantor);
    const std::string library = win::StringFromGUID(automation::LIBID_VantorLib);
    ASSERT_EQ(CVantorModule::UpdateRegistryAppId(true), win::S_OK);
    ASSERT_EQ(CVantorModule::RegisterServer("/opt/vantor/vantor"), win::S_OK);

    // A null name asks for the default value, and an expected nullopt means that the key itself
    // must be absent.
    struct Case {
        std::string key;
        const char* name;
        std::optional<std::string> expected;
    };
    // The server path given to RegisterServer comes back in several rows: whole as LocalServer32
    // and win32, and cut after its last slash as HELPDIR, so "/opt/vantor/vantor" gives
    // "/opt/vantor/".
    const Case keys[] = {
        {"Vantor.App", nullptr, "App Class"},
        {"Vantor.App\\CLSID", nullptr, app},
        {"Vantor.App\\CurVer", nullptr, "Vantor.App.2"},
        {"Vantor.App.1\\CLSID", nullptr, app},
        {"Vantor.App.2", nullptr, std::nullopt},  // named, never written
        {"CLSID\\" + app + "\\ProgID", nullptr, "Vantor.App.2"},
        {"CLSID\\" + app + "\\VersionIndependentProgID", nullptr, "Vantor.App"},
        {"CLSID\\" + app + "\\LocalServer32", nullptr, "/opt/vantor/vantor"},
        {"CLSID\\" + app, "AppID", ""},  // the class scripts' APPID is empty
        {"CLSID\\" + app + "\\TypeLib", nullptr, "{03E1C8ED-C1C6-47BF-B9B9-A37B677318DD}"},
        {"CLSID\\" + app + "\\Programmable", nullptr, ""},
        {"Vantor.Workspace\\CurVer", nullptr, "Vantor.Workspace.1"},
        {"Vantor.BrowserViewExternal", nullptr, "BrowserViewExternal Class"},
        {"CLSID\\" + content + "\\ProgID", nullptr, "Vantor.Content.1"},
        {"CLSID\\" + lua, nullptr, std::nullopt},                                  // LuaFunction uses Content's script
        {"CLSID\\{36C9FCD5-0C5D-46EE-8D3D-73D3F91CB295}", nullptr, std::nullopt},  // never applied
        {"AppID\\" + appId, nullptr, "Vantor"},
        {"AppID\\Vantor.EXE", "AppID", appId},
        // The type library, after the classes.
        {"TypeLib\\" + library + "\\1.3", nullptr, "Vantor 1.3 Type Library"},
        {"TypeLib\\" + library + "\\1.3\\409\\win32", nullptr, "/opt/vantor/vantor"},
        {"TypeLib\\" + library + "\\1.3\\FLAGS", nullptr, "0"},
        {"TypeLib\\" + library + "\\1.3\\HELPDIR", nullptr, "/opt/vantor/"},
    };
    for (const Case& c : keys)
        EXPECT_EQ(registered(c.key, c.name), c.expected) << c.key;
    const std::string service = CVantorModule::serviceFilePath();
    // The whole file is compared, so an added line or a changed order fails here. A path without
    // blanks stands unquoted.
    EXPECT_EQ(testing_support::readBytes(service),
              "[D-BUS Service]\nName=org.vantor.Automation\nExec=/opt/vantor/vantor /Automation\n");

    ASSERT_EQ(CVantorModule::UpdateRegistryAppId(false), win::S_OK);
    ASSERT_EQ(CVantorModule::UnregisterServer(), win::S_OK);
    // Both the plain and the numbered names must go. Vantor.App.2 is not listed because
    // registration never made that key.
    for (const char* progId : {"Vantor.App", "Vantor.App.1", "Vantor.Workspace", "Vantor.Workspace.1", "Vantor.Content",
                               "Vantor.Content.1", "Vantor.BrowserViewExternal"})
        EXPECT_FALSE(keyExists(progId)) << progId;
    for (const win::CLSID* clsid : {&automation::CLSID_App, &automation::CLSID_Workspace, &automation::CLSID_Content,
                                    &automation::CLSID_BrowserViewExternal})
        EXPECT_FALSE(keyExists("CLSID\\" + win::StringFromGUID(*clsid)));
    // CLSID, AppID and TypeLib are shared with other programs, so unregistering may remove only
    // the module's own keys beneath them.
    EXPECT_TRUE(keyExists("CLSID"));
    EXPECT_TRUE(keyExists("AppID"));
    EXPECT_FALSE(keyExists("AppID\\" + appId));
    EXPECT_FALSE(keyExists("TypeLib\\" + library));
    EXPECT_TRUE(keyExists("TypeLib"));
    EXPECT_FALSE(std::filesystem::exists(service));
}

TEST(CVantorModule, AServiceFileForAPathWithBlanksQuotesIt) {
    testing_support::TempUserFolders folders;
    ASSERT_EQ(CVantorModule::RegisterServer("/home/a b/vantor"), win::S_OK);
    // The quotes enclose the path alone. Without them the blank would split it into two arguments,
    // and with /Automation inside them the switch would become part of the program's name.
    EXPECT_NE(testing_support::readBytes(CVantorModule::serviceFilePath()).find("Exec='/home/a b/vantor' /Automation"),
              std::string::npos);
}

}  // namespace
}  // namespace VNT

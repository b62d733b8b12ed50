#include "studio/frame/GameStartFailures.h"

#include "core/content/ContentProvider.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace VNT {
namespace {

// A shipped game script that the content folder does not hold is named
// with the folder and the settings file that chose it; one it holds is no
// failure.
TEST(GameStartFailures, AMissingShippedScriptIsNamedWithItsFolderAndSetting) {
    const std::string before = ContentProvider::assetFolder();
    testing_support::TempFolder content;
    ContentProvider::setAssetFolder(content.path);
    const std::string folder = ContentProvider::assetFolder();
    const std::string missing = missingShippedScript("join", "/opt/vantor");
    EXPECT_NE(missing.find(folder + "scripts/join.lua is missing"), std::string::npos) << missing;
    EXPECT_NE(missing.find("/opt/vantor/AppSettings.xml"), std::string::npos) << missing;
    std::filesystem::create_directories(content.path + "/scripts");
    std::ofstream(content.path + "/scripts/join.lua") << "-- joins\n";
    EXPECT_EQ(missingShippedScript("join", "/opt/vantor"), "");
    if (std::filesystem::is_directory(before))
        ContentProvider::setAssetFolder(before);
}

}  // namespace
}  // namespace VNT

#include "platform/mfc/window/CRecentFileList.h"
#include "platform/mfc/window/CWinApp.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;

namespace {

std::vector<std::string> names(const CRecentFileList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetSize(); ++i)
        out.push_back(list[i].GetString());
    return out;
}

}  // namespace

TEST(CRecentFileList, TheNewestComesFirstAndTheListSurvivesARestart) {
    testing_support::TempFolder home;
    testing_support::ScopedEnv config("XDG_CONFIG_HOME", home.path);
    {
        CWinApp app("Recent");
        app.SetRegistryKey("Test Company");
        CRecentFileList list(0, "Recent File List", "File%d", 3);
        for (const char* path : {"/a.vntl", "/b.vntl", "/c.vntl", "/a.vntl", "/d.vntl", ""})
            list.Add(path);
        EXPECT_EQ(names(list), (std::vector<std::string>{"/d.vntl", "/a.vntl", "/c.vntl"}));
        list.Remove(1);
        EXPECT_EQ(names(list), (std::vector<std::string>{"/d.vntl", "/c.vntl", ""}));
        list.WriteList();
        EXPECT_STREQ(app.GetProfileString("Recent File List", "File2").GetString(), "/c.vntl");
    }
    CWinApp app("Recent");
    app.SetRegistryKey("Test Company");
    app.LoadStdProfileSettings(3);
    ASSERT_NE(app.m_pRecentFileList, nullptr);
    EXPECT_EQ(names(*app.m_pRecentFileList), (std::vector<std::string>{"/d.vntl", "/c.vntl", ""}));
    // The application writes the list back when it exits.
    app.AddToRecentFileList("/e.vntl");
    app.ExitInstance();
    EXPECT_STREQ(app.GetProfileString("Recent File List", "File1").GetString(), "/e.vntl");
    EXPECT_STREQ(app.GetProfileString("Recent File List", "File3").GetString(), "/c.vntl");
}

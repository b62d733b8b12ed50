/*
 * Checks a recent-path list of fixed size: the order it keeps, what a repeated path does, and how
 * paths are made absolute. The list is stored in the application's profile, so the first test
 * points XDG_CONFIG_HOME at a temporary folder and builds two applications in turn with the same
 * name and registry key; the second must read what the first wrote.
 */
#include "platform/mfc/window/CRecentFileList.h"
#include "platform/mfc/window/CWinApp.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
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
        // With room for three the list goes a; b a; c b a; then a again, which moves to the front
        // instead of repeating: a c b. Adding d pushes b out, giving d a c, and the empty path
        // changes nothing.
        for (const char* path : {"/a.vntl", "/b.vntl", "/c.vntl", "/a.vntl", "/d.vntl", ""})
            list.Add(path);
        EXPECT_EQ(names(list), (std::vector<std::string>{"/d.vntl", "/a.vntl", "/c.vntl"}));
        // Removing an entry moves the later ones up and leaves an empty string in the last slot,
        // since GetSize still answers 3.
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
    // A change is in the profile at once, with no clean exit: a program
    // that crashes next keeps it.
    app.AddToRecentFileList("/e.vntl");
    EXPECT_STREQ(app.GetProfileString("Recent File List", "File1").GetString(), "/e.vntl");
    EXPECT_STREQ(app.GetProfileString("Recent File List", "File3").GetString(), "/c.vntl");
    app.m_pRecentFileList->Remove(0);
    EXPECT_STREQ(app.GetProfileString("Recent File List", "File1").GetString(), "/d.vntl");
}

// A place opened by a relative path is listed by its absolute path, so that
// the list opens it again from another folder; "." and ".." steps go.
TEST(CRecentFileList, PathsAreListedAbsolute) {
    testing_support::TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    // Read back rather than taken from folder.path, because the system may report the same folder
    // by another spelling, for example with links resolved.
    const std::string here = std::filesystem::current_path().string();
    struct Case {
        const char* given;
        std::string listed;
    };
    const Case cases[] = {
        {"SamplePos.vntl", here + "/SamplePos.vntl"},
        {"./places/../Sample.vntl", here + "/Sample.vntl"},
        {"/tmp/./x/../y.vntl", "/tmp/y.vntl"},
    };
    for (const Case& c : cases) {
        CRecentFileList list(0, "Recent File List", "File%d", 2);
        list.Add(c.given);
        EXPECT_EQ(std::string(list[0].GetString()), c.listed) << c.given;
    }
    // The same place by another spelling moves its entry.
    CRecentFileList list(0, "Recent File List", "File%d", 3);
    list.Add((here + "/SamplePos.vntl").c_str());
    list.Add("/b.vntl");
    list.Add("SamplePos.vntl");
    EXPECT_EQ(names(list), (std::vector<std::string>{here + "/SamplePos.vntl", "/b.vntl", ""}));
    // The current directory belongs to the whole process, so later tests need it put back.
    std::filesystem::current_path(before);
}

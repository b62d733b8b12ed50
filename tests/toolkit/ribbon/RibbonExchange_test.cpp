/*
 * Checks that a ribbon written to an XML file can be read back into another bar. The tests start
 * from the ribbon makeRibbon builds, write it into a folder of their own and load it into a
 * separate bar, so a value counts only if it really went through the file. What varies is the file
 * in between: left as saved, written under an older schema number, or edited as text so that the
 * load has to refuse it.
 */
#include "RibbonFixture.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/ribbon/persist/RibbonExchange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace VNT;
using namespace ribbontest;

namespace {

// googletest runs TearDown even when an ASSERT ends a test early, so the folder goes away on
// failure too.
class RibbonFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name and process id together keep test processes that run side by side from
        // removing each other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("ribbon-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The string is returned by value: c_str() on it holds only until the end of the calling
    // statement, so pass it straight on and don't store the pointer.
    std::string path(const char* name) const { return (folder / name).string(); }

    // InvalidFileLeavesTheRibbon searches the saved text for values set here (tab id 11, colour 4,
    // group id 2, caption "Cmd0"). Change one and its edit there finds nothing.
    static void makeRibbon(CSTKRibbonBar& bar) {
        bar.customizable = true;
        bar.AddSystemButton("File");
        addGroup(bar.AddTab(10, "&Home"), 1, 3);
        CSTKRibbonTab* context = bar.AddTab(11, "Design");
        context->contextColor = 4;
        context->SetContextCaption("Table Tools");
        addGroup(context, 2, 2);
        bar.AddToQuickAccess(CSTKRibbonControl(50, "Save"));
        // Takes an index, not an id: 1 is the "Design" tab, whose id is 11.
        bar.SetSelectedTab(1);
    }

    std::filesystem::path folder;
};

TEST_F(RibbonFiles, SavedRibbonReloadsTheSame) {
    CSTKRibbonBar saved;
    makeRibbon(saved);
    saved.SetQuickAccessBelow(true);
    ASSERT_TRUE(STKSaveRibbonFile(&saved, path("r.xml").c_str()));
    std::ifstream in(path("r.xml"));
    std::stringstream text;
    text << in.rdbuf();
    // "Selected" is stored on the selected tab only.
    std::size_t count = 0;
    for (std::size_t at = text.str().find("Selected"); at != std::string::npos;
         at = text.str().find("Selected", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);

    CSTKRibbonBar loaded;
    std::string error;
    ASSERT_TRUE(STKLoadRibbonFile(&loaded, path("r.xml").c_str(), &error)) << error;
    ASSERT_EQ(loaded.GetTabCount(), 2);
    EXPECT_EQ(loaded.GetSelectedIndex(), 1);
    EXPECT_TRUE(loaded.IsQuickAccessBelow());
    EXPECT_EQ(loaded.GetTab(1)->contextColor, 4);
    EXPECT_EQ(loaded.GetTab(1)->GetContextCaption(), "Table Tools");
    EXPECT_EQ(loaded.GetTab(0)->Groups().Items()[0]->GetControls().size(), 3u);
    ASSERT_NE(loaded.GetSystemButton(), nullptr);
    EXPECT_EQ(loaded.GetSystemButton()->caption, "File");
    ASSERT_EQ(loaded.GetQuickAccessControls().size(), 1u);
    EXPECT_EQ(loaded.GetQuickAccessControls()[0]->id, 50);
}

TEST_F(RibbonFiles, OldSchemasIgnoreNewerKeys) {
    struct Case {
        int schema;
        bool minimized;
        bool customizable;
    };
    // The cases sit on both sides of each limit. The minimized state survives from schema 19 on,
    // the customizable flag from 24 on; below that the loaded bar keeps its default of false
    // although the saved one had true.
    const Case cases[] = {{18, false, false}, {19, true, false}, {23, true, false}, {24, true, true}};
    for (const Case& c : cases) {
        CSTKRibbonBar saved;
        makeRibbon(saved);
        saved.SetMinimized(true);
        {
            CSTKPropExchangeXMLNode px(FALSE, nullptr, "Ribbon");
            // The loading call is given no schema number, so the number has to travel in the file:
            // it is set first, then exchanged, and only then does the ribbon follow.
            px.SetSchema(c.schema);
            px.ExchangeSchema();
            ASSERT_TRUE(STKExchangeRibbon(&px, &saved));
            ASSERT_EQ(px.SaveToFile(path("s.xml").c_str(), TRUE), 0);
        }
        CSTKRibbonBar loaded;
        std::string error;
        ASSERT_TRUE(STKLoadRibbonFile(&loaded, path("s.xml").c_str(), &error)) << error;
        EXPECT_EQ(loaded.IsMinimized(), c.minimized) << c.schema;
        EXPECT_EQ(loaded.customizable, c.customizable) << c.schema;
    }
}

// Replaces the first `from` in the saved text by `to`.
std::string edited(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    // A missing key is recorded as a failure here; otherwise the unedited text would load well and
    // the caller's check would mislead. ASSERT can't be used in a function that returns a value.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(RibbonFiles, InvalidFileLeavesTheRibbon) {
    CSTKRibbonBar saved;
    makeRibbon(saved);
    ASSERT_TRUE(STKSaveRibbonFile(&saved, path("good.xml").c_str()));
    std::ifstream in(path("good.xml"));
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string good = buffer.str();
    // Each pair breaks one thing, so a refusal has one cause: a tab id used twice, a context
    // colour too high, one below zero, a group id used twice though in different tabs, and a
    // control type the load must reject.
    const std::pair<std::string, std::string> breaks[] = {
        {"Id=\"11\"", "Id=\"10\""},
        {"ContextColor=\"4\"", "ContextColor=\"9\""},
        {"ContextColor=\"4\"", "ContextColor=\"-1\""},
        {"Id=\"2\"", "Id=\"1\""},
        {"Caption=\"Cmd0\"", "Caption=\"Cmd0\" Type=\"77\""},
    };
    for (const auto& [from, to] : breaks) {
        const std::string text = edited(good, from, to);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the load opens the file.
        std::ofstream(path("bad.xml")) << text;
        CSTKRibbonBar current;
        // The target starts with content the file doesn't have, so a load that replaced even a
        // part before failing would show up in the checks below.
        addGroup(current.AddTab(1, "Mine"), 5, 1);
        current.AddToQuickAccess(CSTKRibbonControl(99, "Keep"));
        std::string error;
        EXPECT_FALSE(STKLoadRibbonFile(&current, path("bad.xml").c_str(), &error)) << to;
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(current.GetTabCount(), 1) << to;
        EXPECT_EQ(current.GetTab(0)->caption, "Mine");
        ASSERT_EQ(current.GetQuickAccessControls().size(), 1u);
        EXPECT_EQ(current.GetQuickAccessControls()[0]->id, 99);
    }
}

}  // namespace

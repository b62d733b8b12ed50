/*
 * Checks saving and loading a whole command bar layout: bars, docking, shortcuts and options. The
 * usual pattern is to arrange one Frame, save it, load the result into a fresh Frame and compare
 * places, entries or a snapshot. Other tests edit the saved text first, to show which damage makes
 * the load fail with nothing changed and which is tolerated with a line in the log. Positions are
 * compared after layout() has run, since loading and arranging alone do not settle them. One test
 * sends the same sections through a binary archive instead of a file.
 */
#include "toolkit/commandbars/persist/LayoutFile.h"

#include "platform/xml/XmlDocument.h"
#include "support/LayoutFixture.h"
#include "platform/window/SystemTables.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace layout_file_test {

using namespace win;
using namespace VNT;
using namespace layouttest;
// The fixture's helper, not a neighbour source's own idsOf.
using layouttest::idsOf;

TEST(LayoutFile, TheFileHoldsCommandBarsShortcutsAndOptionsInThatOrder) {
    testing_support::TempFolder folder;
    uitest::Screen screen;
    Frame f;
    // Taking a control out is what makes this bar differ from the program's own and so earns it a
    // place in the file; the other bars stay untouched.
    f.bar(12)->GetControls()->Remove(f.bar(12)->GetControls()->GetAt(1));
    ACCEL copy;
    copy.fVirt = FVIRTKEY | FCONTROL;
    copy.key = 'C';
    copy.cmd = 200;
    f.bars.GetShortcutManager()->SetAccelerators(&copy, 1);
    const std::string path = folder.path + "/IDESettings.xml";
    ASSERT_TRUE(STKSaveLayoutFile(&f.bars, path.c_str()));

    XmlDocument document;
    ASSERT_TRUE(document.loadText(readFile(path)));
    XmlNode* root = document.root().firstChildElement("IDE");
    ASSERT_NE(root, nullptr);
    // The vector comparison checks the order as well as the names, and would also fail on an extra
    // section.
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"CommandBars", "Shortcuts", "Options"}));
    // Only the bar the user changed is saved.
    XmlNode* list = root->firstChildElement("CommandBars")->firstChildElement("CommandBars");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(childNames(list), (std::vector<std::string>{"CommandBar"}));
    EXPECT_EQ(list->firstChildElement("CommandBar")->attribute("Title")->value(), "Edit");
}

TEST(LayoutFile, LoadingRestoresEverySideRowPositionAndVisibility) {
    testing_support::TempFolder folder;
    uitest::Screen screen;
    const std::string path = folder.path + "/IDESettings.xml";
    std::vector<Frame::Place> saved;
    std::vector<std::vector<int>> savedEntries;
    {
        Frame f;
        arrange(f);
        // Standard and a user bar share the top's first row, the user bar
        // pushed to the right; View floats at a screen point; Edit is on
        // the left and hidden.
        CSTKToolBar* user = f.bars.AddToolBar("Mine", 40);
        user->SetButtons(kEdit, 2);
        f.bars.GetDockBar(0)->SetEntries({nullptr, f.bar(11), user, nullptr, f.bar(13), nullptr});
        user->SetDockBar(f.bars.GetDockBar(0));
        f.layout();
        // The first layout gives the user bar a place in the row; the window is then moved to x
        // 300, and the second layout has to settle the row around that offset. SWP_NOSIZE makes
        // the two zero sizes count for nothing.
        SetWindowPos(user->GetSafeHwnd(), nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        f.layout();
        // To float the bar it is taken off its dock bar first, then given a window of its own,
        // marked as floating and only then moved to its screen point.
        f.bar(13)->GetDockBar()->RemoveCommandBar(f.bar(13));
        f.bar(13)->CreateBarWindow(&f.site, TRUE);
        f.bar(13)->SetPosition(stkBarFloating);
        SetWindowPos(f.bar(13)->GetSafeHwnd(), nullptr, 420, 380, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        f.bar(12)->SetVisible(FALSE);
        f.layout();
        for (int id : {11, 12, 13, 40})
            saved.push_back(f.place(id));
        for (int side = 0; side < 4; ++side)
            savedEntries.push_back(f.entries(side));
        ASSERT_TRUE(STKSaveLayoutFile(&f.bars, path.c_str()));
    }
    // These checks are on the arrangement itself, in the order 11, 12, 13, 40: saved[3] is the
    // user bar and saved[2] the floating one. Without them a failed setup could still compare
    // equal after loading.
    ASSERT_EQ(saved[3].side, 0);
    ASSERT_EQ(saved[3].row, 0);
    ASSERT_GT(saved[3].at.x, saved[0].at.x);
    ASSERT_EQ(saved[2].side, stkBarFloating);

    Frame g;  // every bar in a row of its own at the top
    ASSERT_TRUE(STKLoadLayoutFile(&g.bars, path.c_str()));
    ASSERT_NE(g.bar(40), nullptr);
    g.layout();
    std::size_t i = 0;
    // The ids must run in the same order as when the places were saved, because i merely counts
    // through them.
    for (int id : {11, 12, 13, 40})
        EXPECT_EQ(g.place(id), saved[i++]) << id;
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(g.entries(side), savedEntries[std::size_t(side)]) << side;
}

// A bar a loaded layout docks or floats asks the site for its commands'
// states, as the bar the program docked does: the site's update handler
// enables or disables its buttons.
TEST(LayoutFile, LoadedBarsTakeTheirCommandsStatesFromTheSite) {
    testing_support::TempFolder folder;
    uitest::Screen screen;
    const std::string path = folder.path + "/IDESettings.xml";
    richLayout(path);
    Frame g;
    ASSERT_TRUE(STKLoadLayoutFile(&g.bars, path.c_str()));
    g.layout();
    // The handler is set after the load and refuses command 200 alone, so a disabled button below
    // can only be the result of asking this site.
    g.site.update = [](int id, CCmdUI* ui) { ui->Enable(id != 200 ? TRUE : FALSE); };
    for (int id : {11, 12, 13, 40}) {
        CSTKToolBar* bar = g.bar(id);
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_EQ(bar->GetOwnerSite(), &g.site) << id;
        // The states are pulled by the idle update, not pushed by the load, so it has to run
        // before the controls are looked at.
        bar->OnIdleUpdateCmdUI();
        for (int i = 0; i < bar->GetControlCount(); ++i) {
            const CSTKControl* control = bar->GetControl(i);
            EXPECT_EQ(control->GetEnabled(), control->GetID() != 200 ? TRUE : FALSE) << id << " " << control->GetID();
        }
    }
}

// The limit lies between 16 and 17: a file of schema 16 gives the user bar no close button, one of
// schema 17 does. The controls come back the same whichever schema is named.
TEST(LayoutFile, OlderSchemasLeaveNormalToolBarsWithoutCloseButtons) {
    testing_support::TempFolder folder;
    uitest::Screen screen;
    const std::string path = folder.path + "/IDESettings.xml";
    std::string text;
    {
        Frame f;
        f.bars.AddToolBar("Mine", 40)->SetButtons(kEdit, 2);
        text = savedText(f, path);
    }
    const struct {
        const char* schema;  // null: as saved (32)
        BOOL closeable;
    } cases[] = {{nullptr, TRUE}, {"16", FALSE}, {"17", TRUE}, {"6", FALSE}};
    for (const auto& c : cases) {
        std::string changed = text;
        // The saved tag carries no Schema attribute, which counts as 32, so an older file is
        // imitated by putting one in.
        if (c.schema) {
            ASSERT_TRUE(
                replaceOnce(changed, "<CommandBars>", std::string("<CommandBars Schema=\"") + c.schema + "\">"));
        }
        writeFile(path, changed);
        Frame g;
        ASSERT_TRUE(STKLoadLayoutFile(&g.bars, path.c_str())) << (c.schema ? c.schema : "32");
        ASSERT_NE(g.bar(40), nullptr);
        EXPECT_EQ(g.bar(40)->IsCloseable(), c.closeable) << (c.schema ? c.schema : "32");
        EXPECT_EQ(idsOf(g.bar(40)->GetControls()), (std::vector<int>{200, 201}));
    }
}

TEST(LayoutFile, ShortcutsAndOptionsComeBackFromTheFile) {
    testing_support::TempFolder folder;
    uitest::Screen screen;
    const std::string path = folder.path + "/IDESettings.xml";
    ACCEL keys[2];
    keys[0].fVirt = FVIRTKEY | FCONTROL;
    keys[0].key = 'C';
    keys[0].cmd = 200;
    keys[1].fVirt = FVIRTKEY | FALT;
    keys[1].key = VK_F4;
    keys[1].cmd = 57665;
    {
        Frame f;
        f.bars.GetShortcutManager()->SetAccelerators(keys, 2);
        f.bars.GetOptions().animation = 4;
        ASSERT_TRUE(STKSaveLayoutFile(&f.bars, path.c_str()));
    }
    Frame g;
    ASSERT_TRUE(STKLoadLayoutFile(&g.bars, path.c_str()));
    EXPECT_EQ(g.bars.GetOptions().animation, 4);
    HACCEL table = g.bars.GetShortcutManager()->GetAcceleratorTable();
    // With a null buffer CopyAcceleratorTable only returns the number of entries; the second call
    // fills the array. The loop after it also expects the entries in the order they were set.
    ASSERT_EQ(CopyAcceleratorTable(table, nullptr, 0), 2);
    ACCEL read[2];
    CopyAcceleratorTable(table, read, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read[i].fVirt, keys[i].fVirt);
        EXPECT_EQ(read[i].key, keys[i].key);
        EXPECT_EQ(read[i].cmd, keys[i].cmd);
    }
}

TEST(LayoutFile, ABadFileLeavesTheProgramsLayoutWhole) {
    testing_support::TempFolder folder;
    uitest::Screen screen;
    const std::string path = folder.path + "/IDESettings.xml";
    // richLayout both writes a valid file to this path and returns its text, which each case then
    // damages in one place.
    const std::string good = richLayout(path);
    // Each row swaps one piece of valid text for another that is still well-formed XML but breaks
    // a rule of the layout, such as a width of -7 or dock side 9. The last row is different: the
    // text is cut off, so the XML itself is incomplete.
    const struct {
        const char* name;
        const char* from;
        const char* to;
    } cases[] = {
        {"bar of a control class", "Class=\"CSTKPopupBar\"", "Class=\"CSTKControlButton\""},
        {"popup control typed as a button", "Type=\"2\" Id=\"400\"", "Type=\"1\" Id=\"400\""},
        {"popup opening its own bar", "<Control Class=\"CSTKControlButton\" Id=\"500\"/>",
         "<Control Class=\"CSTKControlPopup\" Type=\"2\" Id=\"500\" CommandBarId=\"16777216\"/>"},
        {"two tool bars with one id", "<CommandBar Class=\"CSTKPopupBar\" Type=\"2\" Position=\"5\" BarID=\"16777216\"",
         "<CommandBar Class=\"CSTKToolBar\" BarID=\"40\""},
        {"control width out of range", "Id=\"201\"/>", "Id=\"201\" Width=\"-7\"/>"},
        {"bar docked twice", "<DockBar2 Count=\"2\" Id1=\"12\"/>", "<DockBar2 Count=\"2\" Id1=\"11\"/>"},
        {"no such dock side", "MRUDockPosition=\"2\"", "MRUDockPosition=\"9\""},
        {"negative record count", "Count=\"4\">", "Count=\"-1\">"},
        {"dock bar count beyond any layout", "<DockBar0 Count=\"4\"", "<DockBar0 Count=\"100000\""},
        {"record width out of range", "BarId=\"11\" MRUWidth=\"32767\"", "BarId=\"11\" MRUWidth=\"-5\""},
        {"no such animation", "Animation=\"2\"", "Animation=\"99\""},
        {"cut short", "<Layout>", ""},
    };
    for (const auto& c : cases) {
        std::string bad = good;
        // The names are compared as strings, since comparing the pointers would not compare the
        // text. Here from marks where to cut, and the text before "<Layout>" is all that is kept;
        // to is not used.
        if (std::string(c.name) == "cut short")
            bad = good.substr(0, good.find(c.from));
        else {
            ASSERT_TRUE(replaceOnce(bad, c.from, c.to)) << c.name;
        }
        writeFile(path, bad);
        Frame g;
        g.layout();
        // The snapshot is taken after a layout, and another layout runs before the second one, so
        // that a failed load is not blamed for changes a layout makes by itself.
        const std::string before = snapshot(g);
        EXPECT_FALSE(STKLoadLayoutFile(&g.bars, path.c_str())) << c.name;
        g.layout();
        EXPECT_EQ(snapshot(g), before) << c.name;
    }
    // The good file does change it.
    writeFile(path, good);
    Frame g;
    const std::string before = snapshot(g);
    ASSERT_TRUE(STKLoadLayoutFile(&g.bars, path.c_str()));
    // Shows that the snapshot does react to a load; otherwise the equal snapshots above would
    // prove nothing.
    EXPECT_NE(snapshot(g), before);
}

TEST(LayoutFile, SavingReplacesTheFileWholeOrLeavesIt) {
    testing_support::TempFolder folder;
    uitest::Screen screen;
    const std::string path = folder.path + "/IDESettings.xml";
    // The older content is not XML, so if any of it were still in the file, parsing after the save
    // would fail.
    writeFile(path, "an older file");
    Frame f;
    ASSERT_TRUE(STKSaveLayoutFile(&f.bars, path.c_str()));
    XmlDocument document;
    ASSERT_TRUE(document.loadText(readFile(path)));
    EXPECT_NE(document.root().firstChildElement("IDE"), nullptr);
    // Nothing but the file is left in its folder.
    int entries = 0;
    // A count of one means that no helper file from the save stays behind beside the layout.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        static_cast<void>(entry);
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    // A file that cannot be written fails; nothing appears.
    const std::string missing = folder.path + "/no-such-folder/IDESettings.xml";
    EXPECT_FALSE(STKSaveLayoutFile(&f.bars, missing.c_str()));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(STKLoadLayoutFile(&f.bars, missing.c_str()));
}

TEST(LayoutFile, TheSameSectionsGoThroughAnArchive) {
    uitest::Screen screen;
    // The memory file is declared outside the block because the storing archive ends with the
    // block while the bytes must last until they are loaded.
    CMemFile file;
    std::string expected;
    {
        Frame f;
        arrange(f);
        f.bar(12)->GetControls()->Remove(f.bar(12)->GetControls()->GetAt(0));
        f.bars.GetOptions().animation = 3;
        ACCEL key;
        key.fVirt = FVIRTKEY | FCONTROL;
        key.key = 'K';
        key.cmd = 101;
        f.bars.GetShortcutManager()->SetAccelerators(&key, 1);
        f.layout();
        expected = snapshot(f);
        CArchive ar(&file, CArchive::store);
        CSTKPropExchangeArchive px(ar);
        ASSERT_TRUE(STKExchangeLayout(&f.bars, &px));
        // An archive buffers what it is given; flushing pushes the rest into the memory file.
        ar.Flush();
    }
    // Storing left the file position at the end, so loading has to start by going back to the
    // first byte.
    file.SeekToBegin();
    Frame g;
    CArchive ar(&file, CArchive::load);
    CSTKPropExchangeArchive px(ar);
    ASSERT_TRUE(STKExchangeLayout(&g.bars, &px));
    g.layout();
    EXPECT_EQ(snapshot(g), expected);
}

}  // namespace layout_file_test

namespace layout_file_test {

// The log handler is a plain function with no context argument, so the lines it receives are
// gathered at namespace scope.
std::vector<std::string> g_lines;
// Copies the text, so the list does not depend on how long the caller keeps its pointer valid.
void keepLine(const char* line) { g_lines.emplace_back(line); }

// A layout written by another build or on another screen: what this
// program cannot use is left out with a line in the layout log, and the
// rest comes back.
TEST(LayoutFile, ALayoutFromElsewhereKeepsWhatItCanAndSaysWhatItLeftOut) {
    testing_support::TempFolder folder;
    uitest::Screen screen;
    const std::string path = folder.path + "/IDESettings.xml";
    const std::string good = richLayout(path);
    // The first two rows lose something other than bar 40's own buttons. In the second the popup
    // bar is dropped, yet control 400, the popup on bar 40, stays. The third loses nothing: the
    // bar is moved from y 99999 to a place on the screen.
    const struct {
        const char* name;
        const char* from;
        const char* to;
        const char* line;  // the start of the layout log's line
        int bar;           // the bar that must come back
        std::vector<int> controls;
    } cases[] = {
        {"a control of another build",
         "Class=\"CSTKControlButton\" Id=\"500\"",
         "Class=\"NoSuchControl\" Id=\"500\"",
         "layout: a control of the unknown kind 'NoSuchControl' was left out",
         40,
         {200, 201, 400}},
        {"a bar of another build",
         "Class=\"CSTKPopupBar\"",
         "Class=\"NoSuchBar\"",
         "layout: a bar of the unknown kind 'NoSuchBar' was left out",
         40,
         {200, 201, 400}},
        {"a floating bar beyond this screen",
         "PointPos=\"420, 380\"",
         "PointPos=\"420, 99999\"",
         "layout: the floating tool bar 13 lay outside this screen and is placed on it",
         13,
         {300}},
    };
    STKSetLayoutLogHandler(keepLine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = good;
        ASSERT_TRUE(replaceOnce(text, c.from, c.to));
        writeFile(path, text);
        // Must happen before the load, as lines from the previous case would upset the count of
        // exactly one.
        g_lines.clear();
        Frame g;
        ASSERT_TRUE(STKLoadLayoutFile(&g.bars, path.c_str()));
        g.layout();
        ASSERT_EQ(g_lines.size(), 1u);
        EXPECT_EQ(g_lines[0], c.line);
        ASSERT_NE(g.bar(c.bar), nullptr);
        EXPECT_EQ(idsOf(g.bar(c.bar)->GetControls()), c.controls);
        // Every bar that shows is on the screen.
        for (int id : {11, 12, 13, 40}) {
            RECT r{};
            GetWindowRect(g.bar(id)->GetSafeHwnd(), &r);
            // Only the top left corner is tested against the screen size, so a bar may still reach
            // over the right or bottom edge.
            EXPECT_LT(r.top, GetSystemMetrics(SM_CYSCREEN)) << id;
            EXPECT_LT(r.left, GetSystemMetrics(SM_CXSCREEN)) << id;
        }
        // The options still arrive after something in the bars was left out, so the load did not
        // stop at that point.
        EXPECT_EQ(g.bars.GetOptions().animation, 2);
    }
    // Takes the handler out again, so that later loads in this process do not add to the list.
    STKSetLayoutLogHandler(nullptr);
}

}  // namespace layout_file_test

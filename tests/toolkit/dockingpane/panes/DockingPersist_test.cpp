/*
 * Checks that a docking layout survives being saved and loaded, as XML text, through a binary
 * archive and as a file on disk, and that unusable input is refused with the live layout left as
 * it was. One call, DoPropExchange, serves both directions; the exchange object handed to it
 * decides whether it reads or writes. The tests save an arranged manager, in places edit the text
 * key by key, load it back and compare strings describing the layout before and after. Saving
 * drops groups that serve nothing, so tests comparing across a reload normalize the live layout
 * before taking the expected string.
 */
#include "DockFixture.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/dockingpane/panes/DockingPaneAutoHidePanel.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneLayoutPersist.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace dock_test;

namespace {

// The FALSE makes the exchange a storing one, with no node to read from. The schema has to be set
// before DoPropExchange, since it decides which keys are written.
std::string saveXml(CSTKDockingPaneManager& manager, int schema = kSTKDefaultSchema) {
    CSTKPropExchangeXMLNode px(FALSE, nullptr, "DockingPane");
    px.SetSchema(schema);
    EXPECT_TRUE(manager.DoPropExchange(&px));
    return px.GetDocument()->document.saveText();
}

// Text that does not parse returns FALSE before the manager is involved at all. Otherwise the
// result is the manager's own verdict on the content, so a FALSE from here can mean either.
BOOL loadXml(CSTKDockingPaneManager& manager, const std::string& text) {
    auto document = std::make_shared<STKXmlDocumentData>();
    if (!document->document.loadText(text))
        return FALSE;
    CSTKPropExchangeXMLNode px(TRUE, &document->document.root(), "DockingPane", document);
    return manager.DoPropExchange(&px);
}

// One integer of a saved file: key of section (a "Pane-N" section or
// "Summary"); `fallback` when it is missing.
int readKey(const std::string& text, const char* section, const char* key, int fallback = -99) {
    auto document = std::make_shared<STKXmlDocumentData>();
    EXPECT_TRUE(document->document.loadText(text));
    CSTKPropExchangeXMLNode px(TRUE, &document->document.root(), "DockingPane", document);
    EXPECT_TRUE(px.PrepareExchange());
    CSTKPropExchangeSection child(px.GetSection(section));
    // The default fallback of -99 matches no node count, number or type, so a missing key fails a
    // comparison instead of passing for a real 0 or 1.
    int value = fallback;
    PX_Int(child.get(), key, value, fallback);
    return value;
}

// The text with key of section set to value (added when missing).
std::string setKey(std::string text, const std::string& section, const std::string& key, const std::string& value) {
    // The space or slash after the name ends it, so Pane-1 does not match Pane-10. The opening
    // bracket keeps the search off the child attributes, which are also called Pane-N.
    const size_t open = text.find("<" + section + " ") != std::string::npos ? text.find("<" + section + " ")
                                                                            : text.find("<" + section + "/");
    EXPECT_NE(open, std::string::npos) << section;
    // An attribute belongs to this element only if it starts before this bracket; a hit further on
    // is the same key in a later element and must stay as it is.
    const size_t end = text.find('>', open);
    // The leading space stops ID from matching the tail of a longer key, and the equals sign with
    // its quote stops Pane-1 from matching Pane-10.
    const std::string attribute = " " + key + "=\"";
    const size_t at = text.find(attribute, open);
    if (at != std::string::npos && at < end) {
        const size_t valueStart = at + attribute.size();
        text.replace(valueStart, text.find('"', valueStart) - valueStart, value);
    } else {
        // In a self-closing element the new attribute goes before the slash: adding x with value 1
        // to <A/> gives <A x="1"/>.
        const size_t insertAt = text[end - 1] == '/' ? end - 1 : end;
        text.insert(insertAt, attribute + value + "\"");
    }
    return text;
}

// The number of the first node of that type in a saved file, other than
// `skip`.
int firstOfType(const std::string& text, int type, int skip = 0) {
    // Nodes are numbered from 1 up to the Panes value in Summary, and that number is also how they
    // refer to each other.
    const int count = readKey(text, "Summary", "Panes");
    for (int n = 1; n <= count; ++n)
        if (n != skip && readKey(text, ("Pane-" + std::to_string(n)).c_str(), "Type") == type)
            return n;
    // No node has the number 0, so it can stand for "not found" and, as the default of skip, for
    // "skip nothing".
    return 0;
}

// Everything a round trip keeps: the docked tree with orientation and
// groups, the floating frames, the panels by side, each group's selected
// pane and each pane's holders.
std::string describeLayout(CSTKDockingPaneManager& manager) {
    // Groups and panes are appended in the order the manager lists them, so two strings are equal
    // only if that order came back too, not just the same set of nodes.
    std::string text = describeAll(manager);
    CSTKDockingPaneLayout* layout = manager.GetCurrentLayout();
    for (int side = 0; side < 4; ++side)
        if (CSTKDockingPaneAutoHidePanel* panel = layout->m_wndPanels[side])
            text += " side" + std::to_string(side) + "=" + describe(panel);
    for (CSTKDockingPaneBase* node : manager.GetPaneStack())
        if (node->GetType() == stkDockingPaneTypeTabbedContainer) {
            // A group may stay in the stack empty because a pane still names it as a holder; it
            // has no selected pane to describe.
            auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(node);
            if (!group->m_children.empty())
                text += " sel" + describe(group) + "=" + describe(group->GetSelected());
        }
    for (const STK_DOCKINGPANE_INFO& info : manager.GetPaneList())
        text += " " + describe(info.pane) + ":" + describe(info.dockingHolder) + "/" + describe(info.floatingHolder);
    return text;
}

// A frame with a docked tree, a tab group, a floating pane and an
// auto-hidden pane; every pane gets a window when asked (code 1).
struct Arranged {
    // The handler captures this, so an Arranged has to stay where it was constructed; a copy would
    // go on reporting to the first object.
    Arranged() {
        host.site.notify = [this](WPARAM code, LPARAM value) -> LRESULT {
            if (code != STK_DPN_SHOWWINDOW)
                return 0;
            auto* pane = reinterpret_cast<CSTKDockingPane*>(value);
            // Recorded before the window check, so a request for a pane that already has its
            // window counts as well.
            shown.push_back(pane->GetID());
            // The request can come more than once for a pane; only the first may create a window,
            // or the one already attached would be replaced.
            if (!pane->IsValid())
                pane->Attach(CreateWindowEx(0, "DockTestSite", "view", WS_CHILD, 0, 0, 10, 10, host.site.m_hWnd,
                                            nullptr, nullptr, nullptr));
            return 0;
        };
    }
    // Gives one example of each thing a saved file has to carry: Explorer over Properties in a
    // nested splitter, Output and Find as tabs of one group, Watch in a floating frame and Toolbox
    // in an auto-hide panel. The colour and help ID put non-default values on pane 1.
    void build() {
        CSTKDockingPane* explorer = host.pane(1, "Explorer", stkDockLeft);
        host.pane(2, "Properties", stkDockBottom, explorer);
        CSTKDockingPane* output = host.pane(3, "Output", stkDockBottom);
        CSTKDockingPane* find = host.pane(4, "Find", stkDockBottom);
        host.manager.AttachPane(find, output->GetContainer());
        // The round trip test looks for Output as the selected tab, so it is selected explicitly,
        // whatever attaching Find did to the selection.
        static_cast<CSTKDockingPaneTabbedContainer*>(output->GetContainer())->SelectPane(output);
        host.manager.FloatPane(host.pane(5, "Watch", stkDockRight), RECT{700, 100, 900, 300});
        host.manager.HidePane(host.pane(6, "Toolbox", stkDockRight));
        explorer->SetTabColor(0x00336699);
        explorer->SetHelpID(77);
        host.layout();
    }
    DockHost host;
    std::vector<int> shown;
};

// Even with no panes there are two nodes: the client as number 1 and the top splitter as number 2.
TEST(DockingLayoutPersist, FreshLayoutSavesClientAndTopContainer) {
    DockHost host;
    const std::string text = saveXml(host.manager);
    EXPECT_EQ(readKey(text, "Summary", "Panes"), 2);
    EXPECT_EQ(readKey(text, "Summary", "TopContainer"), 2);
    EXPECT_EQ(readKey(text, "Summary", "Client"), 1);
    EXPECT_EQ(readKey(text, "Pane-1", "Type"), stkDockingPaneTypeClientContainer);
    EXPECT_EQ(readKey(text, "Pane-2", "Type"), stkDockingPaneTypeSplitterContainer);
    // Inside a node's section, Pane-1 is the key of its first child and its value is that child's
    // node number, here the client.
    EXPECT_EQ(readKey(text, "Pane-2", "Pane-1", 0), 1);
}

TEST(DockingLayoutPersist, XmlAndArchiveRoundTripsRebuildTheLayout) {
    Arranged arranged;
    arranged.build();
    CSTKDockingPaneManager& manager = arranged.host.manager;
    // Saving drops the groups nothing uses any more; the rest comes back.
    manager.GetCurrentLayout()->Normalize();
    const std::string expected = describeLayout(manager);
    // These three make sure the expected string really contains a floating frame, a panel and a
    // tab selection; otherwise the comparison below could pass on a layout that lacks them.
    EXPECT_NE(expected.find("F(H([Watch]))"), std::string::npos) << expected;
    EXPECT_NE(expected.find("side1=[[Toolbox]]"), std::string::npos) << expected;
    EXPECT_NE(expected.find("sel[Output,Find]=Output"), std::string::npos) << expected;

    const std::string xml = saveXml(manager);
    CMemFile file;
    {
        // The archive buffers what it is given and flushes on destruction, so the inner scope has
        // to end before the file is read.
        CArchive store(&file, CArchive::store);
        CSTKPropExchangeArchive px(store);
        ASSERT_TRUE(manager.DoPropExchange(&px));
    }
    for (bool archive : {false, true}) {
        manager.DestroyAll();
        // Pane 9 is in neither saved form. It must be gone after the load, which shows that a load
        // replaces the layout and does not merge into it.
        arranged.host.pane(9, "Old", stkDockTop);
        arranged.host.layout();
        arranged.shown.clear();
        if (archive) {
            // Storing left the file position at the end of the data.
            file.SeekToBegin();
            CArchive load(&file, CArchive::load);
            CSTKPropExchangeArchive px(load);
            ASSERT_TRUE(manager.DoPropExchange(&px));
        } else {
            ASSERT_TRUE(loadXml(manager, xml));
        }
        arranged.host.layout();
        EXPECT_EQ(describeLayout(manager), expected) << archive;
        // The docked panes on show asked for their windows again.
        for (int id : {1, 2, 3}) {
            // Only these three are checked: 4 is the tab behind Output, 5 floats and 6 is
            // auto-hidden.
            EXPECT_NE(std::find(arranged.shown.begin(), arranged.shown.end(), id), arranged.shown.end()) << id;
            EXPECT_TRUE(manager.FindPane(id)->IsValid()) << id;
        }
        EXPECT_EQ(manager.FindPane(9), nullptr);
        // The description string leaves out colour and help ID, so they need checks of their own.
        EXPECT_EQ(manager.FindPane(1)->GetTabColor(), 0x00336699u);
        EXPECT_EQ(manager.FindPane(1)->GetHelpID(), 77);
    }
}

// The floating frame that holds the pane, or null.
CSTKDockingPaneMiniWnd* persistFrameOf(CSTKDockingPaneBase* node) {
    // Starts with the node itself and climbs container by container, so a frame passed in is
    // returned as it is. The walk ends with null for a docked pane or a null argument.
    for (; node; node = node->GetContainer())
        if (node->GetType() == stkDockingPaneTypeMiniWnd)
            return static_cast<CSTKDockingPaneMiniWnd*>(node);
    return nullptr;
}

TEST(DockingLayoutPersist, AFloatingFramesRollUpComesBack) {
    Arranged arranged;
    arranged.build();
    CSTKDockingPaneManager& manager = arranged.host.manager;
    CSTKDockingPaneMiniWnd* frame = persistFrameOf(manager.FindPane(5));
    ASSERT_NE(frame, nullptr);
    frame->SetCollapsed(TRUE);
    // Set after collapsing, so 240 is the height that gets saved, whatever height the collapse
    // itself recorded.
    frame->SetExpandedHeight(240);
    const std::string xml = saveXml(manager);
    ASSERT_TRUE(loadXml(manager, xml));
    arranged.host.layout();
    // Looked up afresh, because a pointer taken before the load need not name a node of the loaded
    // layout.
    CSTKDockingPaneMiniWnd* loaded = persistFrameOf(manager.FindPane(5));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsCollapsed());
    EXPECT_EQ(loaded->GetExpandedHeight(), 240);
}

TEST(DockingLayoutPersist, OldSchemaLeavesOutColourHelpAndTag) {
    Arranged arranged;
    arranged.build();
    CSTKDockingPaneManager& manager = arranged.host.manager;
    // The arranged layout sets a colour and a help ID but no tag; without a nonzero one the final
    // check for 0 would prove nothing.
    manager.FindPane(1)->SetTag(5);
    const std::string current = saveXml(manager);
    const std::string old = saveXml(manager, 9);
    EXPECT_NE(current.find("TabColor="), std::string::npos);
    EXPECT_NE(current.find("Tag="), std::string::npos);
    for (const char* key : {"TabColor=", "HelpId=", "Tag="})
        EXPECT_EQ(old.find(key), std::string::npos) << key;
    // A current file read as schema 9 ignores them too.
    manager.DestroyAll();
    auto document = std::make_shared<STKXmlDocumentData>();
    ASSERT_TRUE(document->document.loadText(current));
    CSTKPropExchangeXMLNode px(TRUE, &document->document.root(), "DockingPane", document);
    // Overrides the schema for this read, and so must come before the exchange. The keys are in
    // the text, yet the pane ends up with its defaults: colour -1 and tag 0.
    px.SetSchema(9);
    ASSERT_TRUE(manager.DoPropExchange(&px));
    EXPECT_EQ(manager.FindPane(1)->GetTabColor(), static_cast<COLORREF>(-1));
    EXPECT_EQ(manager.FindPane(1)->GetTag(), 0);
}

// Each case spoils one attribute of a file that is otherwise good, then expects the load to fail
// and the live layout to read the same as before.
TEST(DockingLayoutPersist, BadFilesFailAndKeepTheLiveLayout) {
    Arranged source;
    source.build();
    const std::string good = saveXml(source.host.manager);
    const std::string group = "Pane-" + std::to_string(firstOfType(good, stkDockingPaneTypeTabbedContainer));
    const int splitter = firstOfType(good, stkDockingPaneTypeSplitterContainer);
    const std::string splitterName = "Pane-" + std::to_string(splitter);
    const std::string frame = "Pane-" + std::to_string(firstOfType(good, stkDockingPaneTypeMiniWnd));
    const std::string panel = "Pane-" + std::to_string(firstOfType(good, stkDockingPaneTypeAutoHidePanel));
    const int top = readKey(good, "Summary", "TopContainer");
    // Skipping the top gives a splitter other than the top one, so the case that uses it makes the
    // top container somebody's child.
    const std::string inner = "Pane-" + std::to_string(firstOfType(good, stkDockingPaneTypeSplitterContainer, top));
    const int count = readKey(good, "Summary", "Panes");
    struct Case {
        const char* what;
        std::string text;
    };
    // Several cases count on nodes 1 and 2 being plain panes with an ID. The keys must be spelled
    // as the loader reads them, TopContaner for a frame but TopContainer in Summary: setKey adds
    // an unknown key without complaint, and the file would then still load. substr(5) cuts "Pane-"
    // off a section name and leaves the number.
    const Case cases[] = {
        {"pane id 0", setKey(good, "Pane-1", "ID", "0")},
        {"pane id repeated", setKey(good, "Pane-2", "ID", std::to_string(readKey(good, "Pane-1", "ID")))},
        {"group naming a splitter", setKey(good, group, "Pane-1", std::to_string(splitter))},
        {"frame without top container", setKey(good, frame, "TopContaner", "0")},
        {"top container not a splitter", setKey(good, "Summary", "TopContainer", group.substr(5))},
        {"client not a client", setKey(good, "Summary", "Client", "1")},
        {"splitter holding itself", setKey(good, splitterName, "Pane-1", std::to_string(splitter))},
        {"inner splitter holding the top", setKey(good, inner, "Pane-1", std::to_string(top))},
        {"unknown type", setKey(good, "Pane-1", "Type", "7")},
        {"too many nodes", setKey(good, "Summary", "Panes", "5000")},
        {"one node", setKey(good, "Summary", "Panes", "1")},
        {"missing node section", setKey(good, "Summary", "Panes", std::to_string(count + 1))},
        {"group count beyond the nodes", setKey(good, group, "Panes", "100000")},
        {"panel side out of range", setKey(good, panel, "Direction", "4")},
        {"negative docking size", setKey(good, "Pane-1", "DockingCX", "-5")},
    };
    // Taken once for all cases, which run on the same manager, so damage left by one failed load
    // would show at once and in those after it.
    const std::string before = describeLayout(source.host.manager);
    for (const Case& c : cases) {
        EXPECT_FALSE(loadXml(source.host.manager, c.text)) << c.what;
        EXPECT_EQ(describeLayout(source.host.manager), before) << c.what;
    }
    // The unedited text still loads into the same manager, so the failures above came from the
    // edits alone.
    EXPECT_TRUE(loadXml(source.host.manager, good));
}

// A file of `depth` splitters each holding the next, the last holding the
// client.
std::string nestedFile(int depth) {
    // Node 1 is the client and nodes 2 to depth + 1 are the splitters. For depth 3 the file has 4
    // nodes and the chain runs 2, 3, 4, 1.
    std::string text = "<DockingPane CompactMode=\"1\"><Summary Panes=\"" + std::to_string(depth + 1) +
                       "\" TopContainer=\"2\" Client=\"1\"/><Pane-1 Type=\"4\"/>";
    for (int n = 2; n <= depth + 1; ++n)
        text += "<Pane-" + std::to_string(n) + " Type=\"2\" Panes=\"1\" Pane-1=\"" +
                std::to_string(n == depth + 1 ? 1 : n + 1) + "\"/>";
    return text + "</DockingPane>";
}

// Chains of 1 and 100 splitters load; one splitter more than kSTKDockingLayoutMaxDepth must make
// the load return FALSE.
TEST(DockingLayoutPersist, NestingIsBounded) {
    struct Case {
        int depth;
        BOOL loads;
    };
    const Case cases[] = {{1, TRUE}, {100, TRUE}, {kSTKDockingLayoutMaxDepth + 1, FALSE}};
    for (const Case& c : cases) {
        DockHost host;
        EXPECT_EQ(loadXml(host.manager, nestedFile(c.depth)), c.loads) << c.depth;
        if (c.loads)
            EXPECT_NE(host.manager.GetClientPane(), nullptr);
    }
}

TEST(DockingLayoutPersist, LayoutFilesReplaceWholeAndBadOnesLeaveTheLayout) {
    Arranged arranged;
    arranged.build();
    CSTKDockingPaneManager& manager = arranged.host.manager;
    manager.GetCurrentLayout()->Normalize();
    const std::string expected = describeLayout(manager);
    // The process ID keeps test runs that go on at the same time out of each other's folder.
    const std::string folder = testing::TempDir() + "docklayout-" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/layout.xml";
    // The stream is a temporary that closes at the end of the statement, so the old content is on
    // disk before the save starts.
    std::ofstream(path) << "STALE: a longer file that the save must replace whole, not overwrite in part";
    ASSERT_TRUE(STKSaveDockingLayoutFile(&manager, path.c_str()));
    std::ifstream in(path);
    // The extra parentheses around the first iterator make this a variable; without them it would
    // declare a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text.substr(0, 40);
    EXPECT_EQ(text.find("STALE"), std::string::npos);

    manager.DestroyAll();
    ASSERT_TRUE(STKLoadDockingLayoutFile(&manager, path.c_str()));
    arranged.host.layout();
    EXPECT_EQ(describeLayout(manager), expected);

    // A damaged file, a missing one and a folder fail and change nothing.
    const std::string damaged = folder + "/damaged.xml";
    // Half of the text leaves elements unclosed, so it cannot parse as XML.
    std::ofstream(damaged) << text.substr(0, text.size() / 2);
    for (const std::string& bad : {damaged, folder + "/missing.xml", folder}) {
        EXPECT_FALSE(STKLoadDockingLayoutFile(&manager, bad.c_str())) << bad;
        EXPECT_EQ(describeLayout(manager), expected) << bad;
    }
    EXPECT_FALSE(STKSaveDockingLayoutFile(&manager, (folder + "/no/such/folder.xml").c_str()));
    // The files go first because rmdir removes only an empty folder.
    std::remove(damaged.c_str());
    std::remove(path.c_str());
    ::rmdir(folder.c_str());
}

}  // namespace

#include "toolkit/commandbars/persist/CommandBarsExchange.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/window/WindowConstants.h"
#include "platform/xml/XmlDocument.h"
#include "support/CommandBarFixture.h"
#include "support/TempFolder.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/persist/DockStateExchange.h"
#include "toolkit/commandbars/persist/LayoutFile.h"
#include "toolkit/commandbars/persist/OptionsExchange.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

const UINT kStandard[] = {100, 101, 0, 102};
const UINT kEdit[] = {200, 201};
const UINT kView[] = {300};

// A site with docking command bars and the bars the program makes.
struct Frame {
    bartest::Site site;
    CSTKCommandBars bars;

    Frame()
    {
        // The classes saved layouts name are made by name. (The paint
        // manager exists first: registering queues its release at exit,
        // before the drawing objects it holds go.)
        CSTKPaintManager::Instance();
        registerToolkitCommon();
        registerToolkitCommandBars();
        site.make(RECT{0, 0, 1000, 700});
        bars.SetSite(&site);
        bars.EnableDocking();
        builtIn("Standard", 11, kStandard, 4);
        builtIn("Edit", 12, kEdit, 2);
        builtIn("View", 13, kView, 1);
    }
    CSTKToolBar* builtIn(const char* title, int id, const UINT* ids, int count)
    {
        CSTKToolBar* bar = bars.AddToolBar(title, id);
        bar->SetButtons(ids, count);
        bar->GetControls()->CreateOriginalControls();
        bar->SetBuiltIn(TRUE);
        return bar;
    }
    CSTKToolBar* bar(int id) const { return dynamic_cast<CSTKToolBar*>(bars.GetToolBar(id)); }
    void layout() { site.RepositionBars(0, 0xFFFF, 0); }

    // Where a bar is: its side (4 floating), its row in the dock bar, and
    // its window's top-left in the dock bar (on the screen when floating).
    struct Place {
        int side;
        int row;
        POINT at;
        BOOL visible;
        bool operator==(const Place& o) const
        {
            return side == o.side && row == o.row && at.x == o.at.x && at.y == o.at.y && visible == o.visible;
        }
    };
    Place place(int id) const
    {
        CSTKToolBar* b = bar(id);
        RECT r;
        GetWindowRect(b->GetSafeHwnd(), &r);
        POINT at{r.left, r.top};
        CSTKDockBar* dock = b->GetDockBar();
        if (!dock)
            return Place{b->GetPosition(), -1, at, b->IsVisible()};
        ScreenToClient(dock->GetSafeHwnd(), &at);
        int row = -1;
        for (int i = 0; i < dock->GetCount(); ++i) {
            if (!dock->GetAt(i))
                ++row;
            else if (dock->GetAt(i) == b)
                break;
        }
        return Place{dock->GetPosition(), row, at, b->IsVisible()};
    }
    // The dock bars' entries as ids (0 a row break).
    std::vector<int> entries(int side) const
    {
        std::vector<int> ids;
        CSTKDockBar* dock = bars.GetDockBar(side);
        for (int i = 0; i < dock->GetCount(); ++i)
            ids.push_back(dock->GetAt(i) ? dock->GetAt(i)->GetBarID() : 0);
        return ids;
    }
};

std::vector<int> idsOf(const CSTKControls* controls)
{
    std::vector<int> ids;
    for (int i = 0; controls && i < controls->GetCount(); ++i)
        if (!controls->GetAt(i)->IsTemporary())
            ids.push_back(controls->GetAt(i)->GetID());
    return ids;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The names of the element's child elements in order.
std::vector<std::string> childNames(XmlNode* node)
{
    std::vector<std::string> names;
    for (const auto& child : node->children())
        if (child->type() == XmlNodeType::Element)
            names.push_back(child->name());
    return names;
}

// Docks View in a second row of the top, Edit on the left and floats
// nothing; Standard stays first in the top row.
void arrange(Frame& f)
{
    CSTKDockBar* top = f.bars.GetDockBar(0);
    top->SetEntries({nullptr, f.bar(11), nullptr, f.bar(13), nullptr});
    f.bars.DockCommandBar(f.bar(12), 2);
    f.layout();
}

}  // namespace

TEST(CommandBarsLayout, TheFileHoldsCommandBarsShortcutsAndOptionsInThatOrder)
{
    testing_support::TempFolder folder;
    uitest::Screen screen;
    Frame f;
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
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"CommandBars", "Shortcuts", "Options"}));
    // Only the bar the user changed is saved.
    XmlNode* list = root->firstChildElement("CommandBars")->firstChildElement("CommandBars");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(childNames(list), (std::vector<std::string>{"CommandBar"}));
    EXPECT_EQ(list->firstChildElement("CommandBar")->attribute("Title")->value(), "Edit");
}

TEST(CommandBarsLayout, DockBarsWriteTheirEntriesWithOneBreakBetweenRows)
{
    uitest::Screen screen;
    Frame f;
    CSTKDockBar* top = f.bars.GetDockBar(0);
    CSTKDockBar* left = f.bars.GetDockBar(2);
    // The top holds two rows with a doubled break between them, the left
    // one bar, the bottom and right nothing but their leading break.
    top->SetEntries({nullptr, f.bar(11), nullptr, nullptr, f.bar(13), nullptr});
    left->SetEntries({nullptr, f.bar(12), nullptr});
    f.bar(12)->SetDockBar(left);

    CSTKPropExchangeXMLNode px(FALSE, nullptr, "IDE");
    ASSERT_TRUE(px.PrepareExchange());
    STK_COMMANDBARS_EXCHANGE_OPTIONS options;
    ASSERT_TRUE(STKCommandBarsDoPropExchange(&f.bars, &px, &options));
    XmlNode* dockBars = px.GetSectionNode()->firstChildElement("Layout")->firstChildElement("DockBars");
    ASSERT_NE(dockBars, nullptr);
    auto value = [&](int side, const char* key) -> std::string {
        XmlNode* dock = dockBars->firstChildElement("DockBar" + std::to_string(side));
        XmlNode* attribute = dock ? dock->attribute(key) : nullptr;
        return attribute ? attribute->value() : "0";
    };
    EXPECT_EQ(value(0, "Count"), "4");
    EXPECT_EQ(value(0, "Id1"), "11");
    EXPECT_EQ(value(0, "Id2"), "0");
    EXPECT_EQ(value(0, "Id3"), "13");
    EXPECT_EQ(value(0, "Id4"), "0");
    EXPECT_EQ(value(2, "Count"), "2");
    EXPECT_EQ(value(2, "Id1"), "12");
    EXPECT_EQ(value(1, "Count"), "0");
    EXPECT_EQ(value(3, "Count"), "0");
}

TEST(CommandBarsLayout, PopupsWithoutAnIdAreNumberedFrom16777216)
{
    uitest::Screen screen;
    Frame f;
    CSTKToolBar* user = f.bars.AddToolBar("Mine", 40);
    CSTKPopupBar* popups[3];
    const int given[3] = {0, 0x1000005, 77};
    for (int i = 0; i < 3; ++i) {
        popups[i] = new CSTKPopupBar;
        popups[i]->SetBarID(given[i]);
        popups[i]->GetControls()->Add(stkControlButton, 500 + i);
        auto* opener = static_cast<CSTKControlPopup*>(user->GetControls()->Add(stkControlPopup, 400 + i));
        opener->SetCommandBar(popups[i]);
    }
    std::vector<CSTKCommandBar*> list;
    STK_COMMANDBARS_EXCHANGE_OPTIONS options;
    STKGenerateCommandBarList(&f.bars, list, options);
    // The changed built-in bars are left out: the user's bar and its popups.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], user);
    EXPECT_EQ(list[1]->GetBarID(), 16777216);
    EXPECT_EQ(list[2]->GetBarID(), 16777217);  // above 0xFFFFFF: renumbered
    EXPECT_EQ(list[3]->GetBarID(), 77);
    STKReleaseCommandBarList(list);

    // Saved and loaded elsewhere, each popup control opens its own bar again.
    CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
    ASSERT_TRUE(out.PrepareExchange());
    options.bSerializeControls = TRUE;
    ASSERT_TRUE(STKCommandBarsDoPropExchange(&f.bars, &out, &options));
    Frame g;
    CSTKPropExchangeXMLNode in(TRUE, &out.GetDocument()->document.root(), "IDE", out.GetDocument());
    ASSERT_TRUE(STKCommandBarsDoPropExchange(&g.bars, &in, &options));
    CSTKToolBar* loaded = g.bar(40);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(idsOf(loaded->GetControls()), (std::vector<int>{400, 401, 402}));
    for (int i = 0; i < 3; ++i) {
        CSTKCommandBar* popup = loaded->GetControls()->GetAt(i)->GetCommandBar();
        ASSERT_NE(popup, nullptr) << i;
        EXPECT_EQ(idsOf(popup->GetControls()), std::vector<int>{500 + i}) << i;
    }
}

TEST(CommandBarsLayout, LoadingRestoresEverySideRowPositionAndVisibility)
{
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
        SetWindowPos(user->GetSafeHwnd(), nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        f.layout();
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
    ASSERT_EQ(saved[3].side, 0);
    ASSERT_EQ(saved[3].row, 0);
    ASSERT_GT(saved[3].at.x, saved[0].at.x);
    ASSERT_EQ(saved[2].side, stkBarFloating);

    Frame g;  // every bar in a row of its own at the top
    ASSERT_TRUE(STKLoadLayoutFile(&g.bars, path.c_str()));
    ASSERT_NE(g.bar(40), nullptr);
    g.layout();
    std::size_t i = 0;
    for (int id : {11, 12, 13, 40})
        EXPECT_EQ(g.place(id), saved[i++]) << id;
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(g.entries(side), savedEntries[std::size_t(side)]) << side;
}

namespace {

// The layout file's text of the frame, with the first occurrence of each
// `from` replaced by its `to` (each must be there).
std::string savedText(Frame& f, const std::string& path)
{
    EXPECT_TRUE(STKSaveLayoutFile(&f.bars, path.c_str()));
    return readFile(path);
}

bool replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

}  // namespace

TEST(CommandBarsLayout, OlderSchemasLeaveNormalToolBarsWithoutCloseButtons)
{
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
        if (c.schema)
            ASSERT_TRUE(replaceOnce(changed, "<CommandBars>", std::string("<CommandBars Schema=\"") + c.schema + "\">"));
        writeFile(path, changed);
        Frame g;
        ASSERT_TRUE(STKLoadLayoutFile(&g.bars, path.c_str())) << (c.schema ? c.schema : "32");
        ASSERT_NE(g.bar(40), nullptr);
        EXPECT_EQ(g.bar(40)->IsCloseable(), c.closeable) << (c.schema ? c.schema : "32");
        EXPECT_EQ(idsOf(g.bar(40)->GetControls()), (std::vector<int>{200, 201}));
    }
}

TEST(CommandBarsLayout, DockStateRecordsReadTheDialogBarKeysFromVersion7)
{
    uitest::Screen screen;
    Frame f;
    const struct {
        const char* version;  // null: no "Version" key
        int read;
        BOOL dialogBar;
    } cases[] = {{nullptr, 0, FALSE}, {"6", 6, FALSE}, {"7", 7, TRUE}, {"32", 32, TRUE}};
    for (const auto& c : cases) {
        const std::string version = c.version ? std::string(" Version=\"") + c.version + "\"" : "";
        XmlDocument document;
        ASSERT_TRUE(document.loadText("<Layout CompactMode=\"1\"><DockState" + version +
                                      " Count=\"1\"><BarInfo0 BarId=\"12\" MRUWidth=\"90\" DialogBar=\"1\" "
                                      "DialogBarDockingClientSize=\"300, 120\"/></DockState></Layout>"));
        auto shared = std::make_shared<STKXmlDocumentData>();
        ASSERT_TRUE(shared->document.loadText(document.saveText()));
        CSTKPropExchangeXMLNode px(TRUE, &shared->document.root(), "Layout", shared);
        STKDockState state;
        ASSERT_TRUE(STKExchangeDockState(&px, state, &f.bars)) << c.read;
        EXPECT_EQ(state.version, c.read);
        ASSERT_EQ(state.bars.size(), 1u);
        EXPECT_EQ(state.bars[0].mruWidth, 90);
        EXPECT_EQ(state.bars[0].dialogBar, c.dialogBar) << c.read;
        EXPECT_EQ(state.bars[0].dockingClientSize.cx, c.dialogBar ? 300 : 200) << c.read;
    }
}

TEST(CommandBarsLayout, UserOptionsOnlyStopAfterTheAnimation)
{
    uitest::Screen screen;
    Frame f;
    CSTKCommandBars::Options& options = f.bars.GetOptions();
    options.bAlwaysShowFullMenus = FALSE;
    options.bLargeIcons = TRUE;
    options.animation = 3;
    options.szIcons = SIZE{24, 24};
    options.keyboardCuesUse = 2;
    options.bDblClickFloat = TRUE;
    f.bars.HideCommand(300);
    f.bars.SetCommandUsed(301);
    CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
    ASSERT_TRUE(out.PrepareExchange());
    {
        CSTKPropExchangeSection section(out.GetSection("Options"));
        ASSERT_TRUE(STKExchangeCommandBarsOptions(section.get(), &f.bars, FALSE));
    }
    for (BOOL userOnly : {TRUE, FALSE}) {
        Frame g;
        CSTKPropExchangeXMLNode in(TRUE, &out.GetDocument()->document.root(), "IDE", out.GetDocument());
        CSTKPropExchangeSection section(in.GetSection("Options"));
        ASSERT_TRUE(STKExchangeCommandBarsOptions(section.get(), &g.bars, userOnly));
        const CSTKCommandBars::Options& read = g.bars.GetOptions();
        // Up to and with "Animation" both ways.
        EXPECT_FALSE(read.bAlwaysShowFullMenus);
        EXPECT_TRUE(read.bLargeIcons);
        EXPECT_EQ(read.animation, 3);
        EXPECT_TRUE(g.bars.IsCommandUsed(301));
        // After it only without userOptionsOnly.
        EXPECT_EQ(read.szIcons.cx, userOnly ? 0 : 24) << userOnly;
        EXPECT_EQ(read.keyboardCuesUse, userOnly ? 1 : 2) << userOnly;
        EXPECT_EQ(read.bDblClickFloat, !userOnly) << userOnly;
        EXPECT_EQ(g.bars.GetHiddenCommands().count(300), userOnly ? 0u : 1u) << userOnly;
    }
}

TEST(CommandBarsLayout, ShortcutsAndOptionsComeBackFromTheFile)
{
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
    ASSERT_EQ(CopyAcceleratorTable(table, nullptr, 0), 2);
    ACCEL read[2];
    CopyAcceleratorTable(table, read, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read[i].fVirt, keys[i].fVirt);
        EXPECT_EQ(read[i].key, keys[i].key);
        EXPECT_EQ(read[i].cmd, keys[i].cmd);
    }
}

namespace {

std::vector<std::string> g_logged;
void logInto(const char* line) { g_logged.push_back(line); }

}  // namespace

TEST(CommandBarsLayout, AChangedProgramBarAsksBeforeTheUsersControlsReplaceIt)
{
    uitest::Screen screen;
    STKSetLayoutLogHandler(logInto);
    const UINT changed[] = {100, 101, 0, 102, 103};
    const std::vector<int> saved{100, 102};
    const std::vector<int> newer{100, 101, 102, 103};
    const std::vector<int> older{100, 101, 102};
    const struct {
        const char* name;
        bool programChanged;
        bool userChanged;  // the saved bar differs from its originals
        BOOL silent;
        int answer;  // 0: no question
        std::vector<int> controls;
        std::vector<int> originals;
        bool logged;
    } cases[] = {
        {"unchanged program", false, true, FALSE, 0, saved, older, false},
        {"answered yes", true, true, FALSE, IDYES, newer, newer, false},
        {"answered no", true, true, FALSE, IDNO, saved, newer, false},
        {"silent", true, true, TRUE, 0, saved, newer, true},
        {"not customised", true, false, FALSE, 0, newer, newer, false},
    };
    for (const auto& c : cases) {
        g_logged.clear();
        STK_COMMANDBARS_EXCHANGE_OPTIONS options;
        options.bSerializeControls = TRUE;
        options.bSerializeLayout = FALSE;
        options.bSaveOnlyCustomized = FALSE;
        options.bLoadSilent = c.silent;
        CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
        ASSERT_TRUE(out.PrepareExchange());
        {
            Frame f;
            if (c.userChanged)
                f.bar(11)->GetControls()->Remove(f.bar(11)->GetControls()->GetAt(1));
            ASSERT_TRUE(STKCommandBarsDoPropExchange(&f.bars, &out, &options));
        }
        Frame g;
        if (c.programChanged) {
            g.bar(11)->SetButtons(changed, 5);
            g.bar(11)->GetControls()->CreateOriginalControls();
        }
        if (c.answer)
            screen.answerNextMessageBox(c.answer);
        const std::size_t boxes = screen.backend().messageBoxesShown().size();
        CSTKPropExchangeXMLNode in(TRUE, &out.GetDocument()->document.root(), "IDE", out.GetDocument());
        ASSERT_TRUE(STKCommandBarsDoPropExchange(&g.bars, &in, &options)) << c.name;
        const auto& shown = screen.backend().messageBoxesShown();
        ASSERT_EQ(shown.size() - boxes, c.answer ? 1u : 0u) << c.name;
        if (c.answer)
            EXPECT_NE(shown.back().find("the toolbar 'Standard' has changed"), std::string::npos) << shown.back();
        EXPECT_EQ(idsOf(g.bar(11)->GetControls()), c.controls) << c.name;
        EXPECT_EQ(idsOf(g.bar(11)->GetControls()->GetOriginalControls()), c.originals) << c.name;
        ASSERT_EQ(g_logged.size(), c.logged ? 1u : 0u) << c.name;
        if (c.logged)
            EXPECT_NE(g_logged[0].find("'Standard'"), std::string::npos) << g_logged[0];
    }
    STKSetLayoutLogHandler(nullptr);
}

namespace {

// A layout with every kind of record: bars on two sides, a floating bar,
// a user bar with a popup, changed options and a shortcut.
std::string richLayout(const std::string& path)
{
    Frame f;
    arrange(f);
    CSTKToolBar* user = f.bars.AddToolBar("Mine", 40);
    user->SetButtons(kEdit, 2);
    auto* popup = new CSTKPopupBar;
    popup->GetControls()->Add(stkControlButton, 500);
    static_cast<CSTKControlPopup*>(user->GetControls()->Add(stkControlPopup, 400))->SetCommandBar(popup);
    f.bar(13)->GetDockBar()->RemoveCommandBar(f.bar(13));
    f.bar(13)->CreateBarWindow(&f.site, TRUE);
    f.bar(13)->SetPosition(stkBarFloating);
    SetWindowPos(f.bar(13)->GetSafeHwnd(), nullptr, 420, 380, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    f.bars.GetOptions().animation = 2;
    ACCEL key;
    key.fVirt = FVIRTKEY | FCONTROL;
    key.key = 'C';
    key.cmd = 200;
    f.bars.GetShortcutManager()->SetAccelerators(&key, 1);
    f.layout();
    return savedText(f, path);
}

}  // namespace

// Everything a load could change, as text.
std::string snapshot(Frame& f)
{
    std::ostringstream out;
    for (int side = 0; side < 4; ++side) {
        out << "side" << side << ":";
        for (int id : f.entries(side))
            out << " " << id;
        out << "\n";
    }
    for (int i = 0; i < f.bars.GetCount(); ++i) {
        CSTKCommandBar* bar = f.bars.GetAt(i);
        out << "bar " << bar->GetBarID() << " pos " << bar->GetPosition() << " visible " << bar->IsVisible()
            << " controls";
        for (int id : idsOf(bar->GetControls()))
            out << " " << id;
        out << "\n";
    }
    out << "animation " << f.bars.GetOptions().animation << "\n";
    out << "shortcuts " << CopyAcceleratorTable(f.bars.GetShortcutManager()->GetAcceleratorTable(), nullptr, 0);
    return out.str();
}

TEST(CommandBarsLayout, ABadFileLeavesTheProgramsLayoutWhole)
{
    testing_support::TempFolder folder;
    uitest::Screen screen;
    const std::string path = folder.path + "/IDESettings.xml";
    const std::string good = richLayout(path);
    const struct {
        const char* name;
        const char* from;
        const char* to;
    } cases[] = {
        {"unknown control class", "Class=\"CSTKControlButton\" Id=\"500\"", "Class=\"NoSuchControl\" Id=\"500\""},
        {"bar of a control class", "Class=\"CSTKPopupBar\"", "Class=\"CSTKControlButton\""},
        {"popup control typed as a button", "Type=\"2\" Id=\"400\"", "Type=\"1\" Id=\"400\""},
        {"popup opening its own bar", "<Control Class=\"CSTKControlButton\" Id=\"500\"/>",
         "<Control Class=\"CSTKControlPopup\" Type=\"2\" Id=\"500\" CommandBarId=\"16777216\"/>"},
        {"two tool bars with one id", "<CommandBar Class=\"CSTKPopupBar\" Type=\"2\" Position=\"5\" BarID=\"16777216\"",
         "<CommandBar Class=\"CSTKToolBar\" BarID=\"40\""},
        {"control width out of range", "Id=\"201\"/>", "Id=\"201\" Width=\"-7\"/>"},
        {"bar docked twice", "<DockBar2 Count=\"2\" Id1=\"12\"/>", "<DockBar2 Count=\"2\" Id1=\"11\"/>"},
        {"floating off the screen", "PointPos=\"420, 380\"", "PointPos=\"420, 99999\""},
        {"no such dock side", "MRUDockPosition=\"2\"", "MRUDockPosition=\"9\""},
        {"negative record count", "Count=\"4\">", "Count=\"-1\">"},
        {"dock bar count beyond any layout", "<DockBar0 Count=\"4\"", "<DockBar0 Count=\"100000\""},
        {"record width out of range", "BarId=\"11\" MRUWidth=\"32767\"", "BarId=\"11\" MRUWidth=\"-5\""},
        {"no such animation", "Animation=\"2\"", "Animation=\"99\""},
        {"cut short", "<Layout>", ""},
    };
    for (const auto& c : cases) {
        std::string bad = good;
        if (std::string(c.name) == "cut short")
            bad = good.substr(0, good.find(c.from));
        else
            ASSERT_TRUE(replaceOnce(bad, c.from, c.to)) << c.name;
        writeFile(path, bad);
        Frame g;
        g.layout();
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
    EXPECT_NE(snapshot(g), before);
}

namespace {

std::vector<BYTE> storeArchive(Frame& f, const STK_COMMANDBARS_EXCHANGE_OPTIONS& options)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CSTKPropExchangeArchive px(ar);
        EXPECT_TRUE(STKCommandBarsDoPropExchange(&f.bars, &px, &options));
        ar.Flush();
    }
    const std::size_t size = std::size_t(file.GetLength());
    BYTE* data = file.Detach();
    std::vector<BYTE> bytes(data, data + size);
    std::free(data);
    return bytes;
}

BOOL loadArchive(Frame& f, std::vector<BYTE> bytes, const STK_COMMANDBARS_EXCHANGE_OPTIONS& options)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CSTKPropExchangeArchive px(ar);
    return STKCommandBarsDoPropExchange(&f.bars, &px, &options);
}

}  // namespace

TEST(CommandBarsLayout, TheArchiveFormCarriesTheSameLayout)
{
    uitest::Screen screen;
    STK_COMMANDBARS_EXCHANGE_OPTIONS options;
    options.bSerializeControls = TRUE;
    options.bSerializeOptions = TRUE;
    std::vector<BYTE> bytes;
    std::string expected;
    {
        Frame f;
        arrange(f);
        f.bars.AddToolBar("Mine", 40)->SetButtons(kEdit, 2);
        f.bar(11)->GetControls()->Remove(f.bar(11)->GetControls()->GetAt(0));
        f.bars.GetOptions().animation = 4;
        f.bars.HideCommand(201);
        ACCEL key;
        key.fVirt = FVIRTKEY | FSHIFT;
        key.key = VK_F4;
        key.cmd = 300;
        f.bars.GetShortcutManager()->SetAccelerators(&key, 1);
        f.layout();
        bytes = storeArchive(f, options);
        expected = snapshot(f);
    }
    {
        Frame g;
        ASSERT_TRUE(loadArchive(g, bytes, options));
        g.layout();
        EXPECT_EQ(snapshot(g), expected);
        EXPECT_EQ(g.bars.GetHiddenCommands().count(201), 1u);
    }
    // Cut anywhere, the archive fails and changes nothing.
    for (std::size_t size : {std::size_t(3), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        Frame g;
        g.layout();
        const std::string before = snapshot(g);
        EXPECT_FALSE(loadArchive(g, std::vector<BYTE>(bytes.begin(), bytes.begin() + std::ptrdiff_t(size)), options))
            << size;
        g.layout();
        EXPECT_EQ(snapshot(g), before) << size;
    }
}

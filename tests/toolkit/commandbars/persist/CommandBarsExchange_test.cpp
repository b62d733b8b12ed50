#include "toolkit/commandbars/persist/CommandBarsExchange.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/window/WindowConstants.h"
#include "platform/xml/XmlDocument.h"
#include "support/CommandBarFixture.h"
#include "support/TempFolder.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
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

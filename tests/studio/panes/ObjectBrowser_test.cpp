// The object browser window on a headless screen: its three panes in two
// splitters, the class list filled at the initial update, choices flowing
// from the class list to the member list, the fonts of flagged entries,
// the resize rule that keeps room for the declaration page, and the
// document type that opens it.
#include "studio/panes/ObjectBrowser.h"

#include "ViewFrame.h"

#include "studio/frame/AuthoringSettings.h"
#include "studio/frame/AuxiliaryWindows.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/EnumDescriptor.h"
#include "studio/panes/ReflectionMetadata.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace VNT {
namespace {

struct BrowserScene : studiotest::ViewFrame<CObjectBrowser> {
    BrowserScene() {
        frame->SendMessageToDescendants(win::WM_INITIALUPDATE, 0, 0, win::TRUE, win::TRUE);
        uitest::Screen::pump();
    }
    win::HTREEITEM itemLabelled(CReflectionTreeView* list, const std::string& label) {
        win::CTreeCtrl& tree = list->GetTreeCtrl();
        for (win::HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            if (std::string(tree.GetItemText(item)) == label)
                return item;
        return nullptr;
    }
    // Chooses the item as a click would: the tree tells its parent, which
    // hands the change back to the list.
    void choose(CReflectionTreeView* list, const std::string& label) {
        const win::HTREEITEM item = itemLabelled(list, label);
        ASSERT_NE(item, nullptr) << label;
        list->GetTreeCtrl().SelectItem(item);
        uitest::Screen::pump();
    }
    std::vector<std::string> labels(CReflectionTreeView* list) {
        std::vector<std::string> out;
        win::CTreeCtrl& tree = list->GetTreeCtrl();
        for (win::HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            out.push_back(std::string(tree.GetItemText(item)));
        return out;
    }
};

TEST(ObjectBrowser, ThreePanesInTwoSplittersWithTheClassListFilled) {
    BrowserScene scene;
    CObjectBrowser* browser = scene.view;
    ASSERT_NE(browser->classList(), nullptr);
    ASSERT_NE(browser->memberList(), nullptr);
    ASSERT_NE(browser->declarationView(), nullptr);
    EXPECT_EQ(browser->outerSplitter().GetRowCount(), 1);
    EXPECT_EQ(browser->outerSplitter().GetColumnCount(), 2);
    EXPECT_EQ(browser->innerSplitter().GetRowCount(), 2);
    EXPECT_EQ(browser->innerSplitter().GetColumnCount(), 1);
    EXPECT_EQ(win::GetParent(browser->innerSplitter().GetSafeHwnd()), browser->outerSplitter().GetSafeHwnd());
    EXPECT_EQ(browser->outerSplitter().GetSplitterStyle(), CSTSplitterWnd::kFlatBorder);

    // The tree shows the model's list in its order, classes before enums.
    const auto expected = objectBrowserClasses(ReflectionMetadata::singleton().get(), objectBrowserSwitches());
    std::vector<std::string> expectedLabels;
    for (const ObjectBrowserEntry& e : expected)
        expectedLabels.push_back(e.label);
    EXPECT_EQ(scene.labels(browser->classList()), expectedLabels);
    EXPECT_TRUE(scene.labels(browser->memberList()).empty());
}

TEST(ObjectBrowser, ChoosingAClassOrAnEnumFillsTheMemberList) {
    BrowserScene scene;
    CObjectBrowser* browser = scene.view;
    scene.choose(browser->classList(), "Part");
    ASSERT_NE(browser->memberList()->owner(), nullptr);
    EXPECT_EQ(browser->memberList()->owner()->getName().toString(), "Part");
    const auto& members = browser->memberList()->entries();
    ASSERT_FALSE(members.empty());
    // Functions, then properties, then events; each item stands for its entry.
    for (std::size_t i = 1; i < members.size(); ++i)
        EXPECT_LE(members[i - 1].kind, members[i].kind) << members[i].label;
    EXPECT_EQ(members.front().kind, ObjectBrowserEntry::Function);
    EXPECT_EQ(members.back().kind, ObjectBrowserEntry::Event);
    win::CTreeCtrl& tree = browser->memberList()->GetTreeCtrl();
    int image = -1, selectedImage = -1;
    tree.GetItemImage(tree.GetRootItem(), image, selectedImage);
    EXPECT_EQ(image, members.front().icon);
    EXPECT_EQ(browser->memberList()->entryOf(tree.GetRootItem()), &members.front());

    // An enum lists its items, and the member list no longer names a class.
    const auto& classes = browser->classList()->entries();
    const auto anEnum = std::find_if(classes.begin(), classes.end(),
                                     [](const ObjectBrowserEntry& e) { return e.kind == ObjectBrowserEntry::Enum; });
    ASSERT_NE(anEnum, classes.end());
    scene.choose(browser->classList(), anEnum->label);
    EXPECT_EQ(browser->memberList()->owner(), nullptr);
    const auto items = objectBrowserEnumItems(*static_cast<const Reflection::EnumDescriptor*>(anEnum->descriptor));
    ASSERT_EQ(browser->memberList()->entries().size(), items.size());
    for (const ObjectBrowserEntry& e : browser->memberList()->entries())
        EXPECT_EQ(e.kind, ObjectBrowserEntry::EnumItem) << e.label;
}

TEST(ObjectBrowser, FlaggedEntriesGetTheirFontsFromTheTreesFont) {
    BrowserScene scene;
    CReflectionTreeView* list = scene.view->memberList();
    ObjectBrowserEntry plain, struck, italic;
    plain.label = "plain";
    struck.label = "struck";
    struck.struckOut = true;
    italic.label = "italic";
    italic.italic = true;
    list->showEntries({plain, struck, italic});
    struct Case {
        const char* label;
        bool hasFont, strikeOut, italic;
    };
    const Case cases[] = {{"plain", false, false, false}, {"struck", true, true, false}, {"italic", true, false, true}};
    for (const Case& c : cases) {
        win::LOGFONT font{};
        const win::HTREEITEM item = scene.itemLabelled(list, c.label);
        ASSERT_NE(item, nullptr) << c.label;
        ASSERT_EQ(list->GetItemLogFont(item, &font) != win::FALSE, c.hasFont) << c.label;
        if (c.hasFont) {
            EXPECT_EQ(font.lfStrikeOut != 0, c.strikeOut) << c.label;
            EXPECT_EQ(font.lfItalic != 0, c.italic) << c.label;
        }
    }
    // A stale item parameter names no entry once the list is replaced.
    const win::HTREEITEM old = list->GetTreeCtrl().GetRootItem();
    list->showEntries({});
    EXPECT_EQ(list->entryOf(old), nullptr);
}

TEST(ObjectBrowserModel, TheMemberListTakesUpHeightChangesButLeavesRoomForTheDeclaration) {
    struct Case {
        int current, oldHeight, newHeight, expected;
    };
    const Case cases[] = {
        {200, 500, 600, 300},  // 100 taller: the member list takes it all
        {300, 600, 500, 200},  // 100 shorter
        {400, 500, 600, 450},  // 150 must stay below it
        {100, 600, 180, 50},   // never less than 50
        {100, 600, 0, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(objectBrowserMemberRowHeight(c.current, c.oldHeight, c.newHeight), c.expected)
            << c.current << " " << c.oldHeight << " " << c.newHeight;
}

TEST(ObjectBrowser, GrowingTheWindowGrowsTheMemberList) {
    BrowserScene scene;
    CObjectBrowser* browser = scene.view;
    browser->MoveWindow(0, 0, 600, 500);
    uitest::Screen::pump();
    int before = 0, minimum = 0;
    browser->innerSplitter().GetRowInfo(0, before, minimum);
    browser->MoveWindow(0, 0, 600, 600);
    uitest::Screen::pump();
    int after = 0;
    browser->innerSplitter().GetRowInfo(0, after, minimum);
    EXPECT_EQ(after, std::min(before + 100, 600 - CObjectBrowser::kDeclarationRoom));
    // The declaration page keeps its room when the window shrinks again.
    browser->MoveWindow(0, 0, 600, 300);
    uitest::Screen::pump();
    browser->innerSplitter().GetRowInfo(0, after, minimum);
    EXPECT_LE(after, 300 - CObjectBrowser::kDeclarationRoom);
}

TEST(ObjectBrowser, TheDocumentTypeIsANullDocumentWithTheBrowserAsItsView) {
    studiotest::StudioFrame scene;
    win::CMultiDocTemplate* browserTemplate = objectBrowserTemplate();
    ASSERT_NE(browserTemplate, nullptr);
    win::CString name;
    ASSERT_TRUE(browserTemplate->GetDocString(name, win::CDocTemplate::docName));
    EXPECT_EQ(std::string(name), "Object Browser");
    // One template per application.
    EXPECT_EQ(objectBrowserTemplate(), browserTemplate);
}

}  // namespace
}  // namespace VNT

/*
 * Checks the panes themselves: the view or window they carry, their titles, colours and icons,
 * what a clone takes over, and how a search walks the tree. The tests work on a DockHost and read
 * results from pane objects and from window parents and visibility. A change of selection reaches
 * the windows at the next host.layout, and a change of focus reaches the group at UpdateFocus, so
 * those calls stand between an action and its checks.
 */
#include "DockFixture.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/images/Icons.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/window/Input.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;
using namespace VNT;
using namespace dock_test;

namespace {

// AttachView receives only a runtime class and creates the view from it, which is why this class
// needs the dynamic creation macros.
class DockTestView : public CView {
    DECLARE_DYNCREATE(DockTestView)
};
IMPLEMENT_DYNCREATE(DockTestView, CView)

TEST(DockingPaneModel, AttachViewMakesAFrameWithTheView) {
    // The attached view sits two levels deep: the view in a frame, the frame in the group's
    // window. The pane's own handle is the frame's, not the view's. Without a runtime class
    // nothing is made and the pane keeps a null handle.
    DockHost host;
    CSTKDockingPane* pane = host.pane(1, "A", stkDockLeft);
    EXPECT_EQ(pane->AttachView(&host.site, nullptr), nullptr);
    EXPECT_EQ(pane->GetHwnd(), nullptr);
    CWnd* view = pane->AttachView(&host.site, RUNTIME_CLASS(DockTestView));
    ASSERT_NE(dynamic_cast<DockTestView*>(view), nullptr);
    const HWND frame = pane->GetHwnd();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(GetParent(view->m_hWnd), frame);
    EXPECT_EQ(GetParent(frame), pane->GetContainer()->GetPaneHwnd());
    EXPECT_EQ(GetWindowLongPtr(frame, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    // FromHandlePermanent finds only objects already registered for a handle and makes no
    // temporary ones, so a result shows that a lasting CFrameWnd stands behind the window.
    auto* asFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(frame));
    ASSERT_NE(asFrame, nullptr);
    EXPECT_EQ(asFrame->GetActiveView(), view);
    host.layout();
    EXPECT_TRUE(IsWindowVisible(view->m_hWnd));
}

TEST(DockingPaneModel, TitlesColoursAndIcons) {
    DockHost host;
    struct Case {
        const char* title;
        const char* full;
        const char* shortTitle;
    };
    // The first line feed splits the text into full and short title; further ones stay in the
    // short title. Without a line feed both titles are the same.
    const Case cases[] = {
        {"Explorer\nExp", "Explorer", "Exp"},
        {"Output", "Output", "Output"},
        {"\nOnly", "", "Only"},
        {"A\nB\nC", "A", "B\nC"},
    };
    CSTKDockingPane* pane = host.pane(13, "", stkDockLeft);
    for (const Case& c : cases) {
        pane->SetTitle(c.title);
        EXPECT_STREQ(pane->GetTitle().GetString(), c.full) << c.title;
        EXPECT_STREQ(pane->GetShortTitle().GetString(), c.shortTitle) << c.title;
    }

    struct ColourCase {
        int id;
        COLORREF tab;
        COLORREF expect;
    };
    // A tab colour of -1 means an automatic one chosen by the pane id. The rows agree with the id
    // modulo 8: 13 gives 5 and 8 gives 0. An explicit colour is returned as it is.
    const ColourCase colours[] = {
        {13, static_cast<COLORREF>(-1), STK_TABCOLOR_AUTOMATIC + 5},
        {8, static_cast<COLORREF>(-1), STK_TABCOLOR_AUTOMATIC + 0},
        {13, RGB(1, 2, 3), RGB(1, 2, 3)},
    };
    for (const ColourCase& c : colours) {
        pane->m_nID = c.id;
        pane->SetTabColor(c.tab);
        EXPECT_EQ(pane->GetItemColor(), c.expect) << c.id;
    }

    // An icon id of -1 is looked up under the pane id.
    pane->m_nID = 13;
    auto* images = new CSTKImageManager;
    // A 16 by 16 mask with one bit per pixel takes 2 bytes a row, 32 in all; the colour data has 4
    // bytes per pixel.
    const std::vector<BYTE> mask(32, 0);
    const std::vector<BYTE> colour(16 * 16 * 4, 0x80);
    HICON icon = CreateIcon(nullptr, 16, 16, 1, 32, mask.data(), colour.data());
    ASSERT_TRUE(images->SetIcon(icon, 13, SIZE{16, 16}));
    host.manager.SetImageManager(images);
    EXPECT_NE(pane->GetIcon(16), nullptr);
    // An explicit icon id is used alone: nothing is stored under 14, and the lookup does not fall
    // back to the icon under pane id 13.
    pane->SetIconID(14);
    EXPECT_EQ(pane->GetIcon(16), nullptr);
    DestroyIcon(icon);
}

// The clone goes into a second layout and is entered in the map under its original, so that a
// caller can find the copy from the old pointer. Tab colour, help id and window start afresh in
// the copy.
TEST(DockingPaneModel, CloneKeepsTheSettingsButNotColourHelpOrWindow) {
    DockHost host;
    CSTKDockingPane* pane = host.pane(7, "Props\nP", stkDockLeft);
    pane->SetTabColor(RGB(9, 9, 9));
    pane->SetHelpID(44);
    pane->SetOptions(stkPaneNoCloseable | stkPaneHasMenuButton);
    pane->SetMinTrackSize(POINT{30, 40});
    pane->SetEnabled(stkPaneEnableClient);
    CSTKDockingPaneLayout* other = host.manager.CreateLayout();
    CSTKDockingPaneMap map;
    auto* copy = static_cast<CSTKDockingPane*>(pane->Clone(other, &map, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(STKDockingMapLookup(&map, pane), copy);
    EXPECT_EQ(copy->GetTabColor(), static_cast<COLORREF>(-1));
    EXPECT_EQ(copy->GetHelpID(), 0);
    EXPECT_EQ(copy->GetID(), 7);
    EXPECT_STREQ(copy->GetRawTitle().GetString(), "Props\nP");
    EXPECT_EQ(copy->GetOwnOptions(), stkPaneNoCloseable | stkPaneHasMenuButton);
    EXPECT_EQ(copy->GetMinTrackSize().y, 40);
    EXPECT_EQ(copy->GetEnabled(), stkPaneEnableClient);
    EXPECT_EQ(copy->GetHwnd(), nullptr);
    EXPECT_EQ(copy->GetLayout(), other);
    // The test made this layout itself, so it releases it here, after the last use of the copy
    // that refers to it.
    other->InternalRelease();
}

// A hidden container of the wanted type is not reported. The group of B is hidden once B is
// closed, leaving the group of A as the one result.
TEST(DockingPaneModel, FindPaneSkipsHiddenContainersOfTheSearchedType) {
    DockHost host;
    CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
    CSTKDockingPane* b = host.pane(2, "B", stkDockLeft);
    auto* groupB = b->GetContainer();
    // B's group loses its pane: an empty group is hidden.
    host.manager.ClosePane(b);
    CSTKDockingPaneList groups;
    host.manager.GetTopPane()->FindPane(stkDockingPaneTypeTabbedContainer, &groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], a->GetContainer());
    EXPECT_NE(groups[0], groupB);
    // A hidden splitter is searched through when another type is wanted.
    auto* inner = static_cast<CSTKDockingPaneSplitterContainer*>(
        host.manager.OnCreatePane(stkDockingPaneTypeSplitterContainer, host.manager.GetCurrentLayout()));
    // Built by hand and never put into the manager's tree. The splitter counts as hidden because
    // the one group in it is empty.
    auto* emptyGroup = host.manager.OnCreatePane(stkDockingPaneTypeTabbedContainer, host.manager.GetCurrentLayout());
    inner->InsertPane(emptyGroup, nullptr, TRUE);
    EXPECT_TRUE(inner->IsHidden());
    CSTKDockingPaneList splitters;
    inner->FindPane(stkDockingPaneTypeSplitterContainer, &splitters);
    EXPECT_TRUE(splitters.empty());
    CSTKDockingPaneList all;
    inner->FindPane(stkDockingPaneTypeTabbedContainer, &all);
    EXPECT_TRUE(all.empty());  // the group below is hidden itself
}

// Follows one window through its pane's life: moved into the group, hidden when another pane is
// selected, parked under the manager when closed and given back to the site when detached.
TEST(DockingPaneModel, AttachedWindowFollowsThePane) {
    DockHost host;
    CSTKDockingPane* pane = host.pane(1, "A", stkDockLeft);
    HWND child = CreateWindowEx(0, "DockTestSite", "view", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, host.site.m_hWnd,
                                nullptr, nullptr, nullptr);
    host.layout();
    pane->Attach(child);
    host.layout();
    EXPECT_EQ(GetParent(child), pane->GetContainer()->GetPaneHwnd());
    EXPECT_TRUE(IsWindowVisible(child));
    // The focus inside the group makes its caption active.
    SetFocus(child);
    host.manager.UpdateFocus();
    EXPECT_TRUE(static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer())->IsActive());
    SetFocus(host.site.m_hWnd);
    host.manager.UpdateFocus();
    EXPECT_FALSE(static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer())->IsActive());
    // A second pane in the group takes the selection: only its window shows,
    // even one attached after the selection changed.
    CSTKDockingPane* second = host.pane(2, "B", stkDockRight);
    host.manager.AttachPane(second, pane);
    host.layout();
    EXPECT_FALSE(IsWindowVisible(child));
    HWND late = CreateWindowEx(0, "DockTestSite", "late", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, host.site.m_hWnd,
                               nullptr, nullptr, nullptr);
    host.manager.ShowPane(pane, FALSE);
    // The window was created visible, but its pane is not the selected one at this moment, so
    // attaching must hide it at once, before any layout.
    second->Attach(late);
    EXPECT_FALSE(IsWindowVisible(late));
    host.layout();
    EXPECT_TRUE(IsWindowVisible(child));
    host.manager.ShowPane(second, FALSE);
    host.layout();
    EXPECT_TRUE(IsWindowVisible(late));
    EXPECT_FALSE(IsWindowVisible(child));
    // Selects the first pane again so that its window is showing, otherwise the hidden check after
    // the close would prove nothing.
    host.manager.ShowPane(pane, FALSE);
    host.layout();
    // Closed: hidden under the manager's own window.
    host.manager.ClosePane(pane);
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_EQ(GetParent(child), host.manager.m_hWnd);
    // Detached: handed back to the site.
    pane->Detach();
    EXPECT_EQ(GetParent(child), host.site.m_hWnd);
    EXPECT_EQ(pane->GetHwnd(), nullptr);
}

// The answer to the window request is a number that is no window handle. It must not be attached,
// and the pane stays open without a window.
TEST(DockingPaneModel, SiteAnsweringGarbageToTheWindowRequestAttachesNothing) {
    DockHost host;
    host.site.notify = [](WPARAM code, LPARAM) -> LRESULT { return code == STK_DPN_SHOWWINDOW ? 0x5A5A5A5A : 0; };
    CSTKDockingPane* pane = host.pane(1, "A", stkDockLeft);
    host.layout();
    host.manager.ShowPane(pane);
    host.layout();
    EXPECT_EQ(pane->GetHwnd(), nullptr);
    EXPECT_FALSE(pane->IsClosed());
}

}  // namespace

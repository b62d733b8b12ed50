// The tab client's group mode on the headless screen: group commands routed
// through the frame, tab drags between groups and to a group's edges, the
// splitter weights and saving the groups.
#include "platform/comctl/imagedrag/ImageListDrag.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/dockingpane/mditabs/TabClientWnd.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace win;
using namespace VNT;
using testing_support::TempFolder;

// A client that records the drop menu instead of opening it.
class MdiGroupTestClient : public CSTKTabClientWnd {
public:
    // Replacing the menu keeps a drag from stopping at a popup that nobody answers; the count
    // tells the drop test whether it would have opened.
    void ShowDropMenu(POINT pt) override {
        ++menus;
        menuAt = pt;
    }
    int menus = 0;
    POINT menuAt{};
};

// Lies in the range that starts at WM_APP, so it cannot collide with a system message.
constexpr UINT kMdiGroupLookAtDrag = 0x8000 + 7;  // a posted look at the drag picture

// Adds to the plain frame a way to look at the drag picture in the middle of a drag, which a test
// blocked inside the press message could not do itself, and command bars on request.
class MdiGroupFrame : public CSTKMDIFrameWnd {
public:
    // What a look during a drag saw: -1 no picture, else its width.
    int dragPicture = -2;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kMdiGroupLookAtDrag) {
            POINT at{};
            POINT hot{};
            // The returned list belongs to the drag in progress, so it is only measured here and
            // never destroyed.
            HIMAGELIST list = ImageList_GetDragImage(&at, &hot);
            int cx = 0;
            int cy = 0;
            // All three must hold: a drag list, a window showing it and a readable size. Otherwise
            // the result is -1, while the initial -2 remains if the message never came, so a
            // missed look cannot pass for a missing picture.
            dragPicture = list && dragImageWindow() && ImageList_GetIconSize(list, &cx, &cy) ? cx : -1;
            return 0;
        }
        return CSTKMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
    // Creates the bars on first use only, so the tests that do not ask for them run on a frame
    // without any.
    CSTKCommandBars* bars() {
        if (!m_pCommandBars) {
            m_pCommandBars = new CSTKCommandBars;
            m_pCommandBars->SetSite(this);
        }
        return m_pCommandBars;
    }
};

// Stands in for a menu item: the update goes through the frame's normal command routing and the
// answer is kept in a field. It starts as FALSE, so a command that nothing answers reads as
// disabled.
class MdiGroupTestCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        enabled = on;
    }
    BOOL enabled = FALSE;
};

struct MdiGroupHost {
    // Attaches in group mode, the TRUE passed to Attach, and then creates the children in one go,
    // with a single layout and idle pass at the end. Titles count from 1 and the list from 0, so
    // children[2] is Doc3. The last one created is the active document.
    explicit MdiGroupHost(int documents) {
        frame->Create(nullptr, "Frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480});
        attached = client.Attach(frame, TRUE);
        for (int i = 1; i <= documents; ++i) {
            auto* child = new CMDIChildWnd;  // deleted with its window
            const std::string title = "Doc" + std::to_string(i);
            child->Create(nullptr, title.c_str(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                          frame);
            children.push_back(child);
        }
        frame->RecalcLayout();
        idle();
    }
    // The client detaches while the frame window still exists. The frame pointer is used without a
    // null check, so a test must not destroy the frame itself.
    ~MdiGroupHost() {
        client.Detach();
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }
    MdiGroupHost(const MdiGroupHost&) = delete;
    MdiGroupHost& operator=(const MdiGroupHost&) = delete;

    // Posted messages first, then the idle update, then whatever that update posted. The client
    // must be attached, as its handle is not checked here.
    void idle() {
        uitest::Screen::pump();
        SendMessage(client.GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
        uitest::Screen::pump();
    }
    void command(UINT id) {
        // Sent to the frame and not to the client, so the test also covers the way a command takes
        // from the frame to the tab client.
        SendMessage(frame->GetSafeHwnd(), WM_COMMAND, id, 0);
        idle();
    }
    BOOL enabled(UINT id) {
        MdiGroupTestCmdUI ui;
        ui.m_nID = id;
        // TRUE asks for the command to be disabled when no handler is found, which makes "not
        // handled" and "not allowed" read the same.
        ui.DoUpdate(frame, TRUE);
        return ui.enabled;
    }
    // "Doc1 *Doc2 | Doc3": groups in order, the selected tab starred.
    std::string groups() const {
        // The bar is added without a space after it, because each caption brings its own leading
        // space once the text is not empty. Two groups of Doc1, Doc2 and Doc3 thus give "Doc1
        // *Doc2 | *Doc3".
        std::string text;
        for (int g = 0; g < client.GetWorkspaceCount(); ++g) {
            if (g > 0)
                text += " |";
            CSTKTabClientWnd::CWorkspace* group = client.GetWorkspace(g);
            for (int i = 0; i < group->GetItemCount(); ++i)
                text += std::string(text.empty() ? "" : " ") + (group->GetItem(i)->IsSelected() ? "*" : "") +
                        group->GetItem(i)->GetCaption().GetString();
        }
        return text;
    }
    // The size along the direction in which the groups are split: height when they are stacked,
    // width when they stand side by side. This is the size a splitter changes.
    int extent(int group) const {
        const RECT& rc = client.GetWorkspace(group)->GetControlRect();
        return client.IsHorizontalGroups() ? rc.bottom - rc.top : rc.right - rc.left;
    }
    // Presses a tab, moves through the points and releases at the last one
    // (the frame looks at the drag picture after the moves).
    void drag(CSTKTabManagerItem* item, const std::vector<POINT>& points) {
        const RECT& rc = item->GetRect();
        // Worked out before any message goes out, since the drag itself can move the tab or its
        // group.
        const LPARAM down = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        const HWND hwnd = client.GetSafeHwnd();
        // The whole gesture is queued first and the press is sent last, so that the tracking begun
        // by the press finds its moves and its release waiting. The list of points must not be
        // empty, as the release uses its last entry.
        for (const POINT& pt : points)
            PostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        // Goes to the frame, but through the same thread's queue, so it is handled after the last
        // move and before the release, while the picture is still up.
        PostMessage(frame->GetSafeHwnd(), kMdiGroupLookAtDrag, 0, 0);
        PostMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(points.back().x, points.back().y));
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, down);
        idle();
    }

    // Must stay the first member: the frame and client are made after it, and the client is
    // destroyed before it.
    uitest::Screen screen;
    MdiGroupFrame* frame = new MdiGroupFrame;  // deleted with its window
    MdiGroupTestClient client;
    BOOL attached = FALSE;
    std::vector<CMDIChildWnd*> children;
};

TEST(MdiTabGroups, NewVerticalGroupSplitsTheExtentAndSelectsTheMovedDocument) {
    MdiGroupHost host(2);
    ASSERT_TRUE(host.attached);
    ASSERT_EQ(host.groups(), "Doc1 *Doc2");
    RECT whole{};
    GetClientRect(host.client.GetSafeHwnd(), &whole);
    // Two tabs in one group allow a split, but there is no next group to move to yet.
    EXPECT_TRUE(host.enabled(STK_ID_TABGROUP_NEWVERTICAL));
    EXPECT_FALSE(host.enabled(STK_ID_TABGROUP_NEXT));

    host.command(STK_ID_TABGROUP_NEWVERTICAL);
    EXPECT_EQ(host.groups(), "*Doc1 | *Doc2");
    EXPECT_FALSE(host.client.IsHorizontalGroups());
    // The 5 is the room the splitter takes between the groups. With a client 640 wide this is (640
    // - 5) / 2 = 317, and the tolerance of 1 absorbs the odd pixel.
    const int half = (whole.right - whole.left - 5) / 2;
    EXPECT_NEAR(host.extent(0), half, 1);
    EXPECT_NEAR(host.extent(1), half, 1);
    EXPECT_EQ(host.client.MDIGetActive(), host.children[1]);
    // The children sit in their groups' client areas.
    RECT child{};
    GetWindowRect(host.children[1]->GetSafeHwnd(), &child);
    MapWindowPoints(nullptr, host.client.GetSafeHwnd(), reinterpret_cast<POINT*>(&child), 2);
    // The window rectangle is first mapped into the client's coordinates, the ones that the group
    // rectangles use.
    EXPECT_GE(child.left, host.client.GetWorkspace(1)->GetControlRect().left);
}

// Which commands apply, per layout, for the active document.
TEST(MdiTabGroups, CommandStatesFollowTheLayoutAndTheActiveGroup) {
    struct Case {
        const char* name;
        int documents;
        void (*act)(MdiGroupHost&);
        const char* layout;
        bool previous, next, horizontal, vertical;
    };
    // The rows show the rules: a new group needs at least two tabs in the active group; once there
    // are several groups, only the same direction is offered again; previous and next need a group
    // on that side. In the third row the active group has three tabs and is the upper of two, so
    // next and horizontal are on, the others off.
    const Case cases[] = {
        {"one group, one tab", 1, [](MdiGroupHost&) {}, "*Doc1", false, false, false, false},
        {"one group, three tabs", 3, [](MdiGroupHost&) {}, "Doc1 Doc2 *Doc3", false, false, true, true},
        {"stacked, the active group has three tabs", 4,
         [](MdiGroupHost& h) {
             // The command moves the active Doc4 into a new group. Activating Doc3 afterwards
             // makes the first group, with its three tabs, the one the commands are judged by.
             h.command(STK_ID_TABGROUP_NEWHORIZONTAL);
             h.frame->MDIActivate(h.children[2]);
             h.idle();
         },
         "Doc1 Doc2 *Doc3 | *Doc4", false, true, true, false},
        {"stacked, the active document alone in the second group", 3,
         [](MdiGroupHost& h) { h.command(STK_ID_TABGROUP_NEWHORIZONTAL); }, "Doc1 *Doc2 | *Doc3", true, false, false,
         false},
        {"side by side, the active group has two tabs", 3,
         [](MdiGroupHost& h) {
             h.command(STK_ID_TABGROUP_NEWVERTICAL);
             h.frame->MDIActivate(h.children[0]);
             h.idle();
         },
         "*Doc1 Doc2 | *Doc3", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MdiGroupHost host(c.documents);
        c.act(host);
        EXPECT_EQ(host.groups(), c.layout);
        // The comparison turns the BOOL into a real bool, to match the type of the expected value.
        EXPECT_EQ(host.enabled(STK_ID_TABGROUP_PREVIOUS) != FALSE, c.previous);
        EXPECT_EQ(host.enabled(STK_ID_TABGROUP_NEXT) != FALSE, c.next);
        EXPECT_EQ(host.enabled(STK_ID_TABGROUP_NEWHORIZONTAL) != FALSE, c.horizontal);
        EXPECT_EQ(host.enabled(STK_ID_TABGROUP_NEWVERTICAL) != FALSE, c.vertical);
    }
}

// A sent WM_COMMAND does not pass through the enabled state of any menu, so the tab client has to
// check for itself whether the command applies.
TEST(MdiTabGroups, DisabledCommandsDoNothingEvenWhenSent) {
    MdiGroupHost host(1);
    host.command(STK_ID_TABGROUP_NEWVERTICAL);
    host.command(STK_ID_TABGROUP_NEXT);
    EXPECT_EQ(host.groups(), "*Doc1");
    EXPECT_EQ(host.client.GetWorkspaceCount(), 1);
}

TEST(MdiTabGroups, MovingTheLastTabOutGivesItsRoomToThePreviousGroup) {
    MdiGroupHost host(3);
    host.command(STK_ID_TABGROUP_NEWHORIZONTAL);
    ASSERT_EQ(host.client.GetWorkspaceCount(), 2);
    const double first = host.client.GetWorkspace(0)->m_dWeight;
    const double second = host.client.GetWorkspace(1)->m_dWeight;
    // Doc3 is alone in the second group, so moving it back empties that group and the group must
    // disappear.
    host.command(STK_ID_TABGROUP_PREVIOUS);
    ASSERT_EQ(host.client.GetWorkspaceCount(), 1);
    // The room of the removed splitter is passed on as well: weights of 100 and 100 would become
    // 205, not 200. Otherwise the sum would shrink by a bar with each merge.
    EXPECT_DOUBLE_EQ(host.client.GetWorkspace(0)->m_dWeight, first + second + 5);
    EXPECT_EQ(host.groups(), "Doc1 Doc2 *Doc3");
}

// Where a tab dragged out of its header would go, by the distance from
// its group's bottom edge (one group, tabs on top, so no header nearby).
TEST(MdiTabGroups, DropNearTheBottomEdgeOpensAGroupBelow) {
    struct Case {
        int fromBottom;
        int kind;
        const char* after;
    };
    // The edge zone covers the distances from 1 to 29. At 30 the drop menu takes over, and 0 is
    // already outside, because the bottom of a RECT is exclusive; nothing moves there.
    const Case cases[] = {
        {29, stkMdiDropBelow, "Doc1 *Doc2 | *Doc3"},
        {1, stkMdiDropBelow, "Doc1 *Doc2 | *Doc3"},
        {30, stkMdiDropMenu, "Doc1 Doc2 *Doc3"},
        {0, stkMdiDropNone, "Doc1 Doc2 *Doc3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromBottom);
        MdiGroupHost host(3);
        CSTKTabClientWnd::CWorkspace* group = host.client.GetWorkspace(0);
        const RECT control = group->GetControlRect();
        const POINT at{(control.left + control.right) / 3, control.bottom - c.fromBottom};
        CSTKTabManagerItem* item = group->GetItem(2);

        // Asked directly, outside a drag, so that the kind, cursor and feedback rectangle can be
        // read before the same drop is carried out with the mouse below.
        host.client.TrackDrop(at, item);
        EXPECT_EQ(host.client.GetDropKind(), c.kind);
        // The menu case shares its cursor with the accepted drops; only a place that takes no drop
        // gets the other one.
        const HCURSOR expected = CSTKResourceManager::Instance().LoadCursor(c.kind == stkMdiDropNone ? 9109 : 9108);
        // Without this, two null cursors would compare as equal and the check would prove nothing.
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(GetCursor(), expected);
        if (c.kind == stkMdiDropBelow) {
            // The feedback covers the lower half of the group, the part the new group would take.
            const RECT& feedback = host.client.GetDropRect();
            EXPECT_EQ(feedback.top, (control.top + control.bottom) / 2);
            EXPECT_EQ(feedback.bottom, control.bottom);
        }

        // Stops 60 pixels above the target first, so the pointer has left the header and is
        // dragging before it reaches the edge.
        host.drag(item, {POINT{at.x, at.y - 60}, at});
        EXPECT_EQ(host.groups(), c.after);
        EXPECT_EQ(host.client.menus, c.kind == stkMdiDropMenu ? 1 : 0);
    }
}

TEST(MdiTabGroups, DropOnAnotherGroupsHeaderMovesTheTabThere) {
    MdiGroupHost host(3);
    host.command(STK_ID_TABGROUP_NEWVERTICAL);
    ASSERT_EQ(host.groups(), "Doc1 *Doc2 | *Doc3");
    CSTKTabClientWnd::CWorkspace* left = host.client.GetWorkspace(0);
    const RECT header = host.client.GetWorkspace(1)->GetHeaderRect();
    // Near the right end of the header, beyond the tab already there, so Doc1 is expected behind
    // Doc3.
    const POINT into{header.right - 10, (header.top + header.bottom) / 2};
    // A copy, because the item's own rectangle changes when it lands in the other group, and the
    // picture must match the width it had when the drag began.
    const RECT tab = left->GetItem(0)->GetRect();
    host.drag(left->GetItem(0), {POINT{into.x - 40, into.y + 40}, into});
    EXPECT_EQ(host.groups(), "*Doc2 | Doc3 *Doc1");
    EXPECT_EQ(host.frame->dragPicture, tab.right - tab.left) << "the tab's picture follows the pointer";
    EXPECT_EQ(dragImageWindow(), nullptr) << "and goes with the drag";
    // The dragged document becomes the active one although Doc2 was selected in its old group.
    EXPECT_EQ(host.client.MDIGetActive(), host.children[0]);
}

TEST(MdiTabGroups, SplitterWeightsFollowTheBarAndMirrorInRightToLeft) {
    MdiGroupHost host(2);
    host.command(STK_ID_TABGROUP_NEWVERTICAL);
    CSTKTabClientWnd::CWorkspace* first = host.client.GetWorkspace(0);
    CSTKTabClientWnd::CWorkspace* second = host.client.GetWorkspace(1);
    // Both rectangles are made up and passed in, so the result depends only on them, the weights
    // and the window's direction, not on the real layout.
    const RECT bounds{0, 0, 300, 100};
    const RECT splitter{100, 0, 105, 100};
    struct Case {
        bool rtl;
        double first, second;
    };
    // Sum 200 + 5: a bar at a third gives the first group a third of it;
    // mirrored, two thirds less the bar.
    const Case cases[] = {{false, 205.0 / 3, 205.0 * 2 / 3 - 5}, {true, 205.0 * 2 / 3 - 5, 205.0 / 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtl);
        const HWND hwnd = host.client.GetSafeHwnd();
        const LONG_PTR ex = GetWindowLongPtr(hwnd, GWL_EXSTYLE);
        SetWindowLongPtr(hwnd, GWL_EXSTYLE, c.rtl ? (ex | 0x00400000) : (ex & ~static_cast<LONG_PTR>(0x00400000)));
        // SplitWeights overwrites both weights, so each case starts again from 100 and 100.
        // Together with the bar that makes 205: a third is 68.33 for the first group, leaving 205
        // - 68.33 - 5 = 131.67 for the second, and mirrored the two change places.
        first->m_dWeight = 100.0;
        second->m_dWeight = 100.0;
        host.client.SplitWeights(splitter, bounds, first, second);
        EXPECT_NEAR(first->m_dWeight, c.first, 1e-9);
        EXPECT_NEAR(second->m_dWeight, c.second, 1e-9);
        // Puts the original style back, so the next case and the teardown start from an unchanged
        // window.
        SetWindowLongPtr(hwnd, GWL_EXSTYLE, ex);
    }
}

// Saved groups read back: by caption, with the bad-input rules.
TEST(MdiTabGroups, SavedGroupsComeBackAndBadInputIsRefusedOrRepaired) {
    TempFolder folder;
    const std::string path = folder.path + "/groups.xml";
    {
        // The inner scope closes the saving host before any other opens, so what is loaded later
        // can come only from the file.
        MdiGroupHost source(3);
        source.command(STK_ID_TABGROUP_NEWVERTICAL);
        ASSERT_EQ(source.groups(), "Doc1 *Doc2 | *Doc3");
        // FALSE makes this node a writer; the loader below passes TRUE to read.
        CSTKPropExchangeXMLNode out(FALSE, nullptr, "Groups");
        ASSERT_TRUE(source.client.DoPropExchange(&out));
        ASSERT_EQ(out.SaveToFile(path.c_str(), FALSE), S_OK);
    }
    std::string saved;
    {
        std::ifstream in(path);
        saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Loads the given text into a host and returns the client's own verdict. Reading the file is
    // checked separately, so a FALSE means that the client refused well-formed content.
    auto load = [&](MdiGroupHost& host, const std::string& xml) {
        {
            // The surrounding scope closes the stream and so flushes the text before the file is
            // opened for reading.
            std::ofstream file(folder.path + "/in.xml", std::ios::trunc);
            file << xml;
        }
        CSTKPropExchangeXMLNode in(TRUE, nullptr, "Groups");
        EXPECT_TRUE(in.LoadFromFile((folder.path + "/in.xml").c_str()));
        const BOOL result = host.client.DoPropExchange(&in);
        host.idle();
        return result;
    };
    {
        MdiGroupHost host(3);
        EXPECT_TRUE(load(host, saved));
        // Membership and order return, but Doc1 is selected in the first group although Doc2 was
        // when saving: the selection inside a group is not expected to survive.
        EXPECT_EQ(host.groups(), "*Doc1 Doc2 | *Doc3");
        EXPECT_EQ(host.client.GetWorkspaceCount(), 2);
        EXPECT_FALSE(host.client.IsHorizontalGroups());
    }
    {
        // A saved caption with no open child is skipped.
        MdiGroupHost host(2);
        EXPECT_TRUE(load(host, saved));
        // Only Doc3 was in the second saved group and this host has no Doc3, so no empty group may
        // be left behind.
        EXPECT_EQ(host.client.GetWorkspaceCount(), 1);
    }
    {
        // One weight is negative and the other huge. Both are expected to be replaced by the same
        // value, so neither group is squeezed out by the other.
        const std::string xml = "<Groups CompactMode=\"1\" Horizontal=\"0\">"
                                "<Group Weight=\"-4\"><Tab Caption=\"Doc1\"/></Group>"
                                "<Group Weight=\"1e9\"><Tab Caption=\"Doc2\"/></Group></Groups>";
        MdiGroupHost host(2);
        EXPECT_TRUE(load(host, xml));
        ASSERT_EQ(host.client.GetWorkspaceCount(), 2);
        EXPECT_DOUBLE_EQ(host.client.GetWorkspace(0)->m_dWeight, host.client.GetWorkspace(1)->m_dWeight);
    }
    {
        std::string xml = "<Groups CompactMode=\"1\">";
        for (int i = 0; i < 65; ++i)
            xml += "<Group Weight=\"10\"><Tab Caption=\"Doc1\"/></Group>";
        xml += "</Groups>";
        MdiGroupHost host(3);
        // Gives the host a layout of its own, so the last check can show that the refused load of
        // 65 groups left it untouched and did not stop halfway.
        host.command(STK_ID_TABGROUP_NEWHORIZONTAL);
        EXPECT_FALSE(load(host, xml));
        EXPECT_EQ(host.groups(), "Doc1 *Doc2 | *Doc3");
    }
}

// The menu placeholder for the group commands lists what the tab client
// allows for the active document, in its fixed order.
TEST(MdiTabGroups, WorkspaceActionsListTheCommandsTheTabClientAllows) {
    struct Case {
        const char* name;
        int documents;
        std::vector<UINT> commands;
        std::vector<int> listed;
    };
    // Matches the command states tested above: one group of three allows the two new-group
    // commands, and a document alone in the last group can only go back to the previous one.
    const Case cases[] = {
        {"one tab", 1, {}, {}},
        {"one group of three", 3, {}, {9157, 9158}},
        {"alone below", 3, {STK_ID_TABGROUP_NEWHORIZONTAL}, {9155}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MdiGroupHost host(c.documents);
        CSTKCommandBars* bars = host.frame->bars();
        for (UINT id : c.commands)
            host.command(id);
        CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(bars);
        CSTKControls* controls = popup->GetControls();
        CSTKControl* actions =
            controls->SetupControl(new CSTKControlWorkspaceActions, kIdWorkspaceActions, CString(), -1, FALSE);
        // The placeholder fills in its commands during the size calculation, so this call stands
        // in for opening the popup.
        actions->OnCalcDynamicSize(0);
        std::vector<int> listed;
        // The generated commands are inserted directly behind the placeholder, so everything after
        // its index belongs to the list.
        for (int i = actions->GetIndex() + 1; i < controls->GetCount(); ++i)
            listed.push_back(controls->GetAt(i)->GetID());
        EXPECT_EQ(listed, c.listed);
        EXPECT_FALSE(actions->IsVisible()) << "the placeholder hides while a tab client answers";
        if (!listed.empty())
            EXPECT_STRNE(controls->GetAt(actions->GetIndex() + 1)->GetCaption().GetString(), "");
        // Gives up the popup through its reference count; the controls it holds must not be used
        // after this.
        popup->InternalRelease();
    }
}

// A tab of the second group answers the client's tooltip question with
// its caption; nothing answers while the tooltips are off.
TEST(MdiTabGroups, ToolHitTestFindsTheTabOfAnyGroup) {
    MdiGroupHost host(3);
    host.command(STK_ID_TABGROUP_NEWVERTICAL);
    ASSERT_EQ(host.client.GetWorkspaceCount(), 2);
    // Taken from the second group, so a search that stops at the first group would fail.
    const RECT& rc = host.client.GetWorkspace(1)->GetItem(0)->GetRect();
    const CPoint centre((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    struct Case {
        int behaviour;
        bool answers;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.behaviour);
        host.client.EnableToolTips(c.behaviour);
        STKToolInfo info;
        // The size field must be filled in before the call, since it tells the receiver how large
        // the structure is.
        info.cbSize = sizeof info;
        const INT_PTR hit = host.client.OnToolHitTest(centre, &info);
        // An answer needs both a hit and a text; either one alone does not count.
        EXPECT_EQ(hit >= 0 && info.lpszText != nullptr, c.answers);
        if (info.lpszText) {
            EXPECT_STREQ(info.lpszText, "Doc3");
            // The text is allocated for the caller, who frees it with free to match.
            std::free(info.lpszText);
        }
    }
}

// A splitter dragged 20 pixels down moves only the two groups beside it,
// whether the groups follow the mouse or an outline shows the way.
TEST(MdiTabGroups, SplitterDragChangesOnlyItsNeighbours) {
    for (BOOL rubberBand : {FALSE, TRUE}) {
        SCOPED_TRACE(rubberBand);
        MdiGroupHost host(4);
        // Doc4 moves out first; then Doc3 is activated and moved out in turn. The new group is
        // placed right after the active one, which puts Doc3 between the other two.
        host.command(STK_ID_TABGROUP_NEWHORIZONTAL);
        host.frame->MDIActivate(host.children[2]);
        host.idle();
        host.command(STK_ID_TABGROUP_NEWHORIZONTAL);
        ASSERT_EQ(host.groups(), "Doc1 *Doc2 | *Doc3 | *Doc4");
        host.client.m_bRubberBandSplitter = rubberBand;
        const int before[] = {host.extent(0), host.extent(1), host.extent(2)};
        // Copied, as the splitter moves during the drag while the points below must stay relative
        // to where it was pressed.
        const RECT bar = host.client.GetWorkspace(0)->m_rcSplitter;
        const int x = (bar.left + bar.right) / 2;
        const int y = (bar.top + bar.bottom) / 2;
        const HWND hwnd = host.client.GetSafeHwnd();
        // Moves and release are queued before the press is sent, as in drag(). The offsets of 10
        // and 20 are both measured from the press, so the splitter ends 20 pixels lower, not 30.
        PostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + 10));
        PostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + 20));
        PostMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y + 20));
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        host.idle();
        EXPECT_NEAR(host.extent(0), before[0] + 20, 1);
        EXPECT_NEAR(host.extent(1), before[1] - 20, 1);
        // Compared exactly, unlike the two neighbours: the third group does not touch this
        // splitter and may not shift even by a rounded pixel.
        EXPECT_EQ(host.extent(2), before[2]);
    }
}

// In group mode a new child has no frame of its own and fills its group's
// client area; hiding the tabs is not offered.
TEST(MdiTabGroups, ChildrenLoseTheirFrameAndFillTheirGroup) {
    MdiGroupHost host(2);
    const HWND child = host.children[1]->GetSafeHwnd();
    // The child was created with WS_OVERLAPPEDWINDOW, which includes the caption and the sizing
    // border, so zero here shows that the tab client removed them.
    EXPECT_EQ(GetWindowLongPtr(child, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
    EXPECT_EQ(GetWindowLongPtr(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    RECT rc{};
    GetWindowRect(child, &rc);
    // The group's client area is given in the tab client's coordinates, so the child's screen
    // rectangle is mapped there before the four sides are compared.
    MapWindowPoints(nullptr, host.client.GetSafeHwnd(), reinterpret_cast<POINT*>(&rc), 2);
    const RECT& area = host.client.GetWorkspace(0)->GetClientRect();
    EXPECT_EQ(std::vector<LONG>({rc.left, rc.top, rc.right, rc.bottom}),
              std::vector<LONG>({area.left, area.top, area.right, area.bottom}));
    // In group mode the request to hide is ignored and the tabs still count as shown; only a
    // client attached without groups gives up its strip this way.
    host.client.ShowWorkspace(FALSE);
    EXPECT_TRUE(host.client.IsWorkspaceShown());
}

}  // namespace

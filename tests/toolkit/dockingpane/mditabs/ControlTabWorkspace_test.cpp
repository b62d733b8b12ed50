// The tab workspace control on a tool bar of a toolkit MDI frame: bound to
// the frame's tab client it holds the tabs; unbound it is a plain button.
#include "platform/mfc/base/RuntimeClassModule.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/dockingpane/mditabs/ControlTabWorkspace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace win;
using namespace VNT;

// Hands out its command bars through bars(), which builds them on the first call and makes this
// frame their site.
class WorkspaceControlFrame : public CSTKMDIFrameWnd {
public:
    CSTKCommandBars* bars() {
        // Later calls return the same object, so the host's EnableDocking and AddToolBar act on
        // one set of bars.
        if (!m_pCommandBars) {
            m_pCommandBars = new CSTKCommandBars;
            m_pCommandBars->SetSite(this);
        }
        return m_pCommandBars;
    }
};

// Builds the scene each test starts from: a visible 640 by 480 frame, a bar docked at the bottom,
// an attached tab client and two child windows. The constructor ends with an idle pass, so a test
// begins with the client already synced.
struct WorkspaceControlHost {
    WorkspaceControlHost() {
        frame->Create(nullptr, "Frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480});
        frame->bars()->EnableDocking();
        bar = frame->bars()->AddToolBar("Tabs", 60);
        bar->SetPosition(stkBarBottom);
        client.Attach(frame);
        for (const char* title : {"Doc1", "Doc2"}) {
            auto* child = new CMDIChildWnd;  // deleted with its window
            child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, frame);
        }
        idle();
    }
    // The client lets go of the frame while the frame window still exists; destroying the window
    // then deletes the frame object. Detach may run here a second time, as one test has already
    // called it.
    ~WorkspaceControlHost() {
        client.Detach();
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }
    // A copy would hold the same frame pointer and destroy that window twice.
    WorkspaceControlHost(const WorkspaceControlHost&) = delete;
    WorkspaceControlHost& operator=(const WorkspaceControlHost&) = delete;

    // Binding or removing a control shows up in the tabs only after this pass. The first pump
    // handles messages already queued, SendMessage returns once the client has handled the update,
    // and the second pump handles whatever that update posted.
    void idle() {
        uitest::Screen::pump();
        SendMessage(client.GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
        uitest::Screen::pump();
    }

    // Declared first, so it is constructed before the frame and destroyed after the other members.
    uitest::Screen screen;
    WorkspaceControlFrame* frame = new WorkspaceControlFrame;  // deleted with its window
    CSTKToolBar* bar = nullptr;
    CSTKTabClientWnd client;
};

TEST(MdiTabWorkspaceControl, BoundOnABottomBarItHoldsTheTabsAndRemovingItLeavesNoGroupUntilTheNextSync) {
    WorkspaceControlHost host;
    ASSERT_EQ(host.bar->GetPosition(), stkBarBottom);
    auto* control = new CSTKControlTabWorkspace;
    host.bar->GetControls()->Add(control);
    control->BindTabClient(&host.client);
    // The count goes from 1 to 0 at once, and back to 1 only in the idle pass below, when the
    // control becomes the group.
    EXPECT_EQ(host.client.GetWorkspaceCount(), 0) << "binding drops the former strip";
    host.idle();
    ASSERT_EQ(host.client.GetWorkspaceCount(), 1);
    EXPECT_EQ(host.client.GetWorkspace(0), static_cast<CSTKTabClientWnd::CWorkspace*>(control));
    EXPECT_EQ(control->GetItemCount(), 2);
    EXPECT_EQ(control->GetPosition(), 2);
    EXPECT_EQ(control->GetWindow(), host.bar);
    EXPECT_NE(control->GetPaintManager(), nullptr);

    // After the removal the test questions only the client and no longer touches the control
    // pointer.
    host.bar->GetControls()->Remove(control);
    EXPECT_EQ(host.client.GetWorkspaceCount(), 0);
    EXPECT_EQ(host.client.GetControlWorkspace(), nullptr);
    host.idle();
    ASSERT_EQ(host.client.GetWorkspaceCount(), 1);
    // The group made by the sync picks up both documents again.
    EXPECT_EQ(host.client.GetWorkspace(0)->GetItemCount(), 2);
}

TEST(MdiTabWorkspaceControl, UnboundItIsAPlainButton) {
    // Registration comes before the lookup by class name that follows.
    STKRegisterControlTabWorkspace();
    CRuntimeClass* byName = RuntimeClassModule::find("CSTKControlTabWorkspace");
    ASSERT_EQ(byName, RUNTIME_CLASS(CSTKControlTabWorkspace));
    WorkspaceControlHost host;
    auto* control = new CSTKControlTabWorkspace;
    host.bar->GetControls()->Add(control);
    CSTKControl* button = host.bar->GetControls()->Add(stkControlButton, 300);
    // With equal width and flags, any difference in the measured sizes would come from the
    // control's own GetSize.
    button->SetWidth(control->GetWidth());
    button->SetFlags(control->GetFlags());
    EXPECT_EQ(control->GetWidth(), 220);
    EXPECT_EQ(control->GetPaintManager(), nullptr);
    // -1 is the MFC answer for no tool at this point.
    EXPECT_EQ(control->OnToolHitTest(POINT{1, 1}, nullptr), -1);
    CClientDC dc(host.bar);
    const SIZE mine = control->GetSize(&dc);
    const SIZE plain = button->GetSize(&dc);
    EXPECT_EQ(mine.cx, plain.cx);
    EXPECT_EQ(mine.cy, plain.cy);
    EXPECT_EQ(host.client.GetWorkspaceCount(), 1) << "the client keeps its own strip";
}

// A control outliving its tab client is left unbound, not pointing at it.
TEST(MdiTabWorkspaceControl, DetachingTheClientUnbindsTheControl) {
    WorkspaceControlHost host;
    auto* control = new CSTKControlTabWorkspace;
    host.bar->GetControls()->Add(control);
    control->BindTabClient(&host.client);
    host.idle();
    // Confirms the binding first, so the checks after Detach show a real change.
    ASSERT_TRUE(control->IsBound());
    host.client.Detach();
    EXPECT_EQ(control->GetTabClient(), nullptr);
    EXPECT_FALSE(control->IsBound());
    EXPECT_EQ(control->GetItemCount(), 0);
    EXPECT_EQ(control->GetPaintManager(), nullptr);
}

}  // namespace

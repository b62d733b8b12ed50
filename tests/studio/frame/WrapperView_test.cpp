/*
 * Checks the view that wraps a single control, using real windows under a hidden parent. One test
 * makes a view around a tree and follows it through creation, resizing, command routing and
 * destruction. The other wraps a control whose creation fails and expects the view's creation to
 * fail with it.
 */
#include "studio/frame/WrapperView.h"

#include "platform/mfc/controls/CTreeCtrl.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

using win::UINT;

constexpr UINT kTreeCommand = 40001;

// A tree that handles one command and counts it.
class CountingTree : public win::CTreeCtrl {
public:
    int heard = 0;

protected:
    void OnTreeCommand() { ++heard; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingTree, win::CTreeCtrl)
    ON_COMMAND(kTreeCommand, OnTreeCommand)
END_MESSAGE_MAP()

// A control that cannot be made.
class RefusedControl : public win::CWnd {
public:
    // Returns failure without making a window, so the view has no control to show.
    win::BOOL Create(win::DWORD, const win::RECT&, win::CWnd*, win::UINT) { return win::FALSE; }
};

struct WrapperHost : testing::Test {
    WrapperHost() {
        parent.CreateEx(0, win::AfxRegisterWndClass(0), "host", win::WS_POPUP, 0, 0, 400, 300, nullptr, nullptr);
    }
    ~WrapperHost() override {
        // Destroying the parent destroys its child windows too, so a view left behind by a failed
        // assertion goes with it.
        if (parent.m_hWnd)
            parent.DestroyWindow();
    }
    win::CWnd parent;
};

TEST_F(WrapperHost, TheControlFillsTheViewWithTheEdgeTheViewGoesWithout) {
    auto* view = new CWrapperViewOf<CountingTree>;  // deleted with its window
    ASSERT_TRUE(view->Create(nullptr, "wrapper", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 50, 50}, &parent, 7));
    const win::HWND tree = view->get().GetSafeHwnd();
    ASSERT_TRUE(win::IsWindow(tree));
    EXPECT_EQ(win::GetParent(tree), view->GetSafeHwnd());
    EXPECT_EQ(win::GetDlgCtrlID(tree), 0);
    const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(tree, win::GWL_STYLE));
    const win::DWORD wanted = win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
    // Masked, so the tree may have further style bits of its own.
    EXPECT_EQ(style & wanted, wanted);
    EXPECT_NE(win::GetWindowLongPtr(tree, win::GWL_EXSTYLE) & win::WS_EX_CLIENTEDGE, 0);
    EXPECT_EQ(win::GetWindowLongPtr(view->GetSafeHwnd(), win::GWL_EXSTYLE) & win::WS_EX_CLIENTEDGE, 0);

    // The control follows the view's size.
    view->MoveWindow(10, 20, 300, 200);
    win::RECT r{};
    win::GetWindowRect(tree, &r);
    win::RECT client{};
    view->GetClientRect(&client);
    win::POINT origin{0, 0};
    // GetWindowRect answers in screen coordinates, so the view's client origin is converted before
    // the two are compared.
    win::ClientToScreen(view->GetSafeHwnd(), &origin);
    EXPECT_EQ(r.left, origin.x);
    EXPECT_EQ(r.top, origin.y);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    EXPECT_EQ(r.right - r.left, client.right);
    EXPECT_EQ(r.bottom - r.top, client.bottom);

    // A command the view leaves unhandled reaches the control; one nobody
    // handles is reported unhandled.
    EXPECT_TRUE(view->OnCmdMsg(kTreeCommand, win::CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(view->get().heard, 1);
    EXPECT_FALSE(view->OnCmdMsg(kTreeCommand + 1, win::CN_COMMAND, nullptr, nullptr));
    // Comes last because it deletes the view; the pointer must not be used afterwards.
    view->DestroyWindow();
}

TEST_F(WrapperHost, AControlThatCannotBeMadeFailsTheViewsCreation) {
    auto* view = new CWrapperViewOf<RefusedControl>;  // deleted with its window once made
    EXPECT_FALSE(
        view->Create(nullptr, "wrapper", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 50, 50}, &parent, 7));
    // GW_CHILD gives the first child, so null shows that the failed view left no window under the
    // parent.
    EXPECT_EQ(win::GetWindow(parent.GetSafeHwnd(), win::GW_CHILD), nullptr);
}

}  // namespace
}  // namespace VNT

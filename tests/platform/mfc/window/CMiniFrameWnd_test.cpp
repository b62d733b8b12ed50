/*
 * Tests small tool frames: when their caption looks active, which hit codes their edges give, how
 * they run modally and when their system menu is blocked. MiniSet makes an owner and an owned mini
 * frame with the styles under test. Activation is judged both by the frame's own answer and by a
 * caption pixel on the screen.
 */
#include "platform/mfc/window/CMiniFrameWnd.h"

#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace win;

namespace {

struct MiniSet {
    uitest::Screen scr{SIZE{800, 600}};
    CFrameWnd* owner = new CFrameWnd;
    CMiniFrameWnd* mini = new CMiniFrameWnd;

    explicit MiniSet(DWORD miniStyle) {
        owner->Create(nullptr, "Owner", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
        // The rectangle starts at x 450, to the right of the owner's 400, so the owner does not
        // cover the caption pixel that the tests read.
        mini->CreateEx(0, nullptr, "Tools", WS_POPUP | WS_CAPTION | WS_SYSMENU | miniStyle, RECT{450, 50, 650, 250},
                       owner);
        // Shown without activation, so the owner remains the active window when a test begins.
        mini->ShowWindow(SW_SHOWNOACTIVATE);
        uitest::Screen::pump();
    }
    ~MiniSet() {
        if (IsWindow(owner->m_hWnd))
            owner->DestroyWindow();  // takes the owned mini frame along
    }
    MiniSet(const MiniSet&) = delete;
    MiniSet& operator=(const MiniSet&) = delete;

    // A pixel inside the caption, as the screen shows it.
    std::uint32_t captionPixel() {
        uitest::Screen::pump();
        RECT r;
        mini->GetWindowRect(&r);
        // For the rectangle 450,50 to 650,250 this is the point 550,56, halfway along and six rows
        // down.
        return scr.screen().pixel((r.left + r.right) / 2, r.top + 6);
    }
};

}  // namespace

TEST(CMiniFrameWnd, ASyncActiveCaptionFollowsItsOwnerWithoutTakingActivation) {
    MiniSet set(MFS_SYNCACTIVE);
    EXPECT_EQ(GetActiveWindow(), set.owner->m_hWnd);
    EXPECT_TRUE(set.mini->IsCaptionActive());
    // Kept as the reference for the later looks, so no colour has to be written into the test.
    const std::uint32_t activeLook = set.captionPixel();

    WNDCLASS wc;
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "MiniTestOther";
    RegisterClass(&wc);
    HWND other =
        CreateWindowEx(0, "MiniTestOther", "Other", WS_POPUP, 0, 400, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // SW_SHOW activates the new window, which takes activation from the owner and so from the
    // caption in step with it.
    ShowWindow(other, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_FALSE(set.mini->IsCaptionActive());
    EXPECT_NE(set.captionPixel(), activeLook);

    SetActiveWindow(set.owner->m_hWnd);
    EXPECT_EQ(GetActiveWindow(), set.owner->m_hWnd);
    EXPECT_TRUE(set.mini->IsCaptionActive());
    EXPECT_EQ(set.captionPixel(), activeLook);
    // The caption looks active although the mini frame itself is not the active window.
    EXPECT_NE(GetActiveWindow(), set.mini->m_hWnd);
    // The owner's question is answered for frames in step.
    EXPECT_EQ(set.mini->SendMessage(WM_FLOATSTATUS, FS_SYNCACTIVE), TRUE);
    DestroyWindow(other);
}

TEST(CMiniFrameWnd, WithoutSyncTheCaptionShowsOnlyItsOwnActivation) {
    MiniSet set(0);
    // The owner is active at this point, which without MFS_SYNCACTIVE does nothing for the
    // caption.
    EXPECT_FALSE(set.mini->IsCaptionActive());
    EXPECT_EQ(set.mini->SendMessage(WM_FLOATSTATUS, FS_SYNCACTIVE), FALSE);
    SetActiveWindow(set.mini->m_hWnd);
    EXPECT_TRUE(set.mini->IsCaptionActive());
}

TEST(CMiniFrameWnd, FrameStylesChangeTheHitCodes) {
    MiniSet set(MFS_4THICKFRAME | MFS_BLOCKSYSMENU);
    RECT r;
    set.mini->GetWindowRect(&r);
    struct Case {
        POINT at;
        LRESULT hit;
    };
    // Right and bottom lie just outside the window, hence the minus 1. With this style a corner
    // answers with a plain side: 649,249 gives the bottom and 450,50 the top, with no diagonal
    // code.
    for (const Case& k : {Case{{r.right - 1, r.bottom - 1}, HTBOTTOM}, Case{{r.left, r.top}, HTTOP},
                          Case{{r.left + 1, (r.top + r.bottom) / 2}, HTLEFT}})
        EXPECT_EQ(set.mini->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(k.at.x, k.at.y)), k.hit) << k.at.x << "," << k.at.y;
}

TEST(CMiniFrameWnd, AMovingFrameAnswersCaptionOnItsEdges) {
    MiniSet set(MFS_MOVEFRAME | MFS_THICKFRAME);
    RECT r;
    set.mini->GetWindowRect(&r);
    // An edge that answers as caption moves the frame when dragged, where a sizing edge would
    // resize it.
    EXPECT_EQ(set.mini->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, (r.top + r.bottom) / 2)), HTCAPTION);
}

TEST(CMiniFrameWnd, AModalLoopKicksItsOwnerUntilItEnds) {
    MiniSet set(MFS_SYNCACTIVE);
    set.scr.log().clear();
    CMiniFrameWnd* mini = set.mini;
    // Queued before the loop starts, because RunModalLoop does not return until EndModalLoop is
    // called. The 7 passed here comes back as its result.
    set.scr.script().call([mini] { mini->EndModalLoop(7); });
    EXPECT_EQ(mini->RunModalLoop(), 7);
    // The log was cleared before the loop, so the idle message to the owner was sent while it ran.
    EXPECT_TRUE(set.scr.log().of(set.owner->m_hWnd).contains(WM_KICKIDLE));
}

TEST(CMiniFrameWnd, ABlockedSystemMenuNeverOpens) {
    MiniSet set(MFS_BLOCKSYSMENU);
    // An open menu would wait for input the test never gives.
    set.mini->SendMessage(WM_SYSCOMMAND, SC_MOUSEMENU, 0);
    // SC_KEYMENU with a space is what Alt+Space sends to open the system menu from the keyboard.
    set.mini->SendMessage(WM_SYSCOMMAND, SC_KEYMENU, ' ');
    EXPECT_TRUE(IsWindow(set.mini->m_hWnd));
}

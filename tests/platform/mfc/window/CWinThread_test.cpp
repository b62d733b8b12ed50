/*
 * Checks when the message loops do their idle work. The first test runs the application's main
 * loop and records counters after each emptied queue; the second runs a modal loop that sends
 * WM_KICKIDLE to the dialog's owner until the owner ends it.
 */
#include "FrameFixture.h"

#include "platform/window/Messaging.h"

#include <gtest/gtest.h>

using namespace mfctest;

TEST(CWinThread, EachEmptyQueueSendsOneIdleUpdateToFramesAndBars) {
    FrameSet set;
    struct Seen {
        int frame, bar;
        std::vector<LONG> idle;
    };
    std::vector<Seen> seen;
    // Copies the counters as they stand, so later idle passes cannot change what was recorded.
    auto note = [&] { seen.push_back({set.frame->idleUpdates, set.bar.idleUpdates, set.app.idleCounts}); };
    HWND frame = set.frame->m_hWnd;
    set.scr.script()
        .call([&] {
            note();
            // Any message will do here: handling it makes the queue run empty again, which
            // restarts the idle count at 0.
            PostMessage(frame, WM_USER, 0, 0);
        })
        .call([&] {
            note();
            PostQuitMessage(3);
        });
    EXPECT_EQ(set.app.Run(), 3);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].frame, 1);
    EXPECT_EQ(seen[0].bar, 1);
    // One pass calls OnIdle twice, with counts 0 and 1, yet the frame and bar are updated once.
    EXPECT_EQ(seen[0].idle, (std::vector<LONG>{0, 1}));
    // The posted message started a second pass.
    EXPECT_EQ(seen[1].frame, 2);
    EXPECT_EQ(seen[1].bar, 2);
    EXPECT_EQ(seen[1].idle, (std::vector<LONG>{0, 1, 0, 1}));
}

namespace {

class KickedOwner : public CWnd {
public:
    std::vector<LPARAM> kicks;
    CWnd* modal = nullptr;

protected:
    LRESULT OnKickIdle(WPARAM, LPARAM count) {
        kicks.push_back(count);
        // Ending the loop at count 1 shows that the TRUE returned for count 0 asked for another
        // kick. The 5 becomes the result of RunModalLoop.
        if (count == 1)
            modal->EndModalLoop(5);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KickedOwner, CWnd)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

}  // namespace

TEST(CWinThread, AModalLoopKicksItsOwnerAndReturnsTheEndResult) {
    uitest::Screen scr;
    KickedOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dialog", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner.m_hWnd, nullptr));
    owner.modal = &dialog;
    uitest::Screen::pump();
    EXPECT_EQ(dialog.RunModalLoop(), 5);
    EXPECT_EQ(owner.kicks, (std::vector<LPARAM>{0, 1}));
    dialog.DestroyWindow();
    owner.DestroyWindow();
}

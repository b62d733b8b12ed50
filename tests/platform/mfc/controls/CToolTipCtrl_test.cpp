// Tooltips in the framework: CToolTipCtrl over the control, and a window's
// EnableToolTips, whose filter keeps the thread's tip on the child under
// the pointer and asks the window for its text.
#include "ControlParent.h"

#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/mfc/controls/CButton.h"
#include "platform/mfc/controls/CToolTipCtrl.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace win;

namespace {

// Names each child by its id when its tip asks.
class TipParent : public mfctest::ControlParent {
public:
    // Counts the requests for text, so a test can tell that the tip came to the window for it.
    int asked = 0;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == TTN_GETDISPINFO) {
            auto* di = reinterpret_cast<NMTTDISPINFO*>(lParam);
            ++asked;
            // idFrom holds the child's window handle here, not its id, because the tool is
            // identified by its window. The id is looked up from that handle.
            std::snprintf(di->szText, sizeof di->szText, "control %d",
                          ::win::GetDlgCtrlID(reinterpret_cast<HWND>(hdr->idFrom)));
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, result);
    }
};

// Returns the text of the tool the tip is showing, or "(none)" if there is no tip window, it is
// hidden, or it has no current tool. The null test comes first because the thread's tip may not
// exist yet.
std::string shownText(HWND tip) {
    char text[80] = {};
    TOOLINFO ti;
    ti.cbSize = TTTOOLINFO_V1_SIZE;
    ti.lpszText = text;
    if (!tip || !IsWindowVisible(tip) || !SendMessage(tip, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&ti)))
        return "(none)";
    // A tool whose text is supplied on demand answers with this marker instead of filling the
    // buffer. The copy keeps the tool's identity but points lpszText back at the buffer, and
    // TTM_GETTEXT then makes the tip fetch the real text.
    if (ti.lpszText == LPSTR_TEXTCALLBACK) {
        TOOLINFO again = ti;
        again.lpszText = text;
        SendMessage(tip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&again));
    }
    return text;
}

// Hands a move over `hwnd` to the pre-translation walk, as the thread's
// message pump does.
void walkMove(HWND hwnd, POINT client) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = WM_MOUSEMOVE;
    msg.lParam = MAKELPARAM(client.x, client.y);
    // The message carries two positions: lParam is in client coordinates, while pt is the cursor
    // on the screen.
    GetCursorPos(&msg.pt);
    // With a null stop window the walk goes from the child up through all its parents, so the
    // parent's tooltip filter gets its turn.
    CWnd::WalkPreTranslateTree(nullptr, &msg);
}

TEST(CToolTipCtrl, AToolOverAControlShowsItsTextAfterTheDelay) {
    uitest::Screen scr;
    TipParent parent;
    ASSERT_TRUE(parent.make());
    CButton button;
    ASSERT_TRUE(button.Create("OK", WS_CHILD | WS_VISIBLE, RECT{10, 10, 90, 40}, &parent, 7));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&parent, TTS_ALWAYSTIP));
    // TTF_SUBCLASS lets the tip watch the button's mouse messages itself, so the test relays none.
    ASSERT_TRUE(tip.AddTool(&button, "press to accept", nullptr, 0, TTF_SUBCLASS));
    EXPECT_EQ(tip.GetToolCount(), 1);
    std::string at499, at500;
    // The steps are only queued here and run inside scr.run(). The tip is sampled at 499 ms and
    // again 1 ms later, on either side of the 500 ms delay.
    scr.script().move(button, POINT{5, 5}).advance(499).call([&] { at499 = shownText(tip); });
    scr.script().advance(1).call([&] { at500 = shownText(tip); });
    scr.run();
    EXPECT_EQ(at499, "(none)");
    EXPECT_EQ(at500, "press to accept");
    tip.Pop();
    EXPECT_FALSE(tip.IsWindowVisible());
    tip.DestroyWindow();
    parent.DestroyWindow();
}

TEST(CToolTipCtrl, EnableToolTipsShowsTheChildUnderThePointer) {
    uitest::Screen scr;
    TipParent parent;
    ASSERT_TRUE(parent.make());
    CButton first, second;
    ASSERT_TRUE(first.Create("1", WS_CHILD | WS_VISIBLE, RECT{10, 10, 90, 40}, &parent, 11));
    ASSERT_TRUE(second.Create("2", WS_CHILD | WS_VISIBLE, RECT{100, 10, 180, 40}, &parent, 12));
    parent.EnableToolTips(TRUE);
    std::string onFirst, onSecond, offBoth;
    // The pointer is moved first, since walkMove reads the cursor position. The full 500 ms then
    // pass before the first tip is read.
    scr.script().move(first, POINT{5, 5}).call([&] { walkMove(first, POINT{5, 5}); }).advance(500);
    scr.script().call([&] { onFirst = shownText(CWnd::threadToolTip()); });
    // Going from a child whose tip is showing to another takes only the shorter reshow delay, so
    // 100 ms are enough.
    scr.script().move(second, POINT{5, 5}).call([&] { walkMove(second, POINT{5, 5}); }).advance(100);
    scr.script().call([&] { onSecond = shownText(CWnd::threadToolTip()); });
    // This point lies on the parent but on neither child, so the tip must go without any wait.
    scr.script().move(parent, POINT{300, 200}).call([&] { walkMove(parent, POINT{300, 200}); });
    scr.script().call([&] { offBoth = shownText(CWnd::threadToolTip()); });
    scr.run();
    EXPECT_EQ(onFirst, "control 11");
    EXPECT_EQ(onSecond, "control 12");
    EXPECT_EQ(offBoth, "(none)");
    // Each child needs at least one request. The count isn't exact because shownText can cause
    // further ones.
    EXPECT_GE(parent.asked, 2);
    parent.DestroyWindow();
}

}  // namespace

/*
 * Checks that an edit view is itself an edit control, that it handles the standard edit commands
 * and that its text reaches the screen, then tries a plain CEdit. Views are made on the heap and
 * delete themselves with their window, so the view tests end by destroying the parent. Commands
 * are sent straight to OnCmdMsg, and their enabled state is read through a recording CCmdUI.
 */
#include "ControlParent.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/controls/CEditView.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace win;

namespace {

class EnableRecord : public CCmdUI {
public:
    // -1 means Enable was never called; otherwise 0 or 1.
    int enabled = -1;
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        enabled = on ? 1 : 0;
    }
};

// Asks the view for the state of one command as a menu would. With TRUE, a command nobody handles
// comes out disabled, so it gives 0 too.
int enabledFor(CEditView* view, UINT id) {
    EnableRecord ui;
    ui.m_nID = id;
    ui.DoUpdate(view, TRUE);
    return ui.enabled;
}

// A view on the parent (it deletes itself with its window); null when it
// cannot be made.
CEditView* makeView(mfctest::ControlParent& parent, RECT rect) {
    auto* view = new CEditView;
    return view->Create(nullptr, nullptr, WS_VISIBLE, rect, &parent, 0xE900) ? view : nullptr;
}

TEST(CEditView, TheViewIsAMultiLineEditAndHandlesTheEditCommands) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    CEditView* view = makeView(parent, RECT{0, 0, 300, 200});
    ASSERT_TRUE(view);
    char cls[16] = {};
    GetClassName(view->m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "EDIT");
    EXPECT_TRUE(view->GetStyle() & ES_MULTILINE);
    // The view has no child control: GetEditCtrl gives access to the view's own window as a CEdit,
    // and the permanent handle map still leads to the view.
    EXPECT_EQ(view->GetEditCtrl().m_hWnd, view->m_hWnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(view->m_hWnd), view);

    scr.script().call([view] { SetFocus(view->m_hWnd); }).chars("hello");
    scr.run();
    EXPECT_EQ(windowText(view->m_hWnd), "hello");
    // Copy depends on a selection, which typing does not leave behind, while the typed text gives
    // Undo something to take back.
    EXPECT_EQ(enabledFor(view, ID_EDIT_COPY), 0) << "nothing selected";
    EXPECT_EQ(enabledFor(view, ID_EDIT_UNDO), 1);

    EXPECT_TRUE(view->OnCmdMsg(ID_EDIT_SELECT_ALL, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(enabledFor(view, ID_EDIT_COPY), 1);
    // Cut empties the window and puts "hello" on the clipboard, which is what enables Paste next.
    EXPECT_TRUE(view->OnCmdMsg(ID_EDIT_CUT, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(windowText(view->m_hWnd), "");
    EXPECT_EQ(enabledFor(view, ID_EDIT_PASTE), 1);
    view->OnCmdMsg(ID_EDIT_PASTE, CN_COMMAND, nullptr, nullptr);
    view->OnCmdMsg(ID_EDIT_PASTE, CN_COMMAND, nullptr, nullptr);
    // Each paste leaves the caret after the inserted text, so the second one follows the first.
    EXPECT_EQ(windowText(view->m_hWnd), "hellohello");

    CEdit& edit = view->GetEditCtrl();
    // Selects the first "hello"; replacing its five characters with "bye " leaves "bye hello",
    // nine characters long.
    edit.SetSel(0, 5);
    edit.ReplaceSel("bye ", TRUE);
    char line[32] = {};
    EXPECT_EQ(edit.GetLine(0, line, sizeof line), 9);
    // The length is passed explicitly because GetLine does not end the text with a null.
    EXPECT_EQ(std::string(line, 9), "bye hello");
    EXPECT_EQ(edit.GetLine(0, line, 1), 0) << "a buffer must hold its size word";
    parent.DestroyWindow();
}

TEST(CEditView, TheEditPaintsTheViewsWindowItsBackgroundAndItsText) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    CEditView* view = makeView(parent, RECT{0, 0, 300, 60});
    ASSERT_TRUE(view);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // A COLORREF holds red in its low byte and a pixel holds it in bits 16 to 23, so the channels
    // are rearranged before comparing.
    const std::uint32_t background =
        (std::uint32_t{GetRValue(window)} << 16) | (std::uint32_t{GetGValue(window)} << 8) | GetBValue(window);
    // Counts the pixels of the text's first line that are not background.
    auto inked = [&] {
        // Pending input and painting must finish first, or the snapshot would show the earlier
        // state.
        scr.run();
        const PixelBuffer pixels = uitest::Screen::snapshot(view->m_hWnd);
        // A point in the middle near the bottom edge lies below the single line of text, so it
        // must show plain background each time.
        EXPECT_EQ(pixels.pixel(pixels.width() / 2, pixels.height() - 3) & 0xFFFFFF, background);
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 120; ++x)
                n += (pixels.pixel(x, y) & 0xFFFFFF) != background;
        return n;
    };
    EXPECT_EQ(inked(), 0) << "an empty view is all background";
    view->SetWindowText("Written text");
    const int written = inked();
    EXPECT_GT(written, 20) << "the text is drawn";
    scr.script().call([view] { SetFocus(view->m_hWnd); }).chars(" more and more");
    // The script queued above runs inside inked(). The count is only compared with the earlier
    // one, as exact numbers depend on the font.
    EXPECT_GT(inked(), written) << "typed text is drawn";
    parent.DestroyWindow();
}

TEST(CEdit, CreatesItsWindowWithoutAnApplicationAndReflectsNothingItDoesNotHandle) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_AUTOHSCROLL, RECT{10, 10, 200, 34}, &parent, 7));
    edit.LimitText(4);
    EXPECT_EQ(edit.GetLimitText(), 4u);
    edit.ReplaceSel("abcdef");
    // The limit of 4 also applies to ReplaceSel: the first four characters go in and the caret
    // ends behind them, at 4.
    EXPECT_EQ(windowText(edit.m_hWnd), "abcd");
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4);
    // The shortened insertion sends both notifications once: the text changed, and part of it did
    // not fit.
    EXPECT_EQ(parent.count(EN_CHANGE), 1);
    EXPECT_EQ(parent.count(EN_MAXTEXT), 1);
    edit.SetReadOnly();
    edit.ReplaceSel("x");
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
}

}  // namespace

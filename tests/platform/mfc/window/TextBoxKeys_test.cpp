/*
 * Checks which accelerator keys the frame takes and which stay with the focused window. The test
 * gives the frame a table in which each key means New, puts children with differing dialog codes
 * into the view, and plays each key at each of them through the application's message loop. The
 * frame's fileNew counter tells the outcome: a step of 1 means the frame took the key, 0 that it
 * did not. A last run types into an edit and reads the text back.
 */
#include "FrameFixture.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/mfc/controls/CEdit.h"
#include "platform/mfc/window/TextBoxKeys.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mfctest;

namespace {

// A child that answers WM_GETDLGCODE with the code it was given: an editor
// of its own (all keys and characters) or a list (arrows and characters).
class DialogCodeWindow : public CWnd {
public:
    explicit DialogCodeWindow(LRESULT code) : code(code) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_GETDLGCODE)
            return code;
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    LRESULT code;
};

// One key: the virtual key with Ctrl, Shift or Alt held.
struct Press {
    int key;
    bool ctrl = false, shift = false, alt = false;
};

// Modifiers go down as Ctrl, Shift, Alt and come up in reverse, so the key is struck while all of
// them are held. Ctrl+Shift+Z plays as Ctrl down, Shift down, Z, Shift up, Ctrl up.
void press(uitest::Script& script, const Press& p) {
    for (const auto& [held, vk] : {std::pair{p.ctrl, VK_CONTROL}, {p.shift, VK_SHIFT}, {p.alt, VK_MENU}})
        if (held)
            script.keyDown(vk);
    script.key(p.key);
    for (const auto& [held, vk] : {std::pair{p.alt, VK_MENU}, {p.shift, VK_SHIFT}, {p.ctrl, VK_CONTROL}})
        if (held)
            script.keyUp(vk);
}

}  // namespace

// Every key of the table is an accelerator of the frame's (each for New);
// whether it reaches the frame depends on what has the focus.
TEST(TextBoxKeys, KeysThatEditTextStayWithAFocusedTextBoxAndTheRestReachTheFrame) {
    FrameSet set;
    const Press keys[] = {{VK_DELETE},
                          {VK_BACK},
                          {VK_BACK, false, false, true},
                          {'A', true},
                          {'C', true},
                          {'X', true},
                          {'V', true},
                          {'Z', true},
                          {'Z', true, true},
                          {'Y', true},
                          {VK_HOME},
                          {VK_END, false, true},
                          {VK_LEFT},
                          {VK_RIGHT, true},
                          {VK_UP},
                          {VK_DOWN},
                          {VK_INSERT, false, true},
                          {'S', true},
                          {VK_F1},
                          {'D', true}};
    std::vector<ACCEL> table;
    // FVIRTKEY makes an entry match a virtual key, and the modifiers must match too, so Ctrl+Z and
    // Ctrl+Shift+Z need an entry each.
    for (const Press& p : keys)
        table.push_back(
            ACCEL{static_cast<BYTE>(FVIRTKEY | (p.ctrl ? FCONTROL : 0) | (p.shift ? FSHIFT : 0) | (p.alt ? FALT : 0)),
                  static_cast<WORD>(p.key), static_cast<WORD>(ID_FILE_NEW)});
    set.frame->m_hAccelTable = CreateAcceleratorTable(table.data(), static_cast<int>(table.size()));

    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, set.view, 1));
    CEdit multiLine;
    ASSERT_TRUE(multiLine.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, RECT{0, 30, 100, 90}, set.view, 2));
    DialogCodeWindow editor(DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB);
    DialogCodeWindow list(DLGC_WANTARROWS | DLGC_WANTCHARS);
    // The grid wants all keys but no characters, the list characters but not all keys; neither
    // counts as a text box, so it takes both codes together.
    DialogCodeWindow grid(DLGC_WANTALLKEYS);
    for (DialogCodeWindow* w : {&editor, &list, &grid})
        ASSERT_TRUE(w->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 100, 50, 50, set.view->m_hWnd, nullptr));

    struct Focused {
        const char* name;
        HWND hwnd;
        bool textBox;
    } const focused[] = {
        {"edit", edit.m_hWnd, true},         {"multi-line edit", multiLine.m_hWnd, true},
        {"own editor", editor.m_hWnd, true}, {"list", list.m_hWnd, false},
        {"grid", grid.m_hWnd, false},        {"view", set.view->m_hWnd, false},
    };
    for (const Focused& f : focused) {
        for (const Press& p : keys) {
            // Ctrl+S, F1 and Ctrl+D are the three keys that do not edit; the other 17 must stay
            // with a text box.
            const bool editsText = !(p.key == 'S' || p.key == VK_F1 || p.key == 'D');
            const int before = set.frame->fileNew;
            SetFocus(f.hwnd);
            press(set.scr.script(), p);
            // Quitting is the script's last step, so Run returns once the key has been dealt with;
            // without it the loop would not end.
            set.scr.script().call([] { PostQuitMessage(0); });
            set.app.Run();
            const std::string name = std::string(f.name) + ", key " + std::to_string(p.key) + (p.ctrl ? " ctrl" : "") +
                                     (p.shift ? " shift" : "") + (p.alt ? " alt" : "");
            // The condition groups as (textBox && editsText) ? 0 : 1. Delete gives 0 in the edit
            // and 1 in the list, while F1 gives 1 in both.
            EXPECT_EQ(set.frame->fileNew - before, f.textBox && editsText ? 0 : 1) << name;
        }
    }

    // The keys act on the text: Home, Delete, Ctrl+A and a character.
    edit.SetWindowText("Brick");
    SetFocus(edit.m_hWnd);
    const int before = set.frame->fileNew;
    press(set.scr.script(), {VK_HOME});
    press(set.scr.script(), {VK_DELETE});
    // Home and Delete have left "rick"; Ctrl+A selects it all, so the X typed next replaces it and
    // is the whole text.
    press(set.scr.script(), {'A', true});
    set.scr.script().chars("X").call([] { PostQuitMessage(0); });
    set.app.Run();
    EXPECT_EQ(windowText(edit.m_hWnd), "X");
    EXPECT_EQ(set.frame->fileNew, before);

    // The children are locals that die before the set does, so their windows are destroyed here,
    // ahead of the frame's.
    for (DialogCodeWindow* w : {&editor, &list, &grid})
        w->DestroyWindow();
    edit.DestroyWindow();
    multiLine.DestroyWindow();
    DestroyAcceleratorTable(set.frame->m_hAccelTable);
    set.frame->m_hAccelTable = nullptr;
}

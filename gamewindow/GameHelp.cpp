/*
 * Opens a popup frame that owns itself and holds one read-only edit control, and hands the
 * keyboard back to the calling window when the frame is destroyed.
 */
#include "gamewindow/GameHelp.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/mfc/controls/CEdit.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Windows.h"

namespace VNT {

namespace {

// A multiline edit control breaks lines at CR LF, not at a bare LF.
const char helpText[] = "Walk: Up and Down or W and S; A and D step sideways; Left and Right turn the view.\r\n"
                        "Jump: Space. A click on the ground walks there.\r\n"
                        "Chat: \"/\" opens the chat line; Enter sends it.\r\n"
                        "The view: the mouse wheel zooms; the buttons at the right tilt and zoom.";

// The help: a window of its own beside the game, with the text read-only.
// It deletes itself, and its text, when closed.
class HelpFrame : public win::CFrameWnd {
public:
    static win::HWND open(win::HWND back) {
        auto* help = new HelpFrame;
        help->back = back;
        if (!help->Create(nullptr, "Vantor Help", win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_VISIBLE,
                          win::RECT{40, 60, 640, 220}, nullptr)) {
            delete help;
            return nullptr;
        }
        win::RECT client{};
        help->GetClientRect(&client);
        // With the id AFX_IDW_PANE_FIRST the control is the frame's main pane, which CFrameWnd's
        // layout fits to the client area. If it cannot be made, the frame still opens, without
        // text.
        if (help->text.Create(win::WS_CHILD | win::WS_VISIBLE | win::ES_MULTILINE | win::ES_READONLY, client, help,
                              win::AFX_IDW_PANE_FIRST))
            help->text.SetWindowText(helpText);
        return help->m_hWnd;
    }

protected:
    void PostNcDestroy() override {
        // The window may have gone while the help was open, so its handle is checked. This has to
        // come before the base call, after which the members are gone.
        if (back && win::IsWindow(back))
            win::SetFocus(back);
        win::CFrameWnd::PostNcDestroy();  // deletes this
    }

private:
    win::CEdit text;
    win::HWND back = nullptr;
};

}  // namespace

win::HWND openGameHelp(win::HWND back) { return HelpFrame::open(back); }

}  // namespace VNT

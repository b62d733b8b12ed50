// CStatusBar: the frame's status bar, a control bar over the status-bar
// control. Its panes are indicators: each has a command id, a style
// (SBPS_ bits; the low word goes to the control with the text) and a text
// width. SetIndicators makes one pane per id: id 0 (ID_SEPARATOR) is the
// message pane, a quarter of the screen wide and, as the first pane,
// stretching over the free width without borders; every other id takes its
// text and width from the string resource of that id (a missing string
// ends the list there, answering FALSE). The panes are laid out as the
// control's parts whenever the bar's size changes; the last part reaches
// the right end (-1).
//
// At idle (WM_IDLEUPDATECMDUI) every pane's id is offered to the bar's own
// map, then to the frame's command routing as an update: Enable(FALSE)
// shows the pane empty (the key indicators CAP, NUM and SCRL are enabled
// while their key is toggled on), SetCheck pops the pane out, SetText
// changes its text. A pane without a handler stays as it is.
// WM_SETTEXT (the frame's prompts) sets the text of the pane with id 0.
#pragma once

#include "platform/comctl/statusbar/StatusBarMessages.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CControlBar.h"

#include <vector>

namespace win {

constexpr UINT ID_INDICATOR_EXT = 0xE700;
constexpr UINT ID_INDICATOR_CAPS = 0xE701;
constexpr UINT ID_INDICATOR_NUM = 0xE702;
constexpr UINT ID_INDICATOR_SCRL = 0xE703;
constexpr UINT ID_INDICATOR_OVR = 0xE704;
constexpr UINT ID_INDICATOR_REC = 0xE705;

constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = SBT_NOBORDERS;
constexpr UINT SBPS_POPOUT = SBT_POPOUT;
constexpr UINT SBPS_OWNERDRAW = SBT_OWNERDRAW;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar() = default;

    // The bar style is `style`'s CBRS_ bits; the window gets the rest, with
    // a size grip when the parent can be sized.
    virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);

    BOOL SetIndicators(const UINT* ids, int count);
    // The first pane with the id, or -1.
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    // The pane's part rectangle in the bar's client coordinates (empty for
    // a pane that does not exist).
    void GetItemRect(int index, RECT* rect) const;
    int GetCount() const { return static_cast<int>(m_panes.size()); }

    // Out-of-range indexes read as id 0, style 0, width 0 and change nothing.
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    CString GetPaneText(int index) const;
    // FALSE for a pane that does not exist; with update the control shows
    // the text at once, else at the next layout or paint.
    BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        CString text;
        bool pending = true;  // the text has not reached the control yet
    };
    void updateAllPanes(bool rects, bool texts);
    void sendText(int index);
    int textWidth(const char* text) const;

    std::vector<Pane> m_panes;
};

}  // namespace win

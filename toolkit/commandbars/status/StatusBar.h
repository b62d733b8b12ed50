// The toolkit's status bar: a control bar over the status-bar control whose
// panes are objects (text, width, style, colours, font, icon, tooltip,
// child window). It keeps the control's parts in step with its panes,
// updates them at the program's idle pass through command routing, draws
// itself through a paint manager (or leaves drawing to the control when
// that is switched off), and lets panes act as buttons that send their id
// to the frame.
#pragma once

#include "platform/comctl/statusbar/StatusBarMessages.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CGdiObject.h"
#include "toolkit/commandbars/status/StatusBarPane.h"
#include "toolkit/common/tips/ToolTipContext.h"

#include <vector>

namespace VNT {

class CSTKCommandBars;
class CSTKPaintManager;

// Asks whether the paint manager draws the status bar with the system's
// visual style (answers 0 or 1).
constexpr win::UINT STKSB_ISTHEMED = 10324;
// The longest text a pane keeps; longer ones are cut there.
constexpr int kStatusPaneMaxText = 32767;

class CSTKStatusBar : public win::CControlBar {
    DECLARE_DYNAMIC(CSTKStatusBar)
public:
    CSTKStatusBar();
    ~CSTKStatusBar() override;
    CSTKStatusBar(const CSTKStatusBar&) = delete;
    CSTKStatusBar& operator=(const CSTKStatusBar&) = delete;

    // The bar style is style's CBRS_ bits; the window gets the rest, with
    // a size grip when the parent can be sized and the grip is wanted.
    virtual win::BOOL Create(win::CWnd* parent, win::DWORD style = win::WS_CHILD | win::WS_VISIBLE | win::CBRS_BOTTOM,
                             win::UINT id = win::AFX_IDW_STATUS_BAR);
    virtual win::BOOL CreateEx(win::CWnd* parent, win::DWORD controlStyle,
                               win::DWORD style = win::WS_CHILD | win::WS_VISIBLE | win::CBRS_BOTTOM,
                               win::UINT id = win::AFX_IDW_STATUS_BAR);

    // One pane per id: id 0 is the message pane, a quarter of the screen
    // wide (the first stretches without borders); another id takes its
    // text from its string and the width the string draws in. An id without a string gives an
    // empty pane. FALSE only for a count beyond what the control holds.
    win::BOOL SetIndicators(const win::UINT* ids, int count);
    // Adds one pane at the index (-1: the end) with the text of the id's
    // string; null when the index is out of range or the bar is full.
    CSTKStatusBarPane* AddIndicator(win::UINT id, int index = -1);
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    int GetVisiblePaneCount() const;
    CSTKStatusBarPane* GetPane(int index) const;
    int CommandToIndex(win::UINT id) const;
    win::UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, win::UINT style);
    void SetPaneWidth(int index, int width);
    win::CString GetPaneText(int index) const;
    // FALSE for a missing or hidden pane. The same text again sends
    // nothing; without update the text goes to the control at the next
    // paint.
    win::BOOL SetPaneText(int index, const win::CString& text, win::BOOL update = win::TRUE);
    // The pane's rectangle in the bar's client area (empty when missing).
    void GetItemRect(int index, win::RECT* rect) const;
    // The first visible pane containing the point, or null.
    CSTKStatusBarPane* HitTest(win::POINT point, win::RECT* rect = nullptr) const;
    // Lays the panes out again and sends pending texts.
    void UpdateAllPanes(win::BOOL updateRects, win::BOOL updateTexts);
    // The pane's text width from its text, font, margins and icon.
    void UpdatePaneWidth(int index);

    void SetCommandBars(CSTKCommandBars* commandBars) { m_pCommandBars = commandBars; }
    // Null while drawing through the paint manager is off; else the
    // command bars' paint manager or the global one.
    CSTKPaintManager* GetPaintManager() const;
    // A change of the border bits lays the bar's non-client area out again.
    void SetBarStyle(win::DWORD style);
    void EnablePaintManagerDrawing(win::BOOL on);
    win::BOOL IsPaintManagerDrawing() const { return m_bDrawWithPaintManager; }
    void SetShowGripper(win::BOOL show) { m_bShowGripper = show; }
    CSTKStatusBarPane* GetHotPane() const { return m_pHotPane; }
    // Shows the panes' tooltips: it sees every message of the bar first.
    CSTKToolTipContext& GetToolTipContext() { return m_toolTips; }
    int GetMinHeight() const { return m_nMinHeight; }

    win::CSize CalcFixedLayout(win::BOOL stretch, win::BOOL horz) override;
    void OnUpdateCmdUI(win::CFrameWnd* target, win::BOOL disableIfNoHandler) override;

    // The inside rectangle: the client area less room for the size grip.
    void CalcInsideRect(win::RECT& rect) const;
    // The non-client strips the bar style's border bits ask for.
    win::RECT borderInsets() const;
    void paintNonClient();
    // Draws the bar into the device context through the paint manager.
    void DrawBar(win::CDC* dc);
    // A button pane was pressed: tracks the mouse until release and sends
    // the pane's id to the frame when released over it. Answers whether
    // the command went.
    win::BOOL TrackButtonPane(CSTKStatusBarPane* pane);

protected:
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    win::INT_PTR OnToolHitTest(win::CPoint point, void* toolInfo) const override;

private:
    void removeAllPanes();
    int textWidth(CSTKStatusBarPane* pane) const;
    // The text with the pane's margins and icon: the width it draws in.
    int contentWidth(CSTKStatusBarPane* pane) const;
    void sendText(CSTKStatusBarPane* pane);
    void setHotPane(CSTKStatusBarPane* pane);
    void invalidatePane(CSTKStatusBarPane* pane);
    win::RECT paneRect(const CSTKStatusBarPane* pane) const;
    bool hasGripper() const;

    std::vector<CSTKStatusBarPane*> m_panes;
    int m_nMinHeight = 0;
    win::CFont m_fontStatus;
    CSTKStatusBarPane* m_pHotPane = nullptr;
    win::BOOL m_bShowGripper = win::TRUE;
    CSTKCommandBars* m_pCommandBars = nullptr;
    win::BOOL m_bDrawWithPaintManager = win::TRUE;
    CSTKToolTipContext m_toolTips;
};

}  // namespace VNT

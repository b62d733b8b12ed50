// The framework's splitter with columns and rows that hide and come back
// with their views and sizes, bars that follow the mouse live when the
// system drags full windows, a 4-pixel inverted tracker otherwise, and
// flat bars in the colours of a splitter theme.
#pragma once

#include "toolkit/controls/theme/ThemeManager.h"

#include "platform/mfc/window/CSplitterWnd.h"

namespace VNT {

class CSTSplitterWndTheme;

class CSTSplitterWnd : public win::CSplitterWnd, public CSTThemeManagerStyleHost {
    DECLARE_DYNAMIC(CSTSplitterWnd)
public:
    // Style bits.
    static constexpr win::DWORD kDottedTracker = 0x1;
    static constexpr win::DWORD kNoFullDrag = 0x2;
    static constexpr win::DWORD kFlatBorder = 0x4;
    static constexpr win::DWORD kNoMouse = 0x8;

    CSTSplitterWnd();
    using win::CSplitterWnd::GetStyle;

    // FALSE for an index out of range (or, for Show, nothing hidden).
    virtual win::BOOL HideColumn(int column);
    virtual win::BOOL ShowColumn();
    virtual win::BOOL HideRow(int row);
    virtual win::BOOL ShowRow();
    int GetHiddenColumn() const { return m_nHiddenCol; }
    int GetHiddenRow() const { return m_nHiddenRow; }

    // Puts the view into the pane, exchanging ids with the pane's view;
    // FALSE when it is there already.
    virtual win::BOOL SwitchView(int row, int column, win::CWnd* view);
    // Puts the view into the pane and answers the view it replaced (hidden,
    // id 0); null when the view is there already or the pane is empty.
    virtual win::CWnd* ReplaceView(int row, int column, win::CWnd* view);

    virtual void SetSplitterStyle(win::DWORD style);
    virtual win::DWORD GetSplitterStyle() const { return m_dwSplitterStyle; }
    virtual void EnableFlatLook(win::BOOL flat);
    win::BOOL IsFullDrag() const { return m_bFullDrag; }
    // Draws (inverts) the tracker; nothing while bars move live.
    virtual void DrawTracker(const win::RECT& rect);
    CSTSplitterWndTheme* GetTheme();

protected:
    // The toolkit's row- and column-split cursors over the bars and boxes.
    virtual win::BOOL SetSplitCursor(win::WPARAM wParam, win::LPARAM lParam);
    void OnInvertTracker(const win::RECT& rect) override;
    void OnDrawSplitter(win::HDC dc, ESplitType kind, const win::RECT& rect) override;
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

    int m_nHiddenCol = -1;
    int m_nHiddenRow = -1;
    win::BOOL m_bFullDrag = win::FALSE;
    win::BOOL m_bFlatSplit = win::TRUE;
    win::DWORD m_dwSplitterStyle = kNoFullDrag;

private:
    win::BOOL hideAlong(bool rows, int index);
    win::BOOL showAlong(bool rows);
    void readFullDrag();
    void applyLive();
};

}  // namespace VNT

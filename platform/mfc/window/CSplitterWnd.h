// CSplitterWnd: a pane divided into rows and columns of panes (views, as a
// rule) by bars the user drags.
//
// A static splitter has its rows and columns from the start (CreateStatic,
// then CreateView for every pane). A dynamic one (Create) starts with one
// pane of the context's view class and may be split into at most its
// maximum rows and columns: from the split boxes (a band along its top
// edge while rows can be added, along its left edge while columns can) or
// with SplitRow / SplitColumn; dragging a bar of a dynamic splitter so that
// a pane falls below its minimum deletes that row or column.
//
// Layout (RecalcLayout): rows from the top, each as tall as its ideal size
// (a row whose ideal is below its minimum is collapsed to 0), the last row
// taking what is left; bars of m_cySplitterGap pixels between rows; columns
// likewise. Every pane sits in a border band of m_cxBorder by m_cyBorder
// pixels (drawn as the splitBorder kind): along the outer edges the band
// lies inside the client area, between panes it is the outer part of the
// gap, so a bar's drawn middle is the gap less two borders. Pane ids are
// AFX_IDW_PANE_FIRST + 16 * row + column.
//
// Hit codes: a bar below row i answers vSplitterBar1 + i, a bar right of
// column j hSplitterBar1 + j, their crossing splitterIntersection1 +
// 15 * i + j; the split boxes vSplitterBox, hSplitterBox and their corner
// bothSplitterBox. Pressing on a bar or box tracks it under capture: an
// inverted tracker is drawn on the desktop's context (PATINVERT with the
// halftone brush) and follows the pointer within the neighbouring panes;
// releasing applies the new size, Escape or a lost capture cancels.
#pragma once

#include "platform/mfc/window/CWnd.h"

#include <vector>

namespace win {

struct CCreateContext;

constexpr DWORD SPLS_DYNAMIC_SPLIT = 0x0001;

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    enum HitTestValue {
        noHit = 0,
        vSplitterBox = 1,
        hSplitterBox = 2,
        bothSplitterBox = 3,
        vSplitterBar1 = 101,
        vSplitterBar15 = 115,
        hSplitterBar1 = 201,
        hSplitterBar15 = 215,
        splitterIntersection1 = 301,
        splitterIntersection225 = 525,
    };

    // What OnDrawSplitter is asked to draw.
    enum ESplitType { splitBox = 0, splitBar = 1, splitIntersection = 2, splitBorder = 3 };

    CSplitterWnd() = default;

    BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    BOOL Create(CWnd* parent, int maxRows, int maxCols, SIZE sizeMin, CCreateContext* context,
                DWORD style = WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT, UINT id = AFX_IDW_PANE_FIRST);
    // Makes the pane's window, an object of the class; the size gives the
    // row's and the column's ideal sizes.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* viewClass, SIZE initialSize, CCreateContext* context);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetMaxRowCount() const { return m_nMaxRows; }
    int GetMaxColumnCount() const { return m_nMaxCols; }
    // The current and minimum sizes; SetRowInfo sets the ideal and minimum
    // sizes (RecalcLayout applies them).
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);

    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    BOOL IsChildPane(CWnd* wnd, int* row, int* col) const;
    // The frame's active view when it is a pane of this splitter, else the
    // pane holding the focus (null for neither).
    virtual CWnd* GetActivePane(int* row = nullptr, int* col = nullptr);
    virtual void SetActivePane(int row, int col, CWnd* wnd = nullptr);

    virtual void RecalcLayout();
    virtual int HitTest(CPoint point) const;

    virtual BOOL SplitRow(int cyBefore);
    virtual BOOL SplitColumn(int cxBefore);
    virtual void DeleteRow(int row);
    virtual void DeleteColumn(int col);

    BOOL IsTracking() const { return m_bTracking; }
    // The rectangle of a bar or box by hit code (client coordinates); empty
    // for noHit.
    RECT GetHitRect(int hit) const;

    int m_cxSplitterGap = 7;
    int m_cySplitterGap = 7;
    // The border band around every pane.
    int m_cxBorder = 2;
    int m_cyBorder = 2;

protected:
    struct CRowColInfo {
        int nMinSize = 0;
        int nIdealSize = 0;
        int nCurSize = 0;
    };

    BOOL CreateCommon(CWnd* parent, SIZE sizeMin, DWORD style, UINT id);
    // The area the panes share: the client without the split boxes' bands
    // and the outer border band.
    RECT GetInsideRect() const;
    int RowTop(int row) const;
    int ColumnLeft(int col) const;

    virtual void StartTracking(int hit);
    virtual void StopTracking(BOOL accept);
    virtual void OnInvertTracker(const RECT& rect);
    virtual void OnDrawSplitter(HDC dc, ESplitType kind, const RECT& rect);
    // The split bars, then the split boxes that can still split, into dc.
    void DrawSplitters(HDC dc);
    // The border band around every pane that has a size, into dc.
    void DrawBorders(HDC dc);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);

    int m_nRows = 0;
    int m_nCols = 0;
    int m_nMaxRows = 0;
    int m_nMaxCols = 0;
    std::vector<CRowColInfo> m_pRowInfo;
    std::vector<CRowColInfo> m_pColInfo;
    CRuntimeClass* m_pDynamicViewClass = nullptr;
    BOOL m_bHasVBox = FALSE;  // dynamic rows: the band along the top
    BOOL m_bHasHBox = FALSE;  // dynamic columns: the band along the left

    BOOL m_bTracking = FALSE;
    BOOL m_bTracker2 = FALSE;
    int m_htTrack = noHit;
    CPoint m_ptTrackOffset;
    RECT m_rectLimit{};
    RECT m_rectTracker{};
    RECT m_rectTracker2{};

    DECLARE_MESSAGE_MAP()

private:
    BOOL createPane(int row, int col, CRuntimeClass* viewClass, CCreateContext* context, bool initialUpdate);
    // A new row or column like the ones beside it, for a dynamic split.
    BOOL addPaneLike(int row, int col, int likeRow, int likeCol);
    BOOL splitAlong(bool rows, int before);
    void deleteAlong(bool rows, int index);
    void finishTracking();
    void finishAlong(bool rows);
    // The client without the split boxes' bands.
    RECT boxedRect() const;

    // What the current tracking moves: the row bar below trackRow_ and/or
    // the column bar right of trackCol_ (-1: a new split from a box).
    HDC m_hTrackDC = nullptr;
    bool trackRows_ = false;
    bool trackCols_ = false;
    int trackRow_ = -1;
    int trackCol_ = -1;
};

}  // namespace win

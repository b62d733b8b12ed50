// The strip along one side of the site window in which tool bars dock. It
// keeps its bars as a list of entries in which a null entry is a row break
// (the list starts with one and every row ends with one), takes its part of
// the frame through WM_SIZEPARENT, and lays its rows out: each bar stays
// near its MRU position along the row, bars that may hide controls shrink
// when the row is short, and bars that still do not fit wrap into further
// rows of the layout only (the entries keep the rows the user made).
#pragma once

#include "platform/mfc/window/CWnd.h"

#include <vector>

namespace win {
struct AFX_SIZEPARENTPARAMS;
}

namespace VNT {

class CSTKCommandBars;
class CSTKToolBar;

class CSTKDockBar : public win::CWnd {
    DECLARE_DYNCREATE(CSTKDockBar)
public:
    // One bar during a row layout.
    struct DOCK_INFO {
        CSTKToolBar* pBar = nullptr;
        win::RECT rcBar{0, 0, 0, 0};
        win::RECT rcMRUPos{0, 0, 0, 0};
        int nIndex = 0;
        int nMinWidth = 0;
        int nTotalMinWidth = 0;
    };
    class CDockInfoArray : public std::vector<DOCK_INFO> {
    public:
        // By left edge; equal edges keep no particular order.
        void Sort();
        // Swaps the axes so that vertical rows compute as horizontal ones.
        void InvertRects();
    };

    CSTKDockBar();

    // A child of the parent with the alignment and border bits of style
    // (masked with 0x40FFFF); the side follows from them.
    win::BOOL Create(win::CWnd* parent, win::DWORD style, win::UINT id);
    // The side: 0 top, 1 bottom, 2 left, 3 right.
    int GetPosition() const;
    win::BOOL IsHorizontal() const { return GetPosition() < 2; }
    win::DWORD GetDockStyle() const { return m_dwDockStyle; }
    void SetDockStyle(win::DWORD style) { m_dwDockStyle = style & 0x40FFFF; }
    CSTKCommandBars* GetCommandBars() const { return m_pCommandBars; }
    void SetCommandBars(CSTKCommandBars* commandBars) { m_pCommandBars = commandBars; }

    int GetCount() const { return static_cast<int>(m_arrBars.size()); }
    // The entry (null: a row break); an index outside the list throws
    // std::out_of_range.
    CSTKToolBar* GetAt(int index) const;
    // The bar's index other than skipIndex; -1 when absent.
    int FindBar(const CSTKToolBar* bar, int skipIndex = -1) const;
    // Replaces the entries (a restored layout); the caller keeps them
    // well formed: a leading row break, rows each closed by one.
    void SetEntries(const std::vector<CSTKToolBar*>& entries) { m_arrBars = entries; }
    // The number of rows the entries make.
    int GetRowCount() const;

    // Docks the bar at the screen rectangle (null: as a new last row).
    void DockCommandBar(CSTKToolBar* bar, const win::RECT* screenRect = nullptr);
    // Inserts the bar into the row the client rectangle's centre falls in
    // (or a new row); answers its index.
    int InsertBar(CSTKToolBar* bar, const win::RECT& rect, win::POINT center);
    // Removes the bar's entry other than skipIndex; an emptied row goes too.
    void RemoveCommandBar(CSTKToolBar* bar, int skipIndex = -1);
    // Appends the visible bars of the row holding index, in their order
    // along the row on screen.
    void GetRowBars(int index, std::vector<CSTKToolBar*>& bars) const;
    // Lays out every row (placing the bars when params is given) and
    // answers the size the dock bar needs.
    win::SIZE CalcDockBarLayout(int length, win::DWORD mode, win::AFX_SIZEPARENTPARAMS* params);

    // The layout mode of a bar in a row of this dock bar.
    win::DWORD GetBarMode(const CSTKToolBar* bar) const;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;

private:
    win::LRESULT onSizeParent(win::AFX_SIZEPARENTPARAMS* params);
    // Lays out one row; answers its thickness, or sets *move to the bar that
    // must wrap to a further row.
    int calcRowLayout(std::vector<CSTKToolBar*>& row, int offset, int length, win::BOOL horizontal,
                      win::AFX_SIZEPARENTPARAMS* params, CSTKToolBar** move);
    void recalcFrame();
    win::RECT barRectInClient(const CSTKToolBar* bar) const;
    // Screen coordinates to this window's client ones (unchanged without a
    // window).
    win::RECT screenToClient(const win::RECT& screen) const;

    win::DWORD m_dwDockStyle = 0;
    std::vector<CSTKToolBar*> m_arrBars;
    CSTKCommandBars* m_pCommandBars = nullptr;
};

}  // namespace VNT

// The two small windows that go with a dragged header column: the image of
// the column's header cell, which follows the pointer, and the pair of
// arrows that points at where the column would drop.
#pragma once

#include "platform/mfc/window/CWnd.h"

namespace VNT {

class CSTKReportColumn;
class CSTKReportPaintManager;

// The dragged column's header cell in a disabled top-most popup.
class CSTKReportHeaderDragWnd : public win::CWnd {
public:
    // The rectangle is in screen coordinates; without height the window
    // takes the paint manager's header height.
    win::BOOL Create(win::RECT rect, CSTKReportPaintManager* paint, CSTKReportColumn* column, win::HWND owner);
    // Centres the window on the point (screen coordinates) and shows it.
    void CentreOn(win::POINT screen);

protected:
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

private:
    CSTKReportPaintManager* m_pPaintManager = nullptr;
    CSTKReportColumn* m_pColumn = nullptr;
};

// Two arrows, one pointing down above the header row and one pointing up
// below it, shaped by the window's region and filled with the drop arrow
// colour.
class CSTKReportHeaderDropWnd : public win::CWnd {
public:
    explicit CSTKReportHeaderDropWnd(win::COLORREF color) : m_clr(color) {}
    // A window 12 pixels wide and the header height + 20 high.
    win::BOOL Create(int headerHeight, win::HWND owner);
    // The arrows' tips meet at the point (screen coordinates): the window
    // moves to (x - 6, y - height / 2) and shows.
    void SetPos(int x, int y);
    int GetHeight() const { return m_nHeight; }

protected:
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

private:
    win::COLORREF m_clr;
    int m_nHeight = 0;
};

}  // namespace VNT

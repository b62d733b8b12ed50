// Print preview: a view that stands in for a frame's view and shows its
// pages as the printer would print them, scaled to the screen.
//
// Its toolbar (a row of buttons at its top) offers Print, Next Page, Prev
// Page, One Page/Two Page, Zoom In, Zoom Out and Close. Zoom 1 fits the
// page (or the two pages side by side) in the view; zoom 2 and 3 show it at
// twice and four times that, from its top-left corner, with scroll bars
// (and the wheel) to move over what does not fit. Each shown page is
// drawn when shown, through a preview DC (CreatePreviewDC) that answers the
// printer's capabilities, so a page measures as on paper; pages that are
// not shown are never laid out. With an unknown page count a page exists
// when the view's OnPrepareDC leaves m_bContinuePrinting set for it (at
// most CPrintInfo::kPageLimit pages).
#pragma once

#include "platform/mfc/printing/CPrintInfo.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"

#include <memory>
#include <vector>

namespace win {

class CPreviewView : public CView {
    DECLARE_DYNAMIC(CPreviewView)
public:
    // The toolbar's height in pixels.
    static constexpr int kToolbarHeight = 28;

    CPreviewView(CView* original, std::unique_ptr<CPrintInfo> info);
    ~CPreviewView() override;

    // Takes the frame's place of the original view; FALSE (and the object
    // deleted) when the view refused to print or no printer was found.
    static BOOL Start(CView* original, std::unique_ptr<CPrintInfo> info);

    // Back to the original view: the frame's bars, menu and active view
    // return as they were, and this view goes.
    void ClosePreview();

    UINT GetCurrentPage() const { return m_nCurrentPage; }
    UINT GetPagesShown() const { return m_nPages; }
    int GetZoom() const { return m_nZoom; }
    CPrintInfo* GetPrintInfo() const { return m_pInfo.get(); }
    CView* GetOriginalView() const { return m_pOrigView; }
    // The pages drawn so far, in order (each time one was drawn).
    const std::vector<UINT>& GetDrawnPages() const { return m_drawn; }
    // Where page slot 0 or 1 is drawn in the client area at the current zoom
    // and scroll position.
    RECT GetPageRect(int slot) const;
    // How far a zoomed preview is scrolled (0, 0 at zoom 1).
    POINT GetScrollPosition() const { return m_scroll; }

    void OnNextPage();
    void OnPrevPage();
    void OnNumPageChange();
    void OnZoomIn();
    void OnZoomOut();
    void OnPreviewClose();
    void OnPreviewPrint();

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
    void OnDraw(CDC*) override {}
    void OnActivateView(BOOL, CView*, CView*) override {}
    DECLARE_MESSAGE_MAP()

private:
    bool PageExists(UINT page);
    void DrawPage(HDC target, UINT page, const RECT& where);
    void UpdateButtons();
    // The pages' size at the current zoom, fitted to the view as it is
    // without scroll bars, and the area they scroll in.
    SIZE PageSize() const;
    SIZE ContentSize() const;
    void UpdateScrollBars();
    void ScrollTo(int bar, int position);
    void OnScroll(int bar, UINT code);

    CView* m_pOrigView;
    std::unique_ptr<CPrintInfo> m_pInfo;
    CPrintPreviewState m_state;
    UINT m_nCurrentPage = 1;
    UINT m_nPages = 1;
    int m_nZoom = 1;
    POINT m_scroll{0, 0};
    std::vector<UINT> m_drawn;
    UINT m_origId = 0;
};

}  // namespace win

// A tab strip standing alone in a child window: the window feeds its mouse
// and keyboard messages into the strip, lays it out over its client area
// when it changes size and paints it through its painter. Icons come from
// a list of image-manager icons indexed by each tab's image field.
//
// Without a window (Create not called) the strip lays itself out over the
// rectangle given to SetStripRect, measuring with a screen device context.
#pragma once

#include "toolkit/dockingpane/tabs/TabManager.h"

#include <vector>

namespace VNT {

class CSTKImageManagerIcon;

class CSTKTabStripWindow : public CSTKTabManager {
public:
    CSTKTabStripWindow();
    ~CSTKTabStripWindow() override;

    // A child window of parent covering rect.
    win::BOOL Create(win::HWND parent, const win::RECT& rect, win::UINT id);
    win::HWND GetSafeHwnd() const { return m_hWnd; }
    void SetStripRect(const win::RECT& rect);

    // The painter the strip draws with; NULL gives it a default one. The
    // strip takes ownership.
    void SetPaintManager(CSTKTabPaintManager* painter);
    CSTKTabPaintManager* GetPaintManager() const override { return m_pPaintManager; }

    // The icons; each is held by the strip for as long as it is set.
    void SetIcons(const std::vector<CSTKImageManagerIcon*>& icons);

    void Reposition() override;
    void RedrawControl(const win::RECT* rect, win::BOOL leaving) override;
    win::BOOL DrawIcon(win::CDC* dc, win::POINT pt, CSTKTabManagerItem* item, win::BOOL draw, win::SIZE& size) override;
    void OnNavigateButtonClick(CSTKTabManagerNavigateButton* button) override;

    // Draws the whole strip into dc (what WM_PAINT draws).
    void Paint(win::HDC dc);
    // How many times the strip was laid out.
    long GetLayoutCount() const { return m_nLayouts; }
    // The tooltip window that shows the strip's tips (NULL when the
    // tooltip class is not registered).
    win::HWND GetToolTipWindow() const { return m_hTip; }

private:
    static win::LRESULT windowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    win::LRESULT onMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    // Keeps the tip's one tool on what the strip answers for the mouse
    // point and hands the mouse message to the tip.
    void relayToolTip(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void removeTool();

    win::HWND m_hWnd = nullptr;
    win::HWND m_hTip = nullptr;
    int m_nTipId = -1;
    win::RECT m_rcTip{};
    win::RECT m_rcStrip{};
    CSTKTabPaintManager* m_pPaintManager = nullptr;
    std::vector<CSTKImageManagerIcon*> m_icons;
    long m_nLayouts = 0;
    bool m_inLayout = false;
};

}  // namespace VNT

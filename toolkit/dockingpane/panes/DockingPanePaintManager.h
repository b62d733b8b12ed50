// How docking panes look: every docking window asks this painter to draw
// and to measure. It owns the two tab painters (the strips below a docked
// group and the auto-hide strips), a private 63-entry colour table, the
// caption fonts and the metrics derived from them. The base is abstract
// (no caption); CSTKDockingPaneDefaultTheme is theme 0.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CGdiObject.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/color/PaintManagerColor.h"
#include "toolkit/common/theme/WinThemeWrapper.h"

#include <vector>

namespace win {
class CDC;
}

namespace VNT {

class CSTKDockingPane;
class CSTKDockingPaneBase;
class CSTKDockingPaneCaptionButton;
class CSTKDockingPaneMiniWnd;
class CSTKDockingPaneSplitterWnd;
class CSTKDockingPaneTabbedContainer;
class CSTKTabPaintManager;

// splitterStyle bits.
enum STKDockingSplitterStyle {
    stkSplitter3D = 0x01,
    stkSplitterRaised = 0x02,
    stkSplitterGradient = 0x04,
    stkSplitterGradientVert = 0x08,
    stkSplitterGripperLines = 0x100,
    stkSplitterGripperDots = 0x200,
};

// The pane whose state a caption shows: a group's selected pane, a
// floating frame's only pane; NULL otherwise.
const CSTKDockingPane* STKDockingCaptionPane(const CSTKDockingPaneBase* owner);

// The caption band's height for a font whose blank is that tall.
int STKDockingCaptionHeight(int blankHeight, int extra);
// The tab strip's height for a tab font whose blank is that tall.
int STKDockingTabsHeight(int blankHeight);

class CSTKDockingPanePaintManager : public win::CCmdTarget {
public:
    CSTKDockingPanePaintManager();
    ~CSTKDockingPanePaintManager() override;

    virtual void DrawPane(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc);
    virtual void DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) = 0;
    // Lays the buttons out right to left (bottom to top when vertical) from
    // rc's far edge and draws them; rc keeps what they leave.
    virtual void DrawCaptionButtons(win::CDC* dc, const std::vector<CSTKDockingPaneCaptionButton*>& buttons,
                                    win::RECT& rc, win::COLORREF color, int size, int gap, win::BOOL vertical);
    virtual void DrawCaptionButton(win::CDC* dc, CSTKDockingPaneCaptionButton* button, win::COLORREF color);
    virtual void RefreshMetrics();
    virtual void AdjustClientRect(CSTKDockingPaneTabbedContainer* pane, win::RECT& rc, win::BOOL reposition);
    virtual void AdjustCaptionRect(const CSTKDockingPaneTabbedContainer* pane, win::RECT& rc);
    virtual win::RECT GetCaptionGripperRect(const CSTKDockingPaneTabbedContainer*) { return win::RECT{}; }
    virtual void DrawFloatingFrame(win::CDC*, CSTKDockingPaneMiniWnd*, win::RECT) {}
    virtual void DrawSplitter(win::CDC* dc, CSTKDockingPaneSplitterWnd* splitter);
    virtual void DrawCaptionButtonGlyph(win::CDC* dc, CSTKDockingPaneCaptionButton* button, win::POINT pt,
                                        win::COLORREF color);

    // Element index of the table for 0 to 62, the index itself otherwise.
    win::COLORREF GetColor(int index) const;
    void SetColors(int count, const int* indices, const win::COLORREF* colors);
    int GetCurrentSystemTheme() const;
    // Makes both caption fonts from lf (changed for the vertical one) and
    // sets captionHeight; NULL only stores the flag.
    void SetCaptionFontIndirect(win::LOGFONT* lf, win::BOOL useStandardFont = win::FALSE);
    static void DrawSplitterGradient(win::CDC* dc, win::RECT rc, win::HWND splitter, win::HWND site,
                                     const CSTKPaintManagerColorGradient& gradient, win::BOOL horizontal);
    // With showCaptionIcon, the selected pane's icon (its disabled look
    // while the pane's window is disabled) at rc's start; rc then starts
    // past it. An icon longer than rc is not drawn.
    virtual void DrawCaptionIcon(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT& rc, win::BOOL vertical);
    void DrawPinGlyph(win::CDC* dc, int x, int y, win::BOOL lying);
    void DrawMaximizeGlyph(win::CDC* dc, int x, int y, win::BOOL maximize, win::COLORREF color);
    void FillFramedRect(win::CDC* dc, win::RECT rc, int fillEntry, int frameEntry);

    CSTKTabPaintManager* GetPaneTabPaintManager() const { return m_pPaneTabPaintManager; }
    CSTKTabPaintManager* GetAutoHideTabPaintManager() const { return m_pAutoHideTabPaintManager; }

    win::BOOL m_bUseBoldCaptionFont = win::TRUE;
    win::BOOL m_bHighlightActiveCaption = win::TRUE;
    int m_nSplitterSize = 4;
    win::BOOL m_bShowCaption = win::TRUE;
    win::BOOL m_bDrawSingleTab = win::FALSE;
    win::BOOL m_bDrawCaptionIcon = win::FALSE;
    CSTKPaintManagerColor m_clrSplitterGripper;
    CSTKPaintManagerColor m_clrSplitter;
    CSTKPaintManagerColorGradient m_clrSplitterGradient;
    int m_nCaptionButtonStyle = 0;
    // The visual styles of the caption buttons (styles 3 to 6) and the
    // native captions.
    CSTKWinThemeWrapper m_themeToolbar;
    CSTKWinThemeWrapper m_themeExplorerBar;
    CSTKWinThemeWrapper m_themeButton;
    CSTKWinThemeWrapper m_themeWindow;
    int m_nSplitterStyle = 0;
    int m_nCaptionHeight = 18;
    int m_nCaptionHeightExtra = 5;
    int m_nTabsHeight = 24;
    win::CFont m_fntCaption;
    win::CFont m_fntCaptionVertical;
    win::BOOL m_bUseStandardFont = win::TRUE;
    win::COLORREF m_arrColor[STKCOLOR_COUNT] = {};
    int m_nThemeNumber = 0;
    win::RECT m_rcCaptionMargin{0, 2, 0, 1};
    int m_nSystemTheme = stkSystemThemeDefault;
    // Set by themes that follow a visual style's palette: their button
    // looks then use gradients.
    win::BOOL m_bStyleGradients = win::FALSE;

protected:
    int drawStyledCaptionButton(win::CDC* dc, CSTKDockingPaneCaptionButton* button, win::COLORREF* color);

    CSTKTabPaintManager* m_pPaneTabPaintManager = nullptr;
    CSTKTabPaintManager* m_pAutoHideTabPaintManager = nullptr;
};

// Theme 0: a flat band in the caption colours with the title at its left
// and the buttons at its right.
class CSTKDockingPaneDefaultTheme : public CSTKDockingPanePaintManager {
public:
    void DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) override;
    // A themed floating frame: a three-ring border and the caption band
    // with the frame's title and buttons (rc is the window at 0,0).
    void DrawFloatingFrame(win::CDC* dc, CSTKDockingPaneMiniWnd* frame, win::RECT rc) override;
    // Draws the caption band of node in rc; the buttons take its right end.
    virtual void DrawCaptionPart(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc, const win::CString& title,
                                 win::BOOL active, win::BOOL vertical);

protected:
    // The caption's icon and title, indented from the band's start.
    void drawCaptionTitle(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc, const win::CString& title,
                          win::BOOL vertical);
};

}  // namespace VNT

// The docking themes of the Office family: Office (1), native style (3),
// Visio (5), Office 2003 (2), shortcut bar 2003 (7), Office 2007 (10),
// Whidbey (6) and Visual Studio 2005 (9), with the tab palettes and the flat
// tab shape their tab strips use.
#pragma once

#include "toolkit/common/color/PaintManagerColor.h"
#include "toolkit/dockingpane/panes/DockingPaneThemes.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

namespace VNT {

// Theme 1: the grippered caption strip holding a band in the caption
// colours (gradients when asked), outlined only when inactive and flat.
class CSTKDockingPaneOfficeTheme : public CSTKDockingPaneGripperedTheme {
public:
    CSTKDockingPaneOfficeTheme();
    void RefreshMetrics() override;
    void DrawCaptionPart(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc, const win::CString& title,
                         win::BOOL active, win::BOOL vertical) override;
    // Fills the caption band's background; answers the buttons' colour.
    virtual win::COLORREF DrawCaptionBackground(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc, win::BOOL active,
                                                win::BOOL vertical);

    win::BOOL m_bGradientCaptions = win::FALSE;
    CSTKPaintManagerColorGradient m_clrNormalCaption;
    CSTKPaintManagerColorGradient m_clrActiveCaption;
    CSTKPaintManagerColor m_clrNormalCaptionText;
    CSTKPaintManagerColor m_clrActiveCaptionText;
};

// Theme 5: every docked group framed in the panel colours with flat
// captions ended by four gripper lines.
class CSTKDockingPaneVisioTheme : public CSTKDockingPaneOfficeTheme {
public:
    CSTKDockingPaneVisioTheme();
    void RefreshMetrics() override;
    void DrawPane(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) override;
    void DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) override;
    void AdjustCaptionRect(const CSTKDockingPaneTabbedContainer* pane, win::RECT& rc) override;
    // The floating frame of this theme in rc of the frame window: a 3D
    // border in the panel colour, a flat caption strip with the frame's
    // buttons, its title and four gripper lines.
    void DrawFloatingFrameLook(win::CDC* dc, CSTKDockingPaneBase* frame, win::RECT rc, const win::CString& title,
                               win::BOOL active);
    void DrawFloatingFrame(win::CDC* dc, CSTKDockingPaneMiniWnd* frame, win::RECT rc) override;
};

// Theme 3: captions and floating frames in the visual style's small-caption
// and small-frame parts, the buttons as explorer-bar parts. Without visual
// styles it is the Office look with gradient captions and 3D buttons.
class CSTKDockingPaneNativeXPTheme : public CSTKDockingPaneOfficeTheme {
public:
    CSTKDockingPaneNativeXPTheme();
    void DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) override;
    void DrawFloatingFrame(win::CDC* dc, CSTKDockingPaneMiniWnd* frame, win::RECT rc) override;
    void DrawCaptionPart(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc, const win::CString& title,
                         win::BOOL active, win::BOOL vertical) override;
};

// Theme 2: gradient captions with a column of gripper dots and cut corners,
// in fixed blue, olive or silver palettes while a style's colours apply.
class CSTKDockingPaneOffice2003Theme : public CSTKDockingPaneOfficeTheme {
public:
    CSTKDockingPaneOffice2003Theme();
    void RefreshMetrics() override;
    void DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) override;
    win::RECT GetCaptionGripperRect(const CSTKDockingPaneTabbedContainer* pane) override;
    void DrawCaptionPart(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc, const win::CString& title,
                         win::BOOL active, win::BOOL vertical) override;

    // The floating frame of this family (themes 2, 7 and 10) in rc of the
    // frame window: three rings in entry 43, the innermost redrawn in the
    // inactive caption's second colour but for its corners, and the caption
    // strip in the caption gradient holding the frame's caption band.
    void DrawFloatingFrameLook(win::CDC* dc, CSTKDockingPaneBase* frame, win::RECT rc, const win::CString& title,
                               win::BOOL active);
    void DrawFloatingFrame(win::CDC* dc, CSTKDockingPaneMiniWnd* frame, win::RECT rc) override;

    win::BOOL m_bCaptionGripper = win::TRUE;
    win::BOOL m_bRoundedCaption = win::TRUE;

protected:
    // The caption strip at the top (left when vertical) of rc.
    win::RECT captionStrip(const CSTKDockingPaneTabbedContainer* pane, win::RECT rc) const;
};

// Theme 7: large bold Arial captions without a gripper, the inactive ones
// in the dark toolkit gradient.
class CSTKDockingPaneShortcutBar2003Theme : public CSTKDockingPaneOffice2003Theme {
public:
    CSTKDockingPaneShortcutBar2003Theme();
    void RefreshMetrics() override;
    win::RECT GetCaptionGripperRect(const CSTKDockingPaneTabbedContainer*) override { return win::RECT{}; }
};

// Theme 10: colours from the theme image set (fixed blue ones without a
// set) and captions with a light inner edge.
class CSTKDockingPaneOffice2007Theme : public CSTKDockingPaneOffice2003Theme {
public:
    CSTKDockingPaneOffice2007Theme();
    void RefreshMetrics() override;
    void DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) override;
};

// Theme 6: soft gradient captions over flat tabs whose header gradient runs
// across the whole docking site. Palettes follow the colour manager's
// current style, not the painter's own style setting.
class CSTKDockingPaneWhidbeyTheme : public CSTKDockingPaneOfficeTheme {
public:
    CSTKDockingPaneWhidbeyTheme();
    void RefreshMetrics() override;
};

// The base of theme 9: captions outlined on three sides, solid inactive
// ones, and the second tab shape in both strips.
class CSTKDockingPaneVisualStudio2005SecondTheme : public CSTKDockingPaneWhidbeyTheme {
public:
    CSTKDockingPaneVisualStudio2005SecondTheme();
    void RefreshMetrics() override;
    win::COLORREF DrawCaptionBackground(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc, win::BOOL active,
                                        win::BOOL vertical) override;

    win::COLORREF m_clrCaptionBorder = 0;
};

// Theme 9: pane tabs show only the selected tab filled (white, rounded
// outline) with separators between the others; auto-hide tabs are never
// filled.
class CSTKDockingPaneVisualStudio2005Theme : public CSTKDockingPaneVisualStudio2005SecondTheme {
public:
    CSTKDockingPaneVisualStudio2005Theme();
};

// Flat property-page tabs with two more settings: softCorners (the base
// shape's softened corners) and selectedTabOnly (only the selected tab is
// filled; the others are parted by short separators).
class CSTKDockingPaneFlatTabs : public CSTKTabPaintManager::CAppearanceSetPropertyPageFlat {
public:
    // A null margin keeps the flat shape's own.
    CSTKDockingPaneFlatTabs(win::BOOL softCorners, win::BOOL selectedTabOnly, const win::RECT* headerMargin);
    void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) override;

    win::BOOL m_bSelectedTabOnly = win::FALSE;
};

// The Office theme's auto-hide palette: the shadowed set, with dark text on
// flat tabs.
class CSTKDockingPaneOfficePanelColors : public CSTKTabPaintManager::CColorSetVisualStudio {
public:
    void RefreshMetrics() override;
};

// The docking Whidbey palette: header gradients as a slice of one gradient
// across the docking site; selectedOnly fills only the selected tab (and
// only with highlightSelected).
class CSTKDockingPaneWhidbeyColors : public CSTKTabPaintManager::CColorSetOffice2003 {
public:
    CSTKDockingPaneWhidbeyColors(win::BOOL highlightSelected, win::BOOL selectedOnly);
    void RefreshMetrics() override;
    void FillHeader(win::CDC* dc, win::RECT rc, CSTKTabManager* strip) override;
    win::COLORREF FillPropertyButton(win::CDC* dc, win::RECT rc, CSTKTabManagerItem* item) override;

    win::BOOL m_bGradientButtons = win::FALSE;
    win::BOOL m_bSelectedOnly = win::FALSE;
    win::BOOL m_bHighlightSelected = win::FALSE;
};

// Theme 9's palette: greyer tab text under a style's colours.
class CSTKDockingPaneVisualStudio2005Colors : public CSTKDockingPaneWhidbeyColors {
public:
    explicit CSTKDockingPaneVisualStudio2005Colors(win::BOOL highlightSelected)
        : CSTKDockingPaneWhidbeyColors(highlightSelected, win::TRUE) {}
    void RefreshMetrics() override;
};

}  // namespace VNT

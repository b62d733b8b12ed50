// The docking themes beyond the default one, and the table from a theme
// number to its painter. Each theme changes how captions (and with them
// floating frames) look; measuring, splitters and the tab strips are the
// base painter's.
#pragma once

#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"

namespace VNT {

// Theme 4: the caption keeps the background colour and shows its title in
// the button colour followed by a two-bar gripper; the buttons are flat
// until the pointer is over them.
class CSTKDockingPaneGripperedTheme : public CSTKDockingPaneDefaultTheme {
public:
    CSTKDockingPaneGripperedTheme();
    void DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) override;
    void DrawCaptionPart(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc, const win::CString& title,
                         win::BOOL active, win::BOOL vertical) override;
};

// Theme 8: a light caption without margins in the regular (not bold) font;
// its title and larger buttons sit on the docking area's own background.
// Without visual styles the tab strips use the flat and the tool-window tab
// shapes.
class CSTKDockingPaneExplorerTheme : public CSTKDockingPaneGripperedTheme {
public:
    CSTKDockingPaneExplorerTheme();
    void RefreshMetrics() override;
    void DrawCaptionPart(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc, const win::CString& title,
                         win::BOOL active, win::BOOL vertical) override;
};

// A new painter for the theme number: the default theme for 0 and every
// number without a theme of its own. The number is kept in the painter.
CSTKDockingPanePaintManager* STKCreateDockingTheme(int theme);

// The caption's title in rc (horizontal: vertically centred, ended by an
// ellipsis; vertical: turned, running down from rc's top). With measure
// the width the title takes along the caption (horizontal: only when
// measuring); 0 otherwise. An empty title draws nothing and gives 0.
// TRUE without a selected pane (a group's, a floating frame's only one),
// else whether that pane's window is enabled.
win::BOOL STKIsDockingCaptionEnabled(CSTKDockingPaneBase* node);
// The caption band's far end gives up n pixels.
void STKShortenDockingCaption(win::RECT& rc, int n, win::BOOL vertical);
// The caption band's start moves `along` pixels in along the caption and
// one pixel across it.
void STKIndentDockingCaption(win::RECT& rc, int along, win::BOOL vertical);

int STKDrawDockingCaptionText(win::CDC* dc, CSTKDockingPanePaintManager* painter, const win::CString& title,
                              win::RECT rc, win::BOOL vertical, win::BOOL measure);

}  // namespace VNT

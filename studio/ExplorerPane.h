// The explorer pane: its window in the main frame (pane "Explorer") and the
// reflection metadata classes it reads.
#pragma once

namespace VNT {

class CSelectionTreeCtrl;

// Declares the metadata classes and installs the pane's window factory.
// Called once by registerStudioPanes.
void registerExplorerPane();

// The explorer of the main frame's pane, or null while the pane has no
// window.
CSelectionTreeCtrl* explorerTree();

}  // namespace VNT

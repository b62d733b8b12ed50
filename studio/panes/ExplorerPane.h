// The explorer pane: its window in the main frame (pane "Explorer") and the
// reflection metadata classes it reads.
#pragma once

#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace win {
class CWnd;
}

namespace VNT {

class CSelectionTreeCtrl;

// Declares the metadata classes and installs the pane's window factory.
// Called once by registerStudioPanes.
void registerExplorerPane();

// Makes the pane's window inside the parent: a view that the selection
// tree fills (it releases itself with its window). Null when the tree or a
// window cannot be made.
win::HWND createExplorerPane(win::CWnd* parent);

// The explorer of the main frame's pane, or null while the pane has no
// window.
CSelectionTreeCtrl* explorerTree();

// The explorer's visible items, one line each, top to bottom:
//     item "NAME" depth=D selected=0|1 expanded=0|1 rect=L,T,R,B
// (the label's rectangle on the screen). False with a reason while the
// pane has no explorer.
bool describeExplorerTree(std::vector<std::string>* lines, std::string* error);

}  // namespace VNT

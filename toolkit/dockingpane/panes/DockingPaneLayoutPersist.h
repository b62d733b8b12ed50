// Saving and loading a docking layout through the property exchange (an
// XML section, an archive or any other flavour). A saved layout is one
// section holding "Summary" (Panes, Schema, TopContainer, Client) and one
// section "Pane-N" per node, nodes numbered 1..Panes: the panes first in
// pane-list order, then the other nodes in node-list order; every link to
// another node is written as that node's number, 0 meaning none.
//
// Loading reads and checks the whole file before it builds a single node:
// node types, links of the wrong kind, a node with two parents, cycles,
// pane ids that are 0 or repeated, counts beyond kSTKDockingLayoutMaxNodes
// and nesting beyond kSTKDockingLayoutMaxDepth fail the load. The layout functions themselves are members of
// CSTKDockingPaneLayout (DoPropExchange, Load, Save, Serialize) and of the
// manager (DoPropExchange, which loads into a separate layout so that a
// failed load leaves the live one as it was).
#pragma once

#include "platform/window/WinTypes.h"

namespace VNT {

class CSTKDockingPaneManager;

// The most nodes a loaded layout may have, and the deepest nesting of
// containers (the layout walks its tree recursively).
constexpr int kSTKDockingLayoutMaxNodes = 4096;
constexpr int kSTKDockingLayoutMaxDepth = 256;
// The schema from which panes also keep their tab colour, help id and tag.
constexpr int kSTKDockingLayoutTabColorSchema = 10;

// The manager's layout as an XML file of its own (root element
// "DockingPane"), replacing the file atomically; FALSE when it could not be
// written (the old file stays).
win::BOOL STKSaveDockingLayoutFile(CSTKDockingPaneManager* manager, const char* path);
// Loads such a file; FALSE, with the live layout untouched, when the file
// cannot be read or does not check out.
win::BOOL STKLoadDockingLayoutFile(CSTKDockingPaneManager* manager, const char* path);

}  // namespace VNT

// The explorer pane: its window in the main frame (pane "Explorer") and the
// reflection metadata classes it reads.
#pragma once

namespace VNT {

// Declares the metadata classes and installs the pane's window factory.
// Called once by registerStudioPanes.
void registerExplorerPane();

}  // namespace VNT

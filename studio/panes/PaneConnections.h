// Joins panes that were built apart: the settings dialog gets its
// property grid, and the insert-object dialog the classes' metadata and
// icons from the explorer's reflection metadata and class images.
#pragma once

namespace VNT {

void connectStudioPanes();

}  // namespace VNT

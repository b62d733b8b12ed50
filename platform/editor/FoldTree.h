// The fold margin's tree: which folding marker (25 to 31) each line shows
// and the lines that join them. A fold's header shows the open (31) or
// closed (30) folder; a line inside a fold shows the sub-tree's vertical
// line (29), the last line of a fold the tail's corner (28), or, when an
// outer fold goes on past it, the middle tail's T (27). A header inside
// another fold has the outer fold's vertical line behind its box, and an
// open folder a line from its box down to the fold below. (Markers 25 and
// 26, a header that also ends a fold, are never given: the Lua folding
// opens a fold only on a line whose net count of openings is positive.)
#pragma once

#include "platform/editor/CodeDocument.h"

#include <cstdint>
#include <vector>

namespace win {
namespace editor {

// The folding markers of the line's place in the tree (bits 25 to 31).
std::uint32_t foldTreeMarkers(CodeDocument& doc, int line);

// One straight line of the tree inside a margin cell, from (x0, y0) to
// (x1, y1) inclusive, drawn in the background colour of `marker`.
struct FoldStroke {
    int x0, y0, x1, y1;
    int marker;
};

// The tree's lines for the markers a cell shows, in a cell of this size:
// the vertical line through the cell's middle, the corner's arm reaching
// the right edge of the folder box (of `box` pixels).
std::vector<FoldStroke> foldTreeStrokes(std::uint32_t markers, int width, int height, int box);

// Markers drawn as lines of the tree, not as symbols.
constexpr std::uint32_t kFoldLineMarkers = 0x3E000000u;  // 25 to 29

}  // namespace editor
}  // namespace win

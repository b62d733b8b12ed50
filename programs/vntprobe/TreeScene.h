// The "tree" scene of vntprobe's ui family: a tree view of 3 roots x 4
// children x 4 grandchildren (the third root's children come when it first
// expands, its child count asked of the parent), a drop-down list combo
// box, and two tools: one with a standard tip and one with a balloon tip.
// The tree has check boxes and an image per item. A script clicks the
// first root's button, edits the second root's label to "abc", opens the
// combo with Alt+Down, moves down and presses Enter, rests the pointer on
// each tool, ticks the first child's box, and drags that child, whose drag
// image it then moves over the screen.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   expand ITEMEXPANDING ITEMEXPANDED   (the tree's notes for the click)
//   callback-children asked             (the third root's count was asked)
//   label-edit abc                      (the second root's label after the edit)
//   combo CBN_DROPDOWN CBN_SELCHANGE CBN_SELENDOK CBN_CLOSEUP
//   tip-shown 500                       (ms from resting on the first tool to its tip)
//   balloon-shown stem=up               (the second tool's balloon, its stem side)
//   tree-check ITEMCHANGING ITEMCHANGED 2  (a click on r0c0's check box: its notes, the new state image)
//   drag-image-moved 100 50             (the tree's drag image of r0c0, its hot spot after DragMove(100, 50))
//   tree-drag r0c0                      (the item TVN_BEGINDRAG named when a press on it moved)
// The picture is the window with the tree and the combo. False (with the
// reason as the last fact) when the scene cannot be made.
bool runTreeScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe

// Moving a keyboard selection through ribbon controls: Tab steps through
// the controls in their order (wrapping at the ends), an arrow goes to the
// nearest control on that side.
#pragma once

#include "toolkit/ribbon/bar/RibbonControl.h"

#include <vector>

namespace VNT {

// Keys the ribbon's keyboard handling tells apart.
constexpr int kRibbonKeyTab = 0x09;
constexpr int kRibbonKeyAlt = 0x12;
constexpr int kRibbonKeyF10 = 0x79;
constexpr int kRibbonKeyReturn = 0x0D;
constexpr int kRibbonKeyEscape = 0x1B;
constexpr int kRibbonKeySpace = 0x20;
constexpr int kRibbonKeyLeft = 0x25;
constexpr int kRibbonKeyUp = 0x26;
constexpr int kRibbonKeyRight = 0x27;
constexpr int kRibbonKeyDown = 0x28;

// Whether a control takes the keyboard selection: shown, enabled and not a
// label.
bool RibbonSelectable(const CSTKRibbonControl* control);

// The control `key` (with `shift` for Tab) moves the selection to, from
// `from` (none: the first control for Tab, Right and Down, the last for the
// others), among the selectable ones of `order`. None when nothing is
// selectable or no control lies in the arrow's direction, and for keys that
// do not move.
CSTKRibbonControl* RibbonNavigate(const std::vector<CSTKRibbonControl*>& order, const CSTKRibbonControl* from, int key,
                                  bool shift);

}  // namespace VNT

/*
 * Decides which control a key press selects next, from an ordered list and the controls'
 * rectangles. RibbonNavigate first reduces the list with RibbonSelectable, then steps by position
 * for Tab or compares rectangles for an arrow. Nothing is kept between calls, so the rectangles
 * must already hold the current layout.
 */
#include "toolkit/ribbon/bar/RibbonNavigation.h"

#include <algorithm>
#include <cstdlib>

namespace VNT {

bool RibbonSelectable(const CSTKRibbonControl* control) {
    return control && control->IsVisible() && control->enabled && control->type != stkRibbonLabel;
}

CSTKRibbonControl* RibbonNavigate(const std::vector<CSTKRibbonControl*>& order, const CSTKRibbonControl* from, int key,
                                  bool shift) {
    std::vector<CSTKRibbonControl*> items;
    for (CSTKRibbonControl* control : order)
        if (RibbonSelectable(control))
            items.push_back(control);
    if (items.empty())
        return nullptr;
    const bool forward = key == kRibbonKeyRight || key == kRibbonKeyDown || (key == kRibbonKeyTab && !shift);
    const bool vertical = key == kRibbonKeyUp || key == kRibbonKeyDown;
    if (key != kRibbonKeyTab && key != kRibbonKeyLeft && key != kRibbonKeyRight && !vertical)
        return nullptr;
    // A null selection, or one that has since been hidden or disabled, is not in the filtered
    // list, so movement starts from an end. Past this check `from` is known to be non-null.
    const auto at = std::find(items.begin(), items.end(), from);
    if (at == items.end())
        return forward ? items.front() : items.back();
    if (key == kRibbonKeyTab) {
        const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(items.size());
        const std::ptrdiff_t index = at - items.begin();
        // Adding count - 1 steps back without a negative remainder: from index 0 of 3, (0 + 2) % 3
        // gives 2, the last control.
        return items[static_cast<std::size_t>((index + (forward ? 1 : count - 1)) % count)];
    }
    // The nearest control wholly beyond the selected one's edge in the
    // arrow's direction: one in line with it (overlapping across the
    // direction) first, then the least gap, then the least distance between
    // centres across the direction.
    const win::RECT& f = from->rect;
    const int across = vertical ? (f.left + f.right) / 2 : (f.top + f.bottom) / 2;
    CSTKRibbonControl* best = nullptr;
    bool bestInLine = false;
    int bestGap = 0;
    int bestSide = 0;
    for (CSTKRibbonControl* control : items) {
        const win::RECT& r = control->rect;
        int gap = 0;
        if (vertical)
            gap = forward ? r.top - f.bottom : f.top - r.bottom;
        else
            gap = forward ? r.left - f.right : f.left - r.right;
        // Touching edges give a gap of 0 and still count; an overlap gives a negative gap and is
        // passed over.
        if (control == from || gap < 0)
            continue;
        const int side = std::abs((vertical ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2) - across);
        const bool inLine = vertical ? r.left < f.right && f.left < r.right : r.top < f.bottom && f.top < r.bottom;
        if (!best || (inLine && !bestInLine) ||
            (inLine == bestInLine && (gap < bestGap || (gap == bestGap && side < bestSide)))) {
            best = control;
            bestInLine = inLine;
            bestGap = gap;
            bestSide = side;
        }
    }
    return best;
}

}  // namespace VNT

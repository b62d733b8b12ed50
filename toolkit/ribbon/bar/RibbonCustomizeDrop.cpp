// Customise drag and drop onto the ribbon: a control dragged from a bar or
// the customise sheet lands in a group of the selected tab or in the
// quick-access toolbar, in front of or behind the control under the
// pointer.
#include "toolkit/ribbon/bar/RibbonBar.h"

#include <algorithm>

namespace VNT {

namespace {

// The I-beam at the left (in front) or right (behind) edge of a control.
win::RECT ribbonDropIndicator(const win::RECT& control, bool behind) {
    const int x = behind ? control.right : control.left;
    return win::RECT{x - 1, control.top, x + 1, control.bottom};
}

// The place among `controls` (the visible ones, in order) that (x, y)
// points at: in front of the control under it, or behind it past its
// middle; -1 when no control is under it.
int ribbonDropIndex(const std::vector<STKRibbonControlPtr>& controls, int x, int y, win::RECT* indicator) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const CSTKRibbonControl& control = *controls[i];
        if (!control.IsVisible() || !RectContains(control.rect, x, y))
            continue;
        const bool behind = x >= (control.rect.left + control.rect.right) / 2;
        *indicator = ribbonDropIndicator(control.rect, behind);
        return static_cast<int>(i) + (behind ? 1 : 0);
    }
    return -1;
}

}  // namespace

bool CSTKRibbonBar::FindCustomizeDropPlace(int x, int y, STKRibbonDropPlace* place) const {
    STKRibbonDropPlace found;
    if (quickAccessVisible && RectContains(quickAccessRect, x, y)) {
        found.quickAccess = true;
        found.index = ribbonDropIndex(m_quickAccess, x, y, &found.indicator);
        if (found.index < 0) {
            // Past the last shown control: at the end.
            found.index = static_cast<int>(m_quickAccess.size());
            int right = quickAccessRect.left;
            for (const auto& control : m_quickAccess)
                if (control->IsVisible())
                    right = control->rect.right;
            found.indicator = win::RECT{right - 1, quickAccessRect.top, right + 1, quickAccessRect.bottom};
        }
    } else if (CSTKRibbonGroup* group = HitTestGroup(x, y)) {
        // A collapsed group shows no controls to drop between.
        if (group->collapsed)
            return false;
        found.group = group;
        found.index = ribbonDropIndex(group->GetControls(), x, y, &found.indicator);
        if (found.index < 0) {
            found.index = static_cast<int>(group->GetControls().size());
            int right = group->rect.left + 4;
            for (const auto& control : group->GetControls())
                if (control->IsVisible())
                    right = std::max(right, static_cast<int>(control->rect.right));
            found.indicator =
                win::RECT{right - 1, group->rect.top + 3, right + 1, group->rect.bottom - metrics.groupCaptionHeight};
        }
    } else {
        return false;
    }
    if (place)
        *place = found;
    return true;
}

CSTKRibbonControl* CSTKRibbonBar::CustomizeDrop(const CSTKRibbonControl& dragged, const STKRibbonDropPlace& place) {
    if (place.quickAccess)
        return AddToQuickAccess(dragged, place.index);
    if (!place.group)
        return nullptr;
    STKRibbonControlPtr copy = dragged.Clone();
    copy->hide = 0;
    copy->beginGroup = false;
    const std::vector<STKRibbonControlPtr>& controls = place.group->GetControls();
    if (place.index >= 0 && place.index < static_cast<int>(controls.size()) &&
        controls[static_cast<std::size_t>(place.index)]->beginGroup) {
        controls[static_cast<std::size_t>(place.index)]->beginGroup = false;
        copy->beginGroup = true;
    }
    place.group->Insert(place.index, copy);
    // The new control shows only on the selected tab.
    updateGroupHideBits();
    Invalidate();
    return copy.get();
}

}  // namespace VNT

/*
 * Lays out a private copy of a collapsed group for a popup, and works out where a minimised
 * ribbon's tab popup opens. The constructor fixes the copy's layout and size once. The other
 * methods then pair copy and source controls by index, so they rely on Copy keeping the controls
 * in order.
 */
#include "toolkit/ribbon/bar/RibbonPopups.h"

#include <algorithm>

namespace VNT {

// A null source gives an empty group, so m_copy is never null and the other methods use it
// unchecked.
CSTKRibbonGroupPopup::CSTKRibbonGroupPopup(const STKRibbonGroupPtr& source, const STKRibbonMetrics& metrics,
                                           int groupsHeight)
    : m_source(source), m_copy(source ? source->Copy() : std::make_unique<CSTKRibbonGroup>(0, "")) {
    m_borders = win::RECT{2, 2, 3, metrics.groupCaptionHeight + 1};
    // CalcWidth has to run before Place and SetRect, because both take the width it returns.
    m_copy->BeginLayout(metrics, groupsHeight);
    const int width = m_copy->CalcWidth();
    m_copy->Place(width, 0, 0);
    m_copy->EndLayout();
    m_copy->SetRect(win::RECT{0, 0, width, groupsHeight - 7}, metrics);
    m_size = win::SIZE{m_borders.left + m_borders.right + width, groupsHeight - 7};
}

std::vector<CSTKRibbonControl*> CSTKRibbonGroupPopup::Controls() const {
    std::vector<CSTKRibbonControl*> controls;
    for (const auto& control : m_copy->GetControls())
        controls.push_back(control.get());
    return controls;
}

CSTKRibbonControl* CSTKRibbonGroupPopup::CopyOf(const CSTKRibbonControl* source) const {
    if (!m_source || !source)
        return nullptr;
    const auto& from = m_source->GetControls();
    const auto& to = m_copy->GetControls();
    // Bounded by both lists, because the source group can gain or lose controls while the popup is
    // open.
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
        if (from[i].get() == source)
            return to[i].get();
    return nullptr;
}

void CSTKRibbonGroupPopup::Run(CSTKRibbonControl* control) {
    if (!control || !control->enabled)
        return;
    const auto& to = m_copy->GetControls();
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (to[i].get() != control)
            continue;
        ++control->executed;
        // The group may have changed since the popup opened: only a
        // control of the same id at the same place runs.
        if (m_source && i < m_source->GetControls().size() && m_source->GetControls()[i]->id == control->id)
            ++m_source->GetControls()[i]->executed;
        return;
    }
}

std::vector<STKRibbonKeyboardTip> CSTKRibbonGroupPopup::CreateKeyboardTips(int groupCaptionHeight) const {
    std::vector<STKRibbonKeyboardTip> tips;
    CSTKRibbonBar::AppendGroupKeyboardTips(*m_copy, win::RECT{0, 0, m_size.cx, m_size.cy}, groupCaptionHeight, tips);
    return tips;
}

win::RECT RibbonTabPopupRect(const win::RECT& tabScreen, const win::RECT& ribbonScreen, const win::RECT& workArea,
                             int groupsHeight) {
    int left = std::max(ribbonScreen.left, workArea.left);
    int width = RectWidth(ribbonScreen);
    // With a ribbon from 100 to 1100 and a work area ending at 1000, the width shrinks from 1000
    // to 896, which puts the right edge at 996.
    if (left + width > workArea.right - 4)
        width = workArea.right - left - 4;
    // A left edge beyond the work area's right side would otherwise give a negative width.
    width = std::max(0, width);
    int top = tabScreen.bottom;
    if (top + groupsHeight > workArea.bottom)
        top = tabScreen.top - groupsHeight;
    return win::RECT{left, top, left + width, top + groupsHeight};
}

}  // namespace VNT

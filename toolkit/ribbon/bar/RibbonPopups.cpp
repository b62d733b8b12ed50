#include "toolkit/ribbon/bar/RibbonPopups.h"

#include <algorithm>

namespace VNT {

CSTKRibbonGroupPopup::CSTKRibbonGroupPopup(const STKRibbonGroupPtr& source, const STKRibbonMetrics& metrics,
                                           int groupsHeight)
    : m_source(source), m_copy(source ? source->Copy() : std::make_unique<CSTKRibbonGroup>(0, ""))
{
    m_borders = win::RECT{2, 2, 3, metrics.groupCaptionHeight + 1};
    m_copy->BeginLayout(metrics, groupsHeight);
    const int width = m_copy->CalcWidth();
    m_copy->Place(width, 0, 0);
    m_copy->EndLayout();
    m_size = win::SIZE{m_borders.left + m_borders.right + width, groupsHeight - 7};
}

win::RECT RibbonTabPopupRect(const win::RECT& tabScreen, const win::RECT& ribbonScreen, const win::RECT& workArea,
                             int groupsHeight)
{
    int left = std::max(ribbonScreen.left, workArea.left);
    int width = RectWidth(ribbonScreen);
    if (left + width > workArea.right - 4)
        width = workArea.right - left - 4;
    width = std::max(0, width);
    int top = tabScreen.bottom;
    if (top + groupsHeight > workArea.bottom)
        top = tabScreen.top - groupsHeight;
    return win::RECT{left, top, left + width, top + groupsHeight};
}

}  // namespace VNT

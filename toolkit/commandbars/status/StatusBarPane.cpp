/*
 * Looks up a pane's own font and its icon on request, answering null when the pane has none.
 */
#include "toolkit/commandbars/status/StatusBarPane.h"

#include "toolkit/common/images/ImageManager.h"

namespace VNT {

win::CFont* CSTKStatusBarPane::GetTextFont() { return m_fntText.GetSafeHandle() ? &m_fntText : nullptr; }

CSTKImageManagerIcon* CSTKStatusBarPane::GetImage() const {
    if (m_nIconId == -1)
        return nullptr;
    return CSTKImageManager::Instance().GetImage(static_cast<win::UINT>(m_nIconId));
}

}  // namespace VNT

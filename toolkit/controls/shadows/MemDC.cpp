/*
 * The constructor builds the off-screen context in stages, and m_hDC and m_bValid record how far
 * it got, so the destructor undoes just what was made. Bitmap pixel (0,0) stands for the
 * rectangle's top left corner and no origin is shifted, so callers draw in bitmap coordinates.
 */
#include "toolkit/controls/shadows/MemDC.h"

#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/objects/Objects.h"

namespace VNT {

CSTMemDC::CSTMemDC(win::CDC* target, const win::RECT& rect, win::COLORREF fill) : m_pDC(target), m_rect(rect) {
    if (!target || !target->GetSafeHdc())
        return;
    if (m_rect.right <= m_rect.left || m_rect.bottom <= m_rect.top)
        win::GetClipBox(target->GetSafeHdc(), &m_rect);
    const int width = m_rect.right - m_rect.left;
    const int height = m_rect.bottom - m_rect.top;
    if (width <= 0 || height <= 0 || !CreateCompatibleDC(target))
        return;
    if (!m_bitmap.CreateCompatibleBitmap(target, width, height)) {
        DeleteDC();
        return;
    }
    m_pOldBitmap = SelectObject(&m_bitmap);
    if (fill != kNoFill) {
        const win::RECT all{0, 0, width, height};
        const win::HBRUSH brush = win::CreateSolidBrush(fill);
        win::FillRect(m_hDC, &all, brush);
        win::DeleteObject(brush);
    }
    m_bValid = win::TRUE;
}

CSTMemDC::~CSTMemDC() {
    if (!m_hDC)
        return;
    // The target is used again here, so it must outlive this object unless Discard was called
    // first.
    if (m_bValid)
        win::BitBlt(m_pDC->GetSafeHdc(), m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                    m_rect.bottom - m_rect.top, m_hDC, 0, 0, win::SRCCOPY);
    // GDI will not delete a bitmap that is still selected into a context, so the old one goes back
    // first.
    if (m_pOldBitmap)
        SelectObject(m_pOldBitmap);
    m_bitmap.DeleteObject();
    DeleteDC();
}

void CSTMemDC::FromTarget() {
    if (m_hDC && m_pDC)
        win::BitBlt(m_hDC, 0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_pDC->GetSafeHdc(),
                    m_rect.left, m_rect.top, win::SRCCOPY);
}

}  // namespace VNT

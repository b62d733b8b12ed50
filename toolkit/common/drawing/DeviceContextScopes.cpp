/*
 * Changes a device context in a constructor and undoes the change in the destructor, so an
 * object's lifetime sets how long a bitmap, font, pen, brush or text colour stays in force. The
 * handle that SelectObject gave back is kept and selected again before an owned object is deleted,
 * since GDI objects must not be deleted while selected. The buffer and compatible classes also own
 * a memory DC; the others work on the caller's DC, which must outlive them.
 */
#include "toolkit/common/drawing/DeviceContextScopes.h"

#include <algorithm>

namespace VNT {

using namespace win;

CSTKBufferDC::CSTKBufferDC(HDC target, const RECT& rect) : m_hDestDC(target), m_rect(rect) {
    create(rect, rect.right, rect.bottom);
}

CSTKBufferDC::CSTKBufferDC(CPaintDC& paintDC) : m_hDestDC(paintDC.m_hDC), m_rect(paintDC.m_ps.rcPaint) {
    create(m_rect, std::max(1L, static_cast<long>(m_rect.right)), std::max(1L, static_cast<long>(m_rect.bottom)));
    if (m_hDC)
        IntersectClipRect(m_hDC, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
}

// The bitmap spans from the origin to the rectangle's right and bottom edges, so the target's
// coordinates work unshifted: (100, 50, 300, 80) gets a bitmap of 300 by 80.
void CSTKBufferDC::create(const RECT&, int width, int height) {
    if (!m_hDestDC || width <= 0 || height <= 0)
        return;
    if (!Attach(::win::CreateCompatibleDC(m_hDestDC)))
        return;
    // Made from the target, because a new memory DC holds a monochrome bitmap and would yield
    // another. On failure the DC goes too, and the null m_hDC makes the destructor copy nothing.
    if (!m_bitmap.Attach(CreateCompatibleBitmap(m_hDestDC, width, height))) {
        ::win::DeleteDC(Detach());
        return;
    }
    m_hOldBitmap = ::win::SelectObject(m_hDC, m_bitmap.m_hObject);
}

CSTKBufferDC::~CSTKBufferDC() {
    if (!m_hDC)
        return;
    if (m_hDestDC)
        ::win::BitBlt(m_hDestDC, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_hDC,
                      m_rect.left, m_rect.top, SRCCOPY);
    ::win::SelectObject(m_hDC, m_hOldBitmap);
    m_bitmap.DeleteObject();
    ::win::DeleteDC(Detach());
}

CSTKBitmapDC::CSTKBitmapDC(CDC* dc, CBitmap* bitmap) : m_hDC(dc ? dc->m_hDC : nullptr) {
    if (m_hDC && bitmap)
        m_hOldBitmap = ::win::SelectObject(m_hDC, bitmap->m_hObject);
}

CSTKBitmapDC::~CSTKBitmapDC() {
    if (m_hDC && m_hOldBitmap)
        ::win::SelectObject(m_hDC, m_hOldBitmap);
}

CSTKFontDC::CSTKFontDC(CDC* dc, CFont* font) : m_pDC(dc) { SetFont(font); }

CSTKFontDC::CSTKFontDC(CDC* dc, CFont* font, COLORREF textColor) : m_pDC(dc) {
    SetFont(font);
    SetColor(textColor);
}

CSTKFontDC::~CSTKFontDC() {
    ReleaseFont();
    ReleaseColor();
}

void CSTKFontDC::SetFont(CFont* font) {
    if (!m_pDC || !m_pDC->m_hDC || !font || !font->m_hObject)
        return;
    HGDIOBJ old = ::win::SelectObject(m_pDC->m_hDC, font->m_hObject);
    // A second call leaves the remembered font alone, so releasing goes back to the one from
    // before the first call.
    if (!m_hOldFont)
        m_hOldFont = old;
}

void CSTKFontDC::SetColor(COLORREF color) {
    if (!m_pDC || !m_pDC->m_hDC || color == CLR_NONE)
        return;
    const COLORREF old = ::win::SetTextColor(m_pDC->m_hDC, color);
    if (m_clrOldTextColor == CLR_NONE)
        m_clrOldTextColor = old;
}

void CSTKFontDC::ReleaseFont() {
    if (m_pDC && m_pDC->m_hDC && m_hOldFont)
        ::win::SelectObject(m_pDC->m_hDC, m_hOldFont);
    // Cleared so that a second release does nothing and a later SetFont remembers afresh.
    m_hOldFont = nullptr;
}

void CSTKFontDC::ReleaseColor() {
    if (m_pDC && m_pDC->m_hDC && m_clrOldTextColor != CLR_NONE)
        ::win::SetTextColor(m_pDC->m_hDC, m_clrOldTextColor);
    m_clrOldTextColor = CLR_NONE;
}

CSTKPenDC::CSTKPenDC(HDC hdc, COLORREF color) : m_hDC(hdc) {
    m_pen.CreatePen(PS_SOLID, 1, color);
    if (m_hDC)
        m_hOldPen = ::win::SelectObject(m_hDC, m_pen.m_hObject);
}

// This body runs before m_pen is destroyed, so the pen has left the DC by the time its handle is
// deleted.
CSTKPenDC::~CSTKPenDC() {
    if (m_hDC && m_hOldPen)
        ::win::SelectObject(m_hDC, m_hOldPen);
}

CSTKBrushDC::CSTKBrushDC(HDC hdc, COLORREF color) : m_hDC(hdc) {
    m_brush.CreateSolidBrush(color);
    if (m_hDC)
        m_hOldBrush = ::win::SelectObject(m_hDC, m_brush.m_hObject);
}

CSTKBrushDC::~CSTKBrushDC() {
    if (m_hDC && m_hOldBrush)
        ::win::SelectObject(m_hDC, m_hOldBrush);
}

CSTKCompatibleDC::CSTKCompatibleDC(CDC* dc, CBitmap* bitmap)
    : CSTKCompatibleDC(dc, bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr) {}

CSTKCompatibleDC::CSTKCompatibleDC(CDC* dc, HBITMAP bitmap) {
    CreateCompatibleDC(dc);
    if (m_hDC && bitmap)
        m_hOldBitmap = ::win::SelectObject(m_hDC, bitmap);
}

CSTKCompatibleDC::~CSTKCompatibleDC() {
    if (m_hDC && m_hOldBitmap)
        ::win::SelectObject(m_hDC, m_hOldBitmap);
    DeleteDC();
}

}  // namespace VNT

/*
 * Wraps device context handles and keeps apart those it must delete from those it merely refers
 * to. Only CreateCompatibleDC marks a handle as owned; wrappers from FromHandle and attached
 * handles leave the DC alive when they go. The window DC classes attach in the constructor and, in
 * the destructor, detach before giving the handle back in the way it was got.
 */
#include "platform/mfc/window/CDC.h"

#include "platform/mfc/window/CWnd.h"

#include "platform/mfc/window/TempHandleMap.h"

namespace win {

IMPLEMENT_DYNAMIC(CDC, CObject)

namespace {

TempHandleMap<HDC, CDC>& tempDCs() {
    // The map is kept per thread. Its callback detaches the handle, so a temporary wrapper lets go
    // of the DC without deleting it.
    thread_local TempHandleMap<HDC, CDC> map([](CDC* dc) { dc->Detach(); });
    return map;
}

}  // namespace

CDC::~CDC() {
    if (m_bOwned)
        DeleteDC();
}

CDC* CDC::FromHandle(HDC hdc) {
    if (!hdc)
        return nullptr;
    return tempDCs().get(hdc, [hdc] {
        auto* dc = new CDC;
        dc->m_hDC = hdc;
        return dc;
    });
}

void CDC::DeleteTempMap() { tempDCs().clear(); }

BOOL CDC::Attach(HDC hdc) {
    // A CDC that already holds a handle refuses another, so the one it has can't be lost by
    // overwriting.
    if (m_hDC || !hdc)
        return FALSE;
    m_hDC = hdc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC hdc = m_hDC;
    m_hDC = nullptr;
    m_bOwned = FALSE;
    return hdc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    if (!Attach(::win::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)))
        return FALSE;
    m_bOwned = TRUE;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    // Detach clears both handle and ownership before the deletion, so the destructor finds nothing
    // left to delete.
    return ::win::DeleteDC(Detach());
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    if (!object)
        return nullptr;
    // The object selected before should be selected back before the new one is deleted, since GDI
    // objects must not be deleted while selected.
    return CGdiObject::FromHandle(::win::SelectObject(m_hDC, object->m_hObject));
}

CPen* CDC::SelectObject(CPen* pen) {
    return pen ? CPen::FromHandle(static_cast<HPEN>(::win::SelectObject(m_hDC, pen->m_hObject))) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    return brush ? CBrush::FromHandle(static_cast<HBRUSH>(::win::SelectObject(m_hDC, brush->m_hObject))) : nullptr;
}

CFont* CDC::SelectObject(CFont* font) {
    return font ? CFont::FromHandle(static_cast<HFONT>(::win::SelectObject(m_hDC, font->m_hObject))) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return bitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(::win::SelectObject(m_hDC, bitmap->m_hObject))) : nullptr;
}

CGdiObject* CDC::SelectStockObject(int index) {
    return CGdiObject::FromHandle(::win::SelectObject(m_hDC, GetStockObject(index)));
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
    HBRUSH brush = ::win::CreateSolidBrush(color);
    ::win::FillRect(m_hDC, rect, brush);
    ::win::DeleteObject(brush);
}

SIZE CDC::GetTextExtent(const char* text, int count) const {
    SIZE size;
    GetTextExtentPoint32(m_hDC, text, count, &size);
    return size;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC() {
    // EndPaint releases the DC, so the base class must no longer hold it.
    Detach();
    EndPaint(m_hWnd, &m_ps);
}

// A null window gives the DC of the whole screen; CPaintDC, in contrast, needs a window.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(GetDC(m_hWnd)); }

CClientDC::~CClientDC() { ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ReleaseDC(m_hWnd, Detach()); }

}  // namespace win

/*
 * Ties the lifetime of a GDI handle to a C++ wrapper. Attach takes ownership, Detach gives it up,
 * and the destructor deletes whatever is still held. Wrappers made by FromHandle only borrow: they
 * sit in a per-thread map whose cleanup detaches them, so their destructors find no handle to
 * delete.
 */
#include "platform/mfc/window/CGdiObject.h"

#include "platform/mfc/window/CDC.h"

#include "platform/mfc/window/TempHandleMap.h"

#include <utility>

namespace win {

IMPLEMENT_DYNAMIC(CGdiObject, CObject)

namespace {

using Key = std::pair<HGDIOBJ, CGdiObject* (*)()>;

// The key pairs the handle with the factory function, so one handle asked for as a CPen and as a
// plain CGdiObject gets two wrappers of different types.
TempHandleMap<Key, CGdiObject>& tempObjects() {
    // The handles belong to someone else.
    thread_local TempHandleMap<Key, CGdiObject> map([](CGdiObject* wrapper) { wrapper->Detach(); });
    return map;
}

template <class T>
CGdiObject* make() {
    return new T;
}

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
    // A null handle is refused as well, so a failed GDI creation passed straight in comes back as
    // FALSE.
    if (m_hObject || !object)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detach runs first, so the member is null whatever the GDI call answers, and the wrapper can
    // take another handle.
    return ::win::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(GetStockObject(index)); }

CGdiObject* CGdiObject::FromHandleOf(HGDIOBJ object, CGdiObject* (*makeWrapper)()) {
    if (!object)
        return nullptr;
    return tempObjects().get(Key{object, makeWrapper}, [object, makeWrapper] {
        CGdiObject* wrapper = makeWrapper();
        wrapper->m_hObject = object;
        return wrapper;
    });
}

void CGdiObject::DeleteTempMap() { tempObjects().clear(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return FromHandleOf(object, &make<CGdiObject>); }
// The downcast holds because the factory is part of the key: an entry found under make<CPen> was
// built as a CPen.
CPen* CPen::FromHandle(HPEN pen) { return static_cast<CPen*>(FromHandleOf(pen, &make<CPen>)); }
CBrush* CBrush::FromHandle(HBRUSH brush) { return static_cast<CBrush*>(FromHandleOf(brush, &make<CBrush>)); }
CFont* CFont::FromHandle(HFONT font) { return static_cast<CFont*>(FromHandleOf(font, &make<CFont>)); }
CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return static_cast<CBitmap*>(FromHandleOf(bitmap, &make<CBitmap>)); }
CRgn* CRgn::FromHandle(HRGN region) { return static_cast<CRgn*>(FromHandleOf(region, &make<CRgn>)); }
CPalette* CPalette::FromHandle(HPALETTE palette) {
    return static_cast<CPalette*>(FromHandleOf(palette, &make<CPalette>));
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    return bitmap && Attach(::win::CreatePatternBrush(static_cast<HBITMAP>(*bitmap)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return dc && Attach(::win::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

}  // namespace win

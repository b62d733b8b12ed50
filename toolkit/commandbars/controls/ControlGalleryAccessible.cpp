// What a gallery tells accessibility clients: a list whose children are
// its items, each with its caption, state and place on the screen.
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/ControlGallery.h"
#include "toolkit/common/drawing/DrawHelpers.h"

namespace VNT {

using namespace win;

namespace {

constexpr long kGalleryRoleList = 33;
constexpr long kGalleryRoleListItem = 34;

// Every child request names an item by index + 1: null for a missing one
// (labels included, so that a label is never selected as an item).
CSTKGalleryItem* galleryAccItem(const CSTKControlGallery* gallery, const VARIANT& child) {
    // An id of 0 is the gallery itself and a gallery shown as a button presents no items, so both
    // give null and the callers turn that into an error.
    const long id = CSTKAccessible::GetChildIndex(&child);
    if (id <= 0 || gallery->IsShowAsButton())
        return nullptr;
    return gallery->GetItem(static_cast<int>(id - 1));
}

bool galleryAccIsSelf(const VARIANT& child) { return CSTKAccessible::GetChildIndex(&child) == CHILDID_SELF; }

}  // namespace

HRESULT CSTKControlGallery::get_accChildCount(long* count) {
    // Shown as a button, the gallery has no list to offer and the popup control answers for it.
    // Otherwise the count includes label rows, because child ids follow the item indexes without
    // gaps.
    if (IsShowAsButton())
        return CSTKControlPopup::get_accChildCount(count);
    if (!count)
        return E_POINTER;
    *count = GetItemCount();
    return S_OK;
}

HRESULT CSTKControlGallery::get_accChild(VARIANT child, IUnknown** object) {
    if (IsShowAsButton())
        return CSTKControlPopup::get_accChild(child, object);
    // The output pointer is checked before the child is looked up, and the object is cleared
    // first, so a caller gets null together with S_FALSE or E_INVALIDARG.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Items are simple children: the gallery answers for them.
    return galleryAccItem(this, child) ? S_FALSE : E_INVALIDARG;
}

HRESULT CSTKControlGallery::get_accName(VARIANT child, BSTR* name) {
    if (galleryAccIsSelf(child))
        return CSTKControlPopup::get_accName(child, name);
    CSTKGalleryItem* item = galleryAccItem(this, child);
    if (!item)
        return E_INVALIDARG;
    // Works on a copy, since the item hands out a reference to its own caption and the ampersands
    // must stay there. A caption "&Red" is read as "Red".
    CString text = item->GetCaption();
    CSTKDrawHelpers::StripMnemonics(text);
    if (text.IsEmpty())
        text = item->GetTooltip();
    return AnswerText(text.GetString(), name);
}

HRESULT CSTKControlGallery::get_accRole(VARIANT child, VARIANT* role) {
    if (IsShowAsButton())
        return CSTKControlPopup::get_accRole(child, role);
    if (galleryAccIsSelf(child))
        return AnswerLong(kGalleryRoleList, role);
    return galleryAccItem(this, child) ? AnswerLong(kGalleryRoleListItem, role) : E_INVALIDARG;
}

HRESULT CSTKControlGallery::get_accState(VARIANT child, VARIANT* state) {
    if (galleryAccIsSelf(child))
        return CSTKControlPopup::get_accState(child, state);
    CSTKGalleryItem* item = galleryAccItem(this, child);
    if (!item)
        return E_INVALIDARG;
    long bits = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    // The focus follows the highlight, which is kept by index, and IsItemSelected also drops it
    // while the highlight is hidden.
    if (IsItemSelected() && item->GetIndex() == GetSelectedItem())
        bits |= STATE_SYSTEM_FOCUSED;
    // The checked item is kept by id, not by index, so items that share an id all report the
    // selected state.
    if (item->GetID() == GetCheckedItem())
        bits |= STATE_SYSTEM_SELECTED;
    return AnswerLong(bits, state);
}

HRESULT CSTKControlGallery::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (galleryAccIsSelf(child))
        return CSTKControlPopup::get_accDefaultAction(child, action);
    return galleryAccItem(this, child) ? AnswerText("Click", action) : E_INVALIDARG;
}

// For an item the flags are not looked at: any request moves the highlight there. That is why
// accDoDefaultAction can pass 0.
HRESULT CSTKControlGallery::accSelect(long flags, VARIANT child) {
    if (galleryAccIsSelf(child))
        return CSTKControlPopup::accSelect(flags, child);
    CSTKGalleryItem* item = galleryAccItem(this, child);
    // Labels are refused, so a client cannot put the highlight on one.
    if (!item || item->IsLabel())
        return E_INVALIDARG;
    SetSelectedItem(item->GetIndex());
    return S_OK;
}

HRESULT CSTKControlGallery::accDoDefaultAction(VARIANT child) {
    if (galleryAccIsSelf(child))
        return CSTKControlPopup::accDoDefaultAction(child);
    return accSelect(0, child);
}

HRESULT CSTKControlGallery::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (galleryAccIsSelf(child))
        return CSTKControlPopup::accLocation(left, top, width, height, child);
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    // The four outputs are already zero here, so each early return below leaves an empty
    // rectangle.
    CSTKGalleryItem* item = galleryAccItem(this, child);
    if (!item)
        return E_INVALIDARG;
    const HWND hwnd = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    // Without a window there is nothing to convert the coordinates with, and a hidden gallery has
    // no place on the screen.
    if (!hwnd || !IsVisible())
        return S_FALSE;
    // The rectangle is in client coordinates of the parent bar. Only the corner is converted, as
    // the size is the same on the screen: 10..30 by 20..45 gives 20 by 25.
    const RECT at = GetItemDrawRect(item->GetIndex());
    POINT corner{at.left, at.top};
    ClientToScreen(hwnd, &corner);
    *left = corner.x;
    *top = corner.y;
    *width = at.right - at.left;
    *height = at.bottom - at.top;
    return S_OK;
}

HRESULT CSTKControlGallery::accHitTest(long x, long y, VARIANT* child) {
    // The control answers first and fills in the child. That answer stands when the point misses
    // the control, or hits it beside the items or on a label.
    const HRESULT self = CSTKControlPopup::accHitTest(x, y, child);
    if (self != S_OK || IsShowAsButton())
        return self;
    POINT point{static_cast<LONG>(x), static_cast<LONG>(y)};
    ScreenToClient(m_pParent->GetSafeHwnd(), &point);
    const int index = HitTestItem(point);
    // Index 0 becomes child id 1, the reverse of the step in galleryAccItem.
    return index < 0 ? self : AnswerLong(index + 1, child);
}

}  // namespace VNT

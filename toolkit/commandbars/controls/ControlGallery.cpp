/*
 * Lays out, paints and drives a scrollable grid of items that lives inside a command bar. The item
 * collection carries a change counter, and the control caches one rectangle per item in unscrolled
 * coordinates; drawing, hit testing and keyboard moves first call syncLayout, which rebuilds the
 * cache when the counter or the collection has changed. The scroll position is subtracted later,
 * when a cached rectangle is drawn, tested or brought into view. Mouse and keyboard both end in
 * m_nSelected, whose changes are reported to the site as preview start, change, cancel and apply
 * notifications. In the two button styles there is no grid, and input, drawing and sizing go to
 * CSTKControlPopup.
 */
#include "toolkit/commandbars/controls/ControlGallery.h"

#include "platform/gdi/drawing/Regions.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/ScrollTarget.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/common/tips/ToolTipContext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlGallery, CSTKControlPopup)

namespace {

// Zero or negative extent on either axis counts as empty. The layout stores hidden labels as all
// zeros, and this test is how other methods recognise them.
bool galleryRectEmpty(const win::RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The right and bottom edges are excluded, so where one cell ends at x = 40 and the next begins
// there, the point x = 40 belongs to the second cell alone.
bool galleryInside(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Turns a layout rectangle into its on-screen place: with a scroll position of 30, a top of 100
// becomes 70.
win::RECT galleryOffset(win::RECT r, int dy) {
    r.top -= dy;
    r.bottom -= dy;
    return r;
}

// Case-insensitive comparison of the first count characters.
bool galleryPrefixEqual(const char* a, const char* b, std::size_t count) {
    // The casts keep tolower away from negative char values, for which its behaviour is undefined.
    // Nothing stops at a terminator, so the caller must know that both strings hold at least count
    // characters.
    for (std::size_t i = 0; i < count; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Items

win::SIZE CSTKGalleryItem::GetSize() const {
    // One nonzero dimension is enough for the item's own size to win over the collection's
    // default. A size of 0 by 20 therefore counts as set, and its zero width is stretched later by
    // the layout.
    if (m_szItem.cx != 0 || m_szItem.cy != 0)
        return m_szItem;
    return m_pItems ? m_pItems->GetItemSize() : win::SIZE{0, 0};
}

// A size of 0 by 0 skips the range check because it removes the item's own size and brings back
// the collection's default. A rejected size leaves the old one in place.
win::BOOL CSTKGalleryItem::SetSize(win::SIZE size) {
    if ((size.cx != 0 || size.cy != 0) && !CSTKGalleryItemCollection::IsValidItemSize(size))
        return win::FALSE;
    m_szItem = size;
    if (m_pItems)
        m_pItems->NotifyChanged();
    return win::TRUE;
}

// The default look, used when the collection's DrawItem declines to paint. A label goes to the
// gallery painter, an item with a colour becomes a swatch, and otherwise the caption is drawn
// centred.
void CSTKGalleryItem::Draw(win::CDC* dc, CSTKControlGallery* gallery, const win::RECT& rect, win::BOOL enabled,
                           win::BOOL selected, win::BOOL pressed, win::BOOL checked) {
    CSTKCommandBar* bar = gallery ? gallery->GetParent() : nullptr;
    CSTKPaintManager* pm = bar ? bar->GetPaintManager() : CSTKPaintManager::Instance();
    if (m_bLabel) {
        pm->GetGalleryPaintManager()->DrawLabel(dc, this, rect);
        return;
    }
    // The frame is drawn for selected or checked items alone, so a plain item keeps the background
    // that was filled before it.
    if (selected || checked)
        pm->DrawRectangle(dc, rect, selected, pressed, enabled, checked, win::FALSE, stkBarTypeNormal, stkBarPopup);
    // The swatch is inset by 3 pixels on each side, so a 20 by 20 item shows a 14 by 14 face. An
    // item of 6 pixels or less on a side has no face left and falls through to the caption.
    win::RECT face{rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3};
    // A colour of -1 means that the item has none.
    if (m_clrItem != static_cast<win::COLORREF>(-1) && !galleryRectEmpty(face)) {
        dc->FillSolidRect(&face, m_clrItem);
        return;
    }
    if (m_strCaption.IsEmpty())
        return;
    // The previous font is selected back at the end, since the device context is shared with the
    // items drawn after this one.
    win::CFont* old = dc->SelectObject(&pm->GetRegularFont());
    dc->SetBkMode(win::TRANSPARENT);
    dc->SetTextColor(
        pm->GetRectangleTextColor(selected, pressed, enabled, checked, win::FALSE, stkBarTypeNormal, stkBarPopup));
    win::RECT text = rect;
    dc->DrawText(m_strCaption, m_strCaption.GetLength(), &text,
                 win::DT_SINGLELINE | win::DT_VCENTER | win::DT_CENTER | win::DT_END_ELLIPSIS);
    dc->SelectObject(old);
}

CSTKGalleryItemCollection::CSTKGalleryItemCollection() = default;

CSTKGalleryItemCollection::~CSTKGalleryItemCollection() { RemoveAll(); }

// Hook for collections that paint their own items. Returning FALSE makes drawItems call the item's
// own Draw; an override returns TRUE once it has painted the item.
win::BOOL CSTKGalleryItemCollection::DrawItem(win::CDC*, CSTKControlGallery*, CSTKGalleryItem*, const win::RECT&,
                                              win::BOOL, win::BOOL, win::BOOL, win::BOOL) {
    return win::FALSE;
}

// The collection owns the new item and gives up its reference in RemoveAll, so callers may use the
// returned pointer but must not release it.
CSTKGalleryItem* CSTKGalleryItemCollection::add(int id, const win::CString& caption, win::BOOL label) {
    auto* item = new CSTKGalleryItem;
    item->m_nId = id;
    item->m_strCaption = caption;
    item->m_bLabel = label;
    // Read before the push, so the count equals the position the item is about to take; the first
    // item gets 0.
    item->m_nIndex = GetItemCount();
    item->m_pItems = this;
    m_items.push_back(item);
    // Galleries compare this counter with the value they last laid out, so every change to the
    // list must raise it or they keep using old rectangles.
    ++m_nChanges;
    return item;
}

CSTKGalleryItem* CSTKGalleryItemCollection::AddItem(int id, const win::CString& caption) {
    return add(id, caption, win::FALSE);
}

CSTKGalleryItem* CSTKGalleryItemCollection::AddLabel(const win::CString& caption) { return add(0, caption, win::TRUE); }

void CSTKGalleryItemCollection::RemoveAll() {
    // The list is swapped out before anything is released, so code that runs during a release
    // finds an empty collection and not half-released entries.
    std::vector<CSTKGalleryItem*> items;
    items.swap(m_items);
    ++m_nChanges;
    for (CSTKGalleryItem* item : items) {
        // An item can outlive the collection if someone else holds a reference, so its back
        // pointer is cleared before the release.
        item->m_pItems = nullptr;
        item->InternalRelease();
    }
}

// An index out of range gives null, which lets callers pass the -1 they get from a failed hit
// test.
CSTKGalleryItem* CSTKGalleryItemCollection::GetAt(int index) const {
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

// Height must be positive, but width may be zero, which the layout reads as the full width of the
// items area. So 0 by 20 is accepted and 20 by 0 is refused.
win::BOOL CSTKGalleryItemCollection::IsValidItemSize(win::SIZE size) {
    return size.cy > 0 && size.cy <= kGalleryMaxItemSide && size.cx >= 0 && size.cx <= kGalleryMaxItemSide;
}

win::BOOL CSTKGalleryItemCollection::SetItemSize(win::SIZE size) {
    if (!IsValidItemSize(size))
        return win::FALSE;
    m_szItem = size;
    ++m_nChanges;
    return win::TRUE;
}

// ---------------------------------------------------------------------------
// The control

CSTKControlGallery::CSTKControlGallery() {
    m_controlType = stkControlGallery;
    m_dwFlags = stkFlagShowPopupBarTip;
    m_nWidth = 120;
    m_nHeight = 60;
    SetShadow(win::FALSE);
}

CSTKControlGallery::~CSTKControlGallery() = default;

// The items belong to the action, not to the control, so galleries that share an action show the
// same list. Without an action there are no items, and callers must expect null.
CSTKGalleryItemCollection* CSTKControlGallery::GetItems() const {
    return m_pAction ? m_pAction->GetGalleryItems() : nullptr;
}

// Has no effect until an action is attached, because the action is where the collection is stored.
void CSTKControlGallery::SetItems(CSTKGalleryItemCollection* items) {
    if (!m_pAction)
        return;
    m_pAction->SetGalleryItems(items);
    RepositionItems();
}

int CSTKControlGallery::GetItemCount() const {
    CSTKGalleryItemCollection* items = GetItems();
    return items ? items->GetItemCount() : 0;
}

CSTKGalleryItem* CSTKControlGallery::GetItem(int index) const {
    CSTKGalleryItemCollection* items = GetItems();
    return items ? items->GetAt(index) : nullptr;
}

// These two styles collapse the gallery into a button. No layout is made for them, and the
// handlers below test this first and pass the call to the base class.
win::BOOL CSTKControlGallery::IsShowAsButton() const {
    const int style = GetStyle();
    return style == stkButtonIcon || style == stkButtonIconAndCaptionBelow;
}

// A separator needs a popup parent, a gallery without borders and at least one visible control
// after it; the last visible control gets none.
win::BOOL CSTKControlGallery::IsSeparatorBelow() const {
    if (!m_pParent || m_pParent->GetType() != stkBarTypePopup || m_bShowBorders)
        return win::FALSE;
    CSTKControls* controls = m_pParent->GetControls();
    for (int i = m_nIndex + 1; i < controls->GetCount(); ++i)
        if (controls->GetAt(i)->IsVisible())
            return win::TRUE;
    return win::FALSE;
}

// The popup style takes its width from the painter, or 16 if there is no painter; the ordinary
// scroll bar uses the system metric.
int CSTKControlGallery::scrollWidth() const {
    if (HasPopupBar()) {
        const CSTKControlGalleryPaintManager* painter = GetScrollBarPaintManager();
        return painter ? painter->m_nScrollButtonWidth : 16;
    }
    return win::GetSystemMetrics(win::SM_CXVSCROLL);
}

// Sums what surrounds the items on each side: border, scroll bar, separator and margin. With a 1
// pixel border, a 17 pixel scroll bar and no margin, a control 120 wide has 1 on the left and 18
// on the right, which leaves 101 for items.
win::RECT CSTKControlGallery::GetBorders() const {
    const int b = m_bShowBorders ? 1 : 0;
    win::RECT borders{b, b, b, b};
    if (m_pParent) {
        if (m_bShowScrollBar)
            borders.right += scrollWidth();
        // The bottom is set and not added to. Nothing is lost, as a separator is reported only
        // when borders are off and the value is still 0.
        if (IsSeparatorBelow())
            borders.bottom = 2;
    }
    borders.left += m_rcMargin.left;
    borders.top += m_rcMargin.top;
    borders.right += m_rcMargin.right;
    borders.bottom += m_rcMargin.bottom;
    return borders;
}

win::RECT CSTKControlGallery::GetItemsRect() const {
    const win::RECT b = GetBorders();
    return win::RECT{m_rcControl.left + b.left, m_rcControl.top + b.top, m_rcControl.right - b.right,
                     m_rcControl.bottom - b.bottom};
}

int CSTKControlGallery::visibleHeight() const {
    const win::RECT r = GetItemsRect();
    return r.bottom - r.top;
}

// With 200 pixels of content and 60 visible, positions run from 0 to 140. When the content is
// shorter than the view the upper limit is negative, and the outer max turns it into 0.
int CSTKControlGallery::clampScroll(int pos) const {
    return std::max(0, std::min(pos, m_nTotalHeight - visibleHeight()));
}

// Called at the start of const queries, hence the const_cast. It costs two comparisons when the
// collection and its change count are those of the last layout.
void CSTKControlGallery::syncLayout() const {
    const CSTKGalleryItemCollection* items = GetItems();
    if (items == m_pLaidOutItems && (!items || items->GetChangeCount() == m_nLaidOutChanges))
        return;
    auto* self = const_cast<CSTKControlGallery*>(this);
    self->RepositionItems();
    // RepositionItems returns early without a parent or in a button style and leaves these keys
    // stale. The old rectangles are then dropped, because their item pointers may refer to items
    // already released.
    if (items != m_pLaidOutItems || (items && items->GetChangeCount() != m_nLaidOutChanges)) {
        self->m_arrRects.clear();
        self->m_pLaidOutItems = items;
        self->m_nLaidOutChanges = items ? items->GetChangeCount() : 0;
    }
    // A shorter list can leave the selection past its end. It is reset without a notification,
    // since this runs inside queries and painting.
    if (m_nSelected >= GetItemCount())
        self->m_nSelected = -1;
}

// Fills rows from left to right and starts a new one when the next item does not fit. The
// rectangles ignore scrolling, and m_arrRects keeps one entry per item so that its indexes match
// those of the collection.
void CSTKControlGallery::RepositionItems() {
    if (!m_pParent || IsShowAsButton())
        return;
    m_pLaidOutItems = GetItems();
    // The keys are recorded before the pass, so a syncLayout call during or after it sees the
    // layout as current.
    m_nLaidOutChanges = m_pLaidOutItems ? m_pLaidOutItems->GetChangeCount() : 0;
    const win::RECT r = GetItemsRect();
    const int count = GetItemCount();
    m_arrRects.assign(static_cast<std::size_t>(count), GALLERYITEM_POSITION{});
    int x = r.left;
    int y = r.top;
    int rowHeight = 0;
    bool newRow = true;
    for (int i = 0; i < count; ++i) {
        GALLERYITEM_POSITION& pos = m_arrRects[static_cast<std::size_t>(i)];
        pos.pItem = GetItem(i);
        pos.bBeginRow = win::FALSE;
        if (pos.pItem->IsLabel()) {
            // A hidden label keeps its slot with an empty rectangle. Skipping the slot would shift
            // every later index away from its item.
            if (!m_bShowLabels) {
                pos.rcItem = win::RECT{0, 0, 0, 0};
                continue;
            }
            // A row is still open here, so its height is added before the label is placed beneath
            // it.
            if (!newRow)
                y += rowHeight;
            // A label takes the full width and a row to itself, and the item after it begins a new
            // row.
            pos.rcItem = win::RECT{r.left, y, r.right, y + kGalleryLabelHeight};
            pos.bBeginRow = win::TRUE;
            y += kGalleryLabelHeight + kGalleryLabelGap;
            rowHeight = 0;
            x = r.left;
            newRow = true;
            continue;
        }
        win::SIZE size = pos.pItem->GetSize();
        if (size.cx == 0)
            size.cx = r.right - r.left;
        // The first item of a row is placed even when it is wider than the area, so it causes no
        // empty row. After that the width decides: in an area 100 wide with items of 40, the third
        // would end at 120 and wraps.
        if (newRow) {
            pos.bBeginRow = win::TRUE;
        } else if (x + size.cx > r.right) {
            y += rowHeight;
            x = r.left;
            rowHeight = 0;
            pos.bBeginRow = win::TRUE;
        }
        pos.rcItem = win::RECT{x, y, x + size.cx, y + size.cy};
        // The tallest item sets the row height, so the next row clears items of mixed sizes.
        rowHeight = std::max(rowHeight, static_cast<int>(size.cy));
        x += size.cx;
        newRow = false;
    }
    // Adds the row left open at the end. After a closing label no row is open, and the label's
    // height and gap are already counted.
    if (!newRow)
        y += rowHeight;
    m_nTotalHeight = y - r.top;
    // Content that has shrunk, or a view that has grown, can leave the position too far down. With
    // a total of 150, a view of 60 and a position of 120, it is pulled back to 90.
    if (m_nScrollPos > m_nTotalHeight - (r.bottom - r.top))
        m_nScrollPos = std::max(0, m_nTotalHeight - (r.bottom - r.top));
    // Must come last, since GetScrollInfo reports the total height and position settled just
    // above.
    RecalcScrollBar();
}

void CSTKControlGallery::SetRect(const win::RECT& rect) {
    // RECT is four integers without padding, so a byte comparison is exact, and an unchanged
    // rectangle saves a full layout.
    if (std::memcmp(&rect, &m_rcControl, sizeof rect) == 0)
        return;
    m_rcControl = rect;
    RepositionItems();
}

void CSTKControlGallery::SetGalleryAction(CSTKControlAction* action) {
    SetAction(action);
    RepositionItems();
}

// Hiding labels moves the rows beneath them up, so the cached rectangles have to be rebuilt. The
// scroll bar, border and margin setters rebuild them because they change the items area.
void CSTKControlGallery::ShowLabels(win::BOOL show) {
    m_bShowLabels = show;
    RepositionItems();
}

void CSTKControlGallery::ShowScrollBar(win::BOOL show) {
    m_bShowScrollBar = show;
    RepositionItems();
}

void CSTKControlGallery::ShowBorders(win::BOOL show) {
    m_bShowBorders = show;
    RepositionItems();
}

void CSTKControlGallery::SetMargin(const win::RECT& margin) {
    m_rcMargin = margin;
    RepositionItems();
}

// The checked item is kept by id and not by index, so it stays checked when items move, and items
// that share the id are all drawn checked.
void CSTKControlGallery::SetCheckedItem(int id) {
    m_nChecked = id;
    RedrawParent(win::FALSE);
}

// ---------------------------------------------------------------------------
// Drawing and hit testing

void CSTKControlGallery::Draw(win::CDC* dc) {
    if (IsShowAsButton()) {
        CSTKControlPopup::Draw(dc);
        return;
    }
    CSTKPaintManager* pm = m_pParent ? m_pParent->GetPaintManager() : CSTKPaintManager::Instance();
    CSTKControlGalleryPaintManager* painter = pm->GetGalleryPaintManager();
    // The order matters: the background goes first, the items are painted over it, and the scroll
    // bar comes last.
    painter->FillControl(dc, this, m_rcControl);
    drawItems(dc);
    if (m_bShowScrollBar) {
        if (HasPopupBar())
            painter->DrawPopupScrollBar(dc, this);
        else
            painter->DrawScrollBar(dc, this);
    }
}

void CSTKControlGallery::drawItems(win::CDC* dc) {
    syncLayout();
    CSTKGalleryItemCollection* items = GetItems();
    if (!items)
        return;
    const win::RECT r = GetItemsRect();
    // Saves the state so that the clip set next ends with this method. Without the clip, rows that
    // are partly scrolled out would paint over the borders and neighbouring controls.
    const int saved = dc->SaveDC();
    win::IntersectClipRect(dc->GetSafeHdc(), r.left, r.top, r.right, r.bottom);
    // A hidden selection keeps its index in m_nSelected but is painted as if nothing were
    // selected.
    const int selected = m_bHideSelection ? -1 : m_nSelected;
    const win::BOOL enabled = GetEnabled() ? win::TRUE : win::FALSE;
    for (std::size_t i = 0; i < m_arrRects.size(); ++i) {
        const GALLERYITEM_POSITION& pos = m_arrRects[i];
        const win::RECT at = galleryOffset(pos.rcItem, m_nScrollPos);
        if (at.bottom < r.top)
            continue;
        if (!galleryRectEmpty(pos.rcItem)) {
            const win::BOOL isSelected = static_cast<int>(i) == selected;
            const win::BOOL isPressed = isSelected && m_bPressed;
            const win::BOOL isChecked = pos.pItem->GetID() == m_nChecked;
            // The collection gets the first chance to paint, and the item draws itself if the
            // collection declines.
            if (!items->DrawItem(dc, this, pos.pItem, at, enabled, isSelected, isPressed, isChecked))
                pos.pItem->Draw(dc, this, at, enabled, isSelected, isPressed, isChecked);
        }
        // Rows are laid out downwards, so once one starts below the area the remaining items
        // cannot be visible either.
        if (at.top > r.bottom)
            break;
    }
    dc->RestoreDC(saved);
}

// Returns the item index, or -1 when disabled, outside the items area, between items or on a
// label. The rectangle is the scrolled one and is written only on a hit.
int CSTKControlGallery::HitTestItem(win::POINT point, win::RECT* rect) const {
    syncLayout();
    if (!GetEnabled() || IsShowAsButton())
        return -1;
    const win::RECT r = GetItemsRect();
    if (!galleryInside(r, point))
        return -1;
    for (std::size_t i = 0; i < m_arrRects.size(); ++i) {
        const win::RECT at = galleryOffset(m_arrRects[i].rcItem, m_nScrollPos);
        if (at.top >= r.bottom)
            return -1;
        if (galleryInside(at, point)) {
            if (m_arrRects[i].pItem->IsLabel())
                return -1;
            if (rect)
                *rect = at;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The rectangle is cut to the items area from top to bottom but not sideways. With an area from 0
// to 60, an item scrolled to 50..70 gives 50..60.
win::RECT CSTKControlGallery::GetItemDrawRect(int index) const {
    syncLayout();
    if (index < 0 || index >= static_cast<int>(m_arrRects.size()))
        return win::RECT{0, 0, 0, 0};
    win::RECT at = galleryOffset(m_arrRects[static_cast<std::size_t>(index)].rcItem, m_nScrollPos);
    const win::RECT r = GetItemsRect();
    at.top = std::max(at.top, r.top);
    at.bottom = std::min(at.bottom, r.bottom);
    // An item wholly outside would come out inverted, so it is collapsed to zero height.
    if (at.bottom < at.top)
        at.bottom = at.top;
    return at;
}

void CSTKControlGallery::redrawItem(int index, win::BOOL animate) {
    if (!m_pParent)
        return;
    CSTKGalleryItemCollection* items = GetItems();
    // Redrawing just one cell needs a collection that allows it and a valid index. An index of -1,
    // as when nothing was selected before, redraws the whole parent.
    if (items && items->m_bClipItems && index >= 0 && index < static_cast<int>(m_arrRects.size())) {
        const win::RECT at = GetItemDrawRect(index);
        m_pParent->Redraw(&at, animate);
    } else {
        RedrawParent(animate);
    }
}

win::CString CSTKControlGallery::GetItemCaption(int index) const {
    CSTKGalleryItem* item = GetItem(index);
    return item ? item->GetCaption() : win::CString();
}

// The search starts after start and wraps, testing start itself last, so repeated calls with the
// same text step through the matches. With 5 items and start 3 the order is 4, 0, 1, 2, 3. Without
// exact, a caption that begins with the text is enough.
int CSTKControlGallery::FindItem(int start, const win::CString& text, win::BOOL exact) const {
    const int count = GetItemCount();
    if (count == 0 || text.IsEmpty())
        return -1;
    int i = start + 1;
    if (i < 0 || i >= count)
        i = 0;
    const std::size_t length = static_cast<std::size_t>(text.GetLength());
    for (int visited = 0; visited < count; ++visited, i = (i + 1) % count) {
        const win::CString& caption = GetItem(i)->GetCaption();
        const std::size_t captionLength = static_cast<std::size_t>(caption.GetLength());
        if (exact ? captionLength == length && galleryPrefixEqual(caption, text, length)
                  : captionLength >= length && galleryPrefixEqual(caption, text, length))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Highlight and preview

void CSTKControlGallery::startPreview() {
    // The flag changes before the site is told, here and in endPreview, so a handler that calls
    // back into the gallery sees the new state and does not start or end the same preview twice.
    m_bPreview = win::TRUE;
    NotifySite(STKN_GALLERY_PREVIEWSTART);
}

void CSTKControlGallery::endPreview(win::BOOL cancel) {
    m_bPreview = win::FALSE;
    NotifySite(cancel ? STKN_GALLERY_PREVIEWCANCEL : STKN_GALLERY_PREVIEWAPPLY);
}

void CSTKControlGallery::OnSelectedItemChanged() { NotifySite(STKN_GALLERY_SELCHANGE); }

// Selects by keyboard or by program, and -1 clears the selection. An index starts a preview if
// none is running and then reports the change; -1 reports the change and cancels the preview.
void CSTKControlGallery::SetSelectedItem(int index) {
    const int old = m_nSelected;
    m_bHideSelection = win::FALSE;
    m_bPressed = win::FALSE;
    m_nSelected = index;
    // Marks the selection as not made by the mouse, so TrackItem leaves it alone while the pointer
    // is over no item.
    m_bKeyboardSelected = win::TRUE;
    redrawItem(old, win::TRUE);
    // Scrolling comes before the second redraw, because the item's on-screen rectangle depends on
    // the final position.
    EnsureVisible(index);
    redrawItem(index, win::TRUE);
    if (index != -1) {
        // Child ids in accessibility events start at 1, as 0 stands for the object itself.
        if (m_pParent && m_pParent->GetSafeHwnd())
            AccessibleNotifyWinEvent(EVENT_OBJECT_FOCUS, m_pParent->GetSafeHwnd(), OBJID_MENU, index + 1);
        if (!m_bPreview)
            startPreview();
        NotifySite(STKN_GALLERY_PREVIEWCHANGE);
    } else if (m_bPreview) {
        NotifySite(STKN_GALLERY_PREVIEWCHANGE);
        endPreview(win::TRUE);
    }
    OnSelectedItemChanged();
}

// The index stays in m_nSelected and only the flag hides it, so code that asks for the visible
// selection must test both. A running preview is cancelled.
void CSTKControlGallery::HideSelection() {
    m_bHideSelection = win::TRUE;
    m_bKeyboardSelected = win::FALSE;
    redrawItem(m_nSelected, win::TRUE);
    if (m_bPreview) {
        if (m_nSelected != -1)
            NotifySite(STKN_GALLERY_PREVIEWCHANGE);
        endPreview(win::TRUE);
    }
    OnSelectedItemChanged();
}

void CSTKControlGallery::TrackItem(win::POINT point) {
    const int item = HitTestItem(point);
    // A pointer resting over no item must not wipe out a selection just made with the keyboard.
    if (item == -1 && m_bKeyboardSelected)
        return;
    // The point (-1, -1) is handled as no pointer position at all and hides the selection.
    if (point.x == -1 && point.y == -1) {
        if (m_nSelected != -1 && !m_bHideSelection)
            HideSelection();
        return;
    }
    // Runs for the same item too if it was hidden or chosen by keyboard, so that the mouse takes
    // the selection over.
    if (item != m_nSelected || m_bHideSelection || m_bKeyboardSelected) {
        const int old = m_nSelected;
        m_nSelected = item;
        m_bHideSelection = win::FALSE;
        m_bKeyboardSelected = win::FALSE;
        m_bPressed = win::FALSE;
        redrawItem(old, win::TRUE);
        redrawItem(item, win::TRUE);
        // A running preview follows the pointer at once. Otherwise a timer is armed, and since
        // setting it again restarts the wait, sweeping across items does not start a preview for
        // each one.
        if (m_bPreview) {
            NotifySite(STKN_GALLERY_PREVIEWCHANGE);
        } else if (item != -1 && m_pParent && m_pParent->GetSafeHwnd()) {
            win::SetTimer(m_pParent->GetSafeHwnd(), kHoverTimer, kGalleryHoverDelay, nullptr);
        }
        if (item == -1 && m_bPreview)
            endPreview(win::TRUE);
        OnSelectedItemChanged();
    }
    // A drag begins after more than 4 pixels on either axis: pressed at (100, 50), a move to x =
    // 104 is ignored and 105 counts. Moving on to another item first clears m_bPressed above, so
    // no drag is reported then.
    if (m_bPressed && (m_ptPressed.x != 0 || m_ptPressed.y != 0) && m_nSelected != -1 &&
        (std::abs(point.x - m_ptPressed.x) > 4 || std::abs(point.y - m_ptPressed.y) > 4)) {
        // Resetting the press point to (0, 0) blocks the condition above, so one press reports at
        // most one drag.
        m_ptPressed = win::POINT{0, 0};
        NotifySite(STKN_GALLERY_BEGINDRAG);
    }
}

void CSTKControlGallery::OnMouseHover() {
    // A preview starts only for a visible selection while the control itself is selected, and not
    // when one is already running.
    if (!m_bHideSelection && m_nSelected != -1 && !m_bPreview && m_bSelected) {
        startPreview();
        NotifySite(STKN_GALLERY_PREVIEWCHANGE);
    }
    if (m_pParent && m_pParent->GetHoverSelection())
        CSTKControlPopup::OnMouseHover();
}

// The preview is closed as applied before the command runs, so the site does not get a cancel for
// a choice the user accepted.
void CSTKControlGallery::OnExecute() {
    if (m_bPreview)
        endPreview(win::FALSE);
    CSTKControlPopup::OnExecute();
}

// Any change of the popup state cancels the preview, since the item has not been executed.
win::BOOL CSTKControlGallery::OnSetPopup(win::BOOL popup) {
    if (m_bPreview)
        endPreview(win::TRUE);
    return CSTKControlPopup::OnSetPopup(popup);
}

win::BOOL CSTKControlGallery::OnSetSelected(int selected) {
    if (IsShowAsButton())
        return CSTKControlPopup::OnSetSelected(selected);
    // Losing the control's selection also clears the pressed state, the hot scroll bar part and
    // the visible item selection.
    if (selected == 0) {
        m_bPressed = win::FALSE;
        m_geometry.hitCode = STK_HT_NOWHERE;
        HideSelection();
    } else if ((selected == 2 || selected == 3) && (m_bHideSelection || m_nSelected == -1)) {
        // A value of 2 enters the gallery at its first selectable item and 3 at its last. An item
        // selection that is already visible is kept.
        const int first = selected == 2 ? FindNextSelectable(-1, +1) : FindNextSelectable(-1, -1);
        if (first != -1)
            SetSelectedItem(first);
    }
    // Goes straight to CSTKControl and bypasses the popup version used for the button styles.
    return CSTKControl::OnSetSelected(selected);
}

// True only for a visible item selection while the parent is in keyboard mode. OnHookKeyDown
// ignores keys unless this holds.
win::BOOL CSTKControlGallery::IsFocused() const {
    if (IsShowAsButton())
        return CSTKControlPopup::IsFocused();
    return m_bSelected && m_pParent && m_pParent->IsKeyboardSelected() && m_nSelected != -1 && !m_bHideSelection
               ? win::TRUE
               : win::FALSE;
}

win::INT_PTR CSTKControlGallery::OnToolHitTest(win::POINT point, void* toolInfo) const {
    CSTKGalleryItemCollection* items = GetItems();
    // Returns -1 when the gallery has no grid to answer for, and 0 when the pointer is over no
    // item or no structure was passed.
    if (IsShowAsButton() || !items)
        return -1;
    win::RECT rect{0, 0, 0, 0};
    const int index = HitTestItem(point, &rect);
    CSTKGalleryItem* item = GetItem(index);
    auto* info = static_cast<STKToolInfo*>(toolInfo);
    if (!item || !info)
        return 0;
    const auto id = static_cast<win::UINT_PTR>(item->GetTooltipId());
    CSTKToolTipContext::FillInToolInfoEx(info, m_pParent ? m_pParent->GetSafeHwnd() : nullptr, rect, id,
                                         item->GetTooltip(), item->GetTooltip(), item->GetDescription(),
                                         items->m_pToolTipContext);
    return static_cast<win::INT_PTR>(id);
}

// ---------------------------------------------------------------------------
// Mouse

void CSTKControlGallery::OnMouseMove(win::POINT point) {
    if (IsShowAsButton()) {
        CSTKControlPopup::OnMouseMove(point);
        return;
    }
    // The item under the pointer is updated first, then the scroll bar part. The parent is redrawn
    // for the latter only when the part changes, not on each move.
    TrackItem(point);
    const int hot = HitTest(point.x, point.y);
    if (hot != m_geometry.hitCode) {
        m_geometry.hitCode = hot;
        RedrawParent(win::FALSE);
    }
}

void CSTKControlGallery::pressItem(win::POINT point) {
    // A keyboard selection may lie away from the pointer, so only an item chosen by the mouse can
    // be pressed.
    if (m_nSelected == -1 || m_bKeyboardSelected || m_bHideSelection)
        return;
    m_bPressed = win::TRUE;
    m_ptPressed = point;
    redrawItem(m_nSelected, win::FALSE);
}

void CSTKControlGallery::OnClick(win::BOOL keyboard, win::POINT point) {
    if (IsShowAsButton()) {
        CSTKControlPopup::OnClick(keyboard, point);
        return;
    }
    CSTKCommandBars* bars = GetCommandBars();
    if (bars && bars->IsCustomizeMode()) {
        if (m_pParent) {
            // In customize mode the click serves editing, so open popups and the selection are
            // closed before the base handler takes over.
            m_pParent->SetPopuped(-1);
            m_pParent->SetSelected(-1);
        }
        OnCustomizeMouseDown(point);
        return;
    }
    if (!GetEnabled() || keyboard)
        return;
    // Brings the selection and the hit code up to date for this very point, as the branches below
    // rely on both.
    OnMouseMove(point);
    const int part = m_geometry.hitCode;
    if (part == STK_HT_POPUP) {
        if (m_pParent)
            m_pParent->SetPopuped(m_nIndex);
    } else if (part != STK_HT_NOWHERE) {
        // The other parts belong to the scroll bar, which tracks the mouse from here. The high bit
        // of GetKeyState tells that Shift is down.
        if (m_pParent && m_pParent->GetSafeHwnd())
            PerformTrackInit(m_pParent->GetSafeHwnd(), point.x, point.y, &m_geometry,
                             (win::GetKeyState(win::VK_SHIFT) & 0x8000) != 0);
    } else {
        if (m_pParent)
            m_pParent->SetPopuped(-1);
        pressItem(point);
    }
}

win::BOOL CSTKControlGallery::OnLButtonUp(win::POINT point) {
    if (IsShowAsButton())
        return CSTKControlPopup::OnLButtonUp(point);
    // Inside a popup, releasing the button over a selected item executes it even if the press
    // began elsewhere, as in a menu.
    const bool inPopup = m_pParent && m_pParent->GetPosition() == stkBarPopup && IsItemSelected();
    if (m_bPressed || inPopup) {
        // The pressed look is removed before the command runs, so it does not linger while the
        // command is busy.
        m_bPressed = win::FALSE;
        RedrawParent(win::FALSE);
        OnExecute();
        return win::TRUE;
    }
    return win::FALSE;
}

win::BOOL CSTKControlGallery::OnHookMouseWheel(int delta) {
    if (IsShowAsButton())
        return CSTKControlPopup::OnHookMouseWheel(delta);
    CSTKGalleryItemCollection* items = GetItems();
    if (!items || delta == 0)
        return win::FALSE;
    // Only the sign of delta counts: each call moves three default item heights, 60 pixels for
    // items 20 high. ScrollTo limits the result, and the wheel is reported as handled even at
    // either end.
    const int step = 3 * items->GetItemSize().cy;
    ScrollTo(m_nScrollPos + (delta < 0 ? step : -step));
    return win::TRUE;
}

// ---------------------------------------------------------------------------
// Keyboard

int CSTKControlGallery::FindNextSelectable(int index, int step) const {
    syncLayout();
    const int count = GetItemCount();
    if (count == 0 || step == 0)
        return -1;
    // An index of -1 means no current item: a forward search then starts at 0 and a backward one
    // at the last item.
    int i = index == -1 && step < 0 ? count - 1 : index + step;
    // Without a current item one pass covers the whole list, so the wrap counts as already used.
    // Otherwise one wrap is allowed: with 5 items, a step forward from 4 continues at 0.
    bool wrapped = index == -1;
    for (int guard = 0; guard <= count + 1; ++guard) {
        if (i >= count || i < 0) {
            if (wrapped)
                return -1;
            wrapped = true;
            i = i >= count ? 0 : count - 1;
        }
        // Having come back to the starting item, there is no other one to select.
        if (i == index && guard > 0)
            return -1;
        CSTKGalleryItem* item = GetItem(i);
        // The size check covers a gallery without a layout, where the rectangle list can be
        // shorter than the item list.
        const bool hidden =
            i < static_cast<int>(m_arrRects.size()) && galleryRectEmpty(m_arrRects[static_cast<std::size_t>(i)].rcItem);
        if (item && !item->IsLabel() && !hidden)
            return i;
        i += step;
    }
    return -1;
}

int CSTKControlGallery::GetNextInRow(int index, int step) const {
    syncLayout();
    CSTKGalleryItemCollection* items = GetItems();
    const int count = static_cast<int>(m_arrRects.size());
    if (!items || index < 0 || index >= count)
        return -1;
    const win::RECT r = GetItemsRect();
    const int width = items->GetItemSize().cx;
    // Full-width items, or an area too narrow for two, make a single column. The same index is
    // returned, so the left and right keys are used up without moving.
    if (width == 0 || (r.right - r.left) < 2 * width)
        return index;
    auto at = [&](int i) { return m_arrRects[static_cast<std::size_t>(i)]; };
    if (step < 0) {
        // Left and right stay within the row and wrap at its ends. If a row holds items 5 to 8,
        // left from 8 gives 7, left from 5 gives 8 and right from 8 gives 5.
        if (!at(index).bBeginRow) {
            for (int i = index - 1; i >= 0; --i)
                if (!galleryRectEmpty(at(i).rcItem))
                    return i;
            return index;
        }
        int last = index;
        for (int i = index + 1; i < count && !at(i).bBeginRow; ++i)
            if (!galleryRectEmpty(at(i).rcItem))
                last = i;
        return last;
    }
    for (int i = index + 1; i < count && !at(i).bBeginRow; ++i)
        if (!galleryRectEmpty(at(i).rcItem))
            return i;
    int begin = index;
    while (begin > 0 && !at(begin).bBeginRow)
        --begin;
    while (begin < index && galleryRectEmpty(at(begin).rcItem))
        ++begin;
    return begin;
}

int CSTKControlGallery::GetNextInColumn(int index, int step) const {
    syncLayout();
    const int count = static_cast<int>(m_arrRects.size());
    if (index < 0 || index >= count)
        return FindNextSelectable(-1, step);
    // A column is found by an equal left edge, not by counting items. With three items per row,
    // down from 1 gives 4; where widths differ, rows without a matching edge are passed over.
    // There is no wrap, and -1 lets the caller leave the gallery.
    const int left = m_arrRects[static_cast<std::size_t>(index)].rcItem.left;
    for (int i = index + step; i >= 0 && i < count; i += step) {
        const GALLERYITEM_POSITION& pos = m_arrRects[static_cast<std::size_t>(i)];
        if (!pos.pItem->IsLabel() && !galleryRectEmpty(pos.rcItem) && pos.rcItem.left == left)
            return i;
    }
    return -1;
}

int CSTKControlGallery::GetNextPage(int index, int step) const {
    syncLayout();
    const int count = static_cast<int>(m_arrRects.size());
    if (index < 0 || index >= count)
        index = FindNextSelectable(-1, step);
    if (index < 0)
        return -1;
    const int height = visibleHeight();
    const win::RECT from = m_arrRects[static_cast<std::size_t>(index)].rcItem;
    int result = index;
    for (int i = index + step; i >= 0 && i < count; i += step) {
        const GALLERYITEM_POSITION& pos = m_arrRects[static_cast<std::size_t>(i)];
        if (pos.pItem->IsLabel() || galleryRectEmpty(pos.rcItem))
            continue;
        // Takes the farthest item less than one view height away. With a view of 60 and rows of
        // 20, page down from the row at 0 stops in the row at 40, as the next has a distance of
        // 60. The walk goes by index, so it ends on the last item of that row, or on the first
        // when paging up.
        const int distance = step < 0 ? from.top - pos.rcItem.top : pos.rcItem.bottom - from.bottom;
        if (distance >= height)
            break;
        result = i;
    }
    return result;
}

// Returns 1 when a new selection was made, and 0 to leave the key to others.
int CSTKControlGallery::OnHookKeyDown(win::UINT key, win::LPARAM keyData) {
    if (IsShowAsButton())
        return CSTKControlPopup::OnHookKeyDown(key, keyData);
    if (!IsFocused())
        return 0;
    // In a right-to-left layout the two arrows swap meaning, so the code below can work in index
    // order.
    if (m_pParent && m_pParent->IsLayoutRTL()) {
        if (key == win::VK_LEFT)
            key = win::VK_RIGHT;
        else if (key == win::VK_RIGHT)
            key = win::VK_LEFT;
    }
    int next = -1;
    switch (key) {
    case win::VK_TAB: {
        const bool back = (win::GetKeyState(win::VK_SHIFT) & 0x8000) != 0;
        next = FindNextSelectable(m_nSelected, back ? -1 : +1);
        // FindNextSelectable wraps, so a result on the wrong side of the current item means the
        // end was reached. With 10 items and 9 selected, Tab yields 0, and returning 0 lets the
        // focus move on.
        if (next == -1 || (back ? next >= m_nSelected : next <= m_nSelected))
            return 0;
        break;
    }
    case win::VK_RETURN: OnExecute(); return 0;
    case win::VK_PRIOR:
    case win::VK_NEXT: next = GetNextPage(m_nSelected, key == win::VK_PRIOR ? -1 : +1); break;
    case win::VK_END: next = FindNextSelectable(-1, -1); break;
    case win::VK_HOME: next = FindNextSelectable(-1, +1); break;
    case win::VK_LEFT:
    case win::VK_RIGHT: next = GetNextInRow(m_nSelected, key == win::VK_LEFT ? -1 : +1); break;
    case win::VK_UP:
    case win::VK_DOWN: {
        const int step = key == win::VK_UP ? -1 : +1;
        next = GetNextInColumn(m_nSelected, step);
        if (next == -1) {
            if (!m_pParent)
                return 0;
            // At the end of a column the parent is asked for the next control. If there is
            // another, the key is left to the parent; if the answer is this gallery, the selection
            // wraps within it.
            const int control = m_pParent->GetControls()->GetNext(m_nIndex, step);
            if (control != m_nIndex)
                return 0;
            next = FindNextSelectable(-1, step);
        }
        break;
    }
    default: return 0;
    }
    if (next == -1)
        return 0;
    SetSelectedItem(next);
    return 1;
}

// ---------------------------------------------------------------------------
// Scrolling

void CSTKControlGallery::ScrollTo(int pos) {
    pos = clampScroll(pos);
    if (m_bAnimating) {
        m_bAnimating = false;
        if (m_pParent && m_pParent->GetSafeHwnd())
            win::KillTimer(m_pParent->GetSafeHwnd(), STK_SCROLL_ANIMATE_TIMER);
        // A stopped animation may leave the view partway. A clamped position cannot be -1, so the
        // comparison below fails and the final position is laid out and painted.
        m_nScrollPos = -1;
    }
    if (pos == m_nScrollPos)
        return;
    m_nScrollPos = pos;
    RepositionItems();
    UpdateScrollBar();
    RedrawParent(win::FALSE);
}

void CSTKControlGallery::AnimatedScrollTo(int pos) {
    pos = clampScroll(pos);
    // During an animation the request is compared with its target, so asking again for the same
    // place does not restart it.
    if (pos == (m_bAnimating ? m_nScrollPosTarget : m_nScrollPos))
        return;
    m_bAnimating = true;
    m_nScrollPosTarget = pos;
    // Each tick covers a third of the distance, or an eighth when the repeat interval is above
    // 200: 60 pixels give steps of 20 or 7.5. Steps under 1 are raised to 1, as OnScrollTimer cuts
    // off fractions and would otherwise not move.
    double step = (pos - m_nScrollPos) / (m_nRepeatInterval > 200 ? 8.0 : 3.0);
    if (step > 0 && step < 1)
        step = 1;
    else if (step < 0 && step > -1)
        step = -1;
    m_dAnimationStep = step;
    if (m_pParent && m_pParent->GetSafeHwnd())
        win::SetTimer(m_pParent->GetSafeHwnd(), STK_SCROLL_ANIMATE_TIMER, 40, nullptr);
    // The first step is taken at once, without waiting 40 milliseconds for the timer.
    OnScrollTimer();
}

void CSTKControlGallery::OnScrollTimer() {
    // Once the rest is no larger than a step, the position jumps to the target and the timer ends,
    // so rounding cannot overshoot. From 0 to 60 in steps of 20 the positions are 20, 40 and 60.
    if (std::fabs(m_dAnimationStep) < std::abs(m_nScrollPos - m_nScrollPosTarget)) {
        m_nScrollPos += static_cast<int>(m_dAnimationStep);
    } else {
        m_nScrollPos = m_nScrollPosTarget;
        m_bAnimating = false;
        if (m_pParent && m_pParent->GetSafeHwnd())
            win::KillTimer(m_pParent->GetSafeHwnd(), STK_SCROLL_ANIMATE_TIMER);
    }
    RepositionItems();
    UpdateScrollBar();
    RedrawParent(win::FALSE);
    // Paints now, because paint messages have low priority and steps could merge under load.
    if (m_pParent && m_pParent->GetSafeHwnd())
        win::UpdateWindow(m_pParent->GetSafeHwnd());
}

// Scrolls just far enough to show the item, and not at all if it is already in view.
void CSTKControlGallery::EnsureVisible(int index) {
    syncLayout();
    if (!m_pParent || index < 0 || index >= static_cast<int>(m_arrRects.size()))
        return;
    const win::RECT r = GetItemsRect();
    const win::RECT layout = m_arrRects[static_cast<std::size_t>(index)].rcItem;
    const win::RECT at = galleryOffset(layout, m_nScrollPos);
    if (at.top < r.top) {
        int top = layout.top;
        if (m_bShowLabels) {
            // When scrolling up, the nearest label above is brought in too, provided label and
            // item fit together. With a view of 60 and an item of 20, the label may start at most
            // 40 above the item.
            const int room = (r.bottom - r.top) - (layout.bottom - layout.top);
            for (int i = index - 1; i >= 0; --i) {
                const GALLERYITEM_POSITION& pos = m_arrRects[static_cast<std::size_t>(i)];
                if (layout.top - pos.rcItem.top > room)
                    break;
                if (pos.pItem->IsLabel() && !galleryRectEmpty(pos.rcItem)) {
                    top = pos.rcItem.top;
                    break;
                }
            }
        }
        ScrollTo(top - r.top);
    } else if (at.bottom > r.bottom) {
        // Lines up the bottom edges: an item whose layout ends at 100 in an area ending at 60
        // needs position 40.
        ScrollTo(layout.bottom - r.bottom);
    }
}

// Puts the item at the top of the view as far as the scroll range allows, even if it was visible
// before. An invalid index returns -1 and scrolls nothing.
int CSTKControlGallery::ScrollToItem(int index) {
    syncLayout();
    if (index < 0 || index >= static_cast<int>(m_arrRects.size()))
        return -1;
    ScrollTo(m_arrRects[static_cast<std::size_t>(index)].rcItem.top - GetItemsRect().top);
    return index;
}

void CSTKControlGallery::DoScroll(int command, int position) {
    CSTKGalleryItemCollection* items = GetItems();
    const int line = items ? static_cast<int>(items->GetItemSize().cy) : 0;
    // During an animation the new move starts from the target, so quick clicks add up: a second
    // line of 20 while heading for 20 leads to 40. It is also the fallback when the command yields
    // no position.
    const int now = m_bAnimating ? m_nScrollPosTarget : m_nScrollPos;
    // Either way the position is then kept within the items (clampScroll).
    const int pos =
        win::scrollTarget(static_cast<win::WORD>(command), position, {now, line, visibleHeight(), 0, m_nTotalHeight})
            .value_or(now);
    // Small moves are animated with the popup style bar; paging and thumb moves go there directly.
    const bool smooth = command == STK_SB_LINEUP || command == STK_SB_LINEDOWN || command == STK_SB_ENDSCROLL;
    if (HasPopupBar() && smooth)
        AnimatedScrollTo(pos);
    else
        ScrollTo(pos);
}

void CSTKControlGallery::UpdateScrollBar() { RecalcScrollBar(); }

bool CSTKControlGallery::IsScrollBarEnabled() const { return GetEnabled() != 0; }

void* CSTKControlGallery::GetScrollBarParent() const { return m_pParent; }

void CSTKControlGallery::RedrawScrollBar() { RedrawParent(win::FALSE); }

void CSTKControlGallery::GetScrollBarRect(win::RECT* rect) {
    if (!m_bShowScrollBar) {
        *rect = win::RECT{0, 0, 0, 0};
        return;
    }
    // The bar sits at the control's right edge, in the strip that GetBorders reserves, with the
    // border and the separator line left free.
    win::RECT r{m_rcControl.right - scrollWidth(), m_rcControl.top, m_rcControl.right, m_rcControl.bottom};
    if (m_bShowBorders) {
        r.left -= 1;
        r.right -= 1;
        r.top += 1;
        r.bottom -= 1;
    }
    if (IsSeparatorBelow())
        r.bottom -= 2;
    *rect = r;
}

void CSTKControlGallery::GetScrollInfo(STKScrollInfo* info) {
    info->nMin = 0;
    // The maximum is inclusive, by scroll bar convention. With 200 pixels of content and 60
    // visible, 199 - 60 + 1 gives 140 as the last position, the same limit as in clampScroll.
    info->nMax = std::max(0, m_nTotalHeight - 1);
    info->nPage = visibleHeight();
    info->nPos = m_nScrollPos;
}

// The popup style bar is three stacked buttons for up, down and popup, in place of a track with a
// thumb.
void CSTKControlGallery::CalcScrollBarInfo(const win::RECT& rect, Geometry* g, const STKScrollInfo& info) {
    if (!HasPopupBar()) {
        CSTKScrollBase::CalcScrollBarInfo(rect, g, info);
        return;
    }
    const CSTKControlGalleryPaintManager* painter = GetScrollBarPaintManager();
    const int up = painter ? painter->m_nScrollUpHeight : 19;
    const int down = painter ? painter->m_nScrollDownHeight : 19;
    g->bounds = rect;
    g->vertical = true;
    g->minPos = info.nMin;
    g->maxPos = info.nMax;
    g->pageSize = info.nPage;
    g->position = info.nPos;
    g->axisStart = rect.top;
    g->axisEnd = rect.bottom;
    g->crossStart = rect.left;
    g->crossEnd = rect.right;
    g->upArrowEnd = rect.top + up;
    g->downArrowStart = rect.top + up;
    // The popup button starts one pixel before the down button ends: with heights of 19 and a top
    // of 0, down starts at 19 and popup at 37.
    g->popupStart = rect.top + up + down - 1;
    // There is no thumb, so its values are zeroed and nothing from an earlier calculation remains.
    g->thumbStart = g->thumbEnd = g->thumbLength = g->thumbTravel = 0;
    g->thumbMin = g->upArrowEnd;
}

CSTKControlGalleryPaintManager* CSTKControlGallery::GetScrollBarPaintManager() const {
    CSTKPaintManager* pm = m_pParent ? m_pParent->GetPaintManager() : CSTKPaintManager::Instance();
    return pm ? pm->GetGalleryPaintManager() : nullptr;
}

win::BOOL CSTKControlGallery::IsScrollButtonEnabled(int part) const {
    if (!GetEnabled())
        return win::FALSE;
    if (!HasPopupBar())
        return win::TRUE;
    // In the popup style each arrow is disabled at its own limit. With 200 pixels of content and
    // 60 visible, up is off at 0 and down is off at 140.
    if (part == STK_HT_LINEUP)
        return m_nScrollPos > 0;
    if (part == STK_HT_LINEDOWN)
        return m_nScrollPos < m_nTotalHeight - visibleHeight();
    return win::TRUE;
}

// ---------------------------------------------------------------------------
// Size and settings

win::SIZE CSTKControlGallery::GetSize(win::CDC* dc) {
    if (IsShowAsButton()) {
        const int width = m_nWidth;
        const int height = m_nHeight;
        // The gallery's own extent is hidden from the base class while it measures the button,
        // then restored so that the grid has its size again if the style changes back.
        m_nWidth = 0;
        m_nHeight = 0;
        const win::SIZE size = CSTKControlPopup::GetSize(dc);
        m_nWidth = width;
        m_nHeight = height;
        return size;
    }
    int width = m_nWidth;
    // A resizable gallery is kept at least one item wide, borders included.
    if (IsCustomizeResizeAllowed())
        width = std::max(width, GetCustomizeMinWidth());
    return win::SIZE{width, m_nHeight};
}

win::BOOL CSTKControlGallery::IsCustomizeResizeAllowed() const {
    return m_nResizable && GetItems() && !IsShowAsButton() ? win::TRUE : win::FALSE;
}

int CSTKControlGallery::GetCustomizeMinWidth() const {
    CSTKGalleryItemCollection* items = GetItems();
    if (!m_pParent || !items)
        return 0;
    const win::RECT b = GetBorders();
    // The borders are added after the floor of 16, whereas the minimum height has them inside its
    // floor of 32. With items of 20 by 20 and 2 pixels of borders, the minimum is 22 wide and 32
    // high.
    return std::max(16, static_cast<int>(items->GetItemSize().cx)) + b.left + b.right;
}

int CSTKControlGallery::GetCustomizeMinHeight() const {
    CSTKGalleryItemCollection* items = GetItems();
    if (!m_pParent || !items)
        return 0;
    const win::RECT b = GetBorders();
    return std::max(32, static_cast<int>(items->GetItemSize().cy) + b.top + b.bottom);
}

void CSTKControlGallery::AdjustExcludeRect(win::RECT& rect, win::BOOL vertical) {
    if (IsShowAsButton()) {
        CSTKControlPopup::AdjustExcludeRect(rect, vertical);
        return;
    }
    // Gives an empty rectangle just left of the control's top corner, so a popup placed around it
    // is not kept off the gallery's own area.
    rect = win::RECT{m_rcControl.left - 1, m_rcControl.top, m_rcControl.left - 1, m_rcControl.top};
}

void CSTKControlGallery::Copy(const CSTKControl* source, win::BOOL recursive) {
    CSTKControlPopup::Copy(source, recursive);
    // The settings are taken over only from another gallery. The selection, scroll position and
    // cached rectangles are not copied here, as they depend on the control's own place and state.
    if (const auto* gallery = dynamic_cast<const CSTKControlGallery*>(source)) {
        m_bShowLabels = gallery->m_bShowLabels;
        m_bShowBorders = gallery->m_bShowBorders;
        m_bShowScrollBar = gallery->m_bShowScrollBar;
        m_rcMargin = gallery->m_rcMargin;
        m_nResizable = gallery->m_nResizable;
        m_nResizeMode = gallery->m_nResizeMode;
        m_nMinWidth = gallery->m_nMinWidth;
        m_nMinHeight = gallery->m_nMinHeight;
    }
}

}  // namespace VNT

/*
 * Keeps the items of a property grid: their text values, constraints, child items and own fonts.
 * Selecting an item lays the grid's shared edit over its value; OnValidateEdit later takes the
 * text back, offers it to the owner through OnAfterEdit, and OnValueChanged stores and reports it.
 * An item reaches its view through m_pGrid, which is null before insertion and again after
 * OnRemoving. The owner may remove an item during a notification, so code that runs after one has
 * to test m_pGrid again. Collections hold one reference to each entry and drop it on removal.
 */
#include "toolkit/propertygrid/item/PropertyGridItem.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/propertygrid/grid/PropertyGrid.h"
#include "toolkit/propertygrid/inplace/PropertyGridInplace.h"
#include "toolkit/propertygrid/paint/PropertyGridPaintManager.h"
#include "toolkit/propertygrid/view/PropertyGridView.h"

#include <algorithm>
#include <cstring>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::TRUE;

// Metrics.

CSTKPropertyGridItemMetrics::~CSTKPropertyGridItemMetrics() {
    // Setting null deletes the font still held, so the handles go with the metrics.
    SetFont(nullptr);
    SetBoldFont(nullptr);
}

void CSTKPropertyGridItemMetrics::ResetColors() {
    for (CSTKPaintManagerColor* color : {&m_clrHelpBack, &m_clrHelpFore, &m_clrLine, &m_clrFore, &m_clrCategoryFore,
                                         &m_clrBack, &m_clrReadOnlyFore, &m_clrVerbFace})
        color->SetCustomValue(win::CLR_NONE);
}

// Takes over the font: it is deleted when another replaces it or the metrics end. Passing the
// handle already held is allowed and must not delete it, hence the comparison.
void CSTKPropertyGridItemMetrics::SetFont(win::HFONT font) {
    if (m_hFont && m_hFont != font)
        win::DeleteObject(m_hFont);
    m_hFont = font;
}

void CSTKPropertyGridItemMetrics::SetBoldFont(win::HFONT font) {
    if (m_hBoldFont && m_hBoldFont != font)
        win::DeleteObject(m_hBoldFont);
    m_hBoldFont = font;
}

// Constraints.

CSTKPropertyGridItemConstraints::~CSTKPropertyGridItemConstraints() {
    for (CSTKPropertyGridItemConstraint* c : m_items)
        c->InternalRelease();
}

// The collection keeps the reference that came with new and drops it in RemoveAll or its
// destructor. The returned pointer carries no reference for the caller.
CSTKPropertyGridItemConstraint* CSTKPropertyGridItemConstraints::AddConstraint(const char* text, int data, int image) {
    auto* constraint = new CSTKPropertyGridItemConstraint;
    constraint->m_strConstraint = text;
    constraint->m_dwData = data;
    constraint->m_nImage = image;
    // Read before the push, so the count is the position the new entry will take: 0 for the first.
    constraint->m_nIndex = GetCount();
    constraint->m_pItem = m_pItem;
    m_items.push_back(constraint);
    if (m_pItem)
        m_pItem->OnConstraintsChanged();
    return constraint;
}

// Throws on a bad index, whereas GetAt answers an empty string for the same index.
CSTKPropertyGridItemConstraint* CSTKPropertyGridItemConstraints::GetConstraintAt(int index) const {
    if (index < 0 || index >= GetCount())
        win::AfxThrowInvalidArgException();
    return m_items[static_cast<std::size_t>(index)];
}

win::CString CSTKPropertyGridItemConstraints::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return win::CString();
    return m_items[static_cast<std::size_t>(index)]->m_strConstraint;
}

// Ignores case, treats null as empty text and returns the first match, or -1 for none. With
// duplicates the later ones are never found.
int CSTKPropertyGridItemConstraints::FindConstraint(const char* text) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<std::size_t>(i)]->m_strConstraint.CompareNoCase(text ? text : "") == 0)
            return i;
    return -1;
}

int CSTKPropertyGridItemConstraints::FindConstraint(int data) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<std::size_t>(i)]->m_dwData == data)
            return i;
    return -1;
}

void CSTKPropertyGridItemConstraints::RemoveAll() {
    // The entries are swapped out first, so the collection is already empty while references are
    // dropped and the item is told.
    std::vector<CSTKPropertyGridItemConstraint*> old;
    old.swap(m_items);
    for (CSTKPropertyGridItemConstraint* c : old)
        c->InternalRelease();
    // The current entry is kept as an index, which would point at nothing once the entries are
    // gone.
    m_nCurrent = -1;
    if (m_pItem)
        m_pItem->OnConstraintsChanged();
}

void CSTKPropertyGridItemConstraints::Sort() {
    // Compares bytes, so capitals sort before small letters: "Zoo" comes before "apple". Equal
    // texts keep their order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](auto* a, auto* b) { return std::strcmp(a->m_strConstraint, b->m_strConstraint) < 0; });
    // Each constraint stores its own position, which the sort has made stale.
    for (int i = 0; i < GetCount(); ++i)
        m_items[static_cast<std::size_t>(i)]->m_nIndex = i;
}

// Item collections.

CSTKPropertyGridItems::~CSTKPropertyGridItems() { RemoveAll(); }

CSTKPropertyGridItem* CSTKPropertyGridItems::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

// Orders this level alone. The children of each item keep their order, and the view is not told.
void CSTKPropertyGridItems::Sort() {
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](auto* a, auto* b) { return std::strcmp(a->GetCaption(), b->GetCaption()) < 0; });
}

// Searches depth first: an item, then everything below it, then its next sibling. The match is
// exact in case, and of several equal captions the first in that order wins.
CSTKPropertyGridItem* CSTKPropertyGridItems::FindItem(const char* caption) const {
    for (CSTKPropertyGridItem* item : m_items) {
        if (item->GetCaption().Compare(caption ? caption : "") == 0)
            return item;
        if (CSTKPropertyGridItem* found = item->GetChilds()->FindItem(caption))
            return found;
    }
    return nullptr;
}

int CSTKPropertyGridItems::IndexOf(const CSTKPropertyGridItem* item) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<std::size_t>(i)] == item)
            return i;
    return -1;
}

void CSTKPropertyGridItems::InsertAt(int index, CSTKPropertyGridItem* item) {
    // An index out of range, such as -1, means append. The collection takes over the caller's
    // reference, since none is added here and RemoveAll releases one.
    if (index < 0 || index > GetCount())
        index = GetCount();
    m_items.insert(m_items.begin() + index, item);
}

void CSTKPropertyGridItems::RemoveAll() {
    if (m_items.empty())
        return;
    // All items of a collection share one view, so the first is asked, and it must be asked before
    // the items lose their grid.
    CSTKPropertyGridView* view = m_items.front()->GetGridView();
    if (view) {
        // The rows are cleared once, by the outermost call. Removing an item removes its children
        // through this same method, and those nested calls find the view locked and leave the rows
        // alone.
        if (view->GetLockCount() == 0 && view->GetSafeHwnd())
            view->ResetContent();
        view->Lock();
    }
    // Swapped out before anything is told, so a call back into this collection finds it empty
    // instead of half removed.
    std::vector<CSTKPropertyGridItem*> old;
    old.swap(m_items);
    for (CSTKPropertyGridItem* item : old) {
        // Detaches the item before the release, because another holder may keep it alive without
        // its grid.
        item->OnRemoving();
        item->InternalRelease();
    }
    if (view) {
        view->Unlock();
        // Only when the last lock is gone is the view told, so a whole tree of removals leads to
        // one update.
        if (view->GetLockCount() == 0)
            view->OnItemsChanged();
    }
}

// The item.

CSTKPropertyGridItem::CSTKPropertyGridItem(const char* caption, const char* value, win::CString* bind)
    : m_pChilds(new CSTKPropertyGridItems),
      m_pConstraints(new CSTKPropertyGridItemConstraints(this)),
      m_pInplaceButtons(new CSTKPropertyGridInplaceButtons(this)),
      m_dwEditStyle(win::ES_AUTOHSCROLL) {
    SetCaption(caption);
    m_strValue = value;
    m_strDefaultValue = value;
    // Binding writes the value into the bound string at once, so it has to follow the assignment
    // of m_strValue.
    BindToString(bind);
}

// Stores the id and leaves the caption empty; no text is looked up here.
CSTKPropertyGridItem::CSTKPropertyGridItem(win::UINT id, const char* value, win::CString* bind)
    : CSTKPropertyGridItem(static_cast<const char*>(nullptr), value, bind) {
    m_nID = id;
}

CSTKPropertyGridItem::~CSTKPropertyGridItem() {
    // Runs while the children still exist, because it empties them and takes this item out of the
    // view and the shared edit and list.
    OnRemoving();
    m_pChilds->InternalRelease();
    if (m_pConstraints)
        m_pConstraints->InternalRelease();
    if (m_pInplaceButtons)
        m_pInplaceButtons->InternalRelease();
    if (m_pValueMetrics)
        m_pValueMetrics->InternalRelease();
    if (m_pCaptionMetrics)
        m_pCaptionMetrics->InternalRelease();
    // These controls are not reference counted: the item owns them outright and deletes them.
    for (CSTKPropertyGridInplaceControl* control : m_inplaceControls)
        delete control;
}

// Splits at the first newline: "Width\nIn pixels" gives the caption "Width" and the description
// "In pixels". Without a newline the present description stays.
void CSTKPropertyGridItem::SetCaption(const char* caption) {
    const win::CString text(caption);
    const int newline = text.Find('\n');
    if (newline >= 0) {
        m_strCaption = text.Left(newline);
        m_strDescription = text.Mid(newline + 1);
    } else {
        m_strCaption = text;
    }
}

// Keeps the address and writes through it on each SetValue, so the string must live as long as it
// stays bound. Null ends the binding.
void CSTKPropertyGridItem::BindToString(win::CString* bind) {
    m_pBindString = bind;
    if (bind)
        *bind = m_strValue;
}

// May run twice for one item, from RemoveAll and again from the destructor. The second time
// m_pGrid is null and the children are gone, so nothing is left to do.
void CSTKPropertyGridItem::OnRemoving() {
    if (m_pGrid) {
        m_pGrid->OnItemRemoved(this);
        if (CSTKPropertyGrid* grid = m_pGrid->GetPropertyGrid()) {
            // The list and edit are shared by the whole grid and would otherwise keep a pointer to
            // an item about to go.
            if (grid->GetInplaceList().GetItem() == this)
                grid->GetInplaceList().DestroyItem();
            if (grid->GetInplaceEdit().GetItem() == this)
                grid->GetInplaceEdit().Clear();
        }
    }
    m_pChilds->RemoveAll();
    m_pGrid = nullptr;
    m_bVisible = FALSE;
}

// Answers 0 without a grid, which OnInplaceButtonDown reads as not handled by the owner.
win::LRESULT CSTKPropertyGridItem::Notify(int code, win::LPARAM lParam) {
    return m_pGrid ? m_pGrid->SendNotifyMessage(code, lParam) : 0;
}

void CSTKPropertyGridItem::SetFlags(win::UINT flags) {
    m_nFlags = flags;
    // Both standard buttons are taken out before being added again, so repeated calls never double
    // them. Buttons with other ids stay.
    m_pInplaceButtons->RemoveById(STK_GRID_BUTTON_EXPAND);
    m_pInplaceButtons->RemoveById(STK_GRID_BUTTON_COMBO);
    if (flags & STK_GRID_FLAG_EXPAND)
        m_pInplaceButtons->AddExpandButton();
    if (flags & STK_GRID_FLAG_COMBO)
        m_pInplaceButtons->AddComboButton();
}

win::BOOL CSTKPropertyGridItem::HasVisibleChilds() const {
    for (int i = 0; i < m_pChilds->GetCount(); ++i)
        if (!m_pChilds->GetAt(i)->IsHidden())
            return TRUE;
    return FALSE;
}

// Carries the depth down the tree: a child of an item at indent 2 gets 3, its own children 4.
void CSTKPropertyGridItem::SetIndentRecursive(int indent) {
    m_nIndent = indent;
    for (int i = 0; i < m_pChilds->GetCount(); ++i)
        m_pChilds->GetAt(i)->SetIndentRecursive(indent + 1);
}

// Walks up the parents and does not count the item itself, which is why InsertChildItem tests for
// that case separately.
win::BOOL CSTKPropertyGridItem::IsChildOf(const CSTKPropertyGridItem* item) const {
    for (const CSTKPropertyGridItem* p = m_pParent; p; p = p->m_pParent)
        if (p == item)
            return TRUE;
    return FALSE;
}

// Returns the item whether it was placed or refused. After a refusal nothing has changed and the
// caller still holds its reference.
CSTKPropertyGridItem* CSTKPropertyGridItem::InsertChildItem(int index, CSTKPropertyGridItem* item) {
    // Refused: no item, no view, the item already placed, or the item being
    // this one or one of its ancestors (a cycle would never end a walk).
    if (!item || !m_pGrid || item == this || IsChildOf(item) || item->m_pGrid || item->m_pParent)
        return item;
    m_pChilds->InsertAt(index, item);
    item->m_pGrid = m_pGrid;
    item->m_pParent = this;
    item->SetIndentRecursive(m_nIndent + 1);
    item->OnAddChildItem();
    if (m_bVisible) {
        // Children have rows only under an expanded parent. A collapsed one needs just a repaint,
        // and only for its first child, when it becomes expandable to the user.
        if (m_bExpanded)
            m_pGrid->SetPropertySort(m_pGrid->GetPropertySort(), TRUE, TRUE);
        else if (m_pChilds->GetCount() == 1)
            win::InvalidateRect(m_pGrid->GetSafeHwnd(), nullptr, FALSE);
    }
    return item;
}

void CSTKPropertyGridItem::OnAddChildItem() {
    // Sets the same flags again to rebuild the standard buttons now that the item has a grid.
    // Categories are left without them.
    if (!m_bCategory)
        SetFlags(m_nFlags);
}

// Returns 1 when the state changed and 0 when the item was already expanded. With the view locked,
// without a window or without a row of its own, only the flag changes.
int CSTKPropertyGridItem::Expand() {
    if (m_bExpanded)
        return 0;
    if (m_pGrid && m_pGrid->GetLockCount() == 0 && m_pGrid->GetSafeHwnd() && m_bVisible) {
        // Set before the rows go in, and in Collapse cleared after they are out, so the view sees
        // an expanded item during both steps.
        m_bExpanded = TRUE;
        // Children follow directly below their parent: for row 4 they start at row 5.
        m_pGrid->InsertChildRows(this, m_nIndex + 1);
        // Rows further down have moved, and Select and GetItemRect rely on the stored m_nIndex.
        m_pGrid->RefreshIndexes();
        m_pGrid->OnSelectionChanged();
    }
    m_bExpanded = TRUE;
    if (m_pGrid)
        Notify(STK_GRID_EXPAND_CHANGED, reinterpret_cast<win::LPARAM>(this));
    return 1;
}

int CSTKPropertyGridItem::Collapse() {
    if (!m_bExpanded)
        return 0;
    if (m_pGrid && m_pGrid->GetLockCount() == 0 && m_pGrid->GetSafeHwnd() && m_bVisible) {
        m_pGrid->RemoveChildRows(this);
        // The selected row may have been among those removed, so the view has to look at its
        // selection again.
        m_pGrid->OnSelectionChanged();
    }
    m_bExpanded = FALSE;
    if (m_pGrid)
        Notify(STK_GRID_EXPAND_CHANGED, reinterpret_cast<win::LPARAM>(this));
    return 1;
}

void CSTKPropertyGridItem::Select() {
    if (!m_pGrid || !m_bVisible || !m_pGrid->GetSafeHwnd())
        return;
    // A list box sends no selection notice when the selection is set from code, so the view is
    // told by the next call.
    m_pGrid->SetCurSel(m_nIndex);
    m_pGrid->OnSelectionChanged();
}

win::BOOL CSTKPropertyGridItem::IsSelected() const { return m_pGrid && m_pGrid->GetSelectedItem() == this; }

win::RECT CSTKPropertyGridItem::GetItemRect() const {
    win::RECT rect{};
    if (m_pGrid && m_bVisible && m_pGrid->GetSafeHwnd())
        m_pGrid->GetItemRect(m_nIndex, &rect);
    return rect;
}

// Starts from the whole row, right of the divider. A row 0 to 200 wide and 20 to 40 high, with the
// divider at 80 and one visible button 16 wide, gives 81 to 184 and 21 to 39. The paint manager
// and in-place controls may then adjust it. As buttons can depend on the selection, so does the
// result.
win::RECT CSTKPropertyGridItem::GetValueRect() {
    win::RECT rect = GetItemRect();
    if (!m_pGrid)
        return rect;
    rect.left = m_pGrid->GetDividerPos() + 1;
    rect.top += 1;
    rect.bottom -= 1;
    if (IsInplaceButtonsVisible())
        for (int i = 0; i < m_pInplaceButtons->GetCount(); ++i)
            rect.right -= m_pInplaceButtons->GetAt(i)->GetWidth();
    if (CSTKPropertyGridPaintManager* paint = m_pGrid->GetPaintManager())
        paint->AdjustItemValueRect(this, rect);
    for (CSTKPropertyGridInplaceControl* control : m_inplaceControls)
        control->OnAdjustValueRect(rect);
    return rect;
}

win::BOOL CSTKPropertyGridItem::PtInValueRect(win::POINT point) {
    const win::RECT r = GetValueRect();
    return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

// Stores the value and refreshes the bound string, edit and controls without telling the owner.
// OnValueChanged is the path that also notifies.
void CSTKPropertyGridItem::SetValue(const char* value) {
    m_strValue = value;
    if (m_pBindString)
        *m_pBindString = m_strValue;
    SetEditText(m_strValue);
    for (CSTKPropertyGridInplaceControl* control : m_inplaceControls)
        control->OnValueChanged();
    if (m_pGrid && m_pGrid->GetSafeHwnd())
        win::InvalidateRect(m_pGrid->GetSafeHwnd(), nullptr, FALSE);
}

// The path for a change made by the user. Without a grid it does nothing at all, not even store
// the value.
void CSTKPropertyGridItem::OnValueChanged(const char* value) {
    if (!m_pGrid)
        return;
    // The owner may remove the item while it hears the change.
    InternalAddRef();
    // An own copy, because the pointer may lead into text that SetValue overwrites.
    const win::CString text(value);
    SetValue(text);
    if (m_pGrid && m_pGrid->GetSafeHwnd())
        win::InvalidateRect(m_pGrid->GetSafeHwnd(), nullptr, FALSE);
    Notify(STK_GRID_VALUE_CHANGED, reinterpret_cast<win::LPARAM>(this));
    InternalRelease();
}

win::BOOL CSTKPropertyGridItem::OnDrawItemValue(win::CDC&, win::RECT) { return FALSE; }

void CSTKPropertyGridItem::OnDrawItemConstraint(win::CDC* dc, CSTKPropertyGridItemConstraint* constraint,
                                                win::RECT rect, win::BOOL selected) {
    if (m_pGrid && m_pGrid->GetPaintManager())
        m_pGrid->GetPaintManager()->DrawInplaceListItem(dc, constraint, rect, selected);
}

// Measures with the font already selected in the DC. With a thumb 17 wide, a text of 50 by 13
// needs 50 + 2 * 17 = 84 by 16.
win::SIZE CSTKPropertyGridItem::OnMeasureConstraint(win::CDC* dc, CSTKPropertyGridItemConstraint* constraint) {
    win::SIZE size{};
    win::GetTextExtentPoint32(dc->GetSafeHdc(), constraint->m_strConstraint, constraint->m_strConstraint.GetLength(),
                              &size);
    return win::SIZE{size.cx + 2 * win::GetSystemMetrics(win::SM_CXHTHUMB), size.cy + 3};
}

// Expects itemHeight to hold the height of one line. A height other than -1 wins. Otherwise 4
// pixels of it count once and the rest per line: 20 with 3 lines gives 3 * 16 + 4 = 52.
void CSTKPropertyGridItem::OnMeasureItem(win::MEASUREITEMSTRUCT* measure) {
    if (m_nHeight != -1)
        measure->itemHeight = static_cast<win::UINT>(m_nHeight);
    else if (m_nLinesCount > 1)
        measure->itemHeight = static_cast<win::UINT>(m_nLinesCount * (static_cast<int>(measure->itemHeight) - 4) + 4);
}

win::CString CSTKPropertyGridItem::GetViewValue() {
    // Shows one prompt character for each character of the value, so the length remains visible.
    if (m_bPassword)
        return win::CString(m_chPrompt, m_strValue.GetLength());
    return m_strValue;
}

namespace {
// The edit and list serving items that belong to no grid.
CSTKPropertyGridInplaceEdit& gridItemLooseEdit() {
    static CSTKPropertyGridInplaceEdit edit;
    return edit;
}
CSTKPropertyGridInplaceList& gridItemLooseList() {
    static CSTKPropertyGridInplaceList list;
    return list;
}
}  // namespace

// Answers the grid's edit for an item in a grid and the loose one otherwise. The result can
// therefore change once the item is removed.
CSTKPropertyGridInplaceEdit& CSTKPropertyGridItem::GetInplaceEdit() {
    if (m_pGrid && m_pGrid->GetPropertyGrid())
        return m_pGrid->GetPropertyGrid()->GetInplaceEdit();
    return gridItemLooseEdit();
}

CSTKPropertyGridInplaceList& CSTKPropertyGridItem::GetInplaceList() {
    if (m_pGrid && m_pGrid->GetPropertyGrid())
        return m_pGrid->GetPropertyGrid()->GetInplaceList();
    return gridItemLooseList();
}

void CSTKPropertyGridItem::SetFocusToInplaceControl() {
    CSTKPropertyGridInplaceEdit& edit = GetInplaceEdit();
    // The edit may be serving another item, whose editing must not be disturbed. The range 0 to -1
    // selects the whole text.
    if (edit.GetSafeHwnd() && edit.GetItem() == this) {
        win::SetFocus(edit.GetSafeHwnd());
        edit.SendMessage(win::EM_SETSEL, 0, -1);
        edit.SendMessage(win::EM_SCROLLCARET, 0, 0);
    }
}

win::BOOL CSTKPropertyGridItem::IsInplaceButtonsVisible() const {
    if (!m_pGrid || GetReadOnly() || m_pInplaceButtons->GetCount() == 0)
        return FALSE;
    CSTKPropertyGrid* grid = m_pGrid->GetPropertyGrid();
    return IsSelected() || (grid && grid->GetShowInplaceButtonsAlways());
}

// Asks the owner before editing starts; setting bCancel refuses. The record lives on the stack and
// is valid only during the notification. Without a grid nobody objects.
win::BOOL CSTKPropertyGridItem::OnRequestEdit() {
    if (!m_pGrid)
        return TRUE;
    STKGridEditRecord record;
    record.pItem = this;
    Notify(STK_GRID_REQUEST_EDIT, reinterpret_cast<win::LPARAM>(&record));
    return !record.bCancel;
}

// The text goes both ways: whatever the owner leaves in the record is written back to the caller,
// even on a refusal. Unlike OnRequestEdit, this answers FALSE without a grid.
win::BOOL CSTKPropertyGridItem::OnAfterEdit(win::CString& value) {
    if (!m_pGrid)
        return FALSE;
    STKGridEditRecord record;
    record.pItem = this;
    record.strValue = value;
    Notify(STK_GRID_AFTER_EDIT, reinterpret_cast<win::LPARAM>(&record));
    value = record.strValue;
    return !record.bCancel;
}

void CSTKPropertyGridItem::OnCancelEdit() {
    if (!m_pGrid)
        return;
    STKGridEditRecord record;
    record.pItem = this;
    Notify(STK_GRID_CANCEL_EDIT, reinterpret_cast<win::LPARAM>(&record));
}

void CSTKPropertyGridItem::OnValidateEdit() {
    CSTKPropertyGridInplaceEdit& edit = GetInplaceEdit();
    edit.HideWindow();
    // Ends here when the edit belongs to another item or was already handled, so repeated calls
    // are harmless.
    if (!edit.GetSafeHwnd() || edit.GetItem() != this)
        return;
    win::CString text = edit.GetEditText();
    // Detached before the owner hears anything: if a notification leads back here, the test above
    // ends the second call and the edit is not reported twice.
    edit.DetachItem();
    // The owner may drop the item during the notifications below, so a reference is held until the
    // end.
    InternalAddRef();
    if (edit.IsCancelled()) {
        OnCancelEdit();
    } else if (edit.HasBegun()) {
        // An edit that was never begun changes nothing. The owner may have altered the text or
        // cancelled meanwhile, so the comparison and the second cancel test follow OnAfterEdit.
        if (OnAfterEdit(text) && text.Compare(m_strValue) != 0 && !edit.IsCancelled())
            OnValueChanged(text);
    }
    InternalRelease();
}

win::DWORD CSTKPropertyGridItem::GetEditStyle() const {
    return win::WS_CHILD | (m_bPassword ? win::ES_PASSWORD : 0) | (m_nLinesCount > 1 ? win::ES_MULTILINE : 0) |
           m_dwEditStyle;
}

void CSTKPropertyGridItem::OnSelect() {
    if (!m_pGrid)
        return;
    // Controls come before the edit and get the whole area right of the divider; they can narrow
    // the edit's share through OnAdjustValueRect.
    if (!m_inplaceControls.empty()) {
        win::RECT rect = GetItemRect();
        rect.left = m_pGrid->GetDividerPos() + 1;
        for (CSTKPropertyGridInplaceControl* control : m_inplaceControls)
            control->OnCreateOrShow(this, rect);
    }
    CSTKPropertyGridInplaceEdit& edit = GetInplaceEdit();
    if (m_nFlags & STK_GRID_FLAG_EDIT) {
        edit.SetValue(m_strValue);
        edit.Create(this, GetValueRect());
        // A constraint edit cannot be typed into, yet its value can still change through the list
        // or the double click.
        if (edit.GetSafeHwnd())
            edit.SendMessage(win::EM_SETREADONLY, (GetReadOnly() || m_bConstraintEdit) ? TRUE : FALSE, 0);
    } else {
        // The edit is shared, so one left by the item selected before has to be hidden.
        edit.HideWindow();
    }
}

void CSTKPropertyGridItem::OnDeselect() {
    if (m_pGrid)
        m_pGrid->SetFocusedButton(nullptr);
    // Leaving the row is what commits the typed text.
    OnValidateEdit();
    GetInplaceEdit().HideWindow();
    for (CSTKPropertyGridInplaceControl* control : m_inplaceControls)
        control->OnHide();
}

// Typing on a selected row starts the edit. FALSE leaves the key unhandled, as for Escape and
// items without an edit; for the latter Tab moves on to the in-place buttons.
win::BOOL CSTKPropertyGridItem::OnChar(win::UINT ch) {
    if (!(m_nFlags & STK_GRID_FLAG_EDIT) || ch == win::VK_ESCAPE) {
        if (ch == win::VK_TAB && m_pInplaceButtons->GetCount() > 0 && m_pGrid && m_pGrid->GetPropertyGrid())
            m_pGrid->GetPropertyGrid()->OnNavigate(1, TRUE, this);
        return FALSE;
    }
    OnSelect();
    CSTKPropertyGridInplaceEdit& edit = GetInplaceEdit();
    if (edit.GetSafeHwnd() && edit.IsWindowVisible() && edit.GetItem() == this) {
        win::SetFocus(edit.GetSafeHwnd());
        // The whole text is selected so that the key replaces it: "12" and the key 7 give "7". Tab
        // only enters the edit and is not passed on.
        edit.SendMessage(win::EM_SETSEL, 0, -1);
        edit.SendMessage(win::EM_SCROLLCARET, 0, 0);
        if (ch != win::VK_TAB)
            edit.SendMessage(win::WM_CHAR, ch, 0);
    }
    return TRUE;
}

win::BOOL CSTKPropertyGridItem::OnLButtonDown(win::UINT flags, win::POINT point) {
    if (!m_pGrid)
        return FALSE;
    // Taken before Select changes it. The first click on a row only brings up its buttons, and a
    // later one presses them, unless the grid shows them always.
    const BOOL wasSelected = IsSelected();
    Select();
    // Selecting notifies the owner, which may have removed the item.
    if (!m_pGrid)
        return TRUE;
    CSTKPropertyGridInplaceButton* button = m_pInplaceButtons->HitTest(point);
    if (button && IsInplaceButtonsVisible()) {
        CSTKPropertyGrid* grid = m_pGrid->GetPropertyGrid();
        if (wasSelected || (grid && grid->GetShowInplaceButtonsAlways()))
            button->OnLButtonDown(flags, point);
        return TRUE;
    }
    // The glyph of a plain item stands one step left of its indent, a category's at its indent: at
    // indent 2 they start at one and two times STK_GRID_INDENT.
    const int glyph = (m_bCategory ? m_nIndent : m_nIndent - 1) * STK_GRID_INDENT;
    if (m_bExpandable && HasVisibleChilds() && point.x >= glyph && point.x <= glyph + STK_GRID_INDENT) {
        if (m_bExpanded)
            Collapse();
        else
            Expand();
    }
    if ((m_nFlags & STK_GRID_FLAG_EDIT) && PtInValueRect(point)) {
        // The freshly shown edit gets the click, so that it places its caret.
        CSTKPropertyGridInplaceEdit& edit = GetInplaceEdit();
        if (edit.GetSafeHwnd() && edit.IsWindowVisible()) {
            win::POINT p = point;
            win::MapWindowPoints(m_pGrid->GetSafeHwnd(), edit.GetSafeHwnd(), &p, 1);
            // Packs y into the high word and x into the low one. The mask keeps a negative x from
            // spilling into y.
            const win::LPARAM at = static_cast<win::LPARAM>((p.y << 16) | (p.x & 0xFFFF));
            win::PostMessage(edit.GetSafeHwnd(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
            win::PostMessage(edit.GetSafeHwnd(), win::WM_LBUTTONUP, 0, at);
        }
    }
    // The equality is meant: with the combo flag alone and a single button, the whole value area
    // works as that button.
    if (m_nFlags == STK_GRID_FLAG_COMBO && PtInValueRect(point) && !GetReadOnly() && m_pInplaceButtons->GetCount() == 1)
        OnInplaceButtonDown(m_pInplaceButtons->GetAt(0));
    return TRUE;
}

win::BOOL CSTKPropertyGridItem::SelectNextConstraint() {
    if (m_pConstraints->GetCount() == 0 || !OnRequestEdit())
        return FALSE;
    const int current = m_pConstraints->FindConstraint(m_strValue);
    // Wraps round: with three constraints, index 2 leads to 0. A value that is no constraint gives
    // -1 and so starts at 0 as well.
    const int next = current + 1 >= m_pConstraints->GetCount() ? 0 : current + 1;
    win::CString text = m_pConstraints->GetAt(next);
    if (!OnAfterEdit(text))
        return FALSE;
    m_pConstraints->SetCurrent(next);
    // Compared before OnValueChanged overwrites m_strValue; afterwards both would be equal.
    const BOOL changed = text.Compare(m_strValue) != 0;
    OnValueChanged(text);
    return changed;
}

// The order of the tests decides: visible buttons first, then expanding, and only an item that
// cannot expand steps through its constraints.
void CSTKPropertyGridItem::OnLButtonDblClk(win::UINT, win::POINT point) {
    if (m_pInplaceButtons->HitTest(point) && IsInplaceButtonsVisible()) {
        OnSelect();
        return;
    }
    if (HasChilds() && m_bExpandable) {
        if (m_bExpanded)
            Collapse();
        else
            Expand();
        return;
    }
    OnSelect();
    if (!(m_nFlags & STK_GRID_FLAG_EDIT)) {
        if (!GetReadOnly())
            SelectNextConstraint();
        return;
    }
    CSTKPropertyGridInplaceEdit& edit = GetInplaceEdit();
    if (edit.GetSafeHwnd() && edit.IsWindowVisible() && edit.GetItem() == this) {
        win::SetFocus(edit.GetSafeHwnd());
        // A new constraint is committed at once. With none to take, the text is selected for
        // typing.
        if (!GetReadOnly() && edit.SelectConstraint(1, TRUE))
            OnValidateEdit();
        else
            edit.SendMessage(win::EM_SETSEL, 0, -1);
    }
}

void CSTKPropertyGridItem::OnInplaceButtonDown(CSTKPropertyGridInplaceButton* button) {
    if (GetReadOnly() || !button)
        return;
    // An answer of 1 means the owner handled the press, and the list stays closed.
    if (Notify(STK_GRID_BUTTON_DOWN, reinterpret_cast<win::LPARAM>(button)) == 1)
        return;
    // Only the combo button has an action of its own. The owner is asked last, so it hears no
    // request when there would be no list.
    if (button->GetID() != STK_GRID_BUTTON_COMBO || m_pConstraints->GetCount() == 0 || !OnRequestEdit())
        return;
    GetInplaceList().Create(this, GetItemRect());
    if (m_pGrid)
        win::InvalidateRect(m_pGrid->GetSafeHwnd(), nullptr, FALSE);
}

void CSTKPropertyGridItem::SetEditText(const char* text) {
    if (!m_pGrid)
        return;
    CSTKPropertyGridInplaceEdit& edit = GetInplaceEdit();
    // Changes the text only while the edit serves this item, and quietly, so that a value set from
    // code does not count as typing.
    if (edit.GetSafeHwnd() && edit.GetItem() == this)
        edit.SetTextQuietly(text);
}

// The bound string wins: a change the program made to it between construction and insertion
// becomes the value.
void CSTKPropertyGridItem::OnBeforeInsert() {
    if (m_pBindString && m_pBindString->Compare(m_strValue) != 0)
        m_strValue = *m_pBindString;
}

void CSTKPropertyGridItem::SetReadOnly(win::BOOL readOnly) {
    if (m_bReadOnly == readOnly)
        return;
    m_bReadOnly = readOnly;
    if (IsSelected()) {
        // Closing and reopening gives the edit its new read-only state. Text typed so far goes
        // through OnValidateEdit first.
        OnDeselect();
        OnSelect();
    }
    if (m_pGrid && m_pGrid->GetSafeHwnd())
        win::InvalidateRect(m_pGrid->GetSafeHwnd(), nullptr, FALSE);
}

void CSTKPropertyGridItem::SetHidden(win::BOOL hidden) {
    if (m_bHidden == hidden)
        return;
    m_bHidden = hidden;
    if (m_pGrid)
        m_pGrid->OnItemsChanged();
}

CSTKPropertyGridItemMetrics* CSTKPropertyGridItem::GetMetrics(win::BOOL valueMetrics, win::BOOL create) {
    // A reference to the member pointer, so a new object lands in the right member, which the
    // destructor releases. Without create the answer may be null.
    CSTKPropertyGridItemMetrics*& metrics = valueMetrics ? m_pValueMetrics : m_pCaptionMetrics;
    if (!metrics && create)
        metrics = new CSTKPropertyGridItemMetrics(m_pGrid ? m_pGrid->GetPaintManager() : nullptr);
    return metrics;
}

}  // namespace VNT

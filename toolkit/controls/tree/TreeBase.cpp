/*
 * Gives a standard tree view multiple selection, per-item colours and fonts, text search and its
 * own label painting. HandleMessage and HandleReflected are the entrances: they act on a message
 * themselves, pass it to the control through callDefault, or answer FALSE to let it take its usual
 * course. In multi-select mode m_selected is the selection, while the control's own selected item
 * serves merely as the caret. SetItemStateEx changes the selection and notifies the owner, whereas
 * setSelected changes it silently. Clicks and rubber bands run their own message loops until the
 * button is released.
 */
#include "toolkit/controls/tree/TreeBase.h"

#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/system/OsVersion.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cctype>

namespace VNT {

namespace {

// Tree-view bits the control does not name.
constexpr win::DWORD kTreeCheckBoxes = 0x0100;
constexpr win::DWORD kTreeTrackSelect = 0x0200;
constexpr win::DWORD kTreeSingleExpand = 0x0400;
constexpr win::DWORD kTreeDisableDragDrop = 0x0010;
constexpr win::UINT kTreeBeginDrag = static_cast<win::UINT>(-407);
constexpr win::UINT kTreeBeginRDrag = static_cast<win::UINT>(-408);
constexpr win::UINT kTreeClick = static_cast<win::UINT>(-2);
constexpr win::UINT kTreeRClick = static_cast<win::UINT>(-5);
// The two timer ids must stay different, because timer messages for the tree's window are told
// apart by wParam alone.
constexpr win::UINT_PTR kTreeHotTimer = 85;
constexpr win::UINT_PTR kTreeBandTimer = 1;

win::COLORREF treeSysColor(int index) {
    return CSTKColorManager::Instance().GetColor(static_cast<win::COLORREF>(index));
}

// Digits do not count as word characters, so a whole-word search for "item" finds "item2". Bytes
// from 0x80 up do count, which keeps accented letters from ending a word.
bool treeWordChar(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }

win::POINT treePoint(win::LPARAM lParam) {
    // The casts to short keep the sign. While the mouse is captured, a point left of or above the
    // client area is negative: 0xFFFB has to become -5, not 65531.
    return win::POINT{static_cast<short>(win::LOWORD(lParam)), static_cast<short>(win::HIWORD(lParam))};
}

// Builds the same MK_ flags that mouse messages carry; GetKeyState is negative while a key is
// down.
win::UINT treeKeyFlags() {
    win::UINT flags = 0;
    if (win::GetKeyState(win::VK_SHIFT) < 0)
        flags |= static_cast<win::UINT>(win::MK_SHIFT);
    if (win::GetKeyState(win::VK_CONTROL) < 0)
        flags |= static_cast<win::UINT>(win::MK_CONTROL);
    return flags;
}

}  // namespace

// Null until the tree has a window; the other methods use this as their guard.
win::HWND CSTTreeBase::hwnd() const { return m_pTree ? m_pTree->GetSafeHwnd() : nullptr; }

win::DWORD CSTTreeBase::style() const { return hwnd() ? m_pTree->GetStyle() : 0; }

win::LRESULT CSTTreeBase::callDefault(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    return m_default ? m_default(message, wParam, lParam) : 0;
}

void CSTTreeBase::repaint() {
    // No erase is requested, since DoPaint fills behind the labels itself.
    if (hwnd())
        win::InvalidateRect(hwnd(), nullptr, win::FALSE);
}

// Navigation.

win::HTREEITEM CSTTreeBase::GetRelatedItem(win::HTREEITEM item, win::UINT code) {
    return hwnd() ? m_pTree->GetNextItem(item, code) : nullptr;
}

// Goes down the tree as if it were fully expanded: first child, else the next sibling of the item
// or of its nearest ancestor that has one. With roots A and C and B under A, the order is A, B, C,
// then null.
win::HTREEITEM CSTTreeBase::GetNextInTree(win::HTREEITEM item) {
    if (!item)
        return nullptr;
    if (win::HTREEITEM child = GetRelatedItem(item, win::TVGN_CHILD))
        return child;
    for (win::HTREEITEM at = item; at; at = GetRelatedItem(at, win::TVGN_PARENT))
        if (win::HTREEITEM next = GetRelatedItem(at, win::TVGN_NEXT))
            return next;
    return nullptr;
}

// The exact reverse of GetNextInTree: in a tree of roots A and C with B under A, C leads back to
// B, B to A, and A to null.
win::HTREEITEM CSTTreeBase::GetPrevInTree(win::HTREEITEM item) {
    if (!item)
        return nullptr;
    if (win::HTREEITEM prev = GetRelatedItem(item, win::TVGN_PREVIOUS))
        return GetLastDescendant(prev);
    return GetRelatedItem(item, win::TVGN_PARENT);
}

// Null starts from the first root, not the last. With roots A and C and B under A it gives B,
// which is why FindTextItem looks up the last root before searching upwards.
win::HTREEITEM CSTTreeBase::GetLastDescendant(win::HTREEITEM item) {
    if (!item)
        item = GetRelatedItem(nullptr, win::TVGN_ROOT);
    while (item) {
        win::HTREEITEM child = GetRelatedItem(item, win::TVGN_CHILD);
        if (!child)
            break;
        while (win::HTREEITEM next = GetRelatedItem(child, win::TVGN_NEXT))
            child = next;
        item = child;
    }
    return item;
}

// Searching.

bool CSTTreeBase::matches(win::HTREEITEM item, const std::string& text, bool matchCase, bool wholeWord) {
    // The caller must already have lowered the search text when case is ignored, because only the
    // label is folded here.
    std::string label = m_pTree->GetItemText(item).GetString();
    if (!matchCase)
        std::transform(label.begin(), label.end(), label.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t from = 0;
    while (true) {
        const std::size_t at = label.find(text, from);
        if (at == std::string::npos)
            return false;
        const std::size_t end = at + text.size();
        const bool before = at > 0 && treeWordChar(static_cast<unsigned char>(label[at - 1]));
        const bool after = end < label.size() && treeWordChar(static_cast<unsigned char>(label[end]));
        // Example for the whole word "cat" in "concat cat": the hit at 3 follows an 'n' and is
        // refused, the search resumes at 6, and the hit at 7 stands after a space and at the end,
        // so it counts. IsFindValid then has the final say over the item.
        if (!wholeWord || (!before && !after))
            return IsFindValid(item) != win::FALSE;
        // This moves forward only because the text is not empty, which both search methods make
        // sure of before calling.
        from = end;
    }
}

// The starting item is tested first, so a "find next" has to pass the item after the last hit.
// Without a start the search begins at the caret, or at the root if there is none.
win::HTREEITEM CSTTreeBase::FindTextItem(const char* text, win::BOOL matchCase, win::BOOL wholeWord, win::BOOL down,
                                         win::HTREEITEM start) {
    if (!text || !*text || !hwnd())
        return nullptr;
    std::string wanted = text;
    if (!matchCase)
        std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!start)
        start = m_pTree->GetSelectedItem();
    if (!start)
        start = m_pTree->GetRootItem();
    // Searching up wraps to the tree's last item (the last root's last
    // descendant); every item is visited at most once.
    auto lastItem = [this]() {
        win::HTREEITEM root = m_pTree->GetRootItem();
        while (win::HTREEITEM next = root ? GetRelatedItem(root, win::TVGN_NEXT) : nullptr)
            root = next;
        return root ? GetLastDescendant(root) : nullptr;
    };
    win::HTREEITEM item = start;
    for (win::UINT visits = m_pTree->GetCount(); item && visits > 0; --visits) {
        if (matches(item, wanted, matchCase != win::FALSE, wholeWord != win::FALSE))
            return item;
        item = down ? GetNextInTree(item) : GetPrevInTree(item);
        if (!item)
            item = down ? m_pTree->GetRootItem() : lastItem();
        if (item == start)
            break;
    }
    return nullptr;
}

// The branch item itself is not tested, and deeper items come before their parent: if a child "ab"
// holds a grandchild "abc", searching for "ab" returns "abc".
win::HTREEITEM CSTTreeBase::FindTextInBranch(const char* text, win::BOOL matchCase, win::BOOL wholeWord,
                                             win::HTREEITEM branch) {
    if (!text || !*text || !hwnd() || !branch)
        return nullptr;
    std::string wanted = text;
    if (!matchCase)
        std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::tolower(c); });
    for (win::HTREEITEM child = GetRelatedItem(branch, win::TVGN_CHILD); child;
         child = GetRelatedItem(child, win::TVGN_NEXT)) {
        // The original text is passed down because each level does its own folding.
        if (GetRelatedItem(child, win::TVGN_CHILD))
            if (win::HTREEITEM found = FindTextInBranch(text, matchCase, wholeWord, child))
                return found;
        if (matches(child, wanted, matchCase != win::FALSE, wholeWord != win::FALSE))
            return child;
    }
    return nullptr;
}

// Attributes.

void CSTTreeBase::SetItemLogFont(win::HTREEITEM item, const win::LOGFONT& font) {
    entry(item).logfont = font;
    repaint();
}

win::BOOL CSTTreeBase::GetItemLogFont(win::HTREEITEM item, win::LOGFONT* font) {
    const auto it = m_attributes.find(item);
    // An empty face name marks a record that has no font of its own; the caller's LOGFONT is then
    // left untouched.
    if (it == m_attributes.end() || !it->second.logfont.lfFaceName[0])
        return win::FALSE;
    *font = it->second.logfont;
    return win::TRUE;
}

void CSTTreeBase::SetItemBoldState(win::HTREEITEM item, win::BOOL bold) {
    SetItemStateEx(item, bold ? win::TVIS_BOLD : 0, win::TVIS_BOLD);
    repaint();
}

win::BOOL CSTTreeBase::IsItemBold(win::HTREEITEM item) {
    return hwnd() && (m_pTree->GetItemState(item, win::TVIS_BOLD) & win::TVIS_BOLD) ? win::TRUE : win::FALSE;
}

void CSTTreeBase::SetItemTextColor(win::HTREEITEM item, win::COLORREF color) {
    entry(item).text = color;
    repaint();
}

void CSTTreeBase::SetItemFillColor(win::HTREEITEM item, win::COLORREF color) {
    entry(item).fill = color;
    repaint();
}

win::COLORREF CSTTreeBase::GetItemTextColor(win::HTREEITEM item) {
    const auto it = m_attributes.find(item);
    return it == m_attributes.end() ? STTreeNoColor : it->second.text;
}

win::COLORREF CSTTreeBase::GetItemFillColor(win::HTREEITEM item) {
    const auto it = m_attributes.find(item);
    return it == m_attributes.end() ? STTreeNoColor : it->second.fill;
}

// The highlight colour is used for a drop target and for a selected item in a focused tree.
// Without focus a selected item shows the button face if the tree has TVS_SHOWSELALWAYS, and
// otherwise the default, as though it were not selected.
win::COLORREF CSTTreeBase::GetStateFillColor(win::UINT state, win::BOOL focused, win::DWORD windowStyle,
                                             win::COLORREF def) {
    if (!(state & (win::TVIS_SELECTED | win::TVIS_DROPHILITED)))
        return def;
    win::COLORREF color = def;
    if (((state & win::TVIS_SELECTED) && focused) || (state & win::TVIS_DROPHILITED))
        color = treeSysColor(win::COLOR_HIGHLIGHT);
    else if (windowStyle & win::TVS_SHOWSELALWAYS)
        color = treeSysColor(win::COLOR_BTNFACE);
    else
        return def;
    return (windowStyle & win::WS_DISABLED) ? treeSysColor(win::COLOR_GRAYTEXT) : color;
}

// Takes the same branches as GetStateFillColor and must be changed together with it, or text and
// background stop matching. On a disabled tree the pair is button-face text on a grey-text fill.
win::COLORREF CSTTreeBase::GetStateTextColor(win::UINT state, win::BOOL focused, win::DWORD windowStyle,
                                             win::COLORREF def) {
    if (!(state & (win::TVIS_SELECTED | win::TVIS_DROPHILITED)))
        return def;
    win::COLORREF color = def;
    if (((state & win::TVIS_SELECTED) && focused) || (state & win::TVIS_DROPHILITED))
        color = treeSysColor(win::COLOR_HIGHLIGHTTEXT);
    else if (windowStyle & win::TVS_SHOWSELALWAYS)
        color = treeSysColor(win::COLOR_WINDOWTEXT);
    else
        return def;
    return (windowStyle & win::WS_DISABLED) ? treeSysColor(win::COLOR_BTNFACE) : color;
}

win::COLORREF CSTTreeBase::GetTreeFillColor() {
    return treeSysColor((style() & win::WS_DISABLED) ? win::COLOR_BTNFACE : win::COLOR_WINDOW);
}

win::COLORREF CSTTreeBase::GetTreeTextColor() {
    return treeSysColor((style() & win::WS_DISABLED) ? win::COLOR_GRAYTEXT : win::COLOR_WINDOWTEXT);
}

// Selection.

win::UINT CSTTreeBase::IsSelected(win::HTREEITEM item) const {
    if (!item || !hwnd())
        return 0;
    // The answer is the TVIS_SELECTED bit or 0, not 1, so callers can merge it into a state or
    // compare it with a wanted state.
    if (m_bMulti)
        return m_selected.count(item) ? win::TVIS_SELECTED : 0;
    return m_pTree->GetItemState(item, win::TVIS_SELECTED) & win::TVIS_SELECTED;
}

// Changes the set without notifying the owner. The results of insert and erase show whether
// anything changed, so a repeated call causes no repaint.
void CSTTreeBase::setSelected(win::HTREEITEM item, win::UINT selected) {
    if (!item)
        return;
    const bool changed = selected ? m_selected.insert(item).second : m_selected.erase(item) != 0;
    if (changed && hwnd())
        win::InvalidateRect(hwnd(), nullptr, win::FALSE);
}

void CSTTreeBase::moveCaret(win::HTREEITEM item) {
    // Straight to the control: TVM_SELECTITEM through the window is a
    // selection from outside (see HandleMessage).
    callDefault(win::TVM_SELECTITEM, win::TVGN_CARET, reinterpret_cast<win::LPARAM>(item));
}

win::BOOL CSTTreeBase::selectFromOutside(win::HTREEITEM item) {
    win::TVITEM it{};
    it.mask = win::TVIF_HANDLE;
    it.hItem = item;
    // Asks the control whether it knows the item before the present selection is cleared, so a
    // handle it rejects changes nothing.
    if (!callDefault(win::TVM_GETITEM, 0, reinterpret_cast<win::LPARAM>(&it)))
        return win::FALSE;
    SelectAllExcept(win::FALSE, item);
    SelectItemEx(item);
    m_hAnchor = nullptr;
    // Both conditions are checked because the owner can refuse the selection after the caret has
    // already moved.
    return m_pTree->GetSelectedItem() == item && IsSelected(item) ? win::TRUE : win::FALSE;
}

win::BOOL CSTTreeBase::HasEditLabels() const { return (style() & win::TVS_EDITLABELS) ? win::TRUE : win::FALSE; }

namespace {

// The structure is not zeroed; the mask tells the control which fields to read. The call arrives
// as TVM_SETITEM through the window, and in multi-select mode HandleMessage steps in only if the
// mask contains TVIS_SELECTED.
win::BOOL treeRawState(win::CTreeCtrl* tree, win::HTREEITEM item, win::UINT state, win::UINT mask) {
    win::TVITEM it;
    it.mask = win::TVIF_STATE | win::TVIF_HANDLE;
    it.hItem = item;
    it.state = state;
    it.stateMask = mask;
    return tree->SetItem(&it);
}

}  // namespace

// In multi-select mode this works in a fixed order: caret, then selection with its notifications,
// then the remaining bits. If the owner refuses the selection, FALSE comes back with the caret
// already moved and the remaining bits not applied. In single-select mode the focus bit is
// dropped, as caret and selection are one there.
win::BOOL CSTTreeBase::SetItemStateEx(win::HTREEITEM item, win::UINT state, win::UINT mask) {
    if (!item || !hwnd())
        return win::FALSE;
    if (!m_bMulti) {
        const win::UINT bits = mask & ~STTreeFocused;
        return bits ? treeRawState(m_pTree, item, state & bits, bits) : win::TRUE;
    }
    if (mask & STTreeFocused) {
        const win::HTREEITEM caret = m_pTree->GetSelectedItem();
        if (state & STTreeFocused) {
            if (caret != item) {
                const win::UINT caretSelected = IsSelected(caret);
                const win::UINT itemSelected = IsSelected(item);
                moveCaret(item);
                // The control's own selection change is undone: selection
                // here follows only the calls that ask for it.
                if (caret)
                    setSelected(caret, caretSelected);
                // When the mask also names TVIS_SELECTED, the selection step below decides the
                // item's state, so the old one is restored only for a pure caret move.
                if (!(mask & win::TVIS_SELECTED))
                    setSelected(item, itemSelected);
            }
        } else if (caret == item) {
            const win::UINT selected = IsSelected(item);
            moveCaret(nullptr);
            setSelected(item, selected);
        }
    }
    if (mask & win::TVIS_SELECTED) {
        win::NMTREEVIEW nm{};  // the item not named stays empty
        nm.hdr.code = win::TVN_SELCHANGING;
        // A selected item is reported in itemNew and a deselected one in itemOld. The owner gets
        // one pair of notifications for each item changed, so selecting ten items sends ten pairs.
        win::TVITEM& it = (state & win::TVIS_SELECTED) ? nm.itemNew : nm.itemOld;
        it.mask = win::TVIF_HANDLE | win::TVIF_PARAM;
        it.hItem = item;
        it.lParam = static_cast<win::LPARAM>(m_pTree->GetItemData(item));
        it.state = state;
        it.stateMask = mask;
        // A nonzero answer to TVN_SELCHANGING refuses the change; the set has not been touched
        // yet.
        if (NotifyOwner(&nm.hdr))
            return win::FALSE;
        setSelected(item, state & win::TVIS_SELECTED);
        nm.hdr.code = win::TVN_SELCHANGED;
        NotifyOwner(&nm.hdr);
    }
    const win::UINT other = mask & ~(STTreeFocused | win::TVIS_SELECTED);
    if (other)
        treeRawState(m_pTree, item, state & other, other);
    return win::TRUE;
}

win::UINT CSTTreeBase::GetItemStateEx(win::HTREEITEM item, win::UINT mask) const {
    if (!item || !hwnd())
        return 0;
    // STTreeFocused is this class's own bit and is kept from the control; the caret comparison
    // below supplies it.
    win::UINT state = m_pTree->GetItemState(item, mask & ~STTreeFocused);
    if (m_bMulti && (mask & win::TVIS_SELECTED))
        state = (state & ~win::TVIS_SELECTED) | IsSelected(item);
    if ((mask & STTreeFocused) && m_pTree->GetSelectedItem() == item)
        state |= STTreeFocused;
    return state;
}

// In multi-select mode this adds the item to the selection and moves the caret to it. To select it
// alone, call SelectAllExcept first.
void CSTTreeBase::SelectItemEx(win::HTREEITEM item) {
    if (m_bMulti)
        SetItemStateEx(item, STTreeFocused | win::TVIS_SELECTED, STTreeFocused | win::TVIS_SELECTED);
    else if (hwnd())
        m_pTree->SelectItem(item);
}

// Moves the caret and leaves the selection as it is; null takes the caret away. In single-select
// mode it changes nothing, because SetItemStateEx drops the focus bit.
void CSTTreeBase::FocusItem(win::HTREEITEM item) {
    if (item)
        SetItemStateEx(item, STTreeFocused, STTreeFocused);
    else if (win::HTREEITEM caret = hwnd() ? m_pTree->GetSelectedItem() : nullptr)
        SetItemStateEx(caret, 0, STTreeFocused);
}

win::HTREEITEM CSTTreeBase::FirstSelectedItem() {
    for (win::HTREEITEM item = hwnd() ? m_pTree->GetRootItem() : nullptr; item; item = GetNextInTree(item))
        if (IsSelected(item))
            return item;
    return nullptr;
}

win::HTREEITEM CSTTreeBase::NextSelectedItem(win::HTREEITEM item) {
    for (item = GetNextInTree(item); item; item = GetNextInTree(item))
        if (IsSelected(item))
            return item;
    return nullptr;
}

// Steps through expanded items only, whereas NextSelectedItem also enters collapsed branches.
win::HTREEITEM CSTTreeBase::PrevSelectedItem(win::HTREEITEM item) {
    for (item = item ? m_pTree->GetPrevVisibleItem(item) : nullptr; item; item = m_pTree->GetPrevVisibleItem(item))
        if (IsSelected(item))
            return item;
    return nullptr;
}

// Walks expanded items only and relies on onCollapse having emptied a branch as it closed. Items
// already in the wanted state are skipped, so the owner is not told of changes that did not
// happen. A null skip exempts no item.
void CSTTreeBase::SelectAllExcept(win::BOOL select, win::HTREEITEM skip) {
    if (!hwnd())
        return;
    const win::UINT wanted = select ? win::TVIS_SELECTED : 0;
    for (win::HTREEITEM item = m_pTree->GetRootItem(); item; item = m_pTree->GetNextVisibleItem(item))
        if (item != skip && IsSelected(item) != wanted)
            SetItemStateEx(item, wanted, win::TVIS_SELECTED);
}

// Items above the first one keep their state; a null first starts at the root.
void CSTTreeBase::SelectAll(win::BOOL select, win::HTREEITEM first) {
    if (!hwnd())
        return;
    const win::UINT wanted = select ? win::TVIS_SELECTED : 0;
    for (win::HTREEITEM item = first ? first : m_pTree->GetRootItem(); item; item = m_pTree->GetNextVisibleItem(item))
        if (IsSelected(item) != wanted)
            SetItemStateEx(item, wanted, win::TVIS_SELECTED);
}

// The ends may come in either order: whichever is met first opens the range and the other closes
// it. For items A to E and the ends D and B, B opens, C and D follow, and with onlyThese A and E
// are deselected.
void CSTTreeBase::SelectRange(win::HTREEITEM first, win::HTREEITEM last, win::BOOL onlyThese) {
    if (!hwnd() || !first || !last)
        return;
    bool inside = false;
    win::HTREEITEM end = nullptr;
    for (win::HTREEITEM item = m_pTree->GetRootItem(); item; item = m_pTree->GetNextVisibleItem(item)) {
        if (!inside && (item == first || item == last)) {
            inside = true;
            end = item == first ? last : first;
            if (!IsSelected(item))
                SetItemStateEx(item, win::TVIS_SELECTED, win::TVIS_SELECTED);
            // With both ends the same, the range closes on the item that opened it. Clearing first
            // and last keeps a later item from opening it again.
            if (item == end)
                inside = false, end = nullptr, first = last = nullptr;
            continue;
        }
        if (inside) {
            if (!IsSelected(item))
                SetItemStateEx(item, win::TVIS_SELECTED, win::TVIS_SELECTED);
            if (item == end) {
                inside = false;
                first = last = nullptr;
            }
            continue;
        }
        if (onlyThese && IsSelected(item))
            SetItemStateEx(item, 0, win::TVIS_SELECTED);
    }
}

int CSTTreeBase::CountSelected() {
    int count = 0;
    for (win::HTREEITEM item = FirstSelectedItem(); item; item = NextSelectedItem(item))
        ++count;
    return count;
}

// Changes the items below the parent, not the parent itself, and reports whether the caret was met
// among them, which onCollapse needs to know. Recursion enters expanded children only.
win::BOOL CSTTreeBase::SelectBranch(win::HTREEITEM parent, win::BOOL select, win::BOOL recurse) {
    win::BOOL hadFocus = win::FALSE;
    const win::HTREEITEM caret = hwnd() ? m_pTree->GetSelectedItem() : nullptr;
    for (win::HTREEITEM child = GetRelatedItem(parent, win::TVGN_CHILD); child;
         child = GetRelatedItem(child, win::TVGN_NEXT)) {
        if (child == caret)
            hadFocus = win::TRUE;
        // Both sides are reduced to true or false, since IsSelected returns a state bit and select
        // may be another nonzero value.
        if ((IsSelected(child) != 0) != (select != 0))
            SetItemStateEx(child, select ? win::TVIS_SELECTED : 0, win::TVIS_SELECTED);
        if (recurse && (m_pTree->GetItemState(child, win::TVIS_EXPANDED) & win::TVIS_EXPANDED))
            if (SelectBranch(child, select, recurse))
                hadFocus = win::TRUE;
    }
    return hadFocus;
}

void CSTTreeBase::CollectSelected(std::vector<win::HTREEITEM>* items) {
    items->clear();
    for (win::HTREEITEM item = FirstSelectedItem(); item; item = NextSelectedItem(item))
        items->push_back(item);
}

win::BOOL CSTTreeBase::SetMultiSelect(win::BOOL on) {
    const win::BOOL previous = m_bMulti;
    m_bMulti = on;
    // Switching off, the control's own single selection (the caret)
    // stands again; switching on, the caret stays selected.
    if (previous && !on)
        m_selected.clear();
    if (!previous && on && hwnd())
        if (const win::HTREEITEM caret = m_pTree->GetSelectedItem())
            m_selected.insert(caret);
    return previous;
}

win::BOOL CSTTreeBase::InitTree() { return hwnd() ? win::TRUE : win::FALSE; }

// Fills in the sender's fields; the caller must set the code and the rest. The send is
// synchronous, so headers on the stack are fine. Without a window or a receiver the answer is 0,
// which SetItemStateEx takes as consent.
win::LRESULT CSTTreeBase::NotifyOwner(win::NMHDR* header) {
    const win::HWND tree = hwnd();
    if (!tree)
        return 0;
    header->hwndFrom = tree;
    header->idFrom = static_cast<win::UINT_PTR>(win::GetDlgCtrlID(tree));
    win::HWND owner = win::GetWindow(tree, win::GW_OWNER);
    if (!owner)
        owner = win::GetParent(tree);
    return owner ? win::SendMessage(owner, win::WM_NOTIFY, header->idFrom, reinterpret_cast<win::LPARAM>(header)) : 0;
}

// Mouse.

win::BOOL CSTTreeBase::OnButtonDown(win::BOOL left, win::UINT flags, win::POINT point) {
    if (!m_bMulti || !hwnd())
        return win::FALSE;
    win::UINT hit = 0;
    const win::HTREEITEM item = m_pTree->HitTest(win::CPoint(point.x, point.y), &hit);
    // The expand button, and the check box on trees that have one, are left to the control.
    if ((hit & win::TVHT_ONITEMBUTTON) || ((style() & kTreeCheckBoxes) && (hit & win::TVHT_ONITEMSTATEICON)))
        return win::FALSE;
    // Empty space beside or below the items starts a rubber band for the left button; for the
    // right button the press is just reported as handled.
    if (!item || (hit & (win::TVHT_ONITEMINDENT | win::TVHT_ONITEMRIGHT | win::TVHT_NOWHERE))) {
        if (left)
            TrackRubberBand(flags, point);
        return win::TRUE;
    }
    SelectOnClick(item, left, flags);
    TrackClick(item, left, flags, point);
    return win::TRUE;
}

void CSTTreeBase::SelectOnClick(win::HTREEITEM item, win::BOOL left, win::UINT flags) {
    const bool shift = (flags & win::MK_SHIFT) != 0;
    const bool ctrl = (flags & win::MK_CONTROL) != 0;
    if (!shift && !ctrl) {
        // A plain press on an item already selected keeps the whole group, so that the group can
        // be dragged. TrackClick reduces it to the one item if the button comes up without a drag.
        if (!IsSelected(item)) {
            SelectAllExcept(win::FALSE, item);
            SelectItemEx(item);
        }
        m_hAnchor = nullptr;
        return;
    }
    // The right button with Shift or Ctrl leaves the selection alone; with Ctrl by itself it sets
    // the anchor for a later Shift range.
    if (!left) {
        if (ctrl && !shift)
            m_hAnchor = item;
        return;
    }
    if (shift) {
        // The anchor has to be read before FocusItem moves the caret, or the range would shrink to
        // the clicked item. Shift replaces the selection with the range, and Ctrl+Shift adds the
        // range to it.
        if (!m_hAnchor)
            m_hAnchor = m_pTree->GetSelectedItem();
        FocusItem(item);
        SelectRange(m_hAnchor ? m_hAnchor : item, item, ctrl ? win::FALSE : win::TRUE);
        return;
    }
    m_hAnchor = nullptr;  // Ctrl alone: the toggle comes at button-up
}

// Runs a message loop from the press until the button comes up or the mouse moves far enough to
// drag. If the capture is lost first, neither happened and nothing is reported to the owner.
win::LRESULT CSTTreeBase::TrackClick(win::HTREEITEM item, win::BOOL left, win::UINT flags, win::POINT point) {
    const win::HWND tree = hwnd();
    win::SetCapture(tree);
    const int cx = win::GetSystemMetrics(win::SM_CXDRAG);
    const int cy = win::GetSystemMetrics(win::SM_CYDRAG);
    bool up = false;
    bool drag = false;
    win::MSG msg;
    while (win::IsWindow(tree) && win::GetCapture() == tree && win::GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == win::WM_LBUTTONUP || msg.message == win::WM_RBUTTONUP) {
            up = true;
            break;
        }
        if (msg.message == win::WM_MOUSEMOVE && msg.hwnd == tree) {
            const win::POINT p = treePoint(msg.lParam);
            // The move must exceed the system's drag distance: with a distance of 4, a shift of 4
            // pixels is still a click and 5 begins a drag.
            if (std::abs(p.x - point.x) > cx || std::abs(p.y - point.y) > cy) {
                drag = true;
                break;
            }
            continue;
        }
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    if (win::GetCapture() == tree)
        win::ReleaseCapture();
    // Messages dispatched in the loop may have destroyed the tree, so nothing of it is touched
    // before this test.
    if (!win::IsWindow(tree))
        return 0;
    if (up) {
        // The part of the click that SelectOnClick put off. With A and B selected, a plain click
        // on B leaves B alone, and Ctrl+click on B leaves A. A Shift range was already complete at
        // the press.
        if (left && !(flags & win::MK_SHIFT)) {
            if (flags & win::MK_CONTROL) {
                SetItemStateEx(item, IsSelected(item) ? 0 : win::TVIS_SELECTED, win::TVIS_SELECTED);
                FocusItem(item);
            } else {
                SelectAllExcept(win::FALSE, item);
                SelectItemEx(item);
            }
        }
        // The control did not see this press, so taking the focus and sending the click
        // notification are done here in its place.
        win::SetFocus(tree);
        win::NMHDR nm;
        nm.code = left ? kTreeClick : kTreeRClick;
        NotifyOwner(&nm);
    } else if (drag) {
        // Adds the item instead of selecting it alone, so a dragged group stays together.
        SelectItemEx(item);
        if (!(style() & kTreeDisableDragDrop)) {
            win::NMTREEVIEW nm{};
            nm.hdr.code = left ? kTreeBeginDrag : kTreeBeginRDrag;
            nm.itemNew.mask = win::TVIF_HANDLE | win::TVIF_PARAM | win::TVIF_STATE;
            nm.itemNew.hItem = item;
            nm.itemNew.lParam = static_cast<win::LPARAM>(m_pTree->GetItemData(item));
            // The drag is reported from where the button went down, not from where the threshold
            // was crossed.
            nm.ptDrag = point;
            NotifyOwner(&nm.hdr);
        }
    }
    m_bClickHandled = 1;
    return 0;
}

void CSTTreeBase::TrackRubberBand(win::UINT flags, win::POINT point) {
    const win::HWND tree = hwnd();
    win::SetFocus(tree);
    win::SetCapture(tree);
    const bool keep = (flags & (win::MK_SHIFT | win::MK_CONTROL)) != 0;
    std::vector<win::HTREEITEM> initial;
    // With Shift or Ctrl the earlier selection is remembered, so SelectItemsInRect can combine it
    // with the band.
    if (keep)
        CollectSelected(&initial);
    // Keeps the tree scrolling while the mouse rests outside the client area, when no move
    // messages arrive.
    win::SetTimer(tree, kTreeBandTimer, 75, nullptr);
    const int row = std::max(1, m_pTree->GetItemHeight());
    auto scrollTop = [this]() {
        int index = 0;
        const win::HTREEITEM first = m_pTree->GetFirstVisibleItem();
        for (win::HTREEITEM item = m_pTree->GetRootItem(); item && item != first;
             item = m_pTree->GetNextVisibleItem(item))
            ++index;
        return index;
    };
    // The anchor is kept relative to the whole list, so it stays on its row while the tree
    // scrolls. With rows 16 high and 2 scrolled off, a press at y 30 is stored as 62; once 5 rows
    // are off, the band begins at 62 - 80 = -18, above the window.
    const win::POINT anchor{point.x, point.y + scrollTop() * row};
    bool started = false;
    win::RECT drawn{};
    const int cx = win::GetSystemMetrics(win::SM_CXDRAG);
    const int cy = win::GetSystemMetrics(win::SM_CYDRAG);
    auto moveTo = [&](win::POINT p) {
        // Small movements are ignored until the drag distance is passed once; after that every
        // move counts, even back at the starting point.
        if (!started && std::abs(p.x - point.x) <= cx && std::abs(p.y - point.y) <= cy)
            return;
        if (!started) {
            started = true;
            if (!keep)
                SelectAllExcept(win::FALSE, nullptr);
        }
        win::RECT client{};
        win::GetClientRect(tree, &client);
        // A point outside the client area scrolls one line per call. The band is computed
        // afterwards, from the new scroll position.
        if (p.y < client.top)
            win::SendMessage(tree, win::WM_VSCROLL, win::SB_LINEUP, 0);
        else if (p.y >= client.bottom)
            win::SendMessage(tree, win::WM_VSCROLL, win::SB_LINEDOWN, 0);
        if (p.x < client.left)
            win::SendMessage(tree, win::WM_HSCROLL, win::SB_LINEUP, 0);
        else if (p.x >= client.right)
            win::SendMessage(tree, win::WM_HSCROLL, win::SB_LINEDOWN, 0);
        const int top = scrollTop() * row;
        const win::RECT band{std::min<int>(anchor.x, p.x), std::min<int>(anchor.y - top, p.y),
                             std::max<int>(anchor.x, p.x), std::max<int>(anchor.y - top, p.y)};
        SelectItemsInRect(band, flags, &initial);
        win::HDC dc = win::GetDC(tree);
        // DrawFocusRect inverts pixels, so drawing the old rectangle again removes it. An empty
        // rectangle means that no band is on the screen yet.
        if (drawn.right > drawn.left)
            win::DrawFocusRect(dc, &drawn);
        drawn = band;
        win::DrawFocusRect(dc, &drawn);
        win::ReleaseDC(tree, dc);
    };
    win::MSG msg;
    while (win::IsWindow(tree) && win::GetCapture() == tree && win::GetMessage(&msg, nullptr, 0, 0)) {
        // Escape drops the whole expanded selection, including what Shift or Ctrl had kept.
        if (msg.message == win::WM_KEYDOWN && msg.wParam == win::VK_ESCAPE) {
            SelectAllExcept(win::FALSE, nullptr);
            break;
        }
        if (msg.message == win::WM_LBUTTONUP || msg.message == win::WM_RBUTTONUP)
            break;
        if (msg.message == win::WM_MOUSEMOVE && msg.hwnd == tree) {
            moveTo(treePoint(msg.lParam));
            continue;
        }
        if (msg.message == win::WM_TIMER && msg.hwnd == tree && msg.wParam == kTreeBandTimer) {
            win::POINT cursor{};
            win::GetCursorPos(&cursor);
            win::ScreenToClient(tree, &cursor);
            win::RECT client{};
            win::GetClientRect(tree, &client);
            if (cursor.x < client.left || cursor.x >= client.right || cursor.y < client.top ||
                cursor.y >= client.bottom)
                moveTo(cursor);
            continue;
        }
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    if (!win::IsWindow(tree))
        return;
    win::KillTimer(tree, kTreeBandTimer);
    if (win::GetCapture() == tree)
        win::ReleaseCapture();
    // Inverts the last band once more to take it off the screen.
    if (drawn.right > drawn.left) {
        win::HDC dc = win::GetDC(tree);
        win::DrawFocusRect(dc, &drawn);
        win::ReleaseDC(tree, dc);
    }
    // A plain click on empty space, with no band started, deselects; with Shift or Ctrl the
    // selection stays.
    if (!started && !keep)
        SelectAllExcept(win::FALSE, nullptr);
    m_bClickHandled = 1;
}

// Recomputes the selection from the first visible item downwards for the band as it is now. Items
// scrolled off the top are not looked at and keep the state they had.
void CSTTreeBase::SelectItemsInRect(const win::RECT& band, win::UINT flags, std::vector<win::HTREEITEM>* initial) {
    for (win::HTREEITEM item = m_pTree->GetFirstVisibleItem(); item; item = m_pTree->GetNextVisibleItem(item)) {
        win::RECT r{};
        if (!m_pTree->GetItemRect(item, &r, m_bTextOnlyRects))
            break;
        // The comparisons are strict, so a band that merely touches an item's edge does not meet
        // it.
        const bool meets = r.left < band.right && band.left < r.right && r.top < band.bottom && band.top < r.bottom;
        auto remembered =
            initial ? std::find(initial->begin(), initial->end(), item) : std::vector<win::HTREEITEM>::iterator();
        const bool wasKept = initial && remembered != initial->end();
        if (meets) {
            if (wasKept) {
                // Ctrl turns a remembered item off while the band covers it, and the branch below
                // turns it on again when the band moves away. Shift forgets the item instead, so
                // from then on it is treated as one the band itself selected and is dropped once
                // uncovered.
                if (flags & win::MK_CONTROL)
                    SetItemStateEx(item, 0, win::TVIS_SELECTED);
                else if (flags & win::MK_SHIFT)
                    initial->erase(remembered);
            } else if (!IsSelected(item)) {
                SetItemStateEx(item, win::TVIS_SELECTED, win::TVIS_SELECTED);
            }
        } else if (wasKept) {
            if (!IsSelected(item))
                SetItemStateEx(item, win::TVIS_SELECTED, win::TVIS_SELECTED);
        } else if (IsSelected(item)) {
            SetItemStateEx(item, 0, win::TVIS_SELECTED);
        }
    }
}

// Keyboard, collapse, hot tracking.

void CSTTreeBase::onKeyDown(win::UINT key, win::WPARAM wParam, win::LPARAM lParam) {
    const win::UINT flags = treeKeyFlags();
    const bool shift = (flags & win::MK_SHIFT) != 0;
    const bool ctrl = (flags & win::MK_CONTROL) != 0;
    const win::HTREEITEM caret = m_pTree->GetSelectedItem();
    // Space selects the item with the caret alone; Ctrl+Space adds it to
    // the selection or takes it out (the caret moves without selecting
    // while Ctrl is held). A tree of check boxes turns the box as well.
    if (key == win::VK_SPACE && !shift && caret) {
        if (ctrl) {
            SetItemStateEx(caret, IsSelected(caret) ? 0 : win::TVIS_SELECTED, win::TVIS_SELECTED);
        } else {
            SelectAllExcept(win::FALSE, caret);
            // hwnd() is asked again because the owner was just notified and may have destroyed the
            // window.
            if (hwnd() && !IsSelected(caret))
                SetItemStateEx(caret, win::TVIS_SELECTED, win::TVIS_SELECTED);
        }
        // The control turns the check box itself, so it still has to see the key.
        if (hwnd() && (style() & win::TVS_CHECKBOXES))
            callDefault(win::WM_KEYDOWN, wParam, lParam);
        return;
    }
    if (!shift && !ctrl) {
        const win::HTREEITEM first = FirstSelectedItem();
        // Clears a selection of several items, or of one that is not the caret. A lone selected
        // caret is left for the code after the control's move, which deselects it with a
        // notification.
        if (first && (NextSelectedItem(first) || first != caret))
            SelectAllExcept(win::FALSE, nullptr);
    }
    const bool moving = key == win::VK_UP || key == win::VK_DOWN || key == static_cast<win::UINT>(win::VK_PRIOR) ||
                        key == static_cast<win::UINT>(win::VK_NEXT) || key == win::VK_HOME || key == win::VK_END;
    if (moving) {
        // The first move with Shift or Ctrl fixes the anchor at the caret, and later ones extend
        // from there. A plain move forgets it.
        if (!m_hAnchor)
            m_hAnchor = caret;
        if (!shift && !ctrl)
            m_hAnchor = nullptr;
    }
    if (!moving || (!shift && !ctrl)) {
        callDefault(win::WM_KEYDOWN, wParam, lParam);
        // The control moved its caret, which it would have selected; the
        // owner is told of both changes, as a click tells it, so that what
        // it keeps selected follows what the tree shows.
        const win::HTREEITEM now = hwnd() ? m_pTree->GetSelectedItem() : nullptr;
        if (now && now != caret && !shift && !ctrl) {
            if (caret && IsSelected(caret))
                SetItemStateEx(caret, 0, win::TVIS_SELECTED);
            if (hwnd() && !IsSelected(now))
                SetItemStateEx(now, win::TVIS_SELECTED, win::TVIS_SELECTED);
        }
        return;
    }
    // The control moves the caret without touching the selection kept
    // here; the target is then selected or focused.
    win::HTREEITEM target = nullptr;
    // Up and Down are worked out here without the control; at the top or bottom the target is the
    // caret itself.
    if (key == win::VK_UP || key == win::VK_DOWN) {
        target = caret ? (key == win::VK_UP ? m_pTree->GetPrevVisibleItem(caret) : m_pTree->GetNextVisibleItem(caret))
                       : nullptr;
        if (!target)
            target = caret;
    } else {
        std::vector<win::HTREEITEM> kept;
        CollectSelected(&kept);
        // For Page Up, Page Down, Home and End the control finds the target by moving its caret.
        // Whatever that did to the selection is then reversed from the remembered list, silently,
        // because the owner should not hear of it.
        callDefault(win::WM_KEYDOWN, wParam, lParam);
        target = m_pTree->GetSelectedItem();
        for (win::HTREEITEM item = m_pTree->GetRootItem(); item; item = GetNextInTree(item)) {
            const bool want = std::find(kept.begin(), kept.end(), item) != kept.end();
            if ((IsSelected(item) != 0) != want)
                setSelected(item, want ? win::TVIS_SELECTED : 0);
        }
    }
    if (!target)
        return;
    // Shift selects from the anchor to the target, and Ctrl+Shift does so without dropping the
    // rest. Ctrl alone moves just the caret, so that Ctrl+Space can then toggle that item.
    if (shift) {
        FocusItem(target);
        SelectRange(m_hAnchor ? m_hAnchor : target, target, ctrl ? win::FALSE : win::TRUE);
    } else {
        FocusItem(target);
    }
}

void CSTTreeBase::onCollapse(win::HTREEITEM item) {
    if (!item)
        return;
    // Runs before the branch closes, while its items can still be walked as expanded. They are
    // deselected, and if the caret was among them it moves to the closing item without selecting
    // it.
    const win::BOOL hadFocus = SelectBranch(item, win::FALSE, win::TRUE);
    if (hadFocus && !IsSelected(item))
        FocusItem(item);
}

void CSTTreeBase::onHotMove(win::POINT point) {
    win::UINT hit = 0;
    win::HTREEITEM item = m_pTree->HitTest(win::CPoint(point.x, point.y), &hit);
    if (!(hit & (win::TVHT_ONITEMICON | win::TVHT_ONITEMLABEL | win::TVHT_ONITEMSTATEICON)))
        item = nullptr;
    // Moves within the same item end here, which avoids a repaint for every pixel.
    if (item == m_hHot)
        return;
    m_hHot = item;
    // The timer notices the pointer leaving the tree, because no mouse moves arrive from outside
    // the window.
    if (item)
        win::SetTimer(hwnd(), kTreeHotTimer, 55, nullptr);
    repaint();
}

void CSTTreeBase::clearHot() {
    win::KillTimer(hwnd(), kTreeHotTimer);
    if (m_hHot) {
        m_hHot = nullptr;
        repaint();
    }
}

// Selected items change colour with the focus, so their labels are redrawn when it comes or goes.
// Items without a rectangle, as in a collapsed branch, are skipped.
void CSTTreeBase::invalidateSelected() {
    for (win::HTREEITEM item = FirstSelectedItem(); item; item = NextSelectedItem(item)) {
        win::RECT r{};
        if (m_pTree->GetItemRect(item, &r, win::TRUE))
            win::InvalidateRect(hwnd(), &r, win::TRUE);
    }
}

// Painting.

void CSTTreeBase::DoPaint(win::CDC* dc, win::BOOL drawItems) {
    // Draws over what the control has just painted: lines, buttons and icons left of the labels
    // stay the control's work, and the labels are replaced.
    if (!drawItems || !hwnd())
        return;
    const win::HWND tree = hwnd();
    win::RECT client{};
    win::GetClientRect(tree, &client);
    const win::COLORREF treeFill = GetTreeFillColor();
    const win::COLORREF treeText = GetTreeTextColor();
    const int saved = dc->SaveDC();
    const win::HWND edit = m_pTree->GetEditControl();
    if (!edit)
        m_hEdited = nullptr;
    const win::DWORD windowStyle = style();
    const bool enabled = !(windowStyle & win::WS_DISABLED);
    const bool focused = win::GetFocus() == tree;
    win::HFONT treeFont = reinterpret_cast<win::HFONT>(win::SendMessage(tree, win::WM_GETFONT, 0, 0));
    if (!treeFont)
        treeFont = static_cast<win::HFONT>(win::GetStockObject(win::DEFAULT_GUI_FONT));
    const win::HTREEITEM drop = m_pTree->GetDropHilightItem();
    const win::HTREEITEM caret = m_pTree->GetSelectedItem();
    // The visible count covers rows that fit completely; one more takes in a row cut off at the
    // bottom.
    const int count = static_cast<int>(m_pTree->GetVisibleCount()) + 1;
    win::HTREEITEM item = m_pTree->GetFirstVisibleItem();
    for (int i = 0; i < count && item; ++i, item = m_pTree->GetNextVisibleItem(item)) {
        win::RECT r{};
        if (!m_pTree->GetItemRect(item, &r, win::TRUE))
            continue;
        // From the label's left edge to the window's right edge, which wipes out the control's own
        // label even where it was longer than the new one.
        const win::RECT rest{r.left, r.top, client.right, r.bottom};
        dc->FillSolidRect(&rest, treeFill);
        win::UINT state = m_pTree->GetItemState(item, win::TVIS_DROPHILITED | win::TVIS_BOLD) | IsSelected(item);
        if (item == caret)
            state |= STTreeFocused;
        // While a drop target is marked, the other items lose their selected look, so that the
        // target stands out alone.
        if (drop && item != drop)
            state &= ~win::TVIS_SELECTED;
        win::COLORREF fill = GetStateFillColor(state, focused, windowStyle, treeFill);
        win::COLORREF text = GetStateTextColor(state, focused, windowStyle, treeText);
        // The label under the edit box is painted in the background colour, so no text shows
        // around the box.
        if (item == m_hEdited)
            fill = text = treeFill;
        win::HFONT font = treeFont;
        win::CFont own;
        const auto attr = m_attributes.find(item);
        win::LOGFONT lf{};
        bool haveFont = false;
        // A selected item, or a disabled tree, uses the standard colours and ignores the item's
        // own colours and font.
        if (attr != m_attributes.end() && !(state & win::TVIS_SELECTED) && enabled) {
            if (attr->second.text != STTreeNoColor)
                text = attr->second.text;
            if (attr->second.fill != STTreeNoColor)
                fill = attr->second.fill;
            if (attr->second.logfont.lfFaceName[0]) {
                lf = attr->second.logfont;
                haveFont = true;
            }
        }
        if (state & win::TVIS_BOLD) {
            // Without a font of its own, a bold item starts from the tree's font so that height
            // and face match its neighbours.
            if (!haveFont)
                win::GetObject(treeFont, sizeof lf, &lf);
            lf.lfWeight = 700;
            haveFont = true;
        }
        // If the font cannot be made, the tree's font is used instead.
        if (haveFont && own.CreateFontIndirect(&lf))
            font = static_cast<win::HFONT>(own.GetSafeHandle());
        // The hot-light colour, except on the two systems without it (that
        // exact version of each, not the families).
        if ((windowStyle & kTreeTrackSelect) && item == m_hHot && !(state & win::TVIS_SELECTED))
            text = treeSysColor((CSTKOsVersion::Instance().IsWin95() || CSTKOsVersion::Instance().IsWinNT4())
                                    ? win::COLOR_HIGHLIGHT
                                    : win::COLOR_HOTLIGHT);
        const win::HGDIOBJ oldFont = win::SelectObject(dc->GetSafeHdc(), font);
        const std::string label = m_pTree->GetItemText(item).GetString();
        const win::SIZE size = dc->GetTextExtent(label.c_str(), static_cast<int>(label.size()));
        // A bold or custom font may need more room than the control measured: a label 50 wide
        // whose text takes 60 grows to 62.
        if (r.right - r.left < size.cx + 2)
            r.right = r.left + size.cx + 2;
        dc->SetTextColor(text);
        dc->SetBkColor(fill);
        dc->SetBkMode(win::TRANSPARENT);
        if ((state & win::TVIS_SELECTED) || fill != treeFill)
            dc->FillSolidRect(&r, fill);
        win::RECT textRect{r.left + 3, r.top, r.right, r.bottom};
        dc->DrawText(label.c_str(), static_cast<int>(label.size()), &textRect,
                     win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX);
        if (item == caret && !edit && enabled && focused) {
            dc->SetTextColor(treeText);
            win::DrawFocusRect(dc->GetSafeHdc(), &r);
        }
        // The item's font must be out of the DC before the end of this pass, when its CFont is
        // destroyed.
        win::SelectObject(dc->GetSafeHdc(), oldFont);
    }
    dc->RestoreDC(saved);
}

win::BOOL CSTTreeBase::PreTranslateMessage(win::MSG* msg) {
    if (msg->message != win::WM_KEYDOWN || !hwnd())
        return win::FALSE;
    // While a label is being edited, keys go straight to their window and TRUE ends further
    // translation, so Enter and Escape reach the edit box before a dialog or accelerator can take
    // them.
    if (HasEditLabels())
        if (m_pTree->GetEditControl()) {
            win::TranslateMessage(msg);
            win::DispatchMessage(msg);
            return win::TRUE;
        }
    // Enter opens or closes the caret's branch, and FALSE still lets the key continue on its
    // normal way.
    if (msg->wParam == win::VK_RETURN && msg->hwnd == hwnd())
        if (win::HTREEITEM caret = m_pTree->GetSelectedItem())
            m_pTree->Expand(caret, static_cast<win::UINT>(win::TVE_TOGGLE));
    return win::FALSE;
}

win::BOOL CSTTreeBase::OnNotify(win::WPARAM, win::NMHDR* header, win::LRESULT*) {
    // Raises a tooltip that is about to show to the top, without moving, sizing or activating it.
    if (header && header->code == win::TTN_SHOW && header->hwndFrom)
        win::SetWindowPos(header->hwndFrom, win::HWND_TOP, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    return win::FALSE;
}

// Messages.

win::BOOL CSTTreeBase::HandleReflected(win::NMHDR* header, win::LRESULT* result) {
    // Just keeps this object's records in step; the answer is FALSE in each case, so the
    // notification remains open to other handlers.
    if (!header)
        return win::FALSE;
    switch (header->code) {
    case win::TVN_BEGINLABELEDIT:
        m_hEdited = reinterpret_cast<win::NMTVDISPINFO*>(header)->item.hItem;
        *result = 0;
        break;
    case win::TVN_ENDLABELEDIT:
        m_hEdited = nullptr;
        *result = 0;
        break;
    case win::TVN_ITEMEXPANDING: {
        auto* nm = reinterpret_cast<win::NMTREEVIEW*>(header);
        if (m_bMulti) {
            // The action's low word is compared for a plain collapse, and the reset flag is tested
            // apart because it comes combined with the collapse value.
            if ((nm->action & 0xFFFF) == win::TVE_COLLAPSE || (nm->action & win::TVE_COLLAPSERESET))
                onCollapse(nm->itemNew.hItem);
            *result = 0;
        }
        break;
    }
    case win::TVN_DELETEITEM:
        // Both records must go with the item: the control may give the same handle to a later
        // item, which would then inherit the colours or the selection.
        m_attributes.erase(reinterpret_cast<win::NMTREEVIEW*>(header)->itemOld.hItem);
        m_selected.erase(reinterpret_cast<win::NMTREEVIEW*>(header)->itemOld.hItem);
        *result = 0;
        break;
    default: break;
    }
    return win::FALSE;
}

win::BOOL CSTTreeBase::HandleMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    *result = 0;
    switch (message) {
    case win::WM_CREATE:
        *result = callDefault(message, wParam, lParam);
        // The control has to finish its own creation first; -1 means it failed and there is
        // nothing to set up.
        if (*result != -1)
            InitTree();
        return win::TRUE;
    case win::WM_LBUTTONDOWN: {
        if (!m_bMulti)
            return win::FALSE;
        const win::POINT p = treePoint(lParam);
        win::UINT hit = 0;
        const win::HTREEITEM item = m_pTree->HitTest(win::CPoint(p.x, p.y), &hit);
        if ((hit & win::TVHT_ONITEMBUTTON) || ((style() & kTreeCheckBoxes) && (hit & win::TVHT_ONITEMSTATEICON)))
            return win::FALSE;
        // Keeps Shift and Ctrl and drops the button bits that wParam also carries, so that zero
        // means a plain click.
        const win::UINT keys = static_cast<win::UINT>(wParam) & static_cast<win::UINT>(win::MK_SHIFT | win::MK_CONTROL);
        if (HasEditLabels()) {
            const bool onItem =
                item && (hit & (win::TVHT_ONITEMICON | win::TVHT_ONITEMLABEL | win::TVHT_ONITEMSTATEICON));
            // Label editing begins with a second plain click on the caret's label. The first click
            // on an item sets m_bSecondClickEdits to 1; the next one on the label selects that
            // item alone and goes to the control, which can then start the edit. A click off the
            // items sets the flag back to 0.
            if (!keys && item && (hit & win::TVHT_ONITEMLABEL) && item == m_pTree->GetSelectedItem() &&
                m_bSecondClickEdits == 1) {
                SelectAllExcept(win::FALSE, item);
                SelectItemEx(item);
                *result = callDefault(message, wParam, lParam);
                return win::TRUE;
            }
            m_bSecondClickEdits = onItem ? 1 : 0;
        }
        if (!OnButtonDown(win::TRUE, keys, p))
            return win::FALSE;
        return win::TRUE;
    }
    case win::WM_RBUTTONDOWN:
        // A right press selects the item under it alone, but an item already in the selection
        // keeps the group, so a menu can act on all of it. A press on no item clears the
        // selection. FALSE then lets the press go on.
        if (!(style() & kTreeSingleExpand)) {
            win::UINT hit = 0;
            const win::HTREEITEM item = m_pTree->HitTest(win::CPoint(treePoint(lParam).x, treePoint(lParam).y), &hit);
            if (!item) {
                SelectAllExcept(win::FALSE, nullptr);
            } else if (!IsSelected(item)) {
                SelectAllExcept(win::FALSE, nullptr);
                SelectItemEx(item);
            }
        }
        return win::FALSE;
    case win::WM_KEYDOWN:
        if (!m_bMulti)
            return win::FALSE;
        onKeyDown(static_cast<win::UINT>(wParam), wParam, lParam);
        // onKeyDown has already passed the key to the control where that was needed, so it must
        // not get there twice.
        return win::TRUE;
    case win::WM_SETFOCUS:
        if (m_bMulti)
            invalidateSelected();
        return win::FALSE;
    case win::WM_KILLFOCUS:
        *result = callDefault(message, wParam, lParam);
        if (m_bMulti)
            invalidateSelected();
        return win::TRUE;
    case win::TVM_SELECTITEM: {
        // In multi-select mode a program's or an assistive client's move of
        // the caret selects the item alone, as a plain click does: what it
        // reads afterwards, and what the owner hears, is this object's
        // selection. The tree's own caret moves go to the control directly.
        const auto item = reinterpret_cast<win::HTREEITEM>(lParam);
        if (!m_bMulti || wParam != win::TVGN_CARET || !item)
            return win::FALSE;
        *result = selectFromOutside(item);
        return win::TRUE;
    }
    case win::TVM_SETITEM:
    case win::TVM_GETITEM: {
        // In multi-select mode the selected state is this object's set:
        // callers reading or writing it through the item calls see the
        // same selection as the mouse and keys make.
        auto* it = reinterpret_cast<win::TVITEM*>(lParam);
        if (!m_bMulti || !it || !(it->mask & win::TVIF_STATE) || !(it->stateMask & win::TVIS_SELECTED))
            return win::FALSE;
        const win::UINT stateMask = it->stateMask;
        // The control is asked about the other bits only, and the caller's mask is put back
        // afterwards. A read of selected and bold, for example, takes bold from the control and
        // selected from m_selected. Writing the selected bit this way does not notify the owner.
        it->stateMask &= ~win::TVIS_SELECTED;
        *result = callDefault(message, wParam, lParam);
        it->stateMask = stateMask;
        if (!*result)
            return win::TRUE;
        if (message == win::TVM_SETITEM)
            setSelected(it->hItem, it->state & win::TVIS_SELECTED);
        else
            it->state = (it->state & ~win::TVIS_SELECTED) | (m_selected.count(it->hItem) ? win::TVIS_SELECTED : 0);
        return win::TRUE;
    }
    // Claims the background as erased, which avoids a flash between erasing and painting.
    case win::WM_ERASEBKGND: *result = 1; return win::TRUE;
    case win::WM_PAINT: {
        *result = callDefault(message, wParam, lParam);
        // A client DC is needed here: the control's own painting has already validated the update
        // region, so a paint DC would be clipped to nothing.
        win::CClientDC dc(m_pTree);
        DoPaint(&dc, win::TRUE);
        return win::TRUE;
    }
    case win::WM_SIZE:
        *result = callDefault(message, wParam, lParam);
        // The edit box follows its label when the tree is resized and keeps its size. A label at
        // (40, 20) puts the box at (37, 19).
        if (m_hEdited)
            if (const win::HWND edit = m_pTree->GetEditControl()) {
                win::RECT r{};
                win::RECT e{};
                if (m_pTree->GetItemRect(m_hEdited, &r, win::TRUE)) {
                    win::GetWindowRect(edit, &e);
                    win::MoveWindow(edit, r.left - 3, r.top - 1, e.right - e.left, e.bottom - e.top, win::TRUE);
                }
            }
        return win::TRUE;
    case win::WM_MOUSEMOVE:
        if (style() & kTreeTrackSelect)
            onHotMove(treePoint(lParam));
        return win::FALSE;
    // The pointer is over a border or scroll bar, so no item can be hot.
    case win::WM_NCMOUSEMOVE: clearHot(); return win::FALSE;
    case win::WM_TIMER:
        if ((style() & kTreeTrackSelect) && wParam == kTreeHotTimer) {
            win::POINT cursor{};
            win::GetCursorPos(&cursor);
            win::RECT r{};
            win::GetWindowRect(hwnd(), &r);
            // Both values are screen coordinates. While the pointer stays inside, the timer keeps
            // running and checks again at the next tick.
            if (cursor.x < r.left || cursor.x >= r.right || cursor.y < r.top || cursor.y >= r.bottom)
                clearHot();
            return win::TRUE;
        }
        return win::FALSE;
    default: return win::FALSE;
    }
}

}  // namespace VNT

/*
 * Handles the list's messages: item storage, selection, finding, sorting, label editing, keyboard
 * and mouse. handle takes the window messages and passes the rest to handleListMessage, whose
 * cases call the functions above them. Ordinary items live in st.rows, while selection, focus and
 * mark are indices kept beside them, so a change to the rows must shift or remap these and raise
 * st.epoch. Notifications run parent code in the middle of an operation; code that goes on using
 * an index after one usually saves the epoch first and checks steady(), or looks the row up again
 * by its id.
 */
#include "platform/comctl/listview/ListView.h"

#include "platform/comctl/listview/ListViewState.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/LabelEdit.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/header/HeaderMessages.h"
#include "platform/comctl/listview/ListViewMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/ScrollTarget.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace win {

namespace listview {

// --- Basics ---

DWORD listStyle(const ListState& st) { return static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_STYLE)); }
DWORD viewOf(const ListState& st) { return listStyle(st) & LVS_TYPEMASK; }
bool ownerData(const ListState& st) { return (listStyle(st) & LVS_OWNERDATA) != 0; }
bool singleSel(const ListState& st) { return (listStyle(st) & LVS_SINGLESEL) != 0; }
// With LVS_OWNERDATA the items are not in st.rows and ownerCount gives their number, so code must
// ask itemCount, and must check ownerData before it indexes st.rows.
int itemCount(const ListState& st) { return ownerData(st) ? st.ownerCount : static_cast<int>(st.rows.size()); }
bool validItem(const ListState& st, int i) { return i >= 0 && i < itemCount(st); }

HGDIOBJ fontOf(const ListState& st) {
    return st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT);
}

// True while the indices the caller holds still name the same items.
bool steady(const ListState& st, std::uint64_t epoch) { return !st.dead && st.epoch == epoch; }

// The item's index now: `hint` when it is still there (the usual case),
// else found by its id; -1 when it is gone.
int indexOfId(const ListState& st, std::uint64_t id, int hint = -1) {
    // insertItem gives a row its id from a counter, and the id travels with the row through
    // inserts, deletes and sorts, which its index does not.
    if (hint >= 0 && static_cast<std::size_t>(hint) < st.rows.size() &&
        st.rows[static_cast<std::size_t>(hint)].id == id)
        return hint;
    for (std::size_t i = 0; i < st.rows.size(); ++i)
        if (st.rows[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Fills in the sender fields and sends WM_NOTIFY, so the parent's code has run to its end when
// this returns and may have changed items or destroyed the list. Without a parent the answer is 0,
// which changeState and beginEdit read as permission and endEdit as a refusal to keep the text.
LRESULT notifyParent(ListState& st, NMHDR* hdr, UINT code) {
    hdr->hwndFrom = st.hwnd;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(st.hwnd));
    hdr->code = code;
    HWND parent = GetParent(st.hwnd);
    return parent ? SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

LRESULT notifyCode(ListState& st, UINT code) {
    NMHDR hdr;
    return notifyParent(st, &hdr, code);
}

// Gives 0 for an index out of range, so callers may pass the -1 of a hit test that found no item.
LPARAM paramOf(const ListState& st, int i) {
    return !ownerData(st) && validItem(st, i) ? st.rows[static_cast<std::size_t>(i)].lParam : 0;
}

// Puts the state together from three places: the row holds the state image and other bits,
// st.selected the selection and st.focus the focus. With LVS_OWNERDATA the first part is 0, as the
// control keeps no rows.
UINT stateOf(const ListState& st, int i) {
    UINT s = !ownerData(st) && validItem(st, i) ? st.rows[static_cast<std::size_t>(i)].state : 0;
    if (st.selected.count(i))
        s |= LVIS_SELECTED;
    if (st.focus == i)
        s |= LVIS_FOCUSED;
    return s;
}

int textWidth(ListState& st, const std::string& text) { return controlTextWidth(st.hwnd, fontOf(st), text); }

// --- What the parent keeps ---

bool subItemKnown(const ListState& st, int sub) {
    if (sub == 0)
        return true;
    for (const LvColumn& c : st.columns)
        if (c.subItem == sub)
            return true;
    return false;
}

// The item's text and image, asked of the parent for what it keeps; empty
// when the items changed while it was asked.
LvDisplay display(ListState& st, int i, int sub, UINT mask) {
    // ask collects the fields that must come from the parent; what the row holds is copied at
    // once. With LVS_OWNERDATA the whole request goes to the parent, apart from an image for a
    // sub-item. The index must be valid, since the row is taken without a check.
    LvDisplay out;
    UINT ask = 0;
    const LvRow* row = ownerData(st) ? nullptr : &st.rows[static_cast<std::size_t>(i)];
    if (row) {
        const bool hasText = static_cast<std::size_t>(sub) < row->texts.size();
        if ((mask & LVIF_TEXT) && hasText && row->texts[static_cast<std::size_t>(sub)].callback)
            ask |= LVIF_TEXT;
        else if ((mask & LVIF_TEXT) && hasText)
            out.text = row->texts[static_cast<std::size_t>(sub)].text;
        if ((mask & LVIF_IMAGE) && sub == 0 && row->image == kImageCallback)
            ask |= LVIF_IMAGE;
        else
            out.image = row->image;
    } else {
        ask = mask & (LVIF_TEXT | (sub == 0 ? LVIF_IMAGE : 0));
    }
    if (!ask)
        return out;
    char buffer[260] = {};
    NMLVDISPINFO di;
    di.item.mask = ask;
    di.item.iItem = i;
    di.item.iSubItem = sub;
    di.item.pszText = buffer;
    di.item.cchTextMax = static_cast<int>(sizeof buffer);
    di.item.lParam = paramOf(st, i);
    di.item.state = stateOf(st, i);
    const std::uint64_t epoch = st.epoch;
    notifyParent(st, &di.hdr, LVN_GETDISPINFO);
    if (!steady(st, epoch))
        return LvDisplay{};
    if (ask & LVIF_TEXT) {
        // The parent may write into buffer or point pszText at a string of its own. The first is
        // read up to 259 characters, the second up to kMaxListText.
        const char* p = di.item.pszText;
        if (p && p != LPSTR_TEXTCALLBACK)
            out.text.assign(p, strnlen(p, p == buffer ? sizeof buffer - 1 : kMaxListText));
    }
    if (ask & LVIF_IMAGE)
        out.image = di.item.iImage;
    // LVIF_DI_SETITEM asks the list to keep the answer: the text is stored with callback false, so
    // the parent is not asked for it again.
    if (!ownerData(st) && (di.item.mask & LVIF_DI_SETITEM)) {
        LvRow& r = st.rows[static_cast<std::size_t>(i)];
        if (ask & LVIF_TEXT)
            r.texts[static_cast<std::size_t>(sub)] = LvText{out.text, false};
        if (ask & LVIF_IMAGE)
            r.image = out.image;
    }
    return out;
}

std::string textOf(ListState& st, int i, int sub) { return display(st, i, sub, LVIF_TEXT).text; }

// --- State changes ---

void invalidateItem(ListState& st, int i) {
    if (!validItem(st, i))
        return;
    const LvGrid g = gridOf(st);
    RECT r = cellRect(st, g, i);
    RECT client{};
    GetClientRect(st.hwnd, &client);
    r.left = 0;
    r.right = std::max(r.right, client.right);
    InvalidateRect(st.hwnd, &r, TRUE);
}

void fillListView(const ListState& st, int i, NMLISTVIEW& nm) {
    nm.iItem = i;
    nm.lParam = paramOf(st, i);
}

// Changes the item's state through LVN_ITEMCHANGING/LVN_ITEMCHANGED; true
// when it changed. The caller checks steady() before using indices again.
bool changeState(ListState& st, int i, UINT state, UINT mask) {
    if (!validItem(st, i))
        return false;
    const UINT old = stateOf(st, i);
    // mask names the bits that may change: with old 3 (focused and selected), state 0 and mask
    // LVIS_SELECTED, next is 1. An unchanged state returns here, so the parent hears nothing and
    // callers may set states without comparing first.
    const UINT next = (old & ~mask) | (state & mask);
    if (next == old)
        return false;
    const std::uint64_t epoch = st.epoch;
    NMLISTVIEW nm;
    fillListView(st, i, nm);
    nm.uOldState = old;
    nm.uNewState = next;
    nm.uChanged = LVIF_STATE;
    // Nothing has been stored yet, so a refusal needs no undoing. If the parent inserted or
    // deleted items inside the notification, i may name another item and the change is dropped.
    if (notifyParent(st, &nm.hdr, LVN_ITEMCHANGING) || !steady(st, epoch))
        return false;
    if (next & LVIS_SELECTED)
        st.selected.insert(i);
    else
        st.selected.erase(i);
    if (next & LVIS_FOCUSED)
        st.focus = i;
    else if (st.focus == i)
        st.focus = -1;
    // The selected and focused bits are kept out of the row; stateOf adds them from st.selected
    // and st.focus, and two copies could disagree.
    if (!ownerData(st))
        st.rows[static_cast<std::size_t>(i)].state = next & ~(LVIS_SELECTED | LVIS_FOCUSED);
    invalidateItem(st, i);
    NMLISTVIEW done;
    fillListView(st, i, done);
    done.uOldState = old;
    done.uNewState = next;
    done.uChanged = LVIF_STATE;
    // Sent after the new state is stored, so a parent that queries the list here reads the new
    // state. The result is true even if it changed the items meanwhile.
    notifyParent(st, &done.hdr, LVN_ITEMCHANGED);
    return true;
}

// Sets the state as LVM_SETITEMSTATE does: a new focus takes it from the old
// item, a new selection with LVS_SINGLESEL takes it from the others.
void setState(ListState& st, int i, UINT state, UINT mask) {
    const std::uint64_t epoch = st.epoch;
    // mask & state is non-zero when the bit is being set, not cleared. The old focus gives way
    // first, so the parent hears of the loss before the gain.
    if ((mask & state & LVIS_FOCUSED) && st.focus >= 0 && st.focus != i) {
        changeState(st, st.focus, 0, LVIS_FOCUSED);
        if (!steady(st, epoch))
            return;
    }
    if ((mask & state & LVIS_SELECTED) && singleSel(st)) {
        // changeState erases from st.selected, so the loop runs over a copy.
        const std::vector<int> others(st.selected.begin(), st.selected.end());
        for (int s : others) {
            if (s != i)
                changeState(st, s, 0, LVIS_SELECTED);
            if (!steady(st, epoch))
                return;
        }
    }
    changeState(st, i, state, mask);
    // The mark is the fixed end of a Shift range; the first selection sets it when there is none,
    // later ones leave it.
    if (steady(st, epoch) && (mask & state & LVIS_SELECTED) && st.mark < 0)
        st.mark = i;
}

// Makes `want` the selection and `to` the focused item, notifying each item
// that changes: first the old focus, then the items leaving the selection,
// then those joining it in order.
void applySelection(ListState& st, const std::set<int>& want, int to) {
    // With items 1 and 2 selected, 2 focused and item 4 wanted: 2 loses both states, 1 its
    // selection, then 4 gains both, three changes in all.
    const std::uint64_t epoch = st.epoch;
    // The old focus loses its focus and gets its final selection in one change, so the parent
    // hears of it once. When the loops below meet it again, its state already fits and changeState
    // returns without a notification.
    if (st.focus >= 0 && st.focus != to) {
        const int f = st.focus;
        changeState(st, f, want.count(f) ? LVIS_SELECTED : 0, LVIS_FOCUSED | LVIS_SELECTED);
        if (!steady(st, epoch))
            return;
    }
    const std::vector<int> old(st.selected.begin(), st.selected.end());
    for (int s : old) {
        if (!want.count(s) && s != to)
            changeState(st, s, 0, LVIS_SELECTED);
        if (!steady(st, epoch))
            return;
    }
    for (int s : want) {
        if (s != to)
            changeState(st, s, LVIS_SELECTED, LVIS_SELECTED);
        if (!steady(st, epoch))
            return;
    }
    // The target was left out of both loops so that selection and focus reach it in a single
    // notification. With to at -1, as after a click on empty space with no focus, nothing is
    // focused.
    if (validItem(st, to))
        changeState(st, to, (want.count(to) ? LVIS_SELECTED : 0) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void selectOnly(ListState& st, int i) {
    applySelection(st, std::set<int>{i}, i);
    if (!st.dead)
        st.mark = i;
}

void selectRange(ListState& st, int to) {
    // A range runs from the mark, or from the focus when no mark is valid, or from item 0 when
    // there is neither. Mark 5 and target 2 select 2 to 5; a following Shift move to 7 selects 5
    // to 7, as the mark is put back below.
    const int from = validItem(st, st.mark) ? st.mark : std::max(0, st.focus);
    std::set<int> want;
    for (int k = std::min(from, to); k <= std::max(from, to); ++k)
        want.insert(want.end(), k);
    const int mark = from;
    applySelection(st, want, to);
    if (!st.dead)
        st.mark = mark;
}

void toggleCheck(ListState& st, int i) {
    // The state image index sits in bits 12 to 15, so the shift gives 1 for unchecked and 2 for
    // checked. 2 turns into 1, anything else, even 0, into 2. The change goes through changeState,
    // so the parent can refuse it.
    const UINT image = (stateOf(st, i) & LVIS_STATEIMAGEMASK) >> 12;
    changeState(st, i, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// --- Items ---

// Where an ordinary item goes under LVS_SORTASCENDING/LVS_SORTDESCENDING:
// after the items whose text sorts before or with it.
int sortedPlace(const ListState& st, const std::string& text) {
    // A linear walk that stops at the first row sorting after the new text: "bee" into ant, bee,
    // cat gives place 2, behind its equal. Case does not count. A row whose text the parent keeps
    // also ends the walk, since reading it would mean asking the parent.
    const bool down = (listStyle(st) & LVS_SORTDESCENDING) != 0;
    int place = 0;
    for (const LvRow& r : st.rows) {
        if (r.texts.empty() || r.texts[0].callback)
            break;
        const int c = strcasecmp(r.texts[0].text.c_str(), text.c_str());
        if (down ? c < 0 : c > 0)
            break;
        ++place;
    }
    return place;
}

// Moves selection, focus and mark along with the rows at from and beyond. A delete must first drop
// the removed index and then shift from i + 1: deleting 3 from {1, 3, 6} leaves {1, 5}.
void shiftIndices(ListState& st, int from, int delta) {
    std::set<int> moved;
    for (int s : st.selected) {
        if (s >= from)
            moved.insert(s + delta);
        else
            moved.insert(s);
    }
    st.selected = std::move(moved);
    if (st.focus >= from)
        st.focus += delta;
    if (st.mark >= from)
        st.mark += delta;
}

// LPSTR_TEXTCALLBACK is a marker value and no readable address, so it is compared before the text
// is touched. Null gives an empty text.
LvText lvTakeText(const char* text) {
    if (text == LPSTR_TEXTCALLBACK)
        return LvText{std::string(), true};
    return LvText{text ? std::string(text, strnlen(text, kMaxListText)) : std::string(), false};
}

void setRowText(LvRow& row, int sub, const char* text) {
    // Texts are stored up to the highest sub-item set: sub-item 3 on a row with one text grows it
    // to four, the new ones between left empty. insertItem sets text 0, so its rows have a
    // texts[0] to rely on.
    if (static_cast<std::size_t>(sub) >= row.texts.size())
        row.texts.resize(static_cast<std::size_t>(sub) + 1);
    row.texts[static_cast<std::size_t>(sub)] = lvTakeText(text);
}

void endEdit(ListState& st, bool cancel);

int insertItem(ListState& st, const LVITEM* item) {
    if (!item || ownerData(st) || item->iSubItem != 0 || static_cast<int>(st.rows.size()) >= kMaxListItems)
        return -1;
    LvRow row;
    row.id = ++st.nextId;
    setRowText(row, 0, (item->mask & LVIF_TEXT) ? item->pszText : nullptr);
    if (item->mask & LVIF_IMAGE)
        row.image = item->iImage;
    if (item->mask & LVIF_PARAM)
        row.lParam = item->lParam;
    if (item->mask & LVIF_INDENT)
        row.indent = std::max(0, item->iIndent);
    UINT state = (item->mask & LVIF_STATE) ? (item->state & item->stateMask) : 0;
    if ((st.exStyle & LVS_EX_CHECKBOXES) && !(state & LVIS_STATEIMAGEMASK))
        state |= INDEXTOSTATEIMAGEMASK(1);
    row.state = state & ~(LVIS_SELECTED | LVIS_FOCUSED);
    int at = std::max(0, std::min(item->iItem, static_cast<int>(st.rows.size())));
    // A sorted list overrides the index asked for, unless the parent keeps the text and there is
    // nothing to compare.
    if ((listStyle(st) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !row.texts[0].callback)
        at = sortedPlace(st, row.texts[0].text);
    const std::uint64_t id = row.id;
    st.rows.insert(st.rows.begin() + at, std::move(row));
    // The epoch rises and the indices shift before the new item's own state is set; the other way
    // round, shiftIndices would move the new selection from at to at + 1.
    ++st.epoch;
    shiftIndices(st, at, 1);
    if (state & LVIS_SELECTED) {
        // Selection and focus given with a new item are stored directly, without LVN_ITEMCHANGING
        // or LVN_ITEMCHANGED; with LVS_SINGLESEL the former selection goes the same way.
        if (singleSel(st))
            st.selected.clear();
        st.selected.insert(at);
    }
    if (state & LVIS_FOCUSED)
        st.focus = at;
    relayout(st);
    NMLISTVIEW nm;
    fillListView(st, at, nm);
    notifyParent(st, &nm.hdr, LVN_INSERTITEM);
    // Inside LVN_INSERTITEM the parent may insert or delete in turn. An item placed at 4 answers 5
    // if another went in before it, and -1 if it was deleted.
    return st.dead ? -1 : indexOfId(st, id, at);
}

void removeRow(ListState& st, int i) {
    st.rows.erase(st.rows.begin() + i);
    ++st.epoch;
    st.selected.erase(i);
    if (st.focus == i)
        st.focus = -1;
    if (st.mark == i)
        st.mark = -1;
    shiftIndices(st, i + 1, -1);
}

// With LVS_OWNERDATA the parent keeps the items: the count drops by one.
BOOL deleteOwnerDataItem(ListState& st, int i) {
    NMLISTVIEW nm;
    fillListView(st, i, nm);
    // There are no row ids to search for here, so a changed epoch is taken as a sign that i may
    // name another item, and the delete fails.
    const std::uint64_t epoch = st.epoch;
    notifyParent(st, &nm.hdr, LVN_DELETEITEM);
    if (!steady(st, epoch) || !validItem(st, i))
        return FALSE;
    --st.ownerCount;
    ++st.epoch;
    st.selected.erase(i);
    if (st.focus == i)
        st.focus = -1;
    if (st.mark == i)
        st.mark = -1;
    shiftIndices(st, i + 1, -1);
    relayout(st);
    return TRUE;
}

BOOL deleteItem(ListState& st, int i) {
    if (!validItem(st, i))
        return FALSE;
    if (ownerData(st))
        return deleteOwnerDataItem(st, i);
    const std::uint64_t id = st.rows[static_cast<std::size_t>(i)].id;
    // Closing the edit sends LVN_ENDLABELEDIT, where the parent may move or delete items, so the
    // row is found again by its id before LVN_DELETEITEM is sent.
    if (st.edit)
        endEdit(st, true);
    if (st.dead)
        return FALSE;
    i = indexOfId(st, id, i);
    if (i < 0)
        return FALSE;
    NMLISTVIEW nm;
    fillListView(st, i, nm);
    notifyParent(st, &nm.hdr, LVN_DELETEITEM);
    if (st.dead)
        return FALSE;
    i = indexOfId(st, id, i);  // the parent may have deleted it, or others, meanwhile
    // The item was already deleted inside the notification, which is what the caller wanted, so
    // the answer is TRUE and removeRow must not run.
    if (i < 0)
        return TRUE;
    removeRow(st, i);
    relayout(st);
    return TRUE;
}

void deleteAll(ListState& st) {
    if (st.edit)
        endEdit(st, true);
    const bool quiet = notifyCode(st, LVN_DELETEALLITEMS) != 0;
    std::vector<LvRow> gone;
    gone.swap(st.rows);
    const int count = ownerData(st) ? st.ownerCount : static_cast<int>(gone.size());
    st.ownerCount = 0;
    st.selected.clear();
    st.focus = st.mark = -1;
    st.origin = 0;
    ++st.epoch;
    // The items are gone before the parent hears of them, so nothing it does
    // meanwhile reaches a half-deleted list.
    if (!quiet && !ownerData(st)) {
        // The rows live on in gone, which supplies the lParam of items the list no longer has, so
        // the parent can free what it attached to them.
        for (int i = 0; i < count; ++i) {
            NMLISTVIEW nm;
            nm.iItem = i;
            nm.lParam = gone[static_cast<std::size_t>(i)].lParam;
            notifyParent(st, &nm.hdr, LVN_DELETEITEM);
        }
    }
    relayout(st);
}

BOOL getItem(ListState& st, LVITEM* item) {
    if (!item || !validItem(st, item->iItem) || item->iSubItem < 0 || !subItemKnown(st, item->iSubItem))
        return FALSE;
    const int i = item->iItem;
    if (item->mask & LVIF_STATE)
        item->state = stateOf(st, i) & item->stateMask;
    if (item->mask & LVIF_PARAM)
        item->lParam = paramOf(st, i);
    if ((item->mask & LVIF_INDENT) && !ownerData(st))
        item->iIndent = st.rows[static_cast<std::size_t>(i)].indent;
    if (item->mask & (LVIF_TEXT | LVIF_IMAGE)) {
        // Text without a usable buffer is left out rather than refused, so the other fields are
        // still filled.
        const bool wantText =
            (item->mask & LVIF_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACK && item->cchTextMax > 0;
        const std::uint64_t epoch = st.epoch;
        const LvDisplay d = display(st, i, item->iSubItem, (wantText ? LVIF_TEXT : 0) | (item->mask & LVIF_IMAGE));
        // The answer may belong to another item now. The buffer still gets a terminator, so a
        // caller that ignores the FALSE reads an empty string.
        if (!steady(st, epoch)) {
            if (wantText)
                item->pszText[0] = 0;
            return FALSE;
        }
        if (item->mask & LVIF_IMAGE)
            item->iImage = d.image;
        if (wantText) {
            const std::size_t k = std::min<std::size_t>(d.text.size(), static_cast<std::size_t>(item->cchTextMax) - 1);
            std::memcpy(item->pszText, d.text.data(), k);
            item->pszText[k] = 0;
        }
    }
    return TRUE;
}

BOOL setItem(ListState& st, const LVITEM* item) {
    if (!item || !validItem(st, item->iItem) || item->iSubItem < 0 || !subItemKnown(st, item->iSubItem))
        return FALSE;
    const int i = item->iItem;
    if (!ownerData(st)) {
        // A known sub-item can take a text, but image, lParam and indent belong to the whole item
        // and are taken just with sub-item 0. Indices stay valid, so the epoch is not raised.
        LvRow& row = st.rows[static_cast<std::size_t>(i)];
        if (item->mask & LVIF_TEXT)
            setRowText(row, item->iSubItem, item->pszText);
        if (item->iSubItem == 0) {
            if (item->mask & LVIF_IMAGE)
                row.image = item->iImage;
            if (item->mask & LVIF_PARAM)
                row.lParam = item->lParam;
            if (item->mask & LVIF_INDENT)
                row.indent = std::max(0, item->iIndent);
        }
    }
    invalidateItem(st, i);
    // State goes last and through setState, since it notifies the parent, after which i may be
    // stale. TRUE is answered even when the parent refused the change.
    if ((item->mask & LVIF_STATE) && item->iSubItem == 0)
        setState(st, i, item->state, item->stateMask);
    return TRUE;
}

// --- Sorting ---

// A stable merge sort of `order` that stops (false) when the comparison
// finds the items changed. Bounded whatever the comparison answers.
template <class Less>
bool lvMergeSort(std::vector<int>& order, Less less) {
    // Bottom-up: runs of 1, 2, 4 and so on are merged pairwise into tmp, which then becomes order.
    // Five items take three passes. No pass depends on the comparison being consistent, so a
    // contradictory callback gives some order but cannot run past the vectors or loop forever.
    std::vector<int> tmp(order.size());
    for (std::size_t width = 1; width < order.size(); width *= 2) {
        for (std::size_t lo = 0; lo < order.size(); lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, order.size());
            const std::size_t hi = std::min(lo + 2 * width, order.size());
            std::size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) {
                int c = 0;
                // The right-hand element goes first only when it is strictly less; a tie takes the
                // left one, which keeps equal items in their former order.
                if (!less(order[b], order[a], c))
                    return false;
                tmp[out++] = c ? order[b++] : order[a++];
            }
            while (a < mid)
                tmp[out++] = order[a++];
            while (b < hi)
                tmp[out++] = order[b++];
        }
        order.swap(tmp);
    }
    return true;
}

BOOL sortItems(ListState& st, PFNLVCOMPARE compare, LPARAM sortParam, bool byIndex) {
    if (!compare || ownerData(st))
        return FALSE;
    if (st.edit)
        endEdit(st, true);
    const std::uint64_t epoch = st.epoch;
    std::vector<int> order(st.rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    const bool done = lvMergeSort(order, [&](int b, int a, int& bFirst) {
        // byIndex hands the callback item indices, otherwise it gets the lParam values. These are
        // read anew for each comparison, after steady() has confirmed the previous one.
        const LPARAM pb = byIndex ? b : st.rows[static_cast<std::size_t>(b)].lParam;
        const LPARAM pa = byIndex ? a : st.rows[static_cast<std::size_t>(a)].lParam;
        bFirst = compare(pb, pa, sortParam) < 0 ? 1 : 0;
        return steady(st, epoch);
    });
    if (!done)
        return FALSE;
    std::vector<LvRow> sorted;
    sorted.reserve(st.rows.size());
    // placeOf inverts order: with order {2, 0, 1} the old item 0 lands at 1, item 1 at 2 and item
    // 2 at 0, so a selection of {0} becomes {1}. Selection, focus and mark thus stay with their
    // items.
    std::vector<int> placeOf(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        sorted.push_back(std::move(st.rows[static_cast<std::size_t>(order[k])]));
        placeOf[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
    }
    st.rows.swap(sorted);
    std::set<int> selected;
    for (int s : st.selected)
        selected.insert(placeOf[static_cast<std::size_t>(s)]);
    st.selected.swap(selected);
    if (st.focus >= 0)
        st.focus = placeOf[static_cast<std::size_t>(st.focus)];
    if (st.mark >= 0)
        st.mark = placeOf[static_cast<std::size_t>(st.mark)];
    // Indices held elsewhere now name other items, so the epoch rises although the count is the
    // same.
    ++st.epoch;
    relayout(st);
    return TRUE;
}

// --- Finding ---

bool lvMatches(const LVFINDINFO& fi, ListState& st, int i) {
    // LVFI_PARAM takes precedence and needs no text, so the parent is not asked. Texts are
    // compared without case: "re" with LVFI_PARTIAL matches "Report", without it nothing but "re"
    // itself in either case.
    if (fi.flags & LVFI_PARAM)
        return paramOf(st, i) == fi.lParam;
    if (!(fi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !fi.psz)
        return false;
    const std::string text = textOf(st, i, 0);
    const std::size_t n = strnlen(fi.psz, kMaxListText);
    if (fi.flags & LVFI_PARTIAL)
        return text.size() >= n && strncasecmp(text.c_str(), fi.psz, n) == 0;
    return strcasecmp(text.c_str(), std::string(fi.psz, n).c_str()) == 0;
}

int findItem(ListState& st, int start, const LVFINDINFO* fi) {
    if (!fi)
        return -1;
    const int n = itemCount(st);
    if (ownerData(st)) {
        NMLVFINDITEM nm;
        nm.iStart = start + 1;
        nm.lvfi = *fi;
        const LRESULT r = notifyParent(st, &nm.hdr, LVN_ODFINDITEM);
        return !st.dead && r >= 0 && r < itemCount(st) ? static_cast<int>(r) : -1;
    }
    // With LVFI_WRAP the walk covers n items and ends on start itself: five items and start 3 give
    // 4, 0, 1, 2, 3. Without it the walk ends at the last item. A start of -1 begins at 0.
    const int from = std::max(0, start + 1);
    const int span = (fi->flags & LVFI_WRAP) ? n : n - from;
    const std::uint64_t epoch = st.epoch;
    for (int k = 0; k < span; ++k) {
        const int i = (from + k) % std::max(1, n);
        if (lvMatches(*fi, st, i))
            return steady(st, epoch) ? i : -1;
        if (!steady(st, epoch))
            return -1;
    }
    return -1;
}

bool stateMatches(const ListState& st, int i, UINT flags) {
    // Masks away the direction flags; with no state flag left, want is 0 and the item matches
    // whatever its state.
    const UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    return (stateOf(st, i) & want) == want;
}

int nextItem(ListState& st, int start, UINT flags) {
    const int n = itemCount(st);
    const UINT dir = flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT);
    if (dir) {
        if (!validItem(st, start))
            return -1;
        const LvGrid g = gridOf(st);
        // In a column-major grid neighbours above and below are next to each other in index and
        // neighbours left and right are perLine apart; in a row-major one it is the reverse. With
        // 10 rows a column, right of item 3 is 13.
        int step = 0;
        const bool report = viewOf(st) == LVS_REPORT;
        if (dir & LVNI_ABOVE)
            step = g.columnMajor ? -1 : -g.perLine;
        else if (dir & LVNI_BELOW)
            step = g.columnMajor ? 1 : g.perLine;
        else if (report)
            return -1;
        else if (dir & LVNI_TOLEFT)
            step = g.columnMajor ? -g.perLine : -1;
        else
            step = g.columnMajor ? g.perLine : 1;
        // In a row-major grid with four items a line, a search to the right from 5 tries 6 and 7;
        // 8 is on the next line, so it ends with -1. A grid of one item a line is exempt, as each
        // step there is a new line.
        for (int i = start + step; i >= 0 && i < n; i += step) {
            // A step of one stays within the item's line.
            if ((step == 1 || step == -1) && g.perLine > 1 && i / g.perLine != start / g.perLine)
                return -1;
            if (stateMatches(st, i, flags))
                return i;
        }
        return -1;
    }
    if (flags & LVNI_SELECTED) {
        // st.selected is ordered, so the next selected item is found without walking the list,
        // which matters for large owner-data lists. A start of -1 gives the first one; further
        // flags are checked by stateMatches.
        for (auto it = st.selected.upper_bound(start); it != st.selected.end(); ++it)
            if (stateMatches(st, *it, flags))
                return *it;
        return -1;
    }
    if (flags & LVNI_FOCUSED)
        return st.focus > start && stateMatches(st, st.focus, flags) ? st.focus : -1;
    for (int i = std::max(0, start + 1); i < n; ++i)
        if (stateMatches(st, i, flags))
            return i;
    return -1;
}

// --- Label editing ---

void endEdit(ListState& st, bool cancel) {
    if (!st.edit)
        return;
    HWND edit = st.edit;
    int i = st.editing;
    const std::uint64_t id = st.editingId;
    // Cleared before the parent is called and the window destroyed: if either leads back to
    // endEdit, it finds no edit and returns, so LVN_ENDLABELEDIT goes out once.
    st.edit = nullptr;
    st.editing = -1;
    std::string text = windowText(edit);
    // Items may have moved since the edit opened, so the row is looked up by id; an owner-data
    // list has no ids and relies on the index.
    if (!ownerData(st))
        i = indexOfId(st, id, i);
    if (validItem(st, i) && !st.dead) {
        NMLVDISPINFO di;
        di.item.mask = LVIF_TEXT | LVIF_PARAM;
        di.item.iItem = i;
        di.item.lParam = paramOf(st, i);
        di.item.pszText = cancel ? nullptr : text.data();
        di.item.cchTextMax = static_cast<int>(text.size()) + 1;
        const LRESULT keep = notifyParent(st, &di.hdr, LVN_ENDLABELEDIT);
        // The text is stored when the parent agrees, the row still exists and its text is kept
        // here. For a callback text or an owner-data list the parent has to store it itself.
        if (!cancel && keep && !st.dead && !ownerData(st)) {
            const int now = indexOfId(st, id, i);  // the parent may have moved or deleted it
            if (now >= 0 && !st.rows[static_cast<std::size_t>(now)].texts[0].callback)
                st.rows[static_cast<std::size_t>(now)].texts[0] = LvText{text.substr(0, kMaxListText), false};
        }
    }
    // The notification may have destroyed the list and with it this child window, so the handle is
    // checked first.
    if (IsWindow(edit))
        DestroyWindow(edit);
    if (!st.dead)
        InvalidateRect(st.hwnd, nullptr, TRUE);
}

HWND beginEdit(ListState& st, int i) {
    // An edit under way is finished with its text offered to the parent, not cancelled; this sends
    // a notification, so i is checked after it.
    endEdit(st, false);
    if (!validItem(st, i) || st.dead)
        return nullptr;
    const std::uint64_t epoch = st.epoch;
    ensureVisible(st, i);
    const std::string text = textOf(st, i, 0);
    if (!steady(st, epoch))
        return nullptr;
    const LvGrid g = gridOf(st);
    const RECT r = partsOf(st, g, i).label;
    HWND edit = openLabelEdit<ListState, endEdit>(
        st, text, RECT{r.left, r.top, r.left + std::max<int>(r.right - r.left, 60), r.bottom});
    if (!edit)
        return nullptr;
    // Recorded before the parent is asked, so an endEdit called from within LVN_BEGINLABELEDIT
    // already knows which item it closes.
    st.editing = i;
    st.editingId = ownerData(st) ? 0 : st.rows[static_cast<std::size_t>(i)].id;
    NMLVDISPINFO di;
    di.item.mask = LVIF_TEXT | LVIF_PARAM;
    di.item.iItem = i;
    di.item.lParam = paramOf(st, i);
    std::string copy = text;
    di.item.pszText = copy.data();
    const bool refused = notifyParent(st, &di.hdr, LVN_BEGINLABELEDIT) != 0;
    // The edit is dropped when the parent refused, when the items changed, or when st.edit no
    // longer equals edit because it was ended or replaced inside the notification.
    return showLabelEditUnless(st, edit, refused || !steady(st, epoch) || st.edit != edit);
}

// --- Input ---

bool lvKeyHeld(int vk) { return GetKeyState(vk) < 0; }

int pageTarget(ListState& st, int f, bool down) {
    const LvGrid g = gridOf(st);
    const int page = visibleLines(st, g);
    const int n = itemCount(st);
    const int line = f / g.perLine;
    if (g.columnMajor) {
        // A page of the list is a visible column's worth of rows.
        return std::max(0, std::min(n - 1, f + (down ? g.perLine - 1 : -(g.perLine - 1))));
    }
    int target;
    if (down) {
        const int bottom = st.origin + page - 1;
        target = line < bottom ? bottom : line + page - 1;
    } else {
        target = line > st.origin ? st.origin : line - page + 1;
    }
    target = target * g.perLine + f % g.perLine;
    return std::max(0, std::min(n - 1, target));
}

void moveTo(ListState& st, int target, bool shift, bool ctrl) {
    if (!validItem(st, target))
        return;
    const std::uint64_t epoch = st.epoch;
    // Shift wins over Ctrl, and LVS_SINGLESEL ignores both, so there a key press selects the
    // target alone.
    if (shift && !singleSel(st))
        selectRange(st, target);
    else if (ctrl && !singleSel(st))
        setState(st, target, LVIS_FOCUSED, LVIS_FOCUSED);
    else
        selectOnly(st, target);
    if (steady(st, epoch))
        ensureVisible(st, target);
}

void activate(ListState& st, int i, POINT at, UINT keyFlags) {
    NMITEMACTIVATE nm;
    nm.iItem = i;
    nm.lParam = paramOf(st, i);
    nm.ptAction = at;
    nm.uKeyFlags = keyFlags;
    nm.uNewState = stateOf(st, i);
    notifyParent(st, &nm.hdr, LVN_ITEMACTIVATE);
}

UINT lvKeyFlags() {
    return (lvKeyHeld(VK_SHIFT) ? LVKF_SHIFT : 0) | (lvKeyHeld(VK_CONTROL) ? LVKF_CONTROL : 0) |
           (lvKeyHeld(VK_MENU) ? LVKF_ALT : 0);
}

void onKey(ListState& st, WPARAM vk, LPARAM lParam) {
    NMLVKEYDOWN kd;
    kd.wVKey = static_cast<WORD>(vk);
    kd.flags = static_cast<UINT>(HIWORD(lParam));
    // The parent hears the key first and may change the list or destroy it, so count, focus and
    // grid are read after this call.
    notifyParent(st, &kd.hdr, LVN_KEYDOWN);
    const int n = itemCount(st);
    if (st.dead || n == 0)
        return;
    const bool shift = lvKeyHeld(VK_SHIFT), ctrl = lvKeyHeld(VK_CONTROL);
    const int f = validItem(st, st.focus) ? st.focus : -1;
    const int at = std::max(f, 0);
    const LvGrid g = gridOf(st);
    const DWORD view = viewOf(st);
    auto clampTo = [n](int i) { return std::max(0, std::min(n - 1, i)); };
    // A line is a column in column-major views and a row in others, so the arrow cases swap the
    // two arguments. In rows of four with ten items, down from 5 gives 9, and from 7 the target 11
    // is clamped to 9. Without a focus the first arrow key goes to item 0.
    auto step = [&](int along, int across) {
        // along: within a line; across: to the next line.
        if (f < 0)
            return 0;
        return clampTo(at + along + across * g.perLine);
    };
    switch (vk) {
    case VK_UP: moveTo(st, g.columnMajor ? step(-1, 0) : step(0, -1), shift, ctrl); break;
    case VK_DOWN: moveTo(st, g.columnMajor ? step(1, 0) : step(0, 1), shift, ctrl); break;
    case VK_LEFT:
        if (view == LVS_REPORT)
            scrollX(st, st.xScroll - 16);
        else
            moveTo(st, g.columnMajor ? step(0, -1) : step(-1, 0), shift, ctrl);
        break;
    case VK_RIGHT:
        if (view == LVS_REPORT)
            scrollX(st, st.xScroll + 16);
        else
            moveTo(st, g.columnMajor ? step(0, 1) : step(1, 0), shift, ctrl);
        break;
    case VK_HOME: moveTo(st, 0, shift, ctrl); break;
    case VK_END: moveTo(st, n - 1, shift, ctrl); break;
    case VK_NEXT: moveTo(st, f < 0 ? 0 : pageTarget(st, f, true), shift, ctrl); break;
    case VK_PRIOR: moveTo(st, f < 0 ? 0 : pageTarget(st, f, false), shift, ctrl); break;
    case VK_SPACE:
        if (f < 0)
            break;
        // Space has three meanings, tried in this order: Ctrl toggles the selection, check boxes
        // toggle next, and otherwise the item is selected alone.
        if (ctrl && !singleSel(st))
            changeState(st, f, (stateOf(st, f) & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        else if (st.exStyle & LVS_EX_CHECKBOXES)
            toggleCheck(st, f);
        else
            selectOnly(st, f);
        break;
    case VK_RETURN:
        notifyCode(st, NM_RETURN);
        // f was read before NM_RETURN was sent, so it is checked again before the second
        // notification.
        if (!st.dead && f >= 0 && validItem(st, f))
            activate(st, f, POINT{}, lvKeyFlags());
        break;
    case kListVkF2:
        if (f >= 0 && (listStyle(st) & LVS_EDITLABELS))
            beginEdit(st, f);
        break;
    case 'A':
        if (ctrl && !singleSel(st)) {
            std::set<int> all;
            for (int i = 0; i < n; ++i)
                all.insert(all.end(), i);
            applySelection(st, all, at);
        }
        break;
    default: break;
    }
}

void onChar(ListState& st, char c) {
    if (static_cast<unsigned char>(c) < 0x20 || lvKeyHeld(VK_CONTROL))
        return;
    const DWORD now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps around to 0.
    if (now - st.searchAt > kListSearchMs)
        st.search.clear();
    st.searchAt = now;
    if (st.search.size() < kMaxListText)
        st.search.push_back(c);
    const int n = itemCount(st);
    if (n == 0)
        return;
    // A first letter starts after the focus (so repeating it cycles); more
    // letters keep the item found while it still matches.
    const int start = st.focus;
    LVFINDINFO fi;
    fi.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
    fi.psz = st.search.c_str();
    // findItem starts one past the index it gets. With focus 4, a first letter searches from 5,
    // while start - 1 makes a longer string begin at 4 itself, so typing on does not skip the item
    // already found.
    const int found = findItem(st, st.search.size() == 1 ? start : start - 1, &fi);
    if (!st.dead && found >= 0)
        moveTo(st, found, false, false);
}

void onButtonDown(ListState& st, POINT pt, WPARAM keys, bool dbl) {
    // SetFocus sends its messages at once, so the hit test comes after it, and the list may be
    // gone already.
    if (GetFocus() != st.hwnd)
        SetFocus(st.hwnd);
    if (st.dead)
        return;
    UINT flags = 0;
    int sub = 0;
    const int i = hitTest(st, pt, &flags, &sub);
    if (dbl) {
        NMITEMACTIVATE nm;
        nm.iItem = i;
        nm.iSubItem = sub;
        nm.ptAction = pt;
        nm.lParam = paramOf(st, i);
        notifyParent(st, &nm.hdr, NM_DBLCLK);
        if (!st.dead && i >= 0 && validItem(st, i) && !(flags & LVHT_ONITEMSTATEICON))
            activate(st, i, pt, lvKeyFlags());
        return;
    }
    const bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
    if (i < 0) {
        // A plain click on empty space clears the selection and leaves the focus; with Ctrl or
        // Shift it changes nothing.
        if (!ctrl && !shift)
            applySelection(st, std::set<int>{}, st.focus);
        return;
    }
    if ((flags & LVHT_ONITEMSTATEICON) && (st.exStyle & LVS_EX_CHECKBOXES)) {
        toggleCheck(st, i);
        return;
    }
    const bool wasSelected = (stateOf(st, i) & LVIS_SELECTED) != 0;
    // Decided before the selection changes below: the click must land on the label of the one item
    // already selected. The edit opens on release, as the press may still turn into a drag.
    st.editOnRelease = wasSelected && st.selected.size() == 1 && (listStyle(st) & LVS_EDITLABELS) &&
                       (flags & LVHT_ONITEMLABEL) && st.focused;
    st.pressDeferred = false;
    const std::uint64_t epoch = st.epoch;
    if (ctrl && !singleSel(st)) {
        changeState(st, i, wasSelected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        if (steady(st, epoch))
            setState(st, i, LVIS_FOCUSED, LVIS_FOCUSED);
        if (steady(st, epoch))
            st.mark = i;
    } else if (shift && !singleSel(st)) {
        selectRange(st, i);
    } else if (wasSelected) {
        st.pressDeferred = true;  // the others stay selected for a drag
        setState(st, i, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        selectOnly(st, i);
    }
    // pressItem is kept until the release, so a press whose item may have moved is not recorded.
    if (!steady(st, epoch))
        return;
    st.pressing = true;
    st.pressItem = i;
    st.pressAt = pt;
    SetCapture(st.hwnd);
}

void endPress(ListState& st) {
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this window at once.
    st.pressing = false;
    if (GetCapture() == st.hwnd)
        ReleaseCapture();
}

void onMouseMove(ListState& st, POINT pt) {
    if (!st.pressing)
        return;
    // Both distances must stay within the limits: with limits of 4, a move of 4 is still a click
    // and 5 starts a drag.
    if (std::abs(pt.x - st.pressAt.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(pt.y - st.pressAt.y) <= GetSystemMetrics(SM_CYDRAG))
        return;
    const int i = st.pressItem;
    // A drag cancels what the release would have done: no label edit, and the other selected items
    // stay selected to be dragged along.
    st.editOnRelease = false;
    st.pressDeferred = false;
    endPress(st);
    if (!validItem(st, i))
        return;
    NMLISTVIEW nm;
    fillListView(st, i, nm);
    nm.ptAction = st.pressAt;
    notifyParent(st, &nm.hdr, LVN_BEGINDRAG);
}

void onButtonUp(ListState& st, POINT pt) {
    if (!st.pressing)
        return;
    const int i = st.pressItem;
    endPress(st);
    const std::uint64_t epoch = st.epoch;
    // The press hit an item already selected and no drag came of it, so the plain click's effect,
    // selecting it alone, happens now.
    if (st.pressDeferred && validItem(st, i))
        selectOnly(st, i);
    st.pressDeferred = false;
    if (!steady(st, epoch))
        return;
    UINT flags = 0;
    int sub = 0;
    const int at = hitTest(st, pt, &flags, &sub);
    NMITEMACTIVATE nm;
    nm.iItem = at;
    nm.iSubItem = sub;
    nm.ptAction = pt;
    nm.lParam = paramOf(st, at);
    notifyParent(st, &nm.hdr, NM_CLICK);
    if (!steady(st, epoch))
        return;
    if (st.editOnRelease && at == i && (flags & LVHT_ONITEMLABEL))
        beginEdit(st, i);
    st.editOnRelease = false;
}

// A report scrolls across by pixels, 16 a line; every other scroll is by
// lines of items, along the one direction the view's lines run.
void onScroll(ListState& st, UINT message, WORD code, int thumb) {
    const LvGrid g = gridOf(st);
    if (message == WM_HSCROLL && viewOf(st) == LVS_REPORT) {
        RECT client{};
        GetClientRect(st.hwnd, &client);
        const int width = static_cast<int>(client.right);
        if (const std::optional<int> to =
                scrollTarget(code, thumb, ScrollSteps{st.xScroll, 16, width, 0, totalColumnWidth(st) - width}))
            scrollX(st, *to);
        return;
    }
    // Column-major views scroll across and the others down; a message for the other bar is
    // ignored.
    if ((message == WM_HSCROLL) != g.columnMajor)
        return;
    const int page = visibleLines(st, g);
    if (const std::optional<int> to =
            scrollTarget(code, thumb, ScrollSteps{st.origin, 1, page, 0, lineCount(st, g) - page}))
        scrollToLine(st, *to);
}

// --- Messages ---

BOOL getItemRect(ListState& st, int i, RECT* r, int sub) {
    if (!r || !validItem(st, i))
        return FALSE;
    // The rectangle carries the requested part in on its left field, so it is read before the
    // result overwrites it.
    const int code = r->left;
    const LvGrid g = gridOf(st);
    if (sub > 0) {
        if (viewOf(st) != LVS_REPORT || !validColumn(st, sub))
            return FALSE;
        *r = columnRect(st, g, i, sub);
        return TRUE;
    }
    const LvParts p = partsOf(st, g, i);
    switch (code) {
    case LVIR_BOUNDS: *r = p.bounds; return TRUE;
    case LVIR_ICON: *r = p.icon; return TRUE;
    case LVIR_LABEL: *r = p.label; return TRUE;
    case LVIR_SELECTBOUNDS:
        *r = (viewOf(st) == LVS_REPORT && (st.exStyle & LVS_EX_FULLROWSELECT))
                 ? p.bounds
                 : RECT{std::min(p.icon.left, p.label.left), std::min(p.icon.top, p.label.top),
                        std::max(p.icon.right, p.label.right), std::max(p.icon.bottom, p.label.bottom)};
        return TRUE;
    default: return FALSE;
    }
}

// Answers the old styles.
DWORD setExtendedStyle(ListState& st, DWORD mask, DWORD styles) {
    // A mask of 0 means all styles. Otherwise bits outside the mask keep their value: old 6, mask
    // 4 and styles 1 give 2.
    if (mask == 0)
        mask = 0xFFFFFFFF;
    const DWORD old = st.exStyle;
    st.exStyle = (old & ~mask) | (styles & mask);
    // Turning check boxes on gives items without a state image the unchecked one, directly and
    // without notifications; turning them off leaves the images in the rows.
    if ((st.exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
        for (LvRow& r : st.rows)
            if (!(r.state & LVIS_STATEIMAGEMASK))
                r.state |= INDEXTOSTATEIMAGEMASK(1);
    relayout(st);
    return old;
}

BOOL setItemCount(ListState& st, WPARAM count) {
    if (!ownerData(st))
        return TRUE;  // a hint for ordinary items, which grow as they come
    if (count > static_cast<WPARAM>(kMaxOwnerDataItems))
        return FALSE;
    if (st.edit)
        endEdit(st, true);
    if (st.dead)
        return FALSE;
    st.ownerCount = static_cast<int>(count);
    // Indices from the new count on go without notifications: {5, 60} with a count of 40 becomes
    // {5}.
    st.selected.erase(st.selected.lower_bound(st.ownerCount), st.selected.end());
    if (st.focus >= st.ownerCount)
        st.focus = -1;
    if (st.mark >= st.ownerCount)
        st.mark = -1;
    // Counts as a change of the items even when the number is the same, so operations under way
    // stop using their indices.
    ++st.epoch;
    relayout(st);
    return TRUE;
}

// --- Window messages ---

void onCreate(ListState& st) {
    DWORD headerStyle = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
    if (!(listStyle(st) & LVS_NOSORTHEADER))
        headerStyle |= HDS_BUTTONS;
    st.header = CreateWindowEx(0, WC_HEADER, "", headerStyle, 0, 0, 0, 0, st.hwnd, nullptr, nullptr, nullptr);
    relayout(st);
}

void onDestroy(ListState& st) {
    // The edit closes while its row still exists; deleteAll then lets the parent free what it
    // attached to the items.
    endEdit(st, true);
    deleteAll(st);
}

// The header's buttons follow LVS_NOSORTHEADER.
void onStyleChanged(ListState& st) {
    if (st.header) {
        LONG_PTR hs = GetWindowLongPtr(st.header, GWL_STYLE);
        hs = (listStyle(st) & LVS_NOSORTHEADER) ? (hs & ~HDS_BUTTONS) : (hs | HDS_BUTTONS);
        SetWindowLongPtr(st.header, GWL_STYLE, hs);
    }
    relayout(st);
}

void onSetFont(ListState& st, WPARAM wParam, LPARAM lParam) {
    st.font = reinterpret_cast<HFONT>(wParam);
    st.fontHeight = 0;
    if (st.header)
        SendMessage(st.header, WM_SETFONT, wParam, lParam);
    relayout(st);
}

void onFocus(ListState& st, bool focused) {
    st.focused = focused;
    InvalidateRect(st.hwnd, nullptr, TRUE);
    notifyCode(st, st.focused ? NM_SETFOCUS : NM_KILLFOCUS);
}

void onCaptureChanged(ListState& st, LPARAM lParam) {
    // Losing the capture to another window ends the press, so a later move or release does
    // nothing.
    if (reinterpret_cast<HWND>(lParam) != st.hwnd)
        st.pressing = false;
}

void onRightButtonDown(ListState& st, POINT at) {
    UINT flags = 0;
    int sub = 0;
    NMITEMACTIVATE nm;
    nm.iItem = hitTest(st, at, &flags, &sub);
    nm.iSubItem = sub;
    nm.ptAction = at;
    nm.lParam = paramOf(st, nm.iItem);
    notifyParent(st, &nm.hdr, NM_RCLICK);
}

// A notch scrolls a column of a column-major view, three lines of others.
void onMouseWheel(ListState& st, WPARAM wParam) {
    // 120 is one notch and a positive delta means away from the user, hence the minus: 120 gives
    // -1, which is three lines up in a row-major view.
    const int steps = -static_cast<std::int16_t>(HIWORD(wParam)) / 120;
    scrollToLine(st, st.origin + (gridOf(st).columnMajor ? steps : 3 * steps));
}

LRESULT onNotify(ListState& st, LPARAM lParam) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->hwndFrom == st.header && st.header)
        return onHeaderNotify(st, reinterpret_cast<NMHEADER*>(lParam));
    return 0;
}

// --- The list's own messages ---

LRESULT onSetState(ListState& st, int i, const LVITEM* item) {
    if (!item)
        return FALSE;
    if (i != -1)
        return validItem(st, i) ? (setState(st, i, item->state, item->stateMask), TRUE) : FALSE;
    const std::uint64_t epoch = st.epoch;
    // Item -1 addresses all items. Clearing the selection walks the selected ones alone, from a
    // copy, as changeState erases from the set; with nothing else in the mask the long walk below
    // is spared.
    if ((item->stateMask & LVIS_SELECTED) && !(item->state & LVIS_SELECTED)) {
        const std::vector<int> chosen(st.selected.begin(), st.selected.end());
        for (int s : chosen) {
            changeState(st, s, item->state, item->stateMask);
            if (!steady(st, epoch))
                return FALSE;
        }
        if (!(item->stateMask & ~LVIS_SELECTED))
            return TRUE;
    }
    for (int k = 0; k < itemCount(st); ++k) {
        // With LVS_SINGLESEL the selected bit is taken out of the mask, so a request to select all
        // items cannot select more than one.
        changeState(st, k, item->state, item->stateMask & ~(singleSel(st) ? LVIS_SELECTED : 0u));
        if (!steady(st, epoch))
            return FALSE;
    }
    return TRUE;
}

BOOL setColor(ListState& st, COLORREF& color, LPARAM lParam) {
    color = static_cast<COLORREF>(lParam);
    InvalidateRect(st.hwnd, nullptr, TRUE);
    return TRUE;
}

// Answers the old list.
HIMAGELIST setImageList(ListState& st, WPARAM which, LPARAM lParam) {
    if (which > 2)
        return nullptr;
    HIMAGELIST old = st.images[which];
    st.images[which] = reinterpret_cast<HIMAGELIST>(lParam);
    relayout(st);
    return old;
}

// The subitem comes in the rectangle's top.
BOOL getSubItemRect(ListState& st, int i, RECT* r) { return r ? getItemRect(st, i, r, r->top) : FALSE; }

int stringWidth(ListState& st, const char* text) {
    return text ? textWidth(st, std::string(text, strnlen(text, kMaxListText))) : 0;
}

int hitTestMessage(ListState& st, LVHITTESTINFO* hi, bool subItems) {
    if (!hi)
        return -1;
    int sub = 0;
    hi->iItem = hitTest(st, hi->pt, &hi->flags, &sub);
    hi->iSubItem = subItems ? sub : 0;
    return hi->iItem;
}

BOOL ensureItemVisible(ListState& st, int i) {
    if (!validItem(st, i))
        return FALSE;
    ensureVisible(st, i);
    return TRUE;
}

// A report scrolls its rows by whole rows and its columns by pixels; the
// other views scroll by whole lines along the way their lines run.
BOOL scrollByPixels(ListState& st, int dx, int dy) {
    const LvGrid g = gridOf(st);
    if (viewOf(st) == LVS_REPORT) {
        // Pixels are divided down to whole rows: 50 with a cell height of 20 moves two rows and
        // the rest is dropped.
        scrollToLine(st, st.origin + dy / g.cellH);
        if (dx)
            scrollX(st, st.xScroll + dx);
    } else {
        scrollToLine(st, st.origin + (g.columnMajor ? dx / g.cellW : dy / g.cellH));
    }
    return TRUE;
}

// Item -1 ends the edit under way.
HWND editLabel(ListState& st, int i) {
    if (i == -1) {
        endEdit(st, true);
        return nullptr;
    }
    return beginEdit(st, i);
}

// A list view has one width for every column.
int getColumnWidth(ListState& st, WPARAM column) {
    if (viewOf(st) == LVS_LIST)
        return column == 0 ? st.listWidth : 0;
    return validColumn(st, static_cast<int>(column)) ? st.columns[column].width : 0;
}

BOOL resizeColumn(ListState& st, int column, LPARAM lParam) {
    // The width is the signed low word, so the negative LVSCW_ values survive.
    const int width = static_cast<std::int16_t>(LOWORD(lParam));
    if (width == LVSCW_AUTOSIZE_USEHEADER && viewOf(st) != LVS_LIST)
        return autoSizeUseHeader(st, column);
    return setColumnWidth(st, column, width);
}

int topIndex(const ListState& st) {
    const LvGrid g = gridOf(st);
    // The first visible line times its items: origin 3 with 20 rows a column gives item 60. Icon
    // views answer 0.
    return viewOf(st) == LVS_REPORT || viewOf(st) == LVS_LIST ? st.origin * g.perLine : 0;
}

int countPerPage(const ListState& st) {
    const LvGrid g = gridOf(st);
    return visibleLines(st, g) * g.perLine;
}

UINT getItemState(ListState& st, int i, UINT mask) { return validItem(st, i) ? stateOf(st, i) & mask : 0; }

// Answers the text's length; an item that has none gets an empty text.
LRESULT getItemText(ListState& st, int i, LVITEM* item) {
    if (!item || !item->pszText || item->cchTextMax <= 0)
        return 0;
    // Works on a copy, so the caller's mask and index stay as they were, while pszText still
    // points to its buffer and getItem writes there. The length answered is that of the text as
    // cut to the buffer.
    LVITEM ask = *item;
    ask.iItem = i;
    ask.mask = LVIF_TEXT;
    if (!getItem(st, &ask)) {
        item->pszText[0] = 0;
        return 0;
    }
    return static_cast<LRESULT>(strnlen(item->pszText, static_cast<std::size_t>(item->cchTextMax)));
}

LRESULT setItemText(ListState& st, int i, const LVITEM* item) {
    if (!item)
        return FALSE;
    LVITEM set = *item;
    set.iItem = i;
    set.mask = LVIF_TEXT;
    return setItem(st, &set);
}

// Answers the old mark.
int setSelectionMark(ListState& st, int i) {
    const int old = st.mark;
    st.mark = validItem(st, i) ? i : -1;
    return old;
}

// The view scrolls back to its start.
LRESULT setView(ListState& st, WPARAM view) {
    // The LV_VIEW_ values 0 to 3 equal the LVS_ type bits, so they go into the style as they are;
    // higher ones are refused with -1.
    if (view > LV_VIEW_LIST)
        return -1;
    SetWindowLongPtr(st.hwnd, GWL_STYLE, static_cast<LONG_PTR>((listStyle(st) & ~LVS_TYPEMASK) | view));
    st.origin = 0;
    relayout(st);
    return 1;
}

// One line a message.
LRESULT handleListMessage(ListState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    // The cast to int lets -1 through, which LVM_SETITEMSTATE, LVM_EDITLABEL, LVM_GETNEXTITEM and
    // LVM_FINDITEM give a meaning of its own.
    const int i = static_cast<int>(wParam);
    switch (message) {
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(lvColorOr(st.bkColor, COLOR_WINDOW));
    case LVM_SETBKCOLOR: return setColor(st, st.bkColor, lParam);
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(lvColorOr(st.textColor, COLOR_WINDOWTEXT));
    case LVM_SETTEXTCOLOR: return setColor(st, st.textColor, lParam);
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(lvColorOr(st.textBkColor, COLOR_WINDOW));
    case LVM_SETTEXTBKCOLOR: return setColor(st, st.textBkColor, lParam);
    case LVM_GETIMAGELIST: return wParam <= 2 ? reinterpret_cast<LRESULT>(st.images[wParam]) : 0;
    case LVM_SETIMAGELIST: return reinterpret_cast<LRESULT>(setImageList(st, wParam, lParam));
    case LVM_GETITEMCOUNT: return itemCount(st);
    case LVM_GETITEM: return getItem(st, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEM: return setItem(st, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_INSERTITEM: return insertItem(st, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM: return deleteItem(st, i);
    case LVM_DELETEALLITEMS: deleteAll(st); return TRUE;
    case LVM_GETNEXTITEM: return nextItem(st, i, LOWORD(lParam));
    case LVM_FINDITEM: return findItem(st, i, reinterpret_cast<const LVFINDINFO*>(lParam));
    case LVM_GETITEMRECT: return getItemRect(st, i, reinterpret_cast<RECT*>(lParam), 0);
    case LVM_GETSUBITEMRECT: return getSubItemRect(st, i, reinterpret_cast<RECT*>(lParam));
    case LVM_GETSTRINGWIDTH: return stringWidth(st, reinterpret_cast<const char*>(lParam));
    case LVM_HITTEST: return hitTestMessage(st, reinterpret_cast<LVHITTESTINFO*>(lParam), false);
    case LVM_SUBITEMHITTEST: return hitTestMessage(st, reinterpret_cast<LVHITTESTINFO*>(lParam), true);
    case LVM_ENSUREVISIBLE: return ensureItemVisible(st, i);
    case LVM_SCROLL: return scrollByPixels(st, i, static_cast<int>(lParam));
    case LVM_REDRAWITEMS: InvalidateRect(st.hwnd, nullptr, TRUE); return TRUE;
    case LVM_ARRANGE: relayout(st); return TRUE;
    case LVM_EDITLABEL: return reinterpret_cast<LRESULT>(editLabel(st, i));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(st.edit);
    case LVM_GETCOLUMN: return getColumn(st, i, reinterpret_cast<LVCOLUMN*>(lParam));
    case LVM_SETCOLUMN: return setColumn(st, i, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_INSERTCOLUMN: return insertColumn(st, i, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN: return deleteColumn(st, i);
    case LVM_GETCOLUMNWIDTH: return getColumnWidth(st, wParam);
    case LVM_SETCOLUMNWIDTH: return resizeColumn(st, i, lParam);
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(st.header);
    case LVM_GETTOPINDEX: return topIndex(st);
    case LVM_GETCOUNTPERPAGE: return countPerPage(st);
    case LVM_SETITEMSTATE: return onSetState(st, i, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEMSTATE: return getItemState(st, i, static_cast<UINT>(lParam));
    case LVM_GETITEMTEXT: return getItemText(st, i, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEMTEXT: return setItemText(st, i, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_SETITEMCOUNT: return setItemCount(st, wParam);
    case LVM_SORTITEMS:
        return sortItems(st, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), false);
    case LVM_SORTITEMSEX:
        return sortItems(st, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), true);
    case LVM_GETSELECTEDCOUNT: return static_cast<LRESULT>(st.selected.size());
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return setExtendedStyle(st, static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return st.exStyle;
    case LVM_GETSELECTIONMARK: return st.mark;
    case LVM_SETSELECTIONMARK: return setSelectionMark(st, static_cast<int>(lParam));
    case LVM_SETVIEW: return setView(st, wParam);
    case LVM_GETVIEW: return viewOf(st);
    default: return DefWindowProc(st.hwnd, message, wParam, lParam);
    }
}

// One line a message; the list's own go to handleListMessage.
LRESULT handle(ListState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_CREATE: onCreate(st); return 0;
    case WM_DESTROY: onDestroy(st); return 0;
    case WM_SIZE: relayout(st); return 0;
    case WM_STYLECHANGED: onStyleChanged(st); return 0;
    // TRUE says the background needs no erasing, so WM_PAINT must fill the client area itself.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: return paintControl(st, paint);
    case WM_SETFONT: onSetFont(st, wParam, lParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    // Claims arrows and characters from a dialog, which would otherwise use them to move between
    // its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: onFocus(st, true); return 0;
    case WM_KILLFOCUS: onFocus(st, false); return 0;
    case WM_KEYDOWN: onKey(st, wParam, lParam); return 0;
    case WM_CHAR: onChar(st, static_cast<char>(wParam)); return 0;
    case WM_LBUTTONDOWN: onButtonDown(st, at, wParam, false); return 0;
    case WM_LBUTTONDBLCLK: onButtonDown(st, at, wParam, true); return 0;
    case WM_MOUSEMOVE: onMouseMove(st, at); return 0;
    case WM_LBUTTONUP: onButtonUp(st, at); return 0;
    case WM_CAPTURECHANGED: onCaptureChanged(st, lParam); return 0;
    case WM_RBUTTONDOWN: onRightButtonDown(st, at); return 0;
    case WM_VSCROLL: onScroll(st, message, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_HSCROLL: onScroll(st, message, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: onMouseWheel(st, wParam); return 0;
    case WM_NOTIFY: return onNotify(st, lParam);
    default: return handleListMessage(st, message, wParam, lParam);
    }
}

}  // namespace listview

LRESULT listViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<listview::ListState>(hwnd, message, wParam, lParam, &listview::handle);
}

void registerListViewClass() { registerControlClass(WC_LISTVIEW, &listViewWindowProc, nullptr); }

}  // namespace win

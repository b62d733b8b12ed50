/*
 * Turns the window messages of a tree view into changes of its TreeState and answers the TVM_*
 * messages. Messages enter at treeViewWindowProc and go through handle, which serves the general
 * ones and passes the rest to handleTreeMessage. Clicks and label edits span several messages, so
 * the pending press, the capture and the edit timer live in the state between them. Items are held
 * as slot numbers paired with a generation. A notification lets the parent delete items or destroy
 * the tree, so code that goes on after one tests st.dead or alive() with the generation it read
 * beforehand.
 */
#include "platform/comctl/treeview/TreeView.h"
#include "platform/comctl/treeview/TreeViewState.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/LabelEdit.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/ScrollTarget.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace win {
namespace tree {

// --- Input ---

void moveSelection(TreeState& st, int slot) {
    // A negative slot means there is no such item, so callers may pass a missing parent or first
    // child and the selection stays where it is.
    if (slot >= 0)
        selectItem(st, slot, TVC_BYKEYBOARD);
}

// Steps the item's check box to its next state image (1 unchecked, 2
// checked, then round again), telling the parent around the change.
void toggleCheck(TreeState& st, int slot) {
    if (slot < 0 || !(treeStyle(st) & TVS_CHECKBOXES) || !stateList(st))
        return;
    // Read before the parent is told, because its handler may delete the item. The generation then
    // tells this item from a later one in the same slot.
    const std::uint64_t gen = node(st, slot).gen;
    const UINT oldState = node(st, slot).state;
    const UINT index = STATEIMAGEMASKTOINDEX(oldState);
    const int images = ImageList_GetImageCount(stateList(st));
    // Image 0 stands for no box, so the round skips it. With a list of three images, index 1 steps
    // to 2, index 2 steps back to 1 because 3 is not below 3, and an item without a box (0) gets
    // 1.
    const UINT nextIndex = static_cast<int>(index) + 1 < images ? index + 1 : 1;
    NMTVITEMCHANGE change;
    change.uChanged = TVIF_STATE;
    change.hItem = handleOf(st, slot);
    change.uStateOld = oldState;
    // Only the state image bits are replaced; selection, expansion and the other bits are carried
    // over from the old state.
    change.uStateNew = (oldState & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(nextIndex);
    change.lParam = node(st, slot).lParam;
    if (notifyParent(st, &change.hdr, TVN_ITEMCHANGING) || st.dead || !alive(st, slot, gen))
        return;
    // The value is taken back from the record the parent has just seen, so a change it makes to
    // uStateNew while handling TVN_ITEMCHANGING is what gets stored.
    node(st, slot).state = change.uStateNew;
    InvalidateRect(st.hwnd, nullptr, TRUE);
    notifyParent(st, &change.hdr, TVN_ITEMCHANGED);
}

// Works on shown rows: the selection is turned into a row number, the key moves that number, and
// the row is turned back into an item. With nothing selected, Up and Down both pick the first row,
// and keys that act on the selected item do nothing.
void onKey(TreeState& st, WPARAM vk) {
    const int sel = st.selected;
    const int row = sel >= 0 ? rowOf(st, sel) : -1;
    const int n = st.totalRows;
    if (n == 0)
        return;
    // Clamps to the rows that exist, so the cases below may overshoot. With 10 rows, 5 visible and
    // row 8 selected, PageDown asks for 8 + 5 - 1 = 12 and gets row 9, while PageUp asks for 8 - 5
    // + 1 = 4. One row of the old page stays in view as context.
    auto rowNode = [&](int r) { return nodeAtRow(st, std::max(0, std::min(r, n - 1))); };
    switch (vk) {
    case VK_SPACE: toggleCheck(st, sel); break;
    case VK_DOWN: moveSelection(st, row < 0 ? rowNode(0) : rowNode(row + 1)); break;
    case VK_UP: moveSelection(st, row < 0 ? rowNode(0) : rowNode(row - 1)); break;
    case VK_HOME: moveSelection(st, rowNode(0)); break;
    case VK_END: moveSelection(st, rowNode(n - 1)); break;
    case VK_NEXT: moveSelection(st, rowNode(std::max(row, 0) + visibleCount(st) - 1)); break;
    case VK_PRIOR: moveSelection(st, rowNode(std::max(row, 0) - visibleCount(st) + 1)); break;
    // A top-level item has a negative parent, which moveSelection ignores.
    case VK_BACK:
        if (sel >= 0)
            moveSelection(st, node(st, sel).parent);
        break;
    case VK_LEFT:
        if (sel < 0)
            break;
        if (node(st, sel).state & TVIS_EXPANDED)
            expand(st, sel, TVE_COLLAPSE, true);
        else
            moveSelection(st, node(st, sel).parent);
        break;
    case VK_RIGHT:
        if (sel < 0)
            break;
        // The first press opens the item and leaves the selection on it; a second press finds it
        // expanded and steps to the first child.
        if (!(node(st, sel).state & TVIS_EXPANDED))
            expand(st, sel, TVE_EXPAND, true);
        else
            moveSelection(st, node(st, sel).first);
        break;
    case kVkAdd:
        if (sel >= 0)
            expand(st, sel, TVE_EXPAND, true);
        break;
    case kVkSubtract:
        if (sel >= 0)
            expand(st, sel, TVE_COLLAPSE, true);
        break;
    case kVkMultiply:
        if (sel >= 0)
            expandAll(st, sel);
        break;
    case kVkF2:
        if (sel >= 0 && (treeStyle(st) & TVS_EDITLABELS))
            beginEdit(st, sel);
        break;
    default: break;
    }
}

void onChar(TreeState& st, char c) {
    // Control characters and the keys onKey already acts on are kept out of the search text. Space
    // counts as a letter unless it turns check boxes.
    if (static_cast<unsigned char>(c) < 0x20 || c == '+' || c == '-' || c == '*' ||
        (c == ' ' && (treeStyle(st) & TVS_CHECKBOXES)))
        return;
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps round to zero.
    if (now - st.searchAt > kTreeSearchMs)
        st.search.clear();
    st.searchAt = now;
    st.search.push_back(c);
    const int n = st.totalRows;
    if (n == 0)
        return;
    // From the selection (the item after it for a new search) round the
    // shown items.
    const int start = st.selected >= 0 && isShown(st, st.selected) ? st.selected : -1;
    // The first letter looks past the selected item, so the same letter typed again after a pause
    // moves on to the next match. Further letters start at the selection itself, which stays put
    // while it still fits the longer text.
    int slot = start < 0 ? st.rootFirst : (st.search.size() == 1 ? nextShown(st, start) : start);
    // At most one step per shown row; running off the end continues at the first root, so every
    // row is tried once before giving up.
    for (int i = 0; i < n; ++i, slot = nextShown(st, slot)) {
        if (slot < 0)
            slot = st.rootFirst;
        const std::uint64_t gen = node(st, slot).gen;
        // A callback text is fetched from the parent here, which may delete the item or the tree.
        // The walk stops then, since nextShown needs a live slot to go on from.
        const std::string text = itemText(st, slot);
        if (st.dead || !alive(st, slot, gen))
            return;
        if (text.size() >= st.search.size() && strncasecmp(text.c_str(), st.search.c_str(), st.search.size()) == 0) {
            moveSelection(st, slot);
            return;
        }
    }
}

LRESULT notifyCode(TreeState& st, UINT code) {
    NMHDR hdr;
    return notifyParent(st, &hdr, code);
}

// Ends a press on release or when it becomes a drag. Whether the capture is ours is read first,
// since clearing the press loses that. The press is cleared before ReleaseCapture because that
// call sends WM_CAPTURECHANGED back into this window at once.
void endPress(TreeState& st) {
    const bool had = GetCapture() == st.hwnd && st.press.active;
    st.press = TreePress{};
    if (had)
        ReleaseCapture();
}

// A press that moved past the drag distance starts a drag: the parent
// hears TVN_BEGINDRAG (TVN_BEGINRDRAG for the right button) with the press
// point, unless the style turns dragging off.
void onPressMove(TreeState& st, POINT pt) {
    // A copy, because endPress below clears the original while the slot, start point and button
    // are still needed.
    const TreePress press = st.press;
    if (press.slot < 0 || !press.active)
        return;
    // Staying within the distance on both axes keeps it a click. With a drag distance of 4, a move
    // of 4 pixels is still a click and 5 pixels on either axis ends it.
    if (std::abs(pt.x - press.at.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(pt.y - press.at.y) <= GetSystemMetrics(SM_CYDRAG))
        return;
    // From here the press is over even if no drag is announced, so the later button release finds
    // no active press and sends no click.
    endPress(st);
    st.editOnRelease = false;
    if (!alive(st, press.slot, press.gen) || (treeStyle(st) & TVS_DISABLEDRAGDROP))
        return;
    NMTREEVIEW nm;
    nm.action = 0;
    describe(st, press.slot, nm.itemNew);
    nm.itemNew.mask |= TVIF_TEXT;
    nm.ptDrag = press.at;
    notifyParent(st, &nm.hdr, press.right ? TVN_BEGINRDRAG : TVN_BEGINDRAG);
}

// Timer id that handle compares with WM_TIMER's wParam; other ids go on to the default handling.
constexpr UINT_PTR kEditTimer = 0x7E1D;

// A negative editPending means no timer is running, so this may be called at any time.
void cancelPendingEdit(TreeState& st) {
    if (st.editPending < 0)
        return;
    st.editPending = -1;
    KillTimer(st.hwnd, kEditTimer);
}

// The double-click time passed after a click on the selected label: its
// edit starts if that item is still there and selected.
void onEditTimer(TreeState& st) {
    // Copied first, since cancelPendingEdit resets the slot. Cancelling also makes the timer fire
    // once only; a window timer otherwise repeats until it is killed.
    const int slot = st.editPending;
    const std::uint64_t gen = st.editPendingGen;
    cancelPendingEdit(st);
    if (slot >= 0 && alive(st, slot, gen) && slot == st.selected && st.editing < 0 && GetFocus() == st.hwnd)
        beginEdit(st, slot);
}

// Handles presses, releases and double clicks of both buttons. A press records the item, its
// generation, the point and the button in st.press; the release matches against that record to
// tell a click. Selection and expansion happen at the press, check boxes and label edits at or
// after the release.
void onButton(TreeState& st, UINT message, POINT pt) {
    UINT flags = 0;
    const int slot = hitTest(st, pt, &flags);
    if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) {
        const TreePress press = st.press;
        endPress(st);
        const bool right = message == WM_RBUTTONUP;
        // A release counts as a click only if a press of the same button is still active. One that
        // turned into a drag, lost the capture or began outside the window is dropped here.
        if (!press.active || press.right != right)
            return;
        const std::uint64_t gen = slot >= 0 ? node(st, slot).gen : 0;
        // A nonzero answer means the parent dealt with the click, so neither the check box nor the
        // label edit follows. The right button has nothing further to do in either case.
        if (notifyCode(st, right ? NM_RCLICK : NM_CLICK) || st.dead || right)
            return;
        if (slot >= 0 && !alive(st, slot, gen))
            return;
        // The box turns only if the release is over the same item as the press, so sliding off to
        // another item gives it up.
        if ((flags & TVHT_ONITEMSTATEICON) && slot == press.slot) {
            toggleCheck(st, slot);
            return;
        }
        if (st.editOnRelease && slot >= 0 && slot == st.selected && (flags & TVHT_ONITEMLABEL)) {
            // Not at once: a second click that makes this a double click
            // opens the item instead (desktop trees rename on a slow
            // second click only).
            st.editPending = slot;
            // The generation is kept with the slot so that onEditTimer does not edit a different
            // item that has taken the slot meanwhile.
            st.editPendingGen = node(st, slot).gen;
            SetTimer(st.hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
        }
        st.editOnRelease = false;
        return;
    }
    if (GetFocus() != st.hwnd)
        SetFocus(st.hwnd);
    // SetFocus sends its messages before it returns, and whatever runs in answer to them may
    // destroy the tree.
    if (st.dead)
        return;
    if (message == WM_RBUTTONDOWN) {
        // The right button selects nothing; it clicks or drags the item.
        st.press = TreePress{slot, slot >= 0 ? node(st, slot).gen : 0, pt, true, true};
        SetCapture(st.hwnd);
        return;
    }
    if (slot < 0) {
        // A press on empty space is kept with slot -1: the release still sends NM_CLICK, but
        // onPressMove starts no drag from it. The mouse is not captured for it.
        st.press = TreePress{-1, 0, pt, false, true};
        return;
    }
    // Tested before the double click case, because the second of two quick presses arrives as
    // WM_LBUTTONDBLCLK and should toggle the button again. No press is recorded, so the release
    // sends no NM_CLICK.
    if (flags & TVHT_ONITEMBUTTON) {
        expand(st, slot, TVE_TOGGLE, true);
        return;
    }
    // A double click begins with an ordinary click that may have started the edit timer; stopping
    // it here lets the item expand instead of opening its label.
    cancelPendingEdit(st);
    if (message == WM_LBUTTONDBLCLK) {
        if (notifyCode(st, NM_DBLCLK) || st.dead)
            return;
        if (!(flags & TVHT_ONITEMSTATEICON))
            expand(st, slot, TVE_TOGGLE, true);
        return;
    }
    // A point in an item's row but beside its image and label counts as the item only with
    // TVS_FULLROWSELECT. Otherwise it is treated like empty space, though the row has a slot.
    const bool onItem = (flags & TVHT_ONITEM) || ((treeStyle(st) & TVS_FULLROWSELECT) && slot >= 0);
    const std::uint64_t gen = node(st, slot).gen;
    if (!onItem) {
        st.press = TreePress{-1, 0, pt, false, true};
        return;
    }
    if (flags & TVHT_ONITEMSTATEICON) {
        // The check box turns at the release (after NM_CLICK); the press
        // may still become a drag.
        st.press = TreePress{slot, gen, pt, false, true};
        SetCapture(st.hwnd);
        return;
    }
    // Must be worked out before selectItem, which would make the comparison true for every click.
    // Clicking item B while A is selected only selects B; the next click on B's label may edit it.
    st.editOnRelease = slot == st.selected && (treeStyle(st) & TVS_EDITLABELS) && (flags & TVHT_ONITEMLABEL);
    selectItem(st, slot, TVC_BYMOUSE);
    // The selection notifications may have removed the tree or the item, or opened an edit
    // control. Taking the capture then would draw the mouse away from that control.
    if (st.dead || !alive(st, slot, gen) || st.edit)
        return;
    st.press = TreePress{slot, gen, pt, false, true};
    SetCapture(st.hwnd);
}

// Hot tracking and the item tips follow the pointer.
void updateTip(TreeState& st, int slot, UINT flags);

void onMouseMove(TreeState& st, POINT pt) {
    // Comes first because a drag notification runs the parent's code, which may destroy the tree;
    // the hit test then works on what is left afterwards.
    onPressMove(st, pt);
    if (st.dead)
        return;
    UINT flags = 0;
    const int slot = hitTest(st, pt, &flags);
    // Only the item proper counts as being under the pointer; its button, indent and the space
    // beside it clear the hot mark and the tip.
    const int over = (flags & TVHT_ONITEM) ? slot : -1;
    if ((treeStyle(st) & TVS_TRACKSELECT) && over != st.hot) {
        st.hot = over;
        InvalidateRect(st.hwnd, nullptr, FALSE);
    }
    // A leave request serves for one WM_MOUSELEAVE, so it is made once and again only after
    // onMouseLeave has cleared the flag. If the call fails, the next move tries again.
    if (!st.tracking && ((treeStyle(st) & TVS_TRACKSELECT) || st.tips)) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = st.hwnd;
        st.tracking = TrackMouseEvent(&track) != FALSE;
    }
    updateTip(st, over, flags);
}

// Down by rows; across by pixels, the indent a line.
void onScroll(TreeState& st, bool vertical, WORD code, int thumb) {
    if (vertical) {
        const int page = visibleCount(st);
        if (const std::optional<int> to =
                scrollTarget(code, thumb, ScrollSteps{st.top, 1, page, 0, st.totalRows - page}))
            scrollTo(st, *to);
        return;
    }
    RECT client{};
    GetClientRect(st.hwnd, &client);
    const int width = static_cast<int>(client.right);
    // The same limit in pixels: content 500 wide in a window of 300 scrolls to at most 200. The
    // page is kept at 1 or more for a window with no width.
    if (const std::optional<int> to =
            scrollTarget(code, thumb, ScrollSteps{st.left, st.indent, std::max(1, width), 0, st.contentWidth - width}))
        scrollLeftTo(st, *to);
}

// --- Item records ---

BOOL getItem(TreeState& st, TVITEM* item) {
    if (!item)
        return FALSE;
    const int slot = slotOf(st, item->hItem);
    if (slot < 0)
        return FALSE;
    const std::uint64_t gen = node(st, slot).gen;
    const TreeNode n = node(st, slot);
    if (item->mask & TVIF_STATE)
        item->state = (n.state & item->stateMask);
    if (item->mask & TVIF_PARAM)
        item->lParam = n.lParam;
    if (item->mask & TVIF_IMAGE)
        item->iImage = n.image;
    if (item->mask & TVIF_SELECTEDIMAGE)
        item->iSelectedImage = n.selectedImage;
    // Real children decide first; without them the count the parent set is answered as stored, and
    // 0 if none was set.
    if (item->mask & TVIF_CHILDREN)
        item->cChildren = n.first >= 0 ? 1 : (n.childrenSet ? n.children : 0);
    // The text comes last because fetching it may ask the parent, which can delete the item. The
    // caller then gets an empty string and FALSE, although the other fields are already filled in.
    if ((item->mask & TVIF_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACK && item->cchTextMax > 0) {
        const std::string text = itemText(st, slot);
        if (!alive(st, slot, gen)) {
            item->pszText[0] = 0;
            return FALSE;
        }
        // Leaves room for the terminating null: with cchTextMax 10, a text of 15 characters is cut
        // to 9.
        const std::size_t k = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item->cchTextMax) - 1);
        std::memcpy(item->pszText, text.data(), k);
        item->pszText[k] = 0;
    }
    return TRUE;
}

BOOL setItem(TreeState& st, const TVITEM* item) {
    if (!item)
        return FALSE;
    const int slot = slotOf(st, item->hItem);
    if (slot < 0)
        return FALSE;
    TreeNode& n = node(st, slot);
    if (item->mask & TVIF_TEXT) {
        n.textCallback = item->pszText == LPSTR_TEXTCALLBACK;
        // A callback item keeps no text of its own, and a null pointer sets an empty one. The
        // length is bounded so that a longer or unterminated buffer is read no further than
        // kMaxTreeText.
        n.text = n.textCallback || !item->pszText ? std::string()
                                                  : std::string(item->pszText, strnlen(item->pszText, kMaxTreeText));
    }
    if (item->mask & TVIF_PARAM)
        n.lParam = item->lParam;
    if (item->mask & TVIF_IMAGE)
        n.image = item->iImage;
    if (item->mask & TVIF_SELECTEDIMAGE)
        n.selectedImage = item->iSelectedImage;
    if (item->mask & TVIF_CHILDREN) {
        n.children = item->cChildren;
        n.childrenSet = true;
    }
    if (item->mask & TVIF_STATE) {
        // Selection and expansion cannot be changed through this message: they are tied to
        // st.selected and the row counts, so selectItem and expand have to change them.
        const UINT mask = item->stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE);
        n.state = (n.state & ~mask) | (item->state & mask);
        if (item->stateMask & TVIS_DROPHILITED)
            st.dropHilite = (item->state & TVIS_DROPHILITED) ? slot : (st.dropHilite == slot ? -1 : st.dropHilite);
    }
    InvalidateRect(st.hwnd, nullptr, TRUE);
    return TRUE;
}

// Moves the drop mark, clearing the old item's bit before setting the new one. A slot of -1 just
// removes the mark.
void setDropHilite(TreeState& st, int slot) {
    if (st.dropHilite >= 0)
        node(st, st.dropHilite).state &= ~TVIS_DROPHILITED;
    st.dropHilite = slot;
    if (slot >= 0)
        node(st, slot).state |= TVIS_DROPHILITED;
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

// --- Window messages ---

void onCreate(TreeState& st) {
    if (treeStyle(st) & TVS_CHECKBOXES)
        st.checkImages = createCheckImages(st);
    createTips(st);
    updateScrollBar(st);
}

// The edit is cancelled while its item still exists, and the items go before the image list and
// the tooltip do. A tooltip supplied by the caller is left alone, and so are the caller's image
// lists; only the tree's own check box images are destroyed.
void onDestroy(TreeState& st) {
    cancelPendingEdit(st);
    endEdit(st, true);
    endPress(st);
    deleteAll(st, true);
    if (st.ownTips && IsWindow(st.tips))
        DestroyWindow(st.tips);
    st.tips = nullptr;
    if (st.checkImages)
        ImageList_Destroy(st.checkImages);
    st.checkImages = nullptr;
}

void onSize(TreeState& st) {
    updateScrollBar(st);
    updateHorizontalBar(st);
}

LRESULT onPaint(TreeState& st, WPARAM wParam) {
    // No BeginPaint on this path, since the caller's DC is not tied to the window's update region.
    if (wParam) {  // into the caller's DC (a buffer the caller copies itself)
        paint(st, reinterpret_cast<HDC>(wParam));
        return 0;
    }
    return paintControl(st, paint);
}

void onSetFont(TreeState& st, WPARAM wParam) {
    st.font = reinterpret_cast<HFONT>(wParam);
    // Zero discards the height kept for the previous font, which no longer fits.
    st.fontHeight = 0;
    changed(st);
}

void onFocus(TreeState& st, bool focused) {
    st.focused = focused;
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

// The tooltip hears the keys and the buttons before the tree acts on them,
// and a move after it, unless the tree's handling destroyed the tree.
void onKeyMessage(TreeState& st, WPARAM wParam, LPARAM lParam) {
    relayToTips(st, WM_KEYDOWN, wParam, lParam);
    onKey(st, wParam);
}

void onButtonMessage(TreeState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    relayToTips(st, message, wParam, lParam);
    onButton(st, message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

void onMoveMessage(TreeState& st, WPARAM wParam, LPARAM lParam) {
    onMouseMove(st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (!st.dead)
        relayToTips(st, WM_MOUSEMOVE, wParam, lParam);
}

void onMouseLeave(TreeState& st) {
    // The system drops the leave request once this message is sent, so the next mouse move has to
    // ask again.
    st.tracking = false;
    if (st.hot >= 0) {
        st.hot = -1;
        InvalidateRect(st.hwnd, nullptr, FALSE);
    }
    updateTip(st, -1, 0);
}

void onCaptureChanged(TreeState& st, LPARAM lParam) {
    // lParam is the window that gains the capture. If it is the tree itself, the press just
    // recorded must survive; going to any other window abandons it.
    if (reinterpret_cast<HWND>(lParam) != st.hwnd)
        st.press = TreePress{};
}

// The tooltip asks for its text; other notes go to the default.
LRESULT onNotify(TreeState& st, WPARAM wParam, LPARAM lParam) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && st.tips && hdr->hwndFrom == st.tips && hdr->code == TTN_GETDISPINFO) {
        answerTip(st, reinterpret_cast<NMTTDISPINFO*>(lParam));
        return 0;
    }
    return DefWindowProc(st.hwnd, WM_NOTIFY, wParam, lParam);
}

// Three rows a notch.
void onMouseWheel(TreeState& st, WPARAM wParam) {
    // The delta is signed and positive when turned away from the user, hence the minus sign. A
    // delta of 120 gives -1 and moves the top up 3 rows, -240 moves it down 6, and less than a
    // full notch gives 0.
    const int steps = -static_cast<std::int16_t>(HIWORD(wParam)) / 120;
    scrollTo(st, st.top + 3 * steps);
}

// --- The tree's own messages ---

// TVI_ROOT (or null) deletes every item.
BOOL deleteItemMessage(TreeState& st, HTREEITEM h) {
    if (h == TVI_ROOT || !h) {
        endEdit(st, true);
        deleteAll(st, true);
        return TRUE;
    }
    const int slot = slotOf(st, h);
    if (slot < 0)
        return FALSE;
    if (st.editing >= 0)
        endEdit(st, true);
    // Ending the edit notifies the parent, which may delete this very item; the handle is looked
    // up again so that a stale slot is not deleted.
    if (slotOf(st, h) != slot)
        return FALSE;
    deleteItem(st, slot);
    return TRUE;
}

BOOL expandMessage(TreeState& st, WPARAM code, HTREEITEM h) {
    const int slot = slotOf(st, h);
    // The last argument marks the expansion as made by the program; keys and clicks pass true. It
    // decides when the parent is notified.
    return slot < 0 ? FALSE : expand(st, slot, code, false);
}

// The item's handle comes in the rectangle; `textOnly` false widens the
// label to the whole row.
BOOL getItemRect(TreeState& st, bool textOnly, RECT* r) {
    if (!r)
        return FALSE;
    HTREEITEM h;
    // The caller stores the handle in the first bytes of the rectangle that also receives the
    // answer, so it is copied out before anything is written there.
    std::memcpy(&h, r, sizeof h);
    const int slot = slotOf(st, h);
    const int row = slot >= 0 ? rowOf(st, slot) : -1;
    // An item inside a collapsed parent has no row and therefore no rectangle.
    if (row < 0)
        return FALSE;
    RECT label = labelRect(st, slot, row);
    if (!textOnly) {
        RECT client{};
        GetClientRect(st.hwnd, &client);
        label.left = 0;
        label.right = client.right;
    }
    *r = label;
    return TRUE;
}

void setIndent(TreeState& st, WPARAM indent) {
    // A smaller or negative request becomes 8.
    st.indent = std::max(static_cast<int>(indent), 8);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

// The codes that need no item answer for a handle the tree does not know.
HTREEITEM getNextItem(TreeState& st, WPARAM code, HTREEITEM h) {
    const int slot = slotOf(st, h);
    if (h && slot < 0 && code != TVGN_ROOT && code != TVGN_CARET && code != TVGN_DROPHILITE &&
        code != TVGN_FIRSTVISIBLE && code != TVGN_LASTVISIBLE)
        return nullptr;
    return handleOf(st, nextItem(st, code, slot));
}

BOOL selectMessage(TreeState& st, WPARAM code, HTREEITEM h) {
    const int slot = slotOf(st, h);
    // An unknown handle fails, but a null one goes on: with TVGN_CARET or TVGN_DROPHILITE it means
    // no item, which clears the drop mark.
    if (h && slot < 0)
        return FALSE;
    if (code == TVGN_CARET)
        return selectItem(st, slot, TVC_UNKNOWN);
    if (code == TVGN_DROPHILITE) {
        setDropHilite(st, slot);
        return TRUE;
    }
    if (code == TVGN_FIRSTVISIBLE && slot >= 0) {
        scrollTo(st, rowOf(st, slot));
        return TRUE;
    }
    return FALSE;
}

HWND editLabel(TreeState& st, HTREEITEM h) {
    const int slot = slotOf(st, h);
    return slot < 0 ? nullptr : beginEdit(st, slot);
}

// Whether an edit was open.
bool endEditNow(TreeState& st, bool cancel) {
    // Noted before endEdit, after which the control can no longer tell.
    const bool had = st.edit != nullptr;
    endEdit(st, cancel);
    return had;
}

HTREEITEM hitTestMessage(TreeState& st, TVHITTESTINFO* hi) {
    if (!hi)
        return nullptr;
    hi->hItem = handleOf(st, hitTest(st, hi->pt, &hi->flags));
    return hi->hItem;
}

// Expands the item's parents, then scrolls it into view; false when an
// expansion's notification deleted it.
BOOL ensureVisible(TreeState& st, HTREEITEM h) {
    const int slot = slotOf(st, h);
    if (slot < 0)
        return FALSE;
    const std::uint64_t gen = node(st, slot).gen;
    std::vector<int> chain;
    for (int p = node(st, slot).parent; p >= 0; p = node(st, p).parent)
        chain.push_back(p);
    // The chain was gathered from the item upwards, so it is walked backwards to open the
    // outermost parent first. For an item in B, itself in A, the chain is B, A and A opens before
    // B.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!(node(st, *it).state & TVIS_EXPANDED))
            expand(st, *it, TVE_EXPAND, false);
    if (!alive(st, slot, gen))
        return FALSE;
    scrollIntoView(st, slot);
    return TRUE;
}

// A negative height returns to the font's; answers the old height.
int setItemHeight(TreeState& st, WPARAM wParam) {
    const int old = rowHeight(st);
    const int h = static_cast<int>(static_cast<std::int16_t>(LOWORD(wParam)));
    // Zero stands for the font's height, so a requested 0 is stored as 1. The low word is read as
    // signed: 0xFFFF is -1 and restores the font's height.
    st.itemHeight = h < 0 ? 0 : std::max(1, h);
    changed(st);
    return old;
}

// Hands out the place where the list is stored, so that reading and replacing share one lookup;
// null for any other kind.
HIMAGELIST* imageListOf(TreeState& st, WPARAM which) {
    return which == TVSIL_NORMAL ? &st.images : (which == TVSIL_STATE ? &st.stateImages : nullptr);
}

// Without a state list of the caller's, the check boxes' own.
HIMAGELIST getImageList(TreeState& st, WPARAM which) {
    HIMAGELIST* list = imageListOf(st, which);
    if (!list)
        return nullptr;
    return which == TVSIL_STATE && !*list ? st.checkImages : *list;
}

HIMAGELIST setImageList(TreeState& st, WPARAM which, HIMAGELIST images) {
    HIMAGELIST* list = imageListOf(st, which);
    if (!list)
        return nullptr;
    // The replaced list is handed back, not destroyed: it belongs to the caller.
    HIMAGELIST old = *list;
    *list = images;
    changed(st);
    return old;
}

HIMAGELIST dragImageOf(TreeState& st, HTREEITEM h) {
    const int slot = slotOf(st, h);
    return slot < 0 ? nullptr : createDragImage(st, slot);
}

// Answers the old colour.
LRESULT setColor(TreeState& st, COLORREF& color, LPARAM lParam) {
    const COLORREF old = color;
    color = static_cast<COLORREF>(lParam);
    InvalidateRect(st.hwnd, nullptr, TRUE);
    // Going through a signed 32-bit value makes the system colour marker 0xFFFFFFFF come back as
    // -1 where LRESULT is 64 bits wide.
    return static_cast<LRESULT>(static_cast<std::int32_t>(old));
}

// The tooltip becomes the caller's: the old one stays alive for the
// caller too. Answers the old one.
HWND setToolTips(TreeState& st, HWND tips) {
    HWND old = st.tips;
    st.tips = tips;
    // Keeps onDestroy from destroying a window the caller owns.
    st.ownTips = false;
    st.tipItem = -1;
    if (st.tips) {
        TOOLINFO ti = treeTool(st);
        // With a callback text the tooltip asks the tree by TTN_GETDISPINFO each time, which
        // onNotify answers for the item then under the pointer.
        ti.lpszText = LPSTR_TEXTCALLBACK;
        SendMessage(st.tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
    return old;
}

// One line a message.
LRESULT handleTreeMessage(TreeState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    // Most messages about an item carry its handle in lParam; the cases that read lParam as a
    // record or a colour, or take the handle from wParam, cast for themselves.
    const auto item = reinterpret_cast<HTREEITEM>(lParam);
    switch (message) {
    case TVM_INSERTITEM:
        return reinterpret_cast<LRESULT>(handleOf(st, insertItem(st, reinterpret_cast<const TVINSERTSTRUCT*>(lParam))));
    case TVM_DELETEITEM: return deleteItemMessage(st, item);
    case TVM_EXPAND: return expandMessage(st, wParam, item);
    case TVM_GETITEMRECT: return getItemRect(st, wParam != 0, reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT: return st.count;
    case TVM_GETINDENT: return st.indent;
    case TVM_SETINDENT: setIndent(st, wParam); return 0;
    case TVM_GETNEXTITEM: return reinterpret_cast<LRESULT>(getNextItem(st, wParam, item));
    case TVM_SELECTITEM: return selectMessage(st, wParam, item);
    case TVM_GETITEM: return getItem(st, reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM: return setItem(st, reinterpret_cast<const TVITEM*>(lParam));
    case TVM_EDITLABEL: return reinterpret_cast<LRESULT>(editLabel(st, item));
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(st.edit);
    case TVM_ENDEDITLABELNOW: return endEditNow(st, wParam != 0);
    case TVM_GETVISIBLECOUNT: return visibleCount(st);
    case TVM_HITTEST: return reinterpret_cast<LRESULT>(hitTestMessage(st, reinterpret_cast<TVHITTESTINFO*>(lParam)));
    case TVM_ENSUREVISIBLE: return ensureVisible(st, item);
    case TVM_SETITEMHEIGHT: return setItemHeight(st, wParam);
    case TVM_GETITEMHEIGHT: return rowHeight(st);
    case TVM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(setImageList(st, wParam, reinterpret_cast<HIMAGELIST>(lParam)));
    case TVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(getImageList(st, wParam));
    case TVM_CREATEDRAGIMAGE: return reinterpret_cast<LRESULT>(dragImageOf(st, item));
    case TVM_SETBKCOLOR: return setColor(st, st.backColor, lParam);
    case TVM_SETTEXTCOLOR: return setColor(st, st.textColor, lParam);
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(static_cast<std::int32_t>(st.backColor));
    case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(static_cast<std::int32_t>(st.textColor));
    case TVM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(st.tips);
    case TVM_SETTOOLTIPS: return reinterpret_cast<LRESULT>(setToolTips(st, reinterpret_cast<HWND>(wParam)));
    case TVM_MAPACCIDTOHTREEITEM: return reinterpret_cast<LRESULT>(itemOfAccessibleId(st, wParam));
    case TVM_MAPHTREEITEMTOACCID: {
        const int slot = slotOf(st, reinterpret_cast<HTREEITEM>(wParam));
        // An accessible id of 0 stands for no item.
        return slot >= 0 ? accessibleId(slot) : 0;
    }
    default: return DefWindowProc(st.hwnd, message, wParam, lParam);
    }
}

// One line a message; the tree's own go to handleTreeMessage.
LRESULT handle(TreeState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: onCreate(st); return 0;
    case WM_DESTROY: onDestroy(st); return 0;
    case WM_SIZE: onSize(st); return 0;
    // Reports the background as erased without touching it, so paint has to cover it; erasing
    // first would flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: return onPaint(st, wParam);
    case WM_SETFONT: onSetFont(st, wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    // Inside a dialog this keeps arrow keys and typed letters for the tree; Tab and Enter still go
    // to the dialog.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: onFocus(st, true); return 0;
    case WM_KILLFOCUS: onFocus(st, false); return 0;
    case WM_KEYDOWN: onKeyMessage(st, wParam, lParam); return 0;
    case WM_CHAR: onChar(st, static_cast<char>(wParam)); return 0;
    case WM_LBUTTONDOWN: onButtonMessage(st, message, wParam, lParam); return 0;
    case WM_LBUTTONDBLCLK: onButtonMessage(st, message, wParam, lParam); return 0;
    case WM_LBUTTONUP: onButtonMessage(st, message, wParam, lParam); return 0;
    case WM_RBUTTONDOWN: onButtonMessage(st, message, wParam, lParam); return 0;
    case WM_RBUTTONUP: onButtonMessage(st, message, wParam, lParam); return 0;
    case WM_MOUSEMOVE: onMoveMessage(st, wParam, lParam); return 0;
    case WM_MOUSELEAVE: onMouseLeave(st); return 0;
    case WM_CAPTURECHANGED: onCaptureChanged(st, lParam); return 0;
    case WM_NOTIFY: return onNotify(st, wParam, lParam);
    case WM_VSCROLL: onScroll(st, true, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_HSCROLL: onScroll(st, false, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: onMouseWheel(st, wParam); return 0;
    case WM_TIMER:
        if (wParam == kEditTimer) {
            onEditTimer(st);
            return 0;
        }
        return handleTreeMessage(st, message, wParam, lParam);
    default: return handleTreeMessage(st, message, wParam, lParam);
    }
}

}  // namespace tree

LRESULT treeViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<tree::TreeState>(hwnd, message, wParam, lParam, &tree::handle);
}

void registerTreeViewClass() { registerControlClass(WC_TREEVIEW, &treeViewWindowProc, nullptr); }

}  // namespace win

/*
 * Keeps the items of a tree view as nodes in numbered slots joined by parent, sibling and child
 * links, and maps them to handles, screen rows and parent notifications. Insertion, deletion and
 * expansion keep each node's count of shown rows in step, and geometry, scrolling and hit testing
 * read positions from those counts. Notifications run the parent's handler in the middle of an
 * operation, and that handler may change or end the tree. Code that goes on afterwards therefore
 * compares a saved generation through alive() and checks st.dead before it touches the item again.
 */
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

// Generations are unique across every tree of the process, so a handle of
// one tree never names a live item of another.
std::uint64_t nextGeneration() {
    // The first value handed out is 1, so 0 can stand for "no item" where a generation is saved.
    static std::uint64_t gen = 0;
    return ++gen;
}

// Packs the generation above the low 24 bits and slot + 1 into them, so slot 0 still gives a
// non-null handle. Generation 3 in slot 4 gives 0x3000005. The slot number plus one has to fit in
// 24 bits.
HTREEITEM handleOf(const TreeState& st, int slot) {
    if (slot < 0)
        return nullptr;
    const std::uint64_t v = (st.nodes[static_cast<std::size_t>(slot)].gen << 24) | static_cast<std::uint64_t>(slot + 1);
    return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(v));
}

// Undoes handleOf: 0x3000005 gives low part 5, so slot 4, and its generation must still be 3. A
// stale handle fails that comparison once the slot is reused. Items already marked as deleting are
// refused too, so a handler can't act on them.
int slotOf(const TreeState& st, HTREEITEM h) {
    const auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
    // Special values such as TVI_ROOT are negative when read as signed and must not be taken apart
    // as a slot and a generation.
    if (!h || static_cast<std::intptr_t>(v) < 0)
        return -1;
    const std::uint64_t low = v & 0xFFFFFF;
    if (low == 0 || low > st.nodes.size())
        return -1;
    const int slot = static_cast<int>(low - 1);
    const TreeNode& n = st.nodes[static_cast<std::size_t>(slot)];
    return n.used && !n.deleting && n.gen == (v >> 24) ? slot : -1;
}

// Tells whether the slot still holds the same item as when `gen` was saved. Unlike slotOf, it
// accepts an item that is marked as deleting but not yet freed.
bool alive(const TreeState& st, int slot, std::uint64_t gen) {
    return slot >= 0 && static_cast<std::size_t>(slot) < st.nodes.size() && node(st, slot).used &&
           node(st, slot).gen == gen;
}

// The id is the slot plus one and carries no generation, so an item that reuses a slot answers to
// the same id as its predecessor.
HTREEITEM itemOfAccessibleId(const TreeState& st, WPARAM id) {
    if (id == 0 || id > st.nodes.size())
        return nullptr;
    const int slot = static_cast<int>(id - 1);
    const TreeNode& n = st.nodes[static_cast<std::size_t>(slot)];
    return n.used && !n.deleting ? handleOf(st, slot) : nullptr;
}

// Sends synchronously, so the handler may insert, delete or select items before this returns.
// Callers must look nodes up again afterwards. Without a parent window the result is 0, which
// callers read as "not refused".
LRESULT notifyParent(TreeState& st, NMHDR* hdr, UINT code) {
    hdr->hwndFrom = st.hwnd;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(st.hwnd));
    hdr->code = code;
    HWND parent = GetParent(st.hwnd);
    return parent ? SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

// A negative slot leaves the item zeroed, which is how "no item" is reported in selection changes.
// The text is not filled in; callers that need it set the mask and pointer themselves.
void describe(const TreeState& st, int slot, TVITEM& item) {
    item = TVITEM{};
    if (slot < 0)
        return;
    const TreeNode& n = node(st, slot);
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    item.hItem = handleOf(st, slot);
    item.state = n.state;
    item.stateMask = 0xFFFF;
    item.lParam = n.lParam;
}

// Asks the parent for what the item leaves to it; false when the item went
// away while it was asked.
bool askDisplay(TreeState& st, int slot, UINT mask, NMTVDISPINFO& di, char* buffer, int size) {
    // Saved before the parent is asked, since the slot may hold another item by the time it
    // answers.
    const std::uint64_t gen = node(st, slot).gen;
    describe(st, slot, di.item);
    di.item.mask = mask | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    di.item.pszText = buffer;
    di.item.cchTextMax = size;
    if (buffer && size > 0)
        buffer[0] = 0;
    notifyParent(st, &di.hdr, TVN_GETDISPINFO);
    return !st.dead && alive(st, slot, gen);
}

// Returns the stored text, or asks the parent when the item uses a text callback. An item that
// goes away during the question yields an empty string, so callers that go on using the item must
// check it again.
std::string itemText(TreeState& st, int slot) {
    if (!node(st, slot).textCallback)
        return node(st, slot).text;
    char buffer[260];
    NMTVDISPINFO di;
    if (!askDisplay(st, slot, TVIF_TEXT, di, buffer, static_cast<int>(sizeof buffer)))
        return std::string();
    const char* p = di.item.pszText;
    // The parent may fill our buffer or point pszText at its own string. The length limit follows
    // from which one it did: the buffer's size for ours, kMaxTreeText for the parent's.
    std::string text = p && p != LPSTR_TEXTCALLBACK
                           ? std::string(p, strnlen(p, p == buffer ? sizeof buffer : kMaxTreeText))
                           : std::string();
    // The parent asked for its answer to be kept, so the item stops being a callback item and
    // later calls return the stored text.
    if (di.item.mask & TVIF_DI_SETITEM) {
        node(st, slot).text = text;
        node(st, slot).textCallback = false;
    }
    return text;
}

// Real children decide first, then the count given with the item, and only I_CHILDRENCALLBACK asks
// the parent. An item can thus have children to show a button for before a single one is inserted.
bool hasChildren(TreeState& st, int slot) {
    TreeNode& n = node(st, slot);
    if (n.first >= 0)
        return true;
    if (!n.childrenSet)
        return false;
    if (n.children != I_CHILDRENCALLBACK)
        return n.children != 0;
    NMTVDISPINFO di;
    if (!askDisplay(st, slot, TVIF_CHILDREN, di, nullptr, 0))
        return false;
    // Storing the answer replaces I_CHILDRENCALLBACK, so the parent is not asked again for this
    // item.
    if (di.item.mask & TVIF_DI_SETITEM)
        node(st, slot).children = di.item.cChildren;
    return di.item.cChildren != 0;
}

// --- Rows ---
//
// A shown item's row is found from the rows its previous siblings and its
// ancestors' previous siblings take, and a row's item by going down from
// the roots past whole subtrees, so expanding, collapsing and inserting
// change only the counts on the item's chain of ancestors.

bool expandedNode(const TreeState& st, int slot) { return (node(st, slot).state & TVIS_EXPANDED) != 0; }

// Adds `delta` rows under `parent` (null: the roots): each expanded
// ancestor grows, up to the first collapsed one, which hides the change.
void addRows(TreeState& st, int parent, int delta) {
    for (int p = parent;; p = node(st, p).parent) {
        if (p < 0) {
            st.totalRows += delta;
            return;
        }
        TreeNode& n = node(st, p);
        if (!(n.state & TVIS_EXPANDED))
            return;
        // `shown` counts the item's own row plus the rows beneath it while it is expanded. A
        // collapsed item counts as 1 whatever lies below, which is why the walk can stop there.
        n.shown += delta;
    }
}

// Whether every ancestor of the item is expanded.
bool isShown(const TreeState& st, int slot) {
    for (int p = node(st, slot).parent; p >= 0; p = node(st, p).parent)
        if (!expandedNode(st, p))
            return false;
    return true;
}

int depthOf(const TreeState& st, int slot) {
    int depth = 0;
    for (int p = node(st, slot).parent; p >= 0; p = node(st, p).parent)
        ++depth;
    return depth;
}

// The item's row, or -1 when a collapsed ancestor hides it.
int rowOf(const TreeState& st, int slot) {
    // Each level adds the rows of the previous siblings and one for the parent's own row. Take
    // root A with three children shown (4 rows), then expanded root B: B's second child gets 1 for
    // its sibling, 1 for B and 4 for A, so row 6.
    int row = 0;
    for (int s = slot; s >= 0;) {
        const TreeNode& n = node(st, s);
        for (int p = n.prev; p >= 0; p = node(st, p).prev)
            row += node(st, p).shown;
        if (n.parent >= 0) {
            if (!expandedNode(st, n.parent))
                return -1;
            ++row;
        }
        s = n.parent;
    }
    return row;
}

// The inverse of rowOf. For row 6 with a first root of 4 rows, it skips that root and keeps 2,
// steps into the second root and keeps 1, skips its first child and returns the second at 0. Rows
// outside the tree give -1.
int nodeAtRow(const TreeState& st, int row) {
    if (row < 0 || row >= st.totalRows)
        return -1;
    int s = st.rootFirst;
    while (s >= 0) {
        const TreeNode& n = node(st, s);
        if (row < n.shown) {
            if (row == 0)
                return s;
            // The item's own row is used up before going down to its first child.
            --row;
            s = n.first;
        } else {
            row -= n.shown;
            s = n.next;
        }
    }
    return -1;
}

// Goes to the first child if the item is expanded, otherwise to the next sibling of the item or of
// its nearest ancestor that has one. It doesn't check that the item itself is shown; nextItem does
// that first.
int nextShown(const TreeState& st, int slot) {
    if (expandedNode(st, slot) && node(st, slot).first >= 0)
        return node(st, slot).first;
    for (int s = slot; s >= 0; s = node(st, s).parent)
        if (node(st, s).next >= 0)
            return node(st, s).next;
    return -1;
}

// Follows last children through expanded items. It accepts -1 and returns it, so an empty tree
// needs no special case.
int lastShownBelow(const TreeState& st, int slot) {
    while (slot >= 0 && expandedNode(st, slot) && node(st, slot).last >= 0)
        slot = node(st, slot).last;
    return slot;
}

// The row above is the deepest last row of the previous sibling or, for a first child, the parent.
// The first root has neither and gives -1.
int prevShown(const TreeState& st, int slot) {
    const TreeNode& n = node(st, slot);
    return n.prev >= 0 ? lastShownBelow(st, n.prev) : n.parent;
}

// --- Geometry ---

SIZE treeImageSize(HIMAGELIST list) {
    int cx = 0, cy = 0;
    if (list && !ImageList_GetIconSize(list, &cx, &cy))
        cx = cy = 0;
    return SIZE{cx, cy};
}

// An explicit item height wins; otherwise the tallest of font, images and state images counts. The
// font height is measured once and kept until it is reset to 0 or less. The result is at least 1,
// and visibleCount and hitTest divide by it.
int rowHeight(TreeState& st) {
    if (st.itemHeight > 0)
        return st.itemHeight;
    if (st.fontHeight <= 0)
        st.fontHeight = std::max(1, controlFontHeight(st.hwnd, fontOf(st)) + 3);
    return std::max({st.fontHeight, static_cast<int>(treeImageSize(st.images).cy),
                     static_cast<int>(treeImageSize(stateList(st)).cy)});
}

// Counts whole rows only, so a row cut off at the bottom isn't included, but reports at least one
// even in a tiny window.
int visibleCount(TreeState& st) {
    RECT r{};
    GetClientRect(st.hwnd, &r);
    return std::max(1, static_cast<int>(r.bottom) / rowHeight(st));
}

// Where a row's item starts (its state image, then its image, then its
// label): its level's indent, one more with lines at root, less the
// horizontal scroll.
int itemLeft(const TreeState& st, int depth) {
    const bool rootColumn = (treeStyle(st) & (TVS_LINESATROOT)) != 0;
    // With lines at root, an indent of 19 and a scroll of 10, an item at depth 2 starts at (2 + 1)
    // * 19 - 10 = 47.
    return (depth + (rootColumn ? 1 : 0)) * st.indent - st.left;
}

int stateImageOf(const TreeState& st, int slot) {
    return stateList(st) ? static_cast<int>(STATEIMAGEMASKTOINDEX(node(st, slot).state)) : 0;
}

// The widths before the label: the state image (when the item has one) and
// the image (when the tree has a list).
int stateWidth(const TreeState& st, int slot) {
    return stateImageOf(st, slot) > 0 ? static_cast<int>(treeImageSize(stateList(st)).cx) : 0;
}
int iconWidth(const TreeState& st) { return st.images ? static_cast<int>(treeImageSize(st.images).cx) + 2 : 0; }

int textWidth(TreeState& st, const std::string& text) { return controlTextWidth(st.hwnd, fontOf(st), text); }

// The label's rectangle of the item on `row`.
RECT labelRect(TreeState& st, int slot, int row) {
    const int h = rowHeight(st);
    // Client coordinates: rows above the scroll position get a negative y.
    const int y = (row - st.top) * h;
    const int x = itemLeft(st, depthOf(st, slot)) + stateWidth(st, slot) + iconWidth(st);
    // Reading the text may ask the parent, so the item can be gone when this returns.
    return RECT{x, y, x + textWidth(st, itemText(st, slot)) + 4, y + h};
}

void updateHorizontalBar(TreeState& st) {
    if (treeStyle(st) & (TVS_NOHSCROLL | TVS_NOSCROLL))
        return;
    RECT client{};
    GetClientRect(st.hwnd, &client);
    const int width = std::max(1, static_cast<int>(client.right));
    // Taking the upper bound first and 0 last makes content narrower than the window settle at 0
    // rather than at a negative offset.
    st.left = std::max(0, std::min(st.left, st.contentWidth - width));
    updateControlScrollBar(st.hwnd, SB_HORZ, std::max(0, st.contentWidth - 1), width, st.left, false);
}

void updateScrollBar(TreeState& st) {
    const int n = st.totalRows;
    const int page = visibleCount(st);
    // Keeps the last page full: with 10 rows and a page of 4, top can be at most 6. This also runs
    // with TVS_NOSCROLL, since rows may have vanished under the old position.
    st.top = std::max(0, std::min(st.top, n - page));
    if (!(treeStyle(st) & TVS_NOSCROLL))
        updateControlScrollBar(st.hwnd, SB_VERT, std::max(0, n - 1), page, st.top, false);
}

void changed(TreeState& st) {
    updateScrollBar(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

void scrollTo(TreeState& st, int top) {
    top = std::max(0, std::min(top, st.totalRows - visibleCount(st)));
    if (top == st.top)
        return;
    st.top = top;
    updateScrollBar(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

void scrollLeftTo(TreeState& st, int left) {
    RECT client{};
    GetClientRect(st.hwnd, &client);
    left = std::max(0, std::min(left, st.contentWidth - static_cast<int>(client.right)));
    if (left == st.left)
        return;
    st.left = left;
    updateHorizontalBar(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

// Scrolls by the least amount needed. With top 0 and a page of 10, row 12 moves top to 3, which
// makes it the last whole row. An item under a collapsed ancestor has no row and scrolls nothing.
void scrollIntoView(TreeState& st, int slot) {
    const int row = rowOf(st, slot);
    if (row < 0)
        return;
    const int page = visibleCount(st);
    if (row < st.top)
        scrollTo(st, row);
    else if (row >= st.top + page)
        scrollTo(st, row - page + 1);
}

// --- Selection ---

bool selectItem(TreeState& st, int slot, UINT action);

// --- Deletion ---

void unlink(TreeState& st, int slot) {
    // Works on the parent's first and last links or, for a root, on the tree's. The item's own
    // parent and child links stay, and the row counts are not touched; deleteSubtree adjusts
    // those.
    TreeNode& n = node(st, slot);
    int& first = n.parent >= 0 ? node(st, n.parent).first : st.rootFirst;
    int& last = n.parent >= 0 ? node(st, n.parent).last : st.rootLast;
    if (n.prev >= 0)
        node(st, n.prev).next = n.next;
    else
        first = n.next;
    if (n.next >= 0)
        node(st, n.next).prev = n.prev;
    else
        last = n.prev;
    n.prev = n.next = -1;
}

void freeNode(TreeState& st, int slot) {
    TreeNode& n = node(st, slot);
    // Resetting the node also drops its generation. The slot number becomes available to
    // insertItem at once, so no field of the tree may still refer to it.
    n = TreeNode{};
    st.freeSlots.push_back(slot);
    --st.count;
}

// Deletes the item and its subtree: every item is told TVN_DELETEITEM
// (children first) and then freed.
void deleteSubtree(TreeState& st, int slot, bool notify) {
    std::vector<int> order;  // post-order
    // An explicit stack instead of recursion, so deep trees don't use up the call stack. Each item
    // is pushed a second time as visited beneath its children, which puts it into the order after
    // them.
    std::vector<std::pair<int, bool>> stack{{slot, false}};
    while (!stack.empty()) {
        auto [s, visited] = stack.back();
        stack.pop_back();
        if (visited) {
            order.push_back(s);
            continue;
        }
        // The whole subtree is marked before the first notification, so slotOf already refuses
        // these handles when a handler passes them back.
        node(st, s).deleting = true;
        stack.emplace_back(s, true);
        for (int c = node(st, s).last; c >= 0; c = node(st, c).prev)
            stack.emplace_back(c, false);
    }
    const int parent = node(st, slot).parent;
    // Takes the subtree's rows out in one step. The counts are thus right before any handler runs,
    // and the descendants need no adjustment of their own.
    addRows(st, parent, -node(st, slot).shown);
    unlink(st, slot);
    for (int s : order) {
        // A dead tree stops the notifications, but the nodes are still freed.
        if (notify && !st.dead) {
            NMTREEVIEW nm;
            describe(st, s, nm.itemOld);
            notifyParent(st, &nm.hdr, TVN_DELETEITEM);
        }
        // Every slot number the tree remembers is cleared before the slot is freed, or it would
        // later name whatever item is inserted there.
        if (st.selected == s)
            st.selected = -1;
        if (st.dropHilite == s)
            st.dropHilite = -1;
        if (st.editing == s)
            st.editing = -1;
        if (st.hot == s)
            st.hot = -1;
        if (st.tipItem == s)
            st.tipItem = -1;
        freeNode(st, s);
    }
}

void deleteItem(TreeState& st, int slot) {
    const bool hadSelection = st.selected >= 0;
    int successor = -1;
    if (hadSelection) {
        // A selection inside the subtree passes to the next sibling, the
        // previous one, or the parent.
        for (int s = st.selected; s >= 0; s = node(st, s).parent)
            if (s == slot) {
                const TreeNode& n = node(st, slot);
                successor = n.next >= 0 ? n.next : (n.prev >= 0 ? n.prev : n.parent);
                break;
            }
    }
    // The successor lies outside the subtree, but a TVN_DELETEITEM handler may delete it as well;
    // the generation reveals that.
    const std::uint64_t successorGen = successor >= 0 ? node(st, successor).gen : 0;
    deleteSubtree(st, slot, true);
    changed(st);
    // Skipped when a handler has already selected something else during the deletion.
    if (hadSelection && st.selected < 0 && alive(st, successor, successorGen))
        selectItem(st, successor, TVC_UNKNOWN);
}

void deleteAll(TreeState& st, bool notify) {
    // Reads the first root afresh each time, because a handler may have changed the list in
    // between. No successor is selected along the way, unlike in deleteItem.
    while (st.rootFirst >= 0)
        deleteSubtree(st, st.rootFirst, notify);
    st.selected = st.dropHilite = -1;
    st.top = 0;
    st.left = st.contentWidth = 0;
    if (!st.dead)
        changed(st);
}

// --- Expansion ---

bool expand(TreeState& st, int slot, WPARAM code, bool byUser) {
    // Resolves the request to expand or collapse, asks the parent, changes state and row counts
    // together, then repaints and reports. Returns true for an item that is already expanded, and
    // false for a refused request, a missing action or nothing to expand.
    TreeNode& n0 = node(st, slot);
    const std::uint64_t gen = n0.gen;
    const bool expanded = (n0.state & TVIS_EXPANDED) != 0;
    WPARAM action = code & 3;
    if (action == TVE_TOGGLE)
        action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (action == 0)
        return FALSE;
    if (action == TVE_EXPAND && expanded)
        return TRUE;
    // With TVE_COLLAPSERESET a collapsed item still goes on, since its children have to be
    // deleted.
    if (action == TVE_COLLAPSE && !expanded && !(code & TVE_COLLAPSERESET))
        return FALSE;
    if (action == TVE_EXPAND && !hasChildren(st, slot))
        return FALSE;
    // hasChildren may have asked the parent, whose handler can delete the item.
    if (!alive(st, slot, gen))
        return FALSE;
    const bool notify = byUser || !(node(st, slot).state & TVIS_EXPANDEDONCE) || action == TVE_COLLAPSE;
    // In effect, user actions always notify, while calls from the program notify only as long as
    // the item lacks TVIS_EXPANDEDONCE.
    const bool sendNotes = notify && (byUser || !(node(st, slot).state & TVIS_EXPANDEDONCE));
    if (sendNotes) {
        NMTREEVIEW nm;
        nm.action = static_cast<UINT>(action);
        describe(st, slot, nm.itemNew);
        // A nonzero answer from the parent vetoes the change.
        if (notifyParent(st, &nm.hdr, TVN_ITEMEXPANDING) || st.dead || !alive(st, slot, gen))
            return FALSE;
    }
    // Looked up only now, because the parent often inserts the children while handling
    // TVN_ITEMEXPANDING. Those insertions left the counts alone, as the item was still collapsed,
    // so the rows are summed here.
    TreeNode& n = node(st, slot);
    if (action == TVE_EXPAND) {
        n.state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        int rows = 0;
        // The direct children suffice, as each child's count already covers its own expanded
        // subtree, even while hidden.
        for (int c = n.first; c >= 0; c = node(st, c).next)
            rows += node(st, c).shown;
        n.shown = 1 + rows;
        addRows(st, n.parent, rows);
    } else {
        if (n.state & TVIS_EXPANDED) {
            const int rows = n.shown - 1;
            n.state &= ~TVIS_EXPANDED;
            n.shown = 1;
            addRows(st, n.parent, -rows);
        }
        if (code & TVE_COLLAPSERESET) {
            // Clearing the flag makes the next expansion notify the parent again, which gives it
            // the chance to supply the children anew.
            n.state &= ~TVIS_EXPANDEDONCE;
            while (node(st, slot).first >= 0)
                deleteSubtree(st, node(st, slot).first, true);
        }
    }
    changed(st);
    // A selection hidden by the collapse passes to the collapsed item.
    if (action == TVE_COLLAPSE && st.selected >= 0 && st.selected != slot) {
        for (int s = node(st, st.selected).parent; s >= 0; s = node(st, s).parent)
            if (s == slot) {
                selectItem(st, slot, TVC_UNKNOWN);
                break;
            }
    }
    if (sendNotes && alive(st, slot, gen) && !st.dead) {
        NMTREEVIEW nm;
        nm.action = static_cast<UINT>(action);
        describe(st, slot, nm.itemNew);
        notifyParent(st, &nm.hdr, TVN_ITEMEXPANDED);
    }
    return TRUE;
}

// Expands top down with a list of pending items, each with its generation because every expansion
// may run handlers. Children are read after their parent is expanded, so items inserted on demand
// are included.
void expandAll(TreeState& st, int slot) {
    std::vector<std::pair<int, std::uint64_t>> todo{{slot, node(st, slot).gen}};
    while (!todo.empty() && !st.dead) {
        auto [s, gen] = todo.back();
        todo.pop_back();
        if (!alive(st, s, gen))
            continue;
        expand(st, s, TVE_EXPAND, true);
        if (!alive(st, s, gen))
            continue;
        for (int c = node(st, s).first; c >= 0; c = node(st, c).next)
            todo.emplace_back(c, node(st, c).gen);
    }
}

bool selectItem(TreeState& st, int slot, UINT action) {
    // Selecting the current item again succeeds without notifications. A slot of -1 clears the
    // selection.
    if (slot == st.selected)
        return TRUE;
    const int old = st.selected;
    const std::uint64_t gen = slot >= 0 ? node(st, slot).gen : 0;
    NMTREEVIEW nm;
    nm.action = action;
    describe(st, old, nm.itemOld);
    describe(st, slot, nm.itemNew);
    if (notifyParent(st, &nm.hdr, TVN_SELCHANGING) || st.dead)
        return FALSE;
    if (slot >= 0 && !alive(st, slot, gen))
        return FALSE;
    // Uses st.selected rather than `old`, as the TVN_SELCHANGING handler may have moved the
    // selection.
    if (st.selected >= 0)
        node(st, st.selected).state &= ~TVIS_SELECTED;
    st.selected = slot;
    if (slot >= 0) {
        node(st, slot).state |= TVIS_SELECTED;
        // A selected item must be reachable, so its collapsed ancestors are opened, the nearest
        // first. These are not user actions, so an ancestor that was expanded before opens without
        // notifications.
        for (int p = node(st, slot).parent; p >= 0; p = node(st, p).parent)
            if (!(node(st, p).state & TVIS_EXPANDED))
                expand(st, p, TVE_EXPAND, false);
        if (!alive(st, slot, gen) || st.dead)
            return FALSE;
        scrollIntoView(st, slot);
    }
    InvalidateRect(st.hwnd, nullptr, TRUE);
    NMTREEVIEW done;
    done.action = action;
    // If the old item's slot is no longer in use, it is reported as an empty item.
    describe(st, old >= 0 && node(st, old).used ? old : -1, done.itemOld);
    describe(st, slot, done.itemNew);
    notifyParent(st, &done.hdr, TVN_SELCHANGED);
    if (slot >= 0 && !st.dead && alive(st, slot, gen)) {
        raiseItemSelected(st.hwnd, accessibleId(slot));
        if (st.focused)
            raiseItemFocused(st.hwnd, accessibleId(slot));
    }
    return TRUE;
}

// --- Insertion ---

int insertItem(TreeState& st, const TVINSERTSTRUCT* is) {
    // Returns the new slot, or -1 when the tree is full or the parent handle is stale. The work
    // runs in order: find the place, take a slot, fill the node, link it, count its row.
    if (!is || static_cast<std::size_t>(st.count) >= kMaxTreeItems)
        return -1;
    int parent = -1;
    if (is->hParent && is->hParent != TVI_ROOT) {
        // Only null and TVI_ROOT mean the root level; an unknown parent fails instead of falling
        // back to it.
        parent = slotOf(st, is->hParent);
        if (parent < 0)
            return -1;
    }
    int after = -2;  // -2: last, -1: first
    const HTREEITEM where = is->hInsertAfter;
    const bool sorted = where == TVI_SORT;
    if (where == TVI_FIRST) {
        after = -1;
    } else if (where == TVI_LAST || sorted || !where) {
        after = -2;
    } else {
        after = slotOf(st, where);
        if (after < 0 || node(st, after).parent != parent)
            after = -2;  // an unknown sibling appends, as the system does
    }
    int slot;
    if (!st.freeSlots.empty()) {
        slot = st.freeSlots.back();
        st.freeSlots.pop_back();
    } else {
        st.nodes.emplace_back();
        slot = static_cast<int>(st.nodes.size()) - 1;
    }
    TreeNode& n = node(st, slot);
    n = TreeNode{};
    n.used = true;
    // A fresh generation keeps handles to the slot's former item from matching the new one.
    n.gen = nextGeneration();
    n.parent = parent;
    const TVITEM& it = is->item;
    if (it.mask & TVIF_TEXT) {
        // LPSTR_TEXTCALLBACK is a marker, not a string, so it is compared before anything is read
        // through the pointer.
        if (it.pszText == LPSTR_TEXTCALLBACK)
            n.textCallback = true;
        else if (it.pszText)
            n.text.assign(it.pszText, strnlen(it.pszText, kMaxTreeText));
    }
    if (it.mask & TVIF_IMAGE)
        n.image = it.iImage;
    if (it.mask & TVIF_SELECTEDIMAGE)
        n.selectedImage = it.iSelectedImage;
    if (it.mask & TVIF_CHILDREN) {
        n.children = it.cChildren;
        // Records that a count was given at all.
        n.childrenSet = true;
    }
    if (it.mask & TVIF_PARAM)
        n.lParam = it.lParam;
    if (it.mask & TVIF_STATE)
        n.state = it.state & it.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDEDONCE);
    if ((treeStyle(st) & TVS_CHECKBOXES) && !(n.state & TVIS_STATEIMAGEMASK))
        n.state |= INDEXTOSTATEIMAGEMASK(1);  // an unchecked box
    // These references are taken only after the new slot exists, as adding a node could move the
    // others.
    int& first = parent >= 0 ? node(st, parent).first : st.rootFirst;
    int& last = parent >= 0 ? node(st, parent).last : st.rootLast;
    if (sorted && !n.textCallback) {
        // After the last sibling whose text is not greater (callbacks sort last).
        after = -1;
        // Stops at the first greater sibling, ignoring case. "Fig" goes between "apple" and
        // "pear", while "Pear" follows "pear", so equal texts keep their order of insertion.
        for (int s = first; s >= 0; s = node(st, s).next) {
            const TreeNode& sib = node(st, s);
            if (sib.textCallback || strcasecmp(sib.text.c_str(), node(st, slot).text.c_str()) > 0)
                break;
            after = s;
        }
    }
    TreeNode& m = node(st, slot);
    // An empty list has last = -1, so an append turns into an insertion at the front, which sets
    // both ends of the list.
    if (after == -2)
        after = last;
    if (after == -1) {
        m.next = first;
        if (first >= 0)
            node(st, first).prev = slot;
        first = slot;
        if (last < 0)
            last = slot;
    } else {
        m.prev = after;
        m.next = node(st, after).next;
        if (m.next >= 0)
            node(st, m.next).prev = slot;
        else
            last = slot;
        node(st, after).next = slot;
    }
    ++st.count;
    // Counts one row for the new item; under a collapsed ancestor the count stops there.
    addRows(st, parent, 1);
    if (parent >= 0 && !(node(st, parent).state & TVIS_EXPANDED)) {
        // Hidden: only the parent's button may appear, with its first child.
        if (first == last && isShown(st, parent))
            InvalidateRect(st.hwnd, nullptr, TRUE);
        return slot;
    }
    if (isShown(st, slot)) {
        updateScrollBar(st);
        InvalidateRect(st.hwnd, nullptr, TRUE);
    }
    return slot;
}

// --- Navigation ---

int nextItem(TreeState& st, WPARAM code, int slot) {
    // These codes don't depend on an item and work with slot -1. TVGN_LASTVISIBLE is the last item
    // reachable through expanded ones, not the last on the screen.
    switch (code) {
    case TVGN_ROOT: return st.rootFirst;
    case TVGN_CARET: return st.selected;
    case TVGN_DROPHILITE: return st.dropHilite;
    case TVGN_FIRSTVISIBLE: return nodeAtRow(st, st.top);
    case TVGN_LASTVISIBLE: return lastShownBelow(st, st.rootLast);
    default: break;
    }
    if (slot < 0)
        return -1;
    const TreeNode& n = node(st, slot);
    switch (code) {
    case TVGN_NEXT: return n.next;
    case TVGN_PREVIOUS: return n.prev;
    case TVGN_PARENT: return n.parent;
    case TVGN_CHILD: return n.first;
    // nextShown and prevShown assume a shown item, so hidden ones are turned away here.
    case TVGN_NEXTVISIBLE: return isShown(st, slot) ? nextShown(st, slot) : -1;
    case TVGN_PREVIOUSVISIBLE: return isShown(st, slot) ? prevShown(st, slot) : -1;
    default: return -1;
    }
}

// --- Hit testing ---

int hitTest(TreeState& st, POINT pt, UINT* flags) {
    // Points outside the client area are answered first, so the row arithmetic below gets no
    // negative y.
    const UINT f = outsideClient(st.hwnd, pt, OutsideFlags{TVHT_ABOVE, TVHT_BELOW, TVHT_TOLEFT, TVHT_TORIGHT});
    if (f) {
        *flags = f;
        return -1;
    }
    const int row = st.top + pt.y / rowHeight(st);
    const int slot = nodeAtRow(st, row);
    if (slot < 0) {
        *flags = TVHT_NOWHERE;
        return -1;
    }
    const int depth = depthOf(st, slot);
    const RECT label = labelRect(st, slot, row);
    const int itemStart = itemLeft(st, depth);
    const int iconLeft = itemStart + stateWidth(st, slot);
    const bool button = (treeStyle(st) & TVS_HASBUTTONS) && (depth > 0 || (treeStyle(st) & TVS_LINESATROOT));
    // Tests from right to left, each part starting where the next one ends. Without images the
    // icon parts are empty. With lines at root, an indent of 19 and no scroll, a root's label
    // starts at 19 and x = 10 hits its button if it has children.
    if (pt.x >= label.right)
        *flags = TVHT_ONITEMRIGHT;
    else if (pt.x >= label.left)
        *flags = TVHT_ONITEMLABEL;
    else if (pt.x >= iconLeft)
        *flags = TVHT_ONITEMICON;
    else if (pt.x >= itemStart)
        *flags = TVHT_ONITEMSTATEICON;
    else if (button && pt.x >= itemStart - st.indent && hasChildren(st, slot))
        *flags = TVHT_ONITEMBUTTON;
    else
        *flags = TVHT_ONITEMINDENT;
    return slot;
}

// --- Label editing ---

void endEdit(TreeState& st, bool cancel) {
    if (!st.edit)
        return;
    HWND edit = st.edit;
    const int slot = st.editing;
    // Cleared before anything else runs, so a nested call from a handler or from destroying the
    // window returns at once.
    st.edit = nullptr;
    st.editing = -1;
    std::string text = windowText(edit);
    // The slot is -1 when the item was deleted during the edit; then nobody is notified, but the
    // window is still removed.
    if (slot >= 0 && node(st, slot).used) {
        const std::uint64_t gen = node(st, slot).gen;
        NMTVDISPINFO di;
        describe(st, slot, di.item);
        di.item.mask |= TVIF_TEXT;
        // A null text tells the parent that the edit was cancelled. Otherwise a nonzero answer is
        // needed for the new text to be stored.
        di.item.pszText = cancel ? nullptr : text.data();
        di.item.cchTextMax = static_cast<int>(text.size()) + 1;
        const LRESULT keep = notifyParent(st, &di.hdr, TVN_ENDLABELEDIT);
        if (!cancel && keep && !st.dead && alive(st, slot, gen)) {
            node(st, slot).text = text.substr(0, kMaxTreeText);
            node(st, slot).textCallback = false;
        }
    }
    // The handler may already have destroyed the edit window.
    if (IsWindow(edit))
        DestroyWindow(edit);
    if (!st.dead)
        InvalidateRect(st.hwnd, nullptr, TRUE);
}

HWND beginEdit(TreeState& st, int slot) {
    // Only one label is edited at a time, so an open edit is finished first and its text offered
    // to the parent.
    endEdit(st, false);
    if (slot < 0 || st.dead)
        return nullptr;
    const std::uint64_t gen = node(st, slot).gen;
    selectItem(st, slot, TVC_UNKNOWN);
    if (!alive(st, slot, gen))
        return nullptr;
    scrollIntoView(st, slot);
    // An ancestor may have refused to expand, in which case there is no row to place the edit on.
    const int row = rowOf(st, slot);
    if (row < 0)
        return nullptr;
    RECT r = labelRect(st, slot, row);
    RECT client{};
    GetClientRect(st.hwnd, &client);
    const std::string text = itemText(st, slot);
    if (!alive(st, slot, gen))
        return nullptr;
    const int left = r.left - 2;
    // Leaves room to type: a label 50 wide gets an edit of 90, and one 15 wide gets the minimum of
    // 60.
    HWND edit = openLabelEdit<TreeState, endEdit>(
        st, text, RECT{left, r.top, left + std::max<int>(r.right - r.left + 40, 60), r.bottom});
    if (!edit)
        return nullptr;
    // Set before the parent is asked, so that deleting the item in the handler can clear it.
    st.editing = slot;
    NMTVDISPINFO di;
    describe(st, slot, di.item);
    di.item.mask |= TVIF_TEXT;
    std::string copy = text;
    di.item.pszText = copy.data();
    const bool refused = notifyParent(st, &di.hdr, TVN_BEGINLABELEDIT) != 0;
    // The edit is dropped if the parent refused, the tree or item is gone, or st.edit no longer
    // names this window because the handler ended the edit or began another.
    return showLabelEditUnless(st, edit, refused || st.dead || st.edit != edit || !alive(st, slot, gen));
}

}  // namespace tree
}  // namespace win

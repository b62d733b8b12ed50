#include "platform/comctl/treeview/TreeView.h"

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

namespace {

constexpr std::size_t kMaxTreeItems = (1u << 24) - 1;
constexpr std::size_t kMaxTreeText = 4096;
constexpr DWORD kTreeSearchMs = 1000;
constexpr WPARAM kVkMultiply = 0x6A;
constexpr WPARAM kVkAdd = 0x6B;
constexpr WPARAM kVkSubtract = 0x6D;
constexpr WPARAM kVkF2 = 0x71;

struct TreeNode {
    std::uint64_t gen = 0;
    bool used = false;
    bool deleting = false;
    int parent = -1, first = -1, last = -1, next = -1, prev = -1;
    std::string text;
    bool textCallback = false;
    int image = 0, selectedImage = 0;
    int children = 0;  // 0, 1 or I_CHILDRENCALLBACK
    bool childrenSet = false;
    UINT state = 0;
    LPARAM lParam = 0;
    // The rows the item takes with its shown descendants: 1, plus those of
    // its children while it is expanded (kept up to date on every change,
    // so nothing walks the whole tree to find a row).
    int shown = 1;
};

// Generations are unique across every tree of the process, so a handle of
// one tree never names a live item of another.
std::uint64_t nextGeneration() {
    static std::uint64_t gen = 0;
    return ++gen;
}

// A press on an item that becomes a drag once the pointer moves far enough.
struct TreePress {
    int slot = -1;  // -1: a press away from the items, which only clicks
    std::uint64_t gen = 0;
    POINT at{};
    bool right = false;
    bool active = false;
};

struct TreeState {
    HWND hwnd = nullptr;
    int busy = 0;
    bool dead = false;
    std::vector<TreeNode> nodes;
    std::vector<int> freeSlots;
    int rootFirst = -1, rootLast = -1;
    int count = 0;
    int selected = -1;
    int dropHilite = -1;
    int top = 0;           // the first shown row
    int totalRows = 0;     // the rows of every shown item
    int left = 0;          // the horizontal scroll position, pixels
    int contentWidth = 0;  // the widest row seen on the page, for the horizontal bar
    HFONT font = nullptr;
    int itemHeight = 0;  // 0: from the font and the images
    int fontHeight = 0;  // cached; 0: measure again
    HIMAGELIST images = nullptr;
    HIMAGELIST stateImages = nullptr;
    HIMAGELIST checkImages = nullptr;  // the tree's own, for TVS_CHECKBOXES
    COLORREF backColor = CLR_NONE;     // CLR_NONE: the system's
    COLORREF textColor = CLR_NONE;
    int hot = -1;           // TVS_TRACKSELECT: the item under the pointer
    bool tracking = false;  // a WM_MOUSELEAVE is asked for
    TreePress press;
    HWND tips = nullptr;
    bool ownTips = false;
    int tipItem = -1;
    std::string tipText;
    int indent = 19;
    bool focused = false;
    HWND edit = nullptr;
    WNDPROC editProc = nullptr;
    int editing = -1;
    bool editOnRelease = false;
    // A click on the selected item's label starts its edit once the
    // double-click time has passed without a second click.
    int editPending = -1;
    std::uint64_t editPendingGen = 0;
    std::string search;
    DWORD searchAt = 0;
};

DWORD treeStyle(const TreeState& st) { return static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_STYLE)); }

HTREEITEM handleOf(const TreeState& st, int slot) {
    if (slot < 0)
        return nullptr;
    const std::uint64_t v = (st.nodes[static_cast<std::size_t>(slot)].gen << 24) | static_cast<std::uint64_t>(slot + 1);
    return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(v));
}

int slotOf(const TreeState& st, HTREEITEM h) {
    const auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
    if (!h || static_cast<std::intptr_t>(v) < 0)
        return -1;
    const std::uint64_t low = v & 0xFFFFFF;
    if (low == 0 || low > st.nodes.size())
        return -1;
    const int slot = static_cast<int>(low - 1);
    const TreeNode& n = st.nodes[static_cast<std::size_t>(slot)];
    return n.used && !n.deleting && n.gen == (v >> 24) ? slot : -1;
}

TreeNode& node(TreeState& st, int slot) { return st.nodes[static_cast<std::size_t>(slot)]; }
const TreeNode& node(const TreeState& st, int slot) { return st.nodes[static_cast<std::size_t>(slot)]; }
bool alive(const TreeState& st, int slot, std::uint64_t gen) {
    return slot >= 0 && static_cast<std::size_t>(slot) < st.nodes.size() && node(st, slot).used &&
           node(st, slot).gen == gen;
}

// An item's number in accessibility events: its slot + 1 (slots stay
// below 2^24).
LONG accessibleId(int slot) { return static_cast<LONG>(slot + 1); }

HTREEITEM itemOfAccessibleId(const TreeState& st, WPARAM id) {
    if (id == 0 || id > st.nodes.size())
        return nullptr;
    const int slot = static_cast<int>(id - 1);
    const TreeNode& n = st.nodes[static_cast<std::size_t>(slot)];
    return n.used && !n.deleting ? handleOf(st, slot) : nullptr;
}

LRESULT notifyParent(TreeState& st, NMHDR* hdr, UINT code) {
    hdr->hwndFrom = st.hwnd;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(st.hwnd));
    hdr->code = code;
    HWND parent = GetParent(st.hwnd);
    return parent ? SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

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

std::string itemText(TreeState& st, int slot) {
    if (!node(st, slot).textCallback)
        return node(st, slot).text;
    char buffer[260];
    NMTVDISPINFO di;
    if (!askDisplay(st, slot, TVIF_TEXT, di, buffer, static_cast<int>(sizeof buffer)))
        return std::string();
    const char* p = di.item.pszText;
    std::string text = p && p != LPSTR_TEXTCALLBACK
                           ? std::string(p, strnlen(p, p == buffer ? sizeof buffer : kMaxTreeText))
                           : std::string();
    if (di.item.mask & TVIF_DI_SETITEM) {
        node(st, slot).text = text;
        node(st, slot).textCallback = false;
    }
    return text;
}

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

int nodeAtRow(const TreeState& st, int row) {
    if (row < 0 || row >= st.totalRows)
        return -1;
    int s = st.rootFirst;
    while (s >= 0) {
        const TreeNode& n = node(st, s);
        if (row < n.shown) {
            if (row == 0)
                return s;
            --row;
            s = n.first;
        } else {
            row -= n.shown;
            s = n.next;
        }
    }
    return -1;
}

int nextShown(const TreeState& st, int slot) {
    if (expandedNode(st, slot) && node(st, slot).first >= 0)
        return node(st, slot).first;
    for (int s = slot; s >= 0; s = node(st, s).parent)
        if (node(st, s).next >= 0)
            return node(st, s).next;
    return -1;
}

int lastShownBelow(const TreeState& st, int slot) {
    while (slot >= 0 && expandedNode(st, slot) && node(st, slot).last >= 0)
        slot = node(st, slot).last;
    return slot;
}

int prevShown(const TreeState& st, int slot) {
    const TreeNode& n = node(st, slot);
    return n.prev >= 0 ? lastShownBelow(st, n.prev) : n.parent;
}

// --- Geometry ---

HFONT fontOf(const TreeState& st) { return st.font ? st.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

SIZE treeImageSize(HIMAGELIST list) {
    int cx = 0, cy = 0;
    if (list && !ImageList_GetIconSize(list, &cx, &cy))
        cx = cy = 0;
    return SIZE{cx, cy};
}

HIMAGELIST stateList(const TreeState& st) { return st.stateImages ? st.stateImages : st.checkImages; }

int rowHeight(TreeState& st) {
    if (st.itemHeight > 0)
        return st.itemHeight;
    if (st.fontHeight <= 0)
        st.fontHeight = std::max(1, controlFontHeight(st.hwnd, fontOf(st)) + 3);
    return std::max({st.fontHeight, static_cast<int>(treeImageSize(st.images).cy),
                     static_cast<int>(treeImageSize(stateList(st)).cy)});
}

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

int textWidth(TreeState& st, const std::string& text) {
    HDC dc = GetDC(st.hwnd);
    HGDIOBJ old = SelectObject(dc, fontOf(st));
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(st.hwnd, dc);
    return size.cx;
}

// The label's rectangle of the item on `row`.
RECT labelRect(TreeState& st, int slot, int row) {
    const int h = rowHeight(st);
    const int y = (row - st.top) * h;
    const int x = itemLeft(st, depthOf(st, slot)) + stateWidth(st, slot) + iconWidth(st);
    return RECT{x, y, x + textWidth(st, itemText(st, slot)) + 4, y + h};
}

void updateHorizontalBar(TreeState& st) {
    if (treeStyle(st) & (TVS_NOHSCROLL | TVS_NOSCROLL))
        return;
    RECT client{};
    GetClientRect(st.hwnd, &client);
    const int width = std::max(1, static_cast<int>(client.right));
    st.left = std::max(0, std::min(st.left, st.contentWidth - width));
    updateControlScrollBar(st.hwnd, SB_HORZ, std::max(0, st.contentWidth - 1), width, st.left, false);
}

void updateScrollBar(TreeState& st) {
    const int n = st.totalRows;
    const int page = visibleCount(st);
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
    n = TreeNode{};
    st.freeSlots.push_back(slot);
    --st.count;
}

// Deletes the item and its subtree: every item is told TVN_DELETEITEM
// (children first) and then freed.
void deleteSubtree(TreeState& st, int slot, bool notify) {
    std::vector<int> order;  // post-order
    std::vector<std::pair<int, bool>> stack{{slot, false}};
    while (!stack.empty()) {
        auto [s, visited] = stack.back();
        stack.pop_back();
        if (visited) {
            order.push_back(s);
            continue;
        }
        node(st, s).deleting = true;
        stack.emplace_back(s, true);
        for (int c = node(st, s).last; c >= 0; c = node(st, c).prev)
            stack.emplace_back(c, false);
    }
    const int parent = node(st, slot).parent;
    addRows(st, parent, -node(st, slot).shown);
    unlink(st, slot);
    for (int s : order) {
        if (notify && !st.dead) {
            NMTREEVIEW nm;
            describe(st, s, nm.itemOld);
            notifyParent(st, &nm.hdr, TVN_DELETEITEM);
        }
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
    const std::uint64_t successorGen = successor >= 0 ? node(st, successor).gen : 0;
    deleteSubtree(st, slot, true);
    changed(st);
    if (hadSelection && st.selected < 0 && alive(st, successor, successorGen))
        selectItem(st, successor, TVC_UNKNOWN);
}

void deleteAll(TreeState& st, bool notify) {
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
    if (action == TVE_COLLAPSE && !expanded && !(code & TVE_COLLAPSERESET))
        return FALSE;
    if (action == TVE_EXPAND && !hasChildren(st, slot))
        return FALSE;
    if (!alive(st, slot, gen))
        return FALSE;
    const bool notify = byUser || !(node(st, slot).state & TVIS_EXPANDEDONCE) || action == TVE_COLLAPSE;
    const bool sendNotes = notify && (byUser || !(node(st, slot).state & TVIS_EXPANDEDONCE));
    if (sendNotes) {
        NMTREEVIEW nm;
        nm.action = static_cast<UINT>(action);
        describe(st, slot, nm.itemNew);
        if (notifyParent(st, &nm.hdr, TVN_ITEMEXPANDING) || st.dead || !alive(st, slot, gen))
            return FALSE;
    }
    TreeNode& n = node(st, slot);
    if (action == TVE_EXPAND) {
        n.state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        int rows = 0;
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
    if (st.selected >= 0)
        node(st, st.selected).state &= ~TVIS_SELECTED;
    st.selected = slot;
    if (slot >= 0) {
        node(st, slot).state |= TVIS_SELECTED;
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
    if (!is || static_cast<std::size_t>(st.count) >= kMaxTreeItems)
        return -1;
    int parent = -1;
    if (is->hParent && is->hParent != TVI_ROOT) {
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
    n.gen = nextGeneration();
    n.parent = parent;
    const TVITEM& it = is->item;
    if (it.mask & TVIF_TEXT) {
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
        n.childrenSet = true;
    }
    if (it.mask & TVIF_PARAM)
        n.lParam = it.lParam;
    if (it.mask & TVIF_STATE)
        n.state = it.state & it.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDEDONCE);
    if ((treeStyle(st) & TVS_CHECKBOXES) && !(n.state & TVIS_STATEIMAGEMASK))
        n.state |= INDEXTOSTATEIMAGEMASK(1);  // an unchecked box
    int& first = parent >= 0 ? node(st, parent).first : st.rootFirst;
    int& last = parent >= 0 ? node(st, parent).last : st.rootLast;
    if (sorted && !n.textCallback) {
        // After the last sibling whose text is not greater (callbacks sort last).
        after = -1;
        for (int s = first; s >= 0; s = node(st, s).next) {
            const TreeNode& sib = node(st, s);
            if (sib.textCallback || strcasecmp(sib.text.c_str(), node(st, slot).text.c_str()) > 0)
                break;
            after = s;
        }
    }
    TreeNode& m = node(st, slot);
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
    case TVGN_NEXTVISIBLE: return isShown(st, slot) ? nextShown(st, slot) : -1;
    case TVGN_PREVIOUSVISIBLE: return isShown(st, slot) ? prevShown(st, slot) : -1;
    default: return -1;
    }
}

// --- Hit testing ---

int hitTest(TreeState& st, POINT pt, UINT* flags) {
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
    st.edit = nullptr;
    st.editing = -1;
    std::string text = windowText(edit);
    if (slot >= 0 && node(st, slot).used) {
        const std::uint64_t gen = node(st, slot).gen;
        NMTVDISPINFO di;
        describe(st, slot, di.item);
        di.item.mask |= TVIF_TEXT;
        di.item.pszText = cancel ? nullptr : text.data();
        di.item.cchTextMax = static_cast<int>(text.size()) + 1;
        const LRESULT keep = notifyParent(st, &di.hdr, TVN_ENDLABELEDIT);
        if (!cancel && keep && !st.dead && alive(st, slot, gen)) {
            node(st, slot).text = text.substr(0, kMaxTreeText);
            node(st, slot).textCallback = false;
        }
    }
    if (IsWindow(edit))
        DestroyWindow(edit);
    if (!st.dead)
        InvalidateRect(st.hwnd, nullptr, TRUE);
}

HWND beginEdit(TreeState& st, int slot) {
    endEdit(st, false);
    if (slot < 0 || st.dead)
        return nullptr;
    const std::uint64_t gen = node(st, slot).gen;
    selectItem(st, slot, TVC_UNKNOWN);
    if (!alive(st, slot, gen))
        return nullptr;
    scrollIntoView(st, slot);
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
    HWND edit = openLabelEdit<TreeState, endEdit>(
        st, text, RECT{left, r.top, left + std::max<int>(r.right - r.left + 40, 60), r.bottom});
    if (!edit)
        return nullptr;
    st.editing = slot;
    NMTVDISPINFO di;
    describe(st, slot, di.item);
    di.item.mask |= TVIF_TEXT;
    std::string copy = text;
    di.item.pszText = copy.data();
    const bool refused = notifyParent(st, &di.hdr, TVN_BEGINLABELEDIT) != 0;
    return showLabelEditUnless(st, edit, refused || st.dead || st.edit != edit || !alive(st, slot, gen));
}

// --- Painting ---

void drawDots(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
    if (x0 == x1)
        for (int y = y0; y < y1; y += 2)
            SetPixel(dc, x0, y, color);
    else
        for (int x = x0; x < x1; x += 2)
            SetPixel(dc, x, y0, color);
}

COLORREF backColorOf(const TreeState& st) {
    return st.backColor != CLR_NONE ? st.backColor : GetSysColor(COLOR_WINDOW);
}
COLORREF textColorOf(const TreeState& st) {
    return st.textColor != CLR_NONE ? st.textColor : GetSysColor(COLOR_WINDOWTEXT);
}

// The image of the item (its selected image when it is selected), asking
// the parent for one left to it; -1 when the item went away meanwhile.
int imageOf(TreeState& st, int slot) {
    const bool selected = (node(st, slot).state & TVIS_SELECTED) != 0;
    const int stored = selected ? node(st, slot).selectedImage : node(st, slot).image;
    if (stored != I_IMAGECALLBACK)
        return stored;
    NMTVDISPINFO di;
    const UINT mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
    if (!askDisplay(st, slot, mask, di, nullptr, 0))
        return -1;
    const int image = selected ? di.item.iSelectedImage : di.item.iImage;
    if (di.item.mask & TVIF_DI_SETITEM)
        (selected ? node(st, slot).selectedImage : node(st, slot).image) = image;
    return image;
}

// Sends NM_CUSTOMDRAW; 0 (draw as usual) when the tree has no parent.
LRESULT customDraw(TreeState& st, NMTVCUSTOMDRAW& cd, DWORD stage) {
    cd.nmcd.dwDrawStage = stage;
    return notifyParent(st, &cd.nmcd.hdr, NM_CUSTOMDRAW);
}

void paintItem(TreeState& st, HDC dc, int slot, int row, LRESULT prepaint, const RECT& client) {
    const std::uint64_t gen = node(st, slot).gen;
    const DWORD style = treeStyle(st);
    const int depth = depthOf(st, slot);
    const int h = rowHeight(st);
    RECT label = labelRect(st, slot, row);
    if (!alive(st, slot, gen) || st.dead)
        return;
    const TreeNode& n0 = node(st, slot);
    const bool hilite =
        (n0.state & TVIS_DROPHILITED) || ((n0.state & TVIS_SELECTED) && (st.focused || (style & TVS_SHOWSELALWAYS)));
    const bool strong = st.focused || (n0.state & TVIS_DROPHILITED);
    NMTVCUSTOMDRAW cd;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = RECT{0, label.top, client.right, label.bottom};
    cd.nmcd.dwItemSpec = reinterpret_cast<ULONG_PTR>(handleOf(st, slot));
    cd.nmcd.uItemState = ((n0.state & TVIS_SELECTED) ? CDIS_SELECTED : 0) |
                         ((n0.state & TVIS_SELECTED) && st.focused ? CDIS_FOCUS : 0) | (slot == st.hot ? CDIS_HOT : 0);
    cd.nmcd.lItemlParam = n0.lParam;
    cd.iLevel = depth;
    cd.clrText = hilite ? GetSysColor(strong ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)
                        : (slot == st.hot ? GetSysColor(COLOR_HOTLIGHT) : textColorOf(st));
    cd.clrTextBk = hilite ? GetSysColor(strong ? COLOR_HIGHLIGHT : COLOR_3DFACE) : backColorOf(st);
    LRESULT answer = CDRF_DODEFAULT;
    // The parent hears the item with the tree's font selected; answering
    // CDRF_NEWFONT it keeps the font it selected instead.
    struct FontBack {
        HDC dc;
        HGDIOBJ old;
        ~FontBack() { SelectObject(dc, old); }
    } fontBack{dc, SelectObject(dc, fontOf(st))};
    if (prepaint & CDRF_NOTIFYITEMDRAW) {
        answer = customDraw(st, cd, CDDS_ITEMPREPAINT);
        if (!alive(st, slot, gen) || st.dead || (answer & CDRF_SKIPDEFAULT))
            return;
    }
    const int cx = itemLeft(st, depth) - st.indent / 2;
    const int cy = label.top + h / 2;
    const bool rooted = depth > 0 || (style & TVS_LINESATROOT);
    const COLORREF lineColor = GetSysColor(COLOR_GRAYTEXT);
    if ((style & TVS_HASLINES) && rooted) {
        drawDots(dc, cx, cy, itemLeft(st, depth), cy, lineColor);
        drawDots(dc, cx, label.top, cx, node(st, slot).next >= 0 ? label.bottom : cy + 1, lineColor);
    }
    if ((style & TVS_HASBUTTONS) && rooted && hasChildren(st, slot)) {
        if (!alive(st, slot, gen) || st.dead)
            return;
        RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
        FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
        RECT bar{cx - 2, cy, cx + 3, cy + 1};
        FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
        if (!(node(st, slot).state & TVIS_EXPANDED)) {
            RECT stem{cx, cy - 2, cx + 1, cy + 3};
            FillRect(dc, &stem, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    int x = itemLeft(st, depth);
    if (const int stateImage = stateImageOf(st, slot); stateImage > 0) {
        const SIZE size = treeImageSize(stateList(st));
        ImageList_Draw(stateList(st), stateImage, dc, x, label.top + (h - size.cy) / 2, ILD_TRANSPARENT);
        x += size.cx;
    }
    if (st.images) {
        const int image = imageOf(st, slot);
        if (!alive(st, slot, gen) || st.dead)
            return;
        const SIZE size = treeImageSize(st.images);
        if (image >= 0)
            ImageList_Draw(st.images, image, dc, x, label.top + (h - size.cy) / 2,
                           ILD_TRANSPARENT | (hilite && strong ? ILD_SELECTED : 0));
    }
    RECT fill = label;
    if (style & TVS_FULLROWSELECT)
        fill = RECT{0, label.top, client.right, label.bottom};
    const bool plain = !hilite && cd.clrTextBk == backColorOf(st);
    if (!plain) {
        HBRUSH brush = CreateSolidBrush(cd.clrTextBk);
        FillRect(dc, &fill, brush);
        DeleteObject(brush);
    }
    SetTextColor(dc, cd.clrText);
    if (slot != st.editing) {
        const std::string text = itemText(st, slot);
        if (!alive(st, slot, gen) || st.dead)
            return;
        RECT t{label.left + 2, label.top, label.right, label.bottom};
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if ((node(st, slot).state & TVIS_SELECTED) && st.focused)
        DrawFocusRect(dc, &fill);
    st.contentWidth = std::max(st.contentWidth, static_cast<int>(label.right) + st.left);
    if (answer & CDRF_NOTIFYPOSTPAINT)
        customDraw(st, cd, CDDS_ITEMPOSTPAINT);
}

void paint(TreeState& st, HDC dc) {
    RECT client{};
    GetClientRect(st.hwnd, &client);
    HBRUSH back = CreateSolidBrush(backColorOf(st));
    FillRect(dc, &client, back);
    DeleteObject(back);
    SetBkMode(dc, TRANSPARENT);
    NMTVCUSTOMDRAW cd;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = client;
    cd.clrText = textColorOf(st);
    cd.clrTextBk = backColorOf(st);
    const LRESULT prepaint = customDraw(st, cd, CDDS_PREPAINT);
    if (st.dead || (prepaint & CDRF_SKIPDEFAULT))
        return;
    const int widthBefore = st.contentWidth;
    const int h = rowHeight(st);
    const int end = std::min(st.totalRows, st.top + static_cast<int>(client.bottom) / h + 1);
    int slot = nodeAtRow(st, st.top);
    for (int row = st.top; row < end && slot >= 0 && !st.dead; ++row) {
        const std::uint64_t gen = node(st, slot).gen;
        paintItem(st, dc, slot, row, prepaint, client);
        if (st.dead || !alive(st, slot, gen))
            break;  // the parent changed the tree while it was asked: the next paint shows it
        slot = nextShown(st, slot);
    }
    if (st.dead)
        return;
    if (prepaint & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.rc = client;
        customDraw(st, cd, CDDS_POSTPAINT);
    }
    if (!st.dead && st.contentWidth != widthBefore)
        updateHorizontalBar(st);
}

// --- Input ---

void moveSelection(TreeState& st, int slot) {
    if (slot >= 0)
        selectItem(st, slot, TVC_BYKEYBOARD);
}

// Steps the item's check box to its next state image (1 unchecked, 2
// checked, then round again), telling the parent around the change.
void toggleCheck(TreeState& st, int slot) {
    if (slot < 0 || !(treeStyle(st) & TVS_CHECKBOXES) || !stateList(st))
        return;
    const std::uint64_t gen = node(st, slot).gen;
    const UINT oldState = node(st, slot).state;
    const UINT index = STATEIMAGEMASKTOINDEX(oldState);
    const int images = ImageList_GetImageCount(stateList(st));
    const UINT nextIndex = static_cast<int>(index) + 1 < images ? index + 1 : 1;
    NMTVITEMCHANGE change;
    change.uChanged = TVIF_STATE;
    change.hItem = handleOf(st, slot);
    change.uStateOld = oldState;
    change.uStateNew = (oldState & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(nextIndex);
    change.lParam = node(st, slot).lParam;
    if (notifyParent(st, &change.hdr, TVN_ITEMCHANGING) || st.dead || !alive(st, slot, gen))
        return;
    node(st, slot).state = change.uStateNew;
    InvalidateRect(st.hwnd, nullptr, TRUE);
    notifyParent(st, &change.hdr, TVN_ITEMCHANGED);
}

void onKey(TreeState& st, WPARAM vk) {
    const int sel = st.selected;
    const int row = sel >= 0 ? rowOf(st, sel) : -1;
    const int n = st.totalRows;
    if (n == 0)
        return;
    auto rowNode = [&](int r) { return nodeAtRow(st, std::max(0, std::min(r, n - 1))); };
    switch (vk) {
    case VK_SPACE: toggleCheck(st, sel); break;
    case VK_DOWN: moveSelection(st, row < 0 ? rowNode(0) : rowNode(row + 1)); break;
    case VK_UP: moveSelection(st, row < 0 ? rowNode(0) : rowNode(row - 1)); break;
    case VK_HOME: moveSelection(st, rowNode(0)); break;
    case VK_END: moveSelection(st, rowNode(n - 1)); break;
    case VK_NEXT: moveSelection(st, rowNode(std::max(row, 0) + visibleCount(st) - 1)); break;
    case VK_PRIOR: moveSelection(st, rowNode(std::max(row, 0) - visibleCount(st) + 1)); break;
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
    if (static_cast<unsigned char>(c) < 0x20 || c == '+' || c == '-' || c == '*' ||
        (c == ' ' && (treeStyle(st) & TVS_CHECKBOXES)))
        return;
    const DWORD now = GetTickCount();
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
    int slot = start < 0 ? st.rootFirst : (st.search.size() == 1 ? nextShown(st, start) : start);
    for (int i = 0; i < n; ++i, slot = nextShown(st, slot)) {
        if (slot < 0)
            slot = st.rootFirst;
        const std::uint64_t gen = node(st, slot).gen;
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
    const TreePress press = st.press;
    if (press.slot < 0 || !press.active)
        return;
    if (std::abs(pt.x - press.at.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(pt.y - press.at.y) <= GetSystemMetrics(SM_CYDRAG))
        return;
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

constexpr UINT_PTR kEditTimer = 0x7E1D;

void cancelPendingEdit(TreeState& st) {
    if (st.editPending < 0)
        return;
    st.editPending = -1;
    KillTimer(st.hwnd, kEditTimer);
}

// The double-click time passed after a click on the selected label: its
// edit starts if that item is still there and selected.
void onEditTimer(TreeState& st) {
    const int slot = st.editPending;
    const std::uint64_t gen = st.editPendingGen;
    cancelPendingEdit(st);
    if (slot >= 0 && alive(st, slot, gen) && slot == st.selected && st.editing < 0 && GetFocus() == st.hwnd)
        beginEdit(st, slot);
}

void onButton(TreeState& st, UINT message, POINT pt) {
    UINT flags = 0;
    const int slot = hitTest(st, pt, &flags);
    if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) {
        const TreePress press = st.press;
        endPress(st);
        const bool right = message == WM_RBUTTONUP;
        if (!press.active || press.right != right)
            return;
        const std::uint64_t gen = slot >= 0 ? node(st, slot).gen : 0;
        if (notifyCode(st, right ? NM_RCLICK : NM_CLICK) || st.dead || right)
            return;
        if (slot >= 0 && !alive(st, slot, gen))
            return;
        if ((flags & TVHT_ONITEMSTATEICON) && slot == press.slot) {
            toggleCheck(st, slot);
            return;
        }
        if (st.editOnRelease && slot >= 0 && slot == st.selected && (flags & TVHT_ONITEMLABEL)) {
            // Not at once: a second click that makes this a double click
            // opens the item instead (desktop trees rename on a slow
            // second click only).
            st.editPending = slot;
            st.editPendingGen = node(st, slot).gen;
            SetTimer(st.hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
        }
        st.editOnRelease = false;
        return;
    }
    if (GetFocus() != st.hwnd)
        SetFocus(st.hwnd);
    if (st.dead)
        return;
    if (message == WM_RBUTTONDOWN) {
        // The right button selects nothing; it clicks or drags the item.
        st.press = TreePress{slot, slot >= 0 ? node(st, slot).gen : 0, pt, true, true};
        SetCapture(st.hwnd);
        return;
    }
    if (slot < 0) {
        st.press = TreePress{-1, 0, pt, false, true};
        return;
    }
    if (flags & TVHT_ONITEMBUTTON) {
        expand(st, slot, TVE_TOGGLE, true);
        return;
    }
    cancelPendingEdit(st);
    if (message == WM_LBUTTONDBLCLK) {
        if (notifyCode(st, NM_DBLCLK) || st.dead)
            return;
        if (!(flags & TVHT_ONITEMSTATEICON))
            expand(st, slot, TVE_TOGGLE, true);
        return;
    }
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
    st.editOnRelease = slot == st.selected && (treeStyle(st) & TVS_EDITLABELS) && (flags & TVHT_ONITEMLABEL);
    selectItem(st, slot, TVC_BYMOUSE);
    if (st.dead || !alive(st, slot, gen) || st.edit)
        return;
    st.press = TreePress{slot, gen, pt, false, true};
    SetCapture(st.hwnd);
}

// Hot tracking and the item tips follow the pointer.
void updateTip(TreeState& st, int slot, UINT flags);

void onMouseMove(TreeState& st, POINT pt) {
    onPressMove(st, pt);
    if (st.dead)
        return;
    UINT flags = 0;
    const int slot = hitTest(st, pt, &flags);
    const int over = (flags & TVHT_ONITEM) ? slot : -1;
    if ((treeStyle(st) & TVS_TRACKSELECT) && over != st.hot) {
        st.hot = over;
        InvalidateRect(st.hwnd, nullptr, FALSE);
    }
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
    if (const std::optional<int> to =
            scrollTarget(code, thumb, ScrollSteps{st.left, st.indent, std::max(1, width), 0, st.contentWidth - width}))
        scrollLeftTo(st, *to);
}

// --- Item tips ---
//
// The tree is one tool of its tooltip control whose rectangle is the label
// under the pointer: with TVS_INFOTIP every item's, the text asked of the
// parent with TVN_GETINFOTIP; otherwise only a label the window cuts, with
// the label as the text. Moving to another item pops the tip, so the next
// one comes after the tip's delays.

constexpr UINT_PTR kTreeTipId = 1;

TOOLINFO treeTool(const TreeState& st) {
    TOOLINFO ti;
    ti.cbSize = TTTOOLINFO_V2_SIZE;
    ti.hwnd = st.hwnd;
    ti.uId = kTreeTipId;
    return ti;
}

void createTips(TreeState& st) {
    if (treeStyle(st) & TVS_NOTOOLTIPS)
        return;
    st.tips = CreateWindowEx(0, TOOLTIPS_CLASS, "", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, st.hwnd,
                             nullptr, nullptr, nullptr);
    st.ownTips = st.tips != nullptr;
    if (!st.tips)
        return;
    TOOLINFO ti = treeTool(st);
    ti.lpszText = LPSTR_TEXTCALLBACK;
    SendMessage(st.tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void updateTip(TreeState& st, int slot, UINT flags) {
    if (!st.tips || !IsWindow(st.tips))
        return;
    RECT rect{};
    int item = -1;
    if (slot >= 0 && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON))) {
        const int row = rowOf(st, slot);
        const RECT label = row >= 0 ? labelRect(st, slot, row) : RECT{};
        RECT client{};
        GetClientRect(st.hwnd, &client);
        if (row >= 0 && ((treeStyle(st) & TVS_INFOTIP) || label.right > client.right || label.left < 0)) {
            item = slot;
            rect = label;
        }
    }
    if (item == st.tipItem)
        return;
    st.tipItem = item;
    SendMessage(st.tips, TTM_POP, 0, 0);
    TOOLINFO ti = treeTool(st);
    ti.rect = rect;
    SendMessage(st.tips, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

void relayToTips(TreeState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!st.tips || !IsWindow(st.tips))
        return;
    MSG msg{};
    msg.hwnd = st.hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    SendMessage(st.tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// TTN_GETDISPINFO from the tooltip: the text of the item under the pointer.
void answerTip(TreeState& st, NMTTDISPINFO* di) {
    const int slot = st.tipItem;
    st.tipText.clear();
    if (slot >= 0) {
        const std::uint64_t gen = node(st, slot).gen;
        std::string text = itemText(st, slot);
        if (!st.dead && alive(st, slot, gen) && (treeStyle(st) & TVS_INFOTIP)) {
            std::vector<char> buffer(kMaxTreeText + 1, 0);
            std::memcpy(buffer.data(), text.data(), std::min(text.size(), kMaxTreeText));
            NMTVGETINFOTIP tip;
            tip.pszText = buffer.data();
            tip.cchTextMax = static_cast<int>(buffer.size());
            tip.hItem = handleOf(st, slot);
            tip.lParam = node(st, slot).lParam;
            notifyParent(st, &tip.hdr, TVN_GETINFOTIP);
            buffer.back() = 0;
            text = buffer.data();
        }
        if (!st.dead && alive(st, slot, gen))
            st.tipText = text;
    }
    di->lpszText = st.tipText.data();
}

// --- Drag images and check boxes ---

// A new image list of `count` images of `width` x `height`, drawn by
// `draw` into one strip whose `key` colour is transparent; null when it
// cannot be made.
template <class Draw>
HIMAGELIST paintedImageList(int width, int height, int count, COLORREF key, Draw draw) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width * count, height);
    ReleaseDC(nullptr, screen);
    HIMAGELIST list = nullptr;
    if (dc && bitmap) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH keyBrush = CreateSolidBrush(key);
        RECT all{0, 0, width * count, height};
        FillRect(dc, &all, keyBrush);
        DeleteObject(keyBrush);
        draw(dc);
        SelectObject(dc, old);
        list = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, count, 0);
        if (list && ImageList_AddMasked(list, bitmap, key) < 0) {
            ImageList_Destroy(list);
            list = nullptr;
        }
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    return list;
}

// TVM_CREATEDRAGIMAGE: a new list holding one image, the item's image and
// label on the window's colours, for ImageList_BeginDrag.
HIMAGELIST createDragImage(TreeState& st, int slot) {
    const std::uint64_t gen = node(st, slot).gen;
    const std::string text = itemText(st, slot);
    const int image = st.images ? imageOf(st, slot) : -1;
    if (st.dead || !alive(st, slot, gen))
        return nullptr;
    const SIZE icon = treeImageSize(st.images);
    const int gap = st.images ? 2 : 0;
    const int width = static_cast<int>(icon.cx) + gap + textWidth(st, text) + 4;
    const int height = std::max(rowHeight(st), static_cast<int>(icon.cy));
    const COLORREF back = backColorOf(st);
    return paintedImageList(width, height, 1, back, [&](HDC dc) {
        if (image >= 0)
            ImageList_Draw(st.images, image, dc, 0, (height - icon.cy) / 2, ILD_TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc, fontOf(st));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, textColorOf(st) == back ? back ^ 0xFFFFFF : textColorOf(st));
        RECT t{static_cast<int>(icon.cx) + gap + 2, 0, width, height};
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    });
}

// The check boxes of TVS_CHECKBOXES: a blank image, then unchecked and
// checked boxes (state image indexes 1 and 2).
HIMAGELIST createCheckImages(TreeState& st) {
    const int size = std::max(13, std::min(rowHeight(st) - 2, 16));
    return paintedImageList(size, size, 3, RGB(255, 0, 255), [&](HDC dc) {
        for (int i = 1; i <= 2; ++i) {
            RECT box{i * size + 1, 1, (i + 1) * size - 1, size - 1};
            FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
            FrameRect(dc, &box, GetSysColorBrush(COLOR_WINDOWTEXT));
            if (i == 2) {
                // A tick: two strokes two pixels thick.
                const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
                const int x0 = box.left + 3, y0 = box.top + (size - 2) / 2;
                for (int k = 0; k < 3; ++k)
                    for (int w = 0; w < 2; ++w)
                        SetPixel(dc, x0 + k, y0 + k + w, ink);
                for (int k = 0; k < size - 9; ++k)
                    for (int w = 0; w < 2; ++w)
                        SetPixel(dc, x0 + 3 + k, y0 + 1 - k + w, ink);
            }
        }
    });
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
    if (item->mask & TVIF_CHILDREN)
        item->cChildren = n.first >= 0 ? 1 : (n.childrenSet ? n.children : 0);
    if ((item->mask & TVIF_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACK && item->cchTextMax > 0) {
        const std::string text = itemText(st, slot);
        if (!alive(st, slot, gen)) {
            item->pszText[0] = 0;
            return FALSE;
        }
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
        const UINT mask = item->stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE);
        n.state = (n.state & ~mask) | (item->state & mask);
        if (item->stateMask & TVIS_DROPHILITED)
            st.dropHilite = (item->state & TVIS_DROPHILITED) ? slot : (st.dropHilite == slot ? -1 : st.dropHilite);
    }
    InvalidateRect(st.hwnd, nullptr, TRUE);
    return TRUE;
}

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
    if (wParam) {  // into the caller's DC (a buffer the caller copies itself)
        paint(st, reinterpret_cast<HDC>(wParam));
        return 0;
    }
    return paintControl(st, paint);
}

void onSetFont(TreeState& st, WPARAM wParam) {
    st.font = reinterpret_cast<HFONT>(wParam);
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
    st.tracking = false;
    if (st.hot >= 0) {
        st.hot = -1;
        InvalidateRect(st.hwnd, nullptr, FALSE);
    }
    updateTip(st, -1, 0);
}

void onCaptureChanged(TreeState& st, LPARAM lParam) {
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
    if (slotOf(st, h) != slot)
        return FALSE;
    deleteItem(st, slot);
    return TRUE;
}

BOOL expandMessage(TreeState& st, WPARAM code, HTREEITEM h) {
    const int slot = slotOf(st, h);
    return slot < 0 ? FALSE : expand(st, slot, code, false);
}

// The item's handle comes in the rectangle; `textOnly` false widens the
// label to the whole row.
BOOL getItemRect(TreeState& st, bool textOnly, RECT* r) {
    if (!r)
        return FALSE;
    HTREEITEM h;
    std::memcpy(&h, r, sizeof h);
    const int slot = slotOf(st, h);
    const int row = slot >= 0 ? rowOf(st, slot) : -1;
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
    st.itemHeight = h < 0 ? 0 : std::max(1, h);
    changed(st);
    return old;
}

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
    return static_cast<LRESULT>(static_cast<std::int32_t>(old));
}

// The tooltip becomes the caller's: the old one stays alive for the
// caller too. Answers the old one.
HWND setToolTips(TreeState& st, HWND tips) {
    HWND old = st.tips;
    st.tips = tips;
    st.ownTips = false;
    st.tipItem = -1;
    if (st.tips) {
        TOOLINFO ti = treeTool(st);
        ti.lpszText = LPSTR_TEXTCALLBACK;
        SendMessage(st.tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
    return old;
}

// One line a message.
LRESULT handleTreeMessage(TreeState& st, UINT message, WPARAM wParam, LPARAM lParam) {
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
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: return onPaint(st, wParam);
    case WM_SETFONT: onSetFont(st, wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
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

}  // namespace

LRESULT treeViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<TreeState>(hwnd, message, wParam, lParam, &handle);
}

void registerTreeViewClass() { registerControlClass(WC_TREEVIEW, &treeViewWindowProc, nullptr); }

}  // namespace win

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
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cctype>
#include <cstring>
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
};

// Generations are unique across every tree of the process, so a handle of
// one tree never names a live item of another.
std::uint64_t nextGeneration()
{
    static std::uint64_t gen = 0;
    return ++gen;
}

struct TreeRow {
    int node;
    int depth;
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
    int top = 0;  // the first shown row
    std::vector<TreeRow> rows;
    bool rowsDirty = true;
    HFONT font = nullptr;
    int itemHeight = 0;  // 0: from the font
    int indent = 19;
    bool focused = false;
    HWND edit = nullptr;
    WNDPROC editProc = nullptr;
    int editing = -1;
    bool editOnRelease = false;
    std::string search;
    DWORD searchAt = 0;
};

DWORD treeStyle(const TreeState& st) { return static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_STYLE)); }

HTREEITEM handleOf(const TreeState& st, int slot)
{
    if (slot < 0)
        return nullptr;
    const std::uint64_t v = (st.nodes[static_cast<std::size_t>(slot)].gen << 24) | static_cast<std::uint64_t>(slot + 1);
    return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(v));
}

int slotOf(const TreeState& st, HTREEITEM h)
{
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
bool alive(const TreeState& st, int slot, std::uint64_t gen)
{
    return slot >= 0 && static_cast<std::size_t>(slot) < st.nodes.size() && node(st, slot).used &&
           node(st, slot).gen == gen;
}

LRESULT notifyParent(TreeState& st, NMHDR* hdr, UINT code)
{
    hdr->hwndFrom = st.hwnd;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(st.hwnd));
    hdr->code = code;
    HWND parent = GetParent(st.hwnd);
    return parent ? SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

void describe(const TreeState& st, int slot, TVITEM& item)
{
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
bool askDisplay(TreeState& st, int slot, UINT mask, NMTVDISPINFO& di, char* buffer, int size)
{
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

std::string itemText(TreeState& st, int slot)
{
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

bool hasChildren(TreeState& st, int slot)
{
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

void rebuildRows(TreeState& st)
{
    if (!st.rowsDirty)
        return;
    st.rows.clear();
    std::vector<TreeRow> stack;
    for (int s = st.rootLast; s >= 0; s = node(st, s).prev)
        stack.push_back(TreeRow{s, 0});
    while (!stack.empty()) {
        const TreeRow r = stack.back();
        stack.pop_back();
        st.rows.push_back(r);
        const TreeNode& n = node(st, r.node);
        if (n.state & TVIS_EXPANDED)
            for (int c = n.last; c >= 0; c = node(st, c).prev)
                stack.push_back(TreeRow{c, r.depth + 1});
    }
    st.rowsDirty = false;
}

int rowOf(TreeState& st, int slot)
{
    rebuildRows(st);
    for (std::size_t i = 0; i < st.rows.size(); ++i)
        if (st.rows[i].node == slot)
            return static_cast<int>(i);
    return -1;
}

HFONT fontOf(const TreeState& st)
{
    return st.font ? st.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int rowHeight(const TreeState& st)
{
    if (st.itemHeight > 0)
        return st.itemHeight;
    return std::max(1, controlFontHeight(st.hwnd, fontOf(st)) + 3);
}

int visibleCount(const TreeState& st)
{
    RECT r{};
    GetClientRect(st.hwnd, &r);
    return std::max(1, static_cast<int>(r.bottom) / rowHeight(st));
}

// Where a row's item starts: its level's indent, one more with lines at root.
int itemLeft(const TreeState& st, int depth)
{
    const bool rootColumn = (treeStyle(st) & (TVS_LINESATROOT)) != 0;
    return (depth + (rootColumn ? 1 : 0)) * st.indent;
}

int textWidth(TreeState& st, const std::string& text)
{
    HDC dc = GetDC(st.hwnd);
    HGDIOBJ old = SelectObject(dc, fontOf(st));
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(st.hwnd, dc);
    return size.cx;
}

RECT labelRect(TreeState& st, int row)
{
    const TreeRow& r = st.rows[static_cast<std::size_t>(row)];
    const int h = rowHeight(st);
    const int y = (row - st.top) * h;
    const int x = itemLeft(st, r.depth);
    return RECT{x, y, x + textWidth(st, itemText(st, r.node)) + 4, y + h};
}

void updateScrollBar(TreeState& st)
{
    rebuildRows(st);
    const int n = static_cast<int>(st.rows.size());
    const int page = visibleCount(st);
    st.top = std::max(0, std::min(st.top, n - page));
    updateControlScrollBar(st.hwnd, SB_VERT, std::max(0, n - 1), page, st.top, false);
}

void changed(TreeState& st)
{
    st.rowsDirty = true;
    updateScrollBar(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

void scrollTo(TreeState& st, int top)
{
    rebuildRows(st);
    const int n = static_cast<int>(st.rows.size());
    top = std::max(0, std::min(top, n - visibleCount(st)));
    if (top == st.top)
        return;
    st.top = top;
    updateScrollBar(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

void scrollIntoView(TreeState& st, int slot)
{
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

void unlink(TreeState& st, int slot)
{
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

void freeNode(TreeState& st, int slot)
{
    TreeNode& n = node(st, slot);
    n = TreeNode{};
    st.freeSlots.push_back(slot);
    --st.count;
}

// Deletes the item and its subtree: every item is told TVN_DELETEITEM
// (children first) and then freed.
void deleteSubtree(TreeState& st, int slot, bool notify)
{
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
        freeNode(st, s);
    }
}

void deleteItem(TreeState& st, int slot)
{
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

void deleteAll(TreeState& st, bool notify)
{
    while (st.rootFirst >= 0)
        deleteSubtree(st, st.rootFirst, notify);
    st.selected = st.dropHilite = -1;
    st.top = 0;
    if (!st.dead)
        changed(st);
}

// --- Expansion ---

bool expand(TreeState& st, int slot, WPARAM code, bool byUser)
{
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
    } else {
        n.state &= ~TVIS_EXPANDED;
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

void expandAll(TreeState& st, int slot)
{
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

bool selectItem(TreeState& st, int slot, UINT action)
{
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
    return TRUE;
}

// --- Insertion ---

int insertItem(TreeState& st, const TVINSERTSTRUCT* is)
{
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
    if (parent < 0 || (node(st, parent).state & TVIS_EXPANDED))
        changed(st);
    else
        InvalidateRect(st.hwnd, nullptr, TRUE);  // the parent's button may appear
    return slot;
}

// --- Navigation ---

int nextItem(TreeState& st, WPARAM code, int slot)
{
    rebuildRows(st);
    switch (code) {
    case TVGN_ROOT: return st.rootFirst;
    case TVGN_CARET: return st.selected;
    case TVGN_DROPHILITE: return st.dropHilite;
    case TVGN_FIRSTVISIBLE: return st.top < static_cast<int>(st.rows.size()) ? st.rows[st.top].node : -1;
    case TVGN_LASTVISIBLE: return st.rows.empty() ? -1 : st.rows.back().node;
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
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        const int row = rowOf(st, slot);
        if (row < 0)
            return -1;
        const int other = row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
        return other >= 0 && other < static_cast<int>(st.rows.size()) ? st.rows[other].node : -1;
    }
    default: return -1;
    }
}

// --- Hit testing ---

int hitTest(TreeState& st, POINT pt, UINT* flags)
{
    rebuildRows(st);
    const UINT f = outsideClient(st.hwnd, pt, OutsideFlags{TVHT_ABOVE, TVHT_BELOW, TVHT_TOLEFT, TVHT_TORIGHT});
    if (f) {
        *flags = f;
        return -1;
    }
    const int row = st.top + pt.y / rowHeight(st);
    if (row >= static_cast<int>(st.rows.size())) {
        *flags = TVHT_NOWHERE;
        return -1;
    }
    const TreeRow& r = st.rows[static_cast<std::size_t>(row)];
    const RECT label = labelRect(st, row);
    const int buttonLeft = label.left - st.indent;
    const bool button = (treeStyle(st) & TVS_HASBUTTONS) && (r.depth > 0 || (treeStyle(st) & TVS_LINESATROOT));
    if (pt.x >= label.right)
        *flags = TVHT_ONITEMRIGHT;
    else if (pt.x >= label.left)
        *flags = TVHT_ONITEMLABEL;
    else if (button && pt.x >= buttonLeft && hasChildren(st, r.node))
        *flags = TVHT_ONITEMBUTTON;
    else
        *flags = TVHT_ONITEMINDENT;
    return r.node;
}

// --- Label editing ---

void endEdit(TreeState& st, bool cancel)
{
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

HWND beginEdit(TreeState& st, int slot)
{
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
    RECT r = labelRect(st, row);
    RECT client{};
    GetClientRect(st.hwnd, &client);
    const std::string text = itemText(st, slot);
    if (!alive(st, slot, gen))
        return nullptr;
    HWND edit = CreateWindowEx(0, "EDIT", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, r.left - 2, r.top,
                               std::max<int>(r.right - r.left + 40, 60), r.bottom - r.top, st.hwnd, nullptr, nullptr,
                               nullptr);
    if (!edit)
        return nullptr;
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(st.font), 0);
    st.edit = edit;
    st.editing = slot;
    st.editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWLP_WNDPROC));
    SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&labelEditProc<TreeState, endEdit>));
    NMTVDISPINFO di;
    describe(st, slot, di.item);
    di.item.mask |= TVIF_TEXT;
    std::string copy = text;
    di.item.pszText = copy.data();
    if (notifyParent(st, &di.hdr, TVN_BEGINLABELEDIT) || st.dead || st.edit != edit || !alive(st, slot, gen)) {
        if (st.edit == edit) {
            st.edit = nullptr;
            st.editing = -1;
        }
        if (IsWindow(edit))
            DestroyWindow(edit);
        return nullptr;
    }
    SendMessage(edit, EM_SETSEL, 0, -1);
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
    return edit;
}

// --- Painting ---

void drawDots(HDC dc, int x0, int y0, int x1, int y1, COLORREF color)
{
    if (x0 == x1)
        for (int y = y0; y < y1; y += 2)
            SetPixel(dc, x0, y, color);
    else
        for (int x = x0; x < x1; x += 2)
            SetPixel(dc, x, y0, color);
}

void paint(TreeState& st, HDC dc)
{
    rebuildRows(st);
    RECT client{};
    GetClientRect(st.hwnd, &client);
    HBRUSH back = GetSysColorBrush(COLOR_WINDOW);
    FillRect(dc, &client, back);
    HGDIOBJ oldFont = SelectObject(dc, fontOf(st));
    SetBkMode(dc, TRANSPARENT);
    const DWORD style = treeStyle(st);
    const int h = rowHeight(st);
    const COLORREF lineColor = GetSysColor(COLOR_GRAYTEXT);
    const int end = std::min<int>(static_cast<int>(st.rows.size()), st.top + client.bottom / h + 1);
    for (int row = st.top; row < end; ++row) {
        const int slot = st.rows[static_cast<std::size_t>(row)].node;
        const int depth = st.rows[static_cast<std::size_t>(row)].depth;
        const std::uint64_t gen = node(st, slot).gen;
        const RECT label = labelRect(st, row);
        if (!alive(st, slot, gen) || st.dead)
            break;
        const int cx = label.left - st.indent / 2;
        const int cy = label.top + h / 2;
        const bool rooted = depth > 0 || (style & TVS_LINESATROOT);
        if ((style & TVS_HASLINES) && rooted) {
            drawDots(dc, cx, cy, label.left, cy, lineColor);
            drawDots(dc, cx, label.top, cx, node(st, slot).next >= 0 ? label.bottom : cy + 1, lineColor);
        }
        if ((style & TVS_HASBUTTONS) && rooted && hasChildren(st, slot)) {
            if (!alive(st, slot, gen) || st.dead)
                break;
            RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
            FillRect(dc, &box, back);
            FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
            RECT bar{cx - 2, cy, cx + 3, cy + 1};
            FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
            if (!(node(st, slot).state & TVIS_EXPANDED)) {
                RECT stem{cx, cy - 2, cx + 1, cy + 3};
                FillRect(dc, &stem, GetSysColorBrush(COLOR_WINDOWTEXT));
            }
        }
        const TreeNode& n = node(st, slot);
        const bool hilite = (n.state & TVIS_DROPHILITED) ||
                            ((n.state & TVIS_SELECTED) && (st.focused || (style & TVS_SHOWSELALWAYS)));
        RECT fill = label;
        if (style & TVS_FULLROWSELECT)
            fill = RECT{0, label.top, client.right, label.bottom};
        if (hilite)
            FillRect(dc, &fill, GetSysColorBrush(st.focused || (n.state & TVIS_DROPHILITED) ? COLOR_HIGHLIGHT
                                                                                             : COLOR_3DFACE));
        SetTextColor(dc, GetSysColor(hilite && st.focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        if (slot != st.editing) {
            const std::string text = itemText(st, slot);
            RECT t{label.left + 2, label.top, label.right, label.bottom};
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        if ((n.state & TVIS_SELECTED) && st.focused)
            DrawFocusRect(dc, &fill);
    }
    SelectObject(dc, oldFont);
}

// --- Input ---

void moveSelection(TreeState& st, int slot)
{
    if (slot >= 0)
        selectItem(st, slot, TVC_BYKEYBOARD);
}

void onKey(TreeState& st, WPARAM vk)
{
    rebuildRows(st);
    const int sel = st.selected;
    const int row = sel >= 0 ? rowOf(st, sel) : -1;
    const int n = static_cast<int>(st.rows.size());
    if (n == 0)
        return;
    auto rowNode = [&](int r) { return st.rows[static_cast<std::size_t>(std::max(0, std::min(r, n - 1)))].node; };
    switch (vk) {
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

void onChar(TreeState& st, char c)
{
    if (static_cast<unsigned char>(c) < 0x20 || c == '+' || c == '-' || c == '*')
        return;
    const DWORD now = GetTickCount();
    if (now - st.searchAt > kTreeSearchMs)
        st.search.clear();
    st.searchAt = now;
    st.search.push_back(c);
    rebuildRows(st);
    const int n = static_cast<int>(st.rows.size());
    if (n == 0)
        return;
    const int start = st.selected >= 0 ? rowOf(st, st.selected) : -1;
    const int from = st.search.size() == 1 ? start + 1 : std::max(start, 0);
    for (int i = 0; i < n; ++i) {
        const int slot = st.rows[static_cast<std::size_t>((from + i) % n)].node;
        const std::string text = itemText(st, slot);
        if (st.dead)
            return;
        if (text.size() >= st.search.size() && strncasecmp(text.c_str(), st.search.c_str(), st.search.size()) == 0) {
            moveSelection(st, slot);
            return;
        }
    }
}

void onButton(TreeState& st, UINT message, POINT pt)
{
    UINT flags = 0;
    const int slot = hitTest(st, pt, &flags);
    if (message == WM_LBUTTONUP) {
        if (st.editOnRelease && slot >= 0 && slot == st.selected && (flags & TVHT_ONITEMLABEL))
            beginEdit(st, slot);
        st.editOnRelease = false;
        return;
    }
    if (GetFocus() != st.hwnd)
        SetFocus(st.hwnd);
    if (slot < 0)
        return;
    if (flags & TVHT_ONITEMBUTTON) {
        expand(st, slot, TVE_TOGGLE, true);
        return;
    }
    if (message == WM_LBUTTONDBLCLK) {
        expand(st, slot, TVE_TOGGLE, true);
        return;
    }
    const bool onItem = (flags & TVHT_ONITEMLABEL) || ((treeStyle(st) & TVS_FULLROWSELECT) && slot >= 0);
    if (!onItem)
        return;
    st.editOnRelease = slot == st.selected && (treeStyle(st) & TVS_EDITLABELS) && (flags & TVHT_ONITEMLABEL);
    selectItem(st, slot, TVC_BYMOUSE);
}

void onScroll(TreeState& st, WORD code, int thumb)
{
    const int page = visibleCount(st);
    switch (code) {
    case SB_LINEUP: scrollTo(st, st.top - 1); break;
    case SB_LINEDOWN: scrollTo(st, st.top + 1); break;
    case SB_PAGEUP: scrollTo(st, st.top - page); break;
    case SB_PAGEDOWN: scrollTo(st, st.top + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: scrollTo(st, thumb); break;
    case SB_TOP: scrollTo(st, 0); break;
    case SB_BOTTOM: scrollTo(st, 1 << 30); break;
    default: break;
    }
}

// --- Item records ---

BOOL getItem(TreeState& st, TVITEM* item)
{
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

BOOL setItem(TreeState& st, const TVITEM* item)
{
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

void setDropHilite(TreeState& st, int slot)
{
    if (st.dropHilite >= 0)
        node(st, st.dropHilite).state &= ~TVIS_DROPHILITED;
    st.dropHilite = slot;
    if (slot >= 0)
        node(st, slot).state |= TVIS_DROPHILITED;
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

LRESULT handle(TreeState& st, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: updateScrollBar(st); return 0;
    case WM_DESTROY:
        endEdit(st, true);
        deleteAll(st, true);
        return 0;
    case WM_SIZE: updateScrollBar(st); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: return paintControl(st, paint);
    case WM_SETFONT:
        st.font = reinterpret_cast<HFONT>(wParam);
        changed(st);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        st.focused = message == WM_SETFOCUS;
        InvalidateRect(st.hwnd, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN: onKey(st, wParam); return 0;
    case WM_CHAR: onChar(st, static_cast<char>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP: onButton(st, message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_VSCROLL: onScroll(st, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: {
        const int steps = -static_cast<std::int16_t>(HIWORD(wParam)) / 120;
        scrollTo(st, st.top + 3 * steps);
        return 0;
    }
    case TVM_INSERTITEM: return reinterpret_cast<LRESULT>(handleOf(st, insertItem(st, reinterpret_cast<const TVINSERTSTRUCT*>(lParam))));
    case TVM_DELETEITEM: {
        const auto h = reinterpret_cast<HTREEITEM>(lParam);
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
    case TVM_EXPAND: {
        const int slot = slotOf(st, reinterpret_cast<HTREEITEM>(lParam));
        return slot < 0 ? FALSE : expand(st, slot, wParam, false);
    }
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return FALSE;
        HTREEITEM h;
        std::memcpy(&h, r, sizeof h);
        const int slot = slotOf(st, h);
        const int row = slot >= 0 ? rowOf(st, slot) : -1;
        if (row < 0)
            return FALSE;
        RECT label = labelRect(st, row);
        if (!wParam) {
            RECT client{};
            GetClientRect(st.hwnd, &client);
            label.left = 0;
            label.right = client.right;
        }
        *r = label;
        return TRUE;
    }
    case TVM_GETCOUNT: return st.count;
    case TVM_GETINDENT: return st.indent;
    case TVM_SETINDENT:
        st.indent = std::max(static_cast<int>(wParam), 8);
        InvalidateRect(st.hwnd, nullptr, TRUE);
        return 0;
    case TVM_GETNEXTITEM: {
        const auto h = reinterpret_cast<HTREEITEM>(lParam);
        const int slot = slotOf(st, h);
        if (h && slot < 0 && wParam != TVGN_ROOT && wParam != TVGN_CARET && wParam != TVGN_DROPHILITE &&
            wParam != TVGN_FIRSTVISIBLE && wParam != TVGN_LASTVISIBLE)
            return 0;
        return reinterpret_cast<LRESULT>(handleOf(st, nextItem(st, wParam, slot)));
    }
    case TVM_SELECTITEM: {
        const auto h = reinterpret_cast<HTREEITEM>(lParam);
        const int slot = slotOf(st, h);
        if (h && slot < 0)
            return FALSE;
        if (wParam == TVGN_CARET)
            return selectItem(st, slot, TVC_UNKNOWN);
        if (wParam == TVGN_DROPHILITE) {
            setDropHilite(st, slot);
            return TRUE;
        }
        if (wParam == TVGN_FIRSTVISIBLE && slot >= 0) {
            scrollTo(st, rowOf(st, slot));
            return TRUE;
        }
        return FALSE;
    }
    case TVM_GETITEM: return getItem(st, reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM: return setItem(st, reinterpret_cast<const TVITEM*>(lParam));
    case TVM_EDITLABEL: {
        const int slot = slotOf(st, reinterpret_cast<HTREEITEM>(lParam));
        return reinterpret_cast<LRESULT>(slot < 0 ? nullptr : beginEdit(st, slot));
    }
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(st.edit);
    case TVM_ENDEDITLABELNOW: {
        const bool had = st.edit != nullptr;
        endEdit(st, wParam != 0);
        return had;
    }
    case TVM_GETVISIBLECOUNT: return visibleCount(st);
    case TVM_HITTEST: {
        auto* hi = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!hi)
            return 0;
        hi->hItem = handleOf(st, hitTest(st, hi->pt, &hi->flags));
        return reinterpret_cast<LRESULT>(hi->hItem);
    }
    case TVM_ENSUREVISIBLE: {
        const int slot = slotOf(st, reinterpret_cast<HTREEITEM>(lParam));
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
    case TVM_SETITEMHEIGHT: {
        const int old = rowHeight(st);
        const int h = static_cast<int>(static_cast<std::int16_t>(LOWORD(wParam)));
        st.itemHeight = h < 0 ? 0 : std::max(1, h);
        changed(st);
        return old;
    }
    case TVM_GETITEMHEIGHT: return rowHeight(st);
    default: return DefWindowProc(st.hwnd, message, wParam, lParam);
    }
}

}  // namespace

LRESULT treeViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return runControl<TreeState>(hwnd, message, wParam, lParam, &handle);
}

void registerTreeViewClass() { registerControlClass(WC_TREEVIEW, &treeViewWindowProc, nullptr); }

}  // namespace win

// The tree view's state and the functions its files share: the items and
// their rows (TreeViewItems.cpp), the painting, item tips and images
// (TreeViewPaint.cpp), and the input and messages (TreeViewControl.cpp).
#pragma once

#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Windows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win {
namespace tree {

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

inline DWORD treeStyle(const TreeState& st) { return static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_STYLE)); }
inline TreeNode& node(TreeState& st, int slot) { return st.nodes[static_cast<std::size_t>(slot)]; }
inline const TreeNode& node(const TreeState& st, int slot) { return st.nodes[static_cast<std::size_t>(slot)]; }
// An item's number in accessibility events: its slot + 1 (slots stay
// below 2^24).
inline LONG accessibleId(int slot) { return static_cast<LONG>(slot + 1); }
inline HFONT fontOf(const TreeState& st) {
    return st.font ? st.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}
inline HIMAGELIST stateList(const TreeState& st) { return st.stateImages ? st.stateImages : st.checkImages; }

// The items, their rows and geometry, and label editing (TreeViewItems.cpp).
HTREEITEM handleOf(const TreeState& st, int slot);
HTREEITEM itemOfAccessibleId(const TreeState& st, WPARAM id);
HWND beginEdit(TreeState& st, int slot);
LRESULT notifyParent(TreeState& st, NMHDR* hdr, UINT code);
RECT labelRect(TreeState& st, int slot, int row);
SIZE treeImageSize(HIMAGELIST list);
bool alive(const TreeState& st, int slot, std::uint64_t gen);
bool askDisplay(TreeState& st, int slot, UINT mask, NMTVDISPINFO& di, char* buffer, int size);
bool expand(TreeState& st, int slot, WPARAM code, bool byUser);
bool hasChildren(TreeState& st, int slot);
bool isShown(const TreeState& st, int slot);
bool selectItem(TreeState& st, int slot, UINT action);
int depthOf(const TreeState& st, int slot);
int hitTest(TreeState& st, POINT pt, UINT* flags);
int insertItem(TreeState& st, const TVINSERTSTRUCT* is);
int itemLeft(const TreeState& st, int depth);
int nextItem(TreeState& st, WPARAM code, int slot);
int nextShown(const TreeState& st, int slot);
int nodeAtRow(const TreeState& st, int row);
int rowHeight(TreeState& st);
int rowOf(const TreeState& st, int slot);
int slotOf(const TreeState& st, HTREEITEM h);
int stateImageOf(const TreeState& st, int slot);
int textWidth(TreeState& st, const std::string& text);
int visibleCount(TreeState& st);
std::string itemText(TreeState& st, int slot);
void changed(TreeState& st);
void deleteAll(TreeState& st, bool notify);
void deleteItem(TreeState& st, int slot);
void describe(const TreeState& st, int slot, TVITEM& item);
void endEdit(TreeState& st, bool cancel);
void expandAll(TreeState& st, int slot);
void scrollIntoView(TreeState& st, int slot);
void scrollLeftTo(TreeState& st, int left);
void scrollTo(TreeState& st, int top);
void updateHorizontalBar(TreeState& st);
void updateScrollBar(TreeState& st);

// The painting, the item tips and the images the tree makes (TreeViewPaint.cpp).
HIMAGELIST createCheckImages(TreeState& st);
HIMAGELIST createDragImage(TreeState& st, int slot);
TOOLINFO treeTool(const TreeState& st);
void answerTip(TreeState& st, NMTTDISPINFO* di);
void createTips(TreeState& st);
void paint(TreeState& st, HDC dc);
void relayToTips(TreeState& st, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tree
}  // namespace win

// The list view's record and the helpers its sources share: the control's
// messages, items and input (ListViewControl.cpp) and where items sit and
// how they are painted (ListViewLayout.cpp).
#pragma once

#include "platform/comctl/header/HeaderMessages.h"
#include "platform/comctl/listview/ListViewMessages.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/window/Windows.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace win {
namespace listview {

constexpr int kMaxListItems = 1 << 24;         // ordinary items
constexpr int kMaxOwnerDataItems = 100000000;  // LVS_OWNERDATA's count (only selection is kept per item)
constexpr int kMaxListColumns = 1024;
constexpr std::size_t kMaxListText = 4096;
constexpr DWORD kListSearchMs = 1000;
constexpr int kIconCellWidth = 76;
constexpr int kSmallCellWidth = 128;
constexpr int kListColumnWidth = 128;
constexpr int kCheckBoxSize = 16;
constexpr int kCellPad = 6;  // text inset within a cell, both sides together
constexpr WPARAM kListVkF2 = 0x71;
constexpr int kImageCallback = -1;  // LVITEM::iImage of an image the parent keeps

struct LvText {
    std::string text;
    bool callback = false;
};

struct LvRow {
    std::uint64_t id = 0;
    std::vector<LvText> texts;  // by sub-item
    int image = 0;
    UINT state = 0;  // all but LVIS_SELECTED and LVIS_FOCUSED, which the control keeps apart
    LPARAM lParam = 0;
    int indent = 0;
};

struct LvColumn {
    int fmt = LVCFMT_LEFT;
    int width = 0;
    std::string text;
    int subItem = 0;
    int image = 0;
};

struct ListState {
    HWND hwnd = nullptr;
    int busy = 0;
    bool dead = false;
    std::vector<LvRow> rows;
    int ownerCount = 0;  // LVS_OWNERDATA
    std::vector<LvColumn> columns;
    HWND header = nullptr;
    bool syncing = false;  // the control itself changes its header
    HFONT font = nullptr;
    mutable int fontHeight = 0;  // 0: not measured since the font changed
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
    DWORD exStyle = 0;
    COLORREF bkColor = CLR_NONE;
    COLORREF textColor = CLR_NONE;
    COLORREF textBkColor = CLR_NONE;
    std::set<int> selected;
    int focus = -1;
    int mark = -1;    // where Shift ranges start
    int origin = 0;   // the first shown line (row, or column in column-major layouts)
    int xScroll = 0;  // report: pixels scrolled to the right
    int listWidth = kListColumnWidth;
    std::uint64_t epoch = 0;  // moves on every insertion, deletion, sort and count change
    std::uint64_t nextId = 0;
    bool focused = false;
    HWND edit = nullptr;
    WNDPROC editProc = nullptr;
    int editing = -1;
    std::uint64_t editingId = 0;
    int pressItem = -1;
    POINT pressAt{};
    bool pressing = false;
    bool pressDeferred = false;  // a press on a selected item selects it alone on release
    bool editOnRelease = false;
    std::string search;
    DWORD searchAt = 0;
};

struct LvDisplay {
    std::string text;
    int image = 0;
};

// Where the items sit: cells of one size, filled line by line; a line is a
// row (row-major) or a column (column-major, LVS_LIST and LVS_ALIGNLEFT).
struct LvGrid {
    int cellW = 1;
    int cellH = 1;
    int perLine = 1;
    bool columnMajor = false;
    int top = 0;   // the first pixel row under the header
    int left = 0;  // report: the x of the first column after scrolling
};

// The parts of an item: state icon, icon and label (report: of column 0).
struct LvParts {
    RECT bounds{};
    RECT state{};
    RECT icon{};
    RECT label{};
};

// Basics (ListViewControl.cpp).
DWORD listStyle(const ListState& st);
DWORD viewOf(const ListState& st);
bool ownerData(const ListState& st);
int itemCount(const ListState& st);
bool validItem(const ListState& st, int i);
HGDIOBJ fontOf(const ListState& st);
bool steady(const ListState& st, std::uint64_t epoch);
LRESULT notifyParent(ListState& st, NMHDR* hdr, UINT code);
LPARAM paramOf(const ListState& st, int i);
UINT stateOf(const ListState& st, int i);
LvDisplay display(ListState& st, int i, int sub, UINT mask);
std::string textOf(ListState& st, int i, int sub);

// Layout, hit testing and painting (ListViewLayout.cpp).
SIZE lvImageSize(HIMAGELIST list);
bool hasStateIcons(const ListState& st);
int totalColumnWidth(const ListState& st);
LvGrid gridOf(const ListState& st);
int lineCount(const ListState& st, const LvGrid& g);
int visibleLines(const ListState& st, const LvGrid& g);
RECT cellRect(const ListState& st, const LvGrid& g, int i);
LvParts partsOf(const ListState& st, const LvGrid& g, int i);
RECT columnRect(const ListState& st, const LvGrid& g, int i, int column);
void placeHeader(ListState& st);
void updateScrollBars(ListState& st);
void relayout(ListState& st);
void scrollToLine(ListState& st, int line);
void scrollX(ListState& st, int x);
void ensureVisible(ListState& st, int i);
void invalidateItem(ListState& st, int i);
int hitTest(ListState& st, POINT pt, UINT* flags, int* subItem);
void paint(ListState& st, HDC dc);
// A colour the caller set, or the system's (CLR_NONE: not set).
COLORREF lvColorOr(COLORREF c, int sys);

// The text's width in the list's font (ListViewControl.cpp).
int textWidth(ListState& st, const std::string& text);

// The columns and the header (ListViewColumns.cpp).
bool validColumn(const ListState& st, int index);
int insertColumn(ListState& st, int index, const LVCOLUMN* col);
BOOL deleteColumn(ListState& st, int index);
BOOL getColumn(ListState& st, int index, LVCOLUMN* col);
BOOL setColumn(ListState& st, int index, const LVCOLUMN* col);
BOOL setColumnWidth(ListState& st, int index, int width);
// LVSCW_AUTOSIZE_USEHEADER: the column as wide as its widest text or its header.
BOOL autoSizeUseHeader(ListState& st, int index);
LRESULT onHeaderNotify(ListState& st, NMHEADER* nm);

}  // namespace listview
}  // namespace win

// The tree controls: a tree view with per-item text colour, fill colour and
// font, bold items, a paint pass that honours them, hot tracking, searching
// by text, and a multi-selection mode (Shift and Ctrl clicks, keyboard
// extension, a rubber-band rectangle that scrolls the tree).
//
// CSTTreeBase holds the behaviour and works on a tree window it is given;
// CSTTreeCtrl (a control) and CSTTreeView (a view) bind it to a window.
// Selection and focus change in one place, SetItemStateEx; the private
// state bit STTreeFocused names the caret item.
#pragma once

#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/controls/CTreeCtrl.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace win {
class CDC;
struct MSG;
}  // namespace win

namespace VNT {

constexpr win::UINT STTreeFocused = 0x0001;
constexpr win::COLORREF STTreeNoColor = 0xFFFFFFFF;

class CSTTreeBase {
public:
    struct CLRFONT {
        win::LOGFONT logfont{};  // an empty face name: no font of the item's own
        win::COLORREF text = STTreeNoColor;
        win::COLORREF fill = STTreeNoColor;
    };

    CSTTreeBase() = default;
    virtual ~CSTTreeBase() = default;
    CSTTreeBase(const CSTTreeBase&) = delete;
    CSTTreeBase& operator=(const CSTTreeBase&) = delete;

    virtual win::HTREEITEM GetRelatedItem(win::HTREEITEM item, win::UINT code);
    virtual win::HTREEITEM GetNextInTree(win::HTREEITEM item);
    virtual win::HTREEITEM GetPrevInTree(win::HTREEITEM item);
    // From the item (none: the first root) down the last children.
    virtual win::HTREEITEM GetLastDescendant(win::HTREEITEM item);
    // Null for an empty text or when nothing matches.
    virtual win::HTREEITEM FindTextItem(const char* text, win::BOOL matchCase, win::BOOL wholeWord, win::BOOL down,
                                        win::HTREEITEM start);
    virtual win::HTREEITEM FindTextInBranch(const char* text, win::BOOL matchCase, win::BOOL wholeWord,
                                            win::HTREEITEM branch);
    virtual void SetItemLogFont(win::HTREEITEM item, const win::LOGFONT& font);
    virtual win::BOOL GetItemLogFont(win::HTREEITEM item, win::LOGFONT* font);
    virtual void SetItemBoldState(win::HTREEITEM item, win::BOOL bold);
    virtual win::BOOL IsItemBold(win::HTREEITEM item);
    virtual void SetItemTextColor(win::HTREEITEM item, win::COLORREF color);
    virtual void SetItemFillColor(win::HTREEITEM item, win::COLORREF color);
    virtual win::COLORREF GetItemTextColor(win::HTREEITEM item);
    virtual win::COLORREF GetStateFillColor(win::UINT state, win::BOOL focused, win::DWORD style, win::COLORREF def);
    virtual win::COLORREF GetItemFillColor(win::HTREEITEM item);
    // Switching off keeps at most the caret selected; answers the old mode.
    virtual win::BOOL SetMultiSelect(win::BOOL on);
    virtual win::HTREEITEM PrevSelectedItem(win::HTREEITEM item);
    virtual win::BOOL InitTree();
    virtual win::LRESULT NotifyOwner(win::NMHDR* header);
    virtual void SelectAllExcept(win::BOOL select, win::HTREEITEM skip);
    virtual win::BOOL OnButtonDown(win::BOOL left, win::UINT flags, win::POINT point);
    virtual void SelectOnClick(win::HTREEITEM item, win::BOOL left, win::UINT flags);
    virtual win::LRESULT TrackClick(win::HTREEITEM item, win::BOOL left, win::UINT flags, win::POINT point);
    virtual void TrackRubberBand(win::UINT flags, win::POINT point);
    virtual void SelectItemsInRect(const win::RECT& rect, win::UINT flags, std::vector<win::HTREEITEM>* initial);
    virtual win::BOOL IsFindValid(win::HTREEITEM) { return win::TRUE; }
    virtual void DoPaint(win::CDC* dc, win::BOOL drawItems);
    virtual win::COLORREF GetTreeFillColor();
    virtual win::COLORREF GetTreeTextColor();
    virtual win::COLORREF GetStateTextColor(win::UINT state, win::BOOL focused, win::DWORD style, win::COLORREF def);
    virtual win::BOOL PreTranslateMessage(win::MSG* msg);
    virtual win::BOOL OnNotify(win::WPARAM wParam, win::NMHDR* header, win::LRESULT* result);

    win::UINT IsSelected(win::HTREEITEM item) const;
    win::BOOL HasEditLabels() const;
    win::BOOL SetItemStateEx(win::HTREEITEM item, win::UINT state, win::UINT mask);
    win::UINT GetItemStateEx(win::HTREEITEM item, win::UINT mask) const;
    void SelectItemEx(win::HTREEITEM item);
    void FocusItem(win::HTREEITEM item);
    win::HTREEITEM FirstSelectedItem();
    win::HTREEITEM NextSelectedItem(win::HTREEITEM item);
    void SelectAll(win::BOOL select, win::HTREEITEM first = nullptr);
    // Selects the visible items from first to last (either order); with
    // onlyThese every other item is deselected.
    void SelectRange(win::HTREEITEM first, win::HTREEITEM last, win::BOOL onlyThese = win::TRUE);
    int CountSelected();
    // Answers whether a child had the focus.
    win::BOOL SelectBranch(win::HTREEITEM parent, win::BOOL select, win::BOOL recurse);
    void CollectSelected(std::vector<win::HTREEITEM>* items);
    win::BOOL IsMultiSelect() const { return m_bMulti; }
    win::HTREEITEM GetAnchorItem() const { return m_hAnchor; }
    win::BOOL HasItemAttributes(win::HTREEITEM item) const { return m_attributes.count(item) != 0; }

    // Message handling for the window classes: FALSE leaves the message to
    // the default handling.
    win::BOOL HandleMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result);
    // A reflected notification; always FALSE so the owner hears it too.
    win::BOOL HandleReflected(win::NMHDR* header, win::LRESULT* result);

    win::BOOL m_bMulti = win::FALSE;
    win::BOOL m_bTextOnlyRects = win::TRUE;
    win::HTREEITEM m_hAnchor = nullptr;
    win::HTREEITEM m_hEdited = nullptr;
    win::HTREEITEM m_hHot = nullptr;
    std::unordered_map<win::HTREEITEM, CLRFONT> m_attributes;
    // The selected items in multi-select mode (the control keeps one).
    std::unordered_set<win::HTREEITEM> m_selected;
    win::CTreeCtrl* m_pTree = nullptr;
    win::BYTE m_bClickHandled = 0;
    win::BYTE m_bSecondClickEdits = 1;
    // The window's default handling of a message (set by the window class).
    std::function<win::LRESULT(win::UINT, win::WPARAM, win::LPARAM)> m_default;

protected:
    win::HWND hwnd() const;
    win::DWORD style() const;
    win::LRESULT callDefault(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void repaint();
    CLRFONT& entry(win::HTREEITEM item) { return m_attributes[item]; }
    bool matches(win::HTREEITEM item, const std::string& text, bool matchCase, bool wholeWord);
    void onKeyDown(win::UINT key, win::WPARAM wParam, win::LPARAM lParam);
    void onCollapse(win::HTREEITEM item);
    void onHotMove(win::POINT point);
    void clearHot();
    void invalidateSelected();
    void setSelected(win::HTREEITEM item, win::UINT selected);
    // Moves the control's caret alone (nothing else selected or cleared).
    void moveCaret(win::HTREEITEM item);
    // A caret move asked through the window in multi-select mode: the item
    // selected alone and the caret on it; FALSE for an item not in the tree.
    win::BOOL selectFromOutside(win::HTREEITEM item);
};

}  // namespace VNT

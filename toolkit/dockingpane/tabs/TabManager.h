// A row (or rows) of tabs: the items, the selection, the mouse states, the
// scroll offset, the control, header and client rectangles and the small
// navigate buttons of the header. The strip measures and draws nothing
// itself: its painter (GetPaintManager) lays it out into these fields and
// draws it. A host derives from CSTKTabManager, supplies the painter, the
// redraw of its window and its icons, and feeds its window's mouse,
// keyboard and tooltip messages in.
//
// Positions: 0 top, 1 left, 2 bottom, 3 right. Layouts: 0 auto size,
// 1 size to fit, 2 fixed, 3 compressed, 4 multi-row, 5 rotated.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/window/WinTypes.h"

#include <vector>

namespace win {
class CDC;
}

namespace VNT {

class CSTKImageManagerIcon;
class CSTKTabManager;
class CSTKTabManagerItem;
class CSTKTabPaintManager;
struct STKToolInfo;

// Every strip host: told when its painter's settings changed.
class CSTKTabManagerAtom {
public:
    virtual void OnPaintManagerChanged() { Reposition(); }
    // Recompute the layout and redraw.
    virtual void Reposition() = 0;
    virtual ~CSTKTabManagerAtom() = default;
};

// A small button of the header: 0 scroll left, 1 scroll right, 2 close,
// 4 active files. Visibility 0 hidden, 1 automatic, 2 always.
class CSTKTabManagerNavigateButton {
public:
    CSTKTabManagerNavigateButton(CSTKTabManager* owner, win::UINT id, int visibility, win::UINT tooltipId);
    virtual ~CSTKTabManagerNavigateButton();
    CSTKTabManagerNavigateButton(const CSTKTabManagerNavigateButton&) = delete;
    CSTKTabManagerNavigateButton& operator=(const CSTKTabManagerNavigateButton&) = delete;

    // Takes the button's extent off `length` when it will show.
    virtual void AdjustWidth(int& length);
    virtual win::SIZE GetSize() const;
    // The press loop: captures the mouse, repeats OnExecute(TRUE) every
    // 20 ms while held, OnExecute(FALSE) once on a release over it.
    virtual void PerformClick(win::HWND hwnd, win::POINT pt);
    // Takes its place at the far end of the header and shrinks it, or
    // empties its rectangle while it does not show.
    virtual void Reposition(win::RECT& header);
    // The glyph, in the pen and brush the painter selected.
    virtual void DrawEntry(win::CDC* dc, win::RECT rc) = 0;
    virtual void OnExecute(win::BOOL tick) = 0;

    void Draw(win::CDC* dc);
    void SetRect(int left, int top, int right, int bottom) { m_rcButton = win::RECT{left, top, right, bottom}; }

    win::UINT GetID() const { return m_nID; }
    int GetVisibility() const { return m_nVisibility; }
    void SetVisibility(int visibility) { m_nVisibility = visibility; }
    const win::RECT& GetRect() const { return m_rcButton; }
    win::BOOL IsEnabled() const { return m_bEnabled; }
    void SetEnabled(win::BOOL enabled) { m_bEnabled = enabled; }
    win::BOOL IsPressed() const { return m_bPressed; }
    const win::CString& GetTooltip() const { return m_strToolTip; }
    void SetTooltip(const char* text) { m_strToolTip = text; }
    CSTKTabManagerItem* GetItem() const { return m_pItem; }
    void SetItem(CSTKTabManagerItem* item) { m_pItem = item; }
    CSTKTabManager* GetOwner() const { return m_pManager; }

protected:
    // The base placement (also used by the arrows once they show).
    void placeAtFarEnd(win::RECT& header);

    win::UINT m_nID;
    int m_nVisibility;
    CSTKTabManager* m_pManager;
    win::RECT m_rcButton{};
    win::BOOL m_bEnabled = win::TRUE;
    win::BOOL m_bPressed = win::FALSE;
    win::CString m_strToolTip;
    CSTKTabManagerItem* m_pItem = nullptr;
};

// One tab. Reference counted: its strip holds one reference.
class CSTKTabManagerItem : public win::CCmdTarget {
    DECLARE_DYNAMIC(CSTKTabManagerItem)
public:
    CSTKTabManagerItem() = default;
    ~CSTKTabManagerItem() override;

    virtual void SetVisible(win::BOOL visible);
    // Deletes the tab's own buttons; called when it leaves its strip.
    virtual void OnRemoved();

    void SetCaption(const char* caption);
    win::CString GetCaption() const;
    void SetColor(win::COLORREF color);
    win::COLORREF GetColor() const;
    void SetEnabled(win::BOOL enabled);
    win::BOOL IsEnabled() const { return m_bEnabled; }
    win::BOOL IsVisible() const { return m_bVisible; }
    win::BOOL IsSelected() const;
    win::BOOL IsHighlighted() const;
    win::BOOL IsPressed() const;

    void Select();
    void Remove();
    void Reposition();
    // Stores the rectangle and empties the rectangles of the tab's buttons.
    void SetRect(const win::RECT& rect);
    const win::RECT& GetRect() const { return m_rcItem; }
    // Draws the tab's icon into rect (turned on side strips, see the strip's
    // painter's rotateImageOnVerticalDraw).
    void DrawImage(win::CDC* dc, win::RECT rect, CSTKImageManagerIcon* icon);

    int GetIndex() const { return m_nIndex; }
    int GetLength() const { return m_nLength; }
    int GetContentLength() const { return m_nContentLength; }
    CSTKTabManager* GetTabManager() const { return m_pTabManager; }
    int GetButtonCount() const { return static_cast<int>(m_arrNavigateButtons.size()); }
    CSTKTabManagerNavigateButton* GetNavigateButton(int index) const {
        return index >= 0 && index < GetButtonCount() ? m_arrNavigateButtons[static_cast<size_t>(index)] : nullptr;
    }

    int m_nLength = 0;
    int m_nContentLength = 0;
    int m_nIndex = -1;
    win::BOOL m_bEnabled = win::TRUE;
    win::BOOL m_bVisible = win::TRUE;
    win::HWND m_hWnd = nullptr;
    int m_nImage = 0;
    win::UINT_PTR m_dwData = 0;
    win::RECT m_rcItem{};
    win::CString m_strCaption;
    win::CString m_strToolTip;
    win::COLORREF m_clrItem = 0;
    CSTKTabManager* m_pTabManager = nullptr;
    int m_nItemRow = 0;
    win::BOOL m_bClosable = win::TRUE;
    std::vector<CSTKTabManagerNavigateButton*> m_arrNavigateButtons;
    win::BOOL m_bFound = win::FALSE;

private:
    win::BOOL drawRotatedImage(win::CDC* dc, const win::RECT& rect, CSTKImageManagerIcon* icon);
    int chosenImageState() const;
};

class CSTKTabManager : public CSTKTabManagerAtom {
public:
    // The rows of a multi-row layout: first and last item index of each.
    class CRowIndexer {
    public:
        struct ROW {
            int nFirstItem = 0;
            int nLastItem = -1;
        };
        explicit CRowIndexer(CSTKTabManager* manager) : m_pManager(manager) { SetRowCount(1); }
        // Reallocates for n rows; row 0 then covers every item.
        ROW* SetRowCount(int count);
        int GetRowCount() const { return static_cast<int>(m_rows.size()); }
        ROW* GetRow(int row) { return row >= 0 && row < GetRowCount() ? &m_rows[static_cast<size_t>(row)] : nullptr; }

    private:
        CSTKTabManager* m_pManager;
        std::vector<ROW> m_rows;
    };

    class CNavigateButtonArrow : public CSTKTabManagerNavigateButton {
    public:
        using CSTKTabManagerNavigateButton::CSTKTabManagerNavigateButton;
        void AdjustWidth(int& length) override;
        void Reposition(win::RECT& header) override;

    protected:
        virtual win::BOOL computeEnabled(int length, int marginLeft, int marginRight) const = 0;
    };
    class CNavigateButtonArrowLeft : public CNavigateButtonArrow {
    public:
        explicit CNavigateButtonArrowLeft(CSTKTabManager* owner, int visibility = 1);
        void DrawEntry(win::CDC* dc, win::RECT rc) override;
        void OnExecute(win::BOOL tick) override;

    protected:
        win::BOOL computeEnabled(int length, int marginLeft, int marginRight) const override;
    };
    class CNavigateButtonArrowRight : public CNavigateButtonArrow {
    public:
        explicit CNavigateButtonArrowRight(CSTKTabManager* owner, int visibility = 1);
        void DrawEntry(win::CDC* dc, win::RECT rc) override;
        void OnExecute(win::BOOL tick) override;

    protected:
        win::BOOL computeEnabled(int length, int marginLeft, int marginRight) const override;
    };
    class CNavigateButtonClose : public CSTKTabManagerNavigateButton {
    public:
        explicit CNavigateButtonClose(CSTKTabManager* owner, int visibility = 0);
        void DrawEntry(win::CDC* dc, win::RECT rc) override;
        void OnExecute(win::BOOL tick) override;
    };
    // A tab's own close button; the painter places it inside its tab.
    class CNavigateButtonTabClose : public CNavigateButtonClose {
    public:
        CNavigateButtonTabClose(CSTKTabManager* owner, CSTKTabManagerItem* item, int visibility);
        void Reposition(win::RECT&) override {}
    };

    CSTKTabManager();
    ~CSTKTabManager() override;
    CSTKTabManager(const CSTKTabManager&) = delete;
    CSTKTabManager& operator=(const CSTKTabManager&) = delete;

    // Overridable behaviour, in the order hosts see it.
    virtual win::CString GetItemCaption(const CSTKTabManagerItem* item) const;
    virtual int GetItemImage(const CSTKTabManagerItem* item) const { return item->m_nImage; }
    virtual win::COLORREF GetItemColor(const CSTKTabManagerItem* item) const;
    virtual win::CString GetItemTooltip(const CSTKTabManagerItem* item) const { return item->m_strToolTip; }
    virtual void OnItemsChanged();
    virtual void SetSelectedItem(CSTKTabManagerItem* item);
    virtual void ClickItem(CSTKTabManagerItem* item);
    virtual void GetItemMetrics(win::SIZE* normal, win::SIZE* minimum, win::SIZE* maximum) const;
    virtual CSTKTabPaintManager* GetPaintManager() const = 0;
    virtual void RedrawControl(const win::RECT* rect, win::BOOL leaving) = 0;
    virtual win::BOOL IsAllowReorder() const { return m_bAllowReorder; }
    virtual void SetAllowReorder(win::BOOL allow) { m_bAllowReorder = allow; }
    virtual win::BOOL IsDrawStaticFrame() const;
    // Draws (draw TRUE) or measures the item's icon at pt; TRUE when the
    // item has one. With no item: whether the strip shows icons at all.
    virtual win::BOOL DrawIcon(win::CDC* dc, win::POINT pt, CSTKTabManagerItem* item, win::BOOL draw,
                               win::SIZE& size) = 0;
    virtual int GetPosition() const;
    virtual void ScrollStep(win::BOOL forward) {
        SetScrollOffset(m_nScrollOffset + (forward ? -m_nScrollStep : m_nScrollStep));
    }
    virtual int PerformToolHitTest(win::HWND hwnd, win::POINT pt, STKToolInfo* info);
    virtual win::BOOL PerformKeyDown(win::HWND hwnd, win::UINT key);
    virtual win::BOOL DrawParentBackground(win::CDC*, win::RECT) { return win::FALSE; }
    virtual win::BOOL IsNavigateButtonAutoVisible(CSTKTabManagerNavigateButton* button);
    virtual void OnItemClick(CSTKTabManagerItem* item) { SetSelectedItem(item); }
    virtual win::BOOL OnBeforeItemClick(CSTKTabManagerItem*) { return win::TRUE; }
    virtual void ReOrder(win::HWND hwnd, win::POINT pt, CSTKTabManagerItem* item);
    virtual void OnNavigateButtonCommand(win::UINT) {}
    virtual void OnNavigateButtonClick(CSTKTabManagerNavigateButton* button) {
        OnNavigateButtonCommand(button->GetID());
    }
    virtual win::BOOL IsMouseLocked() const { return win::FALSE; }
    virtual win::BOOL HasFocus() const { return win::FALSE; }

    // NULL or an index past the end appends; a new item is made for NULL.
    CSTKTabManagerItem* InsertItem(int index, CSTKTabManagerItem* item = nullptr);
    win::BOOL DeleteItem(int index);
    void DeleteAllItems();
    CSTKTabManagerItem* GetItem(int index) const;
    int GetItemCount() const { return static_cast<int>(m_arrItems.size()); }
    void SetCurSel(int index);
    int GetCurSel() const { return m_pSelected ? m_pSelected->GetIndex() : -1; }
    CSTKTabManagerItem* GetSelectedItem() const { return m_pSelected; }
    CSTKTabManagerItem* GetHighlightedItem() const { return m_pHighlighted; }
    CSTKTabManagerItem* GetPressedItem() const { return m_pPressed; }
    CSTKTabManagerNavigateButton* GetHighlightedButton() const { return m_pHighlightedNavigateButton; }
    void SetHighlightedButton(CSTKTabManagerNavigateButton* button) { m_pHighlightedNavigateButton = button; }

    void SetScrollOffset(int offset);
    int GetScrollOffset() const { return m_nScrollOffset; }
    void EnsureVisible(CSTKTabManagerItem* item);
    int GetItemsLength() const;
    void SetItemMetrics(win::SIZE normal, win::SIZE minimum, win::SIZE maximum);
    int GetLayout() const;
    void SetActive(win::BOOL active);
    win::BOOL IsActive() const { return m_bActive; }
    win::BOOL IsHorizontalPosition() const { return GetPosition() == 0 || GetPosition() == 2; }
    int GetRectLength(const win::RECT& rc) const {
        return IsHorizontalPosition() ? rc.right - rc.left : rc.bottom - rc.top;
    }

    CSTKTabManagerItem* HitTest(win::POINT pt) const;
    CSTKTabManagerNavigateButton* HitTestNavigateButton(win::POINT pt, win::BOOL headerOnly,
                                                        int* index = nullptr) const;
    CSTKTabManagerNavigateButton* FindNavigateButton(win::UINT id) const;
    CSTKTabManagerItem* FindNextFocusable(int index, int step) const;

    // The host window's left-button-down and mouse-move messages; (-1, -1)
    // when the mouse leaves the window.
    win::BOOL PerformClick(win::HWND hwnd, win::POINT pt, win::BOOL noItemClick = win::FALSE);
    void PerformMouseMove(win::HWND hwnd, win::POINT pt);

    int GetNavigateButtonCount() const { return static_cast<int>(m_arrNavigateButtons.size()); }
    CSTKTabManagerNavigateButton* GetNavigateButton(int index) const {
        return index >= 0 && index < GetNavigateButtonCount() ? m_arrNavigateButtons[static_cast<size_t>(index)]
                                                              : nullptr;
    }
    // Hosts may insert buttons of their own; the strip owns them.
    void InsertNavigateButton(int index, CSTKTabManagerNavigateButton* button);

    CRowIndexer* GetRowIndexer() { return m_pRowIndexer; }
    const win::RECT& GetHeaderRect() const { return m_rcHeaderRect; }
    const win::RECT& GetControlRect() const { return m_rcControl; }
    const win::RECT& GetClientRect() const { return m_rcClient; }

    // Drawn and laid out by the painter.
    win::RECT m_rcHeaderRect{};
    win::RECT m_rcControl{};
    win::RECT m_rcClient{};
    int m_nScrollOffset = 0;
    int m_nScrollStep = 20;
    int m_closeButtonMode = 0;

protected:
    void TrackClick(win::HWND hwnd, win::POINT pt, CSTKTabManagerItem* item);

    CSTKTabManagerItem* m_pSelected = nullptr;
    CSTKTabManagerItem* m_pHighlighted = nullptr;
    CSTKTabManagerItem* m_pPressed = nullptr;
    CSTKTabManagerNavigateButton* m_pHighlightedNavigateButton = nullptr;
    win::BOOL m_bAllowReorder = win::TRUE;
    win::BOOL m_bActive = win::TRUE;
    std::vector<CSTKTabManagerItem*> m_arrItems;
    std::vector<CSTKTabManagerNavigateButton*> m_arrNavigateButtons;
    CRowIndexer* m_pRowIndexer = nullptr;

private:
    win::BOOL holds(const CSTKTabManagerItem* item) const;
    void redrawItem(CSTKTabManagerItem* item, win::BOOL leaving);
};

}  // namespace VNT

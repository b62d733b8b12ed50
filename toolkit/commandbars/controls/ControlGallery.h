// The gallery: a control showing a scrollable grid of items (pictures,
// colours, styles) under optional label rows. In a tool bar it carries
// three small buttons on its right edge (up, down, and one that opens the
// whole gallery in its popup); inside a popup it has a standard vertical
// scroll bar. Items come from a collection held by the control's action, so
// every gallery of one command shows the same items. Highlighting an item
// runs a live preview through notifications to the owner; clicking one
// executes the control with it.
#pragma once

#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/scroll/ScrollBase.h"

#include <vector>

namespace VNT {

class CSTKControlGallery;
class CSTKGalleryItemCollection;

// Gallery notification codes (sent with the control notification).
constexpr win::UINT STKN_GALLERY_PREVIEWSTART = 4112;
constexpr win::UINT STKN_GALLERY_PREVIEWCANCEL = 4113;
constexpr win::UINT STKN_GALLERY_PREVIEWAPPLY = 4114;
constexpr win::UINT STKN_GALLERY_PREVIEWCHANGE = 4115;
constexpr win::UINT STKN_GALLERY_BEGINDRAG = 4116;
constexpr win::UINT STKN_GALLERY_SELCHANGE = 4117;

// The hover delay of a highlighted gallery item (the bar's hover timer,
// restarted at this period).
constexpr win::UINT kGalleryHoverDelay = 200;
// The height of a label row and the gap below it.
constexpr int kGalleryLabelHeight = 19;
constexpr int kGalleryLabelGap = 1;
// The largest item side a collection accepts.
constexpr int kGalleryMaxItemSide = 4096;

class CSTKGalleryItem : public win::CCmdTarget {
public:
    // The item's own size, else the collection's item size; width 0 fills
    // the row.
    virtual win::SIZE GetSize() const;
    // Draws the item: a label through the gallery painter, other items as
    // a framed cell with their caption.
    virtual void Draw(win::CDC* dc, CSTKControlGallery* gallery, const win::RECT& rect, win::BOOL enabled,
                      win::BOOL selected, win::BOOL pressed, win::BOOL checked);

    int GetID() const { return m_nId; }
    int GetIndex() const { return m_nIndex; }
    win::BOOL IsLabel() const { return m_bLabel; }
    const win::CString& GetCaption() const { return m_strCaption; }
    void SetCaption(const win::CString& caption) { m_strCaption = caption; }
    // The tooltip id: the item id when the own one is negative.
    int GetTooltipId() const { return m_nTooltipId < 0 ? m_nId : m_nTooltipId; }
    void SetTooltipId(int id) { m_nTooltipId = id; }
    const win::CString& GetTooltip() const { return m_strTooltip; }
    void SetTooltip(const win::CString& text) { m_strTooltip = text; }
    const win::CString& GetDescription() const { return m_strDescription; }
    void SetDescription(const win::CString& text) { m_strDescription = text; }
    // An own size (0 x 0 takes the collection's); FALSE for a bad size.
    win::BOOL SetSize(win::SIZE size);
    win::COLORREF GetColor() const { return m_clrItem; }
    void SetColor(win::COLORREF color) { m_clrItem = color; }

private:
    friend class CSTKGalleryItemCollection;
    int m_nId = 0;
    int m_nIndex = -1;
    int m_nTooltipId = -1;
    win::CString m_strCaption;
    win::CString m_strTooltip;
    win::CString m_strDescription;
    win::BOOL m_bLabel = win::FALSE;
    win::SIZE m_szItem{0, 0};
    win::COLORREF m_clrItem = static_cast<win::COLORREF>(-1);
    CSTKGalleryItemCollection* m_pItems = nullptr;
};

class CSTKGalleryItemCollection : public win::CCmdTarget {
public:
    CSTKGalleryItemCollection();
    ~CSTKGalleryItemCollection() override;
    CSTKGalleryItemCollection(const CSTKGalleryItemCollection&) = delete;
    CSTKGalleryItemCollection& operator=(const CSTKGalleryItemCollection&) = delete;

    // Draws the item itself and answers TRUE, or FALSE to let the item
    // draw.
    virtual win::BOOL DrawItem(win::CDC* dc, CSTKControlGallery* gallery, CSTKGalleryItem* item, const win::RECT& rect,
                               win::BOOL enabled, win::BOOL selected, win::BOOL pressed, win::BOOL checked);

    CSTKGalleryItem* AddItem(int id, const win::CString& caption);
    CSTKGalleryItem* AddLabel(const win::CString& caption);
    void RemoveAll();
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Null outside 0..count-1.
    CSTKGalleryItem* GetAt(int index) const;

    win::SIZE GetItemSize() const { return m_szItem; }
    // Refuses a height of 0, a negative side or one over 4,096 pixels
    // (FALSE, the size unchanged). A width of 0 fills the row.
    win::BOOL SetItemSize(win::SIZE size);
    static win::BOOL IsValidItemSize(win::SIZE size);
    // Counts changes of the items and their sizes: a gallery lays itself
    // out again before it uses items the collection has changed.
    unsigned GetChangeCount() const { return m_nChanges; }
    void NotifyChanged() { ++m_nChanges; }
    // Changes of the highlight redraw only the two items affected.
    win::BOOL m_bClipItems = win::TRUE;
    // The target handed to extended tooltips.
    win::CCmdTarget* m_pToolTipContext = nullptr;

private:
    CSTKGalleryItem* add(int id, const win::CString& caption, win::BOOL label);
    std::vector<CSTKGalleryItem*> m_items;
    win::SIZE m_szItem{20, 20};
    unsigned m_nChanges = 0;
};

class CSTKControlGallery : public CSTKControlPopup, public CSTKScrollBase {
    DECLARE_DYNCREATE(CSTKControlGallery)
public:
    struct GALLERYITEM_POSITION {
        win::RECT rcItem{0, 0, 0, 0};
        CSTKGalleryItem* pItem = nullptr;
        win::BOOL bBeginRow = win::FALSE;
    };

    CSTKControlGallery();
    ~CSTKControlGallery() override;

    // The items: the collection of the action (null without one).
    CSTKGalleryItemCollection* GetItems() const;
    // Puts the collection on the control's action (making one for the id
    // when the control has none), so galleries of one command share it.
    void SetItems(CSTKGalleryItemCollection* items);
    int GetItemCount() const;
    CSTKGalleryItem* GetItem(int index) const;

    int GetSelectedItem() const { return m_nSelected; }
    // Highlights by keyboard or program (-1: none).
    void SetSelectedItem(int index);
    void HideSelection();
    win::BOOL IsItemSelected() const { return !m_bHideSelection && m_nSelected != -1; }
    int GetCheckedItem() const { return m_nChecked; }
    void SetCheckedItem(int id);

    void EnsureVisible(int index);
    void ScrollTo(int pos);
    int ScrollToItem(int index);
    void AnimatedScrollTo(int pos);
    int GetScrollPos() const { return m_nScrollPos; }
    int GetContentHeight() const { return m_nTotalHeight; }

    // The item under the point (client coordinates of the parent bar),
    // -1 for none or a label; its visible rectangle into rect.
    int HitTestItem(win::POINT point, win::RECT* rect = nullptr) const;
    win::RECT GetItemDrawRect(int index) const;
    // From start + 1, wrapping once: the caption equal to the text (exact)
    // or beginning with it, both ignoring case.
    int FindItem(int start, const win::CString& text, win::BOOL exact) const;
    win::CString GetItemCaption(int index) const;

    int FindNextSelectable(int index, int step) const;
    int GetNextInRow(int index, int step) const;
    int GetNextInColumn(int index, int step) const;
    int GetNextPage(int index, int step) const;

    void RepositionItems();
    win::RECT GetItemsRect() const;
    virtual win::RECT GetBorders() const;
    virtual void OnSelectedItemChanged();
    virtual void UpdateScrollBar();
    const std::vector<GALLERYITEM_POSITION>& GetPositions() const {
        syncLayout();
        return m_arrRects;
    }

    win::BOOL IsShowAsButton() const;
    win::BOOL IsSeparatorBelow() const;
    win::BOOL IsScrollButtonEnabled(int part) const;
    // The gallery has a popup of its own: in-place buttons, not a bar.
    win::BOOL HasPopupBar() const { return GetCommandBar() != nullptr; }
    win::BOOL IsPressed() const { return m_bPressed; }
    win::BOOL IsPreviewActive() const { return m_bPreview; }
    int GetHotScrollPart() const { return m_geometry.hitCode; }

    win::BOOL GetShowLabels() const { return m_bShowLabels; }
    void ShowLabels(win::BOOL show);
    win::BOOL GetShowScrollBar() const { return m_bShowScrollBar; }
    void ShowScrollBar(win::BOOL show);
    win::BOOL GetShowBorders() const { return m_bShowBorders; }
    void ShowBorders(win::BOOL show);
    const win::RECT& GetMargin() const { return m_rcMargin; }
    void SetMargin(const win::RECT& margin);
    int GetResizable() const { return m_nResizable; }
    void SetResizable(int resizable) { m_nResizable = resizable; }

    // How a popup holding the gallery may be resized: 0 not, bit 0x1 the
    // width, bit 0x2 the height; never below the minimum size.
    int GetResizeMode() const { return m_nResizeMode; }
    void SetResizeMode(int mode) { m_nResizeMode = mode; }
    int GetMinWidth() const { return m_nMinWidth; }
    int GetMinHeight() const { return m_nMinHeight; }
    void SetMinSize(int width, int height) {
        m_nMinWidth = width;
        m_nMinHeight = height;
    }

    // Control overrides.
    win::BOOL IsFocused() const override;
    void SetRect(const win::RECT& rect) override;
    void OnExecute() override;
    win::SIZE GetSize(win::CDC* dc) override;
    void Draw(win::CDC* dc) override;
    int OnHookKeyDown(win::UINT key, win::LPARAM keyData) override;
    win::BOOL OnHookMouseWheel(int delta) override;
    void Copy(const CSTKControl* source, win::BOOL recursive = win::FALSE) override;
    win::BOOL OnSetPopup(win::BOOL popup) override;
    void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0}) override;
    win::BOOL OnLButtonUp(win::POINT point) override;
    void OnMouseMove(win::POINT point) override;
    void OnMouseHover() override;
    win::BOOL OnSetSelected(int selected) override;
    // The item under the point as a tool (its tooltip id, text and
    // description); 0 over no item, -1 without items or shown as a button.
    win::INT_PTR OnToolHitTest(win::POINT point, void* toolInfo) const override;
    int GetCustomizeMinWidth() const override;
    int GetCustomizeMinHeight() const;
    win::BOOL IsCustomizeResizeAllowed() const;
    // The gallery's popup opens over the gallery: an empty rectangle at
    // its top left corner, one pixel to the left.
    void AdjustExcludeRect(win::RECT& rect, win::BOOL vertical) override;
    // Binds through the control base and lays out.
    void SetGalleryAction(CSTKControlAction* action);

    // Accessibility: the gallery is a list whose children (ids index + 1)
    // are its items; requests for the gallery itself go to the control.
    win::HRESULT get_accChildCount(long* count) override;
    win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object) override;
    // The caption without ampersands, else the tooltip text.
    win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;
    win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) override;
    win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) override;
    win::HRESULT get_accDefaultAction(win::VARIANT child, win::BSTR* action) override;
    // Selecting an item or running its action highlights it.
    win::HRESULT accSelect(long flags, win::VARIANT child) override;
    win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) override;
    // A point over an item answers the item, else the control's answer.
    win::HRESULT accHitTest(long x, long y, win::VARIANT* child) override;
    win::HRESULT accDoDefaultAction(win::VARIANT child) override;

    // Scroll base overrides.
    bool IsScrollBarEnabled() const override;
    void* GetScrollBarParent() const override;
    void AnimateScroll() override { OnScrollTimer(); }
    void GetScrollBarRect(win::RECT* rect) override;
    void GetScrollInfo(STKScrollInfo* info) override;
    void DoScroll(int command, int position) override;
    void RedrawScrollBar() override;
    void CalcScrollBarInfo(const win::RECT& rect, Geometry* geometry, const STKScrollInfo& info) override;
    CSTKControlGalleryPaintManager* GetScrollBarPaintManager() const override;

    // One step of a smooth scroll.
    void OnScrollTimer();
    // Follows the mouse (client point of the bar; (-1, -1) left the bar).
    void TrackItem(win::POINT point);

private:
    void redrawItem(int index, win::BOOL animate);
    void drawItems(win::CDC* dc);
    void pressItem(win::POINT point);
    void startPreview();
    void endPreview(win::BOOL cancel);
    int scrollWidth() const;
    int visibleHeight() const;
    int clampScroll(int pos) const;
    // Lays out again when the collection changed since the last layout
    // (no layout without a parent: the positions are dropped).
    void syncLayout() const;

    int m_nChecked = -1;
    int m_nSelected = -1;
    win::BOOL m_bHideSelection = win::FALSE;
    win::BOOL m_bPressed = win::FALSE;
    win::POINT m_ptPressed{0, 0};
    int m_nScrollPos = 0;
    int m_nScrollPosTarget = 0;
    double m_dAnimationStep = 0.0;
    win::BOOL m_bKeyboardSelected = win::FALSE;
    int m_nTotalHeight = 0;
    win::BOOL m_bShowLabels = win::TRUE;
    win::BOOL m_bShowScrollBar = win::TRUE;
    win::BOOL m_bShowBorders = win::FALSE;
    win::RECT m_rcMargin{0, 0, 0, 0};
    win::BOOL m_bPreview = win::FALSE;
    int m_nResizable = 0;
    std::vector<GALLERYITEM_POSITION> m_arrRects;
    const CSTKGalleryItemCollection* m_pLaidOutItems = nullptr;
    unsigned m_nLaidOutChanges = 0;
    int m_nResizeMode = 0;
    int m_nMinWidth = 0;
    int m_nMinHeight = 0;
};

}  // namespace VNT

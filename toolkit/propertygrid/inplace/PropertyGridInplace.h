// The in-place editors of a property grid: one edit laid over the value,
// the item's buttons (drawn by the view, not windows) at the value's right
// end, and one drop-down list of the item's constraints. The grid owns one
// edit and one list and hands them from item to item.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/controls/CListBox.h"
#include "platform/mfc/strings/CString.h"
#include "toolkit/controls/maskedit/MaskEdit.h"

#include <vector>

namespace win {
class CDC;
}

namespace VNT {

class CSTKPropertyGridItem;
class CSTKPropertyGridView;
class CSTKImageManagerIcon;

class CSTKPropertyGridInplaceButton : public win::CCmdTarget {
public:
    explicit CSTKPropertyGridInplaceButton(int id);
    // The button's image from the grid's image manager, null for none.
    virtual CSTKImageManagerIcon* GetImage() const;
    virtual void Draw(win::CDC* dc, win::RECT rect);
    // The press loop: TRUE (and the item told) when released over it.
    virtual win::BOOL OnLButtonDown(win::UINT flags, win::POINT point);
    virtual void OnKeyDown(win::UINT key);

    win::BOOL IsFocused() const;
    win::BOOL IsHot() const;
    win::BOOL IsPressed() const { return m_bPressed; }
    int GetID() const { return m_nID; }
    int GetIndex() const { return m_nIndex; }
    int GetWidth() const { return m_nWidth; }
    void SetWidth(int width) { m_nWidth = width; }
    const win::RECT& GetRect() const { return m_rcButton; }
    CSTKPropertyGridItem* GetItem() const { return m_pItem; }
    win::BOOL GetEnabled() const { return m_bEnabled; }
    void SetEnabled(win::BOOL enabled) { m_bEnabled = enabled; }
    const win::CString& GetCaption() const { return m_strCaption; }
    void SetCaption(const char* caption) { m_strCaption = caption; }
    const win::CString& GetTooltip() const { return m_strTooltip; }
    void SetTooltip(const char* tip) { m_strTooltip = tip; }
    void SetImage(int index) { m_nImage = index; }

protected:
    win::BOOL m_bPressed = win::FALSE;
    int m_nIndex = -1;
    CSTKPropertyGridView* m_pGrid = nullptr;
    CSTKPropertyGridItem* m_pItem = nullptr;
    int m_nID;
    win::RECT m_rcButton{};
    int m_nWidth;
    win::CString m_strCaption;
    int m_nImage = -1;
    win::BOOL m_bEnabled = win::TRUE;
    win::CString m_strTooltip;

    friend class CSTKPropertyGridInplaceButtons;
};

class CSTKPropertyGridInplaceButtons : public win::CCmdTarget {
public:
    explicit CSTKPropertyGridInplaceButtons(CSTKPropertyGridItem* item) : m_pItem(item) {}
    ~CSTKPropertyGridInplaceButtons() override;
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    CSTKPropertyGridInplaceButton* GetAt(int index) const;
    CSTKPropertyGridInplaceButton* Find(int id) const;
    CSTKPropertyGridInplaceButton* HitTest(win::POINT point) const;
    CSTKPropertyGridInplaceButton* Add(CSTKPropertyGridInplaceButton* button);
    void RemoveAt(int index);
    void Remove(CSTKPropertyGridInplaceButton* button);
    void RemoveById(int id);
    void AddComboButton();
    void AddExpandButton();
    void RemoveAll();

private:
    void renumber();
    std::vector<CSTKPropertyGridInplaceButton*> m_buttons;
    CSTKPropertyGridItem* m_pItem;
};

class CSTKPropertyGridInplaceEdit : public CSTMaskEdit {
public:
    CSTKPropertyGridInplaceEdit() = default;
    virtual void SetValue(const char* value) { m_strValue = value; }
    virtual void HideWindow();
    virtual void Create(CSTKPropertyGridItem* item, win::RECT rect);
    virtual void Clear();
    // Replaces the text by a neighbouring constraint; TRUE when it did.
    virtual win::BOOL SelectConstraint(int step, win::BOOL cyclic);

    CSTKPropertyGridItem* GetItem() const { return m_pItem; }
    win::BOOL IsCancelled() const { return m_bCancel; }
    win::BOOL HasBegun() const { return m_bEditMode; }
    const win::CString& GetInitialText() const { return m_strValue; }
    win::CString GetEditText() const;
    // Shows a text set from the item's value: no edit-changed notice.
    void SetTextQuietly(const char* text);
    // Forgets the item (the edit's end is being handled).
    void DetachItem() { m_pItem = nullptr; }

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

private:
    void onChange();
    void selectAll();
    win::HBRUSH colorBrush();

    win::CString m_strValue;
    win::HBRUSH m_hBrush = nullptr;
    win::COLORREF m_clrBrush = 0;
    CSTKPropertyGridView* m_pGrid = nullptr;
    CSTKPropertyGridItem* m_pItem = nullptr;
    win::BOOL m_bRecreate = win::FALSE;
    win::BOOL m_bCreated = win::FALSE;
    win::BOOL m_bEditMode = win::FALSE;
    win::BOOL m_bCancel = win::FALSE;
    win::BOOL m_bCheckAutoComplete = win::FALSE;
    win::BOOL m_bCompleting = win::FALSE;
};

class CSTKPropertyGridInplaceList : public win::CListBox {
public:
    CSTKPropertyGridInplaceList() = default;
    ~CSTKPropertyGridInplaceList() override;
    virtual void Create(CSTKPropertyGridItem* item, win::RECT rect);
    virtual void DestroyItem();
    virtual void Cancel();
    virtual void Apply();

    CSTKPropertyGridItem* GetItem() const { return m_pItem; }
    void DrawItem(win::DRAWITEMSTRUCT* item) override;
    void MeasureItem(win::MEASUREITEMSTRUCT* item) override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    CSTKPropertyGridItem* m_pItem = nullptr;
    CSTKPropertyGridView* m_pView = nullptr;
    win::BOOL m_bPressed = win::FALSE;
};

}  // namespace VNT

// One property of a property grid: a caption with a help sentence, a value
// held as text with its default, allowed values (constraints), children,
// in-place buttons and per-item metrics. The view routes input to the
// selected item's virtual operations; the item shows and validates the
// grid's shared in-place editors and reports to the grid's owner.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/window/Windows.h"
#include "toolkit/common/color/PaintManagerColor.h"
#include "toolkit/common/system/Accessible.h"
#include "toolkit/propertygrid/item/PropertyGridNotify.h"

#include <vector>

namespace win {
// The signatures below use these two types by reference or pointer, so a declaration is enough
// here; code that draws or measures needs the full definitions.
class CDC;
struct MEASUREITEMSTRUCT;
}  // namespace win

namespace VNT {

// Declared ahead because the constraint and collection classes below point to the item before its
// own class is defined.
class CSTKPropertyGridItem;
class CSTKPropertyGridView;
class CSTKPropertyGridPaintManager;
class CSTKPropertyGridInplaceEdit;
class CSTKPropertyGridInplaceList;
class CSTKPropertyGridInplaceButton;
class CSTKPropertyGridInplaceButtons;

// Fonts, colours, image and text format of a caption or value (or, owned
// by the paint manager, of the whole grid).
class CSTKPropertyGridItemMetrics : public win::CCmdTarget {
public:
    // The owner is stored as a plain pointer without a null check or a reference, so it must
    // outlive the metrics or at least their last use of it.
    explicit CSTKPropertyGridItemMetrics(CSTKPropertyGridPaintManager* owner) : m_pOwner(owner) {}
    ~CSTKPropertyGridItemMetrics() override;
    // Unsets the custom value of all eight colours.
    virtual void ResetColors();
    // Replaces the font (deleting the old one); null leaves none.
    void SetFont(win::HFONT font);
    void SetBoldFont(win::HFONT font);

    // SetFont deletes the handle it replaces, so a font passed to it belongs to this object from
    // then on and must not be shared with another metrics object.
    win::HFONT m_hFont = nullptr;
    win::HFONT m_hBoldFont = nullptr;
    int m_nImage = -1;
    CSTKPaintManagerColor m_clrHelpBack;
    CSTKPaintManagerColor m_clrHelpFore;
    CSTKPaintManagerColor m_clrLine;
    CSTKPaintManagerColor m_clrFore;
    CSTKPaintManagerColor m_clrCategoryFore;
    CSTKPaintManagerColor m_clrBack;
    CSTKPaintManagerColor m_clrReadOnlyFore;
    CSTKPaintManagerColor m_clrVerbFace;
    win::UINT m_uDrawTextFormat = 36;
    int m_nMaxLength = 0;
    CSTKPropertyGridPaintManager* m_pOwner;
};

// One allowed value. A fresh one has index -1 and no item, so code that may receive a constraint
// before it joins a collection must test both.
class CSTKPropertyGridItemConstraint : public win::CCmdTarget {
public:
    win::CString m_strConstraint;
    int m_dwData = 0;
    int m_nImage = -1;
    int m_nIndex = -1;
    CSTKPropertyGridItem* m_pItem = nullptr;
};

class CSTKPropertyGridItemConstraints : public win::CCmdTarget {
public:
    // Keeps a back pointer to the item whose values these are, and takes no reference through it
    // here.
    explicit CSTKPropertyGridItemConstraints(CSTKPropertyGridItem* item) : m_pItem(item) {}
    ~CSTKPropertyGridItemConstraints() override;
    // The image comes after the data, so a caller that wants an image must pass the data too, for
    // example AddConstraint("Red", 0, 2).
    CSTKPropertyGridItemConstraint* AddConstraint(const char* text, int data = 0, int image = -1);
    // The cast gives a signed count, so comparing it with an index of -1 works; against an
    // unsigned size, -1 would turn into a huge number.
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Raises the invalid-argument exception outside the array.
    CSTKPropertyGridItemConstraint* GetConstraintAt(int index) const;
    // The text of an index, empty outside the array.
    win::CString GetAt(int index) const;
    // A literal 0 is an exact match for the int overload, so FindConstraint(0) searches by data,
    // not by text.
    int FindConstraint(const char* text) const;
    int FindConstraint(int data) const;
    void RemoveAll();
    void Sort();
    int GetCurrent() const { return m_nCurrent; }
    // Stores the index unchecked, and -1 is the starting state. Before using GetCurrent as a
    // position, remember that GetConstraintAt raises an exception outside the array while GetAt
    // gives an empty text.
    void SetCurrent(int index) { m_nCurrent = index; }

private:
    // These are raw pointers, so erasing an element or clearing the vector does not release the
    // constraint; that has to be done explicitly.
    std::vector<CSTKPropertyGridItemConstraint*> m_items;
    int m_nCurrent = -1;
    CSTKPropertyGridItem* m_pItem;
};

// Items in order, one reference each.
class CSTKPropertyGridItems : public win::CCmdTarget {
public:
    ~CSTKPropertyGridItems() override;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    CSTKPropertyGridItem* GetAt(int index) const;
    void Sort();
    // Pre-order search by caption, case-sensitive.
    CSTKPropertyGridItem* FindItem(const char* caption) const;
    void RemoveAll();
    void InsertAt(int index, CSTKPropertyGridItem* item);
    // Appends by inserting at the position just past the end: with three items, the new one goes
    // in at index 3.
    void Add(CSTKPropertyGridItem* item) { InsertAt(GetCount(), item); }
    int IndexOf(const CSTKPropertyGridItem* item) const;
    // Gives out the live vector. Changes made through it bypass InsertAt and RemoveAll, so the
    // caller must keep the one-reference-per-entry rule itself.
    std::vector<CSTKPropertyGridItem*>& raw() { return m_items; }

private:
    std::vector<CSTKPropertyGridItem*> m_items;
};

// An extra editor window beside the value (none are made by the toolkit).
class CSTKPropertyGridInplaceControl {
public:
    // Virtual so that deleting a control through this interface runs the destructor of the real
    // class.
    virtual ~CSTKPropertyGridInplaceControl() = default;
    virtual void OnCreateOrShow(CSTKPropertyGridItem* item, const win::RECT& valueRect) = 0;
    virtual void OnHide() = 0;
    // The rectangle is passed by reference, so a control can take its own space out of it;
    // OnCreateOrShow gets a rectangle it cannot change.
    virtual void OnAdjustValueRect(win::RECT& rect) = 0;
    virtual void OnValueChanged() = 0;
    virtual win::HWND GetSafeHwnd() const = 0;
};

class CSTKPropertyGridItem : public win::CCmdTarget, public CSTKAccessible {
    // Needs a matching BEGIN_INTERFACE_MAP block in the implementation, or the class will not
    // link.
    DECLARE_INTERFACE_MAP()

public:
    // The bound string is held by address in m_pBindString, so it must live as long as the binding
    // does.
    CSTKPropertyGridItem(const char* caption, const char* value = nullptr, win::CString* bind = nullptr);
    // A bare 0 as the first argument is ambiguous, since it converts equally well to a null
    // caption and to an id; cast it to win::UINT.
    CSTKPropertyGridItem(win::UINT id, const char* value = nullptr, win::CString* bind = nullptr);
    ~CSTKPropertyGridItem() override;
    // Copying is ruled out because a member-wise copy would leave two items pointing to the same
    // child, constraint and button collections.
    CSTKPropertyGridItem(const CSTKPropertyGridItem&) = delete;
    CSTKPropertyGridItem& operator=(const CSTKPropertyGridItem&) = delete;

    // Virtual operations, in the order kinds rely on.
    virtual win::BOOL GetReadOnly() const { return m_bReadOnly; }
    virtual win::RECT GetValueRect();
    virtual void SetValue(const char* value);
    virtual void OnValueChanged(const char* value);
    virtual win::BOOL OnDrawItemValue(win::CDC& dc, win::RECT rect);
    virtual void OnDrawItemConstraint(win::CDC* dc, CSTKPropertyGridItemConstraint* constraint, win::RECT rect,
                                      win::BOOL selected);
    virtual win::SIZE OnMeasureConstraint(win::CDC* dc, CSTKPropertyGridItemConstraint* constraint);
    virtual void OnMeasureItem(win::MEASUREITEMSTRUCT* measure);
    // Compares text, case included: with the default "true", the value "True" counts as changed,
    // and so does "1.0" against "1".
    virtual win::BOOL IsValueChanged() const { return m_strValue.Compare(m_strDefaultValue) != 0; }
    // Goes through the virtual OnValueChanged, so a kind that overrides it handles a reset like
    // any other change. The temporary copy keeps the text alive for the whole call, even if the
    // default is replaced meanwhile.
    virtual void ResetValue() { OnValueChanged(win::CString(m_strDefaultValue)); }
    virtual win::CString GetViewValue();
    virtual CSTKPropertyGridInplaceEdit& GetInplaceEdit();
    virtual void SetFocusToInplaceControl();
    virtual win::BOOL IsInplaceButtonsVisible() const;
    virtual win::BOOL OnRequestEdit();
    // The text comes as a non-const reference, so an override can correct it in place.
    virtual win::BOOL OnAfterEdit(win::CString& value);
    virtual void OnCancelEdit();
    virtual void OnValidateEdit();
    virtual win::DWORD GetEditStyle() const;
    // Records the flag and does nothing else. It is separate from m_bHidden, which SetHidden deals
    // with.
    virtual void SetVisible(win::BOOL visible) { m_bVisible = visible; }
    virtual void OnIndexChanged() {}
    virtual void OnSelect();
    virtual void OnDeselect();
    virtual win::BOOL OnChar(win::UINT ch);
    virtual void OnLButtonDblClk(win::UINT flags, win::POINT point);
    virtual void OnRButtonDown(win::UINT, win::POINT) {}
    virtual win::BOOL OnLButtonDown(win::UINT flags, win::POINT point);
    virtual void OnLButtonUp(win::UINT, win::POINT) {}
    // The base handles no key and reports so with FALSE; an override returns TRUE for a key it has
    // used.
    virtual win::BOOL OnKeyDown(win::UINT) { return win::FALSE; }
    virtual void OnAddChildItem();
    virtual void OnInplaceButtonDown(CSTKPropertyGridInplaceButton* button);
    virtual CSTKPropertyGridInplaceList& GetInplaceList();
    virtual void SetEditText(const char* text);
    virtual void OnBeforeInsert();
    virtual void OnConstraintsChanged() {}

    // Flags and texts.
    win::UINT GetFlags() const { return m_nFlags; }
    void SetFlags(win::UINT flags);
    const win::CString& GetCaption() const { return m_strCaption; }
    void SetCaption(const char* caption);
    const win::CString& GetValue() const { return m_strValue; }
    const win::CString& GetDefaultValue() const { return m_strDefaultValue; }
    // Leaves the current value alone, so the changed state can flip: with value "5", moving the
    // default from "5" to "7" makes IsValueChanged true, and ResetValue then passes "7".
    void SetDefaultValue(const char* value) { m_strDefaultValue = value; }
    const win::CString& GetDescription() const { return m_strDescription; }
    void SetDescription(const char* text) { m_strDescription = text; }
    const win::CString& GetTooltip() const { return m_strTooltip; }
    void SetTooltip(const char* text) { m_strTooltip = text; }
    void BindToString(win::CString* bind);

    // Children.
    CSTKPropertyGridItems* GetChilds() const { return m_pChilds; }
    // Counts hidden children too; use HasVisibleChilds where rows matter. The pointer is not
    // tested, so the collection must exist for the whole life of the item.
    win::BOOL HasChilds() const { return m_pChilds->GetCount() > 0; }
    win::BOOL HasVisibleChilds() const;
    // Passes -1 in place of a position, so InsertChildItem must go on accepting -1 as a special
    // index.
    CSTKPropertyGridItem* AddChildItem(CSTKPropertyGridItem* item) { return InsertChildItem(-1, item); }
    CSTKPropertyGridItem* InsertChildItem(int index, CSTKPropertyGridItem* item);
    // The item is among this one's ancestors.
    win::BOOL IsChildOf(const CSTKPropertyGridItem* item) const;
    // Null for an item without a parent, which is where a walk up the ancestors ends.
    CSTKPropertyGridItem* GetParentItem() const { return m_pParent; }

    // Expansion, selection, rows.
    int Expand();
    int Collapse();
    win::BOOL IsExpanded() const { return m_bExpanded; }
    win::BOOL IsExpandable() const { return m_bExpandable; }
    // Changes the permission alone; an item that is already expanded keeps m_bExpanded until
    // Collapse is called.
    void SetExpandable(win::BOOL expandable) { m_bExpandable = expandable; }
    void Select();
    win::BOOL IsSelected() const;
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    win::BOOL IsVisible() const { return m_bVisible; }
    win::BOOL IsCategory() const { return m_bCategory; }
    int GetIndent() const { return m_nIndent; }
    win::RECT GetItemRect() const;
    win::BOOL PtInValueRect(win::POINT point);

    void SetReadOnly(win::BOOL readOnly);
    void SetHidden(win::BOOL hidden);
    win::BOOL IsHidden() const { return m_bHidden; }
    // Both metrics pointers start as null. Pass FALSE for create to look without making an object,
    // and be ready for null then.
    CSTKPropertyGridItemMetrics* GetMetrics(win::BOOL valueMetrics, win::BOOL create = win::TRUE);
    CSTKPropertyGridInplaceButtons* GetInplaceButtons() const { return m_pInplaceButtons; }
    std::vector<CSTKPropertyGridInplaceControl*>& GetInplaceControls() { return m_inplaceControls; }
    CSTKPropertyGridItemConstraints* GetConstraints() const { return m_pConstraints; }
    win::UINT GetID() const { return m_nID; }
    void SetID(win::UINT id) { m_nID = id; }
    CSTKPropertyGridView* GetGridView() const { return m_pGrid; }

    // Plain setters of the edit options.
    void SetConstraintEdit(win::BOOL set) { m_bConstraintEdit = set; }
    win::BOOL GetConstraintEdit() const { return m_bConstraintEdit; }
    void SetAutoComplete(win::BOOL set) { m_bAutoComplete = set; }
    win::BOOL GetAutoComplete() const { return m_bAutoComplete; }
    // Turns password display on as well as setting the character, so calling it again with another
    // character just changes what is shown.
    void SetPasswordMask(char ch = '*') {
        m_bPassword = win::TRUE;
        m_chPrompt = ch;
    }
    win::BOOL IsPassword() const { return m_bPassword; }
    char GetPasswordChar() const { return m_chPrompt; }
    // The flag, not the mask text, says whether a mask is in use: after a call with empty strings
    // UsesMask is still true.
    void SetMask(const char* mask, const char* literal) {
        m_strMask = mask;
        m_strLiteral = literal;
        m_bUseMask = true;
    }
    bool UsesMask() const { return m_bUseMask; }
    const win::CString& GetMask() const { return m_strMask; }
    const win::CString& GetLiteral() const { return m_strLiteral; }
    // Keeps the count at 1 or more, so 0 and -3 both become 1 and layout code can multiply or
    // divide by it.
    void SetMultiLinesCount(int lines) { m_nLinesCount = lines < 1 ? 1 : lines; }
    int GetMultiLinesCount() const { return m_nLinesCount; }
    // Not clamped like the line count, because the field starts at -1, which is not a usable
    // height; readers must handle a negative value.
    void SetHeight(int height) { m_nHeight = height; }
    int GetHeight() const { return m_nHeight; }
    void SetDropDownItemCount(int rows) { m_nDropDownItemCount = rows < 1 ? 1 : rows; }
    int GetDropDownItemCount() const { return m_nDropDownItemCount; }
    void SetEditStyle(win::DWORD style) { m_dwEditStyle = style; }

    // Steps the value to the next constraint (wrapping); TRUE when changed.
    win::BOOL SelectNextConstraint();
    // Used by the view and collections.
    void SetGridView(CSTKPropertyGridView* view) { m_pGrid = view; }
    void SetCategory(win::BOOL category) { m_bCategory = category; }
    void SetIndentRecursive(int indent);
    // Detaches from the view, closing any editor that serves the item.
    void OnRemoving();
    // Sends a notification through the view; 0 without one.
    win::LRESULT Notify(int code, win::LPARAM lParam);

    // What accessibility clients read of the item's row; child ids other
    // than the item itself are refused.
    win::CCmdTarget* GetAccessibleOwner() override { return this; }
    // By COM rules the returned interface carries a reference that the caller releases, so the
    // implementation must add one before handing it out.
    win::HRESULT get_accParent(win::IUnknown** parent) override;
    // The returned string must be a newly allocated BSTR, because the client frees it; the same
    // goes for the value and the description.
    win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;
    win::HRESULT get_accValue(win::VARIANT child, win::BSTR* value) override;
    win::HRESULT get_accDescription(win::VARIANT child, win::BSTR* description) override;
    win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) override;
    win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) override;
    // Accessibility clients work in screen coordinates, while a row rectangle inside a window
    // normally does not, so a conversion is needed here and in accHitTest.
    win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) override;
    win::HRESULT accHitTest(long x, long y, win::VARIANT* child) override;
    win::HRESULT accDoDefaultAction(win::VARIANT child) override;
    win::HRESULT accSelect(long flags, win::VARIANT child) override;

protected:
    win::BOOL m_bConstraintEdit = win::FALSE;
    int m_nIndex = -1;
    int m_nIndent = 0;
    win::UINT m_nID = 0;
    win::UINT m_nFlags = STK_GRID_FLAG_EDIT;
    // Read it through GetReadOnly, which is virtual, so that a kind with its own rule is
    // respected.
    win::BOOL m_bReadOnly = win::FALSE;
    win::BOOL m_bVisible = win::FALSE;
    win::BOOL m_bCategory = win::FALSE;
    win::BOOL m_bExpandable = win::TRUE;
    win::BOOL m_bExpanded = win::FALSE;
    win::CString m_strValue;
    win::CString m_strDefaultValue;
    win::CString m_strCaption;
    win::CString m_strDescription;
    win::CString m_strTooltip;
    CSTKPropertyGridItem* m_pParent = nullptr;
    CSTKPropertyGridView* m_pGrid = nullptr;
    // Has no initializer, and neither do m_pConstraints and m_pInplaceButtons, so both
    // constructors must set all three before any method uses them.
    CSTKPropertyGridItems* m_pChilds;
    CSTKPropertyGridItemConstraints* m_pConstraints;
    win::BOOL m_bAutoComplete = win::FALSE;
    CSTKPropertyGridItemMetrics* m_pValueMetrics = nullptr;
    CSTKPropertyGridItemMetrics* m_pCaptionMetrics = nullptr;
    CSTKPropertyGridInplaceButtons* m_pInplaceButtons;
    std::vector<CSTKPropertyGridInplaceControl*> m_inplaceControls;
    int m_nDropDownItemCount = 10;
    win::CString* m_pBindString = nullptr;
    win::CString m_strMask;
    win::CString m_strLiteral;
    char m_chPrompt = '*';
    bool m_bUseMask = false;
    win::BOOL m_bPassword = win::FALSE;
    win::BOOL m_bHidden = win::FALSE;
    int m_nHeight = -1;
    int m_nLinesCount = 1;
    // Also without an initializer: each constructor must give it a value before GetEditStyle or an
    // editor can depend on it.
    win::DWORD m_dwEditStyle;

    // Friends can write the fields directly and so skip the setters; they must keep limits such as
    // the minimum of 1 for lines and drop-down rows themselves.
    friend class CSTKPropertyGridView;
    friend class CSTKPropertyGridItems;
};

}  // namespace VNT

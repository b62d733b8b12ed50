// A record item: one cell of a record. It turns its value into caption text,
// compares itself with another item for sorting and grouping, and exchanges
// itself with a property exchange. The kinds (text, number, date-time,
// preview and variant) are in ReportRecordItemKinds.h.
//
// Items are reference counted (a new item holds one reference, which the
// record it is added to takes over) and come from the report data
// allocator. Fields that most items never set (colours, icon, priorities,
// captions, tooltip, edit options) live in a block made on first use, so
// that an item of a large report costs a few words.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/win/WinBase.h"
#include "toolkit/reportcontrol/records/ReportDataAllocator.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace win {
class CDC;
class CFont;
}  // namespace win

namespace VNT {

class CSTKPropExchange;
class CSTKReportColumn;
class CSTKReportControl;
class CSTKReportHyperlink;
class CSTKReportHyperlinks;
class CSTKReportRecord;
class CSTKReportRecordItem;
class CSTKReportRow;

// A choice offered by an item's edit options: a caption and a data word.
class CSTKReportRecordItemConstraint : public CSTKHeapObjectT<win::CCmdTarget> {
public:
    CSTKReportRecordItemConstraint(const win::CString& caption, std::uintptr_t data)
        : m_strConstraint(caption), m_dwData(data) {}

    win::CString m_strConstraint;
    std::uintptr_t m_dwData = 0;
};

// The constraints of one edit options block; each holds one reference.
class CSTKReportRecordItemConstraints : public CSTKHeapObjectT<win::CCmdTarget> {
public:
    ~CSTKReportRecordItemConstraints() override { RemoveAll(); }

    int GetCount() const { return static_cast<int>(m_arrConstraints.size()); }
    CSTKReportRecordItemConstraint* GetAt(int i) const;
    // Takes over the caller's reference.
    void Add(CSTKReportRecordItemConstraint* constraint);
    void RemoveAll();

private:
    std::vector<CSTKReportRecordItemConstraint*> m_arrConstraints;
};

// The editing settings of an item or of a column (its items' defaults).
class CSTKReportRecordItemEditOptions : public CSTKHeapObjectT<win::CCmdTarget> {
public:
    CSTKReportRecordItemEditOptions();
    ~CSTKReportRecordItemEditOptions() override;

    CSTKReportRecordItemConstraint* AddConstraint(const win::CString& caption, std::uintptr_t data);
    // Null when none matches.
    CSTKReportRecordItemConstraint* FindConstraint(std::uintptr_t data) const;
    CSTKReportRecordItemConstraint* FindConstraint(const char* caption) const;
    CSTKReportRecordItemConstraints* GetConstraints() const { return m_pConstraints; }

    // The in-place buttons the item wants while it is edited: a combo
    // button (opens the constraint list) and an expand button (tells the
    // owner), inside the cell's right end or right of it.
    struct InplaceButton {
        int id;
        win::BOOL inside;
    };
    void AddComboButton(win::BOOL inside = win::TRUE) { m_buttons.push_back(InplaceButton{101, inside}); }
    void AddExpandButton(win::BOOL inside = win::TRUE) { m_buttons.push_back(InplaceButton{100, inside}); }
    const std::vector<InplaceButton>& GetButtons() const { return m_buttons; }

    // FALSE: the cell shows its buttons but no edit box (the first button
    // is pressed when editing starts).
    win::BOOL m_bAllowEdit = win::TRUE;
    win::BOOL m_bConstraintEdit = win::FALSE;
    CSTKReportRecordItemConstraints* m_pConstraints;
    win::BOOL m_bSelectTextOnEdit = win::FALSE;
    win::DWORD m_dwEditStyle = 0x80;
    int m_nMaxLength = 0;

private:
    std::vector<InplaceButton> m_buttons;
};

// The arguments of item operations that concern a cell of the control.
struct STK_REPORTRECORDITEM_ARGS {
    STK_REPORTRECORDITEM_ARGS() = default;
    STK_REPORTRECORDITEM_ARGS(CSTKReportControl* control, CSTKReportRow* row, CSTKReportColumn* column);
    virtual ~STK_REPORTRECORDITEM_ARGS() = default;

    CSTKReportControl* pControl = nullptr;
    CSTKReportRow* pRow = nullptr;
    CSTKReportColumn* pColumn = nullptr;
    CSTKReportRecordItem* pItem = nullptr;
    win::RECT rcItem{};
};

// The arguments of an item's drawing: the cell, the device context and the
// column's alignment (DT_ bits, and the glyph and icon placement bits of
// 0x0FF00000).
struct STK_REPORTRECORDITEM_DRAWARGS {
    win::CDC* pDC = nullptr;
    CSTKReportControl* pControl = nullptr;
    CSTKReportRow* pRow = nullptr;
    CSTKReportColumn* pColumn = nullptr;
    CSTKReportRecordItem* pItem = nullptr;
    win::RECT rcItem{};
    int nTextAlign = 0;
};

// A click on an item: the arguments and the point (client coordinates).
struct STK_REPORTRECORDITEM_CLICKARGS : STK_REPORTRECORDITEM_ARGS {
    win::POINT ptClient{};
};

// What the row draws an item with; the item and its record fill it in.
class STK_REPORTRECORDITEM_METRICS : public win::CCmdTarget {
public:
    win::CFont* pFont = nullptr;
    win::COLORREF clrForeground = static_cast<win::COLORREF>(-1);
    win::COLORREF clrBackground = static_cast<win::COLORREF>(-1);
    win::CString strText;
    int nGroupRowIcon = -1;
    int nGroupRowIconAlignment = 0x208;
    int nColumnAlignment = 0;
    int nItemIcon = -1;
};

class CSTKReportRecordItem : public CSTKHeapObjectT<win::CCmdTarget> {
    DECLARE_DYNCREATE(CSTKReportRecordItem)
public:
    static constexpr win::COLORREF kNoColor = static_cast<win::COLORREF>(-1);

    CSTKReportRecordItem();
    ~CSTKReportRecordItem() override;

    // The caption: a non-empty fixed caption, else the kind's own text.
    virtual win::CString GetCaption(CSTKReportColumn* column);
    virtual win::CString GetGroupCaption(CSTKReportColumn* column);
    virtual int GetGroupCaptionID(CSTKReportColumn* column);
    virtual int CompareGroupCaption(CSTKReportColumn* column, CSTKReportRecordItem* item);
    // Negative, 0 or positive: this item against the other for sorting.
    virtual int Compare(CSTKReportColumn* column, CSTKReportRecordItem* item);

    virtual void SetFont(win::CFont* font);
    virtual win::CFont* GetFont();
    virtual win::CString GetTooltip();
    virtual void SetTooltip(const win::CString& text);
    virtual void SetTextColor(win::COLORREF color);
    virtual win::COLORREF GetTextColor();
    virtual void SetBold(win::BOOL bold);
    virtual win::BOOL IsBold();
    virtual void SetBackgroundColor(win::COLORREF color);
    virtual win::COLORREF GetBackgroundColor();
    virtual win::CString GetFormatString();
    virtual void SetFormatString(const win::CString& format);
    virtual win::BOOL IsEditable();
    // Stores the flag, answers the previous one.
    virtual win::BOOL SetEditable(win::BOOL editable);
    virtual void GetItemMetrics(STK_REPORTRECORDITEM_ARGS* args, STK_REPORTRECORDITEM_METRICS* metrics);
    virtual win::BOOL IsPreviewItem() { return win::FALSE; }
    virtual int GetIconIndex();
    // Answers the previous index.
    virtual int SetIconIndex(int index);
    virtual int GetSortPriority();
    virtual void SetSortPriority(int priority);
    virtual int GetGroupPriority();
    virtual void SetGroupPriority(int priority);
    virtual void SetGroupCaption(const win::CString& caption);
    virtual void SetCaption(const win::CString& caption);
    virtual void SetChecked(win::BOOL checked);
    virtual win::BOOL IsChecked();
    virtual void HasCheckbox(win::BOOL has);
    virtual win::BOOL GetHasCheckbox();
    virtual std::uintptr_t GetItemData();
    virtual void SetItemData(std::uintptr_t data);
    virtual win::BOOL IsFocusable();
    virtual void SetFocusable(win::BOOL focusable);
    virtual void DoPropExchange(CSTKPropExchange* px);
    // The text typed into the cell; the kinds store it as their value.
    virtual void OnEditChanged(STK_REPORTRECORDITEM_ARGS* args, const char* text);
    virtual win::BOOL OnEditChanging(STK_REPORTRECORDITEM_ARGS* args, win::CString& text);
    virtual void OnEditCanceled(STK_REPORTRECORDITEM_ARGS* args);
    virtual void OnConstraintChanged(STK_REPORTRECORDITEM_ARGS* args, CSTKReportRecordItemConstraint* constraint);
    virtual int GetSelectedConstraintData(STK_REPORTRECORDITEM_ARGS* args);

    // Drawing and interaction (ReportRecordItemDraw.cpp).
    // Draws the cell; answers the room it took: caption width + 4 + the tree
    // indent, glyph, check box and icon.
    virtual int Draw(STK_REPORTRECORDITEM_DRAWARGS* args);
    virtual void OnDrawCaption(STK_REPORTRECORDITEM_DRAWARGS* args, STK_REPORTRECORDITEM_METRICS* metrics);
    // Places and draws the check box, narrowing the rectangle; remembers the
    // whole rectangle as the box's click target.
    virtual void DrawCheckBox(STK_REPORTRECORDITEM_DRAWARGS* args, win::RECT& rect);
    // Narrows the cell to where the caption goes (past the check box and
    // icon).
    virtual void GetCaptionRect(STK_REPORTRECORDITEM_ARGS* args, win::RECT& rect);
    virtual void OnClick(STK_REPORTRECORDITEM_CLICKARGS* args);
    virtual void OnDblClick(STK_REPORTRECORDITEM_CLICKARGS* args);
    // TRUE when the point is over a link (the hand cursor is set).
    virtual win::BOOL OnMouseMove(win::UINT flags, win::POINT point, CSTKReportControl* control);
    // Space toggles the check box; other characters start editing.
    virtual win::BOOL OnChar(STK_REPORTRECORDITEM_ARGS* args, win::UINT ch);
    // Asks the parent (-62); FALSE when it refuses.
    virtual win::BOOL OnRequestEdit(STK_REPORTRECORDITEM_ARGS* args);
    virtual win::BOOL IsAllowEdit(STK_REPORTRECORDITEM_ARGS* args);
    // The first link whose drawn rectangle holds the point, else -1.
    virtual int HitTestHyperlink(win::POINT point);
    // The rectangle last given to DrawCheckBox.
    win::RECT GetGlyphRect() const;
    void SetGlyphRect(const win::RECT& rect);
    // Moves the rectangles last drawn (check box, links) by dy, as the
    // body's image moves when it scrolls.
    void OffsetDrawnRects(int dy);

    // The links, made on first call.
    CSTKReportHyperlinks* GetHyperlinks();
    // Takes over the caller's reference; answers the new index.
    int AddHyperlink(CSTKReportHyperlink* link);
    int GetHyperlinksCount() const;
    CSTKReportHyperlink* GetHyperlinkAt(int index) const;
    void RemoveHyperlinkAt(int index);

    // The item's own options, else the column's, else new options of its own.
    CSTKReportRecordItemEditOptions* GetEditOptions(CSTKReportColumn* column);
    CSTKReportRecord* GetRecord() const { return m_pRecord; }
    // The fixed caption ("" when none).
    const win::CString& GetFixedCaption() const;
    // The caption when it is plain text the item holds (no fixed caption,
    // no format, no sort priority), else null: sorting and filtering read
    // it without making a string.
    virtual const char* GetPlainCaption() const { return nullptr; }
    // The plain caption when the item also groups by it (no group caption,
    // no group priority), else null.
    const char* GetPlainGroupKey() const;

protected:
    // The collection's string comparison (case-sensitive or not).
    int CompareStrings(const char* a, const char* b) const;
    bool HasDefaultFormat() const { return !m_pFormat; }
    bool HasSortPriority() const;
    // The kind's default format, shared by every item of the kind.
    virtual const win::CString& DefaultFormat() const;

    // Spare bits of the flags word for the kinds (the date status).
    unsigned m_nKindBits : 2;

private:
    friend class CSTKReportRecord;

    struct Details;
    Details& details();

    unsigned m_bBoldText : 1;
    unsigned m_bEditable : 1;
    unsigned m_bFocusable : 1;
    unsigned m_bChecked : 1;
    unsigned m_bHasCheckbox : 1;

    CSTKReportRecord* m_pRecord = nullptr;
    // Null: the kind's default format.
    std::unique_ptr<win::CString> m_pFormat;
    std::unique_ptr<Details> m_pDetails;
};

// a - b held within ±INT_MAX (priorities come from stored data, and a
// decreasing sort negates the difference).
int STKPriorityDifference(int a, int b);

// Text of a value kept in one word: null when empty.
class CSTKReportItemText {
public:
    CSTKReportItemText() = default;
    explicit CSTKReportItemText(const char* text) { assign(text); }
    CSTKReportItemText(const CSTKReportItemText&) = delete;
    CSTKReportItemText& operator=(const CSTKReportItemText&) = delete;
    ~CSTKReportItemText();

    void assign(const char* text);
    const char* c_str() const { return m_pText ? m_pText : ""; }

private:
    char* m_pText = nullptr;
};

}  // namespace VNT

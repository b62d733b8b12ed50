/*
 * Implements the base behaviour of a cell: captions, comparison for sorting and grouping,
 * settings, links, edit options and the exchange with stored data. Rarely set fields sit behind
 * details(): their setters go through it and can make the block, while the getters of single
 * values test the pointer and answer a default, so reading them allocates nothing. In memory and
 * in the exchange, -1 stands for an unset colour, icon or priority. String comparison goes from
 * the item through its record to the record's collection, which decides how text compares.
 */
#include "toolkit/reportcontrol/records/ReportRecordItem.h"

#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/records/ReportHyperlink.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemDetails.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"

#include <cstdlib>
#include <cstring>

namespace VNT {

using win::CCmdTarget;

using win::BOOL;
using win::CString;
using win::FALSE;
using win::TRUE;

CSTKReportRecordItemConstraint* CSTKReportRecordItemConstraints::GetAt(int i) const {
    return i >= 0 && i < GetCount() ? m_arrConstraints[static_cast<std::size_t>(i)] : nullptr;
}

// Null is dropped here, which lets RemoveAll and FindConstraint use the entries without testing
// them.
void CSTKReportRecordItemConstraints::Add(CSTKReportRecordItemConstraint* constraint) {
    if (constraint)
        m_arrConstraints.push_back(constraint);
}

void CSTKReportRecordItemConstraints::RemoveAll() {
    for (CSTKReportRecordItemConstraint* c : m_arrConstraints)
        c->InternalRelease();
    m_arrConstraints.clear();
}

CSTKReportRecordItemEditOptions::CSTKReportRecordItemEditOptions()
    : m_pConstraints(new CSTKReportRecordItemConstraints) {}

CSTKReportRecordItemEditOptions::~CSTKReportRecordItemEditOptions() { m_pConstraints->InternalRelease(); }

// The new constraint's first reference goes to the collection. The pointer returned is borrowed
// and stays good until the collection releases it, unless the caller adds a reference.
CSTKReportRecordItemConstraint* CSTKReportRecordItemEditOptions::AddConstraint(const CString& caption,
                                                                               std::uintptr_t data) {
    auto* constraint = new CSTKReportRecordItemConstraint(caption, data);
    m_pConstraints->Add(constraint);
    return constraint;
}

// Searches in the order of adding, so among constraints with equal data the earliest one is found.
CSTKReportRecordItemConstraint* CSTKReportRecordItemEditOptions::FindConstraint(std::uintptr_t data) const {
    for (int i = 0; i < m_pConstraints->GetCount(); ++i)
        if (m_pConstraints->GetAt(i)->m_dwData == data)
            return m_pConstraints->GetAt(i);
    return nullptr;
}

CSTKReportRecordItemConstraint* CSTKReportRecordItemEditOptions::FindConstraint(const char* caption) const {
    for (int i = 0; i < m_pConstraints->GetCount(); ++i)
        if (m_pConstraints->GetAt(i)->m_strConstraint.Compare(caption) == 0)
            return m_pConstraints->GetAt(i);
    return nullptr;
}

STK_REPORTRECORDITEM_ARGS::STK_REPORTRECORDITEM_ARGS(CSTKReportControl* control, CSTKReportRow* row,
                                                     CSTKReportColumn* column)
    : pControl(control), pRow(row), pColumn(column) {
    // The item stays null when the row is null or has no record, and also when the record has no
    // item at the column's index, so users of the arguments must test it.
    if (row && row->GetRecord())
        pItem = row->GetRecord()->GetItem(column);
}

namespace {

// The allocator wants the block's size back, and it is worked out from the text: "abc" gives 3 + 1
// = 4 bytes. The text must therefore keep its length for as long as the block lives.
void freeText(char* text) {
    if (text)
        CSTKReportDataAllocator::FreeBlock(text, std::strlen(text) + 1);
}

}  // namespace

CSTKReportItemText::~CSTKReportItemText() { freeText(m_pText); }

// The copy is made before the old text is freed, so the argument may point into the text held now.
// Null and "" both end as a null pointer, which c_str() turns back into "".
void CSTKReportItemText::assign(const char* text) {
    char* made = nullptr;
    if (text && *text) {
        const std::size_t n = std::strlen(text) + 1;
        made = static_cast<char*>(CSTKReportDataAllocator::AllocateBlock(n));
        std::memcpy(made, text, n);
    }
    freeText(m_pText);
    m_pText = made;
}

int STKPriorityDifference(int a, int b) {
    // The subtraction is done in 64 bits because it can leave the range of int: 2147483647 - (-1)
    // is 2147483648 and is held to 2147483647. The lower bound is -2147483647, one above the
    // smallest int, since that smallest value has no positive counterpart when negated.
    const long long d = static_cast<long long>(a) - b;
    return d > 2147483647LL ? 2147483647 : d < -2147483647LL ? -2147483647 : static_cast<int>(d);
}

IMPLEMENT_DYNCREATE(CSTKReportRecordItem, CCmdTarget)

CSTKReportRecordItem::CSTKReportRecordItem()
    : m_nKindBits(0), m_bBoldText(0), m_bEditable(1), m_bFocusable(1), m_bChecked(0), m_bHasCheckbox(0) {}

// Defaulted here, where Details is a complete type. In the header it is just declared, and
// unique_ptr could not delete it there.
CSTKReportRecordItem::~CSTKReportRecordItem() = default;

CSTKReportRecordItem::Details& CSTKReportRecordItem::details() {
    if (!m_pDetails)
        m_pDetails = std::make_unique<Details>();
    return *m_pDetails;
}

// Virtual, so a kind can have another default. A null m_pFormat stands for whatever this answers,
// and loading uses it as the default of the stored format.
const CString& CSTKReportRecordItem::DefaultFormat() const {
    static const CString format("%s");
    return format;
}

const CString& CSTKReportRecordItem::GetFixedCaption() const {
    // The result is a reference, so an item without details needs a lasting empty string to refer
    // to.
    static const CString none;
    return m_pDetails ? m_pDetails->strCaption : none;
}

int CSTKReportRecordItem::CompareStrings(const char* a, const char* b) const {
    CSTKReportRecords* records = m_pRecord ? m_pRecord->GetRecords() : nullptr;
    if (records)
        return records->Compare(a, b);
    // An item outside a record, or in a record outside a collection, has no collection to ask and
    // compares case-sensitively.
    return std::strcmp(a, b);
}

CString CSTKReportRecordItem::GetCaption(CSTKReportColumn*) { return GetFixedCaption(); }

// Tries the item's own group caption, then a string resource, then builds a text from the column
// and the item: column "Size" and caption "10" give "Size: 10". Without a column the text starts
// with the colon.
CString CSTKReportRecordItem::GetGroupCaption(CSTKReportColumn* column) {
    if (m_pDetails && !m_pDetails->strGroupCaption.IsEmpty())
        return m_pDetails->strGroupCaption;
    // In the base class this number is the group priority, so a priority of 5 also asks for string
    // resource 5. If no such string loads, the built text is used.
    const int id = GetGroupCaptionID(column);
    if (id > 0) {
        CString text;
        if (text.LoadString(static_cast<win::UINT>(id)))
            return text;
    }
    CString caption = column ? column->GetCaption() : CString();
    caption += ": ";
    caption += GetCaption(column);
    return caption;
}

int CSTKReportRecordItem::GetGroupCaptionID(CSTKReportColumn*) { return GetGroupPriority(); }

// Goes through the possible group keys from strongest to weakest: priority, group caption, caption
// ID, and finally the sort comparison. This item's settings pick the key, and a missing item
// counts as equal.
int CSTKReportRecordItem::CompareGroupCaption(CSTKReportColumn* column, CSTKReportRecordItem* item) {
    if (!item)
        return 0;
    if (GetGroupPriority() != -1)
        return STKPriorityDifference(GetGroupPriority(), item->GetGroupPriority());
    if (m_pDetails && !m_pDetails->strGroupCaption.IsEmpty())
        return CompareStrings(m_pDetails->strGroupCaption,
                              item->m_pDetails ? item->m_pDetails->strGroupCaption.GetString() : "");
    // The base GetGroupCaptionID answers the group priority, which is -1 at this point, so this
    // step matters to kinds that override it.
    if (GetGroupCaptionID(column) > 0)
        return STKPriorityDifference(GetGroupCaptionID(column), item->GetGroupCaptionID(column));
    return Compare(column, item);
}

int CSTKReportRecordItem::Compare(CSTKReportColumn* column, CSTKReportRecordItem* item) {
    if (!item)
        return 0;
    // One item with a priority is enough to leave the captions out of it. The other then counts as
    // -1: priority 2 against none gives 2 - (-1) = 3, so the item without a priority comes first
    // in an increasing sort.
    if (GetSortPriority() != -1 || item->GetSortPriority() != -1)
        return STKPriorityDifference(GetSortPriority(), item->GetSortPriority());
    return CompareStrings(GetCaption(column), item->GetCaption(column));
}

void CSTKReportRecordItem::SetFont(win::CFont* font) { details().pFontCaption = font; }
win::CFont* CSTKReportRecordItem::GetFont() { return m_pDetails ? m_pDetails->pFontCaption : nullptr; }
CString CSTKReportRecordItem::GetTooltip() { return m_pDetails ? m_pDetails->strTooltip : CString(); }
void CSTKReportRecordItem::SetTooltip(const CString& text) { details().strTooltip = text; }
void CSTKReportRecordItem::SetTextColor(win::COLORREF color) { details().clrText = color; }
win::COLORREF CSTKReportRecordItem::GetTextColor() { return m_pDetails ? m_pDetails->clrText : kNoColor; }
void CSTKReportRecordItem::SetBold(BOOL bold) { m_bBoldText = bold ? 1 : 0; }
BOOL CSTKReportRecordItem::IsBold() { return m_bBoldText; }
void CSTKReportRecordItem::SetBackgroundColor(win::COLORREF color) { details().clrBackground = color; }
win::COLORREF CSTKReportRecordItem::GetBackgroundColor() { return m_pDetails ? m_pDetails->clrBackground : kNoColor; }
CString CSTKReportRecordItem::GetFormatString() { return m_pFormat ? *m_pFormat : DefaultFormat(); }

// The default is kept as null, which saves the string and lets HasDefaultFormat answer from the
// pointer alone. The test uses the kind's own default, so a text that is dropped for one kind may
// be kept for another.
void CSTKReportRecordItem::SetFormatString(const CString& format) {
    if (format.Compare(DefaultFormat()) == 0)
        m_pFormat.reset();
    else
        m_pFormat = std::make_unique<CString>(format);
}

// The record can lock out its items, and an item not yet in a record is not editable. SetEditable
// and the exchange deal with the item's own flag instead of this combined answer.
BOOL CSTKReportRecordItem::IsEditable() { return m_pRecord && m_pRecord->IsEditable() && m_bEditable && m_bFocusable; }

BOOL CSTKReportRecordItem::SetEditable(BOOL editable) {
    const BOOL previous = m_bEditable;
    m_bEditable = editable ? 1 : 0;
    return previous;
}

// Writes just the fields the item has set, so whatever the metrics held before stays in force for
// the others.
void CSTKReportRecordItem::GetItemMetrics(STK_REPORTRECORDITEM_ARGS*, STK_REPORTRECORDITEM_METRICS* metrics) {
    if (!metrics || !m_pDetails)
        return;
    if (m_pDetails->clrBackground != kNoColor)
        metrics->clrBackground = m_pDetails->clrBackground;
    if (m_pDetails->clrText != kNoColor)
        metrics->clrForeground = m_pDetails->clrText;
    if (m_pDetails->pFontCaption)
        metrics->pFont = m_pDetails->pFontCaption;
}

int CSTKReportRecordItem::GetIconIndex() { return m_pDetails ? m_pDetails->nIconIndex : -1; }

int CSTKReportRecordItem::SetIconIndex(int index) {
    const int previous = GetIconIndex();
    details().nIconIndex = index;
    return previous;
}

// Must agree with CompareGroupCaption: a group priority or group caption outranks the caption
// there, so the plain caption is no valid key when either is set.
const char* CSTKReportRecordItem::GetPlainGroupKey() const {
    if (m_pDetails && (m_pDetails->nGroupPriority != -1 || !m_pDetails->strGroupCaption.IsEmpty()))
        return nullptr;
    return GetPlainCaption();
}

bool CSTKReportRecordItem::HasSortPriority() const { return m_pDetails && m_pDetails->nSortPriority != -1; }

int CSTKReportRecordItem::GetSortPriority() { return m_pDetails ? m_pDetails->nSortPriority : -1; }
void CSTKReportRecordItem::SetSortPriority(int priority) { details().nSortPriority = priority; }
int CSTKReportRecordItem::GetGroupPriority() { return m_pDetails ? m_pDetails->nGroupPriority : -1; }
void CSTKReportRecordItem::SetGroupPriority(int priority) { details().nGroupPriority = priority; }
void CSTKReportRecordItem::SetGroupCaption(const CString& caption) { details().strGroupCaption = caption; }

void CSTKReportRecordItem::SetCaption(const CString& caption) {
    // Loading passes "" for an item without a caption, and this keeps that from making a details
    // block. With a block present, "" clears the caption.
    if (caption.IsEmpty() && !m_pDetails)
        return;
    details().strCaption = caption;
}

void CSTKReportRecordItem::SetChecked(BOOL checked) { m_bChecked = checked ? 1 : 0; }
BOOL CSTKReportRecordItem::IsChecked() { return m_bChecked; }
void CSTKReportRecordItem::HasCheckbox(BOOL has) { m_bHasCheckbox = has ? 1 : 0; }
BOOL CSTKReportRecordItem::GetHasCheckbox() { return m_bHasCheckbox; }
std::uintptr_t CSTKReportRecordItem::GetItemData() { return m_pDetails ? m_pDetails->dwData : 0; }
void CSTKReportRecordItem::SetItemData(std::uintptr_t data) { details().dwData = data; }
BOOL CSTKReportRecordItem::IsFocusable() { return m_bFocusable; }
void CSTKReportRecordItem::SetFocusable(BOOL focusable) { m_bFocusable = focusable ? 1 : 0; }

// Copies the state into locals, exchanges them, and writes them back when loading. A new field
// needs its local, its exchange call and its write-back, and a schema test if older data lacks it,
// as with the caption.
void CSTKReportRecordItem::DoPropExchange(CSTKPropExchange* px) {
    const bool loading = px->IsLoading();
    int textColor = static_cast<int>(GetTextColor());
    int backColor = static_cast<int>(GetBackgroundColor());
    // These are the raw flags. IsEditable() would mix in the record's state and the focusable
    // flag.
    BOOL bold = m_bBoldText, editable = m_bEditable, focusable = m_bFocusable;
    BOOL checked = m_bChecked, hasCheckbox = m_bHasCheckbox;
    CString format = GetFormatString();
    int icon = GetIconIndex(), sortPriority = GetSortPriority(), groupPriority = GetGroupPriority();
    CString groupCaption = m_pDetails ? m_pDetails->strGroupCaption : CString();
    std::uint64_t data = GetItemData();
    CString tooltip = GetTooltip();
    CString caption = GetFixedCaption();

    PX_Int(px, "TextColor", textColor, -1);
    PX_Int(px, "BackgroundColor", backColor, -1);
    PX_Bool(px, "BoldText", bold, FALSE);
    PX_String(px, "Format", format, DefaultFormat());
    PX_Bool(px, "Editable", editable, TRUE);
    PX_Int(px, "IconIndex", icon, -1);
    PX_Int(px, "SortPriority", sortPriority, -1);
    PX_Int(px, "GroupPriority", groupPriority, -1);
    PX_String(px, "GroupCaption", groupCaption, "");
    PX_Bool(px, "Focusable", focusable, TRUE);
    PX_Bool(px, "Checked", checked, FALSE);
    PX_Bool(px, "HasCheckbox", hasCheckbox, FALSE);
    PX_UInt64(px, "Data", data, 0);
    PX_String(px, "Tooltip", tooltip, "");
    // Up to schema 16 the caption is not exchanged. The local then still holds the item's present
    // caption, and SetCaption below puts the same text back.
    if (px->GetSchema() > 16)
        PX_String(px, "Caption", caption, "");
    {
        // The links go through a collection of their own: a load that finds
        // none clears the item's, one that finds some replaces them.
        CSTKPropExchangeSection section(px->GetSection("Hyperlinks"));
        if (section.get()) {
            auto* links = new CSTKReportHyperlinks;
            // Released however the exchange ends (damaged data throws).
            struct Release {
                CSTKReportHyperlinks* links;
                ~Release() { links->InternalRelease(); }
            } release{links};
            if (!loading)
                links->CopyFrom(m_pDetails ? m_pDetails->pHyperlinks : nullptr);
            links->DoPropExchange(section.get());
            // GetHyperlinks() makes the collection, so it is called just when there are links to
            // take over or old ones to replace.
            if (loading && (links->GetSize() > 0 || (m_pDetails && m_pDetails->pHyperlinks)))
                GetHyperlinks()->CopyFrom(links);
        }
    }
    if (!loading)
        return;
    // Only what differs from the defaults makes the details block.
    if (textColor != -1)
        SetTextColor(static_cast<win::COLORREF>(textColor));
    // A value equal to its default is skipped, so an earlier setting of the item would stay. A
    // newly made item already answers these defaults.
    if (backColor != -1)
        SetBackgroundColor(static_cast<win::COLORREF>(backColor));
    // The flags live in the item itself and the default format is dropped by SetFormatString, so
    // these need no test against a default.
    SetBold(bold);
    SetFormatString(format);
    SetEditable(editable);
    if (icon != -1)
        SetIconIndex(icon);
    if (sortPriority != -1)
        SetSortPriority(sortPriority);
    if (groupPriority != -1)
        SetGroupPriority(groupPriority);
    if (!groupCaption.IsEmpty())
        SetGroupCaption(groupCaption);
    SetFocusable(focusable);
    SetChecked(checked);
    HasCheckbox(hasCheckbox);
    // The item keeps the low half of the stored word.
    if (static_cast<std::uint32_t>(data) != 0)
        SetItemData(static_cast<std::uint32_t>(data));
    if (!tooltip.IsEmpty())
        SetTooltip(tooltip);
    SetCaption(caption);
}

void CSTKReportRecordItem::OnEditChanged(STK_REPORTRECORDITEM_ARGS*, const char*) {}
// The base class accepts the text as typed; a kind can override this to change the text or answer
// FALSE.
BOOL CSTKReportRecordItem::OnEditChanging(STK_REPORTRECORDITEM_ARGS*, CString&) { return TRUE; }
void CSTKReportRecordItem::OnEditCanceled(STK_REPORTRECORDITEM_ARGS*) {}

// A chosen constraint is handled as if its caption had been typed, so a kind that overrides
// OnEditChanged gets both.
void CSTKReportRecordItem::OnConstraintChanged(STK_REPORTRECORDITEM_ARGS* args,
                                               CSTKReportRecordItemConstraint* constraint) {
    if (constraint)
        OnEditChanged(args, constraint->m_strConstraint);
}

int CSTKReportRecordItem::GetSelectedConstraintData(STK_REPORTRECORDITEM_ARGS*) { return -1; }

CSTKReportHyperlinks* CSTKReportRecordItem::GetHyperlinks() {
    // The call to details() also makes the block, which is why the lines after it can use
    // m_pDetails directly.
    if (!details().pHyperlinks)
        m_pDetails->pHyperlinks = new CSTKReportHyperlinks;
    return m_pDetails->pHyperlinks;
}

int CSTKReportRecordItem::AddHyperlink(CSTKReportHyperlink* link) { return GetHyperlinks()->Add(link); }

// Unlike GetHyperlinks, counting and looking up links makes no collection, so both suit drawing
// and hit testing.
int CSTKReportRecordItem::GetHyperlinksCount() const {
    return m_pDetails && m_pDetails->pHyperlinks ? m_pDetails->pHyperlinks->GetSize() : 0;
}

CSTKReportHyperlink* CSTKReportRecordItem::GetHyperlinkAt(int index) const {
    return m_pDetails && m_pDetails->pHyperlinks ? m_pDetails->pHyperlinks->GetAt(index) : nullptr;
}

void CSTKReportRecordItem::RemoveHyperlinkAt(int index) {
    if (m_pDetails && m_pDetails->pHyperlinks)
        m_pDetails->pHyperlinks->RemoveAt(index);
}

win::RECT CSTKReportRecordItem::GetGlyphRect() const { return m_pDetails ? m_pDetails->rcGlyph : win::RECT{}; }

void CSTKReportRecordItem::SetGlyphRect(const win::RECT& rect) { details().rcGlyph = rect; }

// Without details there is neither a check box rectangle nor a link to move. The shift is
// vertical, so left and right stay as drawn.
void CSTKReportRecordItem::OffsetDrawnRects(int dy) {
    if (!m_pDetails)
        return;
    m_pDetails->rcGlyph.top += dy;
    m_pDetails->rcGlyph.bottom += dy;
    for (int i = 0; i < GetHyperlinksCount(); ++i)
        if (CSTKReportHyperlink* link = GetHyperlinkAt(i)) {
            link->m_rcHyperSpot.top += dy;
            link->m_rcHyperSpot.bottom += dy;
        }
}

// With a column given, the result may be the column's own options, and a change to them reaches
// the other items that use them. Passing null gives the item options of its own, which from then
// on take precedence over the column's.
CSTKReportRecordItemEditOptions* CSTKReportRecordItem::GetEditOptions(CSTKReportColumn* column) {
    if (m_pDetails && m_pDetails->pEditOptions)
        return m_pDetails->pEditOptions;
    if (column)
        return column->GetEditOptions();
    details().pEditOptions = new CSTKReportRecordItemEditOptions;
    return m_pDetails->pEditOptions;
}

}  // namespace VNT

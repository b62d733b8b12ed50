/*
 * Gives each kind of record item its caption, its sort comparison, its exchange with a property
 * store and its reaction to edited text. Captions follow one path in all kinds but the preview: a
 * fixed caption wins, otherwise the stored value goes through the item's format string.
 * Comparisons work on the values rather than the captions where they can, and an item of another
 * kind mostly counts as equal. Edited text is converted to the kind's own value before it is
 * stored, and the variant kind first passes the new value to an overridable check.
 */
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"

#include "platform/com/VarCmp.h"
#include "platform/com/VariantConversion.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/reportcontrol/locale/ReportControlLocale.h"
#include "toolkit/reportcontrol/records/ItemFormat.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace VNT {

using win::BOOL;
using win::CString;
using win::COleDateTime;
using win::TRUE;

IMPLEMENT_DYNCREATE(CSTKReportRecordItemText, CSTKReportRecordItem)
IMPLEMENT_DYNCREATE(CSTKReportRecordItemNumber, CSTKReportRecordItem)
IMPLEMENT_DYNCREATE(CSTKReportRecordItemDateTime, CSTKReportRecordItem)
IMPLEMENT_DYNCREATE(CSTKReportRecordItemPreview, CSTKReportRecordItem)
IMPLEMENT_DYNCREATE(CSTKReportRecordItemVariant, CSTKReportRecordItem)

// Text.

CString CSTKReportRecordItemText::GetCaption(CSTKReportColumn*) {
    if (!GetFixedCaption().IsEmpty())
        return GetFixedCaption();
    // With the default format the text is returned as it is, which skips the formatting call.
    if (HasDefaultFormat())
        return CString(m_strText.c_str());
    return STKFormatItemText(GetFormatString(), m_strText.c_str());
}

// Returns the stored text only when it is certain to equal the caption, and null to say that the
// full comparison is needed. An item with a sort priority also gives null, since comparing texts
// alone would ignore the priority.
const char* CSTKReportRecordItemText::GetPlainCaption() const {
    // A derived kind may make its own caption.
    if (GetRuntimeClass() != RUNTIME_CLASS(CSTKReportRecordItemText) || !HasDefaultFormat() ||
        !GetFixedCaption().IsEmpty() || HasSortPriority())
        return nullptr;
    return m_strText.c_str();
}

int CSTKReportRecordItemText::Compare(CSTKReportColumn* column, CSTKReportRecordItem* item) {
    // Two plain texts compare without making their captions.
    const char* mine = GetPlainCaption();
    const char* theirs = item ? item->GetPlainCaption() : nullptr;
    if (mine && theirs)
        return CompareStrings(mine, theirs);
    // Reached when either side has no plain caption, which includes a null item.
    return CSTKReportRecordItem::Compare(column, item);
}

void CSTKReportRecordItemText::DoPropExchange(CSTKPropExchange* px) {
    CSTKReportRecordItem::DoPropExchange(px);
    // The local copy starts with the current text because the same call serves saving and loading;
    // only a load writes it back.
    CString text(m_strText.c_str());
    PX_String(px, "Text", text, "");
    if (px->IsLoading())
        m_strText.assign(text);
}

void CSTKReportRecordItemText::OnEditChanged(STK_REPORTRECORDITEM_ARGS*, const char* text) { m_strText.assign(text); }

// Number.

const CString& CSTKReportRecordItemNumber::DefaultFormat() const {
    // Read as a printf format this shows no decimals, so 2.7 appears as 3. The string is static
    // because the function returns a reference to it.
    static const CString format("%0.f");
    return format;
}

CString CSTKReportRecordItemNumber::GetCaption(CSTKReportColumn*) {
    if (!GetFixedCaption().IsEmpty())
        return GetFixedCaption();
    return STKFormatItemNumber(GetFormatString(), m_dValue);
}

int CSTKReportRecordItemNumber::Compare(CSTKReportColumn*, CSTKReportRecordItem* item) {
    auto* other = dynamic_cast<CSTKReportRecordItemNumber*>(item);
    // A null item or one of another kind compares as equal.
    if (!other || m_dValue == other->m_dValue)
        return 0;
    return m_dValue > other->m_dValue ? 1 : -1;
}

void CSTKReportRecordItemNumber::DoPropExchange(CSTKPropExchange* px) {
    CSTKReportRecordItem::DoPropExchange(px);
    PX_Double(px, "Value", m_dValue);
}

void CSTKReportRecordItemNumber::OnEditChanged(STK_REPORTRECORDITEM_ARGS*, const char* text) {
    // Text such as "12abc" stores 12, and null stores 0.
    m_dValue = text ? std::atof(text) : 0.0;
}

// Date and time. The status lives in the base's spare flag bits.

CSTKReportRecordItemDateTime::CSTKReportRecordItemDateTime(const COleDateTime& value) { SetValue(value); }

const CString& CSTKReportRecordItemDateTime::DefaultFormat() const {
    static const CString format("%a %b/%d/%Y %I:%M %p");
    return format;
}

void CSTKReportRecordItemDateTime::SetValue(const COleDateTime& value) {
    m_dtValue = value.m_dt;
    // The status values valid, invalid and null are 0, 1 and 2, so two bits hold them; the mask
    // keeps other bits out of the field.
    m_nKindBits = static_cast<unsigned>(value.GetStatus()) & 3u;
}

COleDateTime CSTKReportRecordItemDateTime::GetValue() const {
    COleDateTime value(m_dtValue);
    // The status is set after construction, since building the value from a double gives it a
    // status of its own.
    value.SetStatus(static_cast<COleDateTime::DateTimeStatus>(m_nKindBits));
    return value;
}

CString CSTKReportRecordItemDateTime::GetCaption(CSTKReportColumn*) {
    if (!GetFixedCaption().IsEmpty())
        return GetFixedCaption();
    return CSTKReportControlLocale::FormatDateTimeDefault(GetValue(), GetFormatString());
}

namespace {

// Days before 30 December 1899 count their fraction forward in time.
double continuousDate(double d) {
    if (d >= 0)
        return d;
    // In such dates the whole part counts down while the fraction still counts up from midnight:
    // -1.75 is later than -1.25 on the same day. The fraction is turned round here, giving -0.25
    // and -0.75, which compare in the right order.
    const double whole = std::ceil(d);
    return whole - (d - whole);
}

}  // namespace

int CSTKReportRecordItemDateTime::Compare(CSTKReportColumn*, CSTKReportRecordItem* item) {
    auto* other = dynamic_cast<CSTKReportRecordItemDateTime*>(item);
    if (!other)
        return 0;
    const COleDateTime a = GetValue();
    const COleDateTime b = other->GetValue();
    // Two null dates are equal whatever number they carry; other dates of the same status need
    // equal numbers.
    if (a.GetStatus() == b.GetStatus() && (a.m_dt == b.m_dt || a.GetStatus() == COleDateTime::null))
        return 0;
    if (a.GetStatus() == COleDateTime::valid && b.GetStatus() == COleDateTime::valid)
        return continuousDate(a.m_dt) > continuousDate(b.m_dt) ? 1 : -1;
    // Reached only when at least one side is not valid. The raw numbers are subtracted and the
    // fraction is cut off, so 2.5 gives 2 and a difference below one day gives 0.
    const double difference = a.m_dt - b.m_dt;
    // Beyond the int range the sign is what the comparison needs.
    if (difference >= 2147483647.0)
        return 2147483647;
    if (difference <= -2147483647.0)
        return -2147483647;
    return static_cast<int>(difference);
}

void CSTKReportRecordItemDateTime::DoPropExchange(CSTKPropExchange* px) {
    CSTKReportRecordItem::DoPropExchange(px);
    // The exchange works on a full COleDateTime, so a loaded value goes back through SetValue,
    // which stores number and status together.
    COleDateTime value = GetValue();
    PX_DateTime(px, "Value", value);
    if (px->IsLoading())
        SetValue(value);
}

void CSTKReportRecordItemDateTime::OnEditChanged(STK_REPORTRECORDITEM_ARGS*, const char* text) {
    COleDateTime value;
    // Null text is caught before the parser is called and ends up invalid, like text that does not
    // parse.
    if (!text || !value.ParseDateTime(text))
        value.SetStatus(COleDateTime::invalid);
    SetValue(value);
}

// Preview.

CString CSTKReportRecordItemPreview::GetCaption(CSTKReportColumn*) { return GetPreviewText(); }

// Virtual, and the caption is taken from it, so an override changes both the drawn text and the
// measured height. The exchange below reads the stored text directly.
CString CSTKReportRecordItemPreview::GetPreviewText() { return CString(m_strPreviewText.c_str()); }

void CSTKReportRecordItemPreview::DoPropExchange(CSTKPropExchange* px) {
    CSTKReportRecordItem::DoPropExchange(px);
    CString text(m_strPreviewText.c_str());
    PX_StringNoDefault(px, "PreviewText", text);
    if (px->IsLoading())
        m_strPreviewText.assign(text);
}

void CSTKReportRecordItemPreview::OnEditChanged(STK_REPORTRECORDITEM_ARGS*, const char* text) {
    m_strPreviewText.assign(text);
}

// Variant.

CSTKReportRecordItemVariant::CSTKReportRecordItemVariant() : m_oleValue(win::LONG(0)) {}

CSTKReportRecordItemVariant::CSTKReportRecordItemVariant(const win::VARIANT& value) { SetValue(value); }

void CSTKReportRecordItemVariant::SetValue(const win::VARIANT& value) {
    if (value.vt & win::VT_BYREF) {
        win::COleVariant plain;
        // Changing to the same type without the by-reference flag copies the value referred to, so
        // the item does not depend on the caller's variable staying alive. If that fails the item
        // becomes empty rather than keeping its old value.
        if (win::VariantChangeType(&plain, &value, 0, static_cast<win::VARTYPE>(value.vt & ~win::VT_BYREF)) >= 0) {
            m_oleValue = plain;
            return;
        }
        m_oleValue.Clear();
        return;
    }
    m_oleValue = value;
}

namespace {

bool constraintEdit(CSTKReportRecordItemEditOptions* options) { return options && options->m_bConstraintEdit; }

}  // namespace

CString CSTKReportRecordItemVariant::GetCaption(CSTKReportColumn* column) {
    if (!GetFixedCaption().IsEmpty())
        return GetFixedCaption();
    // Conversions work on this copy, so asking for a caption never changes the stored type.
    win::COleVariant value(m_oleValue);
    CSTKReportRecordItemEditOptions* options = GetEditOptions(column);
    const CString format = GetFormatString();
    // Dates take the locale's formatting unless constraints supply the caption or the format is
    // "%s", in which case they are converted to text like other types.
    if (value.vt == win::VT_DATE && !constraintEdit(options) && format.Compare("%s") != 0) {
        COleDateTime date(value.date);
        return CSTKReportControlLocale::FormatDateTimeDefault(date, format);
    }
    // With constraint editing a null value is looked up as 0. Without it the number is not text,
    // so the check further down returns an empty caption.
    if (value.vt == win::VT_NULL) {
        value = win::COleVariant(win::LONG(0));
    } else {
        const win::VARTYPE target = constraintEdit(options) ? win::VT_I4 : win::VT_BSTR;
        if (value.vt != target) {
            win::COleVariant changed;
            // A failed conversion leaves the value with its old type, and the type checks below
            // turn that into an empty caption.
            if (win::VariantChangeTypeEx(&changed, &value, win::LOCALE_USER_DEFAULT, 0, target) >= 0)
                value = changed;
        }
    }
    if (constraintEdit(options)) {
        if (value.vt != win::VT_I4)
            return CString();
        // Going through 32 unsigned bits keeps a negative number from being sign-extended where
        // pointers are wider: -1 is looked up as 0xFFFFFFFF.
        CSTKReportRecordItemConstraint* c =
            options->FindConstraint(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value.lVal)));
        return c ? c->m_strConstraint : CString();
    }
    if (value.vt != win::VT_BSTR)
        return CString();
    const std::string text = win::Utf8FromBstr(value.bstrVal);
    if (format.Compare("%s") == 0)
        return CString(text);
    return STKFormatItemText(format, text.c_str());
}

int CSTKReportRecordItemVariant::Compare(CSTKReportColumn*, CSTKReportRecordItem* item) {
    if (!item)
        return 0;
    // A priority on either side settles the order alone, without looking at the values; -1 means
    // none is set.
    if (GetSortPriority() != -1 || item->GetSortPriority() != -1)
        return STKPriorityDifference(GetSortPriority(), item->GetSortPriority());
    auto* other = dynamic_cast<CSTKReportRecordItemVariant*>(item);
    if (!other)
        return 0;
    CSTKReportRecords* records = GetRecord() ? GetRecord()->GetRecords() : nullptr;
    // Case is ignored unless the record's collection asks for it, and also when the item has no
    // record or collection.
    const win::ULONG flags = records && records->IsCaseSensitive() ? 0 : win::NORM_IGNORECASE;
    const win::HRESULT result = win::VarCmp(&m_oleValue, &other->m_oleValue, win::LOCALE_USER_DEFAULT, flags);
    // A failed comparison orders nothing.
    if (result < 0)
        return 0;
    // VarCmp reports less, equal and greater as 0, 1 and 2, which become -1, 0 and 1.
    return static_cast<int>(result) - 1;
}

void CSTKReportRecordItemVariant::DoPropExchange(CSTKPropExchange* px) {
    CSTKReportRecordItem::DoPropExchange(px);
    win::COleVariant empty("");
    PX_Variant(px, "Value", m_oleValue, empty);
}

void CSTKReportRecordItemVariant::OnEditChanged(STK_REPORTRECORDITEM_ARGS* args, const char* text) {
    win::COleVariant typed(text ? text : "");
    win::COleVariant changed;
    // The value keeps its type through an edit: "12" typed into a long is stored as the number 12,
    // and "abc" changes nothing. An empty value has no type to keep and takes the text.
    const win::VARTYPE target =
        m_oleValue.vt == win::VT_EMPTY ? static_cast<win::VARTYPE>(win::VT_BSTR) : m_oleValue.vt;
    if (win::VariantChangeTypeEx(&changed, &typed, win::LOCALE_USER_DEFAULT, 0, target) < 0)
        return;
    if (OnValueChanging(args, changed))
        m_oleValue = changed;
}

void CSTKReportRecordItemVariant::OnConstraintChanged(STK_REPORTRECORDITEM_ARGS* args,
                                                      CSTKReportRecordItemConstraint* constraint) {
    if (!constraint)
        return;
    CSTKReportRecordItemEditOptions* options = GetEditOptions(args ? args->pColumn : nullptr);
    // Without constraint editing the base handles the choice. Otherwise the constraint's number is
    // stored, not its caption, and GetCaption finds the caption again from it.
    if (!constraintEdit(options)) {
        CSTKReportRecordItem::OnConstraintChanged(args, constraint);
        return;
    }
    win::COleVariant data(static_cast<win::LONG>(constraint->m_dwData));
    if (OnValueChanging(args, data))
        m_oleValue = data;
}

int CSTKReportRecordItemVariant::GetSelectedConstraintData(STK_REPORTRECORDITEM_ARGS*) {
    win::COleVariant value;
    // The conversion goes into a local, leaving the stored value alone. A result of -1 means
    // either a failed conversion or a value that is itself -1.
    if (win::VariantChangeType(&value, &m_oleValue, 0, win::VT_I4) < 0)
        return -1;
    return static_cast<int>(value.lVal);
}

// Accepts every change. An override that returns FALSE makes both callers keep the old value; it
// is given the converted value before it is stored.
BOOL CSTKReportRecordItemVariant::OnValueChanging(STK_REPORTRECORDITEM_ARGS*, const win::VARIANT&) { return TRUE; }

}  // namespace VNT

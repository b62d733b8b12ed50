// What assistive programs read of a report control: the control is a list
// whose children are the body's rows (child i is row i - 1), each named by
// its cells' texts in the order the columns show (a group row by its
// caption), selectable and focusable, selected and focused as the control
// shows them; its default action selects and focuses the row as a click
// does. The control tells them when the selection or the focused row
// moves.
#include "platform/com/ComTypes.h"
#include "platform/window/Input.h"
#include "platform/window/Windows.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"

#include <string>

namespace VNT {

using namespace win;

namespace {

constexpr long kRoleList = 33;
constexpr long kRoleListItem = 34;
constexpr long kTakeFocus = 0x1;

// The row's text: its cells' captions in the columns' shown order,
// separated by tabs as the control copies a row; empty cells say nothing.
std::string rowText(CSTKReportRow* row, CSTKReportColumns* columns) {
    if (row->IsGroupRow())
        return static_cast<CSTKReportGroupRow*>(row)->GetCaption().str();
    CSTKReportRecord* record = row->GetRecord();
    std::string text;
    for (int n = 0; record && n < columns->GetVisibleColumnsCount(); ++n) {
        CSTKReportColumn* column = columns->GetVisibleAt(n);
        CSTKReportRecordItem* item = column ? record->GetItem(column) : nullptr;
        const std::string caption = item ? item->GetCaption(column).str() : std::string();
        if (caption.empty())
            continue;
        if (!text.empty())
            text += '\t';
        text += caption;
    }
    return text;
}

}  // namespace

BEGIN_INTERFACE_MAP(CSTKReportControl, CWnd)
    INTERFACE_PART(CSTKReportControl, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

CSTKReportRow* CSTKReportControl::accessibleRow(const VARIANT& child) const {
    const long id = GetChildIndex(&child);
    return id >= 1 && id <= m_pVisibleRows->GetCount() ? m_pVisibleRows->GetAt(static_cast<int>(id - 1)) : nullptr;
}

LRESULT CSTKReportControl::onGetObject(WPARAM wParam) {
    GetAccessibleFace()->AddRef();
    const LRESULT answer = LresultFromObject(IID_IAccessible, wParam, GetAccessibleFace());
    GetAccessibleFace()->Release();
    return answer;
}

void CSTKReportControl::notifyAccessibleRow(DWORD event, CSTKReportRow* row) {
    if (m_hWnd && row && row->GetSection() == 0 && row->GetIndex() >= 0)
        AccessibleNotifyWinEvent(event, m_hWnd, OBJID_CLIENT, row->GetIndex() + 1);
}

HRESULT CSTKReportControl::get_accParent(IUnknown** parent) {
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    return AccessibleObjectFromWindow(m_hWnd, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                                      reinterpret_cast<void**>(parent));
}

HRESULT CSTKReportControl::get_accChildCount(long* count) {
    if (!count)
        return E_POINTER;
    *count = m_pVisibleRows->GetCount();
    return S_OK;
}

HRESULT CSTKReportControl::get_accChild(VARIANT child, IUnknown** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return accessibleRow(child) ? S_FALSE : E_INVALIDARG;  // rows are simple children
}

HRESULT CSTKReportControl::get_accName(VARIANT child, BSTR* name) {
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerText("", name);  // the window's text names the control
    CSTKReportRow* row = accessibleRow(child);
    return row ? AnswerText(rowText(row, m_pColumns).c_str(), name) : E_INVALIDARG;
}

HRESULT CSTKReportControl::get_accRole(VARIANT child, VARIANT* role) {
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerLong(kRoleList, role);
    return accessibleRow(child) ? AnswerLong(kRoleListItem, role) : E_INVALIDARG;
}

HRESULT CSTKReportControl::get_accState(VARIANT child, VARIANT* state) {
    const bool focused = m_hWnd && HasFocus();
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerLong(STATE_SYSTEM_FOCUSABLE | (focused ? STATE_SYSTEM_FOCUSED : 0), state);
    CSTKReportRow* row = accessibleRow(child);
    if (!row)
        return E_INVALIDARG;
    long bits = STATE_SYSTEM_FOCUSABLE | (m_bRowSelection ? STATE_SYSTEM_SELECTABLE : 0);
    if (row->IsSelected())
        bits |= STATE_SYSTEM_SELECTED;
    if (focused && row == GetFocusedRow())
        bits |= STATE_SYSTEM_FOCUSED;
    return AnswerLong(bits, state);
}

HRESULT CSTKReportControl::get_accDefaultAction(VARIANT child, BSTR* action) {
    return accessibleRow(child) ? AnswerText("Select", action) : E_INVALIDARG;
}

HRESULT CSTKReportControl::accSelect(long flags, VARIANT child) {
    CSTKReportRow* row = accessibleRow(child);
    if (!row || !m_hWnd)
        return E_INVALIDARG;
    if ((flags & kTakeFocus) && !HasFocus())
        win::SetFocus(m_hWnd);
    return SetFocusedRow(row, FALSE, FALSE) ? S_OK : S_FALSE;
}

HRESULT CSTKReportControl::accDoDefaultAction(VARIANT child) { return accSelect(kTakeFocus, child); }

HRESULT CSTKReportControl::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerLocation(m_hWnd, nullptr, left, top, width, height);
    CSTKReportRow* row = accessibleRow(child);
    if (!row)
        return E_INVALIDARG;
    // Only a row the last paint drew has a place.
    bool drawn = false;
    for (int i = 0; i < m_drawnRows.GetCount() && !drawn; ++i)
        drawn = m_drawnRows.GetAt(i) == row;
    if (!drawn)
        return S_FALSE;
    const RECT r = row->GetRect();
    return AnswerLocation(m_hWnd, &r, left, top, width, height);
}

HRESULT CSTKReportControl::accHitTest(long x, long y, VARIANT* child) {
    if (!child)
        return E_POINTER;
    child->vt = VT_EMPTY;
    POINT p{};
    if (!ScreenPointInWindow(m_hWnd, x, y, &p))
        return S_FALSE;
    CSTKReportRow* row = HitTest(p);
    const bool body = row && row->GetSection() == 0 && row->GetIndex() >= 0;
    return AnswerLong(body ? row->GetIndex() + 1 : CHILDID_SELF, child);
}

}  // namespace VNT

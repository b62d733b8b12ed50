// What assistive programs read of the output pane: a list whose children
// are the lines the page holds (child i is line i - 1, oldest first), each
// named by the text it shows. A line's default action chooses it: it is
// then the selected and focused line, the page scrolls it into view and
// assistive programs hear of it. The choice stays with its line while
// older lines go, and ends when the line goes.
#include "studio/panes/OutputFormat.h"
#include "studio/panes/OutputView.h"

#include "platform/com/ComTypes.h"
#include "platform/window/Windows.h"

#include <string>

namespace VNT {

using namespace win;

namespace {

constexpr long kRoleList = 33;
constexpr long kRoleListItem = 34;

}  // namespace

BEGIN_INTERFACE_MAP(COutputView, CWnd)
    INTERFACE_PART(COutputView, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

long COutputView::chosenLine() const {
    const long long first = appended_ - static_cast<long long>(lines_.size());
    return chosen_ >= first && chosen_ < appended_ ? static_cast<long>(chosen_ - first) : -1;
}

long COutputView::accessibleLine(const VARIANT& child) const {
    const long id = GetChildIndex(&child);
    return id >= 1 && id <= static_cast<long>(lines_.size()) ? id - 1 : -1;
}

LRESULT COutputView::onGetObject(WPARAM wParam) {
    GetAccessibleFace()->AddRef();
    const LRESULT answer = LresultFromObject(IID_IAccessible, wParam, GetAccessibleFace());
    GetAccessibleFace()->Release();
    return answer;
}

HRESULT COutputView::get_accParent(IUnknown** parent) {
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    return AccessibleObjectFromWindow(m_hWnd, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                                      reinterpret_cast<void**>(parent));
}

HRESULT COutputView::get_accChildCount(long* count) {
    if (!count)
        return E_POINTER;
    *count = static_cast<long>(lines_.size());
    return S_OK;
}

HRESULT COutputView::get_accChild(VARIANT child, IUnknown** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return accessibleLine(child) >= 0 ? S_FALSE : E_INVALIDARG;  // lines are simple children
}

HRESULT COutputView::get_accName(VARIANT child, BSTR* name) {
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerText("", name);  // the window's text ("Output") names the pane
    const long line = accessibleLine(child);
    return line >= 0 ? AnswerText(outputLineText(lines_[static_cast<std::size_t>(line)]).c_str(), name) : E_INVALIDARG;
}

HRESULT COutputView::get_accRole(VARIANT child, VARIANT* role) {
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerLong(kRoleList, role);
    return accessibleLine(child) >= 0 ? AnswerLong(kRoleListItem, role) : E_INVALIDARG;
}

HRESULT COutputView::get_accState(VARIANT child, VARIANT* state) {
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerLong(0, state);
    const long line = accessibleLine(child);
    if (line < 0)
        return E_INVALIDARG;
    const long chosen = line == chosenLine() ? STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED : 0;
    return AnswerLong(STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE | chosen, state);
}

HRESULT COutputView::get_accDefaultAction(VARIANT child, BSTR* action) {
    return accessibleLine(child) >= 0 ? AnswerText("Select", action) : E_INVALIDARG;
}

HRESULT COutputView::accSelect(long, VARIANT child) {
    const long line = accessibleLine(child);
    if (line < 0)
        return E_INVALIDARG;
    chosen_ = appended_ - static_cast<long long>(lines_.size()) + line;
    if (documentReady_)
        if (web::WebView* view = island_.view())
            view->evaluate("(function(k){var o=document.getElementById('output');"
                           "if(o&&o.childNodes[k])o.childNodes[k].scrollIntoView(false);})(" +
                               std::to_string(line) + ")",
                           nullptr);
    if (m_hWnd) {
        AccessibleNotifyWinEvent(EVENT_OBJECT_SELECTION, m_hWnd, OBJID_CLIENT, line + 1);
        AccessibleNotifyWinEvent(EVENT_OBJECT_FOCUS, m_hWnd, OBJID_CLIENT, line + 1);
    }
    return S_OK;
}

HRESULT COutputView::accDoDefaultAction(VARIANT child) { return accSelect(0, child); }

// The page lays the lines out: only the pane has a place.
HRESULT COutputView::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    if (GetChildIndex(&child) != CHILDID_SELF)
        return accessibleLine(child) >= 0 ? S_FALSE : E_INVALIDARG;
    RECT r{};
    if (!m_hWnd || !win::GetWindowRect(m_hWnd, &r))
        return S_FALSE;
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
}

}  // namespace VNT

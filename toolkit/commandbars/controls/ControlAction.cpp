/*
 * Holds the state that controls of one command share, and keeps the actions sorted by id so they
 * can be found by binary search. A notifying setter drops an unchanged value, tells the bound
 * controls that a change is coming, stores it, then tells them it has happened, so a control can
 * still read the old value in the first call. Binding is two-way: the action lists the control and
 * the control points back, and both ends are changed together. An action's id has to be set before
 * it is inserted, since its place depends on it.
 */
#include "toolkit/commandbars/controls/ControlAction.h"

#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlGallery.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <algorithm>

namespace VNT {

namespace {

constexpr int kMaxActionId = 0xFFFFFFE;

}  // namespace

CSTKControlAction::CSTKControlAction(CSTKControlActions* owner) : m_pOwner(owner) {}

// Bound controls keep a plain pointer to the action, so they are unbound here before it goes
// stale.
CSTKControlAction::~CSTKControlAction() {
    RemoveAllControls();
    SetGalleryItems(nullptr);
}

void CSTKControlAction::SetGalleryItems(CSTKGalleryItemCollection* items) {
    // The new reference is taken before the old one is dropped, so passing the collection already
    // held cannot destroy it midway.
    if (items)
        items->InternalAddRef();
    if (m_pGalleryItems)
        m_pGalleryItems->InternalRelease();
    m_pGalleryItems = items;
}

CSTKCommandBars* CSTKControlAction::GetCommandBars() const { return m_pOwner ? m_pOwner->GetCommandBars() : nullptr; }

win::BOOL CSTKControlAction::GetEnabled() const {
    const CSTKCommandBars* bars = GetCommandBars();
    if (bars && bars->IsCustomizeMode())
        return win::TRUE;
    return m_bEnabled;
}

// Compares with the stored flag, not with GetEnabled, so a change made in customise mode is still
// recorded and notified although GetEnabled keeps answering TRUE.
void CSTKControlAction::SetEnabled(win::BOOL enabled) {
    if (enabled == m_bEnabled)
        return;
    NotifyChanging(stkActionEnabled);
    m_bEnabled = enabled;
    NotifyChanged(stkActionEnabled);
}

void CSTKControlAction::SetChecked(win::BOOL checked) {
    if (checked == m_bChecked)
        return;
    NotifyChanging(stkActionChecked);
    m_bChecked = checked;
    NotifyChanged(stkActionChecked);
}

void CSTKControlAction::SetVisible(win::BOOL visible) {
    if (visible == m_bVisible)
        return;
    NotifyChanging(stkActionVisible);
    m_bVisible = visible;
    NotifyChanged(stkActionVisible);
}

void CSTKControlAction::SetIconId(int id) {
    if (id == m_nIconId)
        return;
    NotifyChanging(stkActionIconId);
    m_nIconId = id;
    NotifyChanged(stkActionIconId);
}

// "Copy\tCtrl+C" is stored as "Copy". The comparison uses the cut text, so a caption that differs
// only after the tab causes no notification and no layout.
void CSTKControlAction::SetCaption(const win::CString& caption) {
    const int tab = caption.Find('\t');
    const win::CString text = tab >= 0 ? caption.Left(tab) : caption;
    if (text == m_strCaption)
        return;
    NotifyChanging(stkActionCaption);
    m_strCaption = text;
    NotifyChanged(stkActionCaption);
    RedrawControls();
}

void CSTKControlAction::SetTooltip(const win::CString& text) {
    if (text == m_strTooltipText)
        return;
    NotifyChanging(stkActionTooltip);
    m_strTooltipText = text;
    NotifyChanged(stkActionTooltip);
}

void CSTKControlAction::SetDescription(const win::CString& text) {
    if (text == m_strDescriptionText)
        return;
    NotifyChanging(stkActionDescription);
    m_strDescriptionText = text;
    NotifyChanged(stkActionDescription);
}

// The result has at least one part, even for empty text, so callers may read the first without a
// check. Empty parts are kept: "a\n\nb" gives "a", "" and "b", which leaves later parts at their
// fixed positions.
std::vector<win::CString> STKSplitPrompt(const win::CString& text) {
    std::vector<win::CString> parts;
    int start = 0;
    for (;;) {
        const int lf = text.Find('\n', start);
        if (lf < 0) {
            parts.push_back(text.Mid(start));
            return parts;
        }
        parts.push_back(text.Mid(start, lf - start));
        start = lf + 1;
    }
}

void CSTKControlAction::SetPrompt(const win::CString& prompt) {
    if (prompt.IsEmpty())
        return;
    // "Open a file\nOpen\nOpen...\nO" gives the description "Open a file", the tooltip "Open" and
    // the keyboard tip "O"; the third part is not used here. A prompt without a line feed serves
    // as both description and tooltip. A keyboard tip that is already set stays.
    const std::vector<win::CString> parts = STKSplitPrompt(prompt);
    SetDescription(parts[0]);
    SetTooltip(parts.size() > 1 ? parts[1] : prompt);
    if (m_strKeyboardTip.IsEmpty() && parts.size() > 3)
        m_strKeyboardTip = parts[3];
}

int CSTKControlAction::IndexOf(const CSTKControl* control) const {
    const auto it = std::find(m_arrControls.begin(), m_arrControls.end(), control);
    return it == m_arrControls.end() ? -1 : static_cast<int>(it - m_arrControls.begin());
}

void CSTKControlAction::AddControl(CSTKControl* control) {
    if (IndexOf(control) >= 0)
        return;
    m_arrControls.push_back(control);
    control->m_pAction = this;
    // The control gives up its own state and texts while bound. RemoveControl resets only the
    // pointer and the two flags; the id stays and the texts stay empty.
    control->m_bEnabled = -1;
    control->m_bChecked = -1;
    control->m_nId = m_nId;
    control->m_strCaption.Empty();
    control->m_strTooltipText.Empty();
    control->m_strDescriptionText.Empty();
    control->m_strCategory.Empty();
    control->m_strShortcutText.Empty();
    control->m_strKeyboardTip.Empty();
}

void CSTKControlAction::RemoveControl(CSTKControl* control) {
    const int at = IndexOf(control);
    if (at < 0)
        return;
    m_arrControls.erase(m_arrControls.begin() + at);
    control->m_pAction = nullptr;
    control->m_bEnabled = 1;
    control->m_bChecked = 0;
}

void CSTKControlAction::RemoveAllControls() {
    while (!m_arrControls.empty())
        RemoveControl(m_arrControls.back());
}

void CSTKControlAction::NotifyChanging(int property) {
    // Walks a copy, because a control may bind or unbind controls while it handles the call, which
    // would invalidate iterators of the member list.
    const std::vector<CSTKControl*> controls = m_arrControls;
    for (CSTKControl* control : controls)
        control->OnActionChanging(property);
}

void CSTKControlAction::NotifyChanged(int property) {
    const std::vector<CSTKControl*> controls = m_arrControls;
    for (CSTKControl* control : controls)
        control->OnActionChanged(property);
}

void CSTKControlAction::RedrawControls() {
    for (CSTKControl* control : m_arrControls)
        control->DelayLayoutParent();
}

CSTKControlActions::~CSTKControlActions() { RemoveAll(); }

CSTKControlAction* CSTKControlActions::FindAction(int id) const {
    if (id < 1 || id > kMaxActionId)
        return nullptr;
    const auto it = std::lower_bound(m_arrActions.begin(), m_arrActions.end(), id,
                                     [](const CSTKControlAction* a, int v) { return a->GetID() < v; });
    return it != m_arrActions.end() && (*it)->GetID() == id ? *it : nullptr;
}

CSTKControlAction* CSTKControlActions::Add(int id) {
    if (CSTKControlAction* found = FindAction(id))
        return found;
    auto* action = new CSTKControlAction(this);
    // The id comes first because Insert sorts by it. The prompt is set while no control is bound,
    // so its notifications reach nobody.
    action->SetID(id);
    win::BOOL failed = win::FALSE;
    const win::CString prompt = CSTKResourceManager::Instance().LoadString(static_cast<win::UINT>(id), &failed);
    if (!failed && !prompt.IsEmpty())
        action->SetPrompt(prompt);
    Insert(action);
    return action;
}

void CSTKControlActions::Insert(CSTKControlAction* action) {
    const auto it = std::upper_bound(m_arrActions.begin(), m_arrActions.end(), action->GetID(),
                                     [](int v, const CSTKControlAction* a) { return v < a->GetID(); });
    m_arrActions.insert(it, action);
}

void CSTKControlActions::RemoveAll() {
    for (CSTKControlAction* action : m_arrActions)
        action->RemoveAllControls();
    // The list is emptied before the first release, so a lookup made while an action is being
    // destroyed finds nothing instead of a released pointer.
    const std::vector<CSTKControlAction*> actions = std::move(m_arrActions);
    m_arrActions.clear();
    for (CSTKControlAction* action : actions)
        action->InternalRelease();
}

}  // namespace VNT

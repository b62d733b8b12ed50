/*
 * Keeps the ordered controls of a bar, holding one reference to each, and makes them from a type
 * and id, from Windows menu items or as clones of other controls. New controls enter through
 * InsertAt, and additions and removals end in RefreshIndexes, which renumbers the list and tells
 * the parent bar. While controls are made from menus, the site window may be asked by message to
 * change or supply them. A second collection can keep the original state, against which IsChanged
 * compares. Temporary controls are left out of copies and comparisons.
 */
#include "toolkit/commandbars/controls/Controls.h"

#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <algorithm>

namespace VNT {

using win::CCmdTarget;
// Duplicate creates its copy through the run-time class, so a derived collection is copied as its
// own kind.
IMPLEMENT_DYNCREATE(CSTKControls, CCmdTarget)
IMPLEMENT_DYNCREATE(CSTKOriginalControls, CSTKControls)

namespace {

// A menu item with this id makes no control in AddMenuItem.
constexpr int kIdNoControl = 0xFF00;
// The highest id for which bindOrTakeId adds an action by itself.
constexpr int kMaxActionId = 0xFFFFFFE;

// Ids that never get an action: they keep their own id and prompt.
bool keepsOwnId(int id) { return (id >= 9100 && id <= 9299) || (id >= 35000 && id <= 35003); }

// The class in STKPopupBarClass is used when it is set and makes a command bar; otherwise a plain
// popup bar is made. The caller owns the reference and passes it on with SetCommandBar.
CSTKCommandBar* newPopupBar() {
    win::CObject* object = STKPopupBarClass ? STKPopupBarClass->CreateObject() : nullptr;
    auto* bar = dynamic_cast<CSTKCommandBar*>(object);
    if (!bar) {
        delete object;
        bar = new CSTKPopupBar;
    }
    return bar;
}

}  // namespace

CSTKControls::CSTKControls() = default;

CSTKControls::~CSTKControls() {
    RemoveAll();
    // Permanent controls are released with the collection.
    for (CSTKControl* control : m_arrControls) {
        control->SetControls(nullptr);
        control->SetParent(nullptr);
        control->InternalRelease();
    }
    m_arrControls.clear();
    if (m_pOriginalControls)
        m_pOriginalControls->InternalRelease();
}

// The parent bar's answer comes first. The stored pointer serves collections without a bar, such
// as those Duplicate and CreateOriginalControls make.
CSTKCommandBars* CSTKControls::GetCommandBars() const {
    if (m_parent)
        return m_parent->GetCommandBars();
    return m_pCommandBars;
}

void CSTKControls::SetParent(CSTKCommandBar* parent) {
    m_parent = parent;
    if (!m_arrControls.empty())
        RefreshIndexes();
}

CSTKControl* CSTKControls::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_arrControls[static_cast<std::size_t>(index)] : nullptr;
}

win::BOOL CSTKControls::ShouldSaveControl(const CSTKControl* control) const { return !control->IsTemporary(); }

void CSTKControls::OnControlAdded(CSTKControl*) { RefreshIndexes(); }

// The callers have already erased the control from the list. OnRemoved runs while the parent is
// still set, and the links are cleared because a control held elsewhere outlives its removal. The
// renumbering then closes the gap.
void CSTKControls::OnControlRemoved(CSTKControl* control) {
    control->SetControls(nullptr);
    control->OnRemoved();
    control->SetParent(nullptr);
    RefreshIndexes();
}

win::BOOL CSTKControls::IsPermanent(const CSTKControl*) const { return win::FALSE; }

// Runs over the whole list after each insertion or removal, so a control's index can be handed to
// the parent bar, as popup controls do. Adding n controls one by one therefore notifies the parent
// n times.
void CSTKControls::RefreshIndexes() {
    for (int i = 0; i < GetCount(); ++i) {
        CSTKControl* control = m_arrControls[static_cast<std::size_t>(i)];
        control->SetIndex(i);
        control->SetControls(this);
        control->SetParent(m_parent);
    }
    if (m_parent)
        m_parent->OnControlsChanged();
}

// Takes over the caller's reference without adding one; Remove releases it. In a list of three,
// before = 1 puts the control second, while -1 or 3 appends it.
CSTKControl* CSTKControls::InsertAt(CSTKControl* control, int before) {
    if (!control)
        return nullptr;
    if (before < 0 || before >= GetCount())
        m_arrControls.push_back(control);
    else
        m_arrControls.insert(m_arrControls.begin() + before, control);
    OnControlAdded(control);
    return control;
}

CSTKControl* CSTKControls::Add(CSTKControl* control) { return InsertAt(control, -1); }

// Returns a control that is not yet in the list, or null for an unknown type. The menu text
// matters only to the list placeholders.
CSTKControl* CSTKControls::createByType(int type, int id, const win::CString& menuText) {
    switch (type) {
    case stkControlButton:
        // The ids of the list placeholders (window list, workspace actions,
        // tool-bars list, recent files, object verbs) make their kinds.
        if (CSTKControl* list = STKCreateListControl(id, menuText))
            return list;
        return new CSTKControlButton;
    // One class serves these three types, so the caller must still set the type.
    case stkControlPopup:
    case stkControlButtonPopup:
    case stkControlSplitButtonPopup: return new CSTKControlPopup;
    case stkControlComboBox: return new CSTKControlComboBox;
    case stkControlEdit: return new CSTKControlEdit;
    case stkControlCustom: return new CSTKControlCustom;
    case stkControlLabel: return new CSTKControlLabel;
    case stkControlCheckBox: return new CSTKControlCheckBox;
    case stkControlGallery: return new CSTKControlGallery;
    case stkControlRadioButton: return new CSTKControlRadioButton;
    default: return nullptr;
    }
}

CSTKControl* CSTKControls::Add(int type, int id, const win::CString& parameter, int before, win::BOOL temporary) {
    CSTKControl* control = createByType(type, id, win::CString());
    if (!control)
        return nullptr;
    // The combo box is tested first, so the popup branch cannot replace its list with a new bar.
    if (auto* combo = dynamic_cast<CSTKControlComboBox*>(control)) {
        // A combo box brings its own list.
        if (CSTKCommandBar* list = combo->GetCommandBar())
            list->SetCommandBars(GetCommandBars());
    } else if (auto* popup = dynamic_cast<CSTKControlPopup*>(control);
               popup && !dynamic_cast<CSTKControlGallery*>(control)) {
        // A gallery gets a popup of its own only when one is given it.
        CSTKCommandBar* bar = nullptr;
        // Without a positive id the popup starts empty. A positive id names a menu resource, whose
        // first submenu fills the bar and whose text becomes the caption; if it cannot be loaded,
        // both stay empty.
        if (id <= 0) {
            bar = newPopupBar();
            bar->SetCommandBars(GetCommandBars());
        } else {
            win::HMENU menu = nullptr;
            win::HMENU sub = nullptr;
            win::CString text;
            if (CSTKResourceManager::Instance().LoadMenu(&menu, static_cast<win::UINT>(id)) && menu) {
                sub = win::GetSubMenu(menu, 0);
                CSTKResourceManager::Instance().GetMenuString(menu, 0, &text, win::MF_BYPOSITION);
            }
            win::CWnd* site =
                m_parent ? m_parent->GetOwnerSite() : (GetCommandBars() ? GetCommandBars()->GetSite() : nullptr);
            if (site && site->GetSafeHwnd()) {
                STKPOPUPBARCREATE record;
                record.strCaption = text;
                record.nId = id;
                // The site may supply its own bar and alter the caption. Its answer counts only if
                // it is nonzero and the bar is a popup bar; otherwise the resource text and a
                // default bar are used.
                if (win::SendMessage(site->GetSafeHwnd(), STKWM_POPUPBARCREATE, 0,
                                     reinterpret_cast<win::LPARAM>(&record)) &&
                    dynamic_cast<CSTKPopupBar*>(record.pCommandBar)) {
                    bar = record.pCommandBar;
                    text = record.strCaption;
                }
            }
            if (!bar)
                bar = newPopupBar();
            popup->SetCaption(text);
            // The bar gets its command bars before the menu is loaded, because controls made from
            // menu items look up their actions through them.
            bar->SetCommandBars(GetCommandBars());
            if (sub)
                bar->LoadMenu(sub, win::TRUE);
            // Destroying a menu destroys its submenus too, so this waits until the bar has read
            // the submenu.
            if (menu)
                win::DestroyMenu(menu);
        }
        popup->SetCommandBar(bar);
    }
    // A custom control keeps the type its constructor gave it.
    if (type != stkControlCustom)
        control->SetType(type);
    return SetupControl(control, id, parameter, before, temporary);
}

// An existing action is used whatever the id. A new one is added only when actions are enabled and
// the id is in range and not reserved: 40001 gets an action, while 9155 is stored on the control
// itself.
void CSTKControls::bindOrTakeId(CSTKControl* control, int id, const win::CString* caption) {
    CSTKCommandBars* bars = GetCommandBars();
    CSTKControlAction* action = bars && bars->GetActions() ? bars->GetActions()->FindAction(id) : nullptr;
    if (!action && bars && bars->IsActionsEnabled() && id >= 1 && id <= kMaxActionId && !keepsOwnId(id))
        action = bars->GetActions()->Add(id);
    if (action) {
        control->SetAction(action);
        // The caption only fills an empty one, so the first menu item with an id names the action
        // and later items do not rename it.
        if (caption && action->GetCaption().IsEmpty())
            action->SetCaption(*caption);
        return;
    }
    control->SetID(id);
    if (caption)
        control->SetCaption(*caption);
}

CSTKControl* CSTKControls::SetupControl(CSTKControl* control, int id, const win::CString& parameter, int before,
                                        win::BOOL temporary) {
    if (!control)
        return nullptr;
    control->SetParameter(parameter);
    control->SetTemporary(temporary);
    // A control that already has an action keeps it, and the id is then ignored. The insertion
    // comes last, so that the parent bar is told about a control that is set up.
    if (!control->GetAction())
        bindOrTakeId(control, id, nullptr);
    return InsertAt(control, before);
}

// Turns one menu item into a control at the end of the list. The site is asked before the control
// is made and told after it is inserted. Null means that the item gives no control.
CSTKControl* CSTKControls::AddMenuItem(win::HMENU menu, int position) {
    win::HMENU sub = win::GetSubMenu(menu, position);
    int id = static_cast<int>(win::GetMenuItemID(menu, position));
    // The menu is asked for a position, not an id, and a disabled default item counts too. A menu
    // without a default gives -1, which matches no item.
    const win::BOOL isDefault =
        static_cast<int>(win::GetMenuDefaultItem(menu, win::TRUE, win::GMDI_USEDISABLED)) == position;
    if (id == kIdNoControl)
        return nullptr;
    win::CString text;
    CSTKResourceManager::Instance().GetMenuString(menu, static_cast<win::UINT>(position), &text, win::MF_BYPOSITION);
    if (text.GetLength() > 1024)
        text = text.Left(1024);
    // A submenu has no command id, but its text may carry one after a tab: "&File\t120" gives the
    // caption "&File" and the id 120. Text after the tab that is not a number leaves the id 0 and
    // is cut off all the same.
    if (sub) {
        id = 0;
        const int tab = text.Find('\t', 1);
        if (tab > 0) {
            const int number = std::atoi(text.Mid(tab + 1));
            if (number != 0)
                id = number;
            text = text.Left(tab);
        }
    }
    int type = sub ? stkControlPopup : stkControlButton;
    int style = 0;
    CSTKCommandBars* bars = GetCommandBars();
    win::CWnd* site = m_parent ? m_parent->GetOwnerSite() : (bars ? bars->GetSite() : nullptr);
    const win::HWND hwndSite = site ? site->GetSafeHwnd() : nullptr;

    CSTKControl* control = nullptr;
    STKCONTROLCREATE record;
    if (hwndSite) {
        record.nId = id;
        record.nIndex = position;
        record.hMenu = menu;
        record.pCommandBar = m_parent;
        record.strCaption = text;
        record.controlType = type;
        record.buttonStyle = style;
        // On a nonzero answer the site's id, type, caption and style replace the menu's, and a
        // control it supplies is used as it is. On zero, its changes to the record are ignored.
        if (win::SendMessage(hwndSite, STKWM_CONTROLCREATE, 0, reinterpret_cast<win::LPARAM>(&record))) {
            id = record.nId;
            type = record.controlType;
            text = record.strCaption;
            style = record.buttonStyle;
            control = record.pControl;
        }
    }
    if (!control) {
        if (type == stkControlButton ||
            (type >= stkControlComboBox && type != stkControlCustom && type <= stkControlRadioButton)) {
            control = createByType(type, id, text);
        } else if (type >= stkControlPopup && type <= stkControlSplitButtonPopup) {
            // The bar's title loses the mnemonics, while the control's own caption keeps them,
            // since bindOrTakeId is given the full text.
            auto* popup = new CSTKControlPopup;
            win::CString caption = text;
            CSTKDrawHelpers::StripMnemonics(caption);
            CSTKCommandBar* bar = nullptr;
            if (hwndSite) {
                STKPOPUPBARCREATE barRecord;
                barRecord.strCaption = caption;
                barRecord.nId = id;
                if (win::SendMessage(hwndSite, STKWM_POPUPBARCREATE, 0, reinterpret_cast<win::LPARAM>(&barRecord)) &&
                    dynamic_cast<CSTKPopupBar*>(barRecord.pCommandBar))
                    bar = barRecord.pCommandBar;
            }
            if (!bar)
                bar = newPopupBar();
            bar->SetTitle(caption);
            bar->SetCommandBars(bars);
            if (sub) {
                bar->LoadMenu(sub, win::TRUE);
            } else if (id > 0) {
                // This case arises when the site turned a plain item into a popup: there is no
                // submenu, so a positive id names the menu resource to load.
                win::HMENU loaded = nullptr;
                if (CSTKResourceManager::Instance().LoadMenu(&loaded, static_cast<win::UINT>(id)) && loaded) {
                    if (win::HMENU first = win::GetSubMenu(loaded, 0))
                        bar->LoadMenu(first, win::TRUE);
                    win::DestroyMenu(loaded);
                }
            }
            popup->SetCommandBar(bar);
            control = popup;
        }
        if (!control)
            return nullptr;
        control->SetType(type);
        if (style != control->GetStyle())
            control->SetStyle(style);
    }
    if (!control->GetAction())
        bindOrTakeId(control, id, &text);
    if (isDefault)
        control->SetItemDefault(win::TRUE);
    InsertAt(control, -1);
    // Sent after the insertion, so the site sees the control with its index and parent set.
    if (hwndSite) {
        record.pControl = control;
        win::SendMessage(hwndSite, STKWM_CONTROLCREATED, 0, reinterpret_cast<win::LPARAM>(&record));
    }
    return control;
}

// The clone is inserted before it is copied, so Copy runs on a control that already has its
// collection and parent. The collection owns the clone; the caller gets a plain pointer.
CSTKControl* CSTKControls::AddClone(const CSTKControl* control, int before, win::BOOL recursive) {
    win::CObject* object = control->GetRuntimeClass()->CreateObject();
    auto* clone = dynamic_cast<CSTKControl*>(object);
    if (!clone) {
        delete object;
        return nullptr;
    }
    InsertAt(clone, before);
    clone->Copy(control, recursive);
    return clone;
}

// Between the popup types the same object stays and only its type changes. For other changes a new
// control replaces the old one, so the caller must go on with the returned pointer. A control of
// another collection is refused with null.
CSTKControl* CSTKControls::SetControlType(CSTKControl* control, int type) {
    const auto isPopup = [](int t) {
        return t == stkControlPopup || t == stkControlButtonPopup || t == stkControlSplitButtonPopup;
    };
    if (!control || control->GetControls() != this)
        return nullptr;
    if (isPopup(control->GetType()) && isPopup(type)) {
        control->SetType(type);
        return control;
    }
    // The new control goes right behind the old one and moves into its place on removal: for index
    // 2 it is inserted at 3 and ends at 2.
    CSTKControl* made = Add(type, 0, win::CString(), control->GetIndex() + 1, win::FALSE);
    if (!made)
        return nullptr;
    made->Copy(control, win::FALSE);
    // Set again after Copy, so that the requested type stands whatever the copying brought along.
    made->SetType(type);
    Remove(control);
    return made;
}

CSTKControl* CSTKControls::SetControlType(int index, int type) { return SetControlType(GetAt(index), type); }

void CSTKControls::Remove(CSTKControl* control) {
    const auto it = std::find(m_arrControls.begin(), m_arrControls.end(), control);
    if (!control || control->GetControls() != this || it == m_arrControls.end())
        return;
    // The selection is cleared first, while the bar's indexes still match the list.
    if (control->GetSelected() && m_parent)
        m_parent->SetSelected(-1, 0);
    if (IsPermanent(control))
        return;
    // The control leaves the list before it is told, so the renumbering no longer meets it. The
    // release is last because it may destroy the control.
    m_arrControls.erase(it);
    OnControlRemoved(control);
    control->SetParent(nullptr);
    control->InternalRelease();
}

void CSTKControls::RemoveAll() {
    // Walking backwards keeps the positions still to be visited valid after each erasure.
    // Permanent controls stay.
    for (int i = GetCount() - 1; i >= 0; --i) {
        CSTKControl* control = m_arrControls[static_cast<std::size_t>(i)];
        if (IsPermanent(control))
            continue;
        m_arrControls.erase(m_arrControls.begin() + i);
        OnControlRemoved(control);
        control->InternalRelease();
    }
}

// The source must be another collection, since this one is emptied first. The original state is
// duplicated too, so the copy can tell whether it was changed.
void CSTKControls::Copy(const CSTKControls* source, win::BOOL recursive) {
    RemoveAll();
    for (const CSTKControl* control : source->m_arrControls)
        if (!control->IsTemporary())
            AddClone(control, -1, recursive);
    SetOriginalControls(source->m_pOriginalControls ? source->m_pOriginalControls->Duplicate(recursive) : nullptr);
}

// Type 0 and id -1 match anything. With recursive set, a control's own bar is searched before the
// next control, so a match deep in the first menu comes before a later one at the top level.
CSTKControl* CSTKControls::FindControl(int type, int id, win::BOOL visible, win::BOOL recursive) const {
    for (CSTKControl* control : m_arrControls) {
        if ((type == 0 || control->GetType() == type) && (id == -1 || control->GetID() == id) &&
            (!visible || control->IsVisible()))
            return control;
        if (recursive) {
            CSTKCommandBar* bar = control->GetCommandBar();
            if (bar && bar->GetControls())
                if (CSTKControl* found = bar->GetControls()->FindControl(type, id, visible, recursive))
                    return found;
        }
    }
    return nullptr;
}

CSTKControl* CSTKControls::HitTest(win::POINT point) const {
    for (CSTKControl* control : m_arrControls) {
        // The right and bottom edges are outside, so of two neighbours spanning 0 to 20 and 20 to
        // 40 only the second is hit at x = 20.
        const win::RECT& r = control->GetRect();
        if (control->IsVisible() && point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return control;
    }
    return nullptr;
}

// Finds the next usable control in the direction. Of three controls, a step forward from index 2
// wraps to 0; if no other control fits, the walk returns to 2 and gives that back. From -1 it
// starts at the first control, or at the last when going backwards, and gives -1 if nothing fits.
int CSTKControls::GetNext(int index, int direction, win::BOOL keyboard, win::BOOL skipTemporary,
                          win::BOOL popupMask) const {
    const int count = GetCount();
    if (count == 0)
        return -1;
    // The hide flags passed to IsVisible here do not count as hiding the control; popupMask takes
    // 0x20 out of them.
    const win::DWORD mask = popupMask ? 0x08 : 0x28;
    const int start = index;
    int i = index + direction;
    if (index == -1 && direction < 0)
        i = count - 1;
    int wraps = 0;
    // A walk from -1 ends at the far end; any other walk wraps once.
    for (int steps = 0; steps <= count + 1; ++steps) {
        if (i >= count || i < 0) {
            if (start == -1 || ++wraps > 1)
                return -1;
            i = i >= count ? 0 : count - 1;
        }
        if (i == start)
            return start;
        const CSTKControl* control = m_arrControls[static_cast<std::size_t>(i)];
        if (control->IsVisible(mask) && (!keyboard || !(control->GetFlags() & stkFlagSkipFocus)) &&
            (!skipTemporary || !control->IsTemporary()))
            return i;
        i += direction;
    }
    return -1;
}

int CSTKControls::GetVisibleCount(win::BOOL allBits) const {
    // Unless allBits is set, a control hidden only by stkHideWrap still counts as visible.
    const win::DWORD ignore = allBits ? 0u : static_cast<win::DWORD>(stkHideWrap);
    return static_cast<int>(std::count_if(m_arrControls.begin(), m_arrControls.end(),
                                          [&](const CSTKControl* c) { return c->IsVisible(ignore); }));
}

// Counts visible controls from 0 by the same rule as GetVisibleCount: with the second of three
// hidden, n = 1 gives the third. A hidden control does not use up n, because the count drops only
// after the visibility test passes.
CSTKControl* CSTKControls::GetVisibleAt(int n, win::BOOL allBits) const {
    const win::DWORD ignore = allBits ? 0u : static_cast<win::DWORD>(stkHideWrap);
    for (CSTKControl* control : m_arrControls)
        if (control->IsVisible(ignore) && n-- == 0)
            return control;
    return nullptr;
}

// Takes over the caller's reference; null drops the original state.
void CSTKControls::SetOriginalControls(CSTKControls* original) {
    if (m_pOriginalControls)
        m_pOriginalControls->InternalRelease();
    m_pOriginalControls = original;
}

void CSTKControls::CreateOriginalControls() {
    auto* original = new CSTKOriginalControls;
    // This collection has no bar, so it needs the command bars directly, and before the clones are
    // made. The clones are recursive: submenus get bars of their own, and later edits do not reach
    // the saved state.
    original->m_pCommandBars = GetCommandBars();
    for (const CSTKControl* control : m_arrControls)
        if (!control->IsTemporary())
            original->AddClone(control, -1, win::TRUE);
    SetOriginalControls(original);
}

// The caller owns the returned collection. The original state is duplicated with it, to the same
// depth.
CSTKControls* CSTKControls::Duplicate(win::BOOL recursive) const {
    win::CObject* object = GetRuntimeClass()->CreateObject();
    auto* copy = dynamic_cast<CSTKControls*>(object);
    if (!copy) {
        delete object;
        copy = new CSTKControls;
    }
    copy->m_pCommandBars = GetCommandBars();
    for (const CSTKControl* control : m_arrControls)
        if (!control->IsTemporary())
            copy->AddClone(control, -1, recursive);
    if (m_pOriginalControls)
        copy->SetOriginalControls(m_pOriginalControls->Duplicate(recursive));
    return copy;
}

// Compares the controls pair by pair in order and skips temporary ones on both sides, so expanded
// list entries make no difference: A, temporary, B equals A, B.
win::BOOL CSTKControls::IsEqual(const CSTKControls* other) const {
    auto a = m_arrControls.begin();
    auto b = other->m_arrControls.begin();
    for (;;) {
        while (a != m_arrControls.end() && (*a)->IsTemporary())
            ++a;
        while (b != other->m_arrControls.end() && (*b)->IsTemporary())
            ++b;
        const bool endA = a == m_arrControls.end(), endB = b == other->m_arrControls.end();
        // The lists are equal only if both run out together; A, B against A gives FALSE.
        if (endA || endB)
            return endA && endB;
        if (!(*a)->Compare(*b))
            return win::FALSE;
        ++a;
        ++b;
    }
}

// A collection without a saved original state counts as changed.
win::BOOL CSTKControls::IsChanged() const { return !m_pOriginalControls || !IsEqual(m_pOriginalControls); }

}  // namespace VNT

/*
 * Implements the tool bar: its docked and floating layouts, loading and resetting its controls,
 * visibility, and its window, which can be docked, floating or stand-alone. Both layouts measure
 * through MeasureScope and show or hide two special controls, the expand button and the close
 * button, which specialControl creates on demand and keeps behind the ordinary ones. Loading reads
 * a toolbar resource, passes its ids to SetButtons, which lets the site supply or alter each
 * control by message, and then saves the originals that ResetControls later clones. Hide flags are
 * the state that ties layout, expand button and popup list together.
 */
#include "toolkit/commandbars/bars/ToolBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CMiniFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/res/Resources.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/DockContext.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <algorithm>
#include <string>

namespace VNT {

using win::CWnd;
IMPLEMENT_DYNCREATE(CSTKToolBar, CSTKCommandBar)

CSTKToolBar::CSTKToolBar() : m_pDockContext(std::make_unique<CSTKDockContext>(this)) {
    m_barType = stkBarTypeNormal;
    m_dwFlags =
        kBarFlagDockTop | kBarFlagDockBottom | kBarFlagDockLeft | kBarFlagDockRight | kBarFlagFloat | kBarFlagHideWrap;
}

CSTKToolBar::~CSTKToolBar() = default;

namespace {

// A client DC of the bar with the paint manager's control font, for
// measuring.
class MeasureScope {
public:
    explicit MeasureScope(CSTKCommandBar* bar) : m_bar(bar), m_screen(win::GetDC(bar->GetSafeHwnd())) {
        m_dc.Attach(m_screen);
        m_old = m_dc.SelectObject(bar->GetPaintManager()->GetControlFont(bar->GetPosition(), win::FALSE));
    }
    // Undoes the constructor in reverse order: the old font goes back, then the wrapper lets go of
    // the DC so that its destructor cannot delete it, then the DC returns to the window. The bar
    // must keep the same window for the whole scope.
    ~MeasureScope() {
        if (m_old)
            m_dc.SelectObject(m_old);
        m_dc.Detach();
        win::ReleaseDC(m_bar->GetSafeHwnd(), m_screen);
    }
    MeasureScope(const MeasureScope&) = delete;
    MeasureScope& operator=(const MeasureScope&) = delete;
    win::CDC* dc() { return &m_dc; }

private:
    CSTKCommandBar* m_bar;
    win::HDC m_screen;
    win::CDC m_dc;
    // The font selected before; stays null when the selection failed, and then nothing is put
    // back.
    win::CFont* m_old = nullptr;
};

// The message box's exclamation icon.
constexpr win::UINT kIconExclamation = 0x30;
// The extended style of windows that lay out right to left.
constexpr win::DWORD kExLayoutRtl = 0x00400000;

// Without command bars there is no such option, and the answer is false.
bool showExpandAlways(const CSTKCommandBars* bars) { return bars && bars->GetOptions().bShowExpandButtonAlways; }

}  // namespace

CSTKToolBar::CControlButtonExpand::CControlButtonExpand() {
    m_controlType = stkControlButtonPopup;
    m_dwFlags = 0x1C;
    SetCaption("Toolbar Options");
}

// Layout decides which controls wrap out of sight, so the state is taken whenever the button is
// placed. Draw then uses the flag without scanning the controls again.
void CSTKToolBar::CControlButtonExpand::SetRect(const win::RECT& rect) {
    CSTKControlPopup::SetRect(rect);
    m_bHiddenExists = win::FALSE;
    if (auto* bar = dynamic_cast<CSTKToolBar*>(GetParent()))
        m_bHiddenExists = bar->GetHiddenControls().empty() ? win::FALSE : win::TRUE;
}

// Opening builds a fresh list before the base class runs, so the popup shows what is hidden at
// this moment. Closing goes straight to the base class. The button is redrawn in both cases.
win::BOOL CSTKToolBar::CControlButtonExpand::OnSetPopup(win::BOOL popup) {
    auto* bar = dynamic_cast<CSTKToolBar*>(GetParent());
    if (popup && bar) {
        CSTKCommandBars* bars = bar->GetCommandBars();
        CSTKPopupBar* list = CSTKPopupToolBar::CreatePopupBar(bars);
        list->SetCustomizable(win::FALSE);
        // The command bars fill it from the whole dock row; without them
        // it lists the bar's own hidden controls.
        if (bars)
            bars->AddExpandHiddenControls(bar, list);
        else
            bar->FillExpandPopup(list);
        if (bars && (bars->GetOptions().bShowExpandButtonAlways || bars->IsCustomizable()))
            bar->addCustomizeEntry(list);
        SetCommandBar(list);
    }
    const win::BOOL done = CSTKControlPopup::OnSetPopup(popup);
    if (bar)
        bar->RedrawControl(this);
    return done;
}

void CSTKToolBar::CControlButtonExpand::Draw(win::CDC* dc) {
    CSTKCommandBar* bar = GetParent();
    if (!bar)
        return;
    // Here the paint manager's last argument is the hidden flag; calcDockingLayout passes a size
    // in the same place.
    win::BOOL hidden = m_bHiddenExists;
    bar->GetPaintManager()->DrawSpecialControl(dc, bar->GetPosition() == stkBarFloating ? 3 : 0, this, bar, win::TRUE,
                                               &hidden);
}

CSTKToolBar::CControlButtonHide::CControlButtonHide() {
    m_dwFlags = 0x1A;
    SetCaption("Close");
}

// The bar is hidden, not destroyed, and SetVisible tells the site about it.
void CSTKToolBar::CControlButtonHide::OnExecute() {
    if (CSTKCommandBar* bar = GetParent())
        bar->SetVisible(win::FALSE);
}

void CSTKToolBar::CControlButtonHide::Draw(win::CDC* dc) {
    if (CSTKCommandBar* bar = GetParent())
        bar->GetPaintManager()->DrawSpecialControl(dc, 2, this, bar, win::TRUE, nullptr);
}

// Keeps a special control behind the ordinary ones. In [A, expand, B] the ordinary B follows, so
// the order becomes [A, B, expand]; a control followed by nothing but temporary ones stays where
// it is.
void CSTKToolBar::keepAfterControls(CSTKControl* special) {
    // Not while an index of the bar is held: moving would change it.
    if (m_nSelected != -1 || m_nPopuped != -1)
        return;
    bool ownAfter = false;
    for (int i = special->GetIndex() + 1; i < m_pControls->GetCount() && !ownAfter; ++i)
        ownAfter = !m_pControls->GetAt(i)->IsTemporary();
    if (!ownAfter)
        return;
    // The reference taken here becomes the collection's again; leaving the
    // collection unbinds the action, which is bound again.
    special->InternalAddRef();
    CSTKControlAction* action = special->GetAction();
    m_pControls->Remove(special);
    m_pControls->InsertAt(special, -1);
    if (action)
        special->SetAction(action);
}

// Finds the control by id or makes it, so repeated layouts reuse one instance. An id other than
// the expand button's gives a close button. New ones are appended, and found ones are moved back
// to the end if needed.
CSTKControl* CSTKToolBar::specialControl(int id) {
    if (CSTKControl* found = m_pControls->FindControl(id)) {
        keepAfterControls(found);
        return found;
    }
    CSTKControl* made = nullptr;
    if (id == kIdExpandButton)
        made = new CControlButtonExpand;
    else
        made = new CControlButtonHide;
    m_pControls->SetupControl(made, id, win::CString(), -1, win::TRUE);
    return made;
}

std::vector<CSTKControl*> CSTKToolBar::GetHiddenControls() const {
    std::vector<CSTKControl*> hidden;
    for (int i = 0; i < m_pControls->GetCount(); ++i) {
        CSTKControl* control = m_pControls->GetAt(i);
        // An exact comparison, not a bit test: a control that is hidden for another reason as well
        // does not count as wrapped.
        if (control && control->GetHideFlags() == stkHideWrap)
            hidden.push_back(control);
    }
    return hidden;
}

// The popup gets clones and the bar keeps its own controls. Their hide flags are cleared because
// the sources were chosen for being hidden and the copies have to show.
void CSTKToolBar::FillExpandPopup(CSTKPopupBar* popup) const {
    for (CSTKControl* control : GetHiddenControls()) {
        CSTKControl* copy = popup->GetControls()->AddClone(control);
        if (copy)
            copy->SetHideFlags(0);
    }
}

// Floating bars have a fixed frame of 3 pixels. Docked ones take the theme's borders, with the
// gripper's size added at the left and top.
win::RECT CSTKToolBar::GetBorders() {
    if (m_barPosition == stkBarFloating)
        return win::RECT{3, 3, 3, 3};
    win::RECT borders = GetPaintManager()->GetCommandBarBorders(this);
    if (m_dwBarStyle & kBarStyleGripper) {
        const win::SIZE gripper = GetPaintManager()->DrawCommandBarGripper(nullptr, this, win::FALSE);
        borders.left += gripper.cx;
        borders.top += gripper.cy;
    }
    return borders;
}

win::SIZE CSTKToolBar::CalcDockingLayout(int length, win::DWORD mode, int width) {
    // Measuring (without LM_COMMIT) leaves the controls where the last
    // committed layout put them: a dock bar measures bars at other lengths
    // after placing them.
    struct Kept {
        CSTKControl* control;
        win::RECT rect;
        win::DWORD hide;
        win::BOOL wrap;
    };
    // Stays empty when the layout is committed, so the restoring loop below then does nothing.
    std::vector<Kept> kept;
    if (!(mode & LM_COMMIT))
        for (int i = 0; i < m_pControls->GetCount(); ++i)
            if (CSTKControl* c = m_pControls->GetAt(i))
                kept.push_back(Kept{c, c->GetRect(), c->GetHideFlags(), c->GetWrap()});
    const win::SIZE size = calcDockingLayout(length, mode, width);
    for (const Kept& k : kept) {
        // The layout may have inserted or moved the special controls. An entry whose index does
        // not lead back to the same control is left alone.
        if (m_pControls->GetAt(k.control->GetIndex()) != k.control)
            continue;
        k.control->SetHideFlags(k.hide);
        k.control->SetWrap(k.wrap);
        // The rectangle comes last. The expand button's SetRect scans for hidden controls, and by
        // then the controls before it in the collection have their flags back.
        k.control->SetRect(k.rect);
    }
    return size;
}

// Lays out the controls first without the expand button and then decides whether room for it is
// needed. The result is either final at once (done) or computed again with a border widened by the
// button's length.
win::SIZE CSTKToolBar::calcDockingLayout(int length, win::DWORD mode, int width) {
    MeasureScope measure(this);
    win::RECT borders = GetBorders();
    if (CSTKControl* close = m_pControls->FindControl(kIdCloseButton))
        close->SetHideFlags(stkHideGeneric);
    const bool horzDock = (mode & LM_HORZDOCK) != 0;
    // Reserves the button's length at the far end: right for a horizontal bar, bottom for a
    // vertical one.
    const auto widenEnd = [&]() {
        if (horzDock)
            borders.right += kExpandButtonLength;
        else
            borders.bottom += kExpandButtonLength;
    };
    CSTKControl* expand = nullptr;
    win::SIZE size{0, 0};
    bool done = false;
    if (!m_bShowExpandButton)
        if (CSTKControl* old = m_pControls->FindControl(kIdExpandButton))
            old->SetHideFlags(stkHideGeneric);
    if (m_bShowExpandButton) {
        expand = specialControl(kIdExpandButton);
        // Hidden during the layout, so that it does not take a place among the ordinary controls.
        expand->SetHideFlags(stkHideGeneric);
        if (showExpandAlways(GetCommandBars())) {
            // The button is certain to show, so its room is reserved at once and the single pass
            // below is enough.
            widenEnd();
        } else if (mode & LM_COMMIT) {
            win::DWORD m = mode;
            size = m_pControls->CalcLayout(measure.dc(), length, &m, borders, width);
            // If nothing wrapped out of sight, the button stays hidden and this size stands.
            // Otherwise the pass below runs again with less room, which may hide further controls.
            if (GetHiddenControls().empty())
                done = true;
            else
                widenEnd();
        } else {
            win::DWORD m = mode;
            size = m_pControls->CalcLayout(measure.dc(), length, &m, borders, width);
            // The mode is passed by pointer, so the second call starts from a fresh copy and not
            // from what the first may have left there.
            m = mode;
            // Asking for a length of 1 gives the shortest layout. The size is then at least that
            // plus the button: with 40 measured, 35 shortest and a button 10 long, the bar reports
            // 45. With one visible control or none, no room is added.
            const win::SIZE shortest = m_pControls->CalcLayout(measure.dc(), 1, &m, borders, width);
            if (m_pControls->GetVisibleCount(win::FALSE) > 1) {
                if (horzDock)
                    size.cx = std::max(size.cx, shortest.cx + kExpandButtonLength);
                else
                    size.cy = std::max(size.cy, shortest.cy + kExpandButtonLength);
            }
            done = true;
        }
    }
    if (!done) {
        win::DWORD m = mode;
        size = m_pControls->CalcLayout(measure.dc(), length, &m, borders, width);
        if (expand) {
            // Reached when room was reserved for the button. It becomes visible and goes to the
            // paint manager with no DC and drawing off, together with the finished size.
            expand->SetHideFlags(0);
            GetPaintManager()->DrawSpecialControl(nullptr, 0, expand, this, win::FALSE, &size);
        }
    }
    // A measuring call leaves the pending mark set, so the redraw waits for the layout that is
    // really applied.
    if ((m_dwState & kBarLayoutPending) && (mode & LM_COMMIT)) {
        m_dwState &= ~kBarLayoutPending;
        Redraw(nullptr, win::TRUE);
    }
    return size;
}

// Layout of a floating bar. A title strip as high as the gripper, h, sits above the controls,
// which is why the top border is 3 + h + 1. The close and expand buttons are placed in that strip
// by hand, from the right, after the controls have set the width.
win::SIZE CSTKToolBar::CalcDynamicLayout(int length, win::DWORD mode) {
    MeasureScope measure(this);
    const int h = static_cast<int>(GetPaintManager()->DrawCommandBarGripper(measure.dc(), this, win::FALSE).cy);
    const win::RECT borders{3, 3 + h + 1, 3, 3};
    CSTKControl* close = nullptr;
    CSTKControl* expand = nullptr;
    if (m_bCloseable) {
        close = specialControl(kIdCloseButton);
        // Both buttons are hidden while the controls are laid out, as they belong in the title
        // strip and not in the rows.
        close->SetHideFlags(stkHideGeneric);
    }
    if (m_bShowExpandButton && GetCommandBars()) {
        expand = specialControl(kIdExpandButton);
        expand->SetHideFlags(stkHideGeneric);
    } else if (CSTKControl* old = m_pControls->FindControl(kIdExpandButton)) {
        old->SetHideFlags(stkHideGeneric);
    }
    win::SIZE size{0, 0};
    win::DWORD m = mode;
    // A popup-type bar has its own layout and does not use the requested length.
    if (m_barType == stkBarTypePopup)
        size = m_pControls->CalcPopupLayout(measure.dc(), 0, borders);
    else
        size = m_pControls->CalcLayout(measure.dc(), length, &m, borders);
    // r is the right edge still free in the title strip. With a width of 200 and h = 16, the close
    // button gets {181,3,197,19} and the expand button after it {165,3,181,19}.
    int r = size.cx - 3;
    if (close) {
        close->SetHideFlags(0);
        close->SetRect(win::RECT{r - h, 3, r, h + 3});
        r -= h;
        if (expand)
            expand->SetWrap(win::TRUE);
    }
    // When floating, the button shows under the always-show option, and not if it would start at
    // or beyond the left edge.
    if (expand && r - h > 0 && (!GetCommandBars() || showExpandAlways(GetCommandBars()))) {
        expand->SetWrap(win::TRUE);
        expand->SetHideFlags(0);
        expand->SetRect(win::RECT{r - h, 3, r, 3 + h});
    }
    if ((m_dwState & kBarLayoutPending) && (mode & LM_COMMIT)) {
        m_dwState &= ~kBarLayoutPending;
        Redraw(nullptr, win::TRUE);
    }
    return size;
}

// Replaces all controls. A zero id is a separator: it adds nothing itself but makes the next
// control begin a group, so {10, 0, 0, 20} gives two controls with one group break before 20. Null
// ids leave the bar empty.
void CSTKToolBar::SetButtons(const win::UINT* ids, int count) {
    m_pControls->RemoveAll();
    win::BOOL group = win::FALSE;
    for (int i = 0; ids && i < count; ++i) {
        if (ids[i] == 0) {
            group = win::TRUE;
            continue;
        }
        // Carries the proposal to the site. The handler may supply a finished control in it or
        // change the type and style used below. SendMessage returns after handling, so the address
        // of this local is valid for the whole call.
        STKCONTROLCREATE record;
        record.nId = static_cast<int>(ids[i]);
        record.nIndex = m_pControls->GetCount();
        record.pCommandBar = this;
        record.strCaption = m_strTitle;
        record.controlType = stkControlButton;
        win::CWnd* site = GetSite();
        if (site && site->GetSafeHwnd())
            site->SendMessage(STKWM_CONTROLCREATE, 0, reinterpret_cast<win::LPARAM>(&record));
        CSTKControl* control = record.pControl;
        if (control) {
            m_pControls->Add(control);
        } else {
            control = m_pControls->Add(record.controlType, record.nId);
            // The group mark is not cleared here, so the separator applies to the next control
            // that does get made.
            if (!control)
                continue;
            control->SetStyle(record.buttonStyle);
            if (record.controlType == stkControlPopup)
                control->SetIconId(record.nId);
        }
        if (group)
            control->SetBeginGroup(win::TRUE);
        group = win::FALSE;
        // Sent once the control is in the collection and its group mark is set, so the handler
        // meets a bar that already contains it.
        if (site && site->GetSafeHwnd())
            site->SendMessage(STKWM_CONTROLCREATED, 0, reinterpret_cast<win::LPARAM>(&record));
    }
}

win::BOOL CSTKToolBar::LoadToolBar(win::UINT id, win::BOOL loadIcons) {
    return CSTKResourceManager::Instance().LoadToolBar(this, id, loadIcons);
}

// Loads the bar from a toolbar resource, read as 16-bit words: width at byte 2, height at 4, item
// count at 6, ids from 8 on. The id is set and the old controls are removed before anything is
// checked, so a failure leaves the bar changed; ResetControls restores it for that reason.
win::BOOL CSTKToolBar::LoadToolBar(win::HINSTANCE module, win::UINT id, win::BOOL loadIcons) {
    SetBarID(static_cast<int>(id & 0xFFFF));
    m_pControls->RemoveAll();
    if ((id & 0xFFFF) == 0)
        return win::FALSE;
    const win::BYTE* data = nullptr;
    win::DWORD size = 0;
    // The header takes 8 bytes, and reading the count touches bytes 6 and 7.
    if (!win::findResourceBytes(module, win::MAKEINTRESOURCE(id), win::RT_TOOLBAR, &data, &size) || size < 8)
        return win::FALSE;
    // Low byte first: bytes 0x34, 0x12 give 0x1234. There is no bounds check here, so the size
    // tests around it must come before a read.
    const auto word = [&](std::size_t at) { return static_cast<win::UINT>(data[at] | (data[at + 1] << 8)); };
    const int width = static_cast<int>(word(2));
    const int height = static_cast<int>(word(4));
    const win::UINT count = word(6);
    // A count the bytes do not hold is a damaged resource, not a shorter bar.
    if (8 + 2 * static_cast<std::size_t>(count) > size)
        return win::FALSE;
    // Three items, for example, need 8 + 2 * 3 = 14 bytes, which the test above has ensured.
    std::vector<win::UINT> ids;
    ids.reserve(count);
    for (win::UINT i = 0; i < count; ++i)
        ids.push_back(word(8 + 2 * static_cast<std::size_t>(i)));
    SetButtons(ids.data(), static_cast<int>(ids.size()));
    if (loadIcons) {
        // The resource may come from another module than the one passed in, and the icons are
        // loaded from where it was found. A failure here returns FALSE although the controls are
        // already in place.
        win::HINSTANCE holder = win::resourceModuleFor(module, win::MAKEINTRESOURCE(id), win::RT_TOOLBAR);
        if (!CSTKImageManager::Instance().SetIcons(holder, id & 0xFFFF))
            return win::FALSE;
    }
    // A width of 16 leaves the bar's icon size untouched, whatever the height.
    if (width != 16)
        SetIconSize(win::SIZE{width, height});
    // Saves the set just loaded, so it has to follow SetButtons. ResetControls clones from this
    // copy and then needs no resource.
    m_pControls->CreateOriginalControls();
    return win::TRUE;
}

win::CString CSTKToolBar::GetResetQuestion() const {
    std::string question = CSTKResourceManager::Instance().LoadString(kIdResetQuestion).GetString();
    // The title is inserted by search and not by a format call, so a percent sign in it has no
    // effect. A text without the placeholder stays as it is.
    const std::size_t at = question.find("%s");
    if (at != std::string::npos)
        question.replace(at, 2, m_strTitle.GetString());
    return win::CString(question.c_str());
}

// Refuses bars that are not built in, have no id or may not be customized. The question can be
// skipped by passing false.
win::BOOL CSTKToolBar::ResetToolBar(win::BOOL ask) {
    if (!m_bBuiltIn || GetBarID() == 0 || !IsCustomizable())
        return win::FALSE;
    if (ask &&
        win::MessageBox(m_hWnd, GetResetQuestion().GetString(), "", win::MB_OKCANCEL | kIconExclamation) != win::IDOK)
        return win::FALSE;
    return ResetControls();
}

win::BOOL CSTKToolBar::ResetControls() {
    // Without either source a reload would empty the bar.
    if (!m_pControls->GetOriginalControls() && GetBarID() == 0)
        return win::FALSE;
    // Loading empties the bar before it finds out the resource is missing:
    // a failed load puts the controls back.
    if (CSTKControls* original = m_pControls->GetOriginalControls()) {
        // The extra reference keeps the saved list alive while RemoveAll empties the collection it
        // hangs on. It is set again as the original list after cloning.
        original->InternalAddRef();
        m_pControls->RemoveAll();
        for (int i = 0; i < original->GetCount(); ++i)
            if (CSTKControl* control = original->GetAt(i); control && !control->IsTemporary())
                m_pControls->AddClone(control);
        m_pControls->SetOriginalControls(original);
    } else {
        // A full copy taken before the load, since LoadToolBar removes the controls before it
        // looks for the resource.
        CSTKControls* kept = m_pControls->Duplicate();
        const int id = GetBarID();
        const win::BOOL loaded = LoadToolBar(static_cast<win::UINT>(id), win::FALSE);
        if (!loaded) {
            m_pControls->Copy(kept);
            // LoadToolBar stored the id cut to 16 bits; this puts the full value back.
            SetBarID(id);
        }
        kept->InternalRelease();
        if (!loaded)
            return win::FALSE;
    }
    // The site hears of the reset before states and layout are refreshed, so controls it changes
    // in its handler are included in both.
    if (win::CWnd* site = GetSite(); site && site->GetSafeHwnd())
        site->SendMessage(STKWM_TOOLBARRESET, 0, reinterpret_cast<win::LPARAM>(this));
    UpdateCommandUI();
    OnRecalcLayout();
    return win::TRUE;
}

// Does nothing when the state is the same, so a repeated call neither notifies the site nor marks
// the layout as changed.
void CSTKToolBar::SetVisible(win::BOOL visible) {
    if ((m_bVisible != 0) == (visible != 0))
        return;
    // Keyboard tracking ends while the bar is still visible.
    if (!visible && m_nTrackingMode)
        SetTrackingMode(0);
    CSTKCommandBar::SetVisible(visible);
    if (m_hWnd)
        ShowWindow(visible ? win::SW_SHOWNOACTIVATE : win::SW_HIDE);
    CSTKCommandBars* bars = GetCommandBars();
    // A docked bar takes space in the frame, so its neighbours have to be arranged again. A
    // floating one does not.
    if (bars && m_pDockBar)
        bars->RecalcFrameLayout(win::FALSE);
    if (bars && bars->GetSite() && bars->GetSite()->GetSafeHwnd())
        bars->GetSite()->SendMessage(STKWM_TOOLBARVISIBLE, reinterpret_cast<win::WPARAM>(this), visible);
    if (bars)
        bars->GetOptions().bDirtyState = win::TRUE;
}

// Without a window or command bars there is nothing to dock, so the position is just stored, and
// FALSE still comes back if the command bars are missing. With both, sides go to docking and the
// floating position to floating; other values are refused.
win::BOOL CSTKToolBar::SetPosition(int position) {
    CSTKCommandBars* bars = GetCommandBars();
    if (!m_hWnd || !bars) {
        if (position < stkBarTop || position > stkBarNone)
            return win::FALSE;
        SetBarPosition(position);
        return bars ? win::TRUE : win::FALSE;
    }
    if (position >= stkBarTop && position <= stkBarRight)
        return bars->DockCommandBar(this, position);
    if (position == stkBarFloating)
        return bars->FloatCommandBar(this);
    return win::FALSE;
}

void CSTKToolBar::SetPreviewMode(win::BOOL preview) {
    // A second entry would remember the hidden state as the bar's own.
    if ((m_bPreviewMode != 0) == (preview != 0))
        return;
    m_bPreviewMode = preview;
    if (preview) {
        m_bVisibleBeforePreview = m_bVisible;
        if (m_bVisible) {
            // Written directly and not through SetVisible, so a preview sends the site no message
            // and does not mark the layout as changed.
            m_bVisible = win::FALSE;
            if (m_hWnd)
                ShowWindow(win::SW_HIDE);
        }
        return;
    }
    // A bar that was hidden before the preview stays hidden.
    if (!m_bVisibleBeforePreview)
        return;
    m_bVisible = win::TRUE;
    if (m_hWnd)
        ShowWindow(win::SW_SHOWNOACTIVATE);
    if (m_barType == stkBarTypeMenuBar)
        if (CSTKCommandBars* bars = GetCommandBars())
            bars->RecalcFrameLayout(win::FALSE);
}

// Makes a stand-alone bar inside an ordinary parent, without command bars arranging it. The one
// style argument is split: the low 16 bits and the gripper bit become the bar style, the rest the
// window style. Gripper aside, 0x50002000 gives 0x2000 and 0x50000000.
win::BOOL CSTKToolBar::Create(win::DWORD style, win::CWnd* parent, win::UINT id) {
    m_dwBarStyle = (style & 0xFFFF) | (style & kBarStyleGripper);
    const char* cls = win::AfxRegisterWndClass(win::CS_DBLCLKS, win::LoadCursor(nullptr, win::IDC_ARROW));
    const win::DWORD windowStyle =
        (style & 0xFFFF0000u & ~kBarStyleGripper) | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
    if (!CreateEx(0, cls, "", windowStyle, 0, 0, 0, 0, parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<win::HMENU>(static_cast<win::UINT_PTR>(id))))
        return win::FALSE;
    m_barPosition = stkBarTop;
    // Turns on the Tab handling in OnHookKeyDown. The dock context is dropped along with it, so
    // later code must expect that pointer to be null.
    m_bStandAlone = win::TRUE;
    m_pDockContext.reset();
    m_dwFlags &= ~0x3Fu;
    return win::TRUE;
}

// Lets Tab and Shift+Tab leave a stand-alone bar for the parent's neighbouring tab stop, wrapping
// round at the ends. Other keys, other bars and a parent with no further stop go to the base
// class.
int CSTKToolBar::OnHookKeyDown(win::UINT key, win::LPARAM keyData) {
    if (m_bStandAlone && key == static_cast<win::UINT>(win::VK_TAB) && m_hWnd) {
        // A negative state means the key is down.
        const bool back = win::GetKeyState(win::VK_SHIFT) < 0;
        win::HWND parent = win::GetParent(m_hWnd);
        // The parent's tab stops in order, this bar among them.
        std::vector<win::HWND> stops;
        for (win::HWND child = parent ? win::GetWindow(parent, win::GW_CHILD) : nullptr; child;
             child = win::GetWindow(child, win::GW_HWNDNEXT)) {
            const auto childStyle = static_cast<win::DWORD>(win::GetWindowLongPtr(child, win::GWL_STYLE));
            // The bar is listed even without a tab stop style, because its place is the starting
            // point for the step. Other windows must be tab stops, visible and enabled.
            if (child == m_hWnd ||
                ((childStyle & win::WS_TABSTOP) && win::IsWindowVisible(child) && win::IsWindowEnabled(child)))
                stops.push_back(child);
        }
        const auto self = std::find(stops.begin(), stops.end(), m_hWnd);
        if (stops.size() > 1 && self != stops.end()) {
            const std::size_t at = static_cast<std::size_t>(self - stops.begin());
            // Adding the count before subtracting keeps the unsigned index from going below zero.
            // With three stops, going back from 0 gives (0 + 3 - 1) % 3 = 2, and going forward
            // from 2 gives 0.
            const std::size_t next = back ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
            // The focus moves first: ending the tracking of a focused bar
            // would hand it to the next tab stop on its own.
            win::SetFocus(stops[next]);
            SetTrackingMode(0);
            return 1;
        }
    }
    return CSTKCommandBar::OnHookKeyDown(key, keyData);
}

// Creates the window on first use and afterwards switches the same window between docked and
// floating, so it serves both for making a bar and for moving it. FALSE is returned when the
// window cannot be made.
win::BOOL CSTKToolBar::CreateBarWindow(win::CWnd* parent, win::BOOL floating) {
    if (!m_hWnd) {
        // A remembered point of 0,0 counts as none, and the bar then starts at 100,100. The size
        // is zero here and comes from a later layout.
        const win::POINT at = (m_ptMRUFloat.x || m_ptMRUFloat.y) ? m_ptMRUFloat : win::POINT{100, 100};
        const char* cls = win::AfxRegisterWndClass(win::CS_DBLCLKS, win::LoadCursor(nullptr, win::IDC_ARROW));
        const win::DWORD style = (floating ? win::WS_POPUP : win::WS_CHILD) | win::WS_CLIPSIBLINGS |
                                 win::WS_CLIPCHILDREN | win::MFS_SYNCACTIVE;
        // Bars of a right-to-left site lay out right to left too.
        win::DWORD exStyle = 0;
        if (CSTKCommandBars* bars = GetCommandBars();
            bars && bars->GetSite() && bars->GetSite()->GetSafeHwnd() &&
            (static_cast<win::DWORD>(win::GetWindowLongPtr(bars->GetSite()->GetSafeHwnd(), win::GWL_EXSTYLE)) &
             kExLayoutRtl))
            exStyle = kExLayoutRtl;
        if (!CreateEx(exStyle, cls, m_strTitle, style, at.x, at.y, 0, 0, parent ? parent->GetSafeHwnd() : nullptr,
                      nullptr))
            return win::FALSE;
        ShowWindow(win::SW_SHOWNOACTIVATE);
    }
    auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(m_hWnd, win::GWL_STYLE));
    // The site owns the bar docked or floating: commands go to it, not to
    // the dock bar that is the docked bar's parent (a bar docked by a
    // loaded layout would otherwise ask the dock bar for its commands'
    // states and find no handler for any of them).
    CSTKCommandBars* bars = GetCommandBars();
    win::CWnd* site = bars ? bars->GetSite() : nullptr;
    // Docked without a live site, or floating, the owner is the given parent.
    SetOwner(!floating && site && site->GetSafeHwnd() ? site : parent);
    if (floating) {
        // WS_CHILD and WS_POPUP exclude each other, so one is cleared as the other is set.
        style = (style & ~win::WS_CHILD) | win::WS_POPUP | win::MFS_SYNCACTIVE;
        win::SetWindowLongPtr(m_hWnd, win::GWL_STYLE, static_cast<win::LONG_PTR>(style));
        win::SetParent(m_hWnd, nullptr);
    } else {
        // The window has to be a child by style before SetParent puts it into the dock bar.
        style = (style & ~win::WS_POPUP) | win::WS_CHILD;
        win::SetWindowLongPtr(m_hWnd, win::GWL_STYLE, static_cast<win::LONG_PTR>(style));
        // Skipped when the parent is already right, as after a fresh creation, which saves a
        // needless move between windows.
        if (parent && GetParent() != parent)
            win::SetParent(m_hWnd, parent->GetSafeHwnd());
    }
    return win::TRUE;
}

}  // namespace VNT

#include "toolkit/ribbon/window/RibbonWnd.h"

#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/CustomizeDrag.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/ribbon/bar/RibbonNavigation.h"
#include "toolkit/ribbon/window/RibbonCommandUpdate.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace VNT {

namespace {

constexpr win::UINT kRibbonScSysCommand = 0x0112;
constexpr int kRibbonWndKeyShift = 0x10;
// The caption hit codes of the sizing edges.
constexpr int kRibbonHitSizeFirst = 10;
constexpr int kRibbonHitSizeLast = 17;
constexpr int kRibbonWndMenuRow = 22;
// Asks the frame for its system menu at a screen position.
constexpr win::UINT kRibbonWndSystemMenu = 0x313;
constexpr int kRibbonWndMenuWidth = 260;
// A menu row of the overflow popup: runs the quick-access control of its id.
constexpr unsigned kRibbonWndRunQuickAccess = 0x8000;

// The visible rows of a menu, top to bottom.
std::vector<const STKRibbonMenuItem*> ribbonMenuRows(const std::vector<STKRibbonMenuItem>& items) {
    std::vector<const STKRibbonMenuItem*> rows;
    for (const STKRibbonMenuItem& item : items)
        if (item.visible)
            rows.push_back(&item);
    return rows;
}

// The row a key moves a menu's selection to among the visible rows that can
// run (Up and Shift+Tab back, Down and Tab on, wrapping); -1 for other keys
// or when no row can run.
int ribbonMenuStep(const std::vector<const STKRibbonMenuItem*>& rows, int selected, int key, bool shift) {
    const bool back = key == kRibbonKeyUp || (key == kRibbonKeyTab && shift);
    if (!back && key != kRibbonKeyDown && key != kRibbonKeyTab)
        return -1;
    const int count = static_cast<int>(rows.size());
    int row = selected < 0 ? (back ? count : -1) : selected;
    for (int step = 0; step < count; ++step) {
        row = (row + (back ? count - 1 : 1)) % count;
        if (rows[static_cast<std::size_t>(row)]->enabled && !rows[static_cast<std::size_t>(row)]->bold)
            return row;
    }
    return -1;
}

// A menu of the ribbon and its keyboard selection (a visible row, -1 none).
struct RibbonWndMenu {
    std::vector<STKRibbonMenuItem> items;
    int selected = -1;
};

// The ribbon's form of a command-bar control dragged onto it; none for a
// control that hosts a window of its own, which has no ribbon form.
std::unique_ptr<CSTKRibbonControl> ribbonControlOf(const CSTKControl* control) {
    if (!control || control->GetType() == stkControlCustom || control->GetType() == stkControlError)
        return nullptr;
    int type = control->GetType();
    if (type == stkControlPopup || type == stkControlButtonPopup || type == stkControlSplitButtonPopup)
        type = stkRibbonPopup;
    auto copy =
        std::make_unique<CSTKRibbonControl>(control->GetID(), std::string(control->GetCaption().GetString()), type);
    copy->tooltip = control->GetTooltip().GetString();
    return copy;
}

}  // namespace

void CSTKRibbonFrameIntegration::RequestRecalc() {
    CSTKFrameIntegration::RequestRecalc();
    if (m_frame)
        win::PostMessage(m_frame, kRecalcMessage, 0, 0);
}

void CSTKRibbonFrameIntegration::PostSysCommand(int command, win::POINT screen) {
    if (m_frame)
        win::PostMessage(m_frame, kRibbonScSysCommand, static_cast<win::WPARAM>(command),
                         static_cast<win::LPARAM>((screen.y & 0xFFFF) << 16 | (screen.x & 0xFFFF)));
}

CSTKRibbonWnd::CSTKRibbonWnd(CSTKRibbonBar& bar, STKPaintThemes::CSTKRibbonTheme& theme) : m_bar(bar), m_theme(theme) {
    // A bar of the ribbon type: no gripper, no expand button, not
    // customisable as a tool bar, and neither dragged nor floated away
    // from the top.
    SetType(stkBarTypeRibbon);
    SetFlags(kRibbonBarFlags);
    SetCustomizable(win::FALSE);
    SetBarStyle(0);
    SetShowExpandButton(win::FALSE);
    // Unlike a menu bar it may be hidden from the tool-bars list.
    SetCloseable(win::TRUE);
    // The ribbon keeps its tabs, groups and quick access in a file of its
    // own; the command bars' saved layout, which would bring it back as a
    // plain menu bar, leaves it out.
    SetLeftOutOfSaving(win::TRUE);
    SetTitle("Ribbon");
    // The groups' controls are the bar's command-bar controls.
    m_pControls->SetParent(nullptr);
    m_pControls->InternalRelease();
    m_barControls = new CSTKRibbonBarControls;
    m_barControls->SetParent(this);
    m_barControls->onRemoved = [this] { m_bar.Invalidate(); };
    m_barControls->onMade = [this](CSTKControl* control) { bindGroupButton(control); };
    m_pControls = m_barControls;
    // The tab row and the group-scroll buttons are the window's own
    // controls in the list; the list holds them.
    m_tabControl = new CSTKRibbonControlTab(m_bar, m_theme, m_tabAccessible);
    m_tabControl->openPopup = [this] {
        RecalcLayout(m_bar.GetWidth(), m_bar.frameHeight);
        openTabPopup();
        return GetPopup() != nullptr;
    };
    m_tabControl->closePopup = [this] { ClosePopup(); };
    m_barControls->InsertAt(m_tabControl, -1);
    // The tabs' keyboard tips come from the tab control.
    m_bar.tabRowTips = [this](std::vector<STKRibbonKeyboardTip>& tips) {
        m_tabControl->SyncTabs();
        m_tabControl->AppendKeyboardTips(tips);
    };
    m_scrollLeft = new CSTKRibbonControlGroupsScroll(true);
    m_scrollRight = new CSTKRibbonControlGroupsScroll(false);
    for (CSTKRibbonControlGroupsScroll* scroll : {m_scrollLeft, m_scrollRight}) {
        scroll->onPress = [this](bool towardStart) { pressScroll(towardStart); };
        m_barControls->InsertAt(scroll, -1);
    }
}

CSTKRibbonWnd::~CSTKRibbonWnd() {
    // The bar outlives the window: it makes its tabs' tips itself again.
    m_bar.tabRowTips = nullptr;
    // Whoever still holds one of the window's own controls (an
    // accessibility client) finds it cut off from the window.
    m_tabControl->Disconnect();
    for (int i = 0; i < m_barControls->GetCount(); ++i) {
        CSTKControl* control = m_barControls->GetAt(i);
        if (auto* option = dynamic_cast<CSTKRibbonGroupOption*>(control))
            option->onRun = nullptr;
        else if (auto* popup = dynamic_cast<CSTKRibbonGroupControlPopup*>(control))
            popup->onOpen = nullptr, popup->onClose = nullptr;
        else if (auto* scroll = dynamic_cast<CSTKRibbonControlGroupsScroll*>(control))
            scroll->onPress = nullptr;
    }
}

void CSTKRibbonWnd::bindGroupButton(CSTKControl* control) {
    if (auto* option = dynamic_cast<CSTKRibbonGroupOption*>(control)) {
        // The option button's ribbon control counts the run; the command
        // bars then send the group's id to the frame.
        option->onRun = [this, option] {
            if (const STKRibbonControlPtr ribbonControl = m_barControls->RibbonControlOf(option))
                m_bar.RunControl(ribbonControl.get());
        };
    } else if (auto* popup = dynamic_cast<CSTKRibbonGroupControlPopup*>(control)) {
        popup->onOpen = [this, popup] {
            const STKRibbonControlPtr ribbonControl = m_barControls->RibbonControlOf(popup);
            if (!ribbonControl || !ribbonControl->group)
                return false;
            openGroupPopup(*ribbonControl);
            return GetPopup() != nullptr;
        };
        popup->onClose = [this] { ClosePopup(); };
    }
}

void CSTKRibbonWnd::pressScroll(bool towardStart) {
    m_scrolling = towardStart ? 1 : 2;
    m_bar.ScrollGroups(towardStart);
    m_repeating = false;
    if (!m_hWnd)
        return;
    win::SetTimer(m_hWnd, kScrollTimer, STKRibbonScrollRepeat::FirstDelay(static_cast<int>(win::GetDoubleClickTime())),
                  nullptr);
    win::SetCapture(m_hWnd);
}

void CSTKRibbonWnd::syncBarControls() {
    const STKRibbonBarFixedControls fixed{m_tabControl, m_scrollLeft, m_scrollRight};
    if (m_barControls->Sync(m_bar, fixed)) {
        // The customisation changed a control's group start or style: the
        // ribbon lays itself out again at the same width.
        m_bar.Invalidate();
        if (m_bar.GetWidth() >= 0)
            m_bar.CalcHeight(m_bar.GetWidth(), true);
        m_barControls->Sync(m_bar, fixed);
    }
    m_tabControl->SyncTabs();
    const bool shown[] = {m_bar.IsScrollLeftShown(), m_bar.IsScrollRightShown()};
    const win::RECT places[] = {m_bar.scrollLeftRect, m_bar.scrollRightRect};
    CSTKRibbonControlGroupsScroll* buttons[] = {m_scrollLeft, m_scrollRight};
    for (int i = 0; i < 2; ++i) {
        buttons[i]->SetRect(places[i]);
        buttons[i]->SetHideFlag(stkHideScroll, shown[i] ? win::FALSE : win::TRUE);
    }
}

const CSTKControl* CSTKRibbonWnd::ownBarControl(const CSTKRibbonControl& control) const {
    return m_barControls->RibbonControlOf(control.barControl).get() == &control ? control.barControl : nullptr;
}

win::BOOL CSTKRibbonWnd::CreateRibbon(win::HWND frame) {
    const char* cls = win::AfxRegisterWndClass(win::CS_DBLCLKS);
    return CreateEx(0, cls, "Ribbon", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 0, 0, frame, nullptr);
}

win::BOOL CSTKRibbonWnd::DockInCommandBars(CSTKCommandBars* commandBars, const win::CString& title, int id) {
    if (!commandBars) {
        InternalRelease();
        return win::FALSE;
    }
    SetCommandBars(commandBars);
    if (!commandBars->AttachToolBar(this, title, id))
        return win::FALSE;
    // Part of the program: the customise sheet neither renames nor deletes it.
    SetBuiltIn(win::TRUE);
    // The frame's menu mode (Alt, F10, Alt with a letter) comes to the
    // ribbon as it comes to a menu bar.
    HookFrame();
    return win::TRUE;
}

int CSTKRibbonWnd::OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM& lParam,
                                 win::LRESULT& result) {
    if (message == win::WM_SYSCOMMAND && hwnd == frameWindow() && (wParam & 0xFFF0) == win::SC_KEYMENU && m_hWnd &&
        IsVisible() && !IsCustomizeMode() && !m_popup) {
        const int key =
            lParam == 0 ? kRibbonKeyAlt : std::toupper(static_cast<unsigned char>(static_cast<char>(lParam & 0xFF)));
        InternalAddRef();
        const bool used = onKey(key, true);
        if (used) {
            syncGroupPopup();
            syncTipWindows();
            redraw();
            // The keys that follow go to the ribbon while it tracks; the
            // focus goes back when the tracking ends.
            if (m_bar.IsTracking() && win::GetFocus() != m_hWnd) {
                m_focusBefore = win::GetFocus();
                win::SetFocus(m_hWnd);
            }
            restoreFocus();
        }
        InternalRelease();
        if (used) {
            result = 0;
            return 1;
        }
        return 0;
    }
    return CSTKMenuBar::OnHookMessage(hwnd, message, wParam, lParam, result);
}

void CSTKRibbonWnd::restoreFocus() {
    if (!m_focusBefore || m_bar.IsTracking() || GetPopup())
        return;
    const win::HWND back = m_focusBefore;
    m_focusBefore = nullptr;
    if (win::IsWindow(back) && win::GetFocus() == m_hWnd)
        win::SetFocus(back);
}

win::BOOL CSTKRibbonWnd::ResetToolBar(win::BOOL ask) {
    (void)ask;
    return win::FALSE;
}

int CSTKRibbonWnd::RecalcLayout(int frameWidth, int frameHeight) {
    m_bar.frameHeight = frameHeight;
    if (GetDockBar()) {
        // The dock row measures the ribbon again and moves its window.
        m_bar.Invalidate();
        CSTKToolBar::OnRecalcLayout();
        redraw();
        return m_bar.GetHeight();
    }
    const int height = m_bar.CalcHeight(frameWidth);
    syncBarControls();
    if (m_hWnd)
        MoveWindow(0, 0, frameWidth, height, win::TRUE);
    redraw();
    return height;
}

win::HWND CSTKRibbonWnd::frameWindow() const {
    if (!m_hWnd)
        return nullptr;
    // Docked, the ribbon's parent is the dock bar; the frame is the site.
    if (GetDockBar())
        if (win::CWnd* site = GetSite())
            if (site->GetSafeHwnd())
                return site->GetSafeHwnd();
    return win::GetParent(m_hWnd);
}

int CSTKRibbonWnd::siteClientHeight() const {
    const win::HWND frame = frameWindow();
    if (!frame)
        return m_bar.frameHeight;
    win::RECT client{0, 0, 0, 0};
    win::GetClientRect(frame, &client);
    return client.bottom - client.top;
}

win::SIZE CSTKRibbonWnd::CalcDockingLayout(int length, win::DWORD mode, int width) {
    (void)mode, (void)width;
    m_bar.frameHeight = siteClientHeight();
    // Placed at every length asked: the row measures at the length it then
    // commits, and the layout is cached per width.
    const int height = m_bar.CalcHeight(length, true);
    syncBarControls();
    return win::SIZE{length, height};
}

void CSTKRibbonWnd::SetVisible(win::BOOL visible) {
    const win::BOOL was = IsVisible();
    CSTKMenuBar::SetVisible(visible);
    // With the frame's caption drawn by the ribbon the frame's non-client
    // area changes with it.
    if (was != IsVisible() && m_bar.frame)
        m_bar.frame->RequestRecalc();
}

void CSTKRibbonWnd::DrawCommandBar(win::CDC* dc, const win::RECT& clip) {
    (void)clip;
    // The command-bar controls take the state the command update gave the
    // ribbon's controls since the last layout.
    syncBarControls();
    m_theme.DrawRibbon(dc, m_bar, [this](win::CDC* rowDc) { m_tabControl->Draw(rowDc); });
    // The customise selection, when it is one of the ribbon's controls,
    // takes a double frame.
    CSTKCommandBars* bars = GetCommandBars();
    if (bars && bars->IsCustomizeMode())
        if (CSTKControl* selection = bars->GetDragControl();
            selection && selection->GetParent() == this && selection->IsVisible()) {
            win::RECT r = selection->GetRect();
            for (int ring = 0; ring < 2; ++ring) {
                win::FrameRect(dc->GetSafeHdc(), &r, static_cast<win::HBRUSH>(win::GetStockObject(win::BLACK_BRUSH)));
                r = win::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            }
        }
    if (!RectEmpty(m_rcMarker))
        DrawDropIndicator(dc);
}

int CSTKRibbonWnd::OnCustomizeDragEnter(CSTKControl* dragged, win::POINT point, int effect) {
    return OnCustomizeDragOver(dragged, point, effect);
}

void CSTKRibbonWnd::OnCustomizeDragLeave() {
    if (RectEmpty(m_rcMarker))
        return;
    m_rcMarker = win::RECT{0, 0, 0, 0};
    redraw();
}

std::shared_ptr<CSTKRibbonControl> CSTKRibbonWnd::droppedControl(const CSTKControl* dragged) const {
    // One of the ribbon's own controls comes with its ribbon form.
    if (const STKRibbonControlPtr own = m_barControls->RibbonControlOf(dragged))
        return own->Clone();
    return ribbonControlOf(dragged);
}

int CSTKRibbonWnd::OnCustomizeDragOver(CSTKControl* dragged, win::POINT point, int effect) {
    const std::shared_ptr<CSTKRibbonControl> control = droppedControl(dragged);
    STKRibbonDropPlace place;
    const bool found = control && m_bar.FindCustomizeDropPlace(point.x, point.y, &place) &&
                       (!place.quickAccess || m_bar.CanAddToQuickAccess(control.get()));
    const win::RECT marker = found ? place.indicator : win::RECT{0, 0, 0, 0};
    if (marker.left != m_rcMarker.left || marker.top != m_rcMarker.top || marker.right != m_rcMarker.right ||
        marker.bottom != m_rcMarker.bottom) {
        m_rcMarker = marker;
        redraw();
    }
    return found ? effect : kDropNone;
}

int CSTKRibbonWnd::OnCustomizeDrop(CSTKControl* dragged, int effect, win::POINT point, win::POINT start) {
    OnCustomizeDragLeave();
    const std::shared_ptr<CSTKRibbonControl> control = droppedControl(dragged);
    STKRibbonDropPlace place;
    if (!control || !m_bar.FindCustomizeDropPlace(point.x, point.y, &place))
        return kDropNone;
    // Dropped on its own place: it stays, and a drag of more than the
    // threshold behind itself (not at the group's start) makes it begin a
    // group, in front of itself ends that.
    if (const STKRibbonControlPtr own = m_barControls->RibbonControlOf(dragged);
        own && !place.quickAccess && place.group == own->group) {
        const auto& controls = own->group->GetControls();
        const int index = static_cast<int>(std::find(controls.begin(), controls.end(), own) - controls.begin());
        if (place.index == index || place.index == index + 1) {
            constexpr int kRibbonDragThreshold = 4;
            if (std::abs(point.x - start.x) > kRibbonDragThreshold ||
                std::abs(point.y - start.y) > kRibbonDragThreshold) {
                own->beginGroup = place.index == index + 1 && index > 0;
                m_bar.Invalidate();
                RecalcLayout(m_bar.GetWidth(), m_bar.frameHeight);
            }
            return kDropKept;
        }
    }
    CSTKRibbonControl* added = m_bar.CustomizeDrop(*control, place);
    if (!added)
        return kDropNone;
    m_bar.EndTracking();
    RecalcLayout(m_bar.GetWidth(), m_bar.frameHeight);
    // The new control of a group becomes the customise selection; a copy
    // in the quick-access toolbar has no command-bar control of the ribbon.
    if (CSTKCommandBars* bars = GetCommandBars())
        bars->SetDragControl(m_barControls->RibbonControlOf(added->barControl) ? added->barControl : nullptr);
    return effect;
}

void CSTKRibbonWnd::redraw() {
    if (m_hWnd)
        win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
}

void CSTKRibbonWnd::ClosePopup() {
    // Taken out first: destroying the window dispatches messages that may
    // reach this window again.
    STKRibbonPopupPtr popup = std::move(m_popup);
    popup.reset();
    m_tabPopupShown = nullptr;
    if (m_groupPopupShown) {
        m_groupPopupShown = nullptr;
        m_bar.CloseGroupPopup();
    }
    m_tabControl->SetPopuped(win::FALSE);
    if (m_bar.GetTabPopup()) {
        m_bar.CloseTabPopup();
        RecalcLayout(m_bar.GetWidth(), m_bar.frameHeight);
    }
    redraw();
}

void CSTKRibbonWnd::openPopup(const win::RECT& below, win::SIZE size, CSTKRibbonPopupWnd::DrawHandler draw,
                              CSTKRibbonPopupWnd::ClickHandler click, std::shared_ptr<void> keep) {
    m_popup.reset();
    m_groupPopupShown = nullptr;
    m_tabPopupShown = nullptr;
    win::POINT at{below.left, below.bottom};
    win::ClientToScreen(m_hWnd, &at);
    // Kept 4 pixels inside the screen.
    const int screenWidth = win::GetSystemMetrics(win::SM_CXSCREEN);
    if (at.x + size.cx > screenWidth - 4)
        at.x = std::max(0, screenWidth - 4 - static_cast<int>(size.cx));
    STKRibbonPopupPtr popup(new CSTKRibbonPopupWnd(std::move(draw), std::move(click)));
    popup->keep = std::move(keep);
    if (popup->Open(this, at, size))
        m_popup = std::move(popup);
}

void CSTKRibbonWnd::openGroupPopup(const CSTKRibbonControl& button) {
    if (button.group && m_bar.OpenGroupPopup(button.group, false))
        syncGroupPopup();
}

void CSTKRibbonWnd::syncGroupPopup() {
    CSTKRibbonTab* tabPopup = m_bar.GetTabPopup();
    if (!m_bar.GetGroupPopup()) {
        if (tabPopup && (!m_popup || m_tabPopupShown != tabPopup)) {
            // The tab control opens its popup.
            m_tabControl->OnSetPopup(win::TRUE);
            return;
        }
        if (tabPopup && m_popup) {
            win::InvalidateRect(m_popup->GetSafeHwnd(), nullptr, win::FALSE);
            return;
        }
        if (!tabPopup && m_popup && m_tabPopupShown) {
            m_tabPopupShown = nullptr;
            m_tabControl->SetPopuped(win::FALSE);
            STKRibbonPopupPtr closing = std::move(m_popup);
            closing.reset();
            RecalcLayout(m_bar.GetWidth(), m_bar.frameHeight);
            return;
        }
    }
    const std::shared_ptr<CSTKRibbonGroupPopup> popup = m_bar.GetGroupPopupRef();
    if (!popup) {
        if (m_popup && m_groupPopupShown) {
            m_groupPopupShown = nullptr;
            STKRibbonPopupPtr closing = std::move(m_popup);
            closing.reset();
        }
        return;
    }
    if (m_popup && m_groupPopupShown == popup.get() && !m_popup->closeRequested) {
        win::InvalidateRect(m_popup->GetSafeHwnd(), nullptr, win::FALSE);
        return;
    }
    const CSTKRibbonControl* button = popup->Source()->popupButton.get();
    CSTKRibbonBar* bar = &m_bar;
    STKPaintThemes::CSTKRibbonTheme* theme = &m_theme;
    openPopup(
        button->rect, popup->GetSize(),
        [popup, theme, bar](win::CDC* dc, win::SIZE, CSTKRibbonPopupWnd& wnd) {
            wnd.SyncCopies();
            theme->DrawGroupPopup(
                dc, *popup, bar->keyboardTipWindows ? std::vector<STKRibbonKeyboardTip>{} : bar->GetKeyboardTips(),
                [&wnd, theme](win::CDC* controlsDc) { wnd.DrawCopies(controlsDc, theme); });
        },
        [popup](int x, int y, CSTKRibbonPopupWnd& wnd) {
            if (const STKRibbonControlPtr control = wnd.RibbonControlAt(x, y)) {
                popup->Run(control.get());
                return true;
            }
            return false;
        },
        popup);
    m_groupPopupShown = m_popup ? popup.get() : nullptr;
    if (!m_popup)
        return;
    m_popup->SetToolBarLook();
    // The popup bar holds copies of the group's command-bar controls, laid
    // out at full size by the popup's copy of the group.
    const auto& sources = popup->Source()->GetControls();
    const auto& shown = popup->Group().GetControls();
    for (std::size_t i = 0; i < shown.size(); ++i)
        m_popup->AddCopy(i < sources.size() ? ownBarControl(*sources[i]) : nullptr, shown[i]);
}

void CSTKRibbonWnd::openTabPopup() {
    CSTKRibbonTab* tab = m_bar.GetTabPopup();
    if (!tab)
        return;
    const int groupsHeight = m_bar.GetGroupsHeight();
    const win::SIZE size{m_bar.GetWidth(), groupsHeight};
    CSTKRibbonBar* bar = &m_bar;
    STKPaintThemes::CSTKRibbonTheme* theme = &m_theme;
    openPopup(
        win::RECT{0, 0, 0, m_bar.tabRowRect.bottom}, size,
        [bar, theme, tab, groupsHeight](win::CDC* dc, win::SIZE s, CSTKRibbonPopupWnd& wnd) {
            if (bar->GetTabPopup() != tab)
                return;
            // The tab's controls show in the popup while the ribbon keeps
            // them hidden; its next layout hides them again.
            for (const auto& group : tab->Groups().Items())
                for (const auto& control : group->GetControls())
                    control->hide &= ~kRibbonHideOtherTab;
            tab->Groups().Reposition(win::RECT{0, 0, s.cx, groupsHeight}, 0, bar->metrics, groupsHeight);
            wnd.SyncCopies();
            theme->DrawTabPopup(dc, *tab, s, bar->GetSelectedControl(),
                                bar->keyboardTipWindows ? std::vector<STKRibbonKeyboardTip>{} : bar->GetKeyboardTips(),
                                [&wnd, theme](win::CDC* controlsDc) { wnd.DrawCopies(controlsDc, theme); });
        },
        [bar, tab](int x, int y, CSTKRibbonPopupWnd& wnd) {
            if (bar->GetTabPopup() != tab)
                return true;
            if (const STKRibbonControlPtr control = wnd.RibbonControlAt(x, y)) {
                ++control->executed;
                return true;
            }
            return false;
        },
        nullptr);
    m_tabPopupShown = m_popup ? tab : nullptr;
    if (!m_popup)
        return;
    m_popup->SetToolBarLook();
    // The popup bar holds copies of the tab's command-bar controls, placed
    // where the tab's groups lie in the popup.
    for (const auto& group : tab->Groups().Items())
        for (const auto& control : group->GetControls()) {
            control->hide &= ~kRibbonHideOtherTab;
            m_popup->AddCopy(ownBarControl(*control), control);
        }
    tab->Groups().Reposition(win::RECT{0, 0, size.cx, groupsHeight}, 0, m_bar.metrics, groupsHeight);
    m_popup->SyncCopies();
}

void CSTKRibbonWnd::openSystemPopup(const CSTKRibbonControl& button) {
    if (!m_systemPopup)
        return;
    CSTKRibbonSystemPopup* popup = m_systemPopup;
    const int rows = static_cast<int>(popup->recentItems.size());
    const win::SIZE size{460, kRibbonSystemPopupBorderTop + 27 + std::max(rows, 6) * 21 +
                                  kRibbonSystemPopupBorderBottom + 8};
    // Opened 18 px higher so that its top band covers the button's lower
    // part when the ribbon shows a caption and tabs.
    win::RECT below = button.rect;
    if (m_bar.IsCaptionShown() && m_bar.tabsVisible)
        below.bottom -= 18;
    STKPaintThemes::CSTKRibbonTheme* theme = &m_theme;
    // The keyboard selection among the recent files and bottom buttons.
    auto selection = std::make_shared<CSTKRibbonControl*>(nullptr);
    openPopup(
        below, size,
        [popup, theme, selection](win::CDC* dc, win::SIZE s, CSTKRibbonPopupWnd&) {
            popup->Layout(s.cx, s.cy);
            theme->DrawSystemPopup(dc, *popup, win::RECT{0, 0, s.cx, s.cy});
            theme->DrawKeyboardSelection(dc, *selection);
        },
        [popup](int x, int y, CSTKRibbonPopupWnd&) {
            for (const auto& item : popup->recentItems)
                if (RectContains(item->rect, x, y)) {
                    ++item->executed;
                    return true;
                }
            for (const auto& item : popup->bottomButtons)
                if (RectContains(item->rect, x, y)) {
                    ++item->executed;
                    return true;
                }
            return false;
        },
        selection);
    if (m_popup)
        m_popup->keys = [popup, selection](int key, bool shift) {
            std::vector<CSTKRibbonControl*> order;
            for (const auto& item : popup->recentItems)
                order.push_back(item.get());
            for (const auto& item : popup->bottomButtons)
                order.push_back(item.get());
            CSTKRibbonControl*& selected = *selection;
            if (std::find(order.begin(), order.end(), selected) == order.end())
                selected = nullptr;
            if (key == kRibbonKeyReturn || key == kRibbonKeySpace) {
                if (!selected || !selected->enabled)
                    return 1;
                ++selected->executed;
                return 2;
            }
            if (CSTKRibbonControl* next = RibbonNavigate(order, selected, key, shift))
                selected = next;
            return key == kRibbonKeyEscape ? 0 : 1;
        };
}

void CSTKRibbonWnd::openMenu(const win::RECT& below, std::vector<STKRibbonMenuItem> items) {
    auto menu = std::make_shared<RibbonWndMenu>();
    menu->items = std::move(items);
    const int rows = static_cast<int>(ribbonMenuRows(menu->items).size());
    if (rows == 0)
        return;
    CSTKRibbonBar* bar = &m_bar;
    STKPaintThemes::CSTKRibbonTheme* theme = &m_theme;
    // Runs a visible row; false when it cannot run.
    auto run = [menu, bar, this](int row) {
        const std::vector<const STKRibbonMenuItem*> visible = ribbonMenuRows(menu->items);
        if (row < 0 || row >= static_cast<int>(visible.size()))
            return false;
        const STKRibbonMenuItem& item = *visible[static_cast<std::size_t>(row)];
        if (!item.enabled || item.bold)
            return false;
        if (item.flags & kRibbonWndRunQuickAccess) {
            // A control of the overflow popup runs.
            for (const auto& control : bar->GetQuickAccessControls())
                if (control->id == item.id)
                    ++control->executed;
        } else {
            bar->OnQuickAccessCommand(item.id, item.tag);
        }
        RecalcLayout(bar->GetWidth(), bar->frameHeight);
        return true;
    };
    openPopup(
        below, win::SIZE{kRibbonWndMenuWidth, rows * kRibbonWndMenuRow + 4},
        [menu, theme](win::CDC* dc, win::SIZE s, CSTKRibbonPopupWnd& wnd) {
            if (wnd.GetControls()->GetCount() == 0) {
                theme->DrawMenu(dc, menu->items, s, kRibbonWndMenuRow, menu->selected);
                return;
            }
            // The overflow popup, of copied controls: its own frame, then
            // its rows through the command bars' control drawing.
            theme->DrawMorePopupFrame(dc, s);
            for (int i = 0; i < wnd.GetControls()->GetCount(); ++i)
                wnd.GetControls()->GetAt(i)->SetSelectedState(i == menu->selected ? 1 : 0);
            wnd.DrawCopies(dc);
        },
        [run](int, int y, CSTKRibbonPopupWnd&) { return y >= 2 && run((y - 2) / kRibbonWndMenuRow); }, menu);
    if (m_popup)
        m_popup->keys = [menu, run](int key, bool shift) {
            if (key == kRibbonKeyReturn || key == kRibbonKeySpace)
                return menu->selected >= 0 && run(menu->selected) ? 2 : 1;
            const int row = ribbonMenuStep(ribbonMenuRows(menu->items), menu->selected, key, shift);
            if (row >= 0)
                menu->selected = row;
            return key == kRibbonKeyEscape ? 0 : 1;
        };
}

void CSTKRibbonWnd::syncTipWindows() {
    const bool use = m_commandBars && m_commandBars->GetOptions().bShowKeyboardTips && m_hWnd;
    m_bar.keyboardTipWindows = use;
    const std::vector<STKRibbonKeyboardTip>& tips = m_bar.GetKeyboardTips();
    const auto same = [](const STKRibbonKeyboardTip& a, const STKRibbonKeyboardTip& b) {
        return a.text == b.text && a.point.x == b.point.x && a.point.y == b.point.y && a.visible == b.visible &&
               a.enabled == b.enabled && a.control == b.control && a.tab == b.tab;
    };
    if (use && tips.size() == m_tipWindowsShown.size() &&
        std::equal(tips.begin(), tips.end(), m_tipWindowsShown.begin(), same))
        return;
    m_tipWindows.clear();
    m_tipWindowsShown.clear();
    if (!use)
        return;
    m_tipWindowsShown = tips;
    CSTKPaintManager* paintManager = m_commandBars->GetPaintManager();
    win::CClientDC dc(this);
    CSTKRibbonGroupPopup* groupPopup = m_bar.GetGroupPopup();
    for (const STKRibbonKeyboardTip& tip : tips) {
        if (!tip.visible)
            continue;
        const win::CString text(tip.text.c_str());
        // Anchored in the popup that shows the control, else in the ribbon.
        win::POINT at = tip.point;
        const bool inPopup = groupPopup && tip.control && tip.control->group == &groupPopup->Group();
        // The minimised ribbon's tab popup anchors its tab's tips.
        const bool inTabPopup = m_tabPopupShown && tip.control && tip.control->group &&
                                tip.control->group->tab == m_tabPopupShown && m_popup;
        if (inTabPopup)
            win::ClientToScreen(m_popup->GetSafeHwnd(), &at);
        else if (inPopup && m_popup && m_groupPopupShown == groupPopup)
            win::ClientToScreen(m_popup->GetSafeHwnd(), &at);
        else if (!inPopup)
            win::ClientToScreen(m_hWnd, &at);
        else
            continue;
        auto window = std::make_unique<CSTKCommandBarKeyboardTip>(m_commandBars, nullptr, nullptr, text, at, tip.align,
                                                                  tip.enabled ? win::TRUE : win::FALSE);
        window->SetTipText(text);
        window->SetExplicit(win::TRUE);
        const win::CSize size = paintManager->GetKeyboardTipSize(&dc, text);
        if (tip.align & kTipAlignCenterHorz)
            at.x -= size.cx / 2;
        if (tip.align & kTipAlignCenterVert)
            at.y -= size.cy / 2;
        const win::BOOL enabled = tip.enabled ? win::TRUE : win::FALSE;
        if (!window->CreateTip(this, win::RECT{at.x, at.y, at.x + size.cx, at.y + size.cy},
                               paintManager->GetKeyboardTipExStyle(enabled)))
            continue;
        paintManager->PrepareKeyboardTip(window.get(), enabled);
        win::SetWindowPos(window->GetSafeHwnd(), win::HWND_TOPMOST, 0, 0, 0, 0,
                          win::SWP_NOACTIVATE | win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_SHOWWINDOW);
        m_tipWindows.push_back(std::move(window));
    }
    redraw();
}

win::INT_PTR CSTKRibbonWnd::OnToolHitTest(win::CPoint point, void* toolInfo) const {
    // The control under the point answers for its own tool, as the command
    // bars ask; the tab control answers for its whole row, so beside the
    // tabs there is no tip (not the control's own caption).
    const win::POINT at{point.x, point.y};
    if (m_pControls->HitTest(at) == m_tabControl)
        return m_tabControl->OnToolHitTest(at, toolInfo);
    win::RECT rect{0, 0, 0, 0};
    std::string text;
    int id = 0;
    auto* info = static_cast<STKToolInfo*>(toolInfo);
    if (!info || !m_bar.ToolHitTest(point.x, point.y, &rect, &text, &id, m_toolTips.m_bShowTipsUnderRibbon != 0))
        return -1;
    CSTKToolTipContext::FillInToolInfo(info, m_hWnd, rect, static_cast<win::UINT_PTR>(id), text.c_str());
    return static_cast<win::INT_PTR>(id);
}

void CSTKRibbonWnd::OnHotLost() {
    if (!m_bar.IsTracking())
        CSTKMenuBar::OnHotLost();
}

void CSTKRibbonWnd::syncSelection() {
    CSTKControl* wanted = nullptr;
    if (m_bar.IsTabRowFocused())
        wanted = m_tabControl;
    else if (const CSTKRibbonControl* control = m_bar.GetSelectedControl())
        wanted = const_cast<CSTKControl*>(ownBarControl(*control));
    // The kind the command bars record: 3 for the control Up from the tab
    // row chose, 2 for every other keyboard move.
    const int kind = wanted ? m_bar.GetSelectionKind() : 0;
    CSTKControl* recorded = m_pControls->GetAt(m_nSelected);
    if (recorded == wanted && (!wanted || wanted->GetSelected() == kind))
        return;
    // A control made again in the same place, or reached again another
    // way, is selected afresh.
    if (wanted && recorded == wanted)
        m_nSelected = -1;
    SetSelected(wanted ? wanted->GetIndex() : -1, kind);
}

void CSTKRibbonWnd::UpdateCommandUI() {
    const STKRibbonCommandUpdate options = RibbonCommandUpdateOptions(m_commandBars);
    bool relayout = options.customize != m_bar.customizeMode;
    m_bar.customizeMode = options.customize;
    win::CWnd* target = m_hWnd ? win::CWnd::FromHandlePermanent(frameWindow()) : nullptr;
    bool texts = false;
    const bool changed = RibbonUpdateCommandUI(m_bar, target, options, &texts);
    relayout |= texts;
    if (relayout && m_bar.GetWidth() >= 0)
        RecalcLayout(m_bar.GetWidth(), m_bar.frameHeight);
    else if (changed)
        redraw();
}

bool CSTKRibbonWnd::onKey(int key, bool systemKey) {
    // A popup that a click has already closed goes first, so that no key
    // acts on it or opens it again.
    if (m_popup && m_popup->closeRequested)
        ClosePopup();
    const bool shift = win::GetKeyState(kRibbonWndKeyShift) < 0;
    // The tab control has the keyboard as the bar's selection says.
    syncSelection();
    CSTKRibbonControl* selected = m_bar.GetSelectedControl();
    if (m_popup && !m_groupPopupShown) {
        if (m_popup->keys && !m_tabPopupShown) {
            const int answer = m_popup->keys(key, shift);
            if (answer == 2) {
                ClosePopup();
                m_bar.EndTracking();
            } else if (answer == 1) {
                win::InvalidateRect(m_popup->GetSafeHwnd(), nullptr, win::FALSE);
            }
            if (answer)
                return true;
        }
        // The system popup, the overflow and the menus close on Escape back
        // to the control that opened them.
        if (key == kRibbonKeyEscape) {
            ClosePopup();
            return true;
        }
    } else if ((key == kRibbonKeyReturn || key == kRibbonKeySpace) && m_bar.IsTracking() && selected &&
               !m_bar.GetGroupPopup() && !m_bar.IsTabRowFocused() && !selected->group && openFor(selected)) {
        return true;
    }
    // Left and Right move along the tab row while it has the keyboard.
    if ((key == kRibbonKeyLeft || key == kRibbonKeyRight) && m_bar.IsTracking() && m_bar.IsTabRowFocused() &&
        !m_bar.GetGroupPopup() && m_tabControl->OnKey(m_hWnd, key))
        return true;
    if ((m_bar.IsTracking() || m_bar.GetGroupPopup()) && m_bar.OnTrackingKey(key, shift))
        return true;
    if (key == kRibbonKeyEscape) {
        ClosePopup();
        m_bar.EndTracking();
        return true;
    }
    if (key == kRibbonKeyAlt || key == kRibbonKeyF10 || m_bar.IsTracking() || systemKey)
        return m_bar.OnAltKey(key);
    return false;
}

bool CSTKRibbonWnd::openFor(CSTKRibbonControl* control) {
    if (!control)
        return false;
    if (control == m_bar.GetSystemButton()) {
        openSystemPopup(*control);
        return true;
    }
    if (control->group && control == control->group->popupButton.get()) {
        openGroupPopup(*control);
        return true;
    }
    if (control == m_bar.GetQuickAccessMoreButton()) {
        std::vector<STKRibbonMenuItem> items;
        const std::vector<STKRibbonControlPtr> overflow = m_bar.CreateQuickAccessMorePopup();
        for (const auto& shown : overflow) {
            STKRibbonMenuItem item;
            item.id = shown->id;
            item.caption = shown->caption;
            if (shown->id != kRibbonIdQuickAccessCustomize)
                item.flags |= kRibbonWndRunQuickAccess;
            item.enabled = shown->enabled;
            items.push_back(item);
        }
        // The customise button at the end opens its menu in place.
        items.back().id = kRibbonIdQuickAccessCustomize;
        openMenu(control->rect, std::move(items));
        // The popup bar holds a command-bar control for each row: the
        // controls that did not fit, in order, then the customise button.
        if (m_popup) {
            // The sources: the quick-access controls that did not fit, as
            // the overflow list holds them, then the customise button.
            std::vector<const CSTKControl*> sources;
            for (const auto& control : m_bar.GetQuickAccessControls())
                if (control->hide & kRibbonHideWrap)
                    sources.push_back(ownBarControl(*control));
            sources.push_back(ownBarControl(*m_bar.GetQuickAccessCustomizeButton()));
            int row = 0;
            for (const auto& shown : overflow) {
                shown->rect = win::RECT{2, 2 + row * kRibbonWndMenuRow, kRibbonWndMenuWidth - 2,
                                        2 + (row + 1) * kRibbonWndMenuRow};
                shown->hide = 0;
                const std::size_t index = static_cast<std::size_t>(row);
                m_popup->AddCopy(index < sources.size() ? sources[index] : nullptr, shown);
                ++row;
            }
        }
        return true;
    }
    if (control == m_bar.GetQuickAccessCustomizeButton()) {
        openMenu(control->rect, m_bar.CreateQuickAccessMenu(control));
        return true;
    }
    return false;
}

win::LRESULT CSTKRibbonWnd::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == win::WM_GETOBJECT && static_cast<long>(static_cast<std::int32_t>(lParam)) == kRibbonIdTabControl)
        return m_tabAccessible.LresultFromObject(IID_IAccessible, wParam, m_tabAccessible.GetAccessibleFace());
    if (message == win::WM_CREATE)
        m_tabAccessible.window = m_hWnd;
    if (message == win::WM_NCDESTROY)
        m_tabAccessible.window = nullptr;
    if (message != win::WM_DESTROY && message != win::WM_NCDESTROY && !m_bar.IsTracking() && !m_popup)
        m_toolTips.FilterToolTipMessage(this, message, wParam, lParam);
    // A tab selected, or the tab row taking the keyboard, is announced.
    const int selected = m_bar.GetSelectedIndex();
    const bool focused = m_bar.IsTabRowFocused();
    const win::LRESULT result = handleMessage(message, wParam, lParam);
    if (m_hWnd && message != win::WM_DESTROY && message != win::WM_NCDESTROY)
        syncSelection();
    switch (message) {
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN:
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONUP:
    case win::WM_MOUSEWHEEL:
    case win::WM_SIZE: syncTipWindows(); break;
    case win::WM_DESTROY:
        m_tipWindows.clear();
        m_tipWindowsShown.clear();
        break;
    default: break;
    }
    if (m_tabAccessible.window && (m_bar.GetSelectedIndex() != selected || (m_bar.IsTabRowFocused() && !focused)))
        m_tabAccessible.NotifyFocus();
    if (message == win::WM_KEYDOWN || message == win::WM_SYSKEYDOWN || message == win::WM_LBUTTONDOWN)
        restoreFocus();
    return result;
}

void CSTKRibbonWnd::onPaint() {
    win::PAINTSTRUCT ps;
    const win::HDC hdc = win::BeginPaint(m_hWnd, &ps);
    win::CDC dc;
    dc.Attach(hdc);
    DrawCommandBar(&dc, ps.rcPaint);
    dc.Detach();
    win::EndPaint(m_hWnd, &ps);
}

bool CSTKRibbonWnd::customizePress(int x, int y) {
    if (!IsCustomizeMode() || m_popup)
        return false;
    // A group's control is dragged as the command-bar control it is
    // (the quick-access controls are not customised by dragging).
    CSTKRibbonControl* hit = m_bar.HitTestControl(x, y);
    const bool groupControl =
        hit && hit->group && hit != hit->group->popupButton.get() && hit != hit->group->optionButton.get();
    CSTKControl* control = groupControl ? hit->barControl : nullptr;
    if (control && m_barControls->RibbonControlOf(control).get() == hit) {
        control->InternalAddRef();
        control->OnCustomizeMouseDown(win::POINT{x, y});
        control->InternalRelease();
        redraw();
        return true;
    }
    return false;
}

bool CSTKRibbonWnd::closePopupOnPress(int x, int y) {
    if (!m_popup)
        return false;
    // A click on the ribbon closes the open popup; a click on the
    // button that opened it does nothing more.
    const bool wasOpen = !m_popup->closeRequested;
    ClosePopup();
    CSTKRibbonControl* hit = m_bar.HitTestControl(x, y);
    return wasOpen && hit && (hit == m_bar.GetSystemButton() || (hit->group && hit == hit->group->popupButton.get()));
}

bool CSTKRibbonWnd::pressBarControl(int x, int y) {
    CSTKControl* own = m_barControls->HitTest(win::POINT{x, y});
    if (!own || m_bar.CaptionHitTest(x, y))
        return false;
    // The tab row selects the tab pressed (a minimised ribbon opens
    // its popup); the group-scroll, option and popup buttons do what
    // they do.
    if (own == m_tabControl) {
        syncBarControls();
        m_tabControl->OnPress(win::POINT{x, y});
        if (m_bar.GetTabPopup())
            m_tabControl->OnSetPopup(win::TRUE);
        redraw();
        return true;
    }
    if (dynamic_cast<CSTKRibbonControlGroupsScroll*>(own) || dynamic_cast<CSTKRibbonGroupOption*>(own) ||
        dynamic_cast<CSTKRibbonGroupControlPopup*>(own)) {
        own->InternalAddRef();
        own->OnClick(win::FALSE, win::POINT{x, y});
        own->InternalRelease();
        redraw();
        return true;
    }
    return false;
}

void CSTKRibbonWnd::onLButtonDown(int x, int y) {
    if (customizePress(x, y) || closePopupOnPress(x, y) || pressBarControl(x, y))
        return;
    if (openFor(m_bar.HitTestControl(x, y)))
        return;
    win::POINT screen{x, y};
    win::ClientToScreen(m_hWnd, &screen);
    m_bar.OnLButtonDown(x, y, screen);
    if (m_bar.GetTabPopup())
        m_tabControl->OnSetPopup(win::TRUE);
    redraw();
}

bool CSTKRibbonWnd::onTimer(win::WPARAM id) {
    if (id != kScrollTimer)
        return false;
    // Each tick scrolls once more; after the first the ticks come
    // ten times a double-click time.
    const bool shown = m_scrolling == 1 ? m_bar.IsScrollLeftShown() : m_bar.IsScrollRightShown();
    if (!m_scrolling || !shown) {
        win::KillTimer(m_hWnd, kScrollTimer);
        m_scrolling = 0;
        win::ReleaseCapture();
        return true;
    }
    m_bar.ScrollGroups(m_scrolling == 1);
    if (!m_repeating) {
        m_repeating = true;
        win::SetTimer(m_hWnd, kScrollTimer,
                      STKRibbonScrollRepeat::NextDelay(static_cast<int>(win::GetDoubleClickTime())), nullptr);
    }
    redraw();
    return true;
}

void CSTKRibbonWnd::stopScrolling(bool releaseCapture) {
    if (m_scrolling) {
        win::KillTimer(m_hWnd, kScrollTimer);
        m_scrolling = 0;
        if (releaseCapture)
            win::ReleaseCapture();
    }
}

// The quick-access menu for the control under the cursor, or for the group
// whose caption band was clicked.
void CSTKRibbonWnd::onRButtonUp(int x, int y) {
    if (m_popup)
        ClosePopup();
    if (m_bar.CaptionHitTest(x, y) == 2) {
        // The caption opens the frame's system menu.
        m_bar.EndTracking();
        win::POINT screen{x, y};
        win::ClientToScreen(m_hWnd, &screen);
        if (win::HWND parent = frameWindow())
            win::PostMessage(parent, kRibbonWndSystemMenu, 0,
                             static_cast<win::LPARAM>((screen.y & 0xFFFF) << 16 | (screen.x & 0xFFFF)));
        return;
    }
    const CSTKRibbonControl* hit = m_bar.HitTestControl(x, y);
    if (!hit)
        if (CSTKRibbonGroup* group = m_bar.HitTestGroup(x, y))
            if (y >= group->rect.bottom - m_bar.metrics.groupCaptionHeight)
                hit = group->popupButton.get();
    // The tab row, and the quick-access area beside its controls, give
    // the tab control's menu: the options only.
    syncBarControls();
    if (!hit && (m_barControls->HitTest(win::POINT{x, y}) == m_tabControl ||
                 (m_bar.quickAccessVisible && RectContains(m_bar.quickAccessRect, x, y))))
        hit = m_tabControl->MenuForm();
    if (hit)
        openMenu(win::RECT{x, y, x, y}, m_bar.CreateQuickAccessMenu(hit));
}

void CSTKRibbonWnd::onLButtonDblClk(int x, int y) {
    win::POINT screen{x, y};
    win::ClientToScreen(m_hWnd, &screen);
    m_bar.OnLButtonDblClk(x, y, screen);
    RecalcLayout(m_bar.GetWidth(), m_bar.frameHeight);
    if (win::HWND parent = frameWindow())
        win::PostMessage(parent, CSTKRibbonFrameIntegration::kRecalcMessage, 0, 0);
}

void CSTKRibbonWnd::onMouseMove(int x, int y) {
    // The tab under the mouse turns hot (not while a popup is open or
    // the keyboard tracks).
    if (!m_popup && !m_bar.IsTracking()) {
        const CSTKTabManagerItem* wasHot = m_tabControl->GetHighlightedItem();
        m_tabControl->PerformMouseMove(m_hWnd, win::POINT{x, y});
        if (m_tabControl->GetHighlightedItem() != wasHot)
            redraw();
    }
    const bool active = win::GetActiveWindow() == win::GetAncestor(m_hWnd, win::GA_ROOT);
    if (m_bar.OnMouseMove(x, y, active && !m_popup)) {
        win::TRACKMOUSEEVENT track;
        track.cbSize = sizeof track;
        track.dwFlags = win::TME_LEAVE;
        track.hwndTrack = m_hWnd;
        win::TrackMouseEvent(&track);
        redraw();
    }
}

void CSTKRibbonWnd::onMouseLeave() {
    if (m_tabControl->GetHighlightedItem()) {
        m_tabControl->PerformMouseMove(m_hWnd, win::POINT{-1, -1});
        redraw();
    }
    if (m_bar.SetHighlightedGroup(nullptr))
        redraw();
}

// The tab row's control switches tabs as its arrow keys would.
void CSTKRibbonWnd::onMouseWheel(win::WPARAM wParam) {
    if (m_tabControl->OnWheel(m_hWnd, static_cast<short>(win::HIWORD(wParam))))
        redraw();
}

bool CSTKRibbonWnd::onKeyDown(win::WPARAM key, bool systemKey) {
    if (!onKey(static_cast<int>(key), systemKey))
        return false;
    syncGroupPopup();
    redraw();
    return true;
}

// Over the caption's sizing edge the frame shows its sizing cursor.
bool CSTKRibbonWnd::onSetCursor(win::LPARAM lParam) {
    win::POINT at{0, 0};
    win::GetCursorPos(&at);
    win::ScreenToClient(m_hWnd, &at);
    const int code = m_bar.CaptionHitTest(at.x, at.y);
    win::HWND parent = frameWindow();
    if (parent && code >= kRibbonHitSizeFirst && code <= kRibbonHitSizeLast) {
        win::SendMessage(parent, win::WM_SETCURSOR, reinterpret_cast<win::WPARAM>(parent),
                         win::MAKELPARAM(code, win::HIWORD(static_cast<win::DWORD>(lParam))));
        return true;
    }
    return false;
}

// The popup bar's tracking ended by itself (a press outside it and the
// ribbon): the ribbon's side closes too.
bool CSTKRibbonWnd::onPopupClosed(win::LPARAM popup) {
    if (m_popup && reinterpret_cast<CSTKRibbonPopupWnd*>(popup) == m_popup.get()) {
        ClosePopup();
        return true;
    }
    return false;
}

// Outside customise mode the press ends the keyboard tracking; the
// quick-access menu opens on the release, and the tool bars' menu never
// opens over the ribbon.
void CSTKRibbonWnd::onRButtonDown() {
    if (!IsCustomizeMode())
        m_bar.EndTracking();
}

// One line a message; a case that breaks out of the switch leaves the
// message to defaultMessage.
win::LRESULT CSTKRibbonWnd::handleMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    const int x = win::GET_X_LPARAM(lParam);
    const int y = win::GET_Y_LPARAM(lParam);
    switch (message) {
    case win::WM_ERASEBKGND: return 1;
    case win::WM_PAINT: onPaint(); return 0;
    case win::WM_LBUTTONDOWN: onLButtonDown(x, y); return 0;
    case win::WM_TIMER:
        if (onTimer(wParam))
            return 0;
        break;
    case win::WM_LBUTTONUP: stopScrolling(true); return 0;
    case win::WM_CAPTURECHANGED: stopScrolling(false); return 0;
    case win::WM_RBUTTONUP: onRButtonUp(x, y); return 0;
    case win::WM_LBUTTONDBLCLK: onLButtonDblClk(x, y); return 0;
    case win::WM_MOUSEMOVE: onMouseMove(x, y); return 0;
    case win::WM_MOUSELEAVE: onMouseLeave(); return 0;
    case win::WM_MOUSEWHEEL: onMouseWheel(wParam); return 0;
    case win::WM_SYSKEYDOWN:
        if (onKeyDown(wParam, true))
            return 0;
        break;
    case win::WM_KEYDOWN:
        if (onKeyDown(wParam, false))
            return 0;
        break;
    case win::WM_IDLEUPDATECMDUI: UpdateCommandUI(); return 0;
    case win::WM_SETCURSOR:
        if (onSetCursor(lParam))
            return win::TRUE;
        break;
    case STKWM_POPUPCLOSED:
        if (onPopupClosed(lParam))
            return 0;
        break;
    case win::WM_RBUTTONDOWN: onRButtonDown(); return 0;
    default: break;
    }
    return defaultMessage(message, wParam, lParam);
}

win::LRESULT CSTKRibbonWnd::defaultMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_GETOBJECT:
    case win::WM_MOUSEACTIVATE:
    case win::WM_NCACTIVATE:
    case win::WM_DESTROY: return CSTKMenuBar::WindowProc(message, wParam, lParam);
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

}  // namespace VNT

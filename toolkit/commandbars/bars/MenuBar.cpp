/*
 * Runs a frame's menu as a tool bar of controls and keeps it in step with the active MDI child. It
 * hooks the frame, the MDI client and one child; their messages either switch the bar to another
 * document's menu or post a sync that adds or removes the system menu icon and caption buttons of
 * a maximized child. Control sets of the menus are reference counted and shared between the bar
 * and a map keyed by menu id, so customised sets survive a switch. LoadMenuBar must come first: it
 * sets the ids, the hooks and the frame menu that the switching relies on.
 */
#include "toolkit/commandbars/bars/MenuBar.h"

#include "platform/comctl/mdi/MdiClient.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/ImageResources.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/HookManager.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <algorithm>
#include <cstring>

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKMenuBar, CSTKToolBar)

namespace {

// The system commands of a child's system menu (SC_SIZE to SC_CONTEXTHELP).
constexpr win::UINT kFirstSysCommand = 0xF000;
constexpr win::UINT kLastSysCommand = 0xF1EF;
constexpr win::UINT kMenuBarFlagsIconWidth = 16;
// The warning icon of the reset question.
constexpr win::UINT kIconWarning = 0x30;
// The system's last-resort window icon.
inline const char* const kIdiWinLogo = win::MAKEINTRESOURCE(32517);

// IsMenu also turns down a handle whose menu has been destroyed, which a plain null test would let
// through.
bool validMenu(win::HMENU menu) { return menu && win::IsMenu(menu); }

// A copy of the icon 16 pixels wide (height in proportion): an exact copy
// when it is that wide already, else drawn scaled into a new mask and
// colour image.
win::HICON smallIconCopy(win::HICON icon) {
    // The caller owns the returned icon on both the copy path and the scaled path and must destroy
    // it. Null means that there was no icon, its size could not be read or the drawing objects
    // could not be made.
    win::SIZE size{0, 0};
    if (!icon || !win::GetIconSize(icon, &size) || size.cx <= 0 || size.cy <= 0)
        return nullptr;
    const int width = static_cast<int>(kMenuBarFlagsIconWidth);
    if (size.cx == width)
        return win::CopyIcon(icon);
    // Adding half the divisor rounds to the nearest pixel: a 48 by 32 icon gives (32 * 16 + 24) /
    // 48 = 11, not 10. The lower limit of 1 keeps a very flat icon from asking for a bitmap
    // without height.
    const int height = std::max(1, (size.cy * width + size.cx / 2) / size.cx);
    win::HDC screen = win::GetDC(nullptr);
    win::HDC dc = win::CreateCompatibleDC(screen);
    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, with its first row at the top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    win::ICONINFO made{};
    made.fIcon = win::TRUE;
    made.hbmColor = win::CreateDIBSection(screen, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    made.hbmMask = win::CreateBitmap(width, height, 1, 1, nullptr);
    win::HICON copy = nullptr;
    if (dc && made.hbmColor && made.hbmMask) {
        // Mask and colour are drawn in two passes through the same device context. The old bitmap
        // is selected back before the icon is built, because a bitmap still selected in a device
        // context cannot be deleted.
        win::HGDIOBJ old = win::SelectObject(dc, made.hbmMask);
        win::DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, win::DI_MASK);
        win::SelectObject(dc, made.hbmColor);
        win::DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, win::DI_IMAGE);
        win::SelectObject(dc, old);
        copy = win::CreateIconIndirect(&made);
    }
    // CreateIconIndirect makes its own copies of both bitmaps, so these are deleted whether or not
    // the icon was made.
    if (made.hbmColor)
        win::DeleteObject(made.hbmColor);
    if (made.hbmMask)
        win::DeleteObject(made.hbmMask);
    if (dc)
        win::DeleteDC(dc);
    win::ReleaseDC(nullptr, screen);
    return copy;
}

// The child's icon, in this order: its answer to 10336, its small and big
// window icons, its class's small icon and icon, the system's window logo.
// The class's small icon comes before its big one so that the bar and the
// tab of the same child show the same picture.
win::HICON childIcon(win::HWND child) {
    // None of the icons found here belongs to the caller: they stay with the child, its class or
    // the system. That is why SetMDISysMenu keeps a copy from smallIconCopy and destroys only
    // that.
    const auto asIcon = [](win::LRESULT value) { return reinterpret_cast<win::HICON>(value); };
    if (win::HICON icon = asIcon(win::SendMessage(child, STKWM_MDICHILDICON, 0, 0)))
        return icon;
    if (win::HICON icon = asIcon(win::SendMessage(child, win::WM_GETICON, win::ICON_SMALL, 0)))
        return icon;
    if (win::HICON icon = asIcon(win::SendMessage(child, win::WM_GETICON, win::ICON_BIG, 0)))
        return icon;
    if (auto icon = reinterpret_cast<win::HICON>(win::GetClassLongPtr(child, win::GCLP_HICONSM)))
        return icon;
    if (auto icon = reinterpret_cast<win::HICON>(win::GetClassLongPtr(child, win::GCLP_HICON)))
        return icon;
    return win::LoadIcon(nullptr, kIdiWinLogo);
}

// Fills the controls from the menu's items as a bar loads a menu:
// separators make the next control start a group.
void loadMenuInto(CSTKControls* controls, win::HMENU menu) {
    bool group = false;
    for (int i = 0; i < win::GetMenuItemCount(menu); ++i) {
        const win::UINT state = win::GetMenuState(menu, static_cast<win::UINT>(i), win::MF_BYPOSITION);
        // For an item with a submenu GetMenuState puts the number of subitems in the high byte,
        // where the separator bit 0x800 also lies. A popup of 8 items therefore looks like a
        // separator, and only the GetSubMenu test tells them apart.
        if ((state & win::MF_SEPARATOR) && !win::GetSubMenu(menu, i)) {
            group = true;
            continue;
        }
        // The group mark is cleared only once a control was really added, so an item that gives
        // none passes it on to the next. Several separators in a row start one group, and one at
        // the end of the menu has no effect.
        if (CSTKControl* control = controls->AddMenuItem(menu, i)) {
            control->SetBeginGroup(group);
            group = false;
        }
    }
}

}  // namespace

// ---- document menus ----

CSTKMenuBarMDIMenuInfo::CSTKMenuBarMDIMenuInfo(CSTKCommandBars* commandBars, win::UINT id)
    : m_pControls(new CSTKControls), m_nId(id) {
    m_pControls->SetCommandBars(commandBars);
}

CSTKMenuBarMDIMenuInfo::~CSTKMenuBarMDIMenuInfo() {
    if (m_pControls)
        m_pControls->InternalRelease();
}

// Takes over one reference from the caller, who must add one first if it goes on using the set.
// When the set is already the one held, that extra reference is given back, so the count stays
// right.
void CSTKMenuBarMDIMenuInfo::SetControls(CSTKControls* controls) {
    if (controls == m_pControls) {
        if (controls)
            controls->InternalRelease();
        return;
    }
    if (m_pControls)
        m_pControls->InternalRelease();
    m_pControls = controls;
}

// The returned pointer carries no reference of its own; it is good only while the entry stays in
// the map.
CSTKMenuBarMDIMenuInfo* CSTKMenuBarMDIMenus::Lookup(win::UINT id) const {
    const auto it = m_map.find(id);
    return it == m_map.end() ? nullptr : it->second;
}

// The map takes over the caller's reference to the new entry and releases the one it replaces.
// Storing the same entry again releases nothing.
void CSTKMenuBarMDIMenus::SetAt(win::UINT id, CSTKMenuBarMDIMenuInfo* info) {
    CSTKMenuBarMDIMenuInfo*& slot = m_map[id];
    if (slot && slot != info)
        slot->InternalRelease();
    slot = info;
}

void CSTKMenuBarMDIMenus::Remove(win::UINT id) {
    const auto it = m_map.find(id);
    if (it == m_map.end())
        return;
    CSTKMenuBarMDIMenuInfo* info = it->second;
    // The entry leaves the map before it is released, so a lookup made during the release cannot
    // find an object that is being destroyed.
    m_map.erase(it);
    if (info)
        info->InternalRelease();
}

void CSTKMenuBarMDIMenus::RemoveAll() {
    std::map<win::UINT, CSTKMenuBarMDIMenuInfo*> taken;
    // The entries are moved to a local map first, so the member map is already empty while the
    // releases run.
    taken.swap(m_map);
    for (auto& entry : taken)
        if (entry.second)
            entry.second->InternalRelease();
}

// ---- MDI controls ----

CSTKMenuBar::CControlMDIButton::CControlMDIButton() {
    m_dwFlags |= stkFlagRightAlign | stkFlagSkipFocus | stkFlagManualUpdate | stkFlagNoMovable;
}

void CSTKMenuBar::CControlMDIButton::OnExecute() {
    // Acts on the child that is active at the time of the click, not on one remembered when the
    // button was made. Without an active child nothing happens.
    auto* bar = dynamic_cast<CSTKMenuBar*>(m_pParent);
    const win::HWND child = bar ? bar->GetActiveMdiChildWnd() : nullptr;
    if (!child)
        return;
    const win::WPARAM command =
        m_nId == kIdMDIClose ? win::SC_CLOSE : (m_nId == kIdMDIRestore ? win::SC_RESTORE : win::SC_MINIMIZE);
    // The command is posted, so it runs after this method has returned. Closing or restoring the
    // child ends in RefreshMDIControls taking this very button out of the bar, which must not
    // happen while it is still executing.
    win::PostMessage(child, win::WM_SYSCOMMAND, command, 0);
}

win::SIZE CSTKMenuBar::CControlMDIButton::GetSize(win::CDC*) { return win::SIZE{16, 16}; }

void CSTKMenuBar::CControlMDIButton::Draw(win::CDC* dc) {
    if (!m_pParent || !dc)
        return;
    CSTKPaintManager* pm = m_pParent->GetPaintManager();
    // The caption glyphs' font.
    win::CFont marlett;
    CSTKPaintManager::CreateGlyphFont(dc, marlett);
    // The glyph is the control's parameter, a character from the table in RefreshMDIControls. The
    // old font must be selected back before the local font object goes out of scope and deletes
    // its handle.
    win::CFont* old = dc->SelectObject(&marlett);
    pm->DrawControlEntry(dc, this);
    const win::COLORREF oldColor = dc->SetTextColor(pm->GetControlTextColor(this));
    win::RECT r = m_rcControl;
    dc->DrawText(m_strParameter, m_strParameter.GetLength(), &r, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
    dc->SetTextColor(oldColor);
    dc->SelectObject(old);
}

CSTKMenuBar::CControlMDISysMenuPopup::CControlMDISysMenuPopup(win::HWND child, win::HMENU sysMenu) {
    m_dwFlags |= stkFlagManualUpdate | stkFlagNoMovable;
    m_controlType = stkControlPopup;
    m_strCaption = "-";
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(nullptr);
    popup->SetCustomizable(win::FALSE);
    // The popup has to be attached before SetMDISysMenu runs, because that method fills the
    // controls of the attached bar and returns early without one.
    SetCommandBar(popup);
    SetMDISysMenu(child, sysMenu);
}

CSTKMenuBar::CControlMDISysMenuPopup::~CControlMDISysMenuPopup() {
    if (m_hIcon)
        win::DestroyIcon(m_hIcon);
}

// Replaces both the icon and the popup's contents. The menu handle is remembered because
// RefreshMDIControls compares it with the active child's menu to see whether another child has
// taken over. The icon is renewed even when the menu is not valid; the popup then keeps its old
// controls.
void CSTKMenuBar::CControlMDISysMenuPopup::SetMDISysMenu(win::HWND child, win::HMENU sysMenu) {
    m_hSysMenu = sysMenu;
    if (m_hIcon)
        win::DestroyIcon(m_hIcon);
    m_hIcon = child ? smallIconCopy(childIcon(child)) : nullptr;

    CSTKCommandBar* popup = GetCommandBar();
    if (!popup || !validMenu(sysMenu))
        return;
    CSTKControls* controls = popup->GetControls();
    controls->RemoveAll();
    // The default item is asked for by position, with disabled items counted. A menu without one
    // gives -1, which matches no index in the loop.
    const int defaultPosition = static_cast<int>(win::GetMenuDefaultItem(sysMenu, win::TRUE, win::GMDI_USEDISABLED));
    bool group = false;
    for (int i = 0; i < win::GetMenuItemCount(sysMenu); ++i) {
        // GetMenuItemID gives 0 for a separator and -1 for an item with a submenu. The latter,
        // read as unsigned, lies above the last system command and so goes to AddMenuItem.
        const win::UINT id = win::GetMenuItemID(sysMenu, i);
        if (id == 0) {
            group = true;
            continue;
        }
        CSTKControl* control = nullptr;
        if (id < kFirstSysCommand || id > kLastSysCommand || win::GetSubMenu(sysMenu, i)) {
            control = controls->AddMenuItem(sysMenu, i);
        } else {
            // A system command becomes a plain button whose text, default mark and enabled state
            // are copied from the menu item here.
            auto* button = new CSTKControlButton;
            button->SetFlags(stkFlagManualUpdate);
            controls->SetupControl(button, static_cast<int>(id), win::CString(), -1, win::FALSE);
            win::CString text;
            CSTKResourceManager::Instance().GetMenuString(sysMenu, static_cast<win::UINT>(i), &text,
                                                          win::MF_BYPOSITION);
            button->SetCaption(text);
            // System commands are 16 apart, so the shift turns them into consecutive string ids:
            // SC_SIZE, 0xF000, gives offset 0 and SC_CLOSE, 0xF060, gives offset 6.
            button->SetDescription(
                CSTKResourceManager::Instance().LoadString(((id - kFirstSysCommand) >> 4) + kIdSysCommandPrompts));
            button->SetItemDefault(i == defaultPosition);
            const win::UINT state = win::GetMenuState(sysMenu, static_cast<win::UINT>(i), win::MF_BYPOSITION);
            button->SetEnabled((state & win::MF_DISABLED) ? 0 : 1);
            control = button;
        }
        if (control && group)
            control->SetBeginGroup(win::TRUE);
        group = false;
    }
}

win::SIZE CSTKMenuBar::CControlMDISysMenuPopup::GetSize(win::CDC*) { return win::SIZE{16, 16}; }

void CSTKMenuBar::CControlMDISysMenuPopup::Draw(win::CDC* dc) {
    if (!m_hIcon || !dc)
        return;
    win::DrawState(dc->GetSafeHdc(), nullptr, nullptr, reinterpret_cast<win::LPARAM>(m_hIcon), 0, m_rcControl.left,
                   m_rcControl.top, 16, 16, win::DST_ICON);
}

// ---- the menu bar ----

CSTKMenuBar::CSTKMenuBar() : m_pMDIMenus(new CSTKMenuBarMDIMenus(this)) {
    m_nBarID = 1;
    m_barType = stkBarTypeMenuBar;
    m_dwFlags = kMenuBarDefaultFlags;
    SetCloseable(win::FALSE);
}

CSTKMenuBar::~CSTKMenuBar() {
    // The frame's messages stop reaching a bar that is going away.
    CSTKHookManager::Instance().RemoveAll(this);
    // The stored control sets are released here. The frame's menu is destroyed too: LoadMenuBar
    // took it off the window, and the system destroys only a menu that is still attached to one.
    m_pMDIMenus->RemoveAll();
    m_pMDIMenus->InternalRelease();
    if (m_hMenuFrame && win::IsMenu(m_hMenuFrame))
        win::DestroyMenu(m_hMenuFrame);
}

win::HWND CSTKMenuBar::siteWindow() const {
    win::CWnd* site = GetSite();
    return site ? site->GetSafeHwnd() : nullptr;
}

// Also asks for a rectangle with some area, since a window can count as visible while it is
// squeezed to nothing. RefreshMenu and the hook use this to decide whether the bar stands in for
// the frame's menu.
win::BOOL CSTKMenuBar::isShown() const {
    if (!m_hWnd || !m_bVisible || !win::IsWindowVisible(m_hWnd))
        return win::FALSE;
    win::RECT r{0, 0, 0, 0};
    win::GetWindowRect(m_hWnd, &r);
    return r.right > r.left && r.bottom > r.top;
}

// With id 0 no menu is loaded and the ids stay as they are, but the frame is still hooked and its
// own menu taken off. If the menu cannot be loaded the method returns before it touches the frame.
win::BOOL CSTKMenuBar::LoadMenuBar(win::UINT id) {
    if (id != 0) {
        win::HMENU menu = nullptr;
        if (!CSTKResourceManager::Instance().LoadMenu(&menu, id) || !validMenu(menu))
            return win::FALSE;
        const win::BOOL loaded = LoadMenu(menu, win::TRUE);
        win::DestroyMenu(menu);
        if (!loaded)
            return win::FALSE;
        m_nIdDefault = id;
        m_nIdCurrent = id;
    }
    HookFrame();

    win::CBitmap icons;
    if (CSTKResourceManager::Instance().LoadBitmap(&icons, kIdSysCommandIcons)) {
        const win::UINT ids[] = {static_cast<win::UINT>(win::SC_RESTORE), static_cast<win::UINT>(win::SC_MINIMIZE),
                                 static_cast<win::UINT>(win::SC_MAXIMIZE), static_cast<win::UINT>(win::SC_CLOSE)};
        CSTKImageManager::Instance().SetIcons(static_cast<win::HBITMAP>(icons.GetSafeHandle()), ids, 4,
                                              win::SIZE{16, 16}, stkImageNormal, win::FALSE);
    }

    if (const win::HWND site = siteWindow()) {
        // SetMenu with null only detaches the menu, so its handle is kept for the times when no
        // document menu applies. On a second call the frame has no menu any more, GetMenu gives
        // null and the handle kept earlier stays. An older, different handle is destroyed before
        // it is replaced.
        if (win::HMENU menu = win::GetMenu(site)) {
            if (m_hMenuFrame && m_hMenuFrame != menu && win::IsMenu(m_hMenuFrame))
                win::DestroyMenu(m_hMenuFrame);
            m_hMenuFrame = menu;
        }
        win::SetMenu(site, nullptr);
    }
    return win::TRUE;
}

void CSTKMenuBar::HookFrame() {
    const win::HWND site = siteWindow();
    auto* mdi = dynamic_cast<win::CMDIFrameWnd*>(GetSite());
    // Only an MDI frame that already has a window counts. For others the client handle stays null,
    // which makes GetActiveMdiChildWnd return null and leaves the MDI parts of the bar idle.
    m_bMdiFrame = mdi != nullptr && site != nullptr;
    m_hwndClient = m_bMdiFrame ? mdi->m_hWndMDIClient : nullptr;
    if (!site)
        return;
    CSTKHookManager::Instance().SetHook(site, this);
    if (m_hwndClient && win::IsWindow(m_hwndClient))
        CSTKHookManager::Instance().SetHook(m_hwndClient, this);
}

win::HWND CSTKMenuBar::GetActiveMdiChildWnd(win::BOOL* maximized) const {
    // The output is cleared before the early return, so a caller may read it whatever the result.
    // It becomes true only together with a child.
    if (maximized)
        *maximized = win::FALSE;
    if (!m_bMdiFrame || !m_hwndClient || !win::IsWindow(m_hwndClient))
        return nullptr;
    win::BOOL max = win::FALSE;
    const auto child = reinterpret_cast<win::HWND>(
        win::SendMessage(m_hwndClient, win::WM_MDIGETACTIVE, 0, reinterpret_cast<win::LPARAM>(&max)));
    if (child && maximized)
        *maximized = max;
    return child;
}

// Keeps at most one child hooked, the active one. The early return stops a repeated sync from
// hooking the same child twice, and with no active child the old hook is just removed.
void CSTKMenuBar::HookActiveMdiChild() {
    const win::HWND child = GetActiveMdiChildWnd();
    if (child == m_hwndHookedChild)
        return;
    if (m_hwndHookedChild)
        CSTKHookManager::Instance().RemoveHook(m_hwndHookedChild, this);
    m_hwndHookedChild = child;
    if (child)
        CSTKHookManager::Instance().SetHook(child, this);
}

// The child's hook is moved even while the bar is hidden, so its size changes are still noticed;
// the controls are touched only when the bar is shown.
void CSTKMenuBar::RefreshMenu() {
    HookActiveMdiChild();
    if (isShown())
        RefreshMDIControls();
}

void CSTKMenuBar::insertTemporaryControl(CSTKControl* control, int id, const win::CString& parameter, int index) {
    m_pControls->SetupControl(control, id, parameter, index, win::TRUE);
}

void CSTKMenuBar::removeControl(int id) {
    if (CSTKControl* control = m_pControls->FindControl(id))
        m_pControls->Remove(control);
}

// Brings the MDI controls in line with the active child and may be called at any time: when
// nothing has to change, no layout is done. The icon and the buttons are there only while the
// child is maximized.
void CSTKMenuBar::RefreshMDIControls() {
    win::BOOL maximized = win::FALSE;
    const win::HWND child = GetActiveMdiChildWnd(&maximized);
    const auto style = child ? static_cast<win::DWORD>(win::GetWindowLongPtr(child, win::GWL_STYLE)) : 0u;
    const bool max = child && maximized;
    bool changed = false;

    auto* icon = dynamic_cast<CControlMDISysMenuPopup*>(m_pControls->FindControl(kIdMDISysMenu));
    if (max && (m_dwFlags & kMenuBarShowSysMenu)) {
        const win::HMENU sysMenu = win::GetSystemMenu(child, win::FALSE);
        if (validMenu(sysMenu)) {
            // Another menu handle means that another maximized child became active, so the control
            // stays and only its icon and popup are filled again.
            if (icon && icon->GetSysMenu() != sysMenu) {
                icon->SetMDISysMenu(child, sysMenu);
                DelayLayout();
                changed = true;
            } else if (!icon) {
                insertTemporaryControl(new CControlMDISysMenuPopup(child, sysMenu), kIdMDISysMenu, win::CString(), 0);
                changed = true;
            }
        } else if (m_pControls->FindControl(kIdMDISysMenu)) {
            removeControl(kIdMDISysMenu);
            changed = true;
        }
    } else if (m_pControls->FindControl(kIdMDISysMenu)) {
        removeControl(kIdMDISysMenu);
        changed = true;
    }

    struct Button {
        int id;
        win::DWORD styleBits;
        win::DWORD hideFlag;
        const char* glyph;
    };
    static const Button buttons[] = {
        {kIdMDIMinimize, win::WS_MINIMIZEBOX | win::WS_SYSMENU, kMenuBarNoMinimize, "0"},
        {kIdMDIRestore, win::WS_MAXIMIZEBOX | win::WS_SYSMENU, kMenuBarNoRestore, "2"},
        {kIdMDIClose, win::WS_SYSMENU, kMenuBarNoClose, "r"},
    };
    for (const Button& b : buttons) {
        if (m_pControls->FindControl(b.id)) {
            if (!max) {
                removeControl(b.id);
                changed = true;
            }
        } else if (max && (style & b.styleBits) == b.styleBits && !(m_dwFlags & b.hideFlag)) {
            insertTemporaryControl(new CControlMDIButton, b.id, b.glyph, -1);
            changed = true;
        }
    }
    if (changed)
        recalcLayout();
}

// Adds a reference for the bar and overwrites the member without releasing what it held, so
// dropControls must have run before.
void CSTKMenuBar::takeControls(CSTKControls* controls) {
    controls->InternalAddRef();
    m_pControls = controls;
    controls->SetParent(this);
}

// Tracking, the open popup and the selection are ended first because they refer to controls of the
// set that goes. Afterwards the bar has no controls at all, so takeControls has to follow before
// anything uses them. The release destroys the set unless another holder, such as the menu map,
// has a reference.
void CSTKMenuBar::dropControls() {
    if (m_nTrackingMode != 0)
        SetTrackingMode(0);
    SetPopuped(-1);
    SetSelected(-1);
    CSTKControls* controls = m_pControls;
    controls->SetParent(nullptr);
    controls->SetCommandBars(GetCommandBars());
    m_pControls = nullptr;
    controls->InternalRelease();
}

void CSTKMenuBar::recalcLayout() {
    CSTKCommandBars* bars = GetCommandBars();
    // The frame's layout is worked out again only for a bar in a dock bar; the bar's own layout
    // follows in both cases.
    if (bars && GetDockBar())
        bars->RecalcFrameLayout(win::FALSE);
    OnRecalcLayout();
    if (m_hWnd)
        Redraw(nullptr, win::FALSE);
}

// Suppose the default menu is 128. Switching to 129 stores the set of 128 in the map, then makes
// and stores one for 129, which the bar shares. Switching back finds 129 stored already, takes the
// set of 128 and drops its entry, which leaves only 129 in the map.
void CSTKMenuBar::SwitchMDIMenu(win::UINT id, win::HMENU menu) {
    if (id == 0 || m_nIdCurrent == 0 || id == m_nIdCurrent)
        return;
    CSTKCommandBars* bars = GetCommandBars();
    const bool customizable = bars && bars->IsCustomizable();
    CSTKMenuBarMDIMenuInfo* target = m_pMDIMenus->Lookup(id);
    if (!customizable && !target) {
        // Without customisation nothing needs keeping: the menu is loaded
        // again each time.
        if (validMenu(menu))
            LoadMenu(menu, win::TRUE);
    } else {
        // Without a menu or a stored set there is nothing to show, so this leaves before the
        // present controls are dropped.
        if (!validMenu(menu) && !target)
            return;
        if (!m_pMDIMenus->Lookup(m_nIdCurrent)) {
            auto* current = new CSTKMenuBarMDIMenuInfo(bars, m_nIdCurrent);
            // SetControls takes over a reference, so one is added for it. It keeps the set alive
            // when dropControls releases the bar's own.
            m_pControls->InternalAddRef();
            current->SetControls(m_pControls);
            m_pMDIMenus->SetAt(m_nIdCurrent, current);
        }
        dropControls();
        if (target) {
            takeControls(target->GetControls());
            // A stored set without an original gets one built from the menu, since ResetToolBar
            // chooses its way by whether an original exists.
            if (!m_pControls->GetOriginalControls() && validMenu(menu)) {
                auto* original = new CSTKOriginalControls;
                original->SetCommandBars(bars);
                loadMenuInto(original, menu);
                m_pControls->SetOriginalControls(original);
            }
            // The default set lives in the bar itself.
            if (id == m_nIdDefault)
                m_pMDIMenus->Remove(id);
        } else {
            auto* made = new CSTKMenuBarMDIMenuInfo(bars, id);
            // The bar and the new entry share one set, so LoadMenu fills both at once and later
            // changes made in the bar are kept in the map.
            takeControls(made->GetControls());
            if (validMenu(menu))
                LoadMenu(menu, win::TRUE);
            m_pControls->CreateOriginalControls();
            m_pMDIMenus->SetAt(id, made);
        }
    }
    recalcLayout();
    m_nIdCurrent = id;
}

// Turns a menu handle into an id: the frame's own menu stands for the default id, any other for
// the active document template. An empty or invalid menu, or the id already shown, changes
// nothing.
void CSTKMenuBar::SwitchMDIMenuByHandle(win::HMENU menu) {
    const win::UINT id =
        menu && menu == m_hMenuFrame ? m_nIdDefault : (GetCommandBars() ? GetCommandBars()->GetActiveDocTemplate() : 0);
    if (id == 0 || m_nIdCurrent == 0 || id == m_nIdCurrent || !validMenu(menu) || win::GetMenuItemCount(menu) <= 0)
        return;
    SwitchMDIMenu(id, menu);
}

// No timer is set; a timer message is posted by hand. The sync thus runs from OnTimer after the
// present message has been dealt with, when the client's active child and its maximized state are
// settled.
void CSTKMenuBar::postSync() {
    if (m_hWnd)
        win::PostMessage(m_hWnd, win::WM_TIMER, kMenuBarSyncTimer, 0);
}

void CSTKMenuBar::OnTimer(win::UINT_PTR id) {
    if (id == kMenuBarSyncTimer)
        RefreshMenu();
    CSTKToolBar::OnTimer(id);
}

void CSTKMenuBar::startKeyboardNavigation() {
    SetKeyboardCuesVisible(win::TRUE);
    SetTrackingMode(1, win::TRUE, win::TRUE);
}

// Returning 1 ends the message with the given result; 0 leaves it to the window it was sent to.
int CSTKMenuBar::OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM& lParam,
                               win::LRESULT& result) {
    switch (message) {
    case win::WM_SIZE:
    case win::WM_WINDOWPOSCHANGED:
        // Maximizing or restoring the child changes its size, which is how the bar learns that the
        // caption buttons must come or go.
        if (hwnd == m_hwndHookedChild && m_hwndHookedChild)
            postSync();
        break;
    case win::WM_MDICREATE:
    case win::WM_MDIDESTROY:
    case win::WM_MDIACTIVATE:
        if (hwnd == m_hwndClient && m_hwndClient)
            postSync();
        break;
    case win::WM_SYSCOMMAND: {
        CSTKCommandBars* bars = GetCommandBars();
        // The low four bits of a system command are used by the system, so they are masked off:
        // 0xF103 still counts as SC_KEYMENU, 0xF100. A zero lParam means Alt or F10 alone, without
        // a letter. A negative key state would mean that Shift is held down.
        if (isShown() && CSTKMouseManager::Instance().GetTrackedCount() <= 0 && win::GetKeyState(win::VK_SHIFT) >= 0 &&
            !(bars && bars->IsCustomizeMode()) && (wParam & 0xFFF0) == win::SC_KEYMENU && lParam == 0) {
            startKeyboardNavigation();
            result = 0;
            return 1;
        }
        break;
    }
    case win::WM_MDISETMENU: {
        if (hwnd != m_hwndClient)
            break;
        const win::HWND frame = siteWindow();
        // While the bar is hidden, a frame that has a menu of its own gets the message as usual. A
        // frame without one has the message swallowed, so that no menu appears on it.
        if (!isShown()) {
            if (frame && win::GetMenu(frame))
                break;
            result = 0;
            return 1;
        }
        CSTKCommandBars* bars = GetCommandBars();
        if (!(bars && bars->IsCustomizeMode()) && !(m_dwFlags & kMenuBarKeepOnSetMenu)) {
            auto menu = reinterpret_cast<win::HMENU>(wParam);
            if (!menu)
                menu = m_hMenuFrame;
            if (menu)
                SwitchMDIMenuByHandle(menu);
        }
        // The document's menu is shown as controls, so the frame must stay without a real menu. In
        // customize mode the controls are left alone, but the message is still consumed.
        if (frame)
            win::SetMenu(frame, nullptr);
        if (!(bars && bars->IsCustomizeMode()))
            RefreshMenu();
        result = 0;
        return 1;
    }
    default: break;
    }
    // The frame's, the client's and the child's other messages are theirs;
    // the bar's own hook handling takes what the keyboard manager offers.
    if (hwnd && (hwnd == siteWindow() || hwnd == m_hwndClient || hwnd == m_hwndHookedChild))
        return 0;
    return CSTKToolBar::OnHookMessage(hwnd, message, wParam, lParam, result);
}

// A set with an original is reset by the base class; otherwise the current menu is loaded again
// from the resources. Cancelling the question returns at once and leaves the bar as it was. In the
// other cases the MDI controls are refreshed afterwards, as a maximized child may need them put
// back.
win::BOOL CSTKMenuBar::ResetToolBar(win::BOOL ask) {
    win::BOOL reset = win::FALSE;
    if (m_pControls->GetOriginalControls()) {
        reset = CSTKToolBar::ResetToolBar(ask);
    } else if (m_nIdCurrent != 0) {
        if (ask) {
            const win::HWND site = siteWindow();
            if (win::MessageBox(site, GetResetQuestion().GetString(), "", win::MB_OKCANCEL | kIconWarning) != win::IDOK)
                return win::FALSE;
        }
        win::HMENU menu = nullptr;
        if (CSTKResourceManager::Instance().LoadMenu(&menu, m_nIdCurrent) && validMenu(menu)) {
            reset = LoadMenu(menu, win::TRUE);
            win::DestroyMenu(menu);
        }
        // A menu that could not be loaded reset nothing: the site is told
        // only of a reset that happened.
        if (const win::HWND site = siteWindow(); site && reset)
            win::SendMessage(site, STKWM_TOOLBARRESET, 0, reinterpret_cast<win::LPARAM>(this));
    }
    RefreshMenu();
    UpdateCommandUI();
    recalcLayout();
    return reset;
}

win::BOOL CSTKMenuBar::CheckMDIMenusChanged() {
    m_bSwitchedForSave = win::FALSE;
    if (m_pMDIMenus->GetCount() > 0) {
        // Switching to the default menu puts its set into the bar and takes it out of the map, so
        // the loop below sees only the other menus. No menu handle is needed, because the default
        // set was stored when the bar left it. RestoreMDIMenu brings the document's menu back.
        SwitchMDIMenu(m_nIdDefault, nullptr);
        m_bSwitchedForSave = win::TRUE;
    }
    win::BOOL any = win::FALSE;
    for (const auto& entry : m_pMDIMenus->GetMap()) {
        CSTKMenuBarMDIMenuInfo* info = entry.second;
        const win::BOOL changed = info->GetControls()->IsChanged();
        info->SetChanged(changed);
        // The loop goes on after the first change, because each entry must get its own changed
        // flag.
        any = any || changed;
    }
    return any;
}

win::BOOL CSTKMenuBar::ShouldSerializeBar() {
    if (!IsCustomizable())
        return win::FALSE;
    // This check comes first because it may switch the bar to the default menu; the controls
    // tested below are then the default set.
    if (CheckMDIMenusChanged())
        return win::TRUE;
    return m_pControls->IsChanged();
}

void CSTKMenuBar::RestoreMDIMenu() {
    // The frame gives the client the active document's menu again (the
    // frame's own one when no child is active), which the hook turns into
    // that document's controls.
    auto* mdi = dynamic_cast<win::CMDIFrameWnd*>(GetSite());
    if (mdi && mdi->GetSafeHwnd()) {
        win::CMDIChildWnd* child = mdi->MDIGetActive();
        win::HMENU menu = child && child->m_hMenuShared ? child->m_hMenuShared : m_hMenuFrame;
        // MDISetMenu sends WM_MDISETMENU to the client, where OnHookMessage takes it and
        // SwitchMDIMenuByHandle picks the set.
        if (menu)
            mdi->MDISetMenu(menu, mdi->GetWindowMenuPopup(menu));
    }
    m_bSwitchedForSave = win::FALSE;
}

}  // namespace VNT

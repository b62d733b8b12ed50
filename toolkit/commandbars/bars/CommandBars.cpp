#include "toolkit/commandbars/bars/CommandBars.h"

#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <stdexcept>

namespace VNT {

CSTKCommandBars::CSTKCommandBars()
    : m_pActions(new CSTKControlActions(this)), m_pShortcutManager(new CSTKShortcutManager(this))
{
}

CSTKCommandBars::~CSTKCommandBars()
{
    for (CSTKCommandBar* bar : m_arrBars)
        bar->InternalRelease();
    m_arrBars.clear();
    for (CSTKDockBar*& dock : m_pDocks) {
        if (dock && dock->GetSafeHwnd())
            dock->DestroyWindow();
        delete dock;
        dock = nullptr;
    }
    m_pActions->RemoveAll();
    m_pActions->InternalRelease();
    delete m_pShortcutManager;
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
}

win::BOOL CSTKCommandBars::IsControlHidden(const CSTKControl* control) const
{
    const int id = control->GetID();
    return id != 0 && m_options.hiddenCommands.count(id) != 0 && m_options.usedCommands.count(id) == 0;
}

win::BOOL CSTKCommandBars::CompareMnemonic(char mnemonic, win::UINT key)
{
    const auto upper = [](unsigned c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    return upper(static_cast<unsigned char>(mnemonic)) == upper(key);
}

int CSTKCommandBars::TrackPopupMenu(CSTKPopupBar* popup, win::UINT flags, int x, int y, win::CWnd* owner,
                                    const win::RECT* exclude)
{
    if (!popup)
        return 0;
    // The caller may release the popup from a command run in the loop: it
    // is held until the loop ends.
    popup->InternalAddRef();
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    CSTKMouseManager::Instance().SendTrackLostAll();
    int chosen = 0;
    const bool returnCmd = (flags & win::TPM_RETURNCMD) != 0;
    popup->SetTrackFlags((flags & win::TPM_RIGHTBUTTON) != 0, (flags & win::TPM_NONOTIFY) != 0, win::FALSE);
    popup->SetReturnCommandSlot(returnCmd ? &chosen : nullptr);
    if (owner)
        popup->SetOwnerSite(owner);
    popup->SetPopupFlags(0);
    // A popup opened by a press: the press's release must not choose.
    const bool pressed = win::GetKeyState(win::VK_LBUTTON) < 0 || win::GetKeyState(win::VK_RBUTTON) < 0;
    const win::BOOL opened = popup->PopupAt(x, y, exclude);
    if (opened && pressed)
        mouse.m_bIgnoreNextRelease = win::TRUE;
    while (opened && popup->GetTrackingMode() != 0) {
        win::MSG msg;
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            popup->SetTrackingMode(0);
            break;
        }
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    popup->SetReturnCommandSlot(nullptr);
    popup->SetTrackFlags(win::FALSE, win::FALSE, win::FALSE);
    popup->InternalRelease();
    return returnCmd ? chosen : (opened ? win::TRUE : win::FALSE);
}

CSTKPaintManager* CSTKCommandBars::GetPaintManager() const
{
    return m_pPaintManager ? m_pPaintManager : CSTKPaintManager::Instance();
}

void CSTKCommandBars::SetPaintManager(CSTKPaintManager* paintManager)
{
    if (m_pPaintManager == paintManager)
        return;
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    m_pPaintManager = paintManager;
    if (paintManager)
        paintManager->RefreshMetrics();
}

CSTKCommandBar* CSTKCommandBars::AddToolBar()
{
    win::CObject* object = STKToolBarClass ? STKToolBarClass->CreateObject() : nullptr;
    auto* bar = dynamic_cast<CSTKCommandBar*>(object);
    if (!bar) {
        delete object;
        return nullptr;
    }
    bar->SetCommandBars(this);
    m_arrBars.push_back(bar);
    return bar;
}

}  // namespace VNT

namespace VNT {

namespace {

// Dock-bar ids and styles, in the order top, bottom, left, right.
struct DockSide {
    win::UINT id;
    win::DWORD style;
};
const DockSide kDockSides[4] = {
    {0xE81B, win::CBRS_ALIGN_TOP | win::CBRS_BORDER_BOTTOM},
    {0xE81E, win::CBRS_ALIGN_BOTTOM | win::CBRS_BORDER_TOP},
    {0xE81C, win::CBRS_ALIGN_LEFT | win::CBRS_BORDER_RIGHT},
    {0xE81D, win::CBRS_ALIGN_RIGHT | win::CBRS_BORDER_LEFT},
};

// The creation record the site gets before a bar is made.
struct CreateBarRecord {
    void* bar;
    win::BOOL popupBar;
    win::BOOL expandBar;
    win::BOOL toolBar;
    win::BOOL tearOff;
    const char* title;
    int id;
};

}  // namespace

void CSTKCommandBars::EnableDocking()
{
    if (!m_pSite)
        throw std::runtime_error("command bars without a site cannot dock");
    for (int side = 0; side < 4; ++side) {
        if (m_pDocks[side])
            continue;
        win::CObject* object = STKDockBarClass ? STKDockBarClass->CreateObject() : nullptr;
        auto* dock = dynamic_cast<CSTKDockBar*>(object);
        if (!dock) {
            delete object;
            throw std::runtime_error("the dock-bar class makes no dock bar");
        }
        dock->SetCommandBars(this);
        const win::DWORD style =
            win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN | kDockSides[side].style;
        if (!dock->Create(m_pSite, style, kDockSides[side].id)) {
            delete dock;
            throw std::runtime_error("a dock bar's window could not be made");
        }
        m_pDocks[side] = dock;
    }
}

CSTKDockBar* CSTKCommandBars::GetDockBar(int side) const
{
    return side >= 0 && side < 4 ? m_pDocks[side] : nullptr;
}

win::BOOL CSTKCommandBars::DockCommandBar(CSTKToolBar* bar, const win::RECT* screenRect, CSTKDockBar* dockBar)
{
    if (!bar || !dockBar)
        return win::FALSE;
    if (!bar->CreateBarWindow(m_pSite, win::FALSE))
        return win::FALSE;
    dockBar->DockCommandBar(bar, screenRect);
    bar->SetPosition(dockBar->GetPosition());
    return win::TRUE;
}

win::BOOL CSTKCommandBars::DockCommandBar(CSTKToolBar* bar, int side)
{
    return DockCommandBar(bar, nullptr, GetDockBar(side));
}

CSTKDockBar* CSTKCommandBars::CanDock(win::POINT screen, CSTKDockBar* current) const
{
    const auto near = [&](const CSTKDockBar* dock) {
        if (!dock || !dock->GetSafeHwnd())
            return false;
        win::RECT r;
        win::GetWindowRect(dock->GetSafeHwnd(), &r);
        return r.left - 20 < screen.x && screen.x < r.right + 20 && r.top - 20 < screen.y && screen.y < r.bottom + 20;
    };
    if (near(current))
        return current;
    for (CSTKDockBar* dock : m_pDocks)
        if (near(dock))
            return dock;
    return nullptr;
}

void CSTKCommandBars::RecalcFrameLayout(win::BOOL delay)
{
    if (m_bRecalcLock || !m_pSite || !m_pSite->GetSafeHwnd())
        return;
    if (auto* frame = dynamic_cast<win::CFrameWnd*>(m_pSite)) {
        if (delay)
            frame->DelayRecalcLayout();
        else
            frame->RecalcLayout();
        return;
    }
    win::RECT client;
    m_pSite->GetClientRect(&client);
    m_pSite->SendMessage(win::WM_SIZE, 0,
                         static_cast<win::LPARAM>((client.right & 0xFFFF) | ((client.bottom & 0xFFFF) << 16)));
}

CSTKToolBar* CSTKCommandBars::AddToolBar(const win::CString& title, int id, win::BOOL tearOff)
{
    win::CObject* object = STKToolBarClass ? STKToolBarClass->CreateObject() : nullptr;
    auto* bar = dynamic_cast<CSTKToolBar*>(object);
    if (!bar) {
        delete object;
        return nullptr;
    }
    bar->SetCommandBars(this);
    if (m_pSite && m_pSite->GetSafeHwnd()) {
        CreateBarRecord record{bar, win::FALSE, win::FALSE, win::TRUE, tearOff, title, id};
        m_pSite->SendMessage(kSiteCreateBar, 0, reinterpret_cast<win::LPARAM>(&record));
    }
    bar->SetTitle(title);
    const win::BOOL made = tearOff ? bar->CreateBarWindow(m_pSite, win::TRUE) : DockCommandBar(bar, 0);
    if (!made) {
        bar->InternalRelease();
        return nullptr;
    }
    if (tearOff)
        bar->SetPosition(stkBarFloating);
    m_arrBars.push_back(bar);
    bar->SetBarID(id);
    bar->SetBuiltIn(win::FALSE);
    bar->SetTearOff(tearOff);
    if (!tearOff)
        RecalcFrameLayout(win::FALSE);
    return bar;
}

CSTKCommandBar* CSTKCommandBars::GetToolBar(int id) const
{
    if (id == 0)
        return nullptr;
    for (CSTKCommandBar* bar : m_arrBars)
        if (bar->GetBarID() == id)
            return bar;
    return nullptr;
}

int CSTKCommandBars::GetNextVisibleBar(int index, int direction) const
{
    const int count = GetCount();
    if (count == 0 || direction == 0)
        return -1;
    int candidate = index + direction;
    if (index == -1 && direction < 0)
        candidate = count - 1;
    bool wrapped = index == -1;
    while (true) {
        if (candidate >= count || candidate < 0) {
            if (wrapped)
                return -1;
            wrapped = true;
            candidate = candidate >= count ? 0 : count - 1;
        }
        if (candidate == index)
            return index;
        if (GetAt(candidate)->IsVisible())
            return candidate;
        candidate += direction;
    }
}

}  // namespace VNT

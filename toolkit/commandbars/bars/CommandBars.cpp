#include "toolkit/commandbars/bars/CommandBars.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"

namespace VNT {

CSTKCommandBars::CSTKCommandBars() : m_pActions(new CSTKControlActions(this)) {}

CSTKCommandBars::~CSTKCommandBars()
{
    for (CSTKCommandBar* bar : m_arrBars)
        bar->InternalRelease();
    m_arrBars.clear();
    m_pActions->RemoveAll();
    m_pActions->InternalRelease();
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
}

win::BOOL CSTKCommandBars::IsControlHidden(const CSTKControl* control) const
{
    const int id = control->GetID();
    return id != 0 && m_setHidden.count(id) != 0 && m_setUsed.count(id) == 0;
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

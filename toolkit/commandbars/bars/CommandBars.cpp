#include "toolkit/commandbars/bars/CommandBars.h"

#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlAction.h"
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

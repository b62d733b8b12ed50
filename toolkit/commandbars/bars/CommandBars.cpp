#include "toolkit/commandbars/bars/CommandBars.h"

#include "toolkit/commandbars/bars/BarKinds.h"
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

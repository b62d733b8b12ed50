// The command bars object of a frame. CYCLE-SKELETON: only what controls
// and bars need is here: the customise mode, the actions and their switch,
// the paint-manager selection, the site window, the record of used
// commands, and making tool bars through the tool-bar class pointer. The
// frame hosting, docking, menus, accelerators, keyboard tips and
// persistence come with the command bars object.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"

#include <set>
#include <vector>

namespace win {
class CWnd;
}

namespace VNT {

class CSTKCommandBar;
class CSTKControlActions;
class CSTKPaintManager;

class CSTKCommandBars : public win::CCmdTarget {
public:
    CSTKCommandBars();
    ~CSTKCommandBars() override;
    CSTKCommandBars(const CSTKCommandBars&) = delete;
    CSTKCommandBars& operator=(const CSTKCommandBars&) = delete;

    win::BOOL IsCustomizeMode() const { return m_bCustomize; }
    void SetCustomizeMode(win::BOOL customize) { m_bCustomize = customize; }

    CSTKControlActions* GetActions() const { return m_pActions; }
    void EnableActions(win::BOOL enable = win::TRUE) { m_bEnableActions = enable; }
    win::BOOL IsActionsEnabled() const { return m_bEnableActions; }

    // Its own paint manager, else the global one.
    CSTKPaintManager* GetPaintManager() const;
    // Takes over a reference of the paint manager (null: follow the
    // global one) and refreshes its metrics.
    void SetPaintManager(CSTKPaintManager* paintManager);

    win::CWnd* GetSite() const { return m_pSite; }
    void SetSite(win::CWnd* site) { m_pSite = site; }

    void SetCommandUsed(int id) { m_setUsed.insert(id); }
    win::BOOL IsCommandUsed(int id) const { return m_setUsed.count(id) != 0; }

    // A new tool bar of the tool-bar class pointer's class, kept (and
    // destroyed) by these command bars.
    CSTKCommandBar* AddToolBar();
    int GetCount() const { return static_cast<int>(m_arrBars.size()); }
    CSTKCommandBar* GetAt(int index) const { return m_arrBars[static_cast<std::size_t>(index)]; }

private:
    win::BOOL m_bCustomize = win::FALSE;
    CSTKControlActions* m_pActions;
    win::BOOL m_bEnableActions = win::FALSE;
    CSTKPaintManager* m_pPaintManager = nullptr;
    win::CWnd* m_pSite = nullptr;
    std::set<int> m_setUsed;
    std::vector<CSTKCommandBar*> m_arrBars;
};

}  // namespace VNT

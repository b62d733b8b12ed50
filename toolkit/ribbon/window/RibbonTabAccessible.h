// What the ribbon's tab row tells accessibility clients: a page-tab list
// whose children 1 to n are the tabs, named by their captions, with the
// selected one selected and focused and hidden ones invisible; the default
// action "Switch" selects a tab. The ribbon window hands it out for the tab
// control's object id and announces focus when the selected tab changes.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "toolkit/common/system/Accessible.h"
#include "toolkit/ribbon/bar/RibbonBar.h"

namespace VNT {

constexpr long kRibbonRolePageTab = 37;
constexpr long kRibbonRolePageTabList = 60;

class CSTKRibbonTabAccessible : public win::CCmdTarget, public CSTKAccessible {
    DECLARE_INTERFACE_MAP()

public:
    explicit CSTKRibbonTabAccessible(CSTKRibbonBar& bar) : m_bar(bar) {}

    // The window the tab rectangles are relative to (none: client
    // coordinates are screen coordinates).
    win::HWND window = nullptr;

    // Announces the selected tab as focused (nothing while none is).
    void NotifyFocus();

    win::HRESULT get_accParent(win::IUnknown** parent) override;
    win::HRESULT get_accChildCount(long* count) override;
    win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object) override;
    win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;
    win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) override;
    win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) override;
    win::HRESULT get_accFocus(win::VARIANT* child) override;
    win::HRESULT get_accDefaultAction(win::VARIANT child, win::BSTR* action) override;
    win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) override;
    win::HRESULT accHitTest(long x, long y, win::VARIANT* child) override;
    win::HRESULT accDoDefaultAction(win::VARIANT child) override;
    win::CCmdTarget* GetAccessibleOwner() override { return this; }

private:
    // The tab a child id names (none for the object itself or a bad id).
    CSTKRibbonTab* tabOf(win::VARIANT child) const;
    win::POINT origin() const;

    CSTKRibbonBar& m_bar;
};

}  // namespace VNT

// The node kinds around the panes that the splitter layout needs: the tab
// group, the client stand-in, the floating frame and the auto-hide panel,
// plus the caption buttons. The client stand-in is complete; the other
// three are the least a docked layout needs and are filled in by later
// pieces (each marked CYCLE-SKELETON with what it still lacks).
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/dockingpane/panes/DockingPaneBase.h"

namespace VNT {

class CSTKDockingPane;
class CSTKDockingPaneSplitterContainer;

// Caption button ids.
enum STKDockingPaneButtonId : win::UINT {
    STK_IDS_DOCKINGPANE_AUTOHIDE = 9456,
    STK_IDS_DOCKINGPANE_CLOSE = 9457,
    STK_IDS_DOCKINGPANE_MAXIMIZE = 9458,
    STK_IDS_DOCKINGPANE_RESTORE = 9459,
    STK_IDS_DOCKINGPANE_MENU = 9460,
};

class CSTKDockingPaneCaptionButton {
public:
    CSTKDockingPaneCaptionButton(win::UINT id, CSTKDockingPaneBase* owner) : m_nID(id), m_pOwner(owner) {}
    win::UINT GetID() const { return m_nID; }
    CSTKDockingPaneBase* GetPane() const { return m_pOwner; }
    const win::RECT& GetRect() const { return m_rcButton; }
    // Only a button with an owner takes a new rectangle.
    void SetRect(const win::RECT& rc);
    win::BOOL PtInRect(win::POINT pt) const;
    win::BOOL IsVisible() const { return m_pOwner && m_pOwner->IsCaptionButtonVisible(const_cast<CSTKDockingPaneCaptionButton*>(this)); }

    win::UINT m_nID;
    CSTKDockingPaneBase* m_pOwner;
    win::RECT m_rcButton{0, 0, 0, 0};
    win::BOOL m_bPressed = win::FALSE;
    win::BOOL m_bSelected = win::FALSE;  // hot
    win::DWORD m_dwState = 0;            // bit 0x02: pinned (auto-hide)
};

// The frame's client area (the MDI client): takes what the panes leave.
class CSTKDockingPaneClientContainer : public win::CCmdTarget, public CSTKDockingPaneBase {
public:
    explicit CSTKDockingPaneClientContainer(CSTKDockingPaneLayout* layout)
        : CSTKDockingPaneBase(stkDockingPaneTypeClientContainer, layout) {}
    void OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params) override;
    CSTKDockingPaneBase* Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD flags) override;
    void DeletePane() override { InternalRelease(); }
};

// A tab group. CYCLE-SKELETON: this is the single-pane container that
// draws its caption (with close, menu and maximize buttons) and its
// selected pane only; the tab strip, tab clicks and dragging, the
// auto-hide button and the group's own focus handling are the tab-group
// piece's. Its window is a child of the docking site.
class CSTKDockingPaneTabbedContainer : public win::CWnd, public CSTKDockingPaneBaseContainer {
public:
    explicit CSTKDockingPaneTabbedContainer(CSTKDockingPaneLayout* layout);
    ~CSTKDockingPaneTabbedContainer() override;

    void Init(CSTKDockingPane* pane, win::CWnd* site);
    // Adds pane at the end (selected when select is set).
    void AddPane(CSTKDockingPane* pane, win::BOOL select = win::TRUE);
    void SelectPane(CSTKDockingPane* pane, win::BOOL setFocus = win::FALSE);
    CSTKDockingPane* GetSelected() const { return m_pSelectedPane; }
    // The caption shows: the paint manager's setting and the selected
    // pane's own.
    win::BOOL IsTitleVisible() const;
    // A strip of tabs shows (two or more panes, or always when the paint
    // manager draws single tabs). CYCLE-SKELETON: reported, not drawn.
    win::BOOL IsTabsVisible() const;
    win::BOOL IsCaptionVertical() const { return win::FALSE; }
    win::BOOL IsActive() const { return m_bActive; }
    // What the caption buttons do when clicked.
    void OnCaptionButtonClick(CSTKDockingPaneCaptionButton* button);
    CSTKDockingPaneCaptionButton* HitTestCaptionButton(win::POINT pt) const;

    win::HWND GetPaneHwnd() const override { return m_hWnd; }
    win::BOOL IsCaptionButtonVisible(CSTKDockingPaneCaptionButton* button) const override;
    void GetMinMaxInfo(win::MINMAXINFO* info) const override;
    void OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params) override;
    void SetParentContainer(CSTKDockingPaneBase* parent) override;
    void OnParentContainerChanged(CSTKDockingPaneBase* container) override;
    win::BOOL IsAutoHidden() const override;
    CSTKDockingPaneBase* Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD flags) override;
    void RemovePane(CSTKDockingPaneBase* node) override;
    void DeletePane() override;
    void CreateContainer() override;
    void InvalidatePane(win::BOOL reposition) override;
    void RedrawPane() override;
    // The caption shows the active colours while the focus is inside.
    void OnFocusChanged() override;

    // The group is released, never deleted: a message in progress (a
    // caption button whose notification lets the site destroy everything)
    // holds a reference.
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

    CSTKDockingPane* m_pSelectedPane = nullptr;
    win::BOOL m_bActive = win::FALSE;
    // The caption button pressed with the mouse, until the button is let go.
    CSTKDockingPaneCaptionButton* m_pPressed = nullptr;
};

// A floating frame. CYCLE-SKELETON: holds its splitter container as a node
// so that floating and the layout rules work; the floating window itself
// (its frame, caption, moving and sizing) is the floating-frame piece's.
class CSTKDockingPaneMiniWnd : public win::CCmdTarget, public CSTKDockingPaneBase {
public:
    explicit CSTKDockingPaneMiniWnd(CSTKDockingPaneLayout* layout)
        : CSTKDockingPaneBase(stkDockingPaneTypeMiniWnd, layout) {}
    void Init(CSTKDockingPaneBase* node, win::RECT screenRect);
    CSTKDockingPaneSplitterContainer* GetTopContainer() const { return m_pTopContainer; }
    win::BOOL ContainsPane(const CSTKDockingPaneBase* node) const override;
    void FindPane(int type, CSTKDockingPaneList* list) override;
    win::BOOL IsHidden() const override;
    void RemovePane(CSTKDockingPaneBase* node) override;
    CSTKDockingPaneBase* Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD flags) override;
    void DeletePane() override { InternalRelease(); }

    CSTKDockingPaneSplitterContainer* m_pTopContainer = nullptr;
};

// The strip of auto-hidden groups along one side. CYCLE-SKELETON: only the
// side and the list of groups; the strip's window, its tabs and the
// sliding window are the auto-hide piece's.
class CSTKDockingPaneAutoHidePanel : public win::CCmdTarget, public CSTKDockingPaneBaseContainer {
public:
    explicit CSTKDockingPaneAutoHidePanel(CSTKDockingPaneLayout* layout)
        : CSTKDockingPaneBaseContainer(stkDockingPaneTypeAutoHidePanel, layout) {}
    int GetSide() const { return m_nSide; }
    void SetSide(int side) { m_nSide = side; }
    CSTKDockingPaneBase* Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD flags) override;
    void RemovePane(CSTKDockingPaneBase* node) override;
    void DeletePane() override { InternalRelease(); }

    int m_nSide = 0;
};

}  // namespace VNT

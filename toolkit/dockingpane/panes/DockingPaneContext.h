// Moving docking nodes with the mouse or the keyboard. While a tab group
// (by its caption or a tab pulled off its strip) or a floating frame (by
// its caption) is dragged, the context runs a modal loop, shows where the
// node would go and on release docks it at a side of a group or of the
// whole docking area, attaches it as tabs into a group, floats it in a new
// floating frame or moves its floating frame. The preview is a translucent
// window with docking guides where the system has layered windows and the
// manager asks for them, else an inverted frame drawn on the screen. Ctrl
// held down always floats. Floating frames also snap to the work area, the
// site and each other while they are moved or sized.
#pragma once

#include "platform/mfc/window/CWnd.h"
#include "platform/window/BandRegion.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"

#include <map>
#include <memory>
#include <vector>

namespace VNT {

class CSTKDockingPaneContext;
class CSTKDockingPaneManager;

// Docking guide parts and kinds (bit sets).
enum STKDockingStickerPart : win::UINT {
    stkStickerLeft = 0x01,
    stkStickerRight = 0x02,
    stkStickerTop = 0x04,
    stkStickerBottom = 0x08,
    stkStickerCenter = 0x10,
    stkStickerCross = 0x20,
};

// The guide bitmaps.
enum STKDockingStickerBitmap : win::UINT {
    STK_IDB_DOCKINGPANE_CROSS = 9451,
    STK_IDB_DOCKINGPANE_STICKERS_BLUE = 9452,
    STK_IDB_DOCKINGPANE_STICKERS_OLIVE = 9453,
    STK_IDB_DOCKINGPANE_STICKERS_SILVER = 9454,
    STK_IDB_DOCKINGPANE_STICKERS_2005 = 9455,
};

// The translucent preview of the drop rectangle (or of the tab a drop
// would add): the highlight colour over its whole client area.
class CSTKDockingPaneContextAlphaWnd : public win::CWnd {
public:
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
};

// One docking guide window: a side guide or the central cross.
class CSTKDockingPaneContextStickerWnd : public win::CWnd {
public:
    CSTKDockingPaneContextStickerWnd(CSTKDockingPaneContext* context, win::UINT kind)
        : m_nKind(kind), m_pContext(context) {}
    // The part under the screen point (0 for none).
    win::UINT HitTest(win::POINT screen);
    void DrawSticker(win::CDC* dc);
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

    win::UINT m_nKind;
    win::UINT m_nSelectedPart = 0;
    CSTKDockingPaneContext* m_pContext;
};

class CSTKDockingPaneContext {
public:
    CSTKDockingPaneContext();
    virtual ~CSTKDockingPaneContext();
    CSTKDockingPaneContext(const CSTKDockingPaneContext&) = delete;
    CSTKDockingPaneContext& operator=(const CSTKDockingPaneContext&) = delete;

    // Starts and runs a drag of node from the screen point; (-1, -1)
    // starts a keyboard move.
    virtual void Drag(CSTKDockingPaneBase* node, win::POINT pt);
    // Snaps the dragged edges of a floating frame being sized.
    virtual void SnapSizingRect(CSTKDockingPaneMiniWnd* frame, win::UINT edge, win::RECT* rect);
    virtual void Track();
    virtual void Move(win::POINT pt);
    virtual void InitLoop();
    virtual void EndLoop();
    virtual void DrawFocusRect(win::BOOL remove = win::FALSE);
    virtual void FindTarget(win::POINT pt);
    virtual void SnapFloatingRect(win::RECT* rect);

    // The state a drag starts with (no loop): the node, its rectangle
    // under pt and what its panes allow. Returns pt, moved onto the node
    // for a keyboard move. The node is held until EndDrag.
    win::POINT BeginDrag(CSTKDockingPaneBase* node, win::POINT pt);
    void EndDrag();

    win::BOOL CanDock(CSTKDockingPaneBase* target, int direction);
    win::BOOL CanAttach(CSTKDockingPaneBase* target);
    win::BOOL FindDockingEdge(win::RECT rc, win::POINT pt, CSTKDockingPaneBase* candidate, win::BOOL inside);
    void UpdateStickers();
    void CreateSticker(win::RECT rc, win::UINT kind);
    void DestroyStickers();
    win::SIZE GetStickerSize(win::UINT kind) const;
    // The shape of a guide of that kind (window coordinates), built once
    // per drag.
    const win::BandRegion& GetStickerRegion(win::UINT kind);
    static win::BandRegion GetFrameRegion(win::RECT rc, win::BOOL attach, win::BOOL remove);
    void SnapToWindow(win::RECT* rect, win::HWND hwnd) const;
    void SnapSizingEdges(win::UINT edge, win::RECT* rect, win::HWND hwnd) const;
    // Draws one guide part into dc at its place for a guide of kind.
    void DrawStickerPart(win::CDC* dc, win::UINT kind, win::UINT part, win::BOOL highlighted);
    int GetStickerStyle() const;

    // The outcome of the last move.
    CSTKDockingPaneBase* GetTarget() const { return m_pTarget; }
    int GetDirection() const { return m_nDirection; }
    win::BOOL IsAttach() const { return m_bAttach; }
    const win::RECT& GetFloatRect() const { return m_rcFloat; }
    const win::RECT& GetDockRect() const { return m_rcDock; }
    const win::RECT& GetLastRect() const { return m_rcLast; }
    CSTKDockingPaneBase* GetNode() const { return m_pNode; }
    win::BOOL IsKeyboardMode() const { return m_bKeyboardMode; }
    win::BOOL UseStickers() const { return m_bUseStickers; }
    win::BOOL UseAlphaWindows() const { return m_bUseAlphaWindows; }
    CSTKDockingPaneBase* GetStickerTarget() const { return m_pStickerTarget; }
    const std::vector<CSTKDockingPaneContextStickerWnd*>& GetStickers() const { return m_stickers; }

    CSTKDockingPaneContextAlphaWnd m_wndAlpha;
    CSTKDockingPaneContextAlphaWnd m_wndAlphaTab;
    STKSetLayeredAttributesProc m_pfnSetLayeredWindowAttributes = nullptr;
    win::BOOL m_bUseStickers = win::FALSE;
    win::BOOL m_bUseAlphaWindows = win::FALSE;
    win::RECT m_rcStickerTarget{0, 0, 0, 0};
    CSTKDockingPaneBase* m_pStickerTarget = nullptr;
    CSTKDockingPaneBase* m_pStickersShownFor = nullptr;
    std::vector<CSTKDockingPaneContextStickerWnd*> m_stickers;
    win::POINT m_ptLast{0, 0};
    win::POINT m_ptStart{0, 0};
    win::RECT m_rcFloat{0, 0, 0, 0};
    win::RECT m_rcUnclippedFloat{0, 0, 0, 0};
    CSTKDockingPaneManager* m_pManager = nullptr;
    CSTKDockingPaneBase* m_pNode = nullptr;
    win::BOOL m_bKeyboardMode = win::FALSE;
    win::BOOL m_bDesktopDCReleased = win::FALSE;
    CSTKDockingPaneBase* m_pTarget = nullptr;
    win::RECT m_rcDock{0, 0, 0, 0};
    win::BOOL m_bLastAttach = win::FALSE;
    win::BOOL m_bAttach = win::FALSE;
    win::BOOL m_bCanFloat = win::TRUE;
    win::BOOL m_bCanDock = win::TRUE;
    win::RECT m_rcLast{0, 0, 0, 0};
    std::map<win::UINT, win::BandRegion> m_stickerRegions;
    int m_nDirection = -1;
    win::HDC m_hDesktopDC = nullptr;
    win::BOOL m_bLocked = win::FALSE;

private:
    void createAlphaWindow(CSTKDockingPaneContextAlphaWnd* wnd);
    void placeWindow(win::CWnd* wnd, win::RECT rc);
    void takeDesktopDC();
    void releaseDesktopDC();
    bool nodeAlive(const CSTKDockingPaneBase* node) const;
    void drop();
    // The node's panes, each held until the drop's notifications ran.
    std::vector<CSTKDockingPane*> holdPanes() const;
    bool m_bDropped = false;
    // The dragged node, held while the loop runs.
    win::CCmdTarget* m_pNodeHold = nullptr;
};

}  // namespace VNT

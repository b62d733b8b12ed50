// The per-bar docking object of a tool bar: the modal mouse loops that move
// a bar between the dock bars and its floating window, resize a floating
// bar (its rows wrap again), and the double-click toggle between docked and
// floating. The places the bar was last docked and floated are kept by the
// tool bar itself (its MRU dock rectangle and side, its MRU float point);
// this object reads and writes them.
#pragma once

#include "platform/win/WinBase.h"

namespace VNT {

class CSTKToolBar;

class CSTKDockContext {
public:
    explicit CSTKDockContext(CSTKToolBar* bar) : m_pBar(bar) {}
    virtual ~CSTKDockContext() = default;
    CSTKDockContext(const CSTKDockContext&) = delete;
    CSTKDockContext& operator=(const CSTKDockContext&) = delete;

    // Moves the bar with the mouse from the screen point until the left
    // button is released (or Escape); a move that ends floating keeps the
    // place the bar was docked at before.
    virtual void StartDrag(int x, int y);
    // Resizes the floating bar by the border of the hit-test code (HTLEFT
    // 10 to HTBOTTOMRIGHT 17) from the screen point; the bar's MRU width
    // becomes the window's width.
    virtual void StartResize(int hitTest, int x, int y);
    // Docks a floating bar where it was last docked, or floats a docked one
    // (only with the DblClickFloat option); TRUE when something changed.
    virtual win::BOOL ToggleDocking();
    // The modal loop of the mode set by StartDrag or StartResize: runs until
    // the button is released, Escape is pressed or the capture is lost.
    virtual void Track();

    // One step of a move to the screen point: docks in the dock bar under
    // it when the bar may dock there, else floats the bar under the point.
    void MoveTo(int x, int y);
    // One step of a resize to the screen point.
    void ResizeToolBar(int x, int y);
    // One step of a dialog bar's resize: the grabbed edges follow the
    // point and the bar takes the size within its limits.
    void StretchDialogBar(int x, int y);
    // The rectangle moved so that at least 10 pixels of it stay inside the
    // work area under the cursor on each axis.
    static win::RECT ClampToWorkArea(const win::RECT& rect);

    // 0 idle, 1 moving, 10 to 17 resizing by that border.
    int GetMode() const { return m_nMode; }
    const win::RECT& GetDockRect() const { return m_rcDock; }
    const win::RECT& GetFloatRect() const { return m_rcFloat; }
    // Starts a move or resize without its loop (the loop's steps are then
    // MoveTo or ResizeToolBar): what StartDrag and StartResize set first.
    void BeginMove(int x, int y);
    void BeginResize(int hitTest, int x, int y);

private:
    // Runs the frame layout a docking step asked for at idle time.
    void runDelayedLayout();

    CSTKToolBar* m_pBar;
    int m_nMode = 0;
    win::POINT m_ptLast{0, 0};
    win::RECT m_rcDock{0, 0, 0, 0};
    win::RECT m_rcFloat{0, 0, 0, 0};
};

}  // namespace VNT

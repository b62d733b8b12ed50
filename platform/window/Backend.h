// What the window core asks of a screen: the clock, waiting for work,
// top-level surfaces, islands, the pointer and the screen's facts. One
// back end is installed per process, made from the bootstrap list; the
// headless one serves tests, an X11 one the desktop.
#pragma once

#include "platform/window/BandRegion.h"
#include "platform/window/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win {

class PixelBuffer;

// Why and until when a UI thread is about to block.
struct WaitRequest {
    bool hasDeadline = false;
    DWORD deadline = 0;     // tick count of the thread's next timer
    int dispatchDepth = 0;  // window procedures active on the thread
    std::string description;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Milliseconds since the back end started, wrapping like GetTickCount.
    virtual DWORD tickCount() = 0;
    // Called when the calling thread's queue has nothing to retrieve. It
    // returns once something may have arrived (input, a post, a step of a
    // script, the deadline); returning early is always allowed.
    virtual void wait(const WaitRequest& request) = 0;
    // The calling thread yields for milliseconds (UI-thread Sleep).
    virtual void sleep(DWORD milliseconds) = 0;

    virtual SIZE screenSize() = 0;
    virtual RECT workArea() = 0;
    // Monitors in screen coordinates, the primary one first; false past the
    // last one.
    virtual bool monitor(int index, RECT* area, RECT* work) = 0;
    // Whether a compositing manager draws translucent top-levels.
    virtual bool hasCompositor() = 0;

    // Top-level surfaces (screen coordinates), made on first show.
    virtual void createSurface(HWND window, const RECT& rect) = 0;
    virtual void destroySurface(HWND window) = 0;
    virtual void moveSurface(HWND window, const RECT& rect) = 0;
    virtual void showSurface(HWND window, bool visible) = 0;
    // The top-levels from top to bottom, after any change of their order.
    virtual void restackSurfaces(const HWND* topFirst, int count) = 0;
    // A layered top-level's constant alpha, colour key or per-pixel alpha
    // changed (only called while a compositor runs).
    virtual void setLayer(HWND window, BYTE alpha, bool keyed, COLORREF key, bool perPixel) = 0;
    // The pixels of a top-level changed inside dirty (window coordinates).
    virtual void present(HWND window, const PixelBuffer& pixels, const BandRegion& dirty) = 0;

    // Native islands: windows whose pixels another renderer owns.
    virtual void createIsland(HWND island, HWND topLevel) = 0;
    virtual void destroyIsland(HWND island) = 0;
    // Position in the top-level's window coordinates.
    virtual void setIslandGeometry(HWND island, const RECT& rectInTop, bool visible) = 0;
    // The part of the island that shows, in the island's window coordinates.
    virtual void setIslandShape(HWND island, const BandRegion& shape) = 0;
    // Whether the island takes the mouse: not while it or a window it lies
    // in is disabled, since its renderer sees its input directly.
    virtual void setIslandInput(HWND island, bool accepts) = 0;

    // Desktop drawing (trackers, inverted frames, drag images): the surface
    // holds what the screen shows now, in screen coordinates; drawing ends
    // with the area that changed.
    virtual PixelBuffer* beginDesktopDrawing() = 0;
    virtual void endDesktopDrawing(const BandRegion& dirty) = 0;

    // A shown top-level's title changed (SetWindowText after its surface
    // was made).
    virtual void setSurfaceTitle(HWND /*window*/, const std::string& /*text*/) {}
    // The window's icons for the desktop (its task list and switcher), each
    // as words 0xAARRGGBB top row first; an empty list takes them away.
    struct IconImage {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> argb;
    };
    virtual void setSurfaceIcons(HWND /*window*/, const std::vector<IconImage>& /*icons*/) {}

    virtual void setCursor(HCURSOR cursor) = 0;
    // The desktop's bell (a beep for "nothing found" and the like).
    virtual void ringBell() {}
    virtual void warpPointer(POINT screen) = 0;
    // While a window holds the capture the pointer's events must reach us
    // even outside our windows.
    virtual void grabPointer(bool grab) = 0;

    // Selections. The clipboard's data or its owner changed (called after
    // CloseClipboard that changed it and when the owner goes): a desktop
    // back end offers the data to other programs while it has an owner.
    virtual void clipboardChanged() {}
    // While another program owns the clipboard: the formats it offers, and
    // its data in one format as a new global block (null when it has none or
    // does not answer within a bounded time and size).
    virtual std::vector<UINT> foreignClipboardFormats() { return {}; }
    virtual HANDLE readForeignClipboard(UINT /*format*/) { return nullptr; }

    // A message box's answer (IDOK, IDCANCEL, ...).
    virtual int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
    // An answer the back end has before any box is drawn (a test's); false
    // when the box is to be shown.
    virtual bool presetMessageBoxAnswer(HWND, const std::string&, const std::string&, UINT, int*) { return false; }
};

// The installed back end, or null. Back ends are installed through the
// bootstrap list (BackendBootstrap.h); without one the core uses the real
// clock and waits on the thread's main context alone.
Backend* backend();

// The answer of a box's default button (MB_DEFBUTTON1..3 of its button
// set): how a screen nobody can answer on answers.
int defaultMessageBoxAnswer(UINT type);

}  // namespace win

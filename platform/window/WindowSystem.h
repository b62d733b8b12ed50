// Internal state of the window core: the window objects, the handle table,
// the per-thread queues and the helpers the core's sources share. Not for
// callers outside platform/window.
#pragma once

#include "platform/window/Backend.h"
#include "platform/window/BandRegion.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/RawInput.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/SlotTable.h"
#include "platform/window/WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

typedef struct _GMainContext GMainContext;

namespace win {

struct ThreadQueue;

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    int windows = 0;  // live windows of the class
};

// How a layered top-level is composed.
struct LayerState {
    bool attributes = false;  // set through SetLayeredWindowAttributes
    bool picture = false;     // given through UpdateLayeredWindow
    BYTE alpha = 255;
    bool keyed = false;
    COLORREF key = 0;
    bool perPixel = false;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    Window* parent = nullptr;  // the desktop for top-levels
    HWND owner = nullptr;
    // A top-level's: the window inside it that had the focus when it was
    // last deactivated, given the focus back when it is activated again.
    HWND focusBeforeDeactivation = nullptr;
    std::vector<Window*> children;  // z-order, top first
    RECT rect;                      // window rectangle in the parent's client coordinates
    RECT client;                    // client rectangle in the parent's client coordinates
    std::string text;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    std::vector<std::pair<std::string, HANDLE>> props;
    std::vector<BYTE> extra;
    std::shared_ptr<ThreadQueue> queue;

    BandRegion update;  // client coordinates
    bool erase = false;
    bool frameDirty = false;
    bool internalPaint = false;

    std::unique_ptr<BandRegion> windowRegion;  // window coordinates
    std::unique_ptr<PixelBuffer> surface;      // top-levels: the client-side buffer
    bool surfaceMade = false;
    bool island = false;
    BandRegion islandShape;
    RECT islandRect;
    bool islandVisible = false;
    bool islandInput = true;

    LayerState layer;
    HMENU menu = nullptr;        // top-levels: the menu bar's menu (SetMenu)
    HMENU systemMenu = nullptr;  // made by the first GetSystemMenu
    HICON bigIcon = nullptr;     // WM_SETICON's; the caller owns them
    HICON smallIcon = nullptr;
    bool ncActive = false;      // the caption is drawn active
    int pressedButton = 0;      // the caption button drawn pushed (its hit code)
    BYTE uiState = 0;           // UISF_HIDEFOCUS, UISF_HIDEACCEL
    ScrollBarState hbar, vbar;  // the frame's bars (shown with WS_HSCROLL, WS_VSCROLL)
    RECT normalRect;            // the restored rectangle while minimized or maximized
    bool destroying = false;
    bool created = false;  // creation finished: the parent was told
    bool isDesktop = false;
};

// A message sent from another thread, waiting for the owner to deliver it.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    std::atomic<bool> done{false};
    std::shared_ptr<ThreadQueue> sender;  // null: nobody waits for the answer
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    DWORD due = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t order = 0;
};

struct Hook {
    HHOOK handle = nullptr;
    int kind = 0;
    HOOKPROC proc = nullptr;
    bool removed = false;
};

struct HookChain {
    std::vector<std::shared_ptr<Hook>> hooks;  // newest first
    int calling = 0;                           // calls in progress
};

struct MouseTrack {
    HWND hwnd = nullptr;
    DWORD flags = 0;
    DWORD hoverTime = 400;
    DWORD hoverStart = 0;
    RECT hoverRect;
    bool hoverArmed = false;
};

struct Caret {
    HWND hwnd = nullptr;
    int width = 0;
    int height = 0;
    POINT pos;
    int hideCount = 1;  // visible when 0
    bool drawn = false;
    DWORD nextBlink = 0;
};

struct Delivery {
    HWND hwnd;
    UINT message;
};

struct ThreadQueue {
    DWORD threadId = 0;
    GMainContext* context = nullptr;
    bool ownsContext = false;

    // Shared with other threads.
    std::mutex lock;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<std::pair<RawInput, DWORD>> input;
    struct RemoteRedraw {
        HWND hwnd = nullptr;
        std::unique_ptr<BandRegion> region;  // client coordinates; null: the whole client area
        UINT flags = 0;
    };
    std::vector<RemoteRedraw> remoteInvalid;
    bool quit = false;
    int quitCode = 0;
    std::atomic<bool> alive{true};

    // The owner thread only.
    std::vector<Timer> timers;
    std::uint64_t timerOrder = 0;
    HookChain hooks[16];
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    MouseTrack track;
    bool altAlone = false;       // Alt went down and no other key since
    bool menuTakesKeys = false;  // a tracking menu reads the keys (setMenuTakesKeys)
    Caret caret;
    std::vector<Delivery> deliveries;  // window procedures in progress
    MSG last;                          // the last message retrieved
    UINT_PTR nextThreadTimer = 0x7FFF0000;

    ThreadQueue();
    ~ThreadQueue();
    void wake();
};

class MessageObserver;

// Process-wide state.
struct WindowSystem {
    std::recursive_mutex tableLock;  // handle table and classes
    SlotTable<Window> windows;       // the handle table
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
    Window* desktop = nullptr;
    Window* messageRoot = nullptr;
    std::vector<HWND> islands;
    std::vector<std::weak_ptr<ThreadQueue>> queues;

    std::atomic<Backend*> backend{nullptr};   // read by any thread (the clock)
    std::shared_ptr<ThreadQueue> inputQueue;  // the UI thread's
    std::atomic<MessageObserver*> observer{nullptr};

    // Input state shared by the whole screen.
    std::mutex inputLock;
    POINT cursorPos;
    BYTE keyState[256] = {};
    HCURSOR cursor = nullptr;
    int cursorShowCount = 0;
    // The last button press, for double clicks.
    HWND clickWindow = nullptr;
    UINT clickMessage = 0;
    DWORD clickTime = 0;  // the device's time when clickTimed, else the tick count
    bool clickTimed = false;
    POINT clickPoint;
    bool clickIsSecond = false;
    DWORD doubleClickTime = 500;
    DWORD caretBlinkTime = 530;

    HWND lockedWindow = nullptr;
    bool lockDiscarded = false;  // drawing was discarded under the lock
    bool cursorClipped = false;
    RECT cursorClip;

    std::mutex hookLock;
    std::uintptr_t nextHook = 0x100;
};

WindowSystem& sys();
// The calling thread's queue, made on first use.
ThreadQueue& currentQueue();
std::shared_ptr<ThreadQueue> currentQueueShared();
DWORD tickNow();

// Handle look-up; null for stale, null or foreign-kind handles.
Window* lookup(HWND hwnd);
Window* desktopWindow();

// Tree helpers (owner thread).
bool isTopLevel(const Window* w);
Window* topLevelOf(Window* w);
bool reallyVisible(const Window* w);
bool isDescendant(const Window* ancestor, const Window* w);  // w inside ancestor, or itself
POINT clientOriginOnScreen(const Window* w);
RECT windowRectOnScreen(const Window* w);
RECT clientRectOnScreen(const Window* w);
// Window and client rectangles in the coordinates of the top-level's
// window rectangle (the buffer's coordinates).
RECT windowRectInTop(const Window* w);
RECT clientRectInTop(const Window* w);

// Right-to-left layout (WS_EX_LAYOUTRTL). The core keeps every rectangle
// left to right (`rect`, `client`, update regions, the buffer); a mirrored
// window's client coordinates, as its callers see them, count from its
// client area's right edge. These turn such coordinates into the core's and
// back (each is its own inverse): a point, being a pixel, x -> W - 1 - x; a
// rectangle's edges and a region x -> W - x (W the client width). They
// change nothing for a window that is not mirrored.
bool isMirrored(const Window* w);
POINT mirrorPoint(const Window* w, POINT p);
RECT mirrorRect(const Window* w, const RECT& r);
BandRegion mirrorRegion(const Window* w, const BandRegion& r);
// A rectangle in the coordinates of a child's parent, from the parent's
// callers' coordinates to the core's and back (the parent's mirroring).
RECT mirrorInParent(const Window* child, const RECT& r);
// SetWindowPos with the position in the core's coordinates of the parent
// (the layer's own moves: scrolling, tracking, placement).
BOOL setWindowPosition(HWND h, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

// The queue of a window's thread, safe to call from any thread.
std::shared_ptr<ThreadQueue> queueOf(HWND hwnd);
// Blocks the calling thread on its main context until woken or until
// timeoutMs (negative: no limit) passes; false on time-out.
bool waitOnMainContext(int timeoutMs);
// What the thread is doing, for reports of a blocked loop.
std::string describeWait(ThreadQueue& q);

// Sends a message to a window of this thread (or marshals it to its owner).
LRESULT sendTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure with the observer and WH_CALLWNDPROC hooks.
// fromOtherThread: a message another thread sent (WH_CALLWNDPROC sees 0).
LRESULT deliver(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool posted, bool fromOtherThread = false);

// The client rectangle the default procedure gives a window rectangle
// (with a menu bar when `menu`).
RECT defaultNonClient(DWORD style, DWORD exStyle, RECT windowRect, bool menu = false);
// Default WM_NCHITTEST, WM_NCPAINT and WM_NCACTIVATE drawing, and the
// press of a caption button (true when released on it).
LRESULT defaultNcHitTest(Window* w, POINT screen);
void paintNonClient(HWND hwnd);
bool trackCaptionButton(HWND hwnd, LRESULT hit);
// The frame's bar (SB_VERT or SB_HORZ) in window coordinates; empty when
// the window does not show it. Tracks a press on it (screen point).
RECT nonClientScrollRect(const Window* w, int bar);
void trackNonClientScrollBar(HWND hwnd, int bar, POINT screen);
void paintNonClientScrollBars(HWND hwnd);
// The system menu opened under the window's icon (by the mouse) or by the
// keyboard; the chosen command is posted as WM_SYSCOMMAND.
void openSystemMenu(HWND hwnd, bool byKeyboard);
// Menus a window owns go with it.
void destroyWindowMenus(Window* w);
// A window that owned or had the clipboard open lets go of it; its data
// stays readable.
void clipboardWindowGone(HWND hwnd);
// For a back end serving the clipboard to other programs: the formats held
// now and a copy of one format's bytes (false when absent).
std::vector<UINT> clipboardFormats();
bool clipboardBytes(UINT format, std::vector<unsigned char>* out);
// Another program took the clipboard: our data goes (the owner gets
// WM_DESTROYCLIPBOARD) and reads ask the back end until we own it again.
void clipboardTakenByOthers();
// The drawing layer tells the window layer of system colour changes.
void installSysColorListener();
// A work area set through SPI_SETWORKAREA belongs to the screen it was set
// on: a new back end starts from its own.
void forgetWorkArea();

// The hit-test descent from the desktop, with the hit code.
HWND hitTestScreen(POINT screen, LRESULT* hit);

// Paint side of the tree.
void invalidateWindow(Window* w, const BandRegion* clientRgn, UINT flags);
BandRegion visibleRegion(const Window* w, bool clientArea, bool forIsland);
void refreshIslands();
void applyRemoteInvalidations(ThreadQueue& q);
// Gives a top-level its buffer, and its back-end surface once it shows;
// true when the surface was made now.
bool ensureSurface(Window* w);
// Gives the desktop the icons of a top-level window that has a surface:
// WM_SETICON's, else its class's (big, then small).
void publishSurfaceIcons(const Window* w);
void restackSurfaces();

// Input side.
bool retrieveInput(ThreadQueue& q, MSG* msg, Window* filter, UINT min, UINT max, bool remove);
void forgetWindowInput(Window* w);
LRESULT callHooks(ThreadQueue& q, int kind, int code, WPARAM wParam, LPARAM lParam);
void activateWindow(Window* top, WORD how);
void dropFocusFrom(Window* w);
void mouseHoverCheck(ThreadQueue& q);
void caretBlinkCheck(ThreadQueue& q);
bool nextCaretOrHoverDeadline(ThreadQueue& q, DWORD* deadline);
void caretForget(Window* w);

const char* className(const Window* w);

}  // namespace win

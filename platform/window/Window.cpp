// The window tree: classes, creation, destruction, geometry, z-order,
// visibility and the window's own values.
#include "platform/window/Windows.h"

#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/PaintContext.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <type_traits>

namespace win {

namespace {

// Coordinates travel as 16-bit halves of message parameters.
constexpr int kLargestCoordinate = 32767;
// The largest top-level: larger than any screen, small enough that its
// buffer (4 bytes a pixel) stays a sane allocation.
constexpr int kLargestTopLevel = 8192;

// A null b matches nothing, so findClass treats a null class name as a plain miss.
bool sameName(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

// Class atoms may stand for names, as MAKEINTATOM does.
std::shared_ptr<WindowClass> findClass(const char* name) {
    // The lock covers the search only. The shared_ptr handed back keeps the class alive
    // afterwards, even if UnregisterClass takes it out of the table in the meantime.
    WindowSystem& s = sys();
    std::lock_guard<std::recursive_mutex> guard(s.tableLock);
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    for (auto& c : s.classes) {
        // A value below 0x10000 is compared as a number, because reading it as the address of a
        // string would crash. Zero goes to the name compare instead, where it matches nothing.
        if (value != 0 && value < 0x10000) {
            if (c->atom == value)
                return c;
        } else if (sameName(c->name, name)) {
            return c;
        }
    }
    return nullptr;
}

// Gives the window to the table and stores the value the table returns in the window as its
// handle. raw is taken first because the move empties w; it may be used only once the table has
// accepted the window.
HWND allocateHandle(std::unique_ptr<Window> w) {
    WindowSystem& s = sys();
    std::lock_guard<std::recursive_mutex> guard(s.tableLock);
    Window* raw = w.get();
    const std::uintptr_t value = s.windows.add(std::move(w));
    if (!value)
        return nullptr;  // the table is full: the window is gone already
    raw->handle = reinterpret_cast<HWND>(value);
    return raw->handle;
}

// The table owns the window, so w must not be used after this call. finishWindow and
// CreateWindowEx unlink the window from its parent and lower its class's count before they come
// here.
void releaseHandle(Window* w) {
    WindowSystem& s = sys();
    std::lock_guard<std::recursive_mutex> guard(s.tableLock);
    s.windows.remove(reinterpret_cast<std::uintptr_t>(w->handle));
}

// Takes w out of its parent's child list. w->parent keeps its value, so SetParent stores the new
// parent itself right after this call.
void unlink(Window* w) {
    if (!w->parent)
        return;
    auto& list = w->parent->children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// Inserts w into its parent's z-order. Top-levels that are not topmost
// stay below the topmost ones.
void insertInZOrder(Window* w, HWND after) {
    // The front of the child list is the top of the z-order. w is taken out before any position is
    // looked for, so a restack cannot leave it in the list twice and the iterators found below are
    // not upset by its removal.
    auto& list = w->parent->children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    const bool top = isTopLevel(w);
    // For a top-level this is the place just under the leading topmost ones: with A and B topmost
    // and C plain, it is the position of C. For a child it is simply the front of the list.
    auto firstNonTopmost = [&] {
        auto it = list.begin();
        if (top)
            while (it != list.end() && ((*it)->exStyle & WS_EX_TOPMOST))
                ++it;
        return it;
    };
    if (after == HWND_TOPMOST) {
        if (top)
            w->exStyle |= WS_EX_TOPMOST;
        list.insert(list.begin(), w);
    } else if (after == HWND_NOTOPMOST) {
        w->exStyle &= ~WS_EX_TOPMOST;
        list.insert(firstNonTopmost(), w);
    } else if (after == HWND_BOTTOM) {
        // A top-level sent to the bottom gives up its topmost bit, since it leaves the leading
        // topmost group. For a child the mask is all ones and changes nothing.
        w->exStyle &= top ? ~WS_EX_TOPMOST : ~0u;
        list.push_back(w);
    } else if (after == HWND_TOP) {
        list.insert((w->exStyle & WS_EX_TOPMOST) ? list.begin() : firstNonTopmost(), w);
    } else {
        // after is the window directly above w: with A, B, C in the list and after B, the result
        // is A, B, w, C. A stale handle or a window of another parent is not found, and w then
        // goes to the top of the windows that are not topmost.
        Window* a = lookup(after);
        auto it = a ? std::find(list.begin(), list.end(), a) : list.end();
        if (it == list.end())
            list.insert(firstNonTopmost(), w);
        else
            list.insert(it + 1, w);
    }
}

}  // namespace

// Hands the back end the complete order of the top-levels that have a native surface, topmost
// first. It is called when that order may have changed: after a z-order change, a new surface or a
// destruction. Before a back end and a desktop exist there is nothing to order.
void restackSurfaces() {
    WindowSystem& s = sys();
    if (!s.backend || !s.desktop)
        return;
    std::vector<HWND> order;
    for (Window* t : s.desktop->children)
        if (t->surfaceMade)
            order.push_back(t->handle);
    s.backend.load()->restackSurfaces(order.data(), static_cast<int>(order.size()));
}

namespace {

// Client rectangle for a window rectangle, through WM_NCCALCSIZE.
RECT calcClient(Window* w, const RECT& windowRect, bool valid, WINDOWPOS* pos) {
    // rgrc[0] goes in as the proposed window rectangle and comes back as the client rectangle; the
    // other two carry the old window and client rectangles. The answer is read from this local
    // record and not from w, because the handler may have destroyed the window.
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = windowRect;
    params.rgrc[1] = w->rect;
    params.rgrc[2] = w->client;
    params.lppos = pos;
    sendTo(w->handle, WM_NCCALCSIZE, valid ? TRUE : FALSE, reinterpret_cast<LPARAM>(&params));
    return params.rgrc[0];
}

// A window region is relative to the window's own corner, so the screen point is shifted by it:
// with the window at (100, 50), the screen point (130, 60) is tested as (30, 10).
bool contains(Window* w, POINT screen) {
    RECT wr = windowRectOnScreen(w);
    if (!ptInRect(wr, screen))
        return false;
    if (w->windowRegion)
        return w->windowRegion->contains(POINT{screen.x - wr.left, screen.y - wr.top});
    return true;
}

// Layered top-levels let the pointer through where they are transparent:
// everywhere with WS_EX_TRANSPARENT, and at pixels of alpha 0 in a
// per-pixel picture.
bool clickThrough(Window* w, POINT screen) {
    if (!isTopLevel(w) || !(w->exStyle & WS_EX_LAYERED))
        return false;
    if (w->exStyle & WS_EX_TRANSPARENT)
        return true;
    if (!w->layer.perPixel || !w->surface)
        return false;
    const RECT r = windowRectOnScreen(w);
    // Alpha is the top byte of a pixel: 0x00ffffff shifts down to 0 and lets the pointer through,
    // 0x01000000 gives 1 and stops it.
    return (w->surface->pixel(screen.x - r.left, screen.y - r.top) >> 24) == 0;
}

// The hit-test descent: the deepest window under the point whose
// WM_NCHITTEST does not answer HTTRANSPARENT; windows below a transparent
// one are tried next. Disabled children stop the descent at their parent.
HWND findAt(Window* container, POINT screen, LRESULT* hit, bool* stop) {
    // Handles are copied because WM_NCHITTEST runs window procedures that may create, destroy or
    // reorder windows while the loop is under way. Each one is looked up again when its turn
    // comes, and the copy keeps the order from top to bottom.
    std::vector<HWND> order;
    for (Window* c : container->children)
        order.push_back(c->handle);
    for (HWND h : order) {
        Window* c = lookup(h);
        if (!c || !(c->style & WS_VISIBLE) || !contains(c, screen) || clickThrough(c, screen))
            continue;
        // A disabled top-level is returned with HTERROR, so nothing behind it is hit. A disabled
        // child ends the loop at once: siblings beneath it are not tried, and the caller one level
        // up goes on to ask the parent itself.
        if (c->style & WS_DISABLED) {
            if (isTopLevel(c)) {
                *hit = HTERROR;
                return h;
            }
            *stop = true;
            return nullptr;
        }
        // Children are tried only when the point is in the client area. A point on the caption or
        // border goes straight to this window's own WM_NCHITTEST.
        if (ptInRect(clientRectOnScreen(c), screen)) {
            bool childStop = false;
            HWND inner = findAt(c, screen, hit, &childStop);
            if (inner)
                return inner;
        }
        // The descent above sent messages, so c may be gone by now.
        c = lookup(h);
        if (!c)
            continue;
        // The coordinates are packed into 16 bits each and read back with their sign: x = -5
        // travels as 0xfffb, and GET_X_LPARAM gives -5 again. This is what makes points left of or
        // above the screen's origin work.
        LRESULT code = sendTo(h, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        if (code == HTTRANSPARENT)
            continue;
        *hit = code;
        return h;
    }
    return nullptr;
}

// Tells a parent about a child: the event goes in the low half of wParam, the low 16 bits of the
// child's id in the high half. A child whose creation failed sends no WM_DESTROY notice, because
// its parent was not told of a WM_CREATE either.
void sendParentNotify(Window* w, UINT event) {
    if (!w || (event == WM_DESTROY && !w->created) || isTopLevel(w) || (w->exStyle & WS_EX_NOPARENTNOTIFY) ||
        !w->parent || w->parent->isDesktop)
        return;
    sendTo(w->parent->handle, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<int>(event), static_cast<int>(w->id)),
           reinterpret_cast<LPARAM>(w->handle));
}

// Parents come before their children, the order in which DestroyWindow sends WM_DESTROY. Handles
// are collected and not pointers, because handlers may destroy windows that are still waiting in
// the list.
void collectPreOrder(Window* w, std::vector<HWND>& out) {
    out.push_back(w->handle);
    for (Window* c : w->children)
        collectPreOrder(c, out);
}

// Children come before their parents, as the final release needs: for A with children B and C this
// gives B, C, A, where the pre-order gives A, B, C.
void collectPostOrder(Window* w, std::vector<HWND>& out) {
    for (Window* c : w->children)
        collectPostOrder(c, out);
    out.push_back(w->handle);
}

// The final step of a window: WM_NCDESTROY, then the handle goes stale.
void finishWindow(HWND h) {
    Window* w = lookup(h);
    if (!w)
        return;
    // Children made while the window was being destroyed go first.
    std::vector<HWND> late;
    // Copied first, because the recursive call takes each child out of this very list.
    for (Window* c : w->children)
        late.push_back(c->handle);
    for (HWND c : late) {
        // The destroying mark keeps WM_DESTROY from being sent twice: an unmarked child is marked
        // and gets the message here, a marked one goes straight on to its own finish.
        if (Window* child = lookup(c); child && !child->destroying) {
            child->destroying = true;
            sendTo(c, WM_DESTROY, 0, 0);
        }
        finishWindow(c);
    }
    if (!lookup(h))
        return;
    // The window still has its handle, its parent and its extra bytes here, so its procedure can
    // free whatever it keeps in them. The lookup afterwards covers a handler that ends in
    // finishing the window itself.
    sendTo(h, WM_NCDESTROY, 0, 0);
    w = lookup(h);
    if (!w)
        return;
    // Timers and posted messages refer to the window by handle. They are removed while the queue
    // can still be reached through w, so none is left that names a dead window.
    ThreadQueue& q = *w->queue;
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == h; }),
                   q.timers.end());
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) { return m.hwnd == h; }),
                       q.posted.end());
    }
    forgetWindowInput(w);
    caretForget(w);
    WindowSystem& s = sys();
    if (w->island) {
        if (s.backend)
            s.backend.load()->destroyIsland(h);
        s.islands.erase(std::remove(s.islands.begin(), s.islands.end(), h), s.islands.end());
    }
    if (w->surfaceMade && s.backend)
        s.backend.load()->destroySurface(h);
    destroyWindowMenus(w);
    clipboardWindowGone(h);
    // The window's pixel buffer goes away with the window, so contexts that draw into it are
    // detached first.
    if (w->surface)
        detachContexts(w->surface.get());
    // The last steps send no messages. The class count goes down so that UnregisterClass can
    // succeed once it reaches 0, and the table entry goes last because w is unusable from then on.
    unlink(w);
    if (w->cls)
        --w->cls->windows;
    releaseHandle(w);
}

}  // namespace

// Returns 0 for a missing record, name or procedure, for extra sizes outside 0 to 40 and for a
// name already registered. The values are copied into a WindowClass of our own, so the caller's
// record may be a temporary, as the one in RegisterClass is.
ATOM RegisterClassEx(const WNDCLASSEX* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbWndExtra < 0 || wc->cbClsExtra < 0 ||
        wc->cbWndExtra > 40 || wc->cbClsExtra > 40)
        return 0;
    if (findClass(wc->lpszClassName))
        return 0;
    WindowSystem& s = sys();
    std::lock_guard<std::recursive_mutex> guard(s.tableLock);
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    c->atom = s.nextAtom++;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->classExtra = wc->cbClsExtra;
    c->windowExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->icon = wc->hIcon;
    c->smallIcon = wc->hIconSm;
    s.classes.push_back(c);
    return c->atom;
}

// Widens the short record and lets RegisterClassEx do every check but the one for null. The small
// icon has no counterpart in WNDCLASS and keeps its default.
ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc)
        return 0;
    WNDCLASSEX ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassEx(&ex);
}

BOOL GetClassInfo(HINSTANCE instance, const char* name, WNDCLASS* out) {
    WNDCLASSEX ex;
    if (!out || !GetClassInfoEx(instance, name, &ex))
        return FALSE;
    out->style = ex.style;
    out->lpfnWndProc = ex.lpfnWndProc;
    out->cbClsExtra = ex.cbClsExtra;
    out->cbWndExtra = ex.cbWndExtra;
    out->hInstance = ex.hInstance;
    out->hIcon = ex.hIcon;
    out->hCursor = ex.hCursor;
    out->hbrBackground = ex.hbrBackground;
    // A class does not store its menu name, so there is none to report.
    out->lpszMenuName = nullptr;
    out->lpszClassName = ex.lpszClassName;
    return TRUE;
}

// Refuses while a window of the class exists, going by the count that creation raises and the
// release of a window lowers. The instance is ignored: class names are unique across the whole
// table.
BOOL UnregisterClass(const char* name, HINSTANCE) {
    std::shared_ptr<WindowClass> c = findClass(name);
    if (!c || c->windows > 0)
        return FALSE;
    WindowSystem& s = sys();
    std::lock_guard<std::recursive_mutex> guard(s.tableLock);
    s.classes.erase(std::remove(s.classes.begin(), s.classes.end(), c), s.classes.end());
    return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE, const char* name, WNDCLASSEX* out) {
    std::shared_ptr<WindowClass> c = findClass(name);
    if (!c || !out)
        return FALSE;
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->classExtra;
    out->cbWndExtra = c->windowExtra;
    out->hInstance = c->instance;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->hIcon = c->icon;
    out->hIconSm = c->smallIcon;
    // This points into the class object's own string and is not a copy, so the caller must not
    // keep it past the life of the class.
    out->lpszClassName = c->name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, char* buffer, int size) {
    Window* w = lookup(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    std::string name = className(w);
    // One byte is kept for the closing NUL: the class name Button in a buffer of 4 gives But and
    // returns 3. The count returned leaves the NUL out.
    const int n = std::min<int>(static_cast<int>(name.size()), size - 1);
    std::memcpy(buffer, name.data(), static_cast<std::size_t>(n));
    buffer[n] = 0;
    return n;
}

namespace {

// Class fields are a mix of pointers and integers, which need different casts. The constexpr test
// drops the cast that would not compile for the type at hand.
template <class T>
ULONG_PTR toWord(T v) {
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<ULONG_PTR>(v);
    else
        return static_cast<ULONG_PTR>(v);
}

// The way back from toWord. A number wider than the field is cut to the field's width.
template <class T>
T fromWord(LONG_PTR v) {
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(v);
    else
        return static_cast<T>(v);
}

// The member is a template argument, so each instance is an ordinary function with no state of its
// own, and its address can stand in the constant table below.
template <auto Member>
ULONG_PTR readClassField(const WindowClass& c) {
    return toWord(c.*Member);
}

template <auto Member>
void writeClassField(WindowClass& c, LONG_PTR v) {
    using T = std::remove_reference_t<decltype(c.*Member)>;
    c.*Member = fromWord<T>(v);
}

// The class values by index, as pointer-sized words; those without a
// writer are read-only.
struct ClassField {
    int index;
    ULONG_PTR (*read)(const WindowClass&);
    void (*write)(WindowClass&, LONG_PTR);
};

// The atom has no writer: findClass finds classes by it, so a changed atom would make the class
// unreachable for callers that hold the old one.
constexpr ClassField kClassFields[] = {
    {GCL_STYLE, readClassField<&WindowClass::style>, writeClassField<&WindowClass::style>},
    {GCLP_WNDPROC, readClassField<&WindowClass::proc>, writeClassField<&WindowClass::proc>},
    {GCLP_HCURSOR, readClassField<&WindowClass::cursor>, writeClassField<&WindowClass::cursor>},
    {GCLP_HBRBACKGROUND, readClassField<&WindowClass::background>, writeClassField<&WindowClass::background>},
    {GCLP_HICON, readClassField<&WindowClass::icon>, writeClassField<&WindowClass::icon>},
    {GCLP_HICONSM, readClassField<&WindowClass::smallIcon>, writeClassField<&WindowClass::smallIcon>},
    {GCW_ATOM, readClassField<&WindowClass::atom>, nullptr},
};

// Returns null for an index that is not in the table, which both callers turn into a result of 0.
const ClassField* classField(int index) {
    for (const ClassField& f : kClassFields)
        if (f.index == index)
            return &f;
    return nullptr;
}

}  // namespace

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
    Window* w = lookup(hwnd);
    const ClassField* f = classField(index);
    return w && w->cls && f ? f->read(*w->cls) : 0;
}

// Changes the class that all its windows share. A new procedure reaches only windows created
// later, since CreateWindowEx copies it into the window. A result of 0 may mean a failure or an
// old value of 0.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Window* w = lookup(hwnd);
    const ClassField* f = classField(index);
    if (!w || !w->cls || !f || !f->write)
        return 0;
    const ULONG_PTR old = f->read(*w->cls);
    f->write(*w->cls, value);
    return old;
}

BOOL IsWindowUnicode(HWND) { return FALSE; }

// Works in a fixed order: find class and parent, bound the geometry, enter the window in table and
// z-order, ask the creation hook, then send WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and
// WM_MOVE, and show the window last. The result is null when the hook, WM_NCCREATE or WM_CREATE
// refuses.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                    int height, HWND parentHandle, HMENU menu, HINSTANCE instance, void* param) {
    std::shared_ptr<WindowClass> cls = findClass(className);
    if (!cls)
        return nullptr;
    Window* desktop = desktopWindow();
    Window* parent = desktop;
    HWND owner = nullptr;
    // A message-only window hangs under a root of its own and is neither a child nor visible.
    // Because it is not in the desktop's list, hit-testing and the stacking of surfaces do not
    // meet it.
    if (parentHandle == HWND_MESSAGE) {
        parent = sys().messageRoot;
        style &= ~(WS_CHILD | WS_VISIBLE);
    } else if (style & WS_CHILD) {
        // A child needs a live parent, and the desktop does not count as one.
        parent = lookup(parentHandle);
        if (!parent || parent->isDesktop)
            return nullptr;
    } else if (parentHandle) {
        // For a window without WS_CHILD the parent argument names its owner, and the owner is
        // raised to its top-level: given a button inside a dialog, the dialog becomes the owner.
        Window* o = lookup(parentHandle);
        if (!o)
            return nullptr;
        owner = topLevelOf(o)->handle;
    }
    const bool top = parent->isDesktop;
    if (top) {
        style |= WS_CLIPSIBLINGS;
        if (!(style & WS_POPUP))
            style |= WS_CAPTION;
    }
    // The default value in x also discards y, and in width it also discards height. A top-level
    // that is not a popup then gets 640 by 480; popups and children get 0 by 0.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = top && !(style & WS_POPUP) ? 640 : 0;
        height = top && !(style & WS_POPUP) ? 480 : 0;
    }
    // The bounds also keep the sums for the right and bottom edges from overflowing: the largest
    // possible is 32767 + 32767 = 65534.
    width = std::clamp(width, 0, top ? kLargestTopLevel : kLargestCoordinate);
    height = std::clamp(height, 0, top ? kLargestTopLevel : kLargestCoordinate);
    x = std::clamp(x, -kLargestCoordinate, kLargestCoordinate);
    y = std::clamp(y, -kLargestCoordinate, kLargestCoordinate);

    // A child takes its parent's right-to-left layout unless the parent
    // keeps it to itself.
    if (!top && (parent->exStyle & WS_EX_LAYOUTRTL) && !(parent->exStyle & WS_EX_NOINHERITLAYOUT))
        exStyle |= WS_EX_LAYOUTRTL;
    auto object = std::make_unique<Window>();
    Window* w = object.get();
    w->cls = cls;
    // Visibility is held back until the messages are through. A half-made window is therefore not
    // drawn or hit, and ShowWindow at the end sees a hidden window and sends WM_SHOWWINDOW.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    // The menu argument has two meanings: for a child it is the numeric id, for any other window a
    // menu handle.
    w->id = (style & WS_CHILD) ? reinterpret_cast<UINT_PTR>(menu) : 0;
    w->menu = (style & WS_CHILD) ? nullptr : menu;
    // Keyboard cues start hidden unless the system shows them always; a
    // child starts as its parent is.
    if (!top) {
        w->uiState = parent->uiState;
    } else {
        BOOL cues = FALSE;
        SystemParametersInfo(SPI_GETKEYBOARDCUES, 0, &cues, 0);
        w->uiState = cues ? 0 : static_cast<BYTE>(UISF_HIDEFOCUS | UISF_HIDEACCEL);
    }
    w->parent = parent;
    w->owner = owner;
    // The caller's x counts from the right edge when the parent is mirrored, while rect holds
    // plain left-to-right coordinates. w->parent must be set before this conversion. The client
    // rectangle equals the window's until WM_NCCALCSIZE has answered.
    w->rect = mirrorInParent(w, RECT{x, y, x + width, y + height});
    w->client = w->rect;
    // A copy, so that replacing the procedure of one window leaves the class and its other windows
    // as they are.
    w->proc = cls->proc;
    w->extra.assign(static_cast<std::size_t>(cls->windowExtra), 0);
    // This makes the calling thread the window's owner: DestroyWindow and setWindowPosition refuse
    // calls from other threads.
    w->queue = currentQueueShared();
    // From here the table owns the object, and w is a borrowed pointer that holds only as long as
    // lookup(h) finds the window.
    HWND h = allocateHandle(std::move(object));
    if (!h)
        return nullptr;
    ++cls->windows;
    // A top-level goes on top of its kind; a child below its siblings, so
    // that creation order is the GW_CHILD / GW_HWNDNEXT order (and the tab
    // order of dialogs).
    const HWND insertAfter = !top ? HWND_BOTTOM : (exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP;
    insertInZOrder(w, insertAfter);

    // One record serves the hook and both creation messages. Its style still has WS_VISIBLE
    // although w->style does not, and its position is the one before mirroring. What a handler
    // writes into it reaches the later messages but not the window's geometry.
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parentHandle;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = cls->name.c_str();
    cs.dwExStyle = exStyle;

    {
        CBT_CREATEWND cbt;
        cbt.lpcs = &cs;
        cbt.hwndInsertAfter = insertAfter;
        if (callHooks(currentQueue(), WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(h),
                      reinterpret_cast<LPARAM>(&cbt))) {
            // Refused before any message: the window goes without a word.
            if ((w = lookup(h))) {
                // These are the closing steps of finishWindow done by hand, because finishWindow
                // would send WM_NCDESTROY to a procedure that has not heard of the window yet.
                unlink(w);
                --w->cls->windows;
                releaseHandle(w);
            }
            return nullptr;
        }
        if (!(w = lookup(h)))
            return nullptr;
    }
    if (top && parent == desktop) {
        MINMAXINFO mmi;
        SIZE screen = sys().backend ? sys().backend.load()->screenSize() : SIZE{1280, 1024};
        mmi.ptMaxSize = POINT{screen.cx, screen.cy};
        mmi.ptMaxTrackSize = POINT{screen.cx, screen.cy};
        sendTo(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    if (!lookup(h))
        return nullptr;
    // A refusal here leads to WM_NCDESTROY alone. WM_CREATE has not been sent, so there is no work
    // of its that a WM_DESTROY would have to undo.
    if (!sendTo(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        finishWindow(h);
        return nullptr;
    }
    if (!(w = lookup(h)))
        return nullptr;
    w->client = calcClient(w, w->rect, false, nullptr);
    // An answer of -1 takes the full route through DestroyWindow, so the procedure gets WM_DESTROY
    // and can free what it had set up. The parent hears nothing, since created is still false.
    if (sendTo(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!(w = lookup(h)))
        return nullptr;
    sendTo(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    if (!(w = lookup(h)))
        return nullptr;
    // The message gives the position in the parent's own direction, so the stored left-to-right
    // rectangle is mirrored back.
    const RECT clientInParent = mirrorInParent(w, w->client);
    sendTo(h, WM_MOVE, 0, MAKELPARAM(clientInParent.left, clientInParent.top));
    if (!(w = lookup(h)))
        return nullptr;
    // From here on the window's destruction is reported to its parent, just as its creation is by
    // the next call.
    w->created = true;
    sendParentNotify(w, WM_CREATE);
    if ((style & WS_VISIBLE) && lookup(h))
        ShowWindow(h, SW_SHOW);
    return lookup(h) ? h : nullptr;
}

// Takes a window down in stages: owned windows, hiding, capture, focus, the parent's notice,
// WM_DESTROY from the top of the tree down, then finishWindow from the bottom up. Handlers run at
// nearly every stage, so w is fetched again each time; a window that vanished on the way counts as
// destroyed and gives TRUE.
BOOL DestroyWindow(HWND h) {
    Window* w = lookup(h);
    if (!w || w->isDesktop || w->destroying)
        return FALSE;
    // Only the thread that owns a window destroys it: another thread's call
    // changes nothing (its owner may be blocked waiting for that thread).
    if (w->queue.get() != &currentQueue())
        return FALSE;
    // The hook runs before the window is marked, so a refusal leaves the window fully usable.
    if (callHooks(*w->queue, WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(h), 0) || !(w = lookup(h)))
        return FALSE;
    // Set before any message goes out: a handler that calls DestroyWindow for this window again
    // gets FALSE and does not start a second teardown.
    w->destroying = true;
    // Owned top-levels go first.
    std::vector<HWND> owned;
    // Owners are recorded for top-levels, so a child has none to look for. The handles are
    // gathered first because each destruction changes the desktop's list.
    for (Window* t : w->parent->isDesktop ? w->parent->children : std::vector<Window*>{})
        if (t->owner == h)
            owned.push_back(t->handle);
    for (HWND o : owned)
        DestroyWindow(o);
    // Hiding goes through SetWindowPos so that the parent repaints the uncovered area and the
    // handlers run while the window is still whole.
    if ((w = lookup(h)) && (w->style & WS_VISIBLE))
        SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(w = lookup(h)))
        return TRUE;
    ThreadQueue& q = *w->queue;
    // A capture held inside the dying tree is released now, while its holder can still handle the
    // messages that come with it.
    if (Window* c = lookup(q.capture); c && isDescendant(w, c))
        ReleaseCapture();
    if (!(w = lookup(h)))
        return TRUE;
    dropFocusFrom(w);
    if (!(w = lookup(h)))
        return TRUE;
    sendParentNotify(w, WM_DESTROY);
    if (!(w = lookup(h)))
        return TRUE;
    std::vector<HWND> pre;
    // The whole tree is marked before the first WM_DESTROY. A handler that calls DestroyWindow for
    // one of the children therefore gets FALSE, and that child is not sent the message a second
    // time.
    collectPreOrder(w, pre);
    for (HWND x : pre)
        if (Window* d = lookup(x))
            d->destroying = true;
    for (HWND x : pre)
        if (lookup(x))
            sendTo(x, WM_DESTROY, 0, 0);
    // The tree is collected anew because handlers may have changed it. With children first, a
    // window's parent is still there while it handles WM_NCDESTROY.
    std::vector<HWND> post;
    if ((w = lookup(h)))
        collectPostOrder(w, post);
    for (HWND x : post)
        finishWindow(x);
    // Done once for the whole tree, after the last window is gone, so that islands and stacking
    // order are worked out from what remains.
    refreshIslands();
    restackSurfaces();
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return lookup(hwnd) ? TRUE : FALSE; }

HWND GetDesktopWindow() { return desktopWindow()->handle; }

// A window with WS_CHILD answers with its parent, any other with its owner. The desktop is not
// reported as a parent, and an owner that has been destroyed gives null rather than a stale
// handle.
HWND GetParent(HWND hwnd) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop)
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent && !w->parent->isDesktop ? w->parent->handle : nullptr;
    return lookup(w->owner) ? w->owner : nullptr;
}

HWND SetParent(HWND hwnd, HWND newParentHandle) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop)
        return nullptr;
    // Null stands for the desktop and makes the window a top-level. A target inside the window's
    // own tree is refused, because it would close a loop that walks up the parents could not
    // leave.
    Window* np = newParentHandle ? lookup(newParentHandle) : desktopWindow();
    if (!np || isDescendant(w, np))
        return nullptr;
    Window* old = w->parent;
    // A visible window is hidden, moved and shown again on top of its new
    // siblings (SetWindowPos orders, no WM_SHOWWINDOW).
    const bool visible = (w->style & WS_VISIBLE) != 0;
    if (visible)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(w = lookup(hwnd)))
        return nullptr;
    // Asked before the link changes, so that the answer can be compared with the one after it.
    const bool wasTop = isTopLevel(w);
    unlink(w);
    w->parent = np;
    insertInZOrder(w, HWND_TOP);
    if (wasTop && !isTopLevel(w)) {
        if (w->surfaceMade && sys().backend)
            sys().backend.load()->destroySurface(hwnd);
        w->surfaceMade = false;
        w->surface.reset();
    }
    // Islands in the moved tree become native children of their new
    // top-level (the X11 back end reparents them), then get their geometry
    // and shape afresh.
    if (Backend* b = sys().backend) {
        for (HWND i : sys().islands) {
            Window* island = lookup(i);
            if (!island || !isDescendant(w, island))
                continue;
            b->destroyIsland(i);
            b->createIsland(i, topLevelOf(island)->handle);
            // The remembered state is set to values a placed island does not have, because the new
            // native child has been told nothing of what the old one knew.
            island->islandRect = RECT{-1, -1, -1, -1};
            island->islandVisible = false;
            island->islandShape = BandRegion(RECT{0, 0, 1, 1});
        }
    }
    if (visible)
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    refreshIslands();
    return old && !old->isDesktop ? old->handle : GetDesktopWindow();
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop)
        return nullptr;
    switch (flags) {
    case GA_PARENT: return w->parent ? w->parent->handle : nullptr;
    case GA_ROOT: return topLevelOf(w)->handle;
    case GA_ROOTOWNER: {
        Window* r = topLevelOf(w);
        // Climbs from owner to owner and raises each to its top-level, until the owner is null or
        // stale. For a message box owned by a dialog that the main window owns, the answer is the
        // main window.
        while (Window* o = lookup(r->owner))
            r = topLevelOf(o);
        return r->handle;
    }
    default: return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = lookup(hwnd);
    if (!w)
        return nullptr;
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front()->handle;
    if (relation == GW_OWNER)
        return isTopLevel(w) && lookup(w->owner) ? w->owner : nullptr;
    if (!w->parent)
        return nullptr;
    // The list runs from top to bottom, so the next window is the one beneath: in A, B, C the next
    // of B is C, the previous of B is A, and the next of C is null.
    auto& list = w->parent->children;
    auto it = std::find(list.begin(), list.end(), w);
    switch (relation) {
    case GW_HWNDFIRST: return list.front()->handle;
    case GW_HWNDLAST: return list.back()->handle;
    case GW_HWNDNEXT: return it + 1 != list.end() ? (*(it + 1))->handle : nullptr;
    case GW_HWNDPREV: return it != list.begin() ? (*(it - 1))->handle : nullptr;
    default: return nullptr;
    }
}

// Null asks for the desktop, so the answer is then the topmost top-level, hidden ones included.
HWND GetTopWindow(HWND hwnd) {
    Window* w = hwnd ? lookup(hwnd) : desktopWindow();
    return w && !w->children.empty() ? w->children.front()->handle : nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    Window* p = lookup(parent);
    Window* w = lookup(hwnd);
    if (!p || !w || p == w)
        return FALSE;
    // The climb goes on only through windows with WS_CHILD. A button in a panel in a dialog is a
    // child of the dialog, but a popup ends the climb, so it is not a child of its owner.
    for (Window* a = w; a && (a->style & WS_CHILD); a = a->parent)
        if (a->parent == p)
            return TRUE;
    return FALSE;
}

HWND GetDlgItem(HWND parent, int id) {
    Window* p = lookup(parent);
    if (!p)
        return nullptr;
    // Looks at direct children only, from top to bottom, so the first of several equal ids wins;
    // without restacking that is the one created first. A negative id is widened with its sign,
    // and the stored id must have been widened the same way to match.
    for (Window* c : p->children)
        if (c->id == static_cast<UINT_PTR>(id))
            return c->handle;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = lookup(hwnd);
    return w ? static_cast<int>(w->id) : 0;
}

// All windows belong to this process, which has the number 1; a stale handle gives 0 for both the
// process and the thread.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    Window* w = lookup(hwnd);
    if (processId)
        *processId = w ? 1 : 0;
    return w && w->queue ? w->queue->threadId : 0;
}

BOOL SetWindowPos(HWND h, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // A child of a mirrored parent is placed from the parent's right edge.
    const Window* w = lookup(h);
    if (w && !w->isDesktop && !(flags & SWP_NOMOVE) && isMirrored(w->parent)) {
        // The width is needed because the left edge depends on it: in a mirrored client area 400
        // wide, x = 10 with width 100 becomes 400 - 10 - 100 = 290. With SWP_NOSIZE the current
        // width is taken, as the cx passed in means nothing then.
        const int width = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(cx, 0);
        x = mirrorInParent(w, RECT{x, y, x + width, y}).left;
    }
    return setWindowPosition(h, insertAfter, x, y, cx, cy, flags);
}

// Does the work for every move, resize, restack, show and hide, in left-to-right coordinates.
// changeState and SetWindowPlacement call it directly because their rectangles are already in that
// form. WM_WINDOWPOSCHANGING may alter the request; then the state is applied, the back end told,
// areas invalidated and activation settled, and WM_WINDOWPOSCHANGED reports the outcome.
BOOL setWindowPosition(HWND h, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = lookup(h);
    if (!w || w->isDesktop)
        return FALSE;
    if (w->queue.get() != &currentQueue())
        return FALSE;
    WINDOWPOS wp;
    wp.hwnd = h;
    wp.hwndInsertAfter = insertAfter;
    // Whatever a flag leaves out is filled in from the current rectangle, so a
    // WM_WINDOWPOSCHANGING handler sees a complete record.
    wp.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
    wp.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
    wp.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(cx, 0);
    wp.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(cy, 0);
    wp.flags = flags;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    // Showing a visible window or hiding a hidden one is no change. The flag is dropped so that
    // handlers can take it as a real change of visibility.
    if ((flags & SWP_SHOWWINDOW) && wasVisible)
        wp.flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !wasVisible)
        wp.flags &= ~SWP_HIDEWINDOW;
    if (!(wp.flags & SWP_NOSENDCHANGING)) {
        sendTo(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(w = lookup(h)))
            return FALSE;
    }
    // Read after the message, because its handler may have moved the window itself; all
    // differences below are measured from here.
    const RECT oldRect = w->rect;
    const RECT oldClient = w->client;
    // Sizes and places are bounded whatever a caller (or a stored
    // placement) asks: a top-level's buffer is allocated at its size.
    const int largest = isTopLevel(w) ? kLargestTopLevel : kLargestCoordinate;
    wp.x = std::clamp(wp.x, -kLargestCoordinate, kLargestCoordinate);
    wp.y = std::clamp(wp.y, -kLargestCoordinate, kLargestCoordinate);
    RECT newRect{wp.x, wp.y, wp.x + std::clamp(wp.cx, 0, largest), wp.y + std::clamp(wp.cy, 0, largest)};
    const bool sized = (newRect.right - newRect.left != oldRect.right - oldRect.left) ||
                       (newRect.bottom - newRect.top != oldRect.bottom - oldRect.top);
    // A plain move shifts the client area along without asking the window: from (10, 10) to (30,
    // 15) it shifts by (20, 5). WM_NCCALCSIZE is sent only for a new size or when SWP_FRAMECHANGED
    // asks for it.
    RECT newClient = offsetRect(oldClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
    if (sized || (wp.flags & SWP_FRAMECHANGED)) {
        newClient = calcClient(w, newRect, true, &wp);
        if (!(w = lookup(h)))
            return FALSE;
    }
    const bool top = isTopLevel(w);
    // Kept so that a restack which ends in the same order counts as no change and causes neither
    // repainting nor a call to the back end.
    std::vector<Window*> oldOrder = w->parent->children;

    w->rect = newRect;
    w->client = newClient;
    // A mirrored window's children keep their places from its right edge:
    // a change of its width moves them along in the core's coordinates.
    const LONG widthChange = (newClient.right - newClient.left) - (oldClient.right - oldClient.left);
    if (isMirrored(w) && widthChange != 0)
        for (Window* c : w->children) {
            // When a mirrored client area grows from 300 to 350, each child moves 50 to the right
            // and so keeps its distance from the right edge. No messages go out, as the children's
            // places are unchanged from their own point of view.
            c->rect = offsetRect(c->rect, widthChange, 0);
            c->client = offsetRect(c->client, widthChange, 0);
        }
    if (!(wp.flags & SWP_NOZORDER))
        insertInZOrder(w, wp.hwndInsertAfter);
    const bool zChanged = w->parent->children != oldOrder;
    if (wp.flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    const bool nowVisible = (w->style & WS_VISIBLE) != 0;
    const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    const bool clientSized = (newClient.right - newClient.left != oldClient.right - oldClient.left) ||
                             (newClient.bottom - newClient.top != oldClient.bottom - oldClient.top);

    WindowSystem& s = sys();
    if (top) {
        // A surface is asked for only once the window is visible, so a top-level that stays hidden
        // costs no buffer.
        const bool made = nowVisible && ensureSurface(w);
        // The buffer takes the window's new size first; contexts already open on it are then
        // pointed at the resized buffer.
        if (w->surface && (sized || (wp.flags & SWP_FRAMECHANGED))) {
            w->surface->resize(newRect.right - newRect.left, newRect.bottom - newRect.top);
            retargetContexts(w->surface.get());
        }
        if (w->surfaceMade && s.backend) {
            // The surface is moved before it is shown, so it appears at its new place and does not
            // jump there.
            if (moved || sized)
                s.backend.load()->moveSurface(h, newRect);
            if (nowVisible != wasVisible)
                s.backend.load()->showSurface(h, nowVisible);
        }
        if (zChanged || made)
            restackSurfaces();
    }

    // Repaint what the change uncovered and the window's new area; the
    // compositor does not keep the pixels of lightweight windows.
    if (!(wp.flags & SWP_NOREDRAW)) {
        // A top-level keeps its pixels in its own buffer when it only moves
        // or changes places in the stack.
        const bool changed =
            top ? (sized || nowVisible != wasVisible || (wp.flags & SWP_FRAMECHANGED))
                : (moved || sized || zChanged || nowVisible != wasVisible || (wp.flags & SWP_FRAMECHANGED));
        // Only a child uncovers pixels in a buffer it shares with its parent, and only if it was
        // on view before. The old rectangle is used, since that is the area left behind.
        if (changed && wasVisible && !top && reallyVisible(w->parent)) {
            BandRegion area(oldRect);  // the parent's client coordinates
            invalidateWindow(w->parent, &area, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
        if (changed && nowVisible) {
            w->frameDirty = true;
            invalidateWindow(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        }
    }

    // Activation and focus follow visibility.
    if (top && nowVisible && !(wp.flags & SWP_NOACTIVATE) && !(w->style & WS_CHILD) &&
        !(w->exStyle & WS_EX_NOACTIVATE) && w->queue->active != h) {
        // Activation sends messages. If one of them destroys the window, the result is still TRUE,
        // because the change of position had already been made.
        activateWindow(w, WA_ACTIVE);
        if (!(w = lookup(h)))
            return TRUE;
    }
    if (wasVisible && !nowVisible) {
        dropFocusFrom(w);
        if (!(w = lookup(h)))
            return TRUE;
    }
    // Called after rectangles, order and visibility have settled, so that islands inside this
    // window follow it.
    refreshIslands();

    // The record is refilled with what holds now, which can differ from the request after clamping
    // or after a nested call from a handler. The two extra flags spare the handler a comparison of
    // its own: they say that the client area kept its place or its size.
    wp.x = w->rect.left;
    wp.y = w->rect.top;
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
    if (!(newClient.left != oldClient.left || newClient.top != oldClient.top))
        wp.flags |= SWP_NOCLIENTMOVE;
    if (!clientSized)
        wp.flags |= SWP_NOCLIENTSIZE;
    sendTo(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {

// Moves between the normal, minimized and maximized states.
void changeState(HWND h, DWORD state, bool activate) {
    Window* w = lookup(h);
    const DWORD old = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
    if (old == state)
        return;
    // Saved only on leaving the normal state. Going from maximized to minimized keeps the
    // rectangle from before the window was maximized, and that is where a later restore returns.
    if (!old)
        w->normalRect = w->rect;
    RECT target = w->normalRect;
    if (state == WS_MINIMIZE) {
        // A minimized window is parked far outside any screen as a block of 160 by 28; its real
        // place waits in normalRect.
        target = RECT{-32000, -32000, -32000 + 160, -32000 + 28};
    } else if (state == WS_MAXIMIZE) {
        if (isTopLevel(w)) {
            // The work area, unless WM_GETMINMAXINFO says otherwise.
            Backend* b = sys().backend;
            // Without a back end there is no work area to ask for, so the desktop's client
            // rectangle is used.
            const RECT work = b ? currentWorkArea() : w->parent->client;
            MINMAXINFO mmi;
            mmi.ptMaxPosition = POINT{work.left, work.top};
            mmi.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
            mmi.ptMaxTrackSize = mmi.ptMaxSize;
            sendTo(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
            if (!(w = lookup(h)))
                return;
            target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                          mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
        } else {
            // A maximized child fills its parent's client area: a parent of 400 by 300 gives 0, 0,
            // 400, 300.
            target = RECT{0, 0, w->parent->client.right - w->parent->client.left,
                          w->parent->client.bottom - w->parent->client.top};
        }
    }
    // The style changes first, so the handlers of the position messages already see the new state.
    // SWP_FRAMECHANGED has the client area computed again even when the size happens to stay the
    // same.
    w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | state;
    setWindowPosition(h, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                      SWP_NOZORDER | SWP_FRAMECHANGED | (activate ? 0u : SWP_NOACTIVATE));
}

}  // namespace

// The result says whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND h, int command) {
    Window* w = lookup(h);
    if (!w || w->isDesktop)
        return FALSE;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    DWORD state = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
    switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: state = WS_MINIMIZE; break;
    case SW_SHOWMAXIMIZED: state = WS_MAXIMIZE; break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: state = 0; break;
    // Other commands keep the current state: SW_SHOW on a hidden, minimized window shows it still
    // minimized.
    default: break;
    }
    const bool activates = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED ||
                           command == SW_RESTORE || command == SW_SHOWMINIMIZED;
    // Sent only when visibility will change, and before the style bit does, so the handler still
    // finds the old state in the window.
    if (show != wasVisible) {
        sendTo(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!lookup(h))
            return wasVisible ? TRUE : FALSE;
    }
    if (show && state != (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        // The new size is set while a hidden window is still hidden, and the second call then
        // makes it visible. A window first shown maximized thus appears at its full size straight
        // away.
        changeState(h, state, activates && state != WS_MINIMIZE);
        if (!wasVisible && lookup(h))
            SetWindowPos(h, nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW | (activates ? 0u : SWP_NOACTIVATE));
        return wasVisible ? TRUE : FALSE;
    }
    if (show == wasVisible)
        return wasVisible ? TRUE : FALSE;
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    flags |= show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    if (!show || !activates)
        flags |= SWP_NOACTIVATE;
    SetWindowPos(h, nullptr, 0, 0, 0, 0, flags);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = lookup(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = lookup(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
    Window* w = lookup(hwnd);
    if (!w || !p)
        return FALSE;
    p->length = sizeof(WINDOWPLACEMENT);
    p->flags = 0;
    p->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                 : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                            : SW_SHOWNORMAL;
    p->ptMinPosition = POINT{-1, -1};
    p->ptMaxPosition = POINT{-1, -1};
    // While a window is minimized or maximized, its own rectangle is not the normal one, so the
    // saved rectangle is reported.
    RECT normal = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rect;
    if (isTopLevel(w) && sys().backend) {
        // Top-levels are reported relative to the work area: if that starts at y = 30, a window at
        // screen y = 100 is given as 70. SetWindowPlacement adds the same offset back, so a stored
        // record returns the window to its place as long as the work area stays the same.
        const RECT work = currentWorkArea();
        normal = offsetRect(normal, -work.left, -work.top);
    }
    p->rcNormalPosition = normal;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* p) {
    Window* w = lookup(hwnd);
    if (!w || !p || p->length != sizeof(WINDOWPLACEMENT))
        return FALSE;
    // A stored record may hold anything: coordinates are bounded first.
    RECT normal = p->rcNormalPosition;
    // Bounding the edges also keeps the later subtractions from overflowing. An inverted rectangle
    // is not refused: setWindowPosition raises a negative width or height to 0.
    for (LONG* v : {&normal.left, &normal.top, &normal.right, &normal.bottom})
        *v = std::clamp<LONG>(*v, -kLargestCoordinate, kLargestCoordinate);
    if (isTopLevel(w) && sys().backend) {
        const RECT work = currentWorkArea();
        normal = offsetRect(normal, work.left, work.top);
    }
    // A minimized or maximized window stays where it is; the rectangle waits in normalRect until a
    // restore uses it. A window in its normal state moves at once.
    if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        w->normalRect = normal;
    } else {
        setWindowPosition(hwnd, nullptr, normal.left, normal.top, normal.right - normal.left,
                          normal.bottom - normal.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (lookup(hwnd))
        ShowWindow(hwnd, static_cast<int>(p->showCmd));
    return lookup(hwnd) ? TRUE : FALSE;
}

namespace {

// The moves collected between BeginDeferWindowPos and EndDeferWindowPos. The address of this
// object serves as the HDWP.
struct DeferredSet {
    std::vector<WINDOWPOS> entries;
};

std::mutex deferLock;
// Made on first use and not freed, so no destructor takes it away while the process is ending.
// Callers must hold deferLock.
std::vector<std::unique_ptr<DeferredSet>>& deferredSets() {
    static auto* sets = new std::vector<std::unique_ptr<DeferredSet>>;
    return *sets;
}

// Compares the handle with the addresses in the list and does not dereference it, so an unknown
// handle simply gives null. With take set, ownership moves to *taken, and the pointer returned is
// good only as long as that owner. taken may be null only when take is false.
DeferredSet* findSet(HDWP handle, bool take, std::unique_ptr<DeferredSet>* taken) {
    std::lock_guard<std::mutex> guard(deferLock);
    auto& sets = deferredSets();
    for (auto it = sets.begin(); it != sets.end(); ++it)
        if (reinterpret_cast<HDWP>(it->get()) == handle) {
            DeferredSet* raw = it->get();
            if (take) {
                *taken = std::move(*it);
                sets.erase(it);
            }
            return raw;
        }
    return nullptr;
}

}  // namespace

HDWP BeginDeferWindowPos(int count) {
    if (count < 0)
        return nullptr;
    auto set = std::make_unique<DeferredSet>();
    // The count is no more than a hint. The reservation is capped at 1024 so that a huge value
    // cannot ask for a huge allocation, and the set still grows beyond it when needed.
    set->entries.reserve(static_cast<std::size_t>(std::min(count, 1024)));
    std::lock_guard<std::mutex> guard(deferLock);
    deferredSets().push_back(std::move(set));
    return reinterpret_cast<HDWP>(deferredSets().back().get());
}

HDWP DeferWindowPos(HDWP handle, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    std::unique_ptr<DeferredSet> dropped;
    if (!lookup(hwnd)) {
        // A bad window drops the whole set: dropped takes it over and frees it on return. A caller
        // that gets null has no set left to end, and none of its moves will happen.
        findSet(handle, true, &dropped);
        return nullptr;
    }
    DeferredSet* set = findSet(handle, false, nullptr);
    if (!set)
        return nullptr;
    WINDOWPOS wp;
    wp.hwnd = hwnd;
    wp.hwndInsertAfter = insertAfter;
    wp.x = x;
    wp.y = y;
    wp.cx = cx;
    wp.cy = cy;
    wp.flags = flags;
    // A later entry for the same window replaces the earlier one.
    for (WINDOWPOS& e : set->entries)
        if (e.hwnd == hwnd) {
            e = wp;
            return handle;
        }
    set->entries.push_back(wp);
    return handle;
}

BOOL EndDeferWindowPos(HDWP handle) {
    std::unique_ptr<DeferredSet> set;
    // The set leaves the list before any move runs, so a second call with the same handle gives
    // FALSE. deferLock is free again by then, which lets the handlers of these moves start
    // deferred sets of their own.
    if (!findSet(handle, true, &set))
        return FALSE;
    // The moves run one after another, in the order in which the windows were first added. Results
    // are ignored: a window destroyed by an earlier move is passed over and the rest still go
    // ahead.
    for (const WINDOWPOS& e : set->entries)
        SetWindowPos(e.hwnd, e.hwndInsertAfter, e.x, e.y, e.cx, e.cy, e.flags);
    return TRUE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = lookup(hwnd);
    return w && reallyVisible(w) ? TRUE : FALSE;
}

// The result tells whether the window was disabled before, so FALSE is the normal answer when an
// enabled window is disabled. A call that changes nothing sends no message.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = lookup(hwnd);
    if (!w)
        return FALSE;
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        sendTo(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Disabling cancels modes (the default handling releases a capture
        // the window holds), then takes the focus away.
        w->style |= WS_DISABLED;
        sendTo(hwnd, WM_CANCELMODE, 0, 0);
        if (!(w = lookup(hwnd)))
            return FALSE;
        // Its top-level gives the focus back there once activated again.
        if (Window* f = lookup(w->queue->focus); f && isDescendant(w, f)) {
            // Noted down before SetFocus(nullptr) takes the focus away, because afterwards the
            // queue no longer says which window had it.
            topLevelOf(f)->focusBeforeDeactivation = f->handle;
            SetFocus(nullptr);
        }
        if (!lookup(hwnd))
            return FALSE;
        sendTo(hwnd, WM_ENABLE, FALSE, 0);
    }
    // True exactly when the state changed: for a disabled window being enabled, true is compared
    // with false. A repeated call skips the refresh.
    if (wasDisabled != !enable)
        refreshIslands();
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = lookup(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = lookup(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = windowRectOnScreen(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = lookup(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = lookup(hwnd);
    if (!w || !point)
        return FALSE;
    *point = mirrorPoint(w, *point);
    // The point was mirrored inside the client area before the origin is added. ScreenToClient
    // undoes the two steps in the opposite order, so the pair returns the point it was given.
    POINT o = clientOriginOnScreen(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    Window* w = lookup(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = clientOriginOnScreen(w);
    point->x -= o.x;
    point->y -= o.y;
    *point = mirrorPoint(w, *point);
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    // Null stands for the desktop, which makes the points screen coordinates on that side.
    Window* a = from ? lookup(from) : desktopWindow();
    Window* b = to ? lookup(to) : desktopWindow();
    if (!a || !b)
        return 0;
    POINT oa = clientOriginOnScreen(a), ob = clientOriginOnScreen(b);
    // The shift between the two client areas: origins (100, 50) and (30, 20) give (70, 30). It is
    // also the result, with dx in the low 16 bits and dy in the high ones.
    const int dx = oa.x - ob.x, dy = oa.y - ob.y;
    if (isMirrored(a) || isMirrored(b)) {
        // Two points between windows of which one is mirrored are a
        // rectangle: its edges are mirrored and its sides swap, so it stays
        // left to right.
        if (count == 2 && isMirrored(a) != isMirrored(b)) {
            // In a mirrored source 400 wide, the edges 10 and 60 become 340 and 390. Mapped one at
            // a time, the two points would come out with the right edge before the left.
            RECT r{points[0].x, points[0].y, points[1].x, points[1].y};
            r = offsetRect(mirrorRect(a, r), dx, dy);
            r = mirrorRect(b, r);
            points[0] = POINT{r.left, r.top};
            points[1] = POINT{r.right, r.bottom};
            return static_cast<int>(MAKELPARAM(dx, dy));
        }
        for (UINT i = 0; i < count; ++i) {
            // Each point is brought out of the source's direction, shifted, and then turned into
            // the target's. The shift must lie between the two, because the origins are in plain
            // left-to-right screen coordinates.
            POINT p = mirrorPoint(a, points[i]);
            p.x += dx;
            p.y += dy;
            points[i] = mirrorPoint(b, p);
        }
        return static_cast<int>(MAKELPARAM(dx, dy));
    }
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELPARAM(dx, dy));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect)
        return FALSE;
    // The frame is measured on a probe of 1000 by 1000 and added around the caller's rectangle. If
    // the inner area comes out as 4, 23, 996, 996, the left side moves out by 4, the top by 23,
    // and the right and bottom by 4 each.
    RECT probe{0, 0, 1000, 1000};
    RECT inner = defaultNonClient(style, exStyle, probe, menu != FALSE);
    rect->left -= inner.left;
    rect->top -= inner.top;
    rect->right += probe.right - inner.right;
    rect->bottom += probe.bottom - inner.bottom;
    return TRUE;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->cls ? w->cls->instance : nullptr);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(isTopLevel(w) ? w->owner : (w->parent ? w->parent->handle : nullptr));
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    // The style passes through a signed 32-bit value, so a window with WS_POPUP, the top bit,
    // gives a negative result where a pointer is wider. The extended style below is widened
    // without a sign.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default:
        // The index is a byte offset, and a whole word must fit behind it: with 16 extra bytes and
        // 8-byte words, 8 is the last valid index and 9 gives 0. memcpy is used because the offset
        // need not be aligned.
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            LONG_PTR v;
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        return 0;
    }
}

namespace {

struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};

// Changes the bits but leaves the frame as it is: a border or caption added here takes its space
// from the client area only when a later SetWindowPos changes the size or passes SWP_FRAMECHANGED.
LONG_PTR changeStyle(HWND hwnd, int index, DWORD value) {
    Window* w = lookup(hwnd);
    DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
    STYLESTRUCT ss{field, value};
    sendTo(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    if (!(w = lookup(hwnd)))
        return 0;
    // The field is fetched again because the message may have destroyed the window. The handler
    // can also alter the request by writing to styleNew, and old is read here so that it reflects
    // anything the handler set in the meantime.
    DWORD& f = index == GWL_STYLE ? w->style : w->exStyle;
    const DWORD old = f;
    f = ss.styleNew;
    if (index == GWL_EXSTYLE && (old & WS_EX_LAYERED) && !(f & WS_EX_LAYERED)) {
        // No longer layered: the window paints itself again, opaque.
        w->layer = LayerState{};
        if (sys().backend && sys().backend.load()->hasCompositor())
            sys().backend.load()->setLayer(hwnd, 255, false, 0, false);
        invalidateWindow(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    sendTo(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    refreshIslands();
    return static_cast<LONG_PTR>(static_cast<LONG>(old));
}

}  // namespace

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop)
        return 0;
    // Read before the switch overwrites it. For the two styles changeStyle returns its own old
    // value instead.
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    // Takes effect from the next message. A caller that only wants to add behaviour keeps the old
    // procedure from the result and passes messages on to it with CallWindowProc.
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HWNDPARENT:
        // Only a top-level has an owner to change. For a child nothing happens here, and its
        // parent is changed with SetParent.
        if (isTopLevel(w))
            w->owner = reinterpret_cast<HWND>(value);
        break;
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWL_STYLE:
    case GWL_EXSTYLE: return changeStyle(hwnd, index, static_cast<DWORD>(value));
    case GWLP_USERDATA: w->userData = value; break;
    default:
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size())
            std::memcpy(w->extra.data() + index, &value, sizeof value);
        else
            return 0;
    }
    return old;
}

// The text is handled by the window procedure, so it is set and read by message and a control can
// keep it in its own way. A null text is sent as an empty string.
BOOL SetWindowText(HWND hwnd, const char* text) {
    if (!lookup(hwnd))
        return FALSE;
    return sendTo(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!lookup(hwnd) || !buffer || size <= 0)
        return 0;
    return static_cast<int>(sendTo(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return lookup(hwnd) ? static_cast<int>(sendTo(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0; }

std::string windowText(HWND hwnd) {
    const int n = GetWindowTextLength(hwnd);
    // Room for the text and its NUL. The string is then cut to the number of bytes really copied,
    // which may be less than the length announced. A stale handle gives 0 both times and so an
    // empty string.
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    s.resize(static_cast<std::size_t>(GetWindowText(hwnd, s.data(), n + 1)));
    return s;
}

namespace {

// A property's name: a string, or an atom passed as a small number
// (MAKEINTATOM), kept as "#<atom>" so that the two never meet in a string
// compare of a bad address.
bool propKey(const char* name, std::string* key) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    if (value == 0)
        return false;
    // Atom 5 is kept as #5, so the string "#5" names the same property. Null is refused before
    // this point.
    if (value < 0x10000)
        *key = "#" + std::to_string(value);
    else
        *key = name;
    return true;
}

}  // namespace

BOOL SetProp(HWND hwnd, const char* name, HANDLE value) {
    Window* w = lookup(hwnd);
    std::string key;
    if (!w || !propKey(name, &key))
        return FALSE;
    // Names are compared without regard to case, and a second value under the same name replaces
    // the first, so a window holds one entry per name. The value is only stored; whoever set it
    // stays responsible for what it refers to.
    for (auto& p : w->props)
        if (sameName(p.first, key.c_str())) {
            p.second = value;
            return TRUE;
        }
    w->props.emplace_back(key, value);
    return TRUE;
}

HANDLE GetProp(HWND hwnd, const char* name) {
    Window* w = lookup(hwnd);
    std::string key;
    if (!w || !propKey(name, &key))
        return nullptr;
    for (auto& p : w->props)
        if (sameName(p.first, key.c_str()))
            return p.second;
    return nullptr;
}

// Takes the entry out and returns its value, so the caller can free what it stands for. Null may
// mean that there was no such property or that its value was null.
HANDLE RemoveProp(HWND hwnd, const char* name) {
    Window* w = lookup(hwnd);
    std::string key;
    if (!w || !propKey(name, &key))
        return nullptr;
    for (auto it = w->props.begin(); it != w->props.end(); ++it)
        if (sameName(it->first, key.c_str())) {
            HANDLE v = it->second;
            w->props.erase(it);
            return v;
        }
    return nullptr;
}

int SetWindowRgn(HWND hwnd, const BandRegion* region, BOOL redraw) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop)
        return 0;
    // The child's whole rectangle is repainted in the parent first, because parts that the new
    // region cuts away must show the parent again.
    if (redraw && reallyVisible(w) && !isTopLevel(w)) {
        BandRegion old(w->rect);
        invalidateWindow(w->parent, &old, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    // The region is copied, so the caller keeps its own. Null takes the region away, and the
    // window is a full rectangle again.
    w->windowRegion = region ? std::make_unique<BandRegion>(*region) : nullptr;
    if (redraw && reallyVisible(w))
        invalidateWindow(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    refreshIslands();
    return 1;
}

bool getWindowRegion(HWND hwnd, BandRegion* out) {
    Window* w = lookup(hwnd);
    if (!w || !w->windowRegion || !out)
        return false;
    *out = *w->windowRegion;
    return true;
}

HWND WindowFromPoint(POINT screen) {
    LRESULT hit = HTNOWHERE;
    bool stop = false;
    HWND h = findAt(desktopWindow(), screen, &hit, &stop);
    return h;
}

// Internal: the hit-test descent with the hit code, for input routing.
HWND hitTestScreen(POINT screen, LRESULT* hit) {
    bool stop = false;
    *hit = HTNOWHERE;
    return findAt(desktopWindow(), screen, hit, &stop);
}

HWND ChildWindowFromPoint(HWND parent, POINT client) {
    Window* p = lookup(parent);
    if (!p)
        return nullptr;
    POINT o = clientOriginOnScreen(p);
    // contains tests in screen coordinates, so the point is mirrored and shifted just as
    // ClientToScreen does it.
    const POINT core = mirrorPoint(p, client);
    POINT screen{core.x + o.x, core.y + o.y};
    // Only direct children are tried, by geometry and window region alone: hidden and disabled
    // ones count too, and no WM_NCHITTEST is sent. The topmost match wins.
    for (Window* c : p->children)
        if (contains(c, screen))
            return c->handle;
    return ptInRect(RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top}, client) ? parent
                                                                                                            : nullptr;
}

// Gives an existing child a native window of its own inside its top-level. A top-level is refused,
// as is a second call for the same window. The flag and the list entry are set even without a back
// end, and finishWindow removes the entry again.
BOOL makeIsland(HWND hwnd) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop || isTopLevel(w) || w->island)
        return FALSE;
    w->island = true;
    WindowSystem& s = sys();
    s.islands.push_back(hwnd);
    if (s.backend)
        s.backend.load()->createIsland(hwnd, topLevelOf(w)->handle);
    refreshIslands();
    return TRUE;
}

BOOL isIsland(HWND hwnd) {
    const Window* w = lookup(hwnd);
    return w && w->island ? TRUE : FALSE;
}

// Calls the procedure directly, without going through the window's current one. A subclass
// procedure can therefore pass a message to the one it replaced without ending up in itself again.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

}  // namespace win

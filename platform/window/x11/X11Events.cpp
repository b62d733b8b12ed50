#include "platform/window/x11/X11BackendDetail.h"
#include "platform/gdi/text/FontEngine.h"
#include "platform/window/Ime.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/x11/X11Keys.h"

namespace win::x11detail {

HWND X11Backend::surfaceOf(::Window xid) const {
    for (const auto& entry : surfaces_)
        if (entry.second.xid == xid)
            return entry.first;
    return nullptr;
}

HWND X11Backend::islandOf(::Window xid) const {
    for (const auto& entry : islands_)
        if (entry.second.xid == xid && !entry.second.orphan)
            return entry.first;
    return nullptr;
}

void X11Backend::exposed(HWND hwnd, const RECT& area) {
    auto it = surfaces_.find(hwnd);
    const PixelBuffer* pixels = topLevelSurface(hwnd);
    if (it != surfaces_.end() && pixels)
        putPixels(it->second, *pixels, BandRegion(area));
}

void X11Backend::processEvents() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (!inputMethod_->filter(event))
            handle(event);
    }
}

void X11Backend::handleKey(XEvent& keyEvent) {
    XKeyEvent& event = keyEvent.xkey;
    HWND top = surfaceOf(event.window);
    for (const auto& entry : surfaces_)
        if (!top && entry.second.focus == event.window)
            top = entry.first;
    RawInput in;
    if (event.type == KeyPress && event.keycode == 0) {
        // Text the input method committed: a finished composition.
        unsigned long keysym = 0;
        const std::u32string text = decodeUtf8(inputMethod_->lookup(top, keyEvent, &keysym));
        if (text.empty())
            return;
        in.kind = RawInput::Kind::CompositionStart;
        injectInput(in);
        in.kind = RawInput::Kind::CompositionResult;
        in.text = text;
        injectInput(in);
        in.kind = RawInput::Kind::CompositionEnd;
        in.text.clear();
        injectInput(in);
        return;
    }
    const KeySym sym = XLookupKeysym(&event, 0);
    const X11Key key = keyOfKeysym(sym);
    if (key.vk) {
        if (modifierEventChangesNothing(key.vk, event.type == KeyPress))
            return;
        if (event.type == KeyPress && key.vk != VK_SHIFT && key.vk != VK_CONTROL)
            matchModifiers(event.state);
        in.kind = event.type == KeyPress ? RawInput::Kind::KeyDown : RawInput::Kind::KeyUp;
        in.vk = key.vk;
        in.scanCode = key.scanCode;
        in.extended = key.extended;
        injectInput(in);
        return;
    }
    if (event.type != KeyPress)
        return;
    // A key outside the layout that types a character comes as the
    // character alone, in the units a narrow window takes.
    unsigned long typed = 0;
    const std::u32string text = decodeUtf8(inputMethod_->lookup(top, keyEvent, &typed));
    in.kind = RawInput::Kind::Char;
    for (char32_t c : text)
        for (UINT unit : narrowCharacterUnits(c)) {
            in.character = unit;
            injectInput(in);
        }
}

// Keys reach the core on two X connections: the program's own, and a
// plug's, which hands back the keys it does not take (islandKey). A Shift or
// Control that the server sent to a plug (it had the X focus) can then come
// after a key it sent us later, when the focus had moved on: a Control
// released before "h" came after it, and the core saw Control+H. Each key
// pressed on our side carries the modifiers the server held for it; the
// core's Shift and Control are made to match before the key goes in, and
// the late event, which then changes nothing, is dropped.
void X11Backend::matchModifiers(unsigned state) {
    const struct {
        HeldModifier* modifier;
        unsigned mask;
        BYTE vk;
    } kModifiers[] = {{&shift_, ShiftMask, VK_SHIFT}, {&control_, ControlMask, VK_CONTROL}};
    for (const auto& m : kModifiers) {
        const bool held = (state & m.mask) != 0;
        if (held == m.modifier->down)
            continue;
        RawInput in;
        in.kind = held ? RawInput::Kind::KeyDown : RawInput::Kind::KeyUp;
        in.vk = m.vk;
        injectInput(in);
        m.modifier->down = held;
        m.modifier->lateEventDue = true;
    }
}

// Follows Shift and Control as given to the core; true for the late event
// of one that matchModifiers already gave (it is dropped).
bool X11Backend::modifierEventChangesNothing(BYTE vk, bool press) {
    HeldModifier* modifier = vk == VK_SHIFT ? &shift_ : vk == VK_CONTROL ? &control_ : nullptr;
    if (!modifier)
        return false;
    const bool late = modifier->lateEventDue && modifier->down == press;
    modifier->lateEventDue = false;
    modifier->down = press;
    return late;
}

bool X11Backend::islandKey(HWND island, bool press, unsigned keycode, unsigned state) {
    const auto it = islands_.find(island);
    if (it == islands_.end() || it->second.orphan)
        return false;
    const auto top = surfaces_.find(it->second.topLevel);
    XEvent event{};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = display_;
    event.xkey.window = top != surfaces_.end() ? top->second.focus : it->second.xid;
    event.xkey.root = root_;
    event.xkey.time = CurrentTime;
    event.xkey.state = state;
    event.xkey.keycode = keycode;
    event.xkey.same_screen = True;
    handleKey(event);
    return true;
}

void X11Backend::onExpose(const XExposeEvent& event) {
    const RECT area{event.x, event.y, event.x + event.width, event.y + event.height};
    if (event.window == overlay_ && overlayMapped_)
        putPixels(overlaySurface_, desktop_, BandRegion(area));
    else if (const HWND h = surfaceOf(event.window))
        exposed(h, area);
    else if (const HWND island = islandShowing(event.window))
        InvalidateRect(island, nullptr, FALSE);  // a GL view draws whole frames
}

// The island whose window, or whose plug (a renderer's own window filling
// it), is the X window.
HWND X11Backend::islandShowing(::Window xid) const {
    for (const auto& entry : islands_)
        if (!entry.second.orphan && (entry.second.xid == xid || entry.second.plug == xid))
            return entry.first;
    return nullptr;
}

// Only the latest position of a run of motion counts.
void X11Backend::onMotion(XEvent& event) {
    XEvent next;
    while (XCheckTypedEvent(display_, MotionNotify, &next))
        event = next;
    RawInput in;
    in.kind = RawInput::Kind::MouseMove;
    in.point = POINT{event.xmotion.x_root, event.xmotion.y_root};
    injectInput(in);
}

// Buttons 1 to 3 are the left, middle and right buttons; 4 and 5 a notch
// of the wheel each way, counted on the press.
void X11Backend::onButton(const XButtonEvent& event) {
    RawInput in;
    in.point = POINT{event.x_root, event.y_root};
    in.timed = true;
    in.deviceTime = static_cast<DWORD>(event.time);
    const unsigned b = event.button;
    if (b == Button4 || b == Button5) {
        if (event.type == ButtonRelease)
            return;
        in.kind = RawInput::Kind::Wheel;
        in.wheelDelta = b == Button4 ? 120 : -120;
    } else if (b >= Button1 && b <= Button3) {
        in.kind = event.type == ButtonPress ? RawInput::Kind::ButtonDown : RawInput::Kind::ButtonUp;
        in.button = b == Button1 ? 0 : b == Button3 ? 1 : 2;
    } else {
        return;
    }
    // A click gives the keyboard to the window that then holds our focus
    // (followFocus), also when another client took it meanwhile.
    if (in.kind == RawInput::Kind::ButtonDown)
        lastFocusTop_ = nullptr;
    injectInput(in);
}

// A managed frame that shows takes the keyboard, so keys reach us without
// a window manager too.
void X11Backend::onMap(const XMapEvent& event) {
    auto it = surfaces_.find(surfaceOf(event.window));
    if (it != surfaces_.end() && !it->second.overrideRedirect)
        XSetInputFocus(display_, it->second.focus, RevertToParent, CurrentTime);
}

void X11Backend::onClientMessage(const XClientMessageEvent& event) {
    if (event.message_type == wmProtocols_ && static_cast<Atom>(event.data.l[0]) == wmDelete_) {
        if (const HWND h = surfaceOf(event.window))
            PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (event.message_type == xembed_ && event.data.l[1] == XEMBED_REQUEST_FOCUS) {
        // A plug asks through the embedder window it lives in.
        if (const HWND island = islandOf(event.window))
            SetFocus(island);
    }
}

// A window made inside an island's embedder is the island's plug.
void X11Backend::onCreate(const XCreateWindowEvent& event) {
    if (const HWND h = islandOf(event.parent))
        embedPlug(h, islands_[h], event.window);
}

void X11Backend::onReparent(const XReparentEvent& event) {
    if (const HWND h = islandOf(event.parent)) {
        if (islands_[h].plug != event.window)
            embedPlug(h, islands_[h], event.window);
    } else {
        forgetPlug(event.window);  // the plug left
    }
}

void X11Backend::onPropertyNotify(const XPropertyEvent& event) {
    if (event.atom != xembedInfo_)
        return;
    for (auto& entry : islands_)
        if (entry.second.plug && entry.second.plug == event.window)
            followPlugInfo(entry.second.plug);
}

// The embedder sizes a plug: it always fills its island.
void X11Backend::onConfigure(const XConfigureEvent& event) {
    if (const HWND h = surfaceOf(event.window))
        adoptOutsideGeometry(h, event);
    for (auto& entry : islands_) {
        Island& i = entry.second;
        if (!i.plug || i.plug != event.window)
            continue;
        const int w = std::max<int>(1, i.rect.right - i.rect.left);
        const int h = std::max<int>(1, i.rect.bottom - i.rect.top);
        if (event.x != 0 || event.y != 0 || event.width != w || event.height != h)
            XMoveResizeWindow(display_, i.plug, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    }
}

// A top-level window moved or sized from outside (the window manager, the
// user dragging its border) takes that rectangle in the window layer too,
// which sends it WM_SIZE: its contents, and where clicks land in them,
// follow the new size. Our own requests coming back change nothing.
void X11Backend::adoptOutsideGeometry(HWND h, const XConfigureEvent& event) {
    auto it = surfaces_.find(h);
    if (it == surfaces_.end() || it->second.overrideRedirect)
        return;
    Surface& s = it->second;
    // Synthetic events (the window manager's) and real ones of a window
    // right on the root give its root position. Under a window manager the
    // window sits in a frame: a real event gives its position in the frame,
    // so only its size tells which request it answers. The root position
    // asked for now may already show later requests of ours.
    bool framed = false;
    if (!event.send_event) {
        ::Window rootOf = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, s.xid, &rootOf, &parent, &children, &count))
            return;
        if (children)
            XFree(children);
        framed = parent != root_;
    }
    const int width = std::max(1, event.width), height = std::max(1, event.height);
    const auto answers = [&](const Surface::Request& r) {
        return r.rect.right - r.rect.left == width && r.rect.bottom - r.rect.top == height &&
               (framed || (r.rect.left == event.x && r.rect.top == event.y));
    };
    const auto answered = std::find_if(s.requested.begin(), s.requested.end(), answers);
    if (answered != s.requested.end()) {
        s.requested.erase(s.requested.begin(), answered);
        s.requested.front().answered = true;
        s.shown = s.requested.front().rect;
        return;
    }
    int x = event.x, y = event.y;
    ::Window child = 0;
    if (framed && !XTranslateCoordinates(display_, s.xid, root_, 0, 0, &x, &y, &child))
        return;
    const RECT seen{x, y, x + width, y + height};
    s.shown = seen;
    RECT now{};
    if (!GetWindowRect(h, &now) ||
        (now.left == seen.left && now.top == seen.top && now.right == seen.right && now.bottom == seen.bottom))
        return;
    // A change from outside comes after the requests already answered: a
    // later event showing one of those is from outside too.
    s.requested.erase(
        std::remove_if(s.requested.begin(), s.requested.end(), [](const Surface::Request& r) { return r.answered; }),
        s.requested.end());
    SetWindowPos(h, nullptr, seen.left, seen.top, seen.right - seen.left, seen.bottom - seen.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// One line an event.
void X11Backend::handle(XEvent& event) {
    if (selections_->handle(event) || dropTarget_->handle(event))
        return;
    switch (event.type) {
    case Expose: onExpose(event.xexpose); break;
    case MotionNotify: onMotion(event); break;
    case ButtonPress: onButton(event.xbutton); break;
    case ButtonRelease: onButton(event.xbutton); break;
    case KeyPress: handleKey(event); break;
    case KeyRelease: handleKey(event); break;
    case MapNotify: onMap(event.xmap); break;
    case ClientMessage: onClientMessage(event.xclient); break;
    case CreateNotify: onCreate(event.xcreatewindow); break;
    case ReparentNotify: onReparent(event.xreparent); break;
    case PropertyNotify: onPropertyNotify(event.xproperty); break;
    case ConfigureNotify: onConfigure(event.xconfigure); break;
    case DestroyNotify: forgetPlug(event.xdestroywindow.window); break;
    case FocusIn: onFocusIn(event.xfocus); break;
    case FocusOut: onFocusOut(event.xfocus); break;
    case MappingNotify: XRefreshKeyboardMapping(&event.xmapping); break;
    default: break;
    }
}

}  // namespace win::x11detail

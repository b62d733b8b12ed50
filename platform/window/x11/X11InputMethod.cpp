/*
 * Turns key presses into text through an X input method, with one input context per top-level kept
 * in a map. The event loop hands events to the filter first, which moves the composition spot
 * before a key press reaches the method; presses that come through are then read by the lookup.
 * Without a method the filter takes nothing and the lookup uses the plain keyboard mapping. When
 * the method's server goes, one callback clears the contexts and waits; another reopens the method
 * and rebuilds them from the window ids still in the map.
 */
#include "platform/window/x11/X11InputMethod.h"

#include "platform/gdi/text/FontEngine.h"
#include "platform/window/Ime.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <vector>

namespace win {

namespace {

// The longest text one commit may bring; a method offering more is cut
// here (a commit is a word or a phrase, not a document).
constexpr int kMaxCommitBytes = 64 * 1024;

}  // namespace

X11InputMethod::X11InputMethod(Display* display) : display_(display) { open(); }

X11InputMethod::~X11InputMethod() {
    // Contexts belong to the method, so they go before it is closed.
    for (auto& entry : contexts_)
        if (entry.second.ic)
            XDestroyIC(entry.second.ic);
    contexts_.clear();
    if (im_)
        XCloseIM(im_);
    // A registration left behind would call back with a pointer to a dead object. It is withdrawn
    // with the same arguments it was made with.
    if (waitingForServer_)
        XUnregisterIMInstantiateCallback(display_, nullptr, nullptr, nullptr, &X11InputMethod::instantiated,
                                         reinterpret_cast<XPointer>(this));
}

// Xlib binds the method to the locale current when it opens: the user's
// (a UTF-8 one when theirs is not, so every character can be committed)
// is taken for the call alone and the program's locale is put back, so
// nothing else in the process sees a change.
void X11InputMethod::open() {
    const char* was = std::setlocale(LC_CTYPE, nullptr);
    // Copied at once: the string setlocale returns may be overwritten by the next call.
    const std::string saved = was ? was : "C";
    const char* user = std::setlocale(LC_CTYPE, "");
    if (!user || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    if (XSupportsLocale()) {
        XSetLocaleModifiers("");
        im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
        if (!im_) {
            // The named server is not there: the local method composes.
            XSetLocaleModifiers("@im=none");
            im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
        }
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    if (!im_)
        return;
    // Set on each method opened, since one opened again is a new XIM without the callback.
    XIMCallback gone;
    gone.client_data = reinterpret_cast<XPointer>(this);
    gone.callback = reinterpret_cast<XIMProc>(&X11InputMethod::destroyed);
    XSetIMValues(im_, XNDestroyCallback, &gone, nullptr);
    XIMStyles* styles = nullptr;
    // Cleared first because a method opened later may offer other styles than the one before.
    // XGetIMValues returns null on success.
    positionStyle_ = false;
    if (!XGetIMValues(im_, XNQueryInputStyle, &styles, nullptr) && styles) {
        for (unsigned short i = 0; i < styles->count_styles; ++i)
            if (styles->supported_styles[i] == (XIMPreeditPosition | XIMStatusNothing))
                positionStyle_ = true;
        XFree(styles);
    }
}

void X11InputMethod::destroyed(XIM, char* clientData, char*) {
    // The server went: its contexts are gone with it. It is opened again
    // when a server starts.
    auto* self = reinterpret_cast<X11InputMethod*>(clientData);
    // Xlib is already tearing the method down, so neither it nor its contexts may be closed here.
    // The map entries stay, as their window ids are needed to make the contexts again.
    self->im_ = nullptr;
    for (auto& entry : self->contexts_)
        entry.second.ic = nullptr;
    // Tells the destructor that a registration is outstanding.
    self->waitingForServer_ = true;
    XRegisterIMInstantiateCallback(self->display_, nullptr, nullptr, nullptr, &X11InputMethod::instantiated,
                                   reinterpret_cast<XPointer>(self));
}

void X11InputMethod::instantiated(Display*, char* clientData, char*) {
    auto* self = reinterpret_cast<X11InputMethod*>(clientData);
    if (self->im_)
        return;
    XUnregisterIMInstantiateCallback(self->display_, nullptr, nullptr, nullptr, &X11InputMethod::instantiated,
                                     clientData);
    self->waitingForServer_ = false;
    self->open();
    for (auto& entry : self->contexts_)
        self->makeContext(entry.first, entry.second);
    // New contexts start without the focus. It is given again to the top-level recorded last, even
    // if that was recorded while no method was open.
    if (self->focused_)
        self->focus(self->focused_);
}

long X11InputMethod::createContext(HWND top, unsigned long client, unsigned long focus) {
    // The entry is made even without a method, so that a server starting later can give this
    // top-level its context.
    Context& context = contexts_[top];
    context.client = client;
    context.focus = focus;
    makeContext(top, context);
    long mask = 0;
    if (context.ic)
        XGetICValues(context.ic, XNFilterEvents, &mask, nullptr);
    return mask;
}

// Does nothing without a method or when the context exists, so it can be run over the whole map.
void X11InputMethod::makeContext(HWND, Context& context) {
    if (!im_ || context.ic)
        return;
    const XIMStyle style =
        positionStyle_ ? (XIMPreeditPosition | XIMStatusNothing) : (XIMPreeditNothing | XIMStatusNothing);
    if (positionStyle_) {
        XPoint spot{0, 0};
        // The list holds the address of the spot, not a copy, so the spot must live until the
        // context is made.
        XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
        context.ic = XCreateIC(im_, XNInputStyle, style, XNClientWindow, context.client, XNFocusWindow, context.focus,
                               XNPreeditAttributes, preedit, nullptr);
        XFree(preedit);
    } else {
        context.ic =
            XCreateIC(im_, XNInputStyle, style, XNClientWindow, context.client, XNFocusWindow, context.focus, nullptr);
    }
    // The new context stands at 0,0, so the next key press must send the spot even if it has not
    // moved.
    context.spotSet = false;
}

void X11InputMethod::destroyContext(HWND top) {
    const auto it = contexts_.find(top);
    if (it == contexts_.end())
        return;
    if (it->second.ic)
        XDestroyIC(it->second.ic);
    contexts_.erase(it);
    // Otherwise a later focus change or server start would work with a handle that has no context.
    if (focused_ == top)
        focused_ = nullptr;
}

void X11InputMethod::focus(HWND top) {
    if (focused_ && focused_ != top) {
        const auto old = contexts_.find(focused_);
        if (old != contexts_.end() && old->second.ic)
            XUnsetICFocus(old->second.ic);
    }
    // Recorded even when the top-level has no context yet.
    focused_ = top;
    const auto now = top ? contexts_.find(top) : contexts_.end();
    if (now != contexts_.end() && now->second.ic)
        XSetICFocus(now->second.ic);
}

HWND X11InputMethod::topOfFocusWindow(unsigned long xid) const {
    for (const auto& entry : contexts_)
        if (entry.second.focus == xid || entry.second.client == xid)
            return entry.first;
    return nullptr;
}

bool X11InputMethod::spotFor(HWND top, POINT* out) const {
    const auto it = contexts_.find(top);
    if (it == contexts_.end())
        return false;
    ThreadQueue& q = currentQueue();
    const HWND focus = q.focus;
    // The caret and form belong to the focus window, so they count only when it lies inside this
    // top-level.
    if (!focus || !IsWindow(focus) || GetAncestor(focus, GA_ROOT) != top)
        return false;
    POINT client{0, 0};
    bool known = false;
    COMPOSITIONFORM form;
    const HIMC himc = ImmGetContext(focus);
    if (ImmGetCompositionWindow(himc, &form) && (form.dwStyle & (CFS_POINT | CFS_RECT))) {
        client = form.ptCurrentPos;
        known = true;
    } else if (q.caret.hwnd == focus) {
        // The spot is the caret's lower edge: a caret at y 40 with height 16 gives 56.
        client = POINT{q.caret.pos.x, q.caret.pos.y + q.caret.height};
        known = true;
    }
    ImmReleaseContext(focus, himc);
    RECT topRect{};
    // ClientToScreen changes the point in place. A screen point of 310,256 in a top-level at
    // 300,200 becomes 11,57 in the leaf.
    if (!known || !ClientToScreen(focus, &client) || !GetWindowRect(top, &topRect))
        return false;
    // The focus window is the 1x1 leaf at (-1, -1) in the top-level.
    if (out)
        *out = POINT{client.x - topRect.left + 1, client.y - topRect.top + 1};
    return true;
}

void X11InputMethod::placeSpot(HWND top, Context& context) {
    POINT spot{0, 0};
    if (!positionStyle_ || !context.ic || !spotFor(top, &spot))
        return;
    // Runs on each key press, so an unmoved spot is not sent again.
    if (context.spotSet && spot.x == context.spot.x && spot.y == context.spot.y)
        return;
    XPoint xspot{static_cast<short>(spot.x), static_cast<short>(spot.y)};
    XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &xspot, nullptr);
    XSetICValues(context.ic, XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
    context.spot = spot;
    context.spotSet = true;
}

bool X11InputMethod::filter(XEvent& event) {
    if (!im_)
        return false;
    // The spot goes first because the method may draw its composition while it filters this press.
    if (event.type == KeyPress) {
        const HWND top = topOfFocusWindow(event.xkey.window);
        const auto it = top ? contexts_.find(top) : contexts_.end();
        if (it != contexts_.end())
            placeSpot(top, it->second);
    }
    return XFilterEvent(&event, 0) == True;
}

std::string X11InputMethod::lookup(HWND top, XEvent& keyPress, unsigned long* keysym) {
    XKeyEvent& event = keyPress.xkey;
    KeySym sym = NoSymbol;
    const auto it = top ? contexts_.find(top) : contexts_.end();
    if (it == contexts_.end() || !it->second.ic) {
        char text[16] = {};
        // With a keysym such as 0x010020AC and no bytes, the character comes from the keysym
        // itself: less 0x01000000 it is U+20AC.
        const int n = XLookupString(&event, text, sizeof text - 1, &sym, nullptr);
        *keysym = sym;
        // A keysym of a Unicode character beyond Latin-1 types no bytes here.
        if (n == 0 && sym >= 0x01000100 && sym <= 0x0110FFFF)
            return encodeUtf8(std::u32string(1, static_cast<char32_t>(sym - 0x01000000)));
        // Latin-1 to UTF-8.
        std::string out;
        for (int i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                // Two bytes hold the upper two and lower six bits: 0xE9 becomes 0xC3 0xA9.
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    std::vector<char> buffer(64);
    Status status = 0;
    int n = Xutf8LookupString(it->second.ic, &event, buffer.data(), static_cast<int>(buffer.size()), &sym, &status);
    // On overflow n is the size needed and nothing has been consumed, so the same event is read
    // again into a larger buffer. Above the limit the status stays at overflow, and the result is
    // no text and NoSymbol.
    if (status == XBufferOverflow && n > 0 && n <= kMaxCommitBytes) {
        buffer.resize(static_cast<std::size_t>(n));
        n = Xutf8LookupString(it->second.ic, &event, buffer.data(), n, &sym, &status);
    }
    *keysym = (status == XLookupKeySym || status == XLookupBoth) ? sym : NoSymbol;
    // A press may bring a keysym without text, such as an arrow key; the keysym is already stored
    // and the text is empty.
    if ((status != XLookupChars && status != XLookupBoth) || n <= 0)
        return std::string();
    return std::string(buffer.data(), static_cast<std::size_t>(std::min<int>(n, static_cast<int>(buffer.size()))));
}

}  // namespace win

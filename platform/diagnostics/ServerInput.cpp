#include "platform/diagnostics/ServerInput.h"

#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/x11/X11Backend.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <glib.h>

#include <memory>
#include <utility>

namespace diag {

namespace {

// Pauses after each item, in milliseconds. A game takes the mouse while the
// pointer rests over its view and reads input once a heartbeat (1/30 s), so
// the press, each move and the release must land in heartbeats of their
// own.
constexpr unsigned kAfterPlacing = 800;
constexpr unsigned kAfterPress = 300;
constexpr unsigned kAfterStep = 60;
constexpr unsigned kAfterRelease = 150;

// Our own connection for XTEST requests, opened on first use and kept; null
// when no display opens or the server lacks the extension.
Display* connection() {
    static Display* display = [] {
        Display* d = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
            XCloseDisplay(d);
            d = nullptr;
        }
        return d;
    }();
    return display;
}

struct Playing {
    std::vector<win::RawInput> input;
    std::size_t next = 0;
    win::POINT at{};
    std::function<void(const std::string&)> done;
};

unsigned xButton(int button) { return button == 1 ? Button3 : button == 2 ? Button2 : Button1; }

// Sends the next item and waits until the server handled it; the pause
// that should follow it.
unsigned send(Display* d, Playing& p) {
    const win::RawInput& in = p.input[p.next];
    const bool first = p.next == 0;
    ++p.next;
    unsigned pause = 0;
    switch (in.kind) {
    case win::RawInput::Kind::MouseMove:
        if (first) {
            // A mouse reports movement only: the pointer goes to the point
            // by the difference from where it is, so that the raw motion is
            // that difference, as when a person moves it there.
            Window root = 0, child = 0;
            int x = 0, y = 0, wx = 0, wy = 0;
            unsigned mask = 0;
            if (XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask))
                XTestFakeRelativeMotionEvent(d, in.point.x - x, in.point.y - y, CurrentTime);
            else
                XTestFakeMotionEvent(d, -1, in.point.x, in.point.y, CurrentTime);
            pause = kAfterPlacing;
        } else {
            XTestFakeRelativeMotionEvent(d, in.point.x - p.at.x, in.point.y - p.at.y, CurrentTime);
            pause = kAfterStep;
        }
        p.at = in.point;
        break;
    case win::RawInput::Kind::ButtonDown:
    case win::RawInput::Kind::ButtonUp: {
        const bool down = in.kind == win::RawInput::Kind::ButtonDown;
        XTestFakeButtonEvent(d, xButton(in.button), down ? True : False, CurrentTime);
        pause = down ? kAfterPress : kAfterRelease;
        break;
    }
    default: break;
    }
    XSync(d, False);
    return pause;
}

gboolean step(gpointer data) {
    std::unique_ptr<Playing> p(static_cast<Playing*>(data));
    Display* d = connection();
    if (!d) {
        p->done("the X server takes no XTEST input");
        return G_SOURCE_REMOVE;
    }
    if (p->next == p->input.size()) {
        p->done(std::string());
        return G_SOURCE_REMOVE;
    }
    const unsigned pause = send(d, *p);
    GSource* s = g_timeout_source_new(pause);
    g_source_set_callback(s, step, p.release(), nullptr);
    GMainContext* context = g_main_context_get_thread_default();
    g_source_attach(s, context ? context : g_main_context_default());
    g_source_unref(s);
    return G_SOURCE_REMOVE;
}

}  // namespace

bool serverInputReaches(win::POINT point) {
    const win::HWND under = win::WindowFromPoint(point);
    const win::HWND top = under ? win::GetAncestor(under, win::GA_ROOT) : nullptr;
    return top && win::x11SurfaceWindow(top) != 0 && connection();
}

void playThroughServer(const std::vector<win::RawInput>& input, std::function<void(const std::string&)> done) {
    auto* p = new Playing;
    for (const win::RawInput& in : input)
        if (in.kind == win::RawInput::Kind::MouseMove || in.kind == win::RawInput::Kind::ButtonDown ||
            in.kind == win::RawInput::Kind::ButtonUp)
            p->input.push_back(in);
    p->done = std::move(done);
    step(p);
}

}  // namespace diag

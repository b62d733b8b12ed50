// keyhold KEY MS [X,Y ...]: moves the pointer through the points given, in
// turn, then holds the key (an X keysym name such as Up or w) down for MS
// milliseconds through the X server's XTEST extension, as a keyboard would,
// and lets it go; SIGTERM or SIGINT lets it go sooner, so a test holds the
// key until it has seen what the key does and MS is only a bound. Status 1
// when there is no display or no XTEST.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<bool> released{false};

void release(int) { released = true; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: keyhold KEY MS [X,Y ...]\n");
        return 2;
    }
    char* end = nullptr;
    const long ms = std::strtol(argv[2], &end, 10);
    if (!end || *end || ms < 0 || ms > 60000) {
        std::fprintf(stderr, "keyhold: MS is 0 to 60000\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "keyhold: no X display with XTEST\n");
        return 1;
    }
    const KeySym symbol = XStringToKeysym(argv[1]);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (!code) {
        std::fprintf(stderr, "keyhold: no key %s\n", argv[1]);
        XCloseDisplay(display);
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        int x = 0, y = 0;
        if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2) {
            std::fprintf(stderr, "keyhold: a point is X,Y\n");
            XCloseDisplay(display);
            return 2;
        }
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::signal(SIGTERM, release);
    std::signal(SIGINT, release);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!released && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

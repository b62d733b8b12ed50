// pointer-drag: drags with the X server's own pointer, as a person's mouse
// does: the pointer goes to X,Y (screen pixels), waits there, presses the
// left button, moves by DX,DY in STEPS relative steps, then releases. Each
// step waits longer than a game heartbeat (1/30 s), so that the game reads
// the press, the moves and the release apart.
//
//     pointer-drag X,Y DX,DY STEPS

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

bool pair(const char* text, int* a, int* b) {
    return std::sscanf(text, "%d,%d", a, b) == 2;
}

void settle(Display* display, int ms) {
    XSync(display, False);
    usleep(static_cast<useconds_t>(ms) * 1000);
}

}  // namespace

int main(int argc, char** argv) {
    int x = 0, y = 0, dx = 0, dy = 0;
    const int steps = argc == 4 ? std::atoi(argv[3]) : 0;
    if (argc != 4 || !pair(argv[1], &x, &y) || !pair(argv[2], &dx, &dy) || steps < 1 || steps > 1000) {
        std::fprintf(stderr, "usage: pointer-drag X,Y DX,DY STEPS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "pointer-drag: no X display\n");
        return 1;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "pointer-drag: the X server has no XTEST\n");
        XCloseDisplay(display);
        return 1;
    }
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    // The game takes the mouse while the pointer rests over it.
    settle(display, 800);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    // The press is read in a heartbeat of its own, before the moves.
    settle(display, 300);
    int movedX = 0, movedY = 0;
    for (int i = 1; i <= steps; ++i) {
        const int toX = dx * i / steps;
        const int toY = dy * i / steps;
        XTestFakeRelativeMotionEvent(display, toX - movedX, toY - movedY, CurrentTime);
        movedX = toX;
        movedY = toY;
        settle(display, 60);
    }
    settle(display, 300);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    settle(display, 100);
    XCloseDisplay(display);
    return 0;
}

/*
 * Finds a back end by name, makes it and connects it to the window system. One owning pointer
 * holds the object, while the window system keeps a plain pointer that backend() answers. That
 * pointer has to be cleared before the object goes and set only once it exists, which is the order
 * uninstallBackend and installBackend keep.
 */
#include "platform/window/BackendBootstrap.h"

#include "platform/window/headless/HeadlessBackend.h"
#include "platform/window/x11/X11Backend.h"
#include "platform/window/WindowSystem.h"

#include <cstdio>
#include <cstring>

namespace win {

namespace {

std::unique_ptr<Backend> makeHeadless(const BackendOptions& options) {
    return std::make_unique<HeadlessBackend>(options.screen);
}

std::unique_ptr<Backend> makeX11(const BackendOptions& options) {
    std::string error;
    std::unique_ptr<Backend> b = makeX11Backend(options, &error);
    if (!b)
        std::fprintf(stderr, "x11: %s\n", error.c_str());
    return b;
}

// The installed back end; the atomic in the window system points at it.
std::unique_ptr<Backend>& owned() {
    static auto* b = new std::unique_ptr<Backend>;
    return *b;
}

void activate(Backend* b) {
    WindowSystem& s = sys();
    forgetWorkArea();
    s.backend = b;
    s.inputQueue = b ? currentQueueShared() : nullptr;
    // Without a back end the root windows keep their last size; with a screen of 1280 by 1024 each
    // existing root becomes {0, 0, 1280, 1024}.
    if (b) {
        std::lock_guard<std::recursive_mutex> guard(s.tableLock);
        const SIZE screen = b->screenSize();
        for (Window* root : {s.desktop, s.messageRoot})
            if (root)
                root->rect = root->client = RECT{0, 0, screen.cx, screen.cy};
    }
}

}  // namespace

const std::vector<BackendEntry>& backendBootstrap() {
    static const std::vector<BackendEntry>* list = new std::vector<BackendEntry>{
        {"headless", &makeHeadless},
        {"x11", &makeX11},
    };
    return *list;
}

Backend* installBackend(const char* name, const BackendOptions& options) {
    if (!name)
        return nullptr;
    for (const BackendEntry& e : backendBootstrap())
        if (std::strcmp(e.name, name) == 0) {
            // An unknown name never gets here, so the old back end stays; a known one that fails
            // to start leaves none installed.
            uninstallBackend();
            owned() = e.make(options);
            activate(owned().get());
            return owned().get();
        }
    return nullptr;
}

void uninstallBackend() {
    activate(nullptr);
    owned().reset();
}

Backend* backend() { return sys().backend; }

}  // namespace win

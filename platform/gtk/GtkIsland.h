// GTK inside the program's windows on the X11 screen. GTK runs on its own
// X connection and on the UI thread's main context (the process's default
// one), so its signals arrive inside our message loops; a widget shows in
// a window through a GtkPlug that the window layer's XEmbed embedder holds
// inside the window's island.
#pragma once

#include "platform/window/WinTypes.h"

#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace win {

// Starts GTK once, on the X11 back end; false when it cannot start (no
// display). Later calls answer the first one's result.
bool startGtk();

// Keeps GTK's own accessibility bridge out when GTK starts: the program's
// bridge answers for its windows, GTK's would add a second, empty
// application (and would start the accessibility bus itself). False when
// GTK runs already, its bridge with it.
//
// The web pages' engine asks the session bus for the accessibility bus on
// its own when its first page loads, in a way that starts the bus where
// none runs. Kept out, it is told the bus's address instead (the
// environment's AT_SPI_BUS_ADDRESS, unless the program was started with
// one): the bus useAccessibilityBus names, or until then an address where
// no bus listens.
bool keepGtkAccessibilityOut();

// The address of the accessibility bus that runs, which the program's
// bridge found; for what starts from here on (the web engine, programs
// the studio starts), as keepGtkAccessibilityOut says.
void useAccessibilityBus(const std::string& address);

// A plug holding one widget inside a window's island. The window becomes
// an island when it is not one yet; a window not shown yet has no X
// window, so the plug is made once it has one (the widget waits, unshown).
class IslandPlug {
public:
    // `child` stays the caller's (it keeps its own reference); `embedded`
    // runs right after the plug is shown, with the plug.
    IslandPlug(HWND window, GtkWidget* child, std::function<void(GtkWidget* plug)> embedded = {});
    // Destroys the plug with the child in it (or the child alone when the
    // plug was never made) and waits until the X server has it all, while
    // the island's X window still exists.
    ~IslandPlug();
    IslandPlug(const IslandPlug&) = delete;
    IslandPlug& operator=(const IslandPlug&) = delete;

    // Null until the island has an X window.
    GtkWidget* plug() const { return plug_; }

private:
    void embed(unsigned long socket);
    static int waitForSocket(void* self);

    HWND window_;
    GtkWidget* child_;
    std::function<void(GtkWidget*)> embedded_;
    GtkWidget* plug_ = nullptr;
    unsigned waitForSocket_ = 0;
};

}  // namespace win

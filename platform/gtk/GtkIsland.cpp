#include "platform/gtk/GtkIsland.h"

#include "platform/window/Windows.h"
#include "platform/window/x11/X11Backend.h"

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <gdk/gdkx.h>

#include <string>

namespace win {

namespace {

int& gtkStarted() {
    static int started = -1;
    return started;
}

bool& accessibilityKeptOut() {
    static bool out = false;
    return out;
}

// An address where no bus listens: what the web engine is given while no
// accessibility bus is known.
constexpr const char* kNoAccessibilityBus = "unix:path=/dev/null";

// Whether the program sets AT_SPI_BUS_ADDRESS itself (it was not set when
// the accessibility was kept out).
bool& busAddressOurs() {
    static bool ours = false;
    return ours;
}

std::string& knownBusAddress() {
    static std::string address;
    return address;
}

// The bus address the environment gives what starts from here on.
void setBusAddress() {
    if (busAddressOurs())
        g_setenv("AT_SPI_BUS_ADDRESS", knownBusAddress().empty() ? kNoAccessibilityBus : knownBusAddress().c_str(),
                 TRUE);
}

}  // namespace

bool keepGtkAccessibilityOut() {
    if (!accessibilityKeptOut()) {
        const char* given = g_getenv("AT_SPI_BUS_ADDRESS");
        busAddressOurs() = !given || !*given;
    }
    accessibilityKeptOut() = true;
    return gtkStarted() < 0;
}

void useAccessibilityBus(const std::string& address) {
    knownBusAddress() = address;
    // Before GTK starts, the address waits for it.
    if (gtkStarted() >= 0)
        setBusAddress();
}

bool startGtk() {
    int& started = gtkStarted();
    if (started >= 0)
        return started == 1;
    // GTK's bridge looks at the variable once, while GTK starts; the web
    // engine reads the bus address once, at its first page.
    if (accessibilityKeptOut()) {
        g_setenv("NO_AT_BRIDGE", "1", TRUE);
        setBusAddress();
    }
    gdk_set_allowed_backends("x11");
    started = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    if (started != 1)
        return false;
    // The plugs live in windows of the program's own X connection, which
    // may go first (a pane closed with its parent): errors about such
    // windows on GTK's connection are expected and must not end the
    // program, as GTK's default handler would.
    if (GdkDisplay* display = gdk_display_get_default())
        if (GDK_IS_X11_DISPLAY(display))
            gdk_x11_display_error_trap_push(display);
    return true;
}

IslandPlug::IslandPlug(HWND window, GtkWidget* child, std::function<void(GtkWidget*)> embedded)
    : window_(window), child_(child), embedded_(std::move(embedded)) {
    unsigned long socket = x11IslandWindow(window);
    if (!socket) {
        makeIsland(window);
        socket = x11IslandWindow(window);
    }
    if (socket)
        embed(socket);
    else
        waitForSocket_ = g_timeout_add(50, &IslandPlug::waitForSocket, this);
}

IslandPlug::~IslandPlug() {
    if (waitForSocket_)
        g_source_remove(waitForSocket_);
    if (plug_) {
        gtk_widget_destroy(plug_);
        g_object_unref(plug_);
    } else {
        gtk_widget_destroy(child_);
    }
    // The plug's requests reach the server while its socket still exists.
    gdk_display_sync(gdk_display_get_default());
}

void IslandPlug::embed(unsigned long socket) {
    plug_ = gtk_plug_new(static_cast<Window>(socket));
    g_object_ref_sink(plug_);
    gtk_container_add(GTK_CONTAINER(plug_), child_);
    gtk_widget_show_all(plug_);
    if (embedded_)
        embedded_(plug_);
}

int IslandPlug::waitForSocket(void* data) {
    auto* self = static_cast<IslandPlug*>(data);
    if (!IsWindow(self->window_)) {
        self->waitForSocket_ = 0;
        return G_SOURCE_REMOVE;
    }
    const unsigned long socket = x11IslandWindow(self->window_);
    if (!socket)
        return G_SOURCE_CONTINUE;
    self->waitForSocket_ = 0;
    self->embed(socket);
    return G_SOURCE_REMOVE;
}

}  // namespace win

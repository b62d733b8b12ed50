// A small GTK plug for the island tests: embeds a text entry into the X
// window given on the command line and writes what happens to it, one word
// a line, to a report file: "embedded", "shown" (once the entry is mapped),
// "focus-in", "focus-out", and the
// embedder's focus messages as "xembed-focus-in", "xembed-focus-out". A key the
// entry does not use goes back to the embedder as a KeyPress event, the way
// our plugs hand unconsumed keys to the program around them.
//
//     test_plug SOCKET-WINDOW REPORT-FILE
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <cstdio>
#include <cstdlib>

namespace {

FILE* report = nullptr;
Window socketWindow = 0;

void say(const char* word) {
    std::fprintf(report, "%s\n", word);
    std::fflush(report);
}

gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer) {
    say("focus-in");
    return FALSE;
}

gboolean onFocusOut(GtkWidget*, GdkEvent*, gpointer) {
    say("focus-out");
    return FALSE;
}

// The embedder's XEmbed focus messages, seen before GTK handles them.
GdkFilterReturn onXEvent(GdkXEvent* raw, GdkEvent*, gpointer) {
    auto* e = static_cast<XEvent*>(raw);
    if (e->type == ClientMessage && e->xclient.message_type == XInternAtom(e->xclient.display, "_XEMBED", False)) {
        if (e->xclient.data.l[1] == 4)
            say("xembed-focus-in");
        else if (e->xclient.data.l[1] == 5)
            say("xembed-focus-out");
    }
    return GDK_FILTER_CONTINUE;
}

// Runs only when the entry and the window left the key alone.
gboolean onUnusedKey(GtkWidget* widget, GdkEventKey* key, gpointer) {
    Display* display = GDK_WINDOW_XDISPLAY(gtk_widget_get_window(widget));
    XEvent e{};
    e.xkey.type = key->type == GDK_KEY_PRESS ? KeyPress : KeyRelease;
    e.xkey.display = display;
    e.xkey.window = socketWindow;
    e.xkey.root = DefaultRootWindow(display);
    e.xkey.time = key->time;
    e.xkey.state = key->state;
    e.xkey.keycode = key->hardware_keycode;
    e.xkey.same_screen = True;
    XSendEvent(display, socketWindow, False, NoEventMask, &e);
    XFlush(display);
    say(key->type == GDK_KEY_PRESS ? "passed-key" : "passed-key-up");
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: test_plug SOCKET-WINDOW REPORT-FILE\n");
        return 2;
    }
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    socketWindow = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    report = std::fopen(argv[2], "w");
    if (!report || !socketWindow)
        return 2;
    // Made unplugged so the signals are connected before it embeds.
    GtkWidget* plug = gtk_plug_new(0);
    GtkWidget* entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(plug), entry);
    g_signal_connect(plug, "embedded", G_CALLBACK(+[](GtkPlug*, gpointer) { say("embedded"); }), nullptr);
    g_signal_connect(entry, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                         say("shown");
                         return FALSE;
                     }),
                     nullptr);
    gtk_widget_add_events(entry, GDK_STRUCTURE_MASK);
    g_signal_connect(plug, "focus-in-event", G_CALLBACK(onFocusIn), nullptr);
    g_signal_connect(plug, "focus-out-event", G_CALLBACK(onFocusOut), nullptr);
    g_signal_connect_after(plug, "key-press-event", G_CALLBACK(onUnusedKey), nullptr);
    g_signal_connect(plug, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_timeout_add_seconds(
        30,
        +[](gpointer) -> gboolean {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
    gdk_window_add_filter(nullptr, onXEvent, nullptr);
    gtk_plug_construct(GTK_PLUG(plug), socketWindow);
    gtk_widget_show_all(plug);
    gtk_main();
    std::fclose(report);
    return 0;
}

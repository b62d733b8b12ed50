// vntui: drives a program started with --diagnostics through its channel
// org.vantor.Diagnostics on the session bus, for checks from a shell.
//
//     vntui windows
//     vntui snapshot [--title T | --id N] FILE
//     vntui key KEYS               (ctrl+z, alt+f, f10, ...: a chord's modifiers
//                                   are held, 0.1 s apart, while its key goes
//                                   down and up, as a game reading the keyboard
//                                   once a heartbeat sees them)
//     vntui click X,Y | rclick X,Y | move X,Y | drag X,Y X,Y
//         (on the X11 screen through the X server, as a device's input)
//     vntui post|send HWND MSG WPARAM LPARAM
//     vntui wait-idle [MS]
//     vntui log [--clear]
//     vntui command ID | command-ui ID
//     vntui bars [--controls]      (the main frame's command bars and their
//                                   controls, rectangles on the screen)
//     vntui panes                  (the main frame's docking panes)
//     vntui report [--pane ID]     (the rows of the active document's report,
//                                   or of the one in pane ID)
//     vntui grid                   (the Properties pane: its caption, then
//                                   its shown categories and rows)
//     vntui tree                   (the explorer's visible items, rectangles
//                                   on the screen)
//     vntui tree classes|members   (the object browser's lists: each item's
//                                   icon, font, selection and rectangle)
//     vntui frames                 (the frames the game windows have
//                                   drawn so far)
//     vntui dclick X,Y             (a double click, as click)
//     vntui editor [--open NAME]   (the active script editor: caption,
//                                   read-only flag, margins, text; or opens
//                                   an editor on the script NAME)
//     vntui web | web-eval ID SCRIPT  (the web views; a script's value in one)
//     vntui dialog                 (the open dialog's controls)
//     vntui dialog-press ID        (presses one of its buttons)
//     vntui --help | --version

#include "platform/diagnostics/RgbPng.h"

#include <gio/gio.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kName = "org.vantor.Diagnostics";
constexpr const char* kPath = "/org/vantor/Diagnostics";
constexpr int kTimeoutMs = 70000;

void usage(std::ostream& out)
{
    out << "usage:\n  vntui windows\n  vntui snapshot [--title T | --id N] FILE\n  vntui key KEYS\n"
           "  vntui click X,Y | rclick X,Y | move X,Y | drag X,Y X,Y\n  vntui post|send HWND MSG WPARAM LPARAM\n"
           "  vntui wait-idle [MS]\n  vntui log [--clear]\n  vntui command ID | command-ui ID\n"
           "  vntui bars [--controls] | panes | web | web-eval ID SCRIPT\n  vntui report [--pane ID]\n  vntui grid\n  vntui tree [classes | members]\n  vntui frames\n  vntui dclick X,Y\n  vntui editor [--open NAME]\n  vntui dialog | dialog-press ID\n  vntui --help | --version\n"
           "Drives a program started with --diagnostics through its channel on the session bus.\n";
}

GVariant* call(GDBusConnection* bus, const char* method, GVariant* args, const char* replyType)
{
    GError* e = nullptr;
    GVariant* r = g_dbus_connection_call_sync(bus, kName, kPath, kName, method, args, G_VARIANT_TYPE(replyType),
                                              G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &e);
    if (!r) {
        gchar* remote = g_dbus_error_get_remote_error(e);
        if (remote)
            g_dbus_error_strip_remote_error(e);
        std::cerr << "vntui: " << method << ": " << e->message << "\n";
        g_free(remote);
        g_error_free(e);
    }
    return r;
}

// Prints a reply of lines ("(as)"); 1 when there was none.
int printLines(GVariant* r)
{
    if (!r)
        return 1;
    GVariantIter* it = nullptr;
    g_variant_get(r, "(as)", &it);
    const gchar* line = nullptr;
    while (g_variant_iter_next(it, "&s", &line))
        std::cout << line << "\n";
    g_variant_iter_free(it);
    g_variant_unref(r);
    return 0;
}

bool number(const std::string& text, long long* out)
{
    char* end = nullptr;
    errno = 0;
    *out = std::strtoll(text.c_str(), &end, 0);
    return !text.empty() && !*end && !errno;
}

struct Listed {
    guint64 hwnd;
    std::string cls, text;
    guint64 id;
    int rect[4];
    guint32 style, exStyle;
    guint64 parent;
};

std::vector<Listed> windows(GDBusConnection* bus, bool* ok)
{
    std::vector<Listed> out;
    GVariant* r = call(bus, "ListWindows", nullptr, "(a(tsstiiiiuut))");
    *ok = r != nullptr;
    if (!r)
        return out;
    GVariantIter* it = nullptr;
    g_variant_get(r, "(a(tsstiiiiuut))", &it);
    Listed w;
    const gchar *cls = nullptr, *text = nullptr;
    while (g_variant_iter_next(it, "(t&s&stiiiiuut)", &w.hwnd, &cls, &text, &w.id, &w.rect[0], &w.rect[1], &w.rect[2],
                               &w.rect[3], &w.style, &w.exStyle, &w.parent)) {
        w.cls = cls;
        w.text = text;
        out.push_back(w);
    }
    g_variant_iter_free(it);
    g_variant_unref(r);
    return out;
}

int snapshot(GDBusConnection* bus, const std::vector<std::string>& args)
{
    std::string title, file;
    long long id = -1;
    bool byTitle = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--title" && i + 1 < args.size()) {
            title = args[++i];
            byTitle = true;
        } else if (args[i] == "--id" && i + 1 < args.size()) {
            if (!number(args[++i], &id) || id < 0) {
                std::cerr << "vntui: --id takes a control id\n";
                return 2;
            }
        } else if (file.empty()) {
            file = args[i];
        } else {
            usage(std::cerr);
            return 2;
        }
    }
    if (file.empty()) {
        usage(std::cerr);
        return 2;
    }
    bool ok = false;
    guint64 target = 0;
    for (const Listed& w : windows(bus, &ok)) {
        const bool match = byTitle ? w.text == title : id >= 0 ? w.id == static_cast<guint64>(id) : w.parent == 0;
        if (match) {
            target = w.hwnd;
            break;
        }
    }
    if (!ok)
        return 1;
    if (!target) {
        std::cerr << "vntui: no such window\n";
        return 1;
    }
    GVariant* r = call(bus, "Snapshot", g_variant_new("(t)", target), "(uuay)");
    if (!r)
        return 1;
    guint32 w = 0, h = 0;
    GVariant* pixels = nullptr;
    g_variant_get(r, "(uu@ay)", &w, &h, &pixels);
    gsize size = 0;
    const auto* rgb = static_cast<const unsigned char*>(g_variant_get_fixed_array(pixels, &size, 1));
    std::string error;
    const bool written = size == static_cast<gsize>(w) * h * 3 &&
                         diag::writeRgbPng(file, static_cast<int>(w), static_cast<int>(h), rgb, &error);
    g_variant_unref(pixels);
    g_variant_unref(r);
    if (!written) {
        std::cerr << "vntui: " << (error.empty() ? "the snapshot's size is wrong" : error) << "\n";
        return 1;
    }
    return 0;
}

// The dialog the user would answer now: the last visible and enabled
// top-level dialog (a message box over a file dialog comes after it).
const Listed* openDialog(const std::vector<Listed>& all)
{
    constexpr guint32 kVisible = 0x10000000, kDisabled = 0x08000000, kChild = 0x40000000;
    const Listed* found = nullptr;
    for (const Listed& w : all)
        if (w.cls == "#32770" && (w.style & kVisible) && !(w.style & kDisabled) && !(w.style & kChild))
            found = &w;
    return found;
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

// vntui dialog: the dialog and each control in it (children of children
// too), in the program's order; dialog-press ID: the button's click as
// the dialog hears it (WM_COMMAND with BN_CLICKED from that control).
int dialog(GDBusConnection* bus, const std::vector<std::string>& a)
{
    long long press = -1;
    if (a[0] == "dialog-press" && (!number(a[1], &press) || press < 0 || press > 0xFFFF)) {
        std::cerr << "vntui: dialog-press takes a control id below 65536\n";
        return 2;
    }
    bool ok = false;
    const std::vector<Listed> all = windows(bus, &ok);
    if (!ok)
        return 1;
    const Listed* box = openDialog(all);
    if (!box) {
        std::cerr << "vntui: no dialog is open\n";
        return 1;
    }
    std::vector<const Listed*> controls;
    std::vector<guint64> parents{box->hwnd};
    for (const Listed& w : all)
        for (std::size_t i = 0; i < parents.size(); ++i)
            if (w.parent == parents[i] && w.hwnd != box->hwnd) {
                controls.push_back(&w);
                parents.push_back(w.hwnd);
                break;
            }
    if (press < 0) {
        char line[128];
        std::snprintf(line, sizeof line, " rect=%d,%d,%d,%d", box->rect[0], box->rect[1], box->rect[2], box->rect[3]);
        std::cout << "dialog " << quoted(box->text) << line << "\n";
        for (const Listed* c : controls) {
            std::snprintf(line, sizeof line, " rect=%d,%d,%d,%d", c->rect[0], c->rect[1], c->rect[2], c->rect[3]);
            std::cout << "control " << c->id << " " << c->cls << " " << quoted(c->text) << line << "\n";
        }
        return 0;
    }
    for (const Listed* c : controls)
        if (c->id == static_cast<guint64>(press) && c->parent == box->hwnd) {
            GVariant* r = call(bus, "Post",
                               g_variant_new("(tutx)", box->hwnd, 0x0111u, static_cast<guint64>(press),
                                             static_cast<gint64>(c->hwnd)),
                               "(b)");
            if (!r)
                return 1;
            gboolean posted = FALSE;
            g_variant_get(r, "(b)", &posted);
            g_variant_unref(r);
            if (!posted)
                std::cerr << "vntui: the press was not posted\n";
            return posted ? 0 : 1;
        }
    std::cerr << "vntui: the dialog has no control " << press << "\n";
    return 1;
}

int run(GDBusConnection* bus, const std::vector<std::string>& a)
{
    const std::string& verb = a[0];
    if (verb == "windows" && a.size() == 1) {
        bool ok = false;
        for (const Listed& w : windows(bus, &ok)) {
            char line[512];
            std::snprintf(line, sizeof line, "0x%llx %s \"%s\" id=%llu rect=%d,%d,%d,%d style=0x%08x exstyle=0x%08x "
                                             "parent=0x%llx",
                          static_cast<unsigned long long>(w.hwnd), w.cls.c_str(), w.text.c_str(),
                          static_cast<unsigned long long>(w.id), w.rect[0], w.rect[1], w.rect[2], w.rect[3], w.style,
                          w.exStyle, static_cast<unsigned long long>(w.parent));
            std::cout << line << "\n";
        }
        return ok ? 0 : 1;
    }
    if ((verb == "dialog" && a.size() == 1) || (verb == "dialog-press" && a.size() == 2))
        return dialog(bus, a);
    if (verb == "snapshot")
        return snapshot(bus, std::vector<std::string>(a.begin() + 1, a.end()));
    if ((verb == "key" || verb == "click" || verb == "rclick" || verb == "dclick" || verb == "move") && a.size() == 2) {
        GVariant* r = call(bus, "Input", g_variant_new("(s)", (verb + " " + a[1]).c_str()), "()");
        return r ? (g_variant_unref(r), 0) : 1;
    }
    if (verb == "drag" && a.size() == 3) {
        GVariant* r = call(bus, "Input", g_variant_new("(s)", ("drag " + a[1] + " " + a[2]).c_str()), "()");
        return r ? (g_variant_unref(r), 0) : 1;
    }
    if ((verb == "post" || verb == "send") && a.size() == 5) {
        long long hwnd = 0, msg = 0, w = 0, l = 0;
        if (!number(a[1], &hwnd) || !number(a[2], &msg) || !number(a[3], &w) || !number(a[4], &l) || msg < 0 ||
            msg > 0xFFFFFFFFLL) {
            std::cerr << "vntui: " << verb << " takes HWND MSG WPARAM LPARAM as numbers\n";
            return 2;
        }
        GVariant* args = g_variant_new("(tutx)", static_cast<guint64>(hwnd), static_cast<guint32>(msg),
                                       static_cast<guint64>(w), static_cast<gint64>(l));
        GVariant* r = call(bus, verb == "post" ? "Post" : "Send", args, verb == "post" ? "(b)" : "(x)");
        if (!r)
            return 1;
        if (verb == "post") {
            gboolean posted = FALSE;
            g_variant_get(r, "(b)", &posted);
            std::cout << (posted ? "posted" : "not posted") << "\n";
        } else {
            gint64 result = 0;
            g_variant_get(r, "(x)", &result);
            std::cout << result << "\n";
        }
        g_variant_unref(r);
        return 0;
    }
    if ((verb == "command" || verb == "command-ui") && a.size() == 2) {
        long long id = 0;
        if (!number(a[1], &id) || id < 0 || id > 0xFFFF) {
            std::cerr << "vntui: " << verb << " takes a command id below 65536\n";
            return 2;
        }
        if (verb == "command-ui") {
            GVariant* r = call(bus, "CommandUI", g_variant_new("(u)", static_cast<guint32>(id)), "(bbs)");
            if (!r)
                return 1;
            gboolean enabled = FALSE, checked = FALSE;
            const gchar* text = nullptr;
            g_variant_get(r, "(bb&s)", &enabled, &checked, &text);
            std::string escaped;
            for (const char* c = text; *c; ++c) {
                if (*c == '\t')
                    escaped += "\\t";
                else if (*c == '"' || *c == '\\')
                    escaped += std::string("\\") + *c;
                else
                    escaped += *c;
            }
            std::cout << "enabled " << (enabled ? 1 : 0) << " checked " << (checked ? 1 : 0) << " text \"" << escaped
                      << "\"\n";
            g_variant_unref(r);
            return 0;
        }
        // WM_COMMAND to the main frame: the top-level window that holds the
        // MDI client.
        bool ok = false;
        guint64 frame = 0;
        for (const Listed& w : windows(bus, &ok))
            if (w.cls == "MDICLIENT")
                frame = w.parent;
        if (!ok)
            return 1;
        if (!frame) {
            std::cerr << "vntui: the program has no main frame\n";
            return 1;
        }
        GVariant* r = call(bus, "Post", g_variant_new("(tutx)", frame, 0x0111u, static_cast<guint64>(id), gint64(0)),
                           "(b)");
        if (!r)
            return 1;
        gboolean posted = FALSE;
        g_variant_get(r, "(b)", &posted);
        g_variant_unref(r);
        if (!posted)
            std::cerr << "vntui: the command was not posted\n";
        return posted ? 0 : 1;
    }
    if (verb == "wait-idle" && a.size() <= 2) {
        long long ms = 5000;
        if (a.size() == 2 && (!number(a[1], &ms) || ms < 0 || ms > 60000)) {
            std::cerr << "vntui: wait-idle takes 0 to 60000 ms\n";
            return 2;
        }
        GVariant* r = call(bus, "WaitIdle", g_variant_new("(i)", static_cast<gint32>(ms)), "(b)");
        if (!r)
            return 1;
        gboolean idle = FALSE;
        g_variant_get(r, "(b)", &idle);
        g_variant_unref(r);
        if (!idle)
            std::cerr << "vntui: still busy\n";
        return idle ? 0 : 1;
    }
    if (verb == "report" && (a.size() == 1 || (a.size() == 3 && a[1] == "--pane"))) {
        // A report control: the active document's, or the one in a pane.
        const std::string topic = a.size() == 3 ? "report pane:" + a[2] : "report";
        GVariant* r = call(bus, "Describe", g_variant_new("(s)", topic.c_str()), "(as)");
        return printLines(r);
    }
    const bool bars = verb == "bars" && (a.size() == 1 || (a.size() == 2 && a[1] == "--controls"));
    const bool log = verb == "log" && (a.size() == 1 || (a.size() == 2 && a[1] == "--clear"));
    const bool editor = verb == "editor" && (a.size() == 1 || (a.size() == 3 && a[1] == "--open"));
    // The web views: "web" lists them, "web-eval ID SCRIPT" runs a script in one.
    const bool webList = verb == "web" && a.size() == 1;
    const bool webEval = verb == "web-eval" && a.size() == 3;
    // "tree classes|members": the object browser's lists.
    const bool browserList = verb == "tree" && a.size() == 2;
    const bool described = ((verb == "panes" || verb == "grid" || verb == "tree" || verb == "frames") && a.size() == 1) || editor || webList ||
                           webEval || browserList;
    if (log || bars || described) {
        // The log and the program's descriptions come as lines.
        const std::string topic = webEval                      ? "web-eval\n" + a[1] + "\n" + a[2]
                                  : bars && a.size() == 2      ? std::string("controls")
                                  : editor && a.size() == 3    ? "editor open " + a[2]
                                  : browserList                ? "tree " + a[1]
                                                               : verb;
        GVariant* r = log ? call(bus, "MessageLog", g_variant_new("(b)", a.size() == 2), "(as)")
                          : call(bus, "Describe", g_variant_new("(s)", topic.c_str()),
                                 "(as)");
        return printLines(r);
    }
    usage(std::cerr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        usage(std::cerr);
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--help") {
        usage(std::cout);
        return 0;
    }
    if (first == "--version") {
        std::cout << "vntui " << VANTOR_VERSION << "\n";
        return 0;
    }
    // Every verb is a word: an option here is a mistake, told before the
    // bus is asked for.
    if (first[0] == '-') {
        std::cerr << "vntui: unknown option " << first << "\n";
        usage(std::cerr);
        return 2;
    }
    GError* e = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e);
    if (!bus) {
        std::cerr << "vntui: no session bus: " << e->message << "\n";
        g_error_free(e);
        return 1;
    }
    const int status = run(bus, std::vector<std::string>(argv + 1, argv + argc));
    g_object_unref(bus);
    return status;
}

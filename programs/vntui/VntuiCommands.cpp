// The commands of vntui (see main.cpp for the command line they take).
#include "VntuiCommands.h"

#include "XTestInput.h"
#include "platform/diagnostics/RgbPng.h"

#include <gio/gio.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Used twice in each call: as the bus name the message goes to and as the interface that holds the
// method.
constexpr const char* kName = "org.vantor.Diagnostics";
constexpr const char* kPath = "/org/vantor/Diagnostics";
// Longer than the longest wait-idle accepted below (60000 ms), so a WaitIdle that runs its full
// time still answers before the bus call gives up.
constexpr int kTimeoutMs = 70000;

// Takes the stream because --help prints this to the output with status 0, while a bad command
// line prints it to the error output with status 2.
void usage(std::ostream& out) {
    out << "usage:\n  vntui windows\n  vntui snapshot [--title T | --id N] FILE\n  vntui key KEYS\n"
           "  vntui click X,Y | rclick X,Y | move X,Y | drag X,Y X,Y\n  vntui post|send HWND MSG WPARAM LPARAM\n"
           "  vntui wait-idle [MS]\n  vntui log [--clear]\n  vntui command ID | command-ui ID\n"
           "  vntui bars [--controls] | panes | web | web-eval ID SCRIPT\n  vntui report [--pane ID]\n  vntui grid\n  "
           "vntui tree [classes | members]\n  vntui frames | parts\n  vntui dclick X,Y\n  vntui editor [--open NAME]\n "
           " vntui dialog | dialog-press ID\n  vntui --xtest key KEYS | type TEXT | click X,Y | rclick X,Y | dclick "
           "X,Y\n"
           "  vntui --xtest move X,Y | drag X,Y X,Y | wheel X,Y NOTCHES\n  vntui --help | --version\n"
           "Drives a program started with --diagnostics through its channel on the session bus;\n"
           "with --xtest, sends keys and the pointer through the X server instead, as a user's devices do.\n";
}

// Base 0 lets strtoll read the prefix: "0x111" gives 273, "010" gives 8 and "-1" gives -1. The
// whole text must be a number, so "12x" is refused. `out` is written even when the result is
// false, so callers must test the result before using it.
bool number(const std::string& text, long long* out) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would read as a failure here.
    errno = 0;
    *out = std::strtoll(text.c_str(), &end, 0);
    // The empty text needs its own test: strtoll stops at its start, where *end is already the
    // terminating zero.
    return !text.empty() && !*end && !errno;
}

// One row of the ListWindows reply, with the fields in the order of its type "(tsstiiiiuut)". A
// parent of 0 marks a window without one, which snapshot() relies on for its default choice.
struct Listed {
    guint64 hwnd;
    std::string cls, text;
    guint64 id;
    int rect[4];
    guint32 style, exStyle;
    guint64 parent;
};

// The dialog the user would answer now: the last visible and enabled
// top-level dialog (a message box over a file dialog comes after it).
const Listed* openDialog(const std::vector<Listed>& all) {
    // The Win32 style bits WS_VISIBLE, WS_DISABLED and WS_CHILD; "#32770" below is the class
    // Windows gives its dialogs.
    constexpr guint32 kVisible = 0x10000000, kDisabled = 0x08000000, kChild = 0x40000000;
    const Listed* found = nullptr;
    for (const Listed& w : all)
        if (w.cls == "#32770" && (w.style & kVisible) && !(w.style & kDisabled) && !(w.style & kChild))
            found = &w;
    // Points into the caller's vector, which must outlive it and stay unchanged. Null when no
    // window passes the tests.
    return found;
}

// Puts the text in quotes on one field of an output line: a quote or backslash gets a backslash
// before it, and a tab becomes \t, so a"b is written as "a\"b".
std::string quoted(const std::string& text) {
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

// One command line's run on a connection, its output written to two
// streams.
class Command {
public:
    // Borrows the connection and both streams: Session opens and releases the connection, and this
    // object lives for one command.
    Command(GDBusConnection* bus, std::ostream& out, std::ostream& err) : bus(bus), out(out), err(err) {}

    // Returns the reply, which the caller must unref, or null once the reason is on the error
    // output; callers then just return 1. A reply whose type differs from replyType also counts as
    // an error.
    GVariant* call(const char* method, GVariant* args, const char* replyType) {
        GError* e = nullptr;
        // The floating `args` from g_variant_new is taken over by this call, so it is not released
        // here on success or on failure.
        GVariant* r = g_dbus_connection_call_sync(bus, kName, kPath, kName, method, args, G_VARIANT_TYPE(replyType),
                                                  G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &e);
        if (!r) {
            // Not null when the error came from the other side of the bus. GDBus then puts the
            // remote error's name in front of the message, and stripping it leaves the plain text
            // for the user.
            gchar* remote = g_dbus_error_get_remote_error(e);
            if (remote)
                g_dbus_error_strip_remote_error(e);
            err << "vntui: " << method << ": " << e->message << "\n";
            g_free(remote);
            g_error_free(e);
        }
        return r;
    }

    // Calls a method that answers yes or no: 0 for yes, else 1 and the
    // refusal on the error output.
    int yes(const char* method, GVariant* args, const std::string& refusal) {
        // A failed call and a "no" both end in 1, but just the "no" prints the refusal, as call()
        // has already told its own failure.
        GVariant* r = call(method, args, "(b)");
        if (!r)
            return 1;
        // "b" is stored through a pointer to gboolean, which is an int; a C++ bool would be too
        // small for it.
        gboolean answer = FALSE;
        g_variant_get(r, "(b)", &answer);
        g_variant_unref(r);
        if (!answer)
            err << "vntui: " << refusal << "\n";
        return answer ? 0 : 1;
    }

    // Posts WM_COMMAND to the window; 0 once posted, else 1 and a word
    // that the `what` was not.
    int postCommand(guint64 window, guint64 wparam, gint64 lparam, const char* what) {
        // 0x0111 is WM_COMMAND. The arguments go through varargs, so their widths must match
        // "tutx" exactly: 64, 32, 64 and signed 64 bits.
        return yes("Post", g_variant_new("(tutx)", window, 0x0111u, wparam, lparam),
                   std::string("the ") + what + " was not posted");
    }

    // Prints a reply of lines ("(as)"); 1 when there was none.
    int printLines(GVariant* r) {
        // Null comes from a call() that failed and has told why, so nothing is printed here.
        // Otherwise this method owns the reply and releases it.
        if (!r)
            return 1;
        GVariantIter* it = nullptr;
        g_variant_get(r, "(as)", &it);
        const gchar* line = nullptr;
        // "&s" lends a pointer into the reply instead of a copy: the line is not freed, and the
        // reply must live until the loop ends.
        while (g_variant_iter_next(it, "&s", &line))
            out << line << "\n";
        g_variant_iter_free(it);
        g_variant_unref(r);
        return 0;
    }

    // Fetches a fresh list on each call. `ok` tells a failed call from a program with no windows,
    // since both give an empty vector.
    std::vector<Listed> windows(bool* ok) {
        std::vector<Listed> found;
        GVariant* r = call("ListWindows", nullptr, "(a(tsstiiiiuut))");
        *ok = r != nullptr;
        if (!r)
            return found;
        GVariantIter* it = nullptr;
        g_variant_get(r, "(a(tsstiiiiuut))", &it);
        Listed w;
        const gchar *cls = nullptr, *text = nullptr;
        // One Listed is filled again for each row. The two strings are borrowed from the reply, so
        // they go through plain pointers and are copied into `w` before push_back.
        while (g_variant_iter_next(it, "(t&s&stiiiiuut)", &w.hwnd, &cls, &text, &w.id, &w.rect[0], &w.rect[1],
                                   &w.rect[2], &w.rect[3], &w.style, &w.exStyle, &w.parent)) {
            w.cls = cls;
            w.text = text;
            found.push_back(w);
        }
        g_variant_iter_free(it);
        g_variant_unref(r);
        return found;
    }

    // Looks for the window by title, else by id, else takes the first one without a parent, and
    // writes its picture to FILE. When both options are given, the title decides.
    int snapshot(const std::vector<std::string>& args) {
        std::string title, file;
        long long id = -1;
        // Kept apart from `title` so that an empty title can be searched for as well.
        bool byTitle = false;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--title" && i + 1 < args.size()) {
                title = args[++i];
                byTitle = true;
            } else if (args[i] == "--id" && i + 1 < args.size()) {
                if (!number(args[++i], &id) || id < 0) {
                    err << "vntui: --id takes a control id\n";
                    return 2;
                }
            } else if (file.empty()) {
                file = args[i];
            } else {
                usage(err);
                return 2;
            }
        }
        if (file.empty()) {
            usage(err);
            return 2;
        }
        bool ok = false;
        guint64 target = 0;
        for (const Listed& w : windows(&ok)) {
            // With --id 59 this compares control ids; with neither option `id` is still -1, so the
            // first window whose parent is 0 matches.
            const bool match = byTitle ? w.text == title : id >= 0 ? w.id == static_cast<guint64>(id) : w.parent == 0;
            if (match) {
                target = w.hwnd;
                break;
            }
        }
        // Tested before `target`, so a failed call is not also reported as a missing window.
        if (!ok)
            return 1;
        if (!target) {
            err << "vntui: no such window\n";
            return 1;
        }
        GVariant* r = call("Snapshot", g_variant_new("(t)", target), "(uuay)");
        if (!r)
            return 1;
        guint32 w = 0, h = 0;
        GVariant* pixels = nullptr;
        // "@ay" hands over the byte array as a GVariant with a reference of its own, which is why
        // it is unreffed apart from the reply.
        g_variant_get(r, "(uu@ay)", &w, &h, &pixels);
        gsize size = 0;
        // Points into the data of `pixels`, so both unrefs wait until the file has been written.
        const auto* rgb = static_cast<const unsigned char*>(g_variant_get_fixed_array(pixels, &size, 1));
        std::string error;
        // Three bytes a pixel: 640 by 480 must come with 921600 bytes. The cast makes the product
        // gsize instead of 32 bits, and a wrong size stops the && before the writer reads the
        // buffer.
        const bool written = size == static_cast<gsize>(w) * h * 3 &&
                             diag::writeRgbPng(file, static_cast<int>(w), static_cast<int>(h), rgb, &error);
        g_variant_unref(pixels);
        g_variant_unref(r);
        if (!written) {
            // `error` is still empty when the size test failed, because the writer was not called
            // then.
            err << "vntui: " << (error.empty() ? "the snapshot's size is wrong" : error) << "\n";
            return 1;
        }
        return 0;
    }

    // vntui dialog: the dialog and each control in it (children of children
    // too), in the program's order; dialog-press ID: the button's click as
    // the dialog hears it (WM_COMMAND with BN_CLICKED from that control).
    int dialog(const std::vector<std::string>& a) {
        // Stays -1 for the plain "dialog" verb, which makes the code below list the controls
        // instead of pressing one.
        long long press = -1;
        // Reading a[1] relies on run(), which passes dialog-press on with exactly two words. The
        // limit is that of WPARAM's low word, where WM_COMMAND carries the id.
        if (a[0] == "dialog-press" && (!number(a[1], &press) || press < 0 || press > 0xFFFF)) {
            err << "vntui: dialog-press takes a control id below 65536\n";
            return 2;
        }
        bool ok = false;
        // Must stay a named local: `box` and `controls` hold pointers into it until the end.
        const std::vector<Listed> all = windows(&ok);
        if (!ok)
            return 1;
        const Listed* box = openDialog(all);
        if (!box) {
            err << "vntui: no dialog is open\n";
            return 1;
        }
        std::vector<const Listed*> controls;
        // Grows as controls are found, so one pass reaches nested ones as long as a parent is
        // listed before its children. With dialog 0x10, panel 0x20 in it and button 0x30 in the
        // panel, the list is {0x10, 0x20} when the button's turn comes.
        std::vector<guint64> parents{box->hwnd};
        for (const Listed& w : all)
            for (std::size_t i = 0; i < parents.size(); ++i)
                if (w.parent == parents[i] && w.hwnd != box->hwnd) {
                    controls.push_back(&w);
                    parents.push_back(w.hwnd);
                    // The window has been placed; going on would compare it with its own handle
                    // just added.
                    break;
                }
        if (press < 0) {
            char line[128];
            // Just the numbers go through the fixed buffer; the texts, which can have any length,
            // go straight to the stream.
            std::snprintf(line, sizeof line, " rect=%d,%d,%d,%d", box->rect[0], box->rect[1], box->rect[2],
                          box->rect[3]);
            out << "dialog " << quoted(box->text) << line << "\n";
            for (const Listed* c : controls) {
                std::snprintf(line, sizeof line, " rect=%d,%d,%d,%d", c->rect[0], c->rect[1], c->rect[2], c->rect[3]);
                out << "control " << c->id << " " << c->cls << " " << quoted(c->text) << line << "\n";
            }
            return 0;
        }
        // Looks at direct children of the dialog, while the listing above also shows nested
        // controls, whose ids may repeat one of the dialog's own.
        for (const Listed* c : controls)
            if (c->id == static_cast<guint64>(press) && c->parent == box->hwnd) {
                // BN_CLICKED is 0 and belongs in the high word, so WPARAM is simply the id; LPARAM
                // carries the button's window handle, as a real click does.
                return postCommand(box->hwnd, static_cast<guint64>(press), static_cast<gint64>(c->hwnd), "press");
            }
        err << "vntui: the dialog has no control " << press << "\n";
        return 1;
    }

    // Runs one command line and returns the exit status: 0 for done, 1 for a failure told on the
    // error output, 2 for a bad command line. `a` must not be empty. A known verb with the wrong
    // number of words matches no branch and ends at the usage.
    int run(const std::vector<std::string>& a) {
        const std::string& verb = a[0];
        if (verb == "windows" && a.size() == 1) {
            bool ok = false;
            for (const Listed& w : windows(&ok)) {
                char line[512];
                std::snprintf(line, sizeof line,
                              "0x%llx %s \"%s\" id=%llu rect=%d,%d,%d,%d style=0x%08x exstyle=0x%08x "
                              "parent=0x%llx",
                              static_cast<unsigned long long>(w.hwnd), w.cls.c_str(), w.text.c_str(),
                              static_cast<unsigned long long>(w.id), w.rect[0], w.rect[1], w.rect[2], w.rect[3],
                              w.style, w.exStyle, static_cast<unsigned long long>(w.parent));
                out << line << "\n";
            }
            // An empty list from a failed call prints no rows, so `ok` alone decides the status.
            return ok ? 0 : 1;
        }
        if ((verb == "dialog" && a.size() == 1) || (verb == "dialog-press" && a.size() == 2))
            return dialog(a);
        if (verb == "snapshot")
            return snapshot(std::vector<std::string>(a.begin() + 1, a.end()));
        if ((verb == "key" || verb == "click" || verb == "rclick" || verb == "dclick" || verb == "move") &&
            a.size() == 2) {
            // Verb and argument travel as one string, such as "click 10,20"; the text is passed on
            // as typed, without a check here.
            GVariant* r = call("Input", g_variant_new("(s)", (verb + " " + a[1]).c_str()), "()");
            // The reply is empty but still owned, so it is released before the 0 is returned.
            return r ? (g_variant_unref(r), 0) : 1;
        }
        if (verb == "drag" && a.size() == 3) {
            GVariant* r = call("Input", g_variant_new("(s)", ("drag " + a[1] + " " + a[2]).c_str()), "()");
            return r ? (g_variant_unref(r), 0) : 1;
        }
        if ((verb == "post" || verb == "send") && a.size() == 5) {
            long long hwnd = 0, msg = 0, w = 0, l = 0;
            // Negative handles and parameters are let through: a WPARAM of -1 becomes 64 one bits
            // in the cast below. MSG travels as 32 bits, so it has to fit them.
            if (!number(a[1], &hwnd) || !number(a[2], &msg) || !number(a[3], &w) || !number(a[4], &l) || msg < 0 ||
                msg > 0xFFFFFFFFLL) {
                err << "vntui: " << verb << " takes HWND MSG WPARAM LPARAM as numbers\n";
                return 2;
            }
            GVariant* args = g_variant_new("(tutx)", static_cast<guint64>(hwnd), static_cast<guint32>(msg),
                                           static_cast<guint64>(w), static_cast<gint64>(l));
            // The two methods answer differently: Post says whether the message was queued, Send
            // returns the message's 64-bit result.
            GVariant* r = call(verb == "post" ? "Post" : "Send", args, verb == "post" ? "(b)" : "(x)");
            if (!r)
                return 1;
            // The answer is this command's output, so "not posted" also ends with status 0;
            // postCommand() instead turns a no into status 1.
            if (verb == "post") {
                gboolean posted = FALSE;
                g_variant_get(r, "(b)", &posted);
                out << (posted ? "posted" : "not posted") << "\n";
            } else {
                gint64 result = 0;
                g_variant_get(r, "(x)", &result);
                out << result << "\n";
            }
            g_variant_unref(r);
            return 0;
        }
        if ((verb == "command" || verb == "command-ui") && a.size() == 2) {
            long long id = 0;
            if (!number(a[1], &id) || id < 0 || id > 0xFFFF) {
                err << "vntui: " << verb << " takes a command id below 65536\n";
                return 2;
            }
            if (verb == "command-ui") {
                GVariant* r = call("CommandUI", g_variant_new("(u)", static_cast<guint32>(id)), "(bbs)");
                if (!r)
                    return 1;
                gboolean enabled = FALSE, checked = FALSE;
                const gchar* text = nullptr;
                // `text` is lent by the reply, so the reply is released after the line is printed.
                g_variant_get(r, "(bb&s)", &enabled, &checked, &text);
                // Escapes by the same rules as quoted(), with the surrounding quotes written by
                // the output line below.
                std::string escaped;
                for (const char* c = text; *c; ++c) {
                    if (*c == '\t')
                        escaped += "\\t";
                    else if (*c == '"' || *c == '\\')
                        escaped += std::string("\\") + *c;
                    else
                        escaped += *c;
                }
                out << "enabled " << (enabled ? 1 : 0) << " checked " << (checked ? 1 : 0) << " text \"" << escaped
                    << "\"\n";
                g_variant_unref(r);
                return 0;
            }
            // WM_COMMAND to the main frame: the top-level window that holds the
            // MDI client.
            bool ok = false;
            // Stays 0 unless an MDICLIENT window, the class Windows gives the MDI client, is
            // listed; its parent is the frame.
            guint64 frame = 0;
            for (const Listed& w : windows(&ok))
                if (w.cls == "MDICLIENT")
                    frame = w.parent;
            if (!ok)
                return 1;
            if (!frame) {
                err << "vntui: the program has no main frame\n";
                return 1;
            }
            // A zero high word in WPARAM and a zero LPARAM are how WM_COMMAND marks a menu choice,
            // with no control behind it.
            return postCommand(frame, static_cast<guint64>(id), 0, "command");
        }
        if (verb == "wait-idle" && a.size() <= 2) {
            // Used when no time is given. The upper limit keeps the wait below kTimeoutMs.
            long long ms = 5000;
            if (a.size() == 2 && (!number(a[1], &ms) || ms < 0 || ms > 60000)) {
                err << "vntui: wait-idle takes 0 to 60000 ms\n";
                return 2;
            }
            return yes("WaitIdle", g_variant_new("(i)", static_cast<gint32>(ms)), "still busy");
        }
        if (verb == "report" && (a.size() == 1 || (a.size() == 3 && a[1] == "--pane"))) {
            // A report control: the active document's, or the one in a pane.
            const std::string topic = a.size() == 3 ? "report pane:" + a[2] : "report";
            GVariant* r = call("Describe", g_variant_new("(s)", topic.c_str()), "(as)");
            return printLines(r);
        }
        // These flags also fix the number of words, so the topic below can read a[1] and a[2]
        // without testing again.
        const bool bars = verb == "bars" && (a.size() == 1 || (a.size() == 2 && a[1] == "--controls"));
        const bool log = verb == "log" && (a.size() == 1 || (a.size() == 2 && a[1] == "--clear"));
        const bool editor = verb == "editor" && (a.size() == 1 || (a.size() == 3 && a[1] == "--open"));
        // The web views: "web" lists them, "web-eval ID SCRIPT" runs a script in one.
        const bool webList = verb == "web" && a.size() == 1;
        const bool webEval = verb == "web-eval" && a.size() == 3;
        // "tree classes|members": the object browser's lists.
        const bool browserList = verb == "tree" && a.size() == 2;
        const bool described =
            ((verb == "panes" || verb == "grid" || verb == "tree" || verb == "frames" || verb == "parts") &&
             a.size() == 1) ||
            editor || webList || webEval || browserList;
        if (log || bars || described) {
            // The log and the program's descriptions come as lines.
            const std::string topic = webEval                   ? "web-eval\n" + a[1] + "\n" + a[2]
                                      : bars && a.size() == 2   ? std::string("controls")
                                      : editor && a.size() == 3 ? "editor open " + a[2]
                                      : browserList             ? "tree " + a[1]
                                                                : verb;
            // For the log, two words can just mean --clear, so the count itself is the flag sent.
            GVariant* r = log ? call("MessageLog", g_variant_new("(b)", a.size() == 2), "(as)")
                              : call("Describe", g_variant_new("(s)", topic.c_str()), "(as)");
            return printLines(r);
        }
        // Reached by an unknown verb and by a known one with words that do not fit.
        usage(err);
        return 2;
    }

private:
    // Not owned; see the constructor.
    GDBusConnection* bus;
    std::ostream& out;
    std::ostream& err;
};

// A connection of its own to the session bus (not the process's shared
// one, which would end the process when the bus goes away); null with the
// reason in `err` when there is none.
GDBusConnection* connectSession(std::ostream& err) {
    GError* e = nullptr;
    // Sets `e` when it fails. The connection is then not tried, so `e` is still empty whenever it
    // is handed to the second call, as GLib requires.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &e);
    GDBusConnection* bus = nullptr;
    if (address)
        bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &e);
    g_free(address);
    // Covers both failures, no address and no connection; in either case `e` holds the reason.
    if (!bus) {
        err << "vntui: no session bus: " << e->message << "\n";
        g_error_free(e);
    }
    return bus;
}

// "X,Y" as two numbers; false for anything else.
bool point(const std::string& text, int* x, int* y) {
    // Splits at the first comma, so "1,2,3" fails because "2,3" is not a number. Both values must
    // fit 16 signed bits, and `x` and `y` are written just on success.
    const std::size_t comma = text.find(',');
    long long a = 0, b = 0;
    if (comma == std::string::npos || !number(text.substr(0, comma), &a) || !number(text.substr(comma + 1), &b) ||
        a < -32768 || a > 32767 || b < -32768 || b > 32767)
        return false;
    *x = static_cast<int>(a);
    *y = static_cast<int>(b);
    return true;
}

// vntui --xtest VERB ...: the input sent through the X server's test
// extension, to whatever window the pointer is over or has the keyboard
// focus, as a user's devices send it; done once the server handled it.
int throughServer(vntui::XTestInput& input, const std::vector<std::string>& a, std::ostream& err) {
    // Comes before the command line is looked at, so without a usable display even a bad verb
    // gives status 1 and the reason.
    if (!input.ready()) {
        err << "vntui: " << input.problem() << "\n";
        return 1;
    }
    const std::string verb = a.empty() ? std::string() : a[0];
    int x = 0, y = 0, toX = 0, toY = 0;
    // Positive turns the wheel by button 4, negative by button 5; 0 just moves the pointer there.
    long long notches = 0;
    // Each branch tests the words and parses the points in its condition, so a malformed point
    // drops to the usage; `sent` then tells whether the input itself went through.
    bool sent = false;
    if (verb == "key" && a.size() == 2)
        sent = input.keys(a[1]);
    else if (verb == "type" && a.size() == 2)
        sent = input.type(a[1]);
    else if ((verb == "click" || verb == "rclick") && a.size() == 2 && point(a[1], &x, &y))
        sent = input.click(x, y, verb == "click" ? 1 : 3);
    else if (verb == "dclick" && a.size() == 2 && point(a[1], &x, &y))
        sent = input.doubleClick(x, y);
    else if (verb == "move" && a.size() == 2 && point(a[1], &x, &y))
        sent = input.moveTo(x, y);
    else if (verb == "drag" && a.size() == 3 && point(a[1], &x, &y) && point(a[2], &toX, &toY))
        sent = input.drag(x, y, toX, toY);
    else if (verb == "wheel" && a.size() == 3 && point(a[1], &x, &y) && number(a[2], &notches) && notches >= -100 &&
             notches <= 100)
        sent = input.wheel(x, y, static_cast<int>(notches));
    else {
        usage(err);
        return 2;
    }
    if (!sent) {
        // The display is there: what failed is a key's name or the text.
        err << "vntui: cannot type '" << a[1] << "'\n";
        return 2;
    }
    return 0;
}

}  // namespace

namespace vntui {

// Defined here and not in the header, where XTestInput is merely declared: unique_ptr needs the
// whole type to delete it.
Session::Session() = default;

// Takes no lock, so no run() may still be going on another thread. `input` is destroyed after this
// body, which gives its spare keys back.
Session::~Session() {
    if (bus) {
        auto* connection = static_cast<GDBusConnection*>(bus);
        // The connection belongs to this session alone, so it can be closed outright; a failure to
        // close is ignored.
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
}

// Collects both streams in local strings, so the texts of commands from several threads do not
// mix. Help, version and a bad option are answered without the lock or the bus.
Outcome Session::run(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    Outcome outcome;
    if (arguments.empty()) {
        usage(err);
        outcome.status = 2;
    } else if (arguments[0] == "--help") {
        usage(out);
    } else if (arguments[0] == "--version") {
        out << "vntui " << VANTOR_VERSION << "\n";
    } else if (arguments[0] == "--xtest") {
        // Held for the whole command, so the keys of two callers cannot interleave. Bus commands
        // take the same lock, so a long wait-idle holds up --xtest input too.
        std::lock_guard<std::mutex> lock(mutex);
        if (!input)
            input = std::make_unique<XTestInput>();
        outcome.status = throughServer(*input, std::vector<std::string>(arguments.begin() + 1, arguments.end()), err);
    } else if (arguments[0][0] == '-') {
        // Every verb is a word: an option here is a mistake, told before
        // the bus is asked for.
        err << "vntui: unknown option " << arguments[0] << "\n";
        usage(err);
        outcome.status = 2;
    } else {
        std::lock_guard<std::mutex> lock(mutex);
        auto* connection = static_cast<GDBusConnection*>(bus);
        // The bus may have gone since the last command. The dead connection is released and the
        // pointer cleared, which makes the next step open a new one.
        if (connection && g_dbus_connection_is_closed(connection)) {
            g_object_unref(connection);
            connection = nullptr;
        }
        if (!connection)
            connection = connectSession(err);
        // Stored even when null: the old pointer may just have been released, and a null makes the
        // next command try to connect again.
        bus = connection;
        // Without a connection the status is 1, and connectSession() has already put the reason in
        // `err`.
        outcome.status = connection ? Command(connection, out, err).run(arguments) : 1;
    }
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

}  // namespace vntui

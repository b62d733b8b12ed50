// Benchmark of the automation server on the session bus (run it under
// dbus-run-session): round trips of ExecScript("return 1") from one client
// beside a bare GDBus echo call on the same bus, and the resident memory
// over many cycles of CreateGame(0), ExecScript, Close and Release.
//
// Output:
//   automationbench case=<execscript|bare_echo> calls=N median_us=... p99_us=...
//   automationbench ratio=execscript/bare_echo median=... p99=...
//   automationbench case=game_cycles cycles=N rss_after_100_kb=... rss_after_last_kb=...
// Usage: automationbench [--calls=N] [--cycles=N]
#include "BenchHost.h"
#include "editing/registerEditing.h"
#include "platform/com/AutomationBus.h"
#include "platform/win/HelpAndVersion.h"
#include "script/ScriptRegistration.h"
#include "web/AutomationObjects.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kEchoXml[] = "<node><interface name='org.vantor.Bench'><method name='Echo'><arg direction='in' type='s'/>"
                        "<arg direction='out' type='s'/></method></interface></node>";

// Answers at once with the string it was given, so an Echo round trip costs little beyond the
// transport and serves as the baseline for ExecScript.
void onEcho(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@s)", g_variant_get_child_value(parameters, 0)));
}

const GDBusInterfaceVTable kEcho = {onEcho, nullptr, nullptr, {nullptr}};

// Scans the kernel's status text for the VmRSS line; strtol skips the padding after the
// six-character label and stops before the unit. Server and client share this process, so the
// figure covers both. Returns -1 when the line is absent.
long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Blocks until the reply arrives, for up to 60 seconds. A failed call ends the whole program with
// status 1, so callers never test for null. They own the returned reply and must unref it; args
// may be a floating variant, which the call consumes, or null for a method without parameters.
GVariant* call(GDBusConnection* c, const std::string& to, const std::string& path, const char* interface,
               const char* method, GVariant* args) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(c, to.c_str(), path.c_str(), interface, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 60000, nullptr, &error);
    if (!reply) {
        std::fprintf(stderr, "automationbench: %s.%s failed: %s\n", interface, method, error->message);
        std::exit(1);
    }
    return reply;
}

// Takes over the reply and releases it. The "&o" format only borrows the text from inside the
// variant, so it has to be copied before the unref.
std::string path(GVariant* reply) {
    const gchar* text = nullptr;
    g_variant_get(reply, "(&o)", &text);
    std::string out = text;
    g_variant_unref(reply);
    return out;
}

struct Timings {
    double median, p99;
};

// Sorts its own copy, leaving the caller's samples in call order. With 10000 samples the median is
// index 5000 and p99 index 9900. The list must not be empty, which the minimum of one call
// ensures.
Timings summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

}  // namespace

namespace {

const char kUsage[] = "usage: automationbench [--calls=N] [--cycles=N]\n"
                      "       automationbench --help | --version\n"
                      "Times ExecScript round trips beside a bare bus call, and resident memory over\n"
                      "game cycles, on the session bus (run it under dbus-run-session).\n";

}  // namespace

int main(int argc, char** argv) {
    // Zero or more is an exit status for a request already answered; a negative value means carry
    // on.
    const int answered = win::answerHelpOrVersion(argc, argv, "automationbench", kUsage, VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    int calls = 10000, cycles = 2000;
    // Values that are too small or not numeric are raised, not refused: "--calls=abc" parses as 0
    // and becomes 1. The floor of 101 cycles guarantees that the sample after cycle 100 is taken
    // and that at least one cycle follows it.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--calls=", 8) == 0)
            calls = std::max(1, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--cycles=", 9) == 0)
            cycles = std::max(101, std::atoi(argv[i] + 9));
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    std::printf("%s\n", bench::hostLine().c_str());
    // The final 0 keeps a value the user has already set. This runs before the server thread
    // starts, because changing the environment while another thread reads it is a race.
    setenv("ALSOFT_DRIVERS", "null", 0);
    VNT::registerScript();
    VNT::registerEditing();

    // The server: its own thread and main context, as the program's UI
    // thread answers calls.
    std::atomic<bool> ready{false}, stop{false};
    // Published so that the main thread can wake the server's loop at shutdown.
    std::atomic<GMainContext*> serverContext{nullptr};
    // A plain string shared by two threads: it is written before ready is set and read only after
    // ready is seen, and that order is what makes the access sound.
    std::string server;
    std::thread serving([&] {
        GMainContext* context = g_main_context_new();
        serverContext = context;
        // GDBus delivers calls to the main context that is the thread default when an object is
        // registered, so this must precede the registration of the echo object below.
        g_main_context_push_thread_default(context);
        std::string error;
        auto bus = win::AutomationBus::start(VNT::automationClassObjects(), nullptr, &error);
        if (!bus) {
            std::fprintf(stderr, "automationbench: no session bus: %s\n", error.c_str());
            std::exit(1);
        }
        // The client sends Echo to bus->uniqueName(), so the echo object has to sit on the
        // connection that owns that name.
        GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kEchoXml, nullptr);
        const guint echo = g_dbus_connection_register_object(shared, "/org/vantor/Bench", node->interfaces[0], &kEcho,
                                                             nullptr, nullptr, nullptr);
        server = bus->uniqueName();
        // Set last, once the name is stored and the echo object registered, so the client's first
        // call finds both.
        ready = true;
        // TRUE makes each iteration sleep until there is work, so setting stop is not enough to
        // end the loop; it also needs a wakeup.
        while (!stop)
            g_main_context_iteration(context, TRUE);
        g_dbus_connection_unregister_object(shared, echo);
        g_dbus_node_info_unref(node);
        g_object_unref(shared);
        bus.reset();
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    });
    while (!ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A private connection, since g_bus_get_sync would return the one this process already shares
    // with the server side. The message bus flag makes it register with the bus and get its own
    // unique name.
    GDBusConnection* client =
        g_dbus_connection_new_for_address_sync(address,
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
    g_free(address);

    // Each reply carries the object path that the next call is sent to: factory to app, then app
    // to game.
    const std::string app = path(call(client, server, "/org/vantor/Automation/class/App",
                                      "org.vantor.Automation.ClassFactory", "CreateInstance", nullptr));
    const std::string game = path(call(client, server, app, "org.vantor.IApp", "CreateGame", g_variant_new("(i)", 0)));
    using Clock = std::chrono::steady_clock;
    std::vector<double> exec, bare;
    // The two calls alternate within one loop, so a drift in machine load affects both series
    // alike. t1 closes the first interval and opens the second; building the arguments and freeing
    // the reply count in both.
    for (int i = 0; i < calls; ++i) {
        auto t0 = Clock::now();
        // The empty array needs its type spelled out, as the parser cannot infer an element type
        // from [].
        g_variant_unref(call(client, server, game, "org.vantor.IWorkspace", "ExecScript",
                             g_variant_new_parsed("('return 1', @a(qv) [])")));
        auto t1 = Clock::now();
        g_variant_unref(
            call(client, server, "/org/vantor/Bench", "org.vantor.Bench", "Echo", g_variant_new("(s)", "1")));
        auto t2 = Clock::now();
        exec.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        bare.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const Timings e = summarise(exec), b = summarise(bare);
    std::printf("automationbench case=execscript calls=%d median_us=%.1f p99_us=%.1f\n", calls, e.median, e.p99);
    std::printf("automationbench case=bare_echo calls=%d median_us=%.1f p99_us=%.1f\n", calls, b.median, b.p99);
    // A quotient of the two summaries, not a summary of per-call quotients: medians of 300 and 100
    // us print 3.00.
    std::printf("automationbench ratio=execscript/bare_echo median=%.2f p99=%.2f\n", e.median / b.median,
                e.p99 / b.p99);
    std::fflush(stdout);

    // The first 100 cycles serve as warm-up, so growth is judged from the second figure minus this
    // one; with 2000 cycles that spans 1900. The game used for the timings is still open and
    // counts in both.
    long after100 = 0;
    for (int i = 0; i < cycles; ++i) {
        const std::string made =
            path(call(client, server, app, "org.vantor.IApp", "CreateGame", g_variant_new("(i)", 0)));
        g_variant_unref(call(client, server, made, "org.vantor.IWorkspace", "ExecScript",
                             g_variant_new_parsed("('return 1', @a(qv) [])")));
        g_variant_unref(call(client, server, made, "org.vantor.IWorkspace", "Close", nullptr));
        g_variant_unref(call(client, server, made, "org.vantor.Automation.Dispatch", "Release", nullptr));
        if (i == 99)
            after100 = residentKb();
    }
    std::printf("automationbench case=game_cycles cycles=%d rss_after_100_kb=%ld rss_after_last_kb=%ld\n", cycles,
                after100, residentKb());

    g_dbus_connection_close_sync(client, nullptr, nullptr);
    g_object_unref(client);
    // Stop is set before the wakeup; the other way round the loop could wake, see false and go
    // back to sleep.
    stop = true;
    g_main_context_wakeup(serverContext);
    // The thread uses locals of main by reference, so it must end before they do.
    serving.join();
    return 0;
}

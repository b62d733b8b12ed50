/*
 * Publishes one object on the session bus and answers the method calls made on it. onCall hands
 * each call to callMethod and chooses by the result: a deferred answer, a wait for an empty queue,
 * held keys on a timer, input through the server, or an immediate value or error. The delayed
 * paths carry the invocation in a heap object or closure until they reply. start sets up the
 * object, the name and the message observer, and the destructor takes them down.
 */
#include "platform/diagnostics/DiagnosticsChannel.h"

#include "platform/com/SievedBus.h"
#include "platform/diagnostics/DiagnosticsMethods.h"
#include "platform/diagnostics/MessageRecorder.h"
#include "platform/diagnostics/ServerInput.h"
#include "platform/window/Messaging.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"

#include <gio/gio.h>

#include <memory>

namespace diag {

namespace {

constexpr const char* kName = "org.vantor.Diagnostics";
constexpr const char* kPath = "/org/vantor/Diagnostics";
constexpr const char* kError = "org.vantor.Diagnostics.Error.Failed";

// A WaitIdle call: answered once the UI thread's queue has stayed empty
// through two idle passes of its main context, or false at the deadline.
struct IdleWait {
    GDBusMethodInvocation* invocation;
    // In microseconds on the clock of g_get_monotonic_time.
    gint64 deadline;
    int quiet = 0;
};

gboolean checkIdle(gpointer data) {
    auto* w = static_cast<IdleWait*>(data);
    win::MSG m;
    const bool busy = win::PeekMessage(&m, nullptr, 0, 0, win::PM_NOREMOVE) != 0;
    // A waiting message starts the count again: passes that find empty, busy, empty, empty count
    // 1, 0, 1, 2, and the fourth one answers.
    w->quiet = busy ? 0 : w->quiet + 1;
    // Lateness wins: a pass at or after the deadline answers false even if it is the second quiet
    // one.
    const bool late = g_get_monotonic_time() >= w->deadline;
    if (w->quiet < 2 && !late)
        return G_SOURCE_CONTINUE;
    g_dbus_method_invocation_return_value(w->invocation, g_variant_new("(b)", late ? FALSE : TRUE));
    // The source was given no destroy function, so the wait is freed here, and returning
    // G_SOURCE_REMOVE keeps the callback from running again on it.
    delete w;
    return G_SOURCE_REMOVE;
}

// A key chord played into the window core, one item after each pause.
struct HeldKeys {
    GDBusMethodInvocation* invocation;
    std::vector<win::RawInput> input;
    std::size_t next = 0;
};

// Long enough for three heartbeats of a game (1/30 s each).
constexpr unsigned kKeyPause = 100;

gboolean playHeldKey(gpointer data) {
    auto* h = static_cast<HeldKeys*>(data);
    // The end is noticed one pass after the last item, so that item gets its full pause before the
    // reply. Three items are played at about 0, 100 and 200 ms and answered at 300 ms.
    if (h->next == h->input.size()) {
        g_dbus_method_invocation_return_value(h->invocation, g_variant_new("()"));
        delete h;
        return G_SOURCE_REMOVE;
    }
    win::injectInput(h->input[h->next++]);
    return G_SOURCE_CONTINUE;
}

// A Describe answered later: replied to once, by the answer or at the
// deadline, whichever comes first.
struct LaterReply {
    GDBusMethodInvocation* invocation;
    bool replied = false;
};

gboolean laterDeadline(gpointer data) {
    auto* reply = static_cast<std::shared_ptr<LaterReply>*>(data);
    // Replying gives up the invocation, so the flag must be tested before the pointer is used. An
    // early answer does not cancel this timer, which then fires and finds replied already set.
    if (!(*reply)->replied) {
        (*reply)->replied = true;
        g_dbus_method_invocation_return_dbus_error((*reply)->invocation, kError, "no answer in time");
    }
    // Removing the source runs its destroy function, which deletes the heap-held shared_ptr.
    return G_SOURCE_REMOVE;
}

void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer) {
    MethodResult r = callMethod(method, parameters);
    if (r.later) {
        auto reply = std::make_shared<LaterReply>(LaterReply{invocation});
        GSource* s = g_timeout_source_new(kLongestDeferredAnswer);
        // The timer and the answer callback each hold a reference to the reply, so it outlives
        // whichever of them finishes first.
        g_source_set_callback(s, laterDeadline, new std::shared_ptr<LaterReply>(reply),
                              [](gpointer data) { delete static_cast<std::shared_ptr<LaterReply>*>(data); });
        // Attaching to this thread's own default context runs the timer on the loop that serves
        // this thread; a null result means that none was pushed, and the global default context is
        // used.
        g_source_attach(s, g_main_context_get_thread_default() ? g_main_context_get_thread_default()
                                                               : g_main_context_default());
        // The context holds its own reference once the source is attached.
        g_source_unref(s);
        r.later([reply](bool ok, const std::vector<std::string>& lines, const std::string& error) {
            if (reply->replied)
                return;
            reply->replied = true;
            if (ok)
                g_dbus_method_invocation_return_value(reply->invocation, describeReply(lines));
            else
                g_dbus_method_invocation_return_dbus_error(reply->invocation, kError, error.c_str());
        });
        return;
    }
    if (r.waitIdle >= 0) {
        // waitIdle is in milliseconds, so 2000 becomes 2,000,000 microseconds. Zero is a real
        // request, while a negative value means no wait; with zero the first pass, about 5 ms
        // later, is already late and answers false.
        auto* w = new IdleWait{invocation, g_get_monotonic_time() + static_cast<gint64>(r.waitIdle) * 1000};
        GSource* s = g_timeout_source_new(5);
        g_source_set_callback(s, checkIdle, w, nullptr);
        g_source_attach(s, g_main_context_get_thread_default() ? g_main_context_get_thread_default()
                                                               : g_main_context_default());
        g_source_unref(s);
        return;
    }
    if (!r.heldInput.empty()) {
        auto* h = new HeldKeys{invocation, std::move(r.heldInput)};
        GSource* s = g_timeout_source_new(kKeyPause);
        g_source_set_callback(s, playHeldKey, h, nullptr);
        g_source_attach(s, g_main_context_get_thread_default() ? g_main_context_get_thread_default()
                                                               : g_main_context_default());
        g_source_unref(s);
        // The first item is played at once instead of after a pause. The input is not empty here,
        // so this direct call cannot reach the branch that deletes h while the timer still points
        // to it.
        playHeldKey(h);
        return;
    }
    if (!r.serverInput.empty()) {
        // The invocation stays unanswered until this callback runs; an empty error string means
        // success.
        playThroughServer(r.serverInput, [invocation](const std::string& error) {
            if (error.empty())
                g_dbus_method_invocation_return_value(invocation, g_variant_new("()"));
            else
                g_dbus_method_invocation_return_dbus_error(invocation, kError, error.c_str());
        });
        return;
    }
    // A null value marks a failed call, whose text is in r.error.
    if (r.value)
        g_dbus_method_invocation_return_value(invocation, r.value);
    else
        g_dbus_method_invocation_return_dbus_error(invocation, kError, r.error.c_str());
}

// Only method calls have a handler; the property getter and setter are null.
const GDBusInterfaceVTable kVTable = {onCall, nullptr, nullptr, {nullptr}};

}  // namespace

// Holds what must be released at the end: references to the bus and the parsed interface, and the
// ids of the object and the name, where zero means not registered.
struct DiagnosticsChannel::State {
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* node = nullptr;
    guint object = 0;
    guint name = 0;
};

std::unique_ptr<DiagnosticsChannel> DiagnosticsChannel::start(std::string* error) {
    GError* e = nullptr;
    auto state = std::make_unique<State>();
    state->bus = win::SievedSessionBus(&e);
    if (state->bus)
        state->node = g_dbus_node_info_new_for_xml(kIntrospection, &e);
    if (state->node)
        state->object = g_dbus_connection_register_object(state->bus, kPath, state->node->interfaces[0], &kVTable,
                                                          nullptr, nullptr, &e);
    // Each step runs only if the one before it succeeded, so a nonzero object id proves that the
    // bus and node exist too. On failure, whatever was obtained is released here, since no channel
    // exists to do it.
    if (!state->object) {
        if (error)
            *error = e ? e->message : "no session bus";
        if (e)
            g_error_free(e);
        if (state->node)
            g_dbus_node_info_unref(state->node);
        if (state->bus)
            g_object_unref(state->bus);
        return nullptr;
    }
    // The name is requested after the object is registered, so a client that sees the name appear
    // finds the object behind it.
    state->name = g_bus_own_name_on_connection(state->bus, kName, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                               nullptr, nullptr);
    win::setMessageObserver(&recorder());
    std::unique_ptr<DiagnosticsChannel> channel(new DiagnosticsChannel);
    channel->state_ = std::move(state);
    return channel;
}

DiagnosticsChannel::~DiagnosticsChannel() {
    if (!state_)
        return;
    win::setMessageObserver(nullptr);
    g_bus_unown_name(state_->name);
    g_dbus_connection_unregister_object(state_->bus, state_->object);
    // A round trip to the bus: its answer comes once every message sent
    // before it (the answers to the last calls, the release of the name) has
    // reached the bus. A flush would do the same through a task on GLib's
    // thread pool, whose worker thread then lingers and winds down on its own
    // while the process may be ending; the call runs no thread of its own.
    if (GVariant* id = g_dbus_connection_call_sync(state_->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"),
                                                   G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr))
        g_variant_unref(id);
    // The connection is released last, because the steps above, including the round trip, still
    // use it.
    g_dbus_node_info_unref(state_->node);
    g_object_unref(state_->bus);
}

}  // namespace diag

/*
 * Connects the program to the accessibility bus in a chain of asynchronous steps: session bus,
 * address of the accessibility bus, connection, registration of the object subtree, and finally
 * the call that embeds the application in the registry. Each callback starts the next step, and a
 * step that fails ends the chain. From then on incoming calls are matched to nodes by their path
 * and go to one shared table of handlers, while window events are queued and sent out as signals
 * from an idle callback. The connections, the queue and the bus identity are shared without locks,
 * so all of this has to run on the thread of the loop.
 */
#include "platform/access/AtspiBridge.h"

#include "platform/access/AtspiInterfaces.h"
#include "platform/access/Oleacc.h"
#include "platform/access/WindowClasses.h"
#include "platform/com/SievedBus.h"
#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/gtk/GtkIsland.h"
#include "platform/window/Messaging.h"
#include "platform/window/Modules.h"

#include <cstring>
#include <deque>

namespace a11y {

namespace {

constexpr const char* kRegistryName = "org.a11y.atspi.Registry";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kObjectEvents = "org.a11y.atspi.Event.Object";
// An address longer than this is not one.
constexpr gsize kLongestAddress = 4096;
// How long the session bus may take to say whether an accessibility bus runs.
constexpr int kAddressTimeout = 5000;

// `bus` stays null until the subtree is registered, and emit() takes it as the sign that signals
// may go out. `session` being set keeps a second start from asking again.
struct Bridge {
    GDBusConnection* session = nullptr;
    GDBusConnection* bus = nullptr;
    guint subtree = 0;
};

// Created on first use and never deleted, so callbacks that run late in the process still find it.
Bridge& bridge() {
    static Bridge* b = new Bridge;
    return *b;
}

// Lists only the root; deeper nodes are reached through the dispatch flag given at registration.
// The second slot stays null to end the array, and GDBus frees the array and its strings.
gchar** enumerateNodes(GDBusConnection*, const gchar*, const gchar*, gpointer) {
    gchar** names = g_new0(gchar*, 2);
    names[0] = g_strdup("root");
    return names;
}

GDBusInterfaceInfo** introspectNode(GDBusConnection*, const gchar*, const gchar* path, const gchar* node, gpointer) {
    // A null `node` stands for the prefix path itself, which is no node of the tree.
    if (!node)
        return nullptr;
    const AccessibleNode found = nodeOfBusPath(path);
    return found.kind() == AccessibleNode::Kind::None ? nullptr : interfacesOf(found);
}

// One table serves every path. No user data is passed because the handlers find the node again
// from the path.
const GDBusInterfaceVTable* dispatchNode(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                         gpointer* userData, gpointer) {
    *userData = nullptr;
    return &kNodeVTable;
}

const GDBusSubtreeVTable kSubtree = {enumerateNodes, introspectNode, dispatchNode, {nullptr}};

void emit(const AccessibleNode& node, const char* interfaceName, const char* member, const char* detail, gint32 detail1,
          GVariant* data) {
    Bridge& b = bridge();
    if (!b.bus || node.kind() == AccessibleNode::Kind::None)
        return;
    // The body holds the detail, two numbers (the second is sent as 0), a value and an empty
    // property map. A variant cannot be empty, so an event without data carries the integer 0.
    GVariant* body = g_variant_new("(siiv@a{sv})", detail, detail1, 0, data ? data : g_variant_new_int32(0),
                                   g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
    g_dbus_connection_emit_signal(b.bus, nullptr, busPathOf(node.path()).c_str(), interfaceName, member, body, nullptr);
}

// The node an event names: the window's, or one of the simple children or
// controls its object answers or the list box's items (child id n is its
// child n - 1), or the tree view's item of that number.
AccessibleNode nodeOfEvent(win::HWND hwnd, win::LONG childId) {
    AccessibleNode node = AccessibleNode::ofWindow(hwnd);
    if (childId <= 0 || node.kind() == AccessibleNode::Kind::None)
        return node;
    // A tree view's child ids are its own numbering, not positions among children, so the tree
    // itself has to translate them. An id it no longer knows gives Kind::None, and emit() then
    // sends nothing.
    if (node.kind() == AccessibleNode::Kind::Window && answerOfWindow(hwnd).kind == WindowKind::Tree) {
        const win::LRESULT item =
            win::SendMessage(hwnd, win::TVM_MAPACCIDTOHTREEITEM, static_cast<win::WPARAM>(childId), 0);
        return item ? AccessibleNode::ofTreeItem(hwnd, reinterpret_cast<void*>(item)) : AccessibleNode();
    }
    const std::vector<AccessibleNode> all = node.children();
    // With five children, id 3 gives all[2], while id 6 is past the end and falls back to the
    // window's own node.
    return childId <= static_cast<win::LONG>(all.size()) ? all[static_cast<std::size_t>(childId - 1)] : node;
}

void sendEvent(win::DWORD event, win::HWND hwnd, win::LONG childId) {
    const AccessibleNode node = nodeOfEvent(hwnd, childId);
    switch (event) {
    case win::EVENT_OBJECT_FOCUS:
        emit(node, kObjectEvents, "StateChanged", "focused", 1, nullptr);
        emit(node, "org.a11y.atspi.Event.Focus", "Focus", "", 0, nullptr);
        break;
    case win::EVENT_OBJECT_SELECTION:
        // The parent announces that its selection changed, then the item announces its own state;
        // both come from the one event.
        emit(AccessibleNode::fromPath(node.parentPath()), kObjectEvents, "SelectionChanged", "", 0, nullptr);
        emit(node, kObjectEvents, "StateChanged", "selected", 1, nullptr);
        break;
    case win::EVENT_OBJECT_NAMECHANGE:
        emit(node, kObjectEvents, "PropertyChange", "accessible-name", 0, g_variant_new_string(node.name().c_str()));
        break;
    case win::EVENT_OBJECT_STATECHANGE: {
        // The event does not say which state changed, so all four are sent with their present
        // values. A node with just Enabled and Checked sends enabled 1, checked 1, pressed 0 and
        // expanded 0.
        const StateSet states = node.states();
        for (const auto& s : {std::make_pair("enabled", State::Enabled), std::make_pair("checked", State::Checked),
                              std::make_pair("pressed", State::Pressed), std::make_pair("expanded", State::Expanded)})
            emit(node, kObjectEvents, "StateChanged", s.first, states.has(s.second) ? 1 : 0, nullptr);
        break;
    }
    case win::EVENT_SYSTEM_MENUPOPUPSTART:
    case win::EVENT_SYSTEM_MENUPOPUPEND:
        emit(node, kObjectEvents, "StateChanged", "showing", event == win::EVENT_SYSTEM_MENUPOPUPSTART ? 1 : 0,
             nullptr);
        break;
    default: break;
    }
}

// Events wait for the loop: they are raised in the middle of a change (a
// window taking the focus while another is being destroyed), when asking
// the objects about themselves is not safe yet. A window gone by then has
// no node, and its event goes with it. At most kMostWaitingEvents wait; the
// oldest go first.
struct WaitingEvent {
    win::DWORD event;
    win::HWND hwnd;
    win::LONG childId;
};
constexpr std::size_t kMostWaitingEvents = 256;

std::deque<WaitingEvent>& waitingEvents() {
    static std::deque<WaitingEvent>* all = new std::deque<WaitingEvent>;
    return *all;
}

gboolean sendWaitingEvents(gpointer) {
    std::deque<WaitingEvent> now;
    // Emptying the shared queue first lets events raised during the sending start a new queue with
    // its own idle callback, and keeps them from changing the list being walked.
    now.swap(waitingEvents());
    for (const WaitingEvent& e : now)
        sendEvent(e.event, e.hwnd, e.childId);
    return G_SOURCE_REMOVE;
}

void onWinEvent(win::DWORD event, win::HWND hwnd, win::LONG, win::LONG childId) {
    std::deque<WaitingEvent>& all = waitingEvents();
    // Only the first event of a batch schedules the callback. This is tested before the oldest
    // event is dropped and the new one added, so a queue that is not empty always has a callback
    // pending.
    if (all.empty())
        g_idle_add(sendWaitingEvents, nullptr);
    // At 256 waiting events one leaves for each that arrives, so the queue stays at 256.
    if (all.size() >= kMostWaitingEvents)
        all.pop_front();
    all.push_back(WaitingEvent{event, hwnd, childId});
}

void onEmbedded(GObject* source, GAsyncResult* result, gpointer) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (!reply)
        return;
    const gchar* name = nullptr;
    const gchar* path = nullptr;
    // The "&" forms borrow the strings from the reply, so they are copied into the identity before
    // the reply is released. If the call failed, desktopName stays empty and the root's Parent
    // property answers the null reference.
    g_variant_get(reply, "((&s&o))", &name, &path);
    BusIdentity& id = busIdentity();
    id.desktopName = name;
    id.desktopPath = path;
    g_variant_unref(reply);
}

void onConnected(GDBusConnection* bus) {
    if (!bus)
        return;
    Bridge& b = bridge();
    // The flag lets calls through to nodes that enumerateNodes() does not list, which is every
    // node but the root.
    b.subtree = g_dbus_connection_register_subtree(bus, kAccessiblePrefix, &kSubtree,
                                                   G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES, nullptr,
                                                   nullptr, nullptr);
    // Zero means the registration failed. The connection is given back, and neither the event sink
    // nor the accessibility library is installed.
    if (!b.subtree) {
        g_object_unref(bus);
        return;
    }
    b.bus = bus;
    // Set before the Embed call and before any event is heard, because object references carry
    // this name.
    busIdentity().uniqueName = g_dbus_connection_get_unique_name(bus);
    installOleacc();
    win::setWinEventSink(&onWinEvent);
    // Embed comes after the subtree is registered, so the registry can ask about the root as soon
    // as it learns of it.
    g_dbus_connection_call(bus, kRegistryName, kRootPath, "org.a11y.atspi.Socket", "Embed",
                           g_variant_new("((so))", busIdentity().uniqueName.c_str(), kRootPath),
                           G_VARIANT_TYPE("((so))"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, onEmbedded, nullptr);
}

void onAddress(GObject* source, GAsyncResult* result, gpointer) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (!reply)
        return;  // no accessibility bus: nothing more
    const gchar* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    // An empty address, one of 4096 bytes or more, or one that is not in D-Bus address form ends
    // the chain here. `address` borrows from `reply`, so the reply is released last.
    if (*address && std::strlen(address) < kLongestAddress && g_dbus_is_address(address)) {
        win::useAccessibilityBus(address);
        win::OpenSievedBusAsync(address, onConnected);
    }
    g_variant_unref(reply);
}

void onSession(GDBusConnection* session) {
    if (!session)
        return;
    // Kept for the process, as the connection itself is.
    bridge().session = session;
    // With NO_AUTO_START the question does not launch the service. A missing service or five
    // seconds of silence arrives in onAddress() as a null reply.
    g_dbus_connection_call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                           G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kAddressTimeout, nullptr, onAddress,
                           nullptr);
}

}  // namespace

// A later call sets the name again, but asks for the session bus only while none has been kept.
// GTK's bridge is shut out first, whatever the bus answers.
void startAtspiBridge(const std::string& name) {
    AccessibleNode::setApplicationName(name);
    win::keepGtkAccessibilityOut();
    if (!bridge().session)
        win::SievedSessionBusAsync(onSession);
}

}  // namespace a11y

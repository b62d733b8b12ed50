// Stopping the channel on the session bus is over when it returns: its name
// is free on the bus, and it has started no thread that would still be
// winding down afterwards (a program stops it just before it ends). A
// message the bus carries but GLib cannot decode (built by GLib, or written
// by hand past what GLib builds) leaves the channel up.
#include "platform/diagnostics/DiagnosticsChannel.h"

#include "support/RawBusClient.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <dirent.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// The process's threads: id to name.
std::map<std::string, std::string> threads() {
    std::map<std::string, std::string> found;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            const std::string id = entry->d_name;
            if (id == "." || id == "..")
                continue;
            std::ifstream comm("/proc/self/task/" + id + "/comm");
            std::string name;
            std::getline(comm, name);
            found[id] = name;
        }
        closedir(dir);
    }
    return found;
}

// Whether the bus knows an owner of the channel's name.
bool nameOwned(GDBusConnection* bus) {
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "NameHasOwner", g_variant_new("(s)", "org.vantor.Diagnostics"),
                                    G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

TEST(DiagnosticsChannel, StopsAtOnceAndLeavesNoThreadBehind) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus, nullptr) << "these tests run with a session bus";
    for (int round = 0; round < 2; ++round) {
        std::string error;
        auto channel = diag::DiagnosticsChannel::start(&error);
        ASSERT_TRUE(channel) << error;
        // The name is taken once the bus's answer has been dispatched.
        const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
        while (!nameOwned(bus) && g_get_monotonic_time() < deadline)
            g_main_context_iteration(nullptr, FALSE);
        ASSERT_TRUE(nameOwned(bus));
        const auto before = threads();
        channel.reset();
        EXPECT_FALSE(nameOwned(bus)) << "round " << round;
        for (const auto& thread : threads())
            EXPECT_TRUE(before.count(thread.first))
                << "round " << round << ": thread " << thread.first << " (" << thread.second << ") started by the stop";
    }
    g_object_unref(bus);
}

// The channel's answer to an introspection call from a connection of its
// own, with the channel's context run meanwhile; empty when none comes.
std::string introspect(GDBusConnection* from) {
    struct Wait {
        bool done = false;
        std::string xml;
    } wait;
    g_dbus_connection_call(
        from, "org.vantor.Diagnostics", "/org/vantor/Diagnostics", "org.freedesktop.DBus.Introspectable", "Introspect",
        nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 30000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* wait = static_cast<Wait*>(data);
            if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr)) {
                const gchar* xml = nullptr;
                g_variant_get(reply, "(&s)", &xml);
                wait->xml = xml;
                g_variant_unref(reply);
            }
            wait->done = true;
        },
        &wait);
    while (!wait.done)
        g_main_context_iteration(nullptr, TRUE);
    return wait.xml;
}

GDBusConnection* newConnection() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusConnection* c =
        g_dbus_connection_new_for_address_sync(address,
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
    g_free(address);
    return c;
}

TEST(DiagnosticsChannel, AMessageItCannotDecodeLeavesItUp) {
    std::string error;
    auto channel = diag::DiagnosticsChannel::start(&error);
    ASSERT_TRUE(channel) << error;
    GDBusConnection* hostile = newConnection();
    ASSERT_NE(hostile, nullptr);
    ASSERT_NE(introspect(hostile).find("org.vantor.Diagnostics"), std::string::npos);
    // A variant of variants holding arrays 32 deep, 65 containers: the bus
    // carries it, GLib reads no message nested more than 64 deep.
    GVariant* value = g_variant_new_int32(1);
    for (int i = 0; i < 32; ++i)
        value = g_variant_new_variant(g_variant_new_array(nullptr, &value, 1));
    value = g_variant_new_variant(value);
    GDBusMessage* message = g_dbus_message_new_method_call("org.vantor.Diagnostics", "/org/vantor/Diagnostics",
                                                           "org.vantor.Diagnostics", "Windows");
    g_dbus_message_set_body(message, g_variant_new_tuple(&value, 1));
    g_dbus_message_set_flags(message, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
    ASSERT_TRUE(g_dbus_connection_send_message(hostile, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr));
    g_object_unref(message);
    // The bus answers in order: once it has answered this, it has passed
    // the message on, ahead of anything the next connection sends.
    GVariant* id = g_dbus_connection_call_sync(hostile, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"),
                                               G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
    ASSERT_NE(id, nullptr);
    g_variant_unref(id);
    g_dbus_connection_close_sync(hostile, nullptr, nullptr);
    g_object_unref(hostile);
    // An a(qv) nested 22 deep, written by hand: the bus daemon carries it,
    // GLib cannot read it, and the channel refuses it unread at once.
    using testing_support::RawBusClient;
    RawBusClient raw;
    ASSERT_TRUE(raw.connected());
    EXPECT_EQ(raw.call("org.vantor.Diagnostics", "/org/vantor/Diagnostics", "org.vantor.Diagnostics", "Windows",
                       "sa(qv)", RawBusClient::nestedArguments("t", 21), 2000),
              RawBusClient::Answer::Error);
    GDBusConnection* next = newConnection();
    EXPECT_NE(introspect(next).find("org.vantor.Diagnostics"), std::string::npos);
    g_dbus_connection_close_sync(next, nullptr, nullptr);
    g_object_unref(next);
}

}  // namespace

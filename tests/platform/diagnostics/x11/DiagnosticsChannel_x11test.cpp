// Stopping the channel on the session bus is over when it returns: its name
// is free on the bus, and it has started no thread that would still be
// winding down afterwards (a program stops it just before it ends).
#include "platform/diagnostics/DiagnosticsChannel.h"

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

}  // namespace

// The studio and the desktop's accessibility bus. On a desktop without
// one (a display and a session bus of the case's own, neither of which
// knows one) the studio asks whether one runs and never starts it, through
// start-up, a web page and its exit. On the session's bus, a message the
// program's bridge cannot decode, sent through the bus daemon, costs the
// bridge neither its connection nor its place in the registry.
#include "support/ChildProcess.h"
#include "support/LoopbackHttpServer.h"
#include "support/RawBusClient.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace accessbus {
namespace {

using testing_support::ChildProcess;
using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LoopbackHttpServer;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::waitUntil;

// The first line a child program printed, once it has printed one.
std::string firstLine(const std::string& file) {
    std::string printed;
    waitUntil([&] {
        printed = readBytes(file);
        return printed.find('\n') != std::string::npos;
    });
    return printed.substr(0, printed.find('\n'));
}

// The processes whose parent is `parent`.
std::set<long> childrenOf(long parent) {
    std::set<long> found;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        const long pid = std::strtol(entry->d_name, nullptr, 10);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // "pid (name) state ppid": the name may hold spaces and parentheses.
        const std::size_t close = line.rfind(')');
        long ppid = 0;
        if (close != std::string::npos && std::sscanf(line.c_str() + close + 1, " %*c %ld", &ppid) == 1 &&
            ppid == parent)
            found.insert(pid);
    }
    if (proc)
        closedir(proc);
    return found;
}

class StudioWithoutAnAccessibilityBus : public testing::Test {
protected:
    void SetUp() override {
        // The session bus knows how to start the accessibility bus (its
        // service file is installed), as a desktop's does.
        bus = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"},
            std::map<std::string, std::string>{}, home.path + "/bus.txt", home.path + "/bus-log.txt");
        address = firstLine(home.path + "/bus.txt");
        ASSERT_FALSE(address.empty()) << readBytes(home.path + "/bus-log.txt");
        // A display on which no accessibility bus announced itself.
        display = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten",
                                     "tcp", "-noreset"},
            std::map<std::string, std::string>{}, home.path + "/display.txt", home.path + "/display-log.txt");
        displayNumber = firstLine(home.path + "/display.txt");
        ASSERT_FALSE(displayNumber.empty()) << readBytes(home.path + "/display-log.txt");
        session = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override {
        if (session)
            g_object_unref(session);
    }

    GVariant* busCall(const char* method, GVariant* args, const char* type) {
        return g_dbus_connection_call_sync(session, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", method, args, G_VARIANT_TYPE(type),
                                           G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
    }

    // The processes of the bus's connections.
    std::set<long> connectedProcesses() {
        std::set<long> found;
        GVariant* names = busCall("ListNames", nullptr, "(as)");
        if (!names)
            return found;
        GVariantIter* list = nullptr;
        g_variant_get(names, "(as)", &list);
        const gchar* name = nullptr;
        while (g_variant_iter_next(list, "&s", &name)) {
            if (name[0] != ':')
                continue;
            if (GVariant* pid = busCall("GetConnectionUnixProcessID", g_variant_new("(s)", name), "(u)")) {
                guint32 number = 0;
                g_variant_get(pid, "(u)", &number);
                found.insert(number);
                g_variant_unref(pid);
            }
        }
        g_variant_iter_free(list);
        g_variant_unref(names);
        return found;
    }

    bool accessibilityBusOwned() {
        gboolean has = TRUE;
        if (GVariant* owned = busCall("NameHasOwner", g_variant_new("(s)", "org.a11y.Bus"), "(b)")) {
            g_variant_get(owned, "(b)", &has);
            g_variant_unref(owned);
        }
        return has;
    }

    TempFolder home;
    std::unique_ptr<ChildProcess> bus;
    std::unique_ptr<ChildProcess> display;
    std::string address;
    std::string displayNumber;
    GDBusConnection* session = nullptr;
};

// The studio with a site and no place: its start page loads in the web
// engine. The bus logs every start it is asked for; once the studio and
// every process it started have left the bus (so the bus has read all
// they sent), neither the accessibility bus nor its registry was asked to
// start, and nobody owns the bus's name.
TEST_F(StudioWithoutAnAccessibilityBus, StartAWebPageAndExitStartNone) {
    LoopbackHttpServer pages([](const HttpRequest&, int) {
        HttpResponse response;
        response.headers.push_back({"Content-Type", "text/html"});
        response.body = "<html><head><title>Start</title></head><body>Start</body></html>";
        return response;
    });
    std::map<std::string, std::string> environment = testing_support::studioProgramEnvironment(home.path);
    environment["DBUS_SESSION_BUS_ADDRESS"] = address;
    environment["DISPLAY"] = ":" + displayNumber;
    environment["AT_SPI_BUS_ADDRESS"] = "";
    environment["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1";
    ChildProcess vantor({VANTOR_PROGRAM, "-BaseUrl", pages.url("")}, environment, home.path + "/out.txt",
                        home.path + "/err.txt");
    const auto pageAsked = [&] {
        for (const HttpRequest& r : pages.requests())
            if (r.target == "/IDE/Start.aspx")
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(pageAsked, 120)) << readBytes(home.path + "/err.txt");

    // Its processes: the studio and what it started (the web engine's).
    long studio = 0;
    for (long pid : childrenOf(static_cast<long>(getpid())))
        if (readBytes("/proc/" + std::to_string(pid) + "/cmdline").rfind(VANTOR_PROGRAM, 0) == 0)
            studio = pid;
    ASSERT_NE(studio, 0);
    std::set<long> processes = childrenOf(studio);
    processes.insert(studio);

    vantor.terminate();
    EXPECT_TRUE(waitUntil([&] {
        for (long pid : connectedProcesses())
            if (processes.count(pid))
                return false;
        return true;
    }));
    const std::string log = readBytes(home.path + "/bus-log.txt");
    EXPECT_EQ(log.find("org.a11y"), std::string::npos) << log;
    EXPECT_FALSE(accessibilityBusOwned());
}

// A connection to the bus at the address; null when there is none.
GDBusConnection* connectTo(const std::string& address) {
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

// The accessible's name, or "<error>" when it does not answer.
std::string accessibleName(GDBusConnection* bus, const std::string& name, const std::string& path) {
    std::string text = "<error>";
    GVariant* reply =
        g_dbus_connection_call_sync(bus, name.c_str(), path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                                    g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"), G_VARIANT_TYPE("(v)"),
                                    G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
    if (reply) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
            text = g_variant_get_string(value, nullptr);
        g_variant_unref(value);
        g_variant_unref(reply);
    }
    return text;
}

// The applications the registry lists: (bus name, path) each.
std::vector<std::pair<std::string, std::string>> applications(GDBusConnection* bus) {
    std::vector<std::pair<std::string, std::string>> found;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible", "GetChildren",
        nullptr, G_VARIANT_TYPE("(a(so))"), G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
    if (!reply)
        return found;
    GVariantIter* list = nullptr;
    g_variant_get(reply, "(a(so))", &list);
    const gchar* name = nullptr;
    const gchar* path = nullptr;
    while (g_variant_iter_next(list, "(&s&o)", &name, &path))
        found.emplace_back(name, path);
    g_variant_iter_free(list);
    g_variant_unref(reply);
    return found;
}

// The studio on the session's accessibility bus (tools/x11-session runs
// one). A client writes its messages by hand: an a(qv) nested 22 deep (21
// levels of (q, v) around an empty array), which the bus daemon carries
// and GLib cannot decode, goes to the studio's application. It is refused
// at once, unread, and the application still answers on the bus, named as
// before, on a connection made before and on a new one.
TEST(StudioOnTheSessionsAccessibilityBus, AMessageTheBridgeCannotDecodeLeavesItOnTheBus) {
    TempFolder home;
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(session, nullptr);
    GVariant* reply =
        g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                    G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
    ASSERT_NE(reply, nullptr) << "no accessibility bus (run under tools/x11-session)";
    const gchar* found = nullptr;
    g_variant_get(reply, "(&s)", &found);
    const std::string address = found;
    g_variant_unref(reply);
    g_object_unref(session);

    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    ChildProcess vantor({VANTOR_PROGRAM, place}, testing_support::studioProgramEnvironment(home.path),
                        home.path + "/out.txt", home.path + "/err.txt");
    GDBusConnection* bus = connectTo(address);
    ASSERT_NE(bus, nullptr);
    std::pair<std::string, std::string> studio;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& application : applications(bus))
            if (accessibleName(bus, application.first, application.second) == "Vantor")
                studio = application;
        return !studio.first.empty();
    })) << readBytes(home.path + "/err.txt");

    testing_support::RawBusClient raw(address.c_str());
    ASSERT_TRUE(raw.connected());
    using Answer = testing_support::RawBusClient::Answer;
    EXPECT_EQ(raw.call(studio.first, studio.second, "org.a11y.atspi.Accessible", "GetChildAtIndex", "sa(qv)",
                       testing_support::RawBusClient::nestedArguments("t", 21), 2000),
              Answer::Error);
    EXPECT_EQ(accessibleName(bus, studio.first, studio.second), "Vantor");
    GDBusConnection* next = connectTo(address);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(accessibleName(next, studio.first, studio.second), "Vantor");
    g_dbus_connection_close_sync(next, nullptr, nullptr);
    g_object_unref(next);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    vantor.terminate();
}

}  // namespace
}  // namespace accessbus

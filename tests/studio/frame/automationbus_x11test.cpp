// The automation server on the session's bus daemon, sent a message it
// cannot decode by a client that writes its bytes by hand.
#include "studio/frame/VantorProgram.h"

#include "support/RawBusClient.h"

#include <gio/gio.h>

namespace vantor_x11 {
namespace {

GDBusConnection* sessionConnection() {
    return g_dbus_connection_new_for_address_sync(
        std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

// One call on the connection: the reply printed, or "error " and the error.
std::string callOn(GDBusConnection* bus, const std::string& path, const char* interfaceName, const char* method,
                   GVariant* args) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.vantor.Automation", path.c_str(), interfaceName, method,
                                                  args, nullptr, G_DBUS_CALL_FLAGS_NONE, 110000, nullptr, &error);
    std::string text;
    if (reply) {
        gchar* printed = g_variant_print(reply, TRUE);
        text = printed;
        g_free(printed);
        g_variant_unref(reply);
    } else {
        text = std::string("error ") + error->message;
        g_error_free(error);
    }
    return text;
}

// The same on a connection of its own, closed after it, as a one-shot
// shell client makes it.
std::string oneShot(const std::string& path, const char* interfaceName, const char* method, GVariant* args) {
    GDBusConnection* bus = sessionConnection();
    if (!bus)
        return "error no bus";
    const std::string text = callOn(bus, path, interfaceName, method, args);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return text;
}

// The object path in a reply "(objectpath '/…',)".
std::string pathIn(const std::string& reply) {
    const std::size_t open = reply.find('\'');
    return open == std::string::npos ? "" : reply.substr(open + 1, reply.find('\'', open + 1) - open - 1);
}

class AutomationOnTheBusDaemon : public VantorProgram {};

// `vantor /Automation`; a client makes an App and holds it. A call on the
// App whose a(qv) is nested 22 deep (21 levels of (q, v) around an empty
// array) passes the bus daemon and is past what the server can decode: it
// is refused at once (its sender never waits for an answer that does not
// come, while a one-shot client's App it would have taken over goes and
// the server ends). A one-shot client's next calls on the App run a
// script that answers 42.
TEST_F(AutomationOnTheBusDaemon, ACallItCannotDecodeIsRefusedAtOnceAndTheNextCallAnswers) {
    auto vantor = start({"/Automation"});
    Process wait({"/usr/bin/gdbus", "wait", "--session", "--timeout", "90", "org.vantor.Automation"}, {},
                 home.path + "/wait-out.txt", home.path + "/wait-err.txt");
    ASSERT_EQ(wait.wait(std::chrono::seconds(120)), 0) << err();
    GDBusConnection* holder = sessionConnection();
    ASSERT_NE(holder, nullptr);
    const std::string app = pathIn(callOn(holder, "/org/vantor/Automation/class/App",
                                          "org.vantor.Automation.ClassFactory", "CreateInstance", nullptr));
    ASSERT_FALSE(app.empty()) << err();

    // The bound is one only a hang reaches: the refusal comes at once.
    testing_support::RawBusClient raw;
    ASSERT_TRUE(raw.connected());
    EXPECT_EQ(raw.call("org.vantor.Automation", app, "org.vantor.IApp", "CreateGame", "sa(qv)",
                       testing_support::RawBusClient::nestedArguments("t", 21), 120000),
              testing_support::RawBusClient::Answer::Error);

    const std::string game = pathIn(oneShot(app, "org.vantor.IApp", "CreateGame", g_variant_new("(i)", 0)));
    ASSERT_FALSE(game.empty()) << err();
    EXPECT_EQ(oneShot(game, "org.vantor.IWorkspace", "ExecScript", g_variant_new_parsed("('return 6*7', @a(qv) [])")),
              "([(uint16 5, <42.0>)],)");
    g_dbus_connection_close_sync(holder, nullptr, nullptr);
    g_object_unref(holder);
}

}  // namespace
}  // namespace vantor_x11

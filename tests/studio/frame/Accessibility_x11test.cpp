// The studio program on the desktop's accessibility bus, read and operated
// by a client of the bus as an assistive program would: the application,
// its menu bar, the test bar's Run button and the explorer's tree, their
// roles, names and states, and one action of each kind.
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::waitUntil;

// A small client of the desktop's accessibility bus, as an assistive
// program sees it: it starts the bus through the session bus (which
// launches it on demand), then walks the registry's tree and reads each
// node's role, name, states and actions and runs actions. Each call waits
// for its answer (bounded by the bus's own timeout).
struct AtspiRef {
    std::string bus;
    std::string path;
    bool operator==(const AtspiRef& o) const { return bus == o.bus && path == o.path; }
};

// Numbers of the bus used by the tests.
namespace atspi {
constexpr std::uint32_t kApplication = 75, kDialog = 16, kFrame = 23, kList = 31, kListItem = 32, kMenu = 33,
                        kMenuBar = 34, kMenuItem = 35, kPageTab = 37, kPageTabList = 38, kPushButton = 43, kTree = 65,
                        kTreeItem = 91;
constexpr unsigned kEnabled = 8, kExpandable = 9, kExpanded = 10, kFocusable = 11, kFocused = 12, kHasPopup = 42,
                   kSelectable = 22, kSelected = 23, kSensitive = 24, kShowing = 25, kVisible = 30;
}  // namespace atspi

class AtspiClient {
public:
    ~AtspiClient() {
        if (bus_)
            g_object_unref(bus_);
    }

    // Asks the session bus for the accessibility bus (starting it, its
    // socket in `runtime`, a folder of the test's own: by default it would
    // go to a folder other sessions share) and connects; false with the
    // reason in `error`.
    bool connect(GDBusConnection* session, const std::string& runtime, std::string* error) {
        GError* e = nullptr;
        GVariant* set = nullptr;
        if (session) {
            GVariantBuilder environment;
            g_variant_builder_init(&environment, G_VARIANT_TYPE("a{ss}"));
            g_variant_builder_add(&environment, "{ss}", "XDG_RUNTIME_DIR", runtime.c_str());
            set = g_dbus_connection_call_sync(session, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "UpdateActivationEnvironment",
                                              g_variant_new("(a{ss})", &environment), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                              30000, nullptr, &e);
        }
        GVariant* reply = set ? g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                            "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                            G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &e)
                              : nullptr;
        if (set)
            g_variant_unref(set);
        if (reply) {
            const gchar* address = nullptr;
            g_variant_get(reply, "(&s)", &address);
            bus_ = g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &e);
            g_variant_unref(reply);
        }
        if (!bus_ && error)
            *error = e ? e->message : "no accessibility bus";
        if (e)
            g_error_free(e);
        return bus_ != nullptr;
    }

    static AtspiRef desktop() { return {"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"}; }

    std::vector<AtspiRef> children(const AtspiRef& node) {
        std::vector<AtspiRef> found;
        if (GVariant* reply = call(node, "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))")) {
            GVariantIter* list = nullptr;
            g_variant_get(reply, "(a(so))", &list);
            const gchar* bus = nullptr;
            const gchar* path = nullptr;
            while (g_variant_iter_next(list, "(&s&o)", &bus, &path))
                found.push_back({bus, path});
            g_variant_iter_free(list);
            g_variant_unref(reply);
        }
        return found;
    }

    std::string name(const AtspiRef& node) {
        std::string text = "<error>";
        if (GVariant* value = property(node, "org.a11y.atspi.Accessible", "Name")) {
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
                text = g_variant_get_string(value, nullptr);
            g_variant_unref(value);
        }
        return text;
    }

    // A whole-number property; -1 when the node has none of that name.
    int intProperty(const AtspiRef& node, const char* interfaceName, const char* name) {
        int number = -1;
        if (GVariant* value = property(node, interfaceName, name)) {
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
                number = g_variant_get_int32(value);
            g_variant_unref(value);
        }
        return number;
    }

    int childCount(const AtspiRef& node) { return intProperty(node, "org.a11y.atspi.Accessible", "ChildCount"); }

    std::uint32_t role(const AtspiRef& node) {
        std::uint32_t r = 0;
        if (GVariant* reply = call(node, "org.a11y.atspi.Accessible", "GetRole", nullptr, "(u)")) {
            g_variant_get(reply, "(u)", &r);
            g_variant_unref(reply);
        }
        return r;
    }

    std::uint64_t states(const AtspiRef& node) {
        std::uint64_t bits = 0;
        if (GVariant* reply = call(node, "org.a11y.atspi.Accessible", "GetState", nullptr, "(au)")) {
            GVariantIter* words = nullptr;
            g_variant_get(reply, "(au)", &words);
            guint32 word = 0;
            for (unsigned shift = 0; shift < 64 && g_variant_iter_next(words, "u", &word); shift += 32)
                bits |= static_cast<std::uint64_t>(word) << shift;
            g_variant_iter_free(words);
            g_variant_unref(reply);
        }
        return bits;
    }

    bool hasState(const AtspiRef& node, unsigned state) { return (states(node) >> state) & 1u; }

    // How many of the node's children its selection holds; -1 when it has
    // no selection.
    int selectedChildCount(const AtspiRef& node) {
        return intProperty(node, "org.a11y.atspi.Selection", "NSelectedChildren");
    }

    std::vector<std::string> actions(const AtspiRef& node) {
        std::vector<std::string> names;
        if (GVariant* reply = call(node, "org.a11y.atspi.Action", "GetActions", nullptr, "(a(sss))")) {
            GVariantIter* list = nullptr;
            g_variant_get(reply, "(a(sss))", &list);
            const gchar *name = nullptr, *description = nullptr, *keys = nullptr;
            while (g_variant_iter_next(list, "(&s&s&s)", &name, &description, &keys))
                names.push_back(name);
            g_variant_iter_free(list);
            g_variant_unref(reply);
        }
        return names;
    }

    // Runs the named action; false when the node has none of that name or
    // refuses.
    bool doAction(const AtspiRef& node, const std::string& action) {
        const std::vector<std::string> all = actions(node);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == action) {
                GVariant* reply = call(node, "org.a11y.atspi.Action", "DoAction",
                                       g_variant_new("(i)", static_cast<gint32>(i)), "(b)");
                gboolean done = FALSE;
                if (reply) {
                    g_variant_get(reply, "(b)", &done);
                    g_variant_unref(reply);
                }
                return done;
            }
        return false;
    }

    // The first node under `top` (depth first, children in order) that
    // passes `wanted`, within `depth` levels; an empty reference when none.
    AtspiRef find(const AtspiRef& top, const std::function<bool(const AtspiRef&)>& wanted, int depth = 16) {
        for (const AtspiRef& c : children(top)) {
            if (wanted(c))
                return c;
            if (depth > 0) {
                const AtspiRef below = find(c, wanted, depth - 1);
                if (!below.path.empty())
                    return below;
            }
        }
        return {};
    }

    // Asks the node to take the focus; its answer.
    bool grabFocus(const AtspiRef& node) {
        gboolean done = FALSE;
        if (GVariant* reply = call(node, "org.a11y.atspi.Component", "GrabFocus", nullptr, "(b)")) {
            g_variant_get(reply, "(b)", &done);
            g_variant_unref(reply);
        }
        return done;
    }

    // Records the paths of the objects that say they gained the state
    // ("focused", "selected"); the record grows while the caller's loop
    // runs (heard()).
    void listenFor(const char* state) {
        g_dbus_connection_signal_subscribe(bus_, nullptr, "org.a11y.atspi.Event.Object", "StateChanged", nullptr, state,
                                           G_DBUS_SIGNAL_FLAGS_NONE, onStateChanged, &gained_[state], nullptr);
    }
    // Runs the loop that delivers the bus's signals; the paths heard so far
    // to gain the state.
    const std::vector<std::string>& heard(const char* state) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return gained_[state];
    }
    bool wasHeard(const char* state, const AtspiRef& node) {
        const std::vector<std::string>& all = heard(state);
        return std::find(all.begin(), all.end(), node.path) != all.end();
    }

private:
    static void onStateChanged(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                               GVariant* body, gpointer data) {
        gint32 on = 0;
        if (g_variant_is_of_type(body, G_VARIANT_TYPE("(siiva{sv})")))
            g_variant_get_child(body, 1, "i", &on);
        if (on)
            static_cast<std::vector<std::string>*>(data)->push_back(path);
    }

    GVariant* call(const AtspiRef& node, const char* interfaceName, const char* method, GVariant* arguments,
                   const char* replyType) {
        return g_dbus_connection_call_sync(bus_, node.bus.c_str(), node.path.c_str(), interfaceName, method, arguments,
                                           G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
    }

    GVariant* property(const AtspiRef& node, const char* interfaceName, const char* name) {
        GVariant* reply =
            call(node, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interfaceName, name), "(v)");
        if (!reply)
            return nullptr;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        g_variant_unref(reply);
        return value;
    }

    GDBusConnection* bus_ = nullptr;
    // Kept in a map whose entries stay where they are: the subscriptions
    // hold their addresses.
    std::map<std::string, std::vector<std::string>> gained_;
};

// What the client reads of one node: its role, its name, the states it
// must have and the action it offers.
struct NodeCase {
    const char* what;
    AtspiRef node;
    std::uint32_t role;
    const char* name;
    std::vector<unsigned> states;
    const char* action;
};

constexpr const char* kSaysRunning = "game:GetService('RunService').Stepped:connect(function() "
                                     "if not said then said = true print('running') end end)";

// Each case runs on a session bus of its own, which starts an accessibility
// bus only when asked and takes it along when it ends: the other cases on
// the display's session bus never find one.
class StudioOnTheAccessibilityBus : public testing::Test {
protected:
    void SetUp() override {
        daemon = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"},
            std::map<std::string, std::string>{}, home.path + "/bus.txt", home.path + "/bus-err.txt");
        std::string printed;
        waitUntil([&] {
            printed = readBytes(home.path + "/bus.txt");
            return printed.find('\n') != std::string::npos;
        });
        address = printed.substr(0, printed.find('\n'));
        ASSERT_FALSE(address.empty()) << readBytes(home.path + "/bus-err.txt");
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

    // The program on a copy of the bricks place, on the case's session bus,
    // running `script`; `more` adds to its environment.
    std::unique_ptr<testing_support::ChildProcess> startBricks(const char* script,
                                                               const std::map<std::string, std::string>& more = {}) {
        const std::string place = home.path + "/bricks.vntl";
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
        std::map<std::string, std::string> environment = testing_support::studioProgramEnvironment(home.path);
        environment["DBUS_SESSION_BUS_ADDRESS"] = address;
        for (const auto& entry : more)
            environment[entry.first] = entry.second;
        return std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{VANTOR_PROGRAM, place, "-Script", script}, environment, home.path + "/out.txt",
            home.path + "/err.txt");
    }

    std::string out() const { return readBytes(home.path + "/out.txt"); }
    std::string err() const { return readBytes(home.path + "/err.txt"); }

    // The application named `name` among the registry's, once it is there
    // with a window.
    AtspiRef waitForApplication(const std::string& name) {
        AtspiRef found;
        waitUntil([&] {
            for (const AtspiRef& a : client.children(AtspiClient::desktop()))
                if (client.name(a) == name && client.childCount(a) > 0) {
                    found = a;
                    return true;
                }
            return false;
        });
        return found;
    }

    // The first node of the role and name under `top`, once it is there.
    AtspiRef waitForNode(const AtspiRef& top, std::uint32_t role, const std::string& name) {
        AtspiRef found;
        waitUntil([&] {
            found =
                client.find(top, [&](const AtspiRef& n) { return client.role(n) == role && client.name(n) == name; });
            return !found.path.empty();
        });
        return found;
    }

    // Runs the named action of the node with the role and name under `top`;
    // false when there is no such node or it refuses.
    bool act(const AtspiRef& top, std::uint32_t role, const std::string& name, const std::string& action) {
        const AtspiRef node = waitForNode(top, role, name);
        return !node.path.empty() && client.doAction(node, action);
    }

    void expectReads(const NodeCase& c) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.node.path.empty());
        EXPECT_EQ(client.role(c.node), c.role);
        EXPECT_EQ(client.name(c.node), c.name);
        for (unsigned s : c.states)
            EXPECT_TRUE(client.hasState(c.node, s)) << "state " << s;
        const std::vector<std::string> actions = client.actions(c.node);
        EXPECT_NE(std::find(actions.begin(), actions.end(), c.action), actions.end()) << c.action;
    }

    // Runs the action and waits for the node to show the state.
    void expectActionGives(const AtspiRef& node, const char* action, unsigned state) {
        ASSERT_TRUE(client.doAction(node, action)) << action;
        waitUntil([&] { return client.hasState(node, state); });
        EXPECT_TRUE(client.hasState(node, state)) << action;
    }

    // Opens the Customize dialog (its menu item's click) and checks a
    // toolbar of its list: a list item the client selects. Closes the
    // dialog.
    void expectCustomizeListItems(const AtspiRef& application, const AtspiRef& menuBar) {
        ASSERT_TRUE(act(menuBar, atspi::kMenuItem, "Customize...", "click"));
        // A dialog is a top-level window: one of the application's own
        // children, looked for there rather than by walking every node.
        AtspiRef dialog;
        waitUntil([&] {
            for (const AtspiRef& n : client.children(application))
                if (client.role(n) == atspi::kDialog && client.name(n) == "Customize")
                    dialog = n;
            return !dialog.path.empty();
        });
        ASSERT_FALSE(dialog.path.empty());
        const AtspiRef list = client.find(dialog, [&](const AtspiRef& n) { return client.role(n) == atspi::kList; });
        ASSERT_FALSE(list.path.empty());
        const std::vector<AtspiRef> items = client.children(list);
        ASSERT_GE(items.size(), 2u);
        const std::string second = client.name(items[1]);
        EXPECT_FALSE(second.empty());
        expectReads(NodeCase{"a list box item",
                             items[1],
                             atspi::kListItem,
                             second.c_str(),
                             {atspi::kEnabled, atspi::kVisible, atspi::kShowing, atspi::kSelectable},
                             "select"});
        expectActionGives(items[1], "select", atspi::kSelected);
        EXPECT_FALSE(client.hasState(items[0], atspi::kSelected));
        EXPECT_TRUE(act(dialog, atspi::kPushButton, "Close", "click"));
        waitUntil([&] { return client.role(dialog) != atspi::kDialog; });
    }

    TempFolder home;
    std::unique_ptr<testing_support::ChildProcess> daemon;
    std::string address;
    GDBusConnection* session = nullptr;
    AtspiClient client;
};

TEST_F(StudioOnTheAccessibilityBus, AClientReadsAndOperatesTheStudio) {
    std::string error;
    const std::string runtime = home.path + "/runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ASSERT_TRUE(client.connect(session, runtime, &error)) << error;
    auto vantor = startBricks(kSaysRunning);
    const AtspiRef application = waitForApplication("Vantor");
    ASSERT_FALSE(application.path.empty()) << err();
    EXPECT_EQ(client.role(application), atspi::kApplication);
    const AtspiRef frame = client.find(
        application, [&](const AtspiRef& n) { return client.role(n) == atspi::kFrame; }, 0);
    EXPECT_EQ(client.name(frame), "Vantor - bricks.vntl");

    const AtspiRef menuBar =
        client.find(application, [&](const AtspiRef& n) { return client.role(n) == atspi::kMenuBar; });
    ASSERT_FALSE(menuBar.path.empty());
    const std::vector<AtspiRef> menus = client.children(menuBar);
    ASSERT_FALSE(menus.empty());

    // What the client reads of each kind of node.
    const NodeCase kCases[] = {
        {"the menu bar's first menu",
         menus.front(),
         atspi::kMenu,
         "File",
         {atspi::kEnabled, atspi::kSensitive, atspi::kVisible, atspi::kShowing, atspi::kHasPopup, atspi::kFocusable},
         "click"},
        {"the test bar's Run button",
         waitForNode(application, atspi::kPushButton, "Run"),
         atspi::kPushButton,
         "Run",
         {atspi::kEnabled, atspi::kSensitive, atspi::kVisible, atspi::kShowing, atspi::kFocusable},
         "click"},
        {"the explorer's Workspace item",
         waitForNode(application, atspi::kTreeItem, "Workspace"),
         atspi::kTreeItem,
         "Workspace",
         {atspi::kEnabled, atspi::kSensitive, atspi::kVisible, atspi::kSelectable, atspi::kExpandable},
         "expand or contract"},
        {"the place's document tab",
         waitForNode(application, atspi::kPageTab, "bricks.vntl"),
         atspi::kPageTab,
         "bricks.vntl",
         {atspi::kEnabled, atspi::kVisible, atspi::kShowing, atspi::kSelectable, atspi::kSelected},
         "activate"},
    };
    for (const NodeCase& c : kCases)
        expectReads(c);
    expectActionGives(kCases[3].node, "activate", atspi::kSelected);
    // The tab sits in a page tab list: the document tabs.
    const AtspiRef tabs = client.find(application, [&](const AtspiRef& n) {
        if (client.role(n) != atspi::kPageTabList)
            return false;
        const std::vector<AtspiRef> all = client.children(n);
        return std::find(all.begin(), all.end(), kCases[3].node) != all.end();
    });
    EXPECT_FALSE(tabs.path.empty());
    const AtspiRef tree = client.find(application, [&](const AtspiRef& n) { return client.role(n) == atspi::kTree; });
    EXPECT_FALSE(tree.path.empty());

    // The tree takes the focus when a client asks it to, and says so.
    client.listenFor("focused");
    client.listenFor("selected");
    ASSERT_TRUE(client.grabFocus(tree));
    waitUntil([&] { return client.wasHeard("focused", tree); });
    EXPECT_TRUE(client.wasHeard("focused", tree));
    EXPECT_TRUE(client.hasState(tree, atspi::kFocused));

    // The Workspace item's children show once it is expanded, each a named
    // tree item.
    const AtspiRef workspace = kCases[2].node;
    ASSERT_TRUE(client.doAction(workspace, "expand or contract"));
    waitUntil([&] { return client.hasState(workspace, atspi::kExpanded) && client.childCount(workspace) > 0; });
    EXPECT_TRUE(client.hasState(workspace, atspi::kExpanded));
    const std::vector<AtspiRef> parts = client.children(workspace);
    ASSERT_FALSE(parts.empty());
    for (const AtspiRef& p : parts) {
        EXPECT_EQ(client.role(p), atspi::kTreeItem);
        EXPECT_FALSE(client.name(p).empty());
    }

    // Selecting a part (its "activate") selects it alone in the Explorer,
    // and the tree says so: the item gained the selection and, the tree
    // having the focus, the focus. The client then reads the part selected,
    // the only one the Workspace item's selection holds.
    const AtspiRef& part = parts.back();
    ASSERT_TRUE(client.doAction(part, "activate"));
    waitUntil([&] { return client.wasHeard("selected", part) && client.wasHeard("focused", part); });
    EXPECT_TRUE(client.wasHeard("selected", part));
    EXPECT_TRUE(client.wasHeard("focused", part));
    EXPECT_TRUE(client.hasState(part, atspi::kSelected));
    EXPECT_TRUE(client.hasState(part, atspi::kFocused));
    EXPECT_EQ(client.selectedChildCount(workspace), 1);

    // The Output pane, shown from the View menu, will hold the game's line.
    ASSERT_TRUE(act(menuBar, atspi::kMenuItem, "Output", "click"));
    waitUntil([&] {
        return !client
                    .find(
                        application,
                        [&](const AtspiRef& n) { return client.name(n) == "Output" && client.role(n) == atspi::kList; })
                    .path.empty();
    });

    // Run's default action runs the game, which disables the button.
    const AtspiRef run = kCases[1].node;
    ASSERT_TRUE(client.doAction(run, "click"));
    waitUntil([&] { return out().find("running") != std::string::npos; });
    EXPECT_NE(out().find("running"), std::string::npos) << err();
    waitUntil([&] { return !client.hasState(run, atspi::kEnabled); });
    EXPECT_FALSE(client.hasState(run, atspi::kEnabled));

    const NodeCase output{"the Output pane's line",
                          waitForNode(application, atspi::kListItem, "running"),
                          atspi::kListItem,
                          "running",
                          {atspi::kEnabled, atspi::kVisible, atspi::kSelectable, atspi::kFocusable},
                          "select"};
    expectReads(output);
    expectActionGives(output.node, "select", atspi::kSelected);

    expectCustomizeListItems(application, menuBar);
    vantor->terminate();
}

// Without an accessibility bus the program starts none: on the case's
// session bus, which would start one for the asking, nobody owns the
// accessibility bus's name once the studio has opened its place, long
// after the program asked. The toolkit's own bridge, which the web and
// editor views load, would start one when it asks: it stays off here
// (NO_AT_BRIDGE), as the case checks only the program's own bridge.
TEST_F(StudioOnTheAccessibilityBus, WithoutABusTheProgramStartsNone) {
    auto vantor = startBricks("print('opened')", {{"NO_AT_BRIDGE", "1"}});
    ASSERT_TRUE(waitUntil([&] { return out().find("opened") != std::string::npos; })) << err();
    GVariant* owned = g_dbus_connection_call_sync(
        session, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.a11y.Bus"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    gboolean has = TRUE;
    g_variant_get(owned, "(b)", &has);
    EXPECT_FALSE(has);
    g_variant_unref(owned);
    vantor->terminate();
}

}  // namespace

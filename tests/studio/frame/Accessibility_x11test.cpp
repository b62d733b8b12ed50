// The studio program on the desktop's accessibility bus, read and operated
// by a client of the bus as an assistive program would: the application,
// its menu bar, the test bar's Run button and the explorer's tree, their
// roles, names and states, and one action of each kind.
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/XTestInput.h"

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
constexpr std::uint32_t kApplication = 75, kCheckBox = 7, kDialog = 16, kFrame = 23, kList = 31, kListItem = 32,
                        kMenu = 33, kMenuBar = 34, kMenuItem = 35, kPageTab = 37, kPageTabList = 38, kPopupMenu = 41,
                        kPushButton = 43, kToolBar = 63, kTree = 65, kTreeItem = 91;
constexpr unsigned kChecked = 4, kEnabled = 8, kExpandable = 9, kExpanded = 10, kFocusable = 11, kFocused = 12,
                   kCheckable = 41, kHasPopup = 42, kSelectable = 22, kSelected = 23, kSensitive = 24, kShowing = 25,
                   kVisible = 30;
}  // namespace atspi

class AtspiClient {
public:
    // The subscriptions go with the client: their records die with it,
    // and the process's loop runs on into the next case.
    ~AtspiClient() {
        if (!bus_)
            return;
        for (guint id : subscriptions_)
            g_dbus_connection_signal_unsubscribe(bus_, id);
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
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

    // The keys of the node's first action, as GetKeyBinding answers them;
    // "<error>" when it has no action.
    std::string keyBinding(const AtspiRef& node) {
        std::string keys = "<error>";
        if (GVariant* reply = call(node, "org.a11y.atspi.Action", "GetKeyBinding", g_variant_new("(i)", 0), "(s)")) {
            const gchar* text = nullptr;
            g_variant_get(reply, "(&s)", &text);
            keys = text;
            g_variant_unref(reply);
        }
        return keys;
    }

    // The node's place on the screen: x, y, width, height.
    std::vector<int> extents(const AtspiRef& node) {
        std::vector<int> box(4, 0);
        if (GVariant* reply =
                call(node, "org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", 0u), "((iiii))")) {
            g_variant_get(reply, "((iiii))", &box[0], &box[1], &box[2], &box[3]);
            g_variant_unref(reply);
        }
        return box;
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
        subscriptions_.push_back(g_dbus_connection_signal_subscribe(
            bus_, nullptr, "org.a11y.atspi.Event.Object", "StateChanged", nullptr, state, G_DBUS_SIGNAL_FLAGS_NONE,
            onStateChanged, &gained_[state], nullptr));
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
    std::vector<guint> subscriptions_;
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
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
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

    // Connects the client to the accessibility bus, starts the program on
    // the bricks place and answers its application once it is there.
    AtspiRef startOnTheBus(const char* script) {
        std::string error;
        const std::string runtime = home.path + "/runtime";
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        EXPECT_TRUE(client.connect(session, runtime, &error)) << error;
        studio = startBricks(script);
        return waitForApplication("Vantor");
    }

    AtspiRef menuBarOf(const AtspiRef& application) {
        return client.find(application, [&](const AtspiRef& n) { return client.role(n) == atspi::kMenuBar; });
    }

    // Opens the Customize dialog (its menu item's click); empty when it
    // does not come.
    AtspiRef openCustomize(const AtspiRef& application, const AtspiRef& menuBar) {
        if (!act(menuBar, atspi::kMenuItem, "Customize...", "click"))
            return {};
        // A dialog is a top-level window: one of the application's own
        // children, looked for there rather than by walking every node.
        AtspiRef dialog;
        waitUntil([&] {
            for (const AtspiRef& n : client.children(application))
                if (client.role(n) == atspi::kDialog && client.name(n) == "Customize")
                    dialog = n;
            return !dialog.path.empty();
        });
        return dialog;
    }

    // Opens the Customize dialog and checks a toolbar of its list: a list
    // item the client selects. Closes the dialog.
    void expectCustomizeListItems(const AtspiRef& application, const AtspiRef& menuBar) {
        const AtspiRef dialog = openCustomize(application, menuBar);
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
    std::unique_ptr<testing_support::ChildProcess> studio;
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

// The Customize dialog's pages are its tab list's page tabs: a client
// reads them, chooses each and finds its page shown; the check boxes on the
// pages and in the list of toolbars say that they can be checked and
// whether they are, and a click's change is heard.
TEST_F(StudioOnTheAccessibilityBus, TheCustomizePagesAndTheirCheckBoxesAreReached) {
    const AtspiRef application = startOnTheBus("print('opened')");
    ASSERT_FALSE(application.path.empty()) << err();
    const AtspiRef dialog = openCustomize(application, menuBarOf(application));
    ASSERT_FALSE(dialog.path.empty()) << err();
    // The first page's list of toolbars: each a check box, the shown ones
    // checked.
    const AtspiRef list = client.find(dialog, [&](const AtspiRef& n) { return client.role(n) == atspi::kList; });
    const AtspiRef standard = client.find(
        list, [&](const AtspiRef& n) { return client.name(n) == "Standard"; }, 0);
    ASSERT_FALSE(standard.path.empty());
    EXPECT_TRUE(client.hasState(standard, atspi::kCheckable));
    EXPECT_TRUE(client.hasState(standard, atspi::kChecked));

    const AtspiRef tabs = client.find(dialog, [&](const AtspiRef& n) { return client.role(n) == atspi::kPageTabList; });
    ASSERT_FALSE(tabs.path.empty());
    const std::vector<AtspiRef> pages = client.children(tabs);
    const char* const kPages[] = {"Toolbars", "Commands", "Options"};
    ASSERT_EQ(pages.size(), std::size(kPages));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(kPages[i]);
        EXPECT_EQ(client.role(pages[i]), atspi::kPageTab);
        EXPECT_EQ(client.name(pages[i]), kPages[i]);
        EXPECT_EQ(client.hasState(pages[i], atspi::kSelected), i == 0);
    }
    // Choosing a tab selects it alone and shows its page: the page is the
    // dialog's first child, named as its tab.
    for (std::size_t i = pages.size(); i-- > 0;) {
        SCOPED_TRACE(kPages[i]);
        ASSERT_TRUE(client.doAction(pages[i], "activate"));
        waitUntil([&] { return client.name(client.children(dialog).front()) == kPages[i]; });
        EXPECT_EQ(client.name(client.children(dialog).front()), kPages[i]);
        for (std::size_t j = 0; j < pages.size(); ++j)
            EXPECT_EQ(client.hasState(pages[j], atspi::kSelected), i == j) << kPages[j];
    }

    // The Options page, chosen again, has check boxes: its "Large icons"
    // box.
    ASSERT_TRUE(client.doAction(pages[2], "activate"));
    const AtspiRef large = waitForNode(dialog, atspi::kCheckBox, "Large icons");
    ASSERT_FALSE(large.path.empty());
    EXPECT_TRUE(client.hasState(large, atspi::kCheckable));
    const bool was = client.hasState(large, atspi::kChecked);
    client.listenFor("checked");
    ASSERT_TRUE(client.doAction(large, "click"));
    waitUntil([&] { return client.hasState(large, atspi::kChecked) != was; });
    EXPECT_NE(client.hasState(large, atspi::kChecked), was);
    if (!was) {
        waitUntil([&] { return client.wasHeard("checked", large); });
        EXPECT_TRUE(client.wasHeard("checked", large));
    }
    studio->terminate();
}

// What the menus, the tool bars and the panes tell a client: names without
// shortcuts (the shortcut is the key binding), closed menus' items enabled
// as their commands are, a toggled tool checked, pane groups and the
// colour palette named for what they show, and no second application or
// nameless window while a menu is open.
TEST_F(StudioOnTheAccessibilityBus, MenusToolsAndPanesReadAsTheyShow) {
    const AtspiRef application = startOnTheBus("print('opened')");
    ASSERT_FALSE(application.path.empty()) << err();
    ASSERT_TRUE(waitUntil([&] { return out().find("opened") != std::string::npos; })) << err();
    const AtspiRef menuBar = menuBarOf(application);
    ASSERT_FALSE(menuBar.path.empty());
    const std::vector<AtspiRef> menus = client.children(menuBar);
    ASSERT_GE(menus.size(), 2u);
    // A menu's items lie in the popup menu under its menu node.
    auto itemOf = [&](const AtspiRef& menu, const char* name) {
        return client.find(
            menu, [&](const AtspiRef& n) { return client.name(n) == name; }, 2);
    };
    struct ItemCase {
        const char* menu;
        const char* item;
        const char* keys;
        bool enabled;
    };
    // Nothing is selected and nothing was done: Undo and Copy have nothing
    // to act on.
    const ItemCase kItems[] = {
        {"File", "New", ";;Ctrl+N", true},        {"File", "Save", ";;Ctrl+S", true},
        {"Edit", "Undo", ";;Ctrl+Z", false},      {"Edit", "Copy", ";;Ctrl+C", false},
        {"Edit", "Select All", ";;Ctrl+A", true},
    };
    for (const ItemCase& c : kItems) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.item);
        const AtspiRef menu = client.find(
            menuBar, [&](const AtspiRef& n) { return client.name(n) == c.menu; }, 0);
        const AtspiRef item = itemOf(menu, c.item);
        EXPECT_FALSE(item.path.empty());
        if (item.path.empty())
            continue;
        EXPECT_EQ(client.role(item), atspi::kMenuItem);
        EXPECT_EQ(client.keyBinding(item), c.keys);
        EXPECT_EQ(client.hasState(item, atspi::kEnabled), c.enabled);
    }
    EXPECT_TRUE(client
                    .find(
                        menuBar, [&](const AtspiRef& n) { return client.name(n).find('\t') != std::string::npos; }, 3)
                    .path.empty());

    // The Drag tool is the chosen one: a tool that can be checked, checked.
    const AtspiRef drag = waitForNode(application, atspi::kPushButton, "Drag");
    EXPECT_TRUE(client.hasState(drag, atspi::kCheckable));
    EXPECT_TRUE(client.hasState(drag, atspi::kChecked));
    // The fill colour's palette is named by the colour it shows.
    const AtspiRef fill = waitForNode(application, atspi::kPushButton, "Fill With Color");
    const AtspiRef palette = client.find(
        fill, [&](const AtspiRef& n) { return client.role(n) == atspi::kPushButton; }, 2);
    EXPECT_EQ(client.name(palette), "Medium stone grey");
    // Each pane group is named for the pane it shows.
    for (const char* pane : {"Explorer", "Properties"})
        EXPECT_FALSE(waitForNode(application, atspi::kPageTabList, pane).path.empty()) << pane;

    // With a menu open: one application, and every window of it named.
    ASSERT_TRUE(client.doAction(menus.front(), "click"));
    waitUntil([&] {
        for (const AtspiRef& w : client.children(application))
            if (client.role(w) == atspi::kPopupMenu)
                return true;
        return false;
    });
    int applications = 0;
    for (const AtspiRef& a : client.children(AtspiClient::desktop()))
        applications += client.childCount(a) >= 0 ? 1 : 0;
    EXPECT_EQ(applications, 1);
    for (const AtspiRef& w : client.children(application))
        EXPECT_FALSE(client.name(w).empty()) << w.path << " role " << client.role(w);
    studio->terminate();
}

// Tab in the Explorer's tree takes the focus out of the tree to the next
// pane, and the client hears where it went.
TEST_F(StudioOnTheAccessibilityBus, TabLeavesTheExplorer) {
    const AtspiRef application = startOnTheBus("print('opened')");
    ASSERT_FALSE(application.path.empty()) << err();
    // Each pane group holds a tab for each of its panes.
    auto groupOf = [&](const char* pane) {
        const AtspiRef tab = waitForNode(application, atspi::kPageTab, pane);
        return AtspiRef{tab.bus, tab.path.substr(0, tab.path.rfind('_'))};
    };
    const AtspiRef explorer = groupOf("Explorer");
    const AtspiRef properties = groupOf("Properties");
    ASSERT_FALSE(explorer.path.empty());
    ASSERT_FALSE(properties.path.empty());
    const AtspiRef workspace = waitForNode(explorer, atspi::kTreeItem, "Workspace");
    const AtspiRef tree = client.find(explorer, [&](const AtspiRef& n) { return client.role(n) == atspi::kTree; });
    client.listenFor("focused");
    // A user's click on the item puts the keyboard in the tree.
    testing_support::XTestInput input;
    ASSERT_TRUE(input.ready()) << input.problem();
    const std::vector<int> box = client.extents(workspace);
    ASSERT_TRUE(input.click(box[0] + box[2] / 2, box[1] + box[3] / 2));
    waitUntil([&] { return client.hasState(tree, atspi::kFocused); });
    ASSERT_TRUE(client.hasState(tree, atspi::kFocused));
    const std::size_t before = client.heard("focused").size();
    ASSERT_TRUE(input.keys("Tab"));
    // The focus lands in the Properties group, and says so.
    auto underProperties = [&](const std::string& path) { return path.rfind(properties.path + "_", 0) == 0; };
    waitUntil([&] {
        const std::vector<std::string>& all = client.heard("focused");
        return std::any_of(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(), underProperties);
    });
    const std::vector<std::string>& heard = client.heard("focused");
    EXPECT_TRUE(std::any_of(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end(), underProperties));
    EXPECT_FALSE(client.hasState(tree, atspi::kFocused));
    studio->terminate();
}

}  // namespace

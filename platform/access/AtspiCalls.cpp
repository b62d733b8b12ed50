// The calls and properties of the interfaces the bridge answers. Each call
// finds its node again from the path it was made on; arguments are checked
// against the node (indices in range), and a call on a path that names
// nothing gets the bus's unknown-object error.
#include "platform/access/AtspiInterfaces.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace a11y {

namespace {

// An object path on the bus cannot be empty, so "no object" has to be a path of its own, paired
// with this program's name.
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";

GVariant* nullReference() { return g_variant_new("(so)", busIdentity().uniqueName.c_str(), kNullPath); }

// The 64 state bits travel as two 32-bit words, the low one first: bit 3 is bit 3 of the first
// word, bit 33 is bit 1 of the second.
GVariant* stateWords(const StateSet& states) {
    GVariantBuilder words;
    g_variant_builder_init(&words, G_VARIANT_TYPE("au"));
    g_variant_builder_add(&words, "u", static_cast<guint32>(states.bits & 0xFFFFFFFFu));
    g_variant_builder_add(&words, "u", static_cast<guint32>(states.bits >> 32));
    return g_variant_new("(au)", &words);
}

// The order is that of children(), so a position in this reply is also the index GetChildAtIndex
// and SelectChild take.
GVariant* childReferences(const AccessibleNode& node) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(so)"));
    for (const AccessibleNode& c : node.children())
        g_variant_builder_add_value(&list, referenceTo(c));
    return g_variant_new("(a(so))", &list);
}

// The extents in the coordinates asked for: the screen's, or the
// top-level window's.
Rect extentsIn(const AccessibleNode& node, guint32 coords) {
    Rect r = node.extents();
    // Any value other than Screen is answered relative to the top-level window. The application
    // has no window above it and keeps screen coordinates.
    if (coords != static_cast<guint32>(CoordType::Screen) && node.kind() != AccessibleNode::Kind::Application) {
        std::string top = node.path();
        // The part before the first '_' names the top-level window: "w1a2b_0_3" gives "w1a2b".
        // With that window at (100, 50), a node at (130, 90) comes out at (30, 40). A window's own
        // path has no '_' and is kept whole, so its position becomes (0, 0).
        top = top.substr(0, top.find('_'));
        const Rect window = AccessibleNode::fromPath(top).extents();
        r.x -= window.x;
        r.y -= window.y;
    }
    return r;
}

// An action runs once the loop comes back to it, after the reply: an action
// may open a modal window, whose loop would hold the reply back.
struct PendingAction {
    // The path is kept rather than the node, so the node is looked up again at the moment the
    // action runs.
    std::string path;
    int index;
};

gboolean runPendingAction(gpointer data) {
    auto* pending = static_cast<PendingAction*>(data);
    // If the node has gone meanwhile, fromPath() gives Kind::None and runAction() does nothing.
    // The result is dropped because the caller already has its reply.
    AccessibleNode::fromPath(pending->path).runAction(pending->index);
    delete pending;
    return G_SOURCE_REMOVE;
}

// One call: the node, the arguments, and the reply (null with `error` set
// for a refusal).
struct Call {
    // A reference to the node onMethod() holds on its stack, so a Call must not outlive that call.
    const AccessibleNode& node;
    GVariant* arguments;
    const char* error = nullptr;
};

// The argument at `at` when it has the type the description gives (the bus
// checked it), else 0.
template <class T>
T argument(const Call& call, std::size_t at, const GVariantType* type, T (*read)(GVariant*)) {
    // This returns a reference of its own, which is released below once the value has been read.
    // `at` must lie within the argument tuple.
    GVariant* v = g_variant_get_child_value(call.arguments, at);
    const T value = g_variant_is_of_type(v, type) ? read(v) : T{};
    g_variant_unref(v);
    return value;
}

gint32 intArgument(const Call& call, std::size_t at) {
    return argument<gint32>(call, at, G_VARIANT_TYPE_INT32, g_variant_get_int32);
}

guint32 uintArgument(const Call& call, std::size_t at) {
    return argument<guint32>(call, at, G_VARIANT_TYPE_UINT32, g_variant_get_uint32);
}

// Sets the error and returns null together, because onMethod() takes a null reply as a refusal and
// passes `error` on to the bus.
GVariant* refuse(Call& call, const char* error) {
    call.error = error;
    return nullptr;
}

GVariant* getChildAtIndex(Call& call) {
    const gint32 index = intArgument(call, 0);
    const std::vector<AccessibleNode> all = call.node.children();
    // An index out of range is answered with the null reference, not with an error. The "@" in the
    // format inserts a value that is already built.
    if (index < 0 || index >= static_cast<gint32>(all.size()))
        return g_variant_new("(@(so))", nullReference());
    return g_variant_new("(@(so))", referenceTo(all[static_cast<std::size_t>(index)]));
}

GVariant* getChildren(Call& call) { return childReferences(call.node); }
GVariant* getIndexInParent(Call& call) { return g_variant_new("(i)", call.node.indexInParent()); }
// An empty array says nothing about its element type, so the text form has to spell it out; the
// trailing comma makes the whole a tuple of one.
GVariant* getRelationSet(Call&) { return g_variant_new_parsed("(@a(ua(so)) [],)"); }
GVariant* getRole(Call& call) { return g_variant_new("(u)", static_cast<guint32>(call.node.role())); }
// Also answers GetLocalizedRoleName, so both give the same, untranslated name.
GVariant* getRoleName(Call& call) { return g_variant_new("(s)", roleName(call.node.role())); }
GVariant* getState(Call& call) { return stateWords(call.node.states()); }
GVariant* getAttributes(Call&) { return g_variant_new_parsed("(@a{ss} {},)"); }
// The answer is the root, whichever node was asked.
GVariant* getApplication(Call&) { return g_variant_new("(@(so))", referenceTo(AccessibleNode::application())); }
GVariant* getInterfaces(Call& call) { return interfaceNamesOf(call.node); }

GVariant* getLocale(Call&) { return g_variant_new("(s)", "C"); }
// Listeners are acknowledged but not recorded: events are emitted without regard to who
// registered.
GVariant* noReply(Call&) { return g_variant_new("()"); }
GVariant* getBusAddress(Call&) { return g_variant_new("(s)", ""); }

// The point and the rectangle are in the same coordinates, so neither needs converting. The right
// and bottom edges lie outside: x 10 with width 5 covers 10 to 14.
GVariant* contains(Call& call) {
    const Rect r = extentsIn(call.node, uintArgument(call, 2));
    return g_variant_new("(b)", r.contains(intArgument(call, 0), intArgument(call, 1)) ? TRUE : FALSE);
}

GVariant* accessibleAtPoint(Call& call) {
    int x = intArgument(call, 0), y = intArgument(call, 1);
    if (uintArgument(call, 2) != static_cast<guint32>(CoordType::Screen)) {
        // childAtPoint() takes screen coordinates, so the point is moved by the difference between
        // the node's two positions. A node at x 130 on the screen and 30 in its window gives a
        // shift of 100, and a point at 35 becomes 135. For the application both positions are
        // equal and nothing moves.
        const Rect own = call.node.extents();
        const Rect inWindow = extentsIn(call.node, uintArgument(call, 2));
        x += own.x - inWindow.x;
        y += own.y - inWindow.y;
    }
    const AccessibleNode hit = call.node.childAtPoint(x, y);
    return g_variant_new("(@(so))", hit.kind() == AccessibleNode::Kind::None ? nullReference() : referenceTo(hit));
}

GVariant* getExtents(Call& call) {
    const Rect r = extentsIn(call.node, uintArgument(call, 0));
    return g_variant_new("((iiii))", r.x, r.y, r.width, r.height);
}

GVariant* getPosition(Call& call) {
    const Rect r = extentsIn(call.node, uintArgument(call, 0));
    return g_variant_new("(ii)", r.x, r.y);
}

// The size is the same in either coordinate system, so the coordinate argument is not read.
GVariant* getSize(Call& call) {
    const Rect r = call.node.extents();
    return g_variant_new("(ii)", r.width, r.height);
}

// Windows lie in the window layer (3), everything inside them in the widget
// layer (5).
GVariant* getLayer(Call& call) {
    // A '_' in the path marks a step below a window. The root's path has none, so the application
    // answers 3 as well.
    return g_variant_new("(u)", call.node.path().find('_') == std::string::npos ? 3u : 5u);
}
GVariant* getMdiZOrder(Call&) { return g_variant_new("(n)", static_cast<gint16>(-1)); }
GVariant* grabFocus(Call& call) { return g_variant_new("(b)", call.node.grabFocus() ? TRUE : FALSE); }
GVariant* getAlpha(Call&) { return g_variant_new("(d)", 1.0); }

// The action of an index, or null with the call refused.
const char* actionAt(Call& call, std::vector<std::string>& all) {
    all = call.node.actions();
    const gint32 index = intArgument(call, 0);
    if (index < 0 || index >= static_cast<gint32>(all.size())) {
        call.error = kInvalidArgs;
        return nullptr;
    }
    return all[static_cast<std::size_t>(index)].c_str();
}

GVariant* actionName(Call& call) {
    std::vector<std::string> all;
    const char* name = actionAt(call, all);
    // The null needs no error set here, since actionAt() has already put one in the call.
    return name ? g_variant_new("(s)", name) : nullptr;
}

// The index is still checked, so a valid action gets an empty description and an invalid one is
// refused.
GVariant* actionNothing(Call& call) {
    std::vector<std::string> all;
    return actionAt(call, all) ? g_variant_new("(s)", "") : nullptr;
}

// The shortcut runs the first action (a command's click).
GVariant* actionKeyBinding(Call& call) {
    std::vector<std::string> all;
    if (!actionAt(call, all))
        return nullptr;
    // The temporary string from keyBinding() lives to the end of this statement, long enough for
    // g_variant_new to copy it.
    return g_variant_new("(s)", intArgument(call, 0) == 0 ? call.node.keyBinding().c_str() : "");
}

GVariant* getActions(Call& call) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(sss)"));
    const std::vector<std::string> all = call.node.actions();
    // Asked once, and only when there is an action to attach it to; the loop gives it to index 0
    // and leaves the others empty.
    const std::string keys = all.empty() ? std::string() : call.node.keyBinding();
    for (std::size_t i = 0; i < all.size(); ++i)
        g_variant_builder_add(&list, "(sss)", all[i].c_str(), all[i].c_str(), i == 0 ? keys.c_str() : "");
    return g_variant_new("(a(sss))", &list);
}

// TRUE says the action was accepted, not that it ran. The index is checked here for the reply and
// again by runAction(), because the node's actions can change before the loop gets to it.
GVariant* doAction(Call& call) {
    std::vector<std::string> all;
    if (!actionAt(call, all))
        return nullptr;
    // The idle callback takes over the allocated record and deletes it after its single run.
    g_idle_add(runPendingAction, new PendingAction{call.node.path(), intArgument(call, 0)});
    return g_variant_new("(b)", TRUE);
}

// The index counts selected children only: if children 1 and 3 are selected, index 1 gives child
// 3.
GVariant* getSelectedChild(Call& call) {
    const std::vector<AccessibleNode> chosen = call.node.selectedChildren();
    const gint32 index = intArgument(call, 0);
    if (index < 0 || index >= static_cast<gint32>(chosen.size()))
        return g_variant_new("(@(so))", nullReference());
    return g_variant_new("(@(so))", referenceTo(chosen[static_cast<std::size_t>(index)]));
}

GVariant* selectChild(Call& call) {
    const std::vector<AccessibleNode> all = call.node.children();
    const gint32 index = intArgument(call, 0);
    // Here the index counts all children, selected or not. The range is tested before the element
    // is touched, and a bad index is answered with FALSE instead of an error.
    const bool done =
        index >= 0 && index < static_cast<gint32>(all.size()) && all[static_cast<std::size_t>(index)].select();
    return g_variant_new("(b)", done ? TRUE : FALSE);
}

GVariant* isChildSelected(Call& call) {
    const std::vector<AccessibleNode> all = call.node.children();
    // Also an index among all children; one out of range counts as not selected.
    const gint32 index = intArgument(call, 0);
    const bool chosen = index >= 0 && index < static_cast<gint32>(all.size()) &&
                        all[static_cast<std::size_t>(index)].states().has(State::Selected);
    return g_variant_new("(b)", chosen ? TRUE : FALSE);
}

// A client chooses a child by selecting it, as the child's own select does:
// deselecting, clearing or taking all is not offered.
GVariant* refuseSelectionChange(Call&) { return g_variant_new("(b)", FALSE); }

// Offsets are in characters while the text is UTF-8 bytes. A node without a text value is treated
// as having an empty one.
GVariant* getText(Call& call) {
    bool has = false;
    const std::string text = call.node.valueText(&has);
    const gint32 size = static_cast<gint32>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
    gint32 start = intArgument(call, 0), end = intArgument(call, 1);
    // A negative end, or one past the text, means the end of the text: for "héllo" the range 1 to
    // -1 becomes 1 to 5 and gives "éllo".
    if (end < 0 || end > size)
        end = size;
    // Tested after `end` is clamped, so this also refuses a start beyond the text. Equal offsets
    // are allowed and give an empty string.
    if (start < 0 || start > end)
        return refuse(call, kInvalidArgs);
    // g_utf8_offset_to_pointer does not look for the end of the text, so it relies on both offsets
    // having been brought within 0 to `size` above.
    const char* from = g_utf8_offset_to_pointer(text.c_str(), start);
    const char* to = g_utf8_offset_to_pointer(text.c_str(), end);
    return g_variant_new("(s)", std::string(from, to).c_str());
}

struct Handler {
    const char* interfaceName;
    const char* method;
    GVariant* (*answer)(Call& call);
};

// GDBus passes on only the methods the interface descriptions list, with arguments of the
// described types. A row here therefore takes effect only together with its description, and its
// handler reads arguments by the positions given there.
const Handler kHandlers[] = {
    {"org.a11y.atspi.Accessible", "GetChildAtIndex", getChildAtIndex},
    {"org.a11y.atspi.Accessible", "GetChildren", getChildren},
    {"org.a11y.atspi.Accessible", "GetIndexInParent", getIndexInParent},
    {"org.a11y.atspi.Accessible", "GetRelationSet", getRelationSet},
    {"org.a11y.atspi.Accessible", "GetRole", getRole},
    {"org.a11y.atspi.Accessible", "GetRoleName", getRoleName},
    {"org.a11y.atspi.Accessible", "GetLocalizedRoleName", getRoleName},
    {"org.a11y.atspi.Accessible", "GetState", getState},
    {"org.a11y.atspi.Accessible", "GetAttributes", getAttributes},
    {"org.a11y.atspi.Accessible", "GetApplication", getApplication},
    {"org.a11y.atspi.Accessible", "GetInterfaces", getInterfaces},
    {"org.a11y.atspi.Application", "GetLocale", getLocale},
    {"org.a11y.atspi.Application", "RegisterEventListener", noReply},
    {"org.a11y.atspi.Application", "DeregisterEventListener", noReply},
    {"org.a11y.atspi.Application", "GetApplicationBusAddress", getBusAddress},
    {"org.a11y.atspi.Component", "Contains", contains},
    {"org.a11y.atspi.Component", "GetAccessibleAtPoint", accessibleAtPoint},
    {"org.a11y.atspi.Component", "GetExtents", getExtents},
    {"org.a11y.atspi.Component", "GetPosition", getPosition},
    {"org.a11y.atspi.Component", "GetSize", getSize},
    {"org.a11y.atspi.Component", "GetLayer", getLayer},
    {"org.a11y.atspi.Component", "GetMDIZOrder", getMdiZOrder},
    {"org.a11y.atspi.Component", "GrabFocus", grabFocus},
    {"org.a11y.atspi.Component", "GetAlpha", getAlpha},
    {"org.a11y.atspi.Action", "GetDescription", actionNothing},
    {"org.a11y.atspi.Action", "GetName", actionName},
    {"org.a11y.atspi.Action", "GetLocalizedName", actionName},
    {"org.a11y.atspi.Action", "GetKeyBinding", actionKeyBinding},
    {"org.a11y.atspi.Action", "GetActions", getActions},
    {"org.a11y.atspi.Action", "DoAction", doAction},
    {"org.a11y.atspi.Selection", "GetSelectedChild", getSelectedChild},
    {"org.a11y.atspi.Selection", "SelectChild", selectChild},
    {"org.a11y.atspi.Selection", "DeselectSelectedChild", refuseSelectionChange},
    {"org.a11y.atspi.Selection", "IsChildSelected", isChildSelected},
    {"org.a11y.atspi.Selection", "SelectAll", refuseSelectionChange},
    {"org.a11y.atspi.Selection", "ClearSelection", refuseSelectionChange},
    {"org.a11y.atspi.Selection", "DeselectChild", refuseSelectionChange},
    {"org.a11y.atspi.Text", "GetText", getText},
};

// Every path through here answers the invocation exactly once, as GDBus requires: the return
// functions consume it.
void onMethod(GDBusConnection*, const gchar*, const gchar* path, const gchar* interfaceName, const gchar* method,
              GVariant* arguments, GDBusMethodInvocation* invocation, gpointer) {
    const AccessibleNode node = nodeOfBusPath(path);
    if (node.kind() == AccessibleNode::Kind::None) {
        g_dbus_method_invocation_return_dbus_error(invocation, kUnknownObject, "no such object");
        return;
    }
    for (const Handler& h : kHandlers)
        if (std::strcmp(h.interfaceName, interfaceName) == 0 && std::strcmp(h.method, method) == 0) {
            // The Call borrows `node` and `arguments`, which both last until the handler has
            // returned. A handler that returns null must have set `error`, as it is used as the
            // error's name.
            Call call{node, arguments};
            if (GVariant* reply = h.answer(call))
                g_dbus_method_invocation_return_value(invocation, reply);
            else
                g_dbus_method_invocation_return_dbus_error(invocation, call.error, "refused");
            return;
        }
    g_dbus_method_invocation_return_dbus_error(invocation, kUnknownMethod, method);
}

// Null means the property is not one of these and onGetProperty() goes on looking. Properties are
// told apart by name alone, without their interface.
GVariant* textProperty(const AccessibleNode& node, const char* property) {
    if (std::strcmp(property, "Name") == 0)
        return g_variant_new_string(node.name().c_str());
    if (std::strcmp(property, "Description") == 0)
        return g_variant_new_string(node.description().c_str());
    if (std::strcmp(property, "Locale") == 0)
        return g_variant_new_string("C");
    if (std::strcmp(property, "AccessibleId") == 0 || std::strcmp(property, "Version") == 0)
        return g_variant_new_string("");
    if (std::strcmp(property, "ToolkitName") == 0)
        return g_variant_new_string("Vantor");
    if (std::strcmp(property, "AtspiVersion") == 0)
        return g_variant_new_string("2.1");
    return nullptr;
}

// One number for the whole process, 0 until a client writes the Id property.
gint32& applicationId() {
    static gint32 id = 0;
    return id;
}

GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* property,
                        GError** error, gpointer) {
    const AccessibleNode node = nodeOfBusPath(path);
    if (node.kind() == AccessibleNode::Kind::None) {
        g_set_error_literal(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, "no such object");
        return nullptr;
    }
    if (GVariant* text = textProperty(node, property))
        return text;
    if (std::strcmp(property, "Parent") == 0) {
        if (node.kind() == AccessibleNode::Kind::Application) {
            const BusIdentity& id = busIdentity();
            // Until the registry has answered the Embed call there is no desktop to name, so the
            // root has the null reference as its parent.
            return id.desktopName.empty() ? nullReference()
                                          : g_variant_new("(so)", id.desktopName.c_str(), id.desktopPath.c_str());
        }
        return referenceTo(AccessibleNode::fromPath(node.parentPath()));
    }
    // Counted from a freshly built list, so it can differ from one call to the next as windows and
    // items come and go.
    if (std::strcmp(property, "ChildCount") == 0)
        return g_variant_new_int32(static_cast<gint32>(node.children().size()));
    if (std::strcmp(property, "Id") == 0)
        return g_variant_new_int32(applicationId());
    if (std::strcmp(property, "NActions") == 0)
        return g_variant_new_int32(static_cast<gint32>(node.actions().size()));
    if (std::strcmp(property, "NSelectedChildren") == 0)
        return g_variant_new_int32(static_cast<gint32>(node.selectedChildren().size()));
    // Read once for all the properties below. Those above return earlier and so avoid fetching a
    // text that may be large.
    bool has = false;
    const std::string value = node.valueText(&has);
    // Counts characters, not bytes, so it matches the largest end offset GetText accepts
    // unclamped.
    if (std::strcmp(property, "CharacterCount") == 0)
        return g_variant_new_int32(
            static_cast<gint32>(g_utf8_strlen(value.c_str(), static_cast<gssize>(value.size()))));
    if (std::strcmp(property, "CaretOffset") == 0) {
        // The bus counts characters; the editors count bytes.
        const int caret = node.caretOffset();
        // The caret is asked for separately from the text, so it is limited to the bytes in hand
        // before they are counted. In "héllo" a caret at byte 3 follows "hé" and is reported as 2.
        const std::size_t bytes = caret < 0 ? 0 : std::min(static_cast<std::size_t>(caret), value.size());
        return g_variant_new_int32(
            caret < 0 ? -1 : static_cast<gint32>(g_utf8_strlen(value.c_str(), static_cast<gssize>(bytes))));
    }
    if (std::strcmp(property, "Text") == 0)
        return g_variant_new_string(value.c_str());
    // A value shown as text has no numeric range; its number is the text's
    // when the text is one.
    if (std::strcmp(property, "CurrentValue") == 0)
        return g_variant_new_double(g_ascii_strtod(value.c_str(), nullptr));
    if (std::strcmp(property, "MinimumValue") == 0 || std::strcmp(property, "MaximumValue") == 0 ||
        std::strcmp(property, "MinimumIncrement") == 0)
        return g_variant_new_double(0.0);
    // A null result must come with an error set, since GDBus builds its reply from one or the
    // other.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
}

gboolean onSetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                       GVariant* value, GError** error, gpointer) {
    // Id is the one property that can be written. The path is not looked at, so a write on any
    // node sets the same number.
    if (std::strcmp(property, "Id") == 0 && g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) {
        applicationId() = g_variant_get_int32(value);
        return TRUE;
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "%s is read-only", property);
    return FALSE;
}

}  // namespace

// The one table dispatchNode() hands out for every node; its entries stand in the order method
// call, property read, property write.
const GDBusInterfaceVTable kNodeVTable = {onMethod, onGetProperty, onSetProperty, {nullptr}};

// Filled in two stages: the unique name on connecting, the desktop's name and path when the
// registry answers. Until then the strings are empty.
BusIdentity& busIdentity() {
    static BusIdentity* id = new BusIdentity;
    return *id;
}

// Node paths are built from letters, digits and '_', which the bus allows in an object path, so
// nothing is escaped.
std::string busPathOf(const std::string& nodePath) { return std::string(kAccessiblePrefix) + "/" + nodePath; }

AccessibleNode nodeOfBusPath(const char* busPath) {
    const std::size_t prefix = std::strlen(kAccessiblePrefix);
    // The slash has to follow the prefix directly, so a longer name that merely begins the same
    // way is not taken for a node. busPath[prefix] is read only after the whole prefix matched, so
    // it is at most the terminator.
    if (!busPath || std::strncmp(busPath, kAccessiblePrefix, prefix) != 0 || busPath[prefix] != '/')
        return AccessibleNode();
    return AccessibleNode::fromPath(busPath + prefix + 1);
}

// Kind::None becomes the null reference, so callers may pass on the result of a lookup that found
// nothing.
GVariant* referenceTo(const AccessibleNode& node) {
    if (node.kind() == AccessibleNode::Kind::None)
        return nullReference();
    return g_variant_new("(so)", busIdentity().uniqueName.c_str(), busPathOf(node.path()).c_str());
}

}  // namespace a11y

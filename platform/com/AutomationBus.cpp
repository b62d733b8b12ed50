/*
 * Serves COM-style classes and their objects on the D-Bus session bus. A CreateInstance call on a
 * class path makes an object, and publish gives it a numbered path; calls there are decoded,
 * passed to IDispatch::Invoke and answered with the encoded result, whose own objects are
 * published the same way. State counts the references each caller holds on each object. Release
 * lowers the count, and the references of a caller that leaves the bus wait out a grace period, in
 * which another caller can take them over, before they are let go.
 */
#include "platform/com/AutomationBus.h"

#include "platform/com/SievedBus.h"

#include <gio/gio.h>

#include <cinttypes>
#include <cstdio>
#include <algorithm>
#include <map>

namespace win {

namespace {

constexpr const char* kFactoryInterface = "org.vantor.Automation.ClassFactory";
constexpr const char* kDispatchInterface = "org.vantor.Automation.Dispatch";

// D-Bus type codes, used to describe the methods in introspection. They must agree with what
// decodeParam reads and encodeResult writes. A VARIANT travels as "(qv)", a 16-bit number beside a
// D-Bus variant, and an array as a list of those pairs.
const char* wireType(ParamType type) {
    switch (type) {
    case ParamType::Bstr: return "s";
    case ParamType::Long: return "i";
    case ParamType::Bool: return "b";
    case ParamType::Dispatch: return "o";
    case ParamType::Variant: return "(qv)";
    case ParamType::SafeArray: return "a(qv)";
    case ParamType::None: break;
    }
    return "";
}

// The first parameter of the trailing run of optional VARIANTs, which
// travel together as one a(qv).
std::size_t optionalTail(const MemberInfo& member) {
    // Walks back from the end and stops at the first parameter that is not an optional VARIANT.
    // Parameters (Bstr, optional Variant, optional Variant) give 1; (optional Variant, Bstr) gives
    // 2, the full size, which means there is no tail.
    std::size_t first = member.params.size();
    while (first > 0 && member.params[first - 1].optional && member.params[first - 1].type == ParamType::Variant)
        --first;
    return first;
}

// Stands in when an error brings no description of its own. Codes not listed all read "Error", but
// errorText puts the number in front, so they can still be told apart.
std::string standardText(HRESULT code) {
    switch (code) {
    case E_NOTIMPL: return "Not implemented";
    case E_POINTER: return "Invalid pointer";
    case E_FAIL: return "Unspecified error";
    case E_OUTOFMEMORY: return "Not enough memory resources are available to complete this operation.";
    case E_INVALIDARG: return "The parameter is incorrect.";
    case E_NOINTERFACE: return "No such interface supported";
    case DISP_E_MEMBERNOTFOUND: return "Member not found.";
    case DISP_E_UNKNOWNNAME: return "Unknown name.";
    case DISP_E_TYPEMISMATCH: return "Type mismatch.";
    case DISP_E_BADPARAMCOUNT: return "Invalid number of parameters.";
    case DISP_E_PARAMNOTOPTIONAL: return "Parameter not optional.";
    case DISP_E_BADVARTYPE: return "Bad variable type.";
    case DISP_E_EXCEPTION: return "Exception occurred.";
    case CLASS_E_NOAGGREGATION: return "Class does not support aggregation (or class object is remote)";
    default: return "Error";
    }
}

}  // namespace

// Declared ahead because publish registers objects with this table, while the handler inside it is
// defined further down and itself needs State.
const GDBusInterfaceVTable& objectVTable();

struct AutomationBus::State {
    struct Class {
        State* state;
        ClassObject object;
        guint registration = 0;
    };
    // One published object. It owns one reference to the object however many callers hold it; the
    // callers' references are only counted here and are not passed on as AddRef calls.
    struct Entry {
        std::uint64_t id;
        IDispatch* object;
        const InterfaceInfo* table;
        // One registration for the object's own interface and one for the dispatch interface, both
        // on the same path; 0 means not registered.
        guint registrations[2] = {0, 0};
        // References by the caller's bus name; a name whose count reaches 0 is erased, so an empty
        // map means nobody holds the object.
        std::map<std::string, unsigned> holders;
        // References of callers that left, released at the deadline unless
        // a caller takes them over first.
        unsigned orphaned = 0;
        // In microseconds of the monotonic clock, and meaningful only while orphaned is not 0.
        gint64 orphanDeadline = 0;
    };
    // What a registration carries to onObjectCall. It holds the id and not the Entry, so a call
    // that arrives after the entry is gone is answered with an error instead of reaching freed
    // memory.
    struct Target {
        State* state;
        std::uint64_t id;
    };

    // No lock guards these fields, so calls, name watches, the sweeper and the destructor must all
    // run on one thread.
    GDBusConnection* bus = nullptr;
    guint name = 0;
    std::function<void(const std::string&)> log;
    GDBusNodeInfo* factoryNode = nullptr;
    std::vector<std::unique_ptr<Class>> classes;
    // Keyed by the address of the type table, so a table has to outlive the server.
    std::map<const InterfaceInfo*, GDBusNodeInfo*> nodes;
    std::map<std::uint64_t, std::unique_ptr<Entry>> objects;
    // The way back from an object to its id, by which publish finds an object that already has a
    // path. It must change together with objects.
    std::map<IDispatch*, std::uint64_t> byObject;
    std::map<std::string, guint> watches;
    // Ids only count up, so the path of a dropped object does not come to name a newer one.
    std::uint64_t next = 1;
    unsigned graceMs = kDefaultGraceMs;
    std::size_t maxCallBytes = kMaxCallBytes;
    guint sweeper = 0;

    static std::string objectPath(std::uint64_t id) { return std::string(kRootPath) + "/object/" + std::to_string(id); }

    GDBusNodeInfo* nodeFor(const InterfaceInfo& table) {
        auto found = nodes.find(&table);
        if (found != nodes.end())
            return found->second;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection(table).c_str(), nullptr);
        // A failed parse is stored as null too, so it is not tried again for the same table;
        // publish checks for it.
        nodes[&table] = node;
        return node;
    }

    // Turns an object path sent as an argument back into the object, with a reference counted for
    // the receiver. Gives null for a path outside this server's objects or an id no longer in use.
    IDispatch* resolve(const std::string& path) {
        const std::string prefix = std::string(kRootPath) + "/object/";
        if (path.compare(0, prefix.size(), prefix) != 0)
            return nullptr;
        const std::string digits = path.substr(prefix.size());
        // At most 19 digits: the largest such number, 9999999999999999999, is below 2^64, so
        // std::stoull cannot overflow and throw.
        if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos)
            return nullptr;
        const auto found = objects.find(std::stoull(digits));
        if (found == objects.end())
            return nullptr;
        found->second->object->AddRef();
        return found->second->object;
    }

    void watch(const std::string& sender);
    void adopt(Entry& entry, const std::string& sender);
    void sweep();
    std::string publish(IDispatch* object, const std::string& sender);
    void drop(std::uint64_t id);
    void vanished(const std::string& sender);
};

namespace {

void onVanished(GDBusConnection*, const gchar* name, gpointer data) {
    static_cast<AutomationBus::State*>(data)->vanished(name);
}

gboolean onSweep(gpointer data);

}  // namespace

void AutomationBus::State::watch(const std::string& sender) {
    // One watch serves all objects a caller holds. A missing sender cannot be watched.
    if (sender.empty() || watches.count(sender))
        return;
    // GLib also reports a name that has no owner when the watch begins, so a caller that left just
    // before this line is still noticed.
    watches[sender] = g_bus_watch_name_on_connection(bus, sender.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                                     onVanished, this, nullptr);
}

// Turns the references of a caller that left into orphans and makes sure the sweeper runs. Nothing
// is released here, so a successor can still take the objects over.
void AutomationBus::State::vanished(const std::string& sender) {
    const auto watched = watches.find(sender);
    if (watched != watches.end()) {
        g_bus_unwatch_name(watched->second);
        watches.erase(watched);
    }
    // Milliseconds to microseconds: a grace of 1000 gives a deadline 1000000 later.
    const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(graceMs) * 1000;
    bool orphans = false;
    for (auto& item : objects) {
        Entry& entry = *item.second;
        const auto held = entry.holders.find(sender);
        if (held == entry.holders.end())
            continue;
        entry.orphaned += held->second;
        // One deadline covers all orphans of the object, so a second caller leaving puts it off
        // for those of the first as well.
        entry.orphanDeadline = deadline;
        entry.holders.erase(held);
        orphans = true;
    }
    if (orphans && !sweeper) {
        // On the context the calls are answered on (the UI thread's).
        GSource* source = g_timeout_source_new(std::max(graceMs / 4, 10u));
        // The timer runs at a quarter of the grace period but at least 10 ms apart: a grace of
        // 1000 checks each 250 ms, and one of 20 each 10 ms instead of 5. An expired object can
        // therefore live up to about one interval longer.
        g_source_set_callback(source, onSweep, this, nullptr);
        GMainContext* context = g_main_context_ref_thread_default();
        sweeper = g_source_attach(source, context);
        g_main_context_unref(context);
        g_source_unref(source);
    }
}

// Gives all orphaned references to the next caller that uses the object. If A held 2 and left, a
// call from B makes B the holder of 2, and B has to release twice.
void AutomationBus::State::adopt(Entry& entry, const std::string& sender) {
    if (!entry.orphaned || sender.empty())
        return;
    entry.holders[sender] += entry.orphaned;
    entry.orphaned = 0;
    watch(sender);
}

void AutomationBus::State::sweep() {
    const gint64 now = g_get_monotonic_time();
    // The ids are collected first because drop erases from the map that the loop is walking.
    std::vector<std::uint64_t> expired;
    bool waiting = false;
    for (auto& item : objects) {
        Entry& entry = *item.second;
        if (!entry.orphaned)
            continue;
        if (now < entry.orphanDeadline) {
            waiting = true;
            continue;
        }
        // The orphans expire even when other callers still hold the object; it is dropped only if
        // none do.
        entry.orphaned = 0;
        if (entry.holders.empty())
            expired.push_back(item.first);
    }
    // Zero tells onSweep to end the timer, and lets vanished start a new one later.
    if (!waiting)
        sweeper = 0;
    for (std::uint64_t id : expired)
        drop(id);
}

// Takes the object off the bus and gives up the server's reference. An id already gone is ignored.
void AutomationBus::State::drop(std::uint64_t id) {
    const auto found = objects.find(id);
    if (found == objects.end())
        return;
    // The entry leaves both maps before Release, which may run the object's own teardown: code
    // that comes back here then finds no entry half removed.
    std::unique_ptr<Entry> entry = std::move(found->second);
    objects.erase(found);
    byObject.erase(entry->object);
    for (guint registration : entry->registrations)
        if (registration)
            g_dbus_connection_unregister_object(bus, registration);
    entry->object->Release();
}

namespace {

gboolean onSweep(gpointer data) {
    auto* state = static_cast<AutomationBus::State*>(data);
    state->sweep();
    return state->sweeper ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace

// Takes over one reference to the object from its caller on each path, and counts one for the
// sender. Publishing an object again gives the same path and raises the count, so a caller that
// received it twice owes two Release calls. Gives "/" when the object's interface cannot be
// described.
std::string AutomationBus::State::publish(IDispatch* object, const std::string& sender) {
    Entry* entry = nullptr;
    const auto known = byObject.find(object);
    if (known != byObject.end()) {
        entry = objects[known->second].get();
        object->Release();  // the entry holds one already
    } else {
        const InterfaceInfo& table = object->GetTypeTable();
        GDBusNodeInfo* node = nodeFor(table);
        if (!node) {
            object->Release();
            return "/";
        }
        auto made = std::make_unique<Entry>();
        made->id = next++;
        made->object = object;
        made->table = &table;
        const std::string path = objectPath(made->id);
        // The index matches the order in which introspection writes the interfaces: 0 the object's
        // own, 1 dispatch. GLib frees each Target through the function passed here once the
        // registration has ended.
        for (int i = 0; i < 2; ++i)
            made->registrations[i] = g_dbus_connection_register_object(
                bus, path.c_str(), node->interfaces[i], &objectVTable(), new Target{this, made->id},
                [](gpointer data) { delete static_cast<Target*>(data); }, nullptr);
        entry = made.get();
        byObject[object] = made->id;
        objects[made->id] = std::move(made);
    }
    ++entry->holders[sender];
    watch(sender);
    return objectPath(entry->id);
}

namespace {

// The longest error text sent: a script's error may be any size, and an
// answer past the bus's message limit would cost the connection.
constexpr std::size_t kMaxErrorTextBytes = 64u << 10;

// Answering uses up the invocation, so a handler must answer exactly once and return afterwards.
void returnError(GDBusMethodInvocation* invocation, HRESULT code, const std::string& source,
                 const std::string& description) {
    // A message is UTF-8 on the bus; a script's error text may not be (nor
    // its cut end).
    std::string text = AutomationBus::errorText(code, source, description);
    if (text.size() > kMaxErrorTextBytes)
        text.resize(kMaxErrorTextBytes);
    // Runs after the cut, which may fall inside a character; invalid bytes become replacement
    // characters, so the text sent can be longer than the limit above.
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    g_dbus_method_invocation_return_dbus_error(invocation, AutomationBus::kErrorName, valid);
    g_free(valid);
}

// A code set in the exception details wins over the one the call returned, which is often just the
// general DISP_E_EXCEPTION. The fallback names the source when the details do not.
void returnFailure(GDBusMethodInvocation* invocation, HRESULT code, const EXCEPINFO& info, const char* fallback) {
    returnError(invocation, info.scode ? info.scode : code, info.bstrSource.empty() ? fallback : info.bstrSource,
                info.bstrDescription);
}

// Owns the decoded arguments, so that each early return on a bad argument frees the ones decoded
// before it.
struct Arguments {
    std::vector<VARIANT> values;
    ~Arguments() {
        for (VARIANT& v : values)
            VariantClear(&v);
    }
};

// Decodes one argument by its declared type. GDBus has already checked the message against the
// introspection data, so the getters meet the type they expect. The budget is passed by reference
// and shared by the whole call, which limits the sum and not just each argument.
HRESULT decodeParam(GVariant* wire, ParamType type, VARIANT* out, WireBudget& budget, const WireObjectResolver& resolve,
                    std::string* why) {
    VariantInit(out);
    switch (type) {
    case ParamType::Bstr: {
        gsize length = 0;
        const gchar* text = g_variant_get_string(wire, &length);
        // Compared before subtracting, since the budget would otherwise wrap: with 100 bytes left,
        // a text of 60 leaves 40, and a following one of 50 is refused.
        if (length > budget.textBytes) {
            *why = "too much text";
            return E_OUTOFMEMORY;
        }
        budget.textBytes -= length;
        out->vt = VT_BSTR;
        out->bstrVal = SysAllocStringUtf8(std::string(text, length));
        return S_OK;
    }
    case ParamType::Long:
        out->vt = VT_I4;
        out->lVal = g_variant_get_int32(wire);
        return S_OK;
    case ParamType::Bool:
        out->vt = VT_BOOL;
        out->boolVal = g_variant_get_boolean(wire) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case ParamType::Dispatch: {
        const std::string path = g_variant_get_string(wire, nullptr);
        IDispatch* object = resolve(path);
        if (!object) {
            *why = "no object at " + path;
            return E_INVALIDARG;
        }
        out->vt = VT_DISPATCH;
        // The reference that resolve counted moves into the VARIANT and is given back by
        // VariantClear.
        out->punkVal = object;
        return S_OK;
    }
    case ParamType::Variant: return DecodeWireVariant(wire, out, budget, resolve, why);
    case ParamType::SafeArray: {
        SAFEARRAY* array = nullptr;
        const HRESULT hr = DecodeWireArray(wire, &array, budget, resolve, why);
        if (SUCCEEDED(hr)) {
            out->vt = VT_ARRAY | VT_VARIANT;
            out->parray = array;
        }
        return hr;
    }
    case ParamType::None: break;
    }
    return E_UNEXPECTED;
}

// Wraps the result in the one-element tuple a D-Bus answer needs. The declared type decides the
// shape: a result of another type is sent as an empty text, 0, false, "/" or an empty list, so the
// answer still matches the introspection data.
GVariant* encodeResult(ParamType type, const VARIANT& result, const WireObjectPublisher& publish) {
    switch (type) {
    case ParamType::Bstr: return g_variant_new("(s)", result.vt == VT_BSTR ? Utf8FromBstr(result.bstrVal).c_str() : "");
    case ParamType::Long: return g_variant_new("(i)", result.vt == VT_I4 ? result.lVal : 0);
    case ParamType::Bool: return g_variant_new("(b)", result.vt == VT_BOOL && result.boolVal != VARIANT_FALSE);
    case ParamType::Dispatch: {
        std::string path = "/";
        // QueryInterface counts a reference for this pointer, and publish takes it over.
        IDispatch* object = nullptr;
        if (result.vt == VT_DISPATCH && result.punkVal &&
            SUCCEEDED(result.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object))))
            path = publish(object);
        return g_variant_new("(o)", path.c_str());
    }
    case ParamType::Variant: return g_variant_new("(@(qv))", EncodeWireVariant(result, publish));
    case ParamType::SafeArray:
        return g_variant_new("(@a(qv))",
                             EncodeWireArray(result.vt == (VT_ARRAY | VT_VARIANT) ? result.parray : nullptr, publish));
    case ParamType::None: break;
    }
    return g_variant_new("()");
}

// Whether the answer can be put on the bus: GLib drops an answer it cannot
// serialise with no more than a warning, and the caller would wait for it
// until its own timeout.
bool travels(GDBusMethodInvocation* invocation, GVariant* reply, std::string* why) {
    GDBusMessage* message = g_dbus_message_new_method_reply(g_dbus_method_invocation_get_message(invocation));
    // The caller has already sunk the reply, so the message adds a reference of its own and the
    // reply outlives the unref below.
    g_dbus_message_set_body(message, reply);
    gsize size = 0;
    GError* error = nullptr;
    guchar* blob = g_dbus_message_to_blob(message, &size, G_DBUS_CAPABILITY_FLAGS_NONE, &error);
    g_object_unref(message);
    const bool made = blob != nullptr;
    g_free(blob);
    if (made)
        return true;
    *why = error->message;
    g_error_free(error);
    return false;
}

// Calls the member with the arguments and answers the invocation.
void invokeAndReturn(AutomationBus::State* state, IDispatch* object, const MemberInfo& member, Arguments& args,
                     ParamType resultType, const char* sender, GDBusMethodInvocation* invocation) {
    DISPPARAMS params{args.values.data(), static_cast<UINT>(args.values.size())};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info;
    // A member that is not a method is read as a property.
    const WORD flags = member.kind == MemberKind::Method ? DISPATCH_METHOD : DISPATCH_PROPERTYGET;
    // The call may lead to the entry being dropped, for instance when the member runs code that
    // handles other bus calls. This reference keeps the object alive for the lines after Invoke.
    object->AddRef();
    const HRESULT hr = object->Invoke(member.dispid, flags, &params, &result, &info, nullptr);
    std::string why;
    if (FAILED(hr)) {
        returnFailure(invocation, hr, info, object->GetTypeTable().name);
    } else if (!WireVariantFits(result, WireLimits(), state->maxCallBytes, &why)) {
        returnError(invocation, E_OUTOFMEMORY, object->GetTypeTable().name, why);
    } else {
        const std::string who = sender ? sender : "";
        // Encoding publishes each object in the result for the sender, so the cheaper size check
        // comes before it. Sinking the floating reply makes it ours, to be measured, tried and
        // released below on each path.
        GVariant* reply = g_variant_ref_sink(encodeResult(
            resultType, result, [state, &who](IDispatch* published) { return state->publish(published, who); }));
        // The count above is from above; this is the encoded size itself.
        if (g_variant_get_size(reply) > state->maxCallBytes)
            returnError(invocation, E_OUTOFMEMORY, object->GetTypeTable().name, "the answer is too large");
        else if (!travels(invocation, reply, &why))
            returnError(invocation, DISP_E_TYPEMISMATCH, object->GetTypeTable().name,
                        "the answer cannot travel on the bus: " + why);
        else
            g_dbus_method_invocation_return_value(invocation, reply);
        g_variant_unref(reply);
    }
    VariantClear(&result);
    object->Release();
}

// Handles the calls on both interfaces of an object. Release, GetIDsOfNames and Invoke come in on
// the dispatch interface; a call on the object's own interface is looked up by method name in its
// type table.
void onObjectCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar* interfaceName, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* target = static_cast<AutomationBus::State::Target*>(data);
    AutomationBus::State* state = target->state;
    const auto found = state->objects.find(target->id);
    if (found == state->objects.end()) {
        returnError(invocation, E_INVALIDARG, "Automation", "no such object");
        return;
    }
    AutomationBus::State::Entry* entry = found->second.get();
    const std::string who = sender ? sender : "";
    // Comes before the Release branch, so a successor can also release references it has just
    // taken over.
    state->adopt(*entry, who);
    if (g_variant_get_size(parameters) > state->maxCallBytes) {
        returnError(invocation, E_OUTOFMEMORY, "Automation", "the call is too large");
        return;
    }
    const WireObjectResolver resolve = [state](const std::string& path) { return state->resolve(path); };
    WireBudget budget;
    std::string why;
    IDispatch* object = entry->object;
    const InterfaceInfo& table = *entry->table;
    if (g_strcmp0(interfaceName, kDispatchInterface) == 0) {
        if (g_strcmp0(method, "Release") == 0) {
            const auto held = entry->holders.find(who);
            if (held == entry->holders.end()) {
                returnError(invocation, E_FAIL, "Automation", "the caller holds no reference to this object");
                return;
            }
            if (--held->second == 0)
                entry->holders.erase(held);
            // Read before the answer is sent, and the drop follows it, so the caller does not wait
            // for the object's teardown.
            const bool unheld = entry->holders.empty();
            g_dbus_method_invocation_return_value(invocation, g_variant_new("()"));
            if (unheld)
                state->drop(target->id);
            return;
        }
        if (g_strcmp0(method, "GetIDsOfNames") == 0) {
            const gchar* name = nullptr;
            g_variant_get(parameters, "(&s)", &name);
            DISPID id = DISPID_UNKNOWN;
            const HRESULT hr = object->GetIDsOfNames(name, &id);
            if (FAILED(hr))
                returnError(invocation, hr, table.name, std::string("Unknown name: ") + name);
            else
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", id));
            return;
        }
        // Invoke: the dispid and every argument as a VARIANT.
        gint32 dispid = 0;
        GVariant* list = nullptr;
        g_variant_get(parameters, "(i@a(qv))", &dispid, &list);
        SAFEARRAY* array = nullptr;
        const HRESULT decoded = DecodeWireArray(list, &array, budget, resolve, &why);
        g_variant_unref(list);
        if (FAILED(decoded)) {
            returnError(invocation, decoded, table.name, why);
            return;
        }
        const MemberInfo* member = table.byDispid(dispid);
        if (!member) {
            SafeArrayDestroy(array);
            returnError(invocation, DISP_E_MEMBERNOTFOUND, table.name, standardText(DISP_E_MEMBERNOTFOUND));
            return;
        }
        Arguments args;
        args.values.resize(array->cElements);
        for (ULONG i = 0; i < array->cElements; ++i) {
            args.values[i] = array->pvData[i];  // moved out of the array
            // Emptying the slot leaves the argument as the value's only owner; otherwise
            // SafeArrayDestroy and Arguments would both free it.
            VariantInit(&array->pvData[i]);
        }
        SafeArrayDestroy(array);
        // The dispatch interface declares its result as (qv), so the type in the member's entry is
        // not used here.
        invokeAndReturn(state, object, *member, args, ParamType::Variant, sender, invocation);
        return;
    }
    const MemberInfo* member = table.byName(method);
    if (!member) {
        returnError(invocation, DISP_E_MEMBERNOTFOUND, table.name, standardText(DISP_E_MEMBERNOTFOUND));
        return;
    }
    // For parameters (Bstr, optional Variant, optional Variant) the tail is 1: child 0 is decoded
    // as the text and child 1 is the list. A list with one element then makes two arguments in
    // all, and an empty one makes one.
    const std::size_t tail = optionalTail(*member);
    Arguments args;
    for (std::size_t i = 0; i < tail; ++i) {
        GVariant* child = g_variant_get_child_value(parameters, i);
        VARIANT value;
        const HRESULT hr = decodeParam(child, member->params[i].type, &value, budget, resolve, &why);
        g_variant_unref(child);
        if (FAILED(hr)) {
            returnError(invocation, hr, table.name, why);
            return;
        }
        args.values.push_back(value);
    }
    // The list itself is always sent when a member has a tail, even if empty, so child `tail`
    // exists here.
    if (tail < member->params.size()) {
        GVariant* list = g_variant_get_child_value(parameters, tail);
        SAFEARRAY* array = nullptr;
        const HRESULT hr = DecodeWireArray(list, &array, budget, resolve, &why);
        g_variant_unref(list);
        if (FAILED(hr)) {
            returnError(invocation, hr, table.name, why);
            return;
        }
        for (ULONG i = 0; i < array->cElements; ++i) {
            args.values.push_back(array->pvData[i]);
            VariantInit(&array->pvData[i]);
        }
        SafeArrayDestroy(array);
    }
    invokeAndReturn(state, object, *member, args, member->result, sender, invocation);
}

void onClassCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*, GVariant*,
                 GDBusMethodInvocation* invocation, gpointer data) {
    auto* klass = static_cast<AutomationBus::State::Class*>(data);
    IDispatch* object = nullptr;
    // Clears an error left by earlier work on this thread, which would otherwise be reported as
    // the reason for this failure.
    ClearErrorInfo();
    // A null outer object means no aggregation. The new object's reference goes to publish, which
    // makes the sender its first holder.
    const HRESULT hr = klass->object.factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
    if (FAILED(hr) || !object) {
        EXCEPINFO info;
        GetErrorInfo(&info);
        returnFailure(invocation, FAILED(hr) ? hr : E_UNEXPECTED, info, klass->object.name.c_str());
        return;
    }
    const std::string path = klass->state->publish(object, sender ? sender : "");
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
}

const GDBusInterfaceVTable kObjectVTable = {onObjectCall, nullptr, nullptr, {nullptr}};
const GDBusInterfaceVTable kClassVTable = {onClassCall, nullptr, nullptr, {nullptr}};

// Called when the name is taken or lost. The objects stay registered, so clients can still reach
// them by the connection's unique name. The connection is null when it was closed, and then there
// is no such name to log.
void onNameLost(GDBusConnection* connection, const gchar* name, gpointer data) {
    auto* state = static_cast<AutomationBus::State*>(data);
    if (state->log && connection)
        state->log(std::string(name) + " is owned by another process: serving under " +
                   g_dbus_connection_get_unique_name(connection));
}

}  // namespace

const GDBusInterfaceVTable& objectVTable() { return kObjectVTable; }

// The fixed form "0x<code> <source>: <text>" lets a caller read the code back from the message:
// E_FAIL from "Doc" without a description gives "0x80004005 Doc: Unspecified error".
std::string AutomationBus::errorText(HRESULT code, const std::string& source, const std::string& description) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08" PRIX32, static_cast<std::uint32_t>(code));
    return std::string(hex) + " " + source + ": " + (description.empty() ? standardText(code) : description);
}

// Describes an object as D-Bus XML, from which GDBus checks incoming calls. Names go in unescaped,
// so a type table has to use names that are valid on D-Bus.
std::string AutomationBus::introspection(const InterfaceInfo& table) {
    std::string xml = "<node><interface name='org.vantor.";
    xml += table.name;
    xml += "'>";
    for (const MemberInfo& member : table.members) {
        xml += "<method name='";
        xml += member.name;
        xml += "'>";
        const std::size_t tail = optionalTail(member);
        for (std::size_t i = 0; i < tail; ++i)
            xml += std::string("<arg direction='in' name='") + member.params[i].name + "' type='" +
                   wireType(member.params[i].type) + "'/>";
        // The whole optional tail becomes one argument, as onObjectCall expects it.
        if (tail < member.params.size())
            xml += "<arg direction='in' name='optional' type='a(qv)'/>";
        if (member.result != ParamType::None)
            xml += std::string("<arg direction='out' name='result' type='") + wireType(member.result) + "'/>";
        xml += "</method>";
    }
    xml += "</interface><interface name='";
    xml += kDispatchInterface;
    xml += "'><method name='GetIDsOfNames'><arg direction='in' name='name' type='s'/>"
           "<arg direction='out' name='dispid' type='i'/></method>"
           "<method name='Invoke'><arg direction='in' name='dispid' type='i'/>"
           "<arg direction='in' name='args' type='a(qv)'/><arg direction='out' name='result' type='(qv)'/></method>"
           "<method name='Release'/></interface></node>";
    return xml;
}

// Takes over the factories whether or not it succeeds: they are released here when there is no
// bus, and otherwise by the destructor. The error text is written only if the caller passed a
// place for it.
std::unique_ptr<AutomationBus> AutomationBus::start(std::vector<ClassObject> classes,
                                                    std::function<void(const std::string&)> log, std::string* error,
                                                    unsigned graceMs, std::size_t maxCallBytes) {
    GError* e = nullptr;
    auto state = std::make_unique<State>();
    state->graceMs = graceMs;
    state->maxCallBytes = maxCallBytes;
    state->log = std::move(log);
    state->bus = SievedSessionBus(&e);
    if (!state->bus) {
        if (error)
            *error = e ? e->message : "no session bus";
        if (e)
            g_error_free(e);
        for (ClassObject& c : classes)
            c.factory->Release();
        return nullptr;
    }
    const std::string factoryXml = std::string("<node><interface name='") + kFactoryInterface +
                                   "'><method name='CreateInstance'><arg direction='out' name='object' "
                                   "type='o'/></method></interface></node>";
    state->factoryNode = g_dbus_node_info_new_for_xml(factoryXml.c_str(), nullptr);
    for (ClassObject& c : classes) {
        auto klass = std::make_unique<State::Class>();
        // A plain pointer to State is safe to keep in the callbacks because only the unique_ptr is
        // moved into the server below; State itself stays at the same address.
        klass->state = state.get();
        klass->object = c;
        const std::string path = std::string(kRootPath) + "/class/" + c.name;
        klass->registration = g_dbus_connection_register_object(
            state->bus, path.c_str(), state->factoryNode->interfaces[0], &kClassVTable, klass.get(), nullptr, nullptr);
        state->classes.push_back(std::move(klass));
    }
    // Without queueing, a name owned by another process is reported through onNameLost at once,
    // and the name is not taken over later. The objects are registered first, so a client that
    // sees the name appear finds them in place.
    state->name = g_bus_own_name_on_connection(state->bus, kBusName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr,
                                               onNameLost, state.get(), nullptr);
    std::unique_ptr<AutomationBus> server(new AutomationBus);
    server->state = std::move(state);
    return server;
}

// Ends the callbacks first, then drops the objects and classes, and lets go of the connection
// last, since each step before it still uses the bus.
AutomationBus::~AutomationBus() {
    if (!state)
        return;
    for (auto& watched : state->watches)
        g_bus_unwatch_name(watched.second);
    state->watches.clear();
    if (state->sweeper) {
        // The sweeper is looked up in the calling thread's default context, so the server has to
        // be destroyed under the same context on which vanished attached it.
        GMainContext* context = g_main_context_ref_thread_default();
        if (GSource* source = g_main_context_find_source_by_id(context, state->sweeper))
            g_source_destroy(source);
        g_main_context_unref(context);
    }
    state->sweeper = 0;
    // Starts again from the first entry each time, because releasing an object may change the map.
    while (!state->objects.empty())
        state->drop(state->objects.begin()->first);
    for (auto& klass : state->classes) {
        if (klass->registration)
            g_dbus_connection_unregister_object(state->bus, klass->registration);
        klass->object.factory->Release();
    }
    g_bus_unown_name(state->name);
    // A round trip: every answer and the name's release reach the bus first.
    if (GVariant* id = g_dbus_connection_call_sync(state->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"),
                                                   G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr))
        g_variant_unref(id);
    // The descriptions go after the registrations made from them; a table whose parse failed has a
    // null entry.
    for (auto& node : state->nodes)
        if (node.second)
            g_dbus_node_info_unref(node.second);
    if (state->factoryNode)
        g_dbus_node_info_unref(state->factoryNode);
    g_object_unref(state->bus);
}

std::string AutomationBus::uniqueName() const { return g_dbus_connection_get_unique_name(state->bus); }

std::size_t AutomationBus::liveObjects() const { return state->objects.size(); }

}  // namespace win

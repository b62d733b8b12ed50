// The automation server on a session bus of its own (dbus-run-session):
// a client connection of the test calls a small test class.
#include "platform/com/AutomationBus.h"

#include "support/RawBusClient.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace win {
namespace {

int liveEchoes = 0;

const InterfaceInfo& IEcho() {
    static const InterfaceInfo table{
        "IEcho",
        {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}},
        {
            {1,
             "Echo",
             MemberKind::Method,
             {{"text", ParamType::Bstr}, {"a", ParamType::Variant, true}, {"b", ParamType::Variant, true}},
             ParamType::SafeArray},
            {2, "Make", MemberKind::Method, {}, ParamType::Dispatch},
            {3, "Fail", MemberKind::Method, {}},
            {4, "Count", MemberKind::PropertyGet, {}, ParamType::Long},
            {5, "Nest", MemberKind::Method, {{"depth", ParamType::Long}}, ParamType::SafeArray},
            {6, "Big", MemberKind::Method, {{"bytes", ParamType::Long}}, ParamType::Bstr},
            {7, "Result", MemberKind::Method, {{"which", ParamType::Long}}, ParamType::Variant},
        }};
    return table;
}

// Answers every argument it was given (omitted ones as VT_ERROR).
class Echo final : public DispatchObject {
public:
    Echo() : DispatchObject(IEcho(), true) { ++liveEchoes; }
    ~Echo() override { --liveEchoes; }

protected:
    HRESULT InvokeMember(const MemberInfo& member, VARIANT* args, VARIANT* result) override {
        switch (member.dispid) {
        case 1: {
            SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 3);
            for (LONG i = 0; i < 3; ++i)
                SafeArrayPutElement(array, &i, &args[i]);
            result->vt = VT_ARRAY | VT_VARIANT;
            result->parray = array;
            return S_OK;
        }
        case 2:
            result->vt = VT_DISPATCH;
            result->punkVal = make();
            return S_OK;
        case 3: SetErrorInfo("Test.Echo", "it failed", E_FAIL); return E_FAIL;
        case 4:
            result->vt = VT_I4;
            result->lVal = liveEchoes;
            return S_OK;
        case 5: {
            // An array holding an array, `depth` arrays in all.
            SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 0);
            for (LONG i = 1; i < args[0].lVal; ++i) {
                SAFEARRAY* outer = SafeArrayCreateVector(VT_VARIANT, 0, 1);
                outer->pvData[0].vt = VT_ARRAY | VT_VARIANT;
                outer->pvData[0].parray = array;
                array = outer;
            }
            result->vt = VT_ARRAY | VT_VARIANT;
            result->parray = array;
            return S_OK;
        }
        case 6:
            // A text of that many bytes; failing with one for a negative count.
            if (args[0].lVal < 0) {
                SetErrorInfo("Test.Echo", std::string(static_cast<std::size_t>(-args[0].lVal), 'e'), E_FAIL);
                return E_FAIL;
            }
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocStringUtf8(std::string(static_cast<std::size_t>(args[0].lVal), 'x'));
            return S_OK;
        case 7: return result7(args[0].lVal, result);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    // The results a script's answer may hold: 0 nil, 1 a number, 2 a text,
    // 3 a table, 4 an object a script returns (no automation object: empty),
    // 5 a table holding nil and an object, 6 an automation object.
    static HRESULT result7(LONG which, VARIANT* result) {
        const auto number = [](VARIANT* v, double d) {
            v->vt = VT_R8;
            v->dblVal = d;
        };
        const auto list = [](VARIANT* v, ULONG count) {
            v->vt = VT_ARRAY | VT_VARIANT;
            v->parray = SafeArrayCreateVector(VT_VARIANT, 0, count);
            return v->parray->pvData;
        };
        switch (which) {
        case 0: result->vt = VT_NULL; break;
        case 1: number(result, 42); break;
        case 2:
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocStringUtf8("x");
            break;
        case 3: {
            VARIANT* items = list(result, 2);
            number(&items[0], 1);
            items[1].vt = VT_BSTR;
            items[1].bstrVal = SysAllocStringUtf8("y");
            break;
        }
        case 4: result->vt = VT_EMPTY; break;
        case 5: {
            VARIANT* items = list(result, 3);
            number(&items[0], 1);
            items[1].vt = VT_NULL;
            items[2].vt = VT_EMPTY;
            break;
        }
        case 6:
            result->vt = VT_DISPATCH;
            result->punkVal = make();
            break;
        }
        return S_OK;
    }

public:
    static IDispatch* make() {
        auto* echo = new Echo;
        echo->AddRef();
        return echo;
    }
};

constexpr std::size_t kTestCallLimit = 1u << 20;

class Bus : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
        context = g_main_context_new();
        g_main_context_push_thread_default(context);
        std::string error;
        server = AutomationBus::start({{"Echo", new ClassFactory([](IDispatch** object) {
                                            *object = Echo::make();
                                            return S_OK;
                                        }),
                                        &IEcho()}},
                                      nullptr, &error, 100, kTestCallLimit);
        ASSERT_NE(server, nullptr) << error;
        client = connect();
    }
    void TearDown() override {
        if (client)
            close(client);
        server.reset();
        if (context) {
            g_main_context_pop_thread_default(context);
            g_main_context_unref(context);
        }
        EXPECT_EQ(liveEchoes, 0);
    }

    static GDBusConnection* connect() {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusConnection* c =
            g_dbus_connection_new_for_address_sync(address,
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, nullptr);
        g_free(address);
        return c;
    }

    void close(GDBusConnection*& c) {
        g_dbus_connection_close_sync(c, nullptr, nullptr);
        g_object_unref(c);
        c = nullptr;
    }

    // One call from the client; the server answers on this thread.
    std::string call(GDBusConnection* from, const std::string& path, const char* interface, const char* method,
                     const char* parameters = nullptr) {
        GVariant* args = parameters ? g_variant_parse(nullptr, parameters, nullptr, nullptr, nullptr) : nullptr;
        return callWith(from, path, interface, method, args);
    }

    // The same with the parameters built by the caller (the call takes them).
    std::string callWith(GDBusConnection* from, const std::string& path, const char* interface, const char* method,
                         GVariant* args) {
        return callWithTimeout(from, path, interface, method, args, 60000);
    }

    // The same, waiting at most timeoutMs for the answer (a call that gets
    // none answers with GLib's timeout error).
    std::string callWithTimeout(GDBusConnection* from, const std::string& path, const char* interface,
                                const char* method, GVariant* args, int timeoutMs) {
        std::atomic<bool> done{false};
        std::string answer;
        const std::string destination = server->uniqueName();
        std::thread caller([&] {
            GError* error = nullptr;
            GVariant* reply =
                g_dbus_connection_call_sync(from, destination.c_str(), path.c_str(), interface, method, args, nullptr,
                                            G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error);
            if (reply) {
                gchar* text = g_variant_print(reply, FALSE);
                answer = text;
                g_free(text);
                g_variant_unref(reply);
            } else {
                gchar* remote = g_dbus_error_get_remote_error(error);
                g_dbus_error_strip_remote_error(error);
                answer = std::string("error ") + (remote ? remote : "") + " " + error->message;
                g_free(remote);
                g_error_free(error);
            }
            done = true;
            g_main_context_wakeup(context);
        });
        while (!done)
            g_main_context_iteration(context, TRUE);
        caller.join();
        return answer;
    }

    // The object path in a reply "(objectpath '/…',)".
    static std::string pathIn(const std::string& reply) {
        const std::size_t open = reply.find('\'');
        return reply.substr(open + 1, reply.find('\'', open + 1) - open - 1);
    }

    std::string create() {
        return pathIn(
            call(client, "/org/vantor/Automation/class/Echo", "org.vantor.Automation.ClassFactory", "CreateInstance"));
    }

    GMainContext* context = nullptr;
    std::unique_ptr<AutomationBus> server;
    GDBusConnection* client = nullptr;
};

TEST_F(Bus, MembersTakeTypedParametersAndTrailingOptionalVariantsTogether) {
    const std::string echo = create();
    EXPECT_EQ(echo, "/org/vantor/Automation/object/1");
    EXPECT_EQ(call(client, echo, "org.vantor.IEcho", "Echo", "('t', [(uint16 10, <-2147352572>), (8, <'x'>)])"),
              "([(8, <'t'>), (10, <-2147352572>), (8, <'x'>)],)");
    EXPECT_EQ(call(client, echo, "org.vantor.Automation.Dispatch", "GetIDsOfNames", "('echo',)"), "(1,)");
    EXPECT_EQ(call(client, echo, "org.vantor.Automation.Dispatch", "Invoke", "(4, @a(qv) [])"), "((3, <1>),)");
    // The same object handed out again keeps its path.
    const std::string made = pathIn(call(client, echo, "org.vantor.IEcho", "Make"));
    EXPECT_EQ(made, "/org/vantor/Automation/object/2");
    EXPECT_EQ(server->liveObjects(), 2u);
}

// Every result is answered, the ones without a value (nil, an object a
// script returns) as a marker byte, through the member and through Invoke.
TEST_F(Bus, EveryResultIsAnswered) {
    const std::string echo = create();
    // Whole answers, but for the object's: a new path each time.
    const char* const results[] = {
        "((1, <byte 0x00>),)",
        "((5, <42.0>),)",
        "((8, <'x'>),)",
        "((8204, <[(uint16 5, <1.0>), (8, <'y'>)]>),)",
        "((0, <byte 0x00>),)",
        "((8204, <[(uint16 5, <1.0>), (1, <byte 0x00>), (0, <byte 0x00>)]>),)",
        "((9, <objectpath '/org/vantor/Automation/object/",
    };
    for (int which = 0; which < 7; ++which) {
        const std::string n = std::to_string(which);
        const std::string direct = call(client, echo, "org.vantor.IEcho", "Result", ("(" + n + ",)").c_str());
        const std::string late =
            call(client, echo, "org.vantor.Automation.Dispatch", "Invoke", ("(7, [(uint16 3, <" + n + ">)])").c_str());
        EXPECT_EQ(direct.substr(0, std::strlen(results[which])), results[which]) << which;
        EXPECT_EQ(late.substr(0, std::strlen(results[which])), results[which]) << which;
    }
    // What travels back as an argument comes in as it went.
    EXPECT_EQ(call(client, echo, "org.vantor.IEcho", "Echo", "('t', [(uint16 1, <byte 0>), (0, <byte 0>)])"),
              "([(8, <'t'>), (1, <byte 0x00>), (0, <byte 0x00>)],)");
}

TEST_F(Bus, BadCallsAnswerErrorsAndRunNothing) {
    const std::string echo = create();
    struct Case {
        const char* interface;
        const char* method;
        const char* args;
        const char* answer;
    };
    const Case cases[] = {
        {"org.vantor.IEcho", "Echo", "('t', [(uint16 3, <1>), (3, <2>), (3, <3>)])",
         "error org.vantor.Automation.Error 0x8002000E IEcho: Invalid number of parameters."},
        {"org.vantor.IEcho", "Echo", "('t', [(uint16 20, <int64 1>)])",
         "error org.vantor.Automation.Error 0x80020008 IEcho: VARTYPE 20 does not travel"},
        {"org.vantor.IEcho", "Echo", "('t', [(uint16 9, <objectpath '/x'>)])",
         "error org.vantor.Automation.Error 0x80070057 IEcho: no object at /x"},
        {"org.vantor.Automation.Dispatch", "Invoke", "(99, @a(qv) [])",
         "error org.vantor.Automation.Error 0x80020003 IEcho: Member not found."},
        {"org.vantor.Automation.Dispatch", "Invoke", "(1, [(uint16 3, <1>)])",
         "error org.vantor.Automation.Error 0x80020005 IEcho: Type mismatch."},
        {"org.vantor.IEcho", "Fail", nullptr, "error org.vantor.Automation.Error 0x80004005 Test.Echo: it failed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(client, echo, c.interface, c.method, c.args), c.answer);
    // Parameters of the wrong D-Bus type never reach the object.
    EXPECT_EQ(call(client, echo, "org.vantor.IEcho", "Echo", "(1, @a(qv) [])").rfind("error ", 0), 0u);
    EXPECT_EQ(server->liveObjects(), 1u);
}

// A call larger than the bus layer takes (64 MiB in the program; the test
// server takes 1 MiB, since the bus daemon itself refuses messages near
// the program's limit) is refused before any of it is read into values;
// one just under it runs.
TEST_F(Bus, ACallOverTheLimitIsRefusedBeforeItIsRead) {
    const std::string echo = create();
    const auto echoOf = [&](std::size_t bytes) {
        const std::string text(bytes, 'x');
        GVariantBuilder values;
        g_variant_builder_init(&values, G_VARIANT_TYPE("a(qv)"));
        g_variant_builder_add(&values, "(qv)", guint16(8), g_variant_new_string(text.c_str()));
        return callWith(client, echo, "org.vantor.IEcho", "Echo", g_variant_new("(sa(qv))", "t", &values));
    };
    EXPECT_EQ(echoOf(kTestCallLimit + 1),
              "error org.vantor.Automation.Error 0x8007000E Automation: the call is too large");
    EXPECT_EQ(echoOf(kTestCallLimit - 4096).rfind("([(8, <'t'>), (8, <'x", 0), 0u);
    EXPECT_EQ(server->liveObjects(), 1u);
}

// An answer past what the bus carries (arrays nested more deeply than a
// call may be, more bytes than the server's limit, an error's text of any
// size) would cost the server its connection, and every client its
// objects: the call is answered with an error instead and the server goes
// on. A request nested too deeply is refused as well.
TEST_F(Bus, AnswersPastTheBusBoundsAreErrorsAndTheConnectionStays) {
    const std::string echo = create();
    const auto nested = [](int depth) {
        GVariant* value = g_variant_new("(qv)", guint16(VT_I4), g_variant_new_int32(1));
        for (int i = 0; i < depth; ++i) {
            GVariantBuilder list;
            g_variant_builder_init(&list, G_VARIANT_TYPE("a(qv)"));
            g_variant_builder_add_value(&list, value);
            value = g_variant_new("(qv)", guint16(VT_ARRAY | VT_VARIANT), g_variant_builder_end(&list));
        }
        GVariantBuilder values;
        g_variant_builder_init(&values, G_VARIANT_TYPE("a(qv)"));
        g_variant_builder_add_value(&values, value);
        return g_variant_new("(sa(qv))", "t", &values);
    };
    const std::string limit = std::to_string(kTestCallLimit + 1);
    const std::string longError = std::to_string(-2 * static_cast<long>(kTestCallLimit));
    struct Case {
        const char* method;
        std::string args;
        const char* answer;
    };
    const Case cases[] = {
        {"Nest", "(16,)", "([(8204, <[(uint16 8204, <[(uint16 8204,"},
        {"Nest", "(30,)", "error org.vantor.Automation.Error 0x8007000E IEcho: arrays nested too deeply"},
        {"Big", "(" + limit + ",)", "error org.vantor.Automation.Error 0x8007000E IEcho: the answer is too large"},
        {"Big", "(" + longError + ",)", "error org.vantor.Automation.Error 0x80004005 Test.Echo: eeee"},
    };
    for (const Case& c : cases) {
        const std::string answer = call(client, echo, "org.vantor.IEcho", c.method, c.args.c_str());
        EXPECT_EQ(answer.substr(0, std::strlen(c.answer)), c.answer) << c.method << c.args;
        EXPECT_LT(answer.size(), kTestCallLimit / 8) << c.method << c.args;
        EXPECT_EQ(call(client, echo, "org.vantor.IEcho", "Count"), "(1,)") << c.method << c.args;
    }
    EXPECT_EQ(callWith(client, echo, "org.vantor.IEcho", "Echo", nested(20)),
              "error org.vantor.Automation.Error 0x8007000E IEcho: arrays nested too deeply");
    EXPECT_EQ(call(client, echo, "org.vantor.IEcho", "Count"), "(1,)");
}

// Messages GLib cannot decode: an a(qv) nested past the bus's own limit
// (the bus cuts its sender off), and a (qv) whose value is variants
// holding arrays 31 deep, which passes the bus and is past what GLib
// reads (its sender gets an error at once, naming the interface no object
// has that the call was turned into). Neither costs the server its
// connection: the server's objects answer the next caller.
TEST_F(Bus, AMessageTheServerCannotDecodeLeavesItsConnectionUp) {
    const std::string echo = create();
    const auto nestedArrays = [](int depth) {
        GVariant* value = g_variant_new("(qv)", guint16(VT_I4), g_variant_new_int32(1));
        for (int i = 1; i < depth; ++i) {
            GVariant* list = g_variant_new_array(G_VARIANT_TYPE("(qv)"), &value, 1);
            value = g_variant_new("(qv)", guint16(VT_ARRAY | VT_VARIANT), list);
        }
        return g_variant_new("(s@a(qv))", "t", g_variant_new_array(G_VARIANT_TYPE("(qv)"), &value, 1));
    };
    const auto variantsOfArrays = [](int depth) {
        GVariant* inner = g_variant_new_int32(1);
        for (int i = 0; i < depth; ++i)
            inner = g_variant_new_variant(g_variant_new_array(nullptr, &inner, 1));
        GVariant* value = g_variant_new("(qv)", guint16(VT_I4), inner);
        return g_variant_new("(s@a(qv))", "t", g_variant_new_array(G_VARIANT_TYPE("(qv)"), &value, 1));
    };
    struct Case {
        const char* name;
        GVariant* args;
        const char* answer;
    };
    const Case cases[] = {
        {"a(qv) 22 deep", nestedArrays(22), "error  The connection is closed"},
        {"variants of arrays 31 deep", variantsOfArrays(31),
         "error org.freedesktop.DBus.Error.UnknownMethod No such interface “org.vantor.Error.ArgumentsCannotBeRead”"},
    };
    for (const Case& c : cases) {
        GDBusConnection* hostile = connect();
        const std::string answer = callWithTimeout(hostile, echo, "org.vantor.IEcho", "Echo", c.args, 2000);
        EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << c.name << ": " << answer;
        close(hostile);
        GDBusConnection* next = connect();
        EXPECT_EQ(call(next, echo, "org.vantor.IEcho", "Count"), "(1,)") << c.name;
        close(next);
        EXPECT_EQ(call(client, echo, "org.vantor.IEcho", "Count"), "(1,)") << c.name;
    }
}

// The same through the bus daemon itself, from a client that writes its
// bytes by hand: 20 levels of (q, v) around an empty array are read and
// refused, 21 pass the daemon and are past what GLib reads (refused at
// once, unread, as a call to an interface no object has: the caller never
// waits for an answer that does not come), 22 cost the sender its
// connection. The server answers the next caller each time.
TEST_F(Bus, NestedArgumentsThroughTheBusDaemonLeaveTheServerUp) {
    using testing_support::RawBusClient;
    const std::string echo = create();
    const struct {
        int levels;
        RawBusClient::Answer answer;
    } cases[] = {
        {20, RawBusClient::Answer::Error},
        {21, RawBusClient::Answer::Error},
        {22, RawBusClient::Answer::Disconnected},
    };
    for (const auto& c : cases) {
        std::atomic<bool> done{false};
        RawBusClient::Answer answer = RawBusClient::Answer::Reply;
        const std::string destination = server->uniqueName();
        std::thread hostile([&] {
            RawBusClient raw;
            answer = raw.connected() ? raw.call(destination, echo, "org.vantor.IEcho", "Echo", "sa(qv)",
                                                RawBusClient::nestedArguments("t", c.levels), 2000)
                                     : RawBusClient::Answer::Reply;
            done = true;
            g_main_context_wakeup(context);
        });
        while (!done)
            g_main_context_iteration(context, TRUE);
        hostile.join();
        EXPECT_EQ(answer, c.answer) << c.levels;
        GDBusConnection* next = connect();
        EXPECT_EQ(call(next, echo, "org.vantor.IEcho", "Count"), "(1,)") << c.levels;
        close(next);
    }
}

TEST_F(Bus, ReleaseUnexportsTheObjectAndOnlyItsHolderMayRelease) {
    const std::string echo = create();
    GDBusConnection* other = connect();
    EXPECT_EQ(call(other, echo, "org.vantor.Automation.Dispatch", "Release"),
              "error org.vantor.Automation.Error 0x80004005 Automation: the caller holds no reference to this object");
    close(other);
    EXPECT_EQ(call(client, echo, "org.vantor.Automation.Dispatch", "Release"), "()");
    EXPECT_EQ(server->liveObjects(), 0u);
    EXPECT_EQ(liveEchoes, 0);
    EXPECT_EQ(call(client, echo, "org.vantor.IEcho", "Count").rfind("error org.freedesktop.DBus.Error.Unknown", 0), 0u);
}

TEST_F(Bus, ObjectsOfAClientThatLeavesAreReleased) {
    const std::string echo = create();
    call(client, echo, "org.vantor.IEcho", "Make");
    ASSERT_EQ(liveEchoes, 2);
    close(client);
    // Released once the grace period after the client's name vanished ends.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (server->liveObjects() > 0 && std::chrono::steady_clock::now() < end)
        g_main_context_iteration(context, FALSE) || (std::this_thread::sleep_for(std::chrono::milliseconds(5)), true);
    EXPECT_EQ(server->liveObjects(), 0u);
    EXPECT_EQ(liveEchoes, 0);
}

}  // namespace
}  // namespace win

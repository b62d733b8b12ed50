#include "script/ScriptContext.h"

#include "core/DescribedCreatable.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/Security.h"
#include "core/settings/DebugSettings.h"
#include "core/stats/StatsItem.h"
#include "core/stats/StatsService.h"
#include "script/FunctionRef.h"
#include "script/LuaApi.h"
#include "script/ThreadExtraSpace.h"
#include "world/model/DataModel.h"
#include "world/parts/ModelInstance.h"

#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

using namespace VNT;
using ScriptTest::Capture;
using ScriptTest::newContext;

// The address sanitizer's count of the bytes allocated now; absent in a
// build without it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

// The debug settings are one object for the whole process, so they are put back after each test;
// otherwise a test that turns stack tracing off or io on would change what the next one sees.
class ScriptContextTest : public ::testing::Test {
protected:
    void SetUp() override { context = newContext(); }
    void TearDown() override {
        // Runs also after tests that closed the state themselves or never opened one, so closing
        // must accept a context without a state.
        context->closeState();
        DebugSettings::singleton()->setStackTracingEnabled(true);
        DebugSettings::singleton()->setIoEnabled(false);
    }

    // Runs the source and turns the outcome into one comparable string. Only std::runtime_error is
    // caught; another exception type leaves the helper and fails the test. Without a name the
    // context supplies its own chunk name, seen as "Script" in the coroutine test.
    std::string errorOf(int identity, const std::string& source, const char* name = nullptr) {
        try {
            context->execute(identity, source, name);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        // A marker rather than an empty string, so that a run that unexpectedly succeeds shows up
        // readably in a failed comparison.
        return "(no error)";
    }

    std::shared_ptr<ScriptContext> context;
};

}  // namespace

// What print and printidentity write, by identity and arguments.
TEST_F(ScriptContextTest, PrintsAndIdentities) {
    // The cases fix these rules: values are joined by one space, print() still writes one empty
    // message, and percent signs pass through, so the text must not be used as a format. A string
    // or number given to printidentity replaces the words before the identity, while a table is
    // ignored. The last two show that print calls the script's own tostring and takes a number
    // from it as text.
    struct Case {
        int identity;
        const char* source;
        const char* expected;
    } cases[] = {
        {2, "print()", ""},
        {2, "print(1, nil, true)", "1 nil true"},
        {2, "print('100% sure %s %d')", "100% sure %s %d"},
        {2, "printidentity()", "Current identity is 2"},
        {2, "printidentity('x')", "x 2"},
        {1, "printidentity()", "Current identity is 1"},
        {3, "printidentity('Cmd')", "Cmd 3"},
        {4, "printidentity(7)", "7 4"},
        {0, "printidentity({})", "Current identity is 0"},
        {2, "tostring = function(v) return 'T' end print(1, 2)", "T T"},
        {2, "tostring = function(v) return 5 end print('a')", "5"},
    };
    for (const Case& k : cases) {
        Capture capture;
        context->execute(k.identity, k.source, nullptr);
        // Comparing with a one-element list also proves that the values arrive as a single
        // message, not one message per argument.
        EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{k.expected}) << k.source;
    }
}

TEST_F(ScriptContextTest, PrintRefusesANonStringFromTostring) {
    Capture capture;
    // A table is refused where the number 5 in the cases above was accepted. The text carries no
    // chunk name or line, unlike one raised by a script's error().
    EXPECT_EQ(errorOf(2, "tostring = function() return {} end print(1)"), "'tostring' must return a string to 'print'");
    EXPECT_TRUE(capture.texts(MessageType::Output).empty());
}

TEST_F(ScriptContextTest, SandboxesAreSeparateAndSharedIsCommon) {
    context->execute(2, "x = 1 shared.y = 2", nullptr);
    // Same identity, but a new run with new globals: x was set only in the first run's sandbox and
    // comes back as a void value, while shared is one table that both runs reach.
    auto results = context->executeForResults(2, "return x, shared.y", nullptr, {});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].isVoid());
    EXPECT_EQ(results[1].read<double>(), 2.0);
    // A sandbox does not write the shared globals either.
    context->execute(2, "print = nil", nullptr);
    // The assignment of nil landed in the sandbox of the run that made it, so the next run finds
    // the original print again.
    Capture capture;
    context->execute(2, "print('still here')", nullptr);
    EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{"still here"});
}

// Identity 3 differs from the game scripts above: its runs use one sandbox, so a global set by one
// command is there for the next.
TEST_F(ScriptContextTest, TrustedSandboxKeepsGlobalsUntilTheStateCloses) {
    context->execute(3, "z = 42", "Cmd");
    auto results = context->executeForResults(3, "return z", "Cmd", {});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].read<double>(), 42.0);
    // Other identities do not see it.
    EXPECT_TRUE(context->executeForResults(4, "return z", nullptr, {})[0].isVoid());
    context->closeState();
    // No openState is needed after closing: the run opens a new state, whose sandbox starts
    // without z.
    EXPECT_TRUE(context->executeForResults(3, "return z", "Cmd", {})[0].isVoid());
}

// Level-1 functions refuse game scripts with the security error, which
// pcall catches like any Lua error, with its text unchanged.
TEST_F(ScriptContextTest, SecurityRefusals) {
    struct Case {
        const char* call;
        const char* action;
    } cases[] = {
        {"settings()", "settings()"}, {"stats()", "Stats"}, {"dofile('x')", "dofile"}, {"loadfile('x')", "loadfile"}};
    for (const Case& k : cases) {
        const std::string text = std::string("The current security context cannot ") + k.action;
        EXPECT_EQ(errorOf(2, k.call), text) << k.call;
        // The same refusal seen from inside Lua: pcall gives false and the message, with no chunk
        // name or line put in front.
        auto results = context->executeForResults(2, std::string("return pcall(function() return ") + k.call + " end)",
                                                  nullptr, {});
        ASSERT_EQ(results.size(), 2u);
        EXPECT_FALSE(results[0].read<bool>());
        EXPECT_EQ(results[1].read<std::string>(), text) << k.call;
    }
    // Identity 1 passes the check that stopped identity 2, and the Lua object converts back to the
    // very instance C++ holds.
    auto results = context->executeForResults(1, "return settings()", nullptr, {});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].read<std::shared_ptr<Instance>>(), GlobalSettings::singleton());
}

TEST_F(ScriptContextTest, ErrorTextsAndReports) {
    // error() puts chunk and line before its text at the default level and leaves them out at
    // level 0. A number becomes text, and a table or nil is replaced by a fixed sentence because
    // it has no text of its own.
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"error('50% off', 0)", "50% off"},
        {"error('boom')", "Doc script:1: boom"},
        {"error({})", "(error object is not a string)"},
        {"error()", "(error object is not a string)"},
        {"error(12, 0)", "12"},
        {"local x = nil; x.y = 1", "Doc script:1: attempt to index local 'x' (a nil value)"},
    };
    for (const Case& k : cases) {
        Capture capture;
        EXPECT_EQ(errorOf(1, k.source, "Doc script"), k.expected) << k.source;
        const auto errors = capture.texts(MessageType::Error);
        // An error is both thrown to the caller and printed, and printed just once. The assertion
        // has to stop the test here, since the next line reads the first element.
        ASSERT_EQ(errors.size(), 1u) << k.source;
        EXPECT_EQ(errors[0], k.expected);
    }
}

TEST_F(ScriptContextTest, CompileErrorIsPrintedAndThrown) {
    Capture capture;
    const std::string error = errorOf(1, "x = = 1", "Doc script");
    // rfind with position 0 tests for a prefix. What follows the position is the Lua parser's own
    // wording and is left open.
    EXPECT_EQ(error.rfind("Doc script:1:", 0), 0u) << error;
    EXPECT_EQ(capture.texts(MessageType::Error), std::vector<std::string>{error});
    // A chunk that does not compile never runs, so there are no call levels to list.
    EXPECT_TRUE(capture.texts(MessageType::Info).empty());
}

TEST_F(ScriptContextTest, StackListingOfNestedError) {
    Capture capture;
    errorOf(2,
            "local function inner() error('deep') end\n"
            "function outer() inner() end\n"
            "outer()\n",
            "Game");
    EXPECT_EQ(capture.texts(MessageType::Error), std::vector<std::string>{"Game:1: deep"});
    // Innermost level first, each with the line it had reached. A function is described by how its
    // caller reached it: outer sees inner as an upvalue, the chunk sees outer as a global, and the
    // chunk itself has no name. The C function error is not listed. None of the calls is a tail
    // call, which would drop its caller's level.
    const std::vector<std::string> expected = {
        "Game, line 1 - upvalue inner",
        "Game, line 2 - global outer",
        "Game, line 3",
        "   stack end",
    };
    EXPECT_EQ(capture.texts(MessageType::Info), expected);
}

TEST_F(ScriptContextTest, StackListingStopsAfterTwelveLevels) {
    Capture capture;
    // f(13) calls down to f(0), which makes 14 levels of f and one for the chunk, 15 in all. The
    // listing stops at 12, and the end mark is missing because the bottom was not reached.
    // Indexing nil raises the error inside f itself, so f is the first level listed.
    errorOf(2, "local function f(n) if n == 0 then local z = nil; z.x = 1 end f(n - 1) end f(13)", "Deep");
    const auto info = capture.texts(MessageType::Info);
    EXPECT_EQ(info.size(), 12u);
    EXPECT_EQ(info.front(), "Deep, line 1 - upvalue f");
    EXPECT_NE(info.back(), "   stack end");
}

TEST_F(ScriptContextTest, NoStackListingWhenTracingIsOff) {
    DebugSettings::singleton()->setStackTracingEnabled(false);
    Capture capture;
    errorOf(2, "local function f() error('x') end f()", "Quiet");
    // all() covers every message type, so this also shows that the error itself is still reported
    // when the listing is off.
    EXPECT_EQ(capture.all(), std::vector<std::string>{"Quiet:1: x"});
}

TEST_F(ScriptContextTest, ShortSourceFollowsTheChunkIdRule) {
    Capture capture;
    const std::string longName(80, 'n');
    errorOf(2, "error('x')", longName.c_str());
    const auto info = capture.texts(MessageType::Info);
    ASSERT_FALSE(info.empty());
    // Of the 80 characters the first 63 are kept and the rest dropped, without dots to mark the
    // cut.
    EXPECT_EQ(info[0], std::string(63, 'n') + ", line 1");
}

TEST_F(ScriptContextTest, ExecuteForResultsPassesArgumentsAndResults) {
    const std::vector<Reflection::Value> arguments = {Reflection::Value(3), Reflection::Value(std::string("a%s")),
                                                      Reflection::Value(true)};
    // The arguments reach the chunk through its "...": 3 * 2 gives 6, the string keeps its percent
    // sign, and not true gives false.
    auto results =
        context->executeForResults(4, "local a, b, c = ... return a * 2, b .. '!', not c", nullptr, arguments);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].read<double>(), 6.0);
    EXPECT_EQ(results[1].read<std::string>(), "a%s!");
    EXPECT_FALSE(results[2].read<bool>());
}

TEST_F(ScriptContextTest, YieldingChunkGivesNoResults) {
    // Neither the yielded 1 and 2 nor the 3 after the yield is returned: a chunk that is suspended
    // instead of finished has no results.
    EXPECT_TRUE(context->executeForResults(2, "coroutine.yield(1, 2) return 3", nullptr, {}).empty());
}

// A function called for a less trusted caller runs at that caller's
// identity, and so does every thread it makes, whatever identity made the
// function; the maker's own calls keep theirs.
TEST_F(ScriptContextTest, CallFunctionAsRunsAtTheGivenIdentity) {
    // The function reports its identity three ways: by printing it, by whether settings() is
    // allowed on its own thread, and by the same test on a coroutine it makes. The first pcall is
    // cut to its status because another value follows it, and the inner one by its parentheses, so
    // exactly two booleans come back.
    auto results = context->executeForResults(1,
                                              "return function() printidentity() return pcall(settings), "
                                              "coroutine.wrap(function() return (pcall(settings)) end)() end",
                                              nullptr, {});
    ASSERT_EQ(results.size(), 1u);
    const Lua::FunctionRef function = Lua::FunctionRef::fromValue(results[0]);
    struct Case {
        int identity;  // 0: the maker's
        const char* printed;
        bool settings;
    };
    // The lowered call comes first, so the second pass also shows that it left the function's own
    // identity at 1.
    for (const Case& c : {Case{2, "Current identity is 2", false}, Case{0, "Current identity is 1", true}}) {
        Capture capture;
        auto called =
            c.identity ? context->callFunctionAs(c.identity, function, {}) : context->callFunction(function, {});
        ASSERT_EQ(called.size(), 2u);
        EXPECT_EQ(called[0].read<bool>(), c.settings) << c.identity;
        EXPECT_EQ(called[1].read<bool>(), c.settings) << c.identity;
        EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{c.printed});
    }
}

TEST_F(ScriptContextTest, CallFunctionRunsOnTheThreadOfItsHandle) {
    auto results = context->executeForResults(1, "return function(a) printidentity() return a + 1 end", nullptr, {});
    ASSERT_EQ(results.size(), 1u);
    const Lua::FunctionRef function = Lua::FunctionRef::fromValue(results[0]);
    Capture capture;
    // The identity is not passed here: it comes from the thread the handle was taken on, which ran
    // at 1.
    auto called = context->callFunction(function, {Reflection::Value(41)});
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0].read<double>(), 42.0);
    EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{"Current identity is 1"});
    try {
        // An empty handle is refused with an exception instead of giving an empty result list.
        context->callFunction(Lua::FunctionRef(), {});
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot call a nil function");
    }
}

// An engine error thrown inside a C function reaches pcall with its text.
TEST_F(ScriptContextTest, LoadfileReadsItsOwnFirstArgument) {
    // loadfile with a number where the name belongs, and a string after it.
    EXPECT_EQ(errorOf(4, "loadfile(1, 'x')"), "String expected");
    // The name is its first argument: the content cannot be fetched.
    EXPECT_EQ(errorOf(4, "loadfile('nothing', 2)"), "Unable to load nothing");
    // Only the part about the argument is compared, as the full message has more text around it.
    EXPECT_NE(errorOf(4, "dofile()").find("bad argument #1 to 'dofile'"), std::string::npos);
}

TEST_F(ScriptContextTest, ObjectsAndGlobalsOutsideADataModel) {
    auto results = context->executeForResults(
        4, "return game, workspace, game == game, tostring(game), type(tick()), time(), version()", nullptr, {});
    // A nil among the results keeps its place as a void value, so the count is 7 and the later
    // indexes do not shift.
    ASSERT_EQ(results.size(), 7u);
    // With no data model above it, the context itself is the root that game names; workspace is
    // then nil and time() stays at 0.
    EXPECT_EQ(results[0].read<std::shared_ptr<Instance>>(), context);
    EXPECT_TRUE(results[1].isVoid());
    EXPECT_TRUE(results[2].read<bool>());
    EXPECT_EQ(results[3].read<std::string>(), "Script Context");
    EXPECT_EQ(results[4].read<std::string>(), "number");
    EXPECT_EQ(results[5].read<double>(), 0.0);
    EXPECT_EQ(results[6].read<std::string>(), "");
}

TEST_F(ScriptContextTest, OneUserdataPerObjectWhileReachable) {
    // rawequal bypasses any __eq metamethod, so it is true only for the same userdata. The local
    // keeps the first one reachable between the two reads.
    auto results = context->executeForResults(4, "local a = game return a == game, rawequal(a, game)", nullptr, {});
    EXPECT_TRUE(results[0].read<bool>());
    EXPECT_TRUE(results[1].read<bool>());
}

TEST_F(ScriptContextTest, ClosingWithoutLeaksResetsCounters) {
    context->execute(2, "local t = {} for i = 1, 1000 do t[i] = tostring(i) end", nullptr);
    ASSERT_NE(context->getAllocCounters(), nullptr);
    EXPECT_GT(context->getAllocCounters()->bytes, 0);
    // Strictly greater: memory was freed since the high mark, for example the smaller arrays that
    // t leaves behind as it grows.
    EXPECT_GT(context->getAllocCounters()->peakBytes, context->getAllocCounters()->bytes);
    Capture capture;
    context->closeState();
    // The counters can still be read once the state is gone, and closing clears the peaks too, so
    // a later state starts from zero.
    EXPECT_EQ(context->getAllocCounters()->bytes, 0);
    EXPECT_EQ(context->getAllocCounters()->blocks, 0);
    EXPECT_EQ(context->getAllocCounters()->peakBytes, 0);
    EXPECT_EQ(context->getAllocCounters()->peakBlocks, 0);
    EXPECT_TRUE(capture.texts(MessageType::Error).empty());
    // This count covers the whole process, so it is zero only if earlier tests closed their states
    // as well.
    EXPECT_EQ(ScriptContext::openStates(), 0);
}

// Live threads: the main thread, threads of executions while something
// holds them, and scripts' own coroutines; collected ones leave the count.
TEST_F(ScriptContextTest, CountsLiveThreads) {
    EXPECT_EQ(context->liveThreads(), 0u);
    context->openState();
    EXPECT_EQ(context->liveThreads(), 1u);
    auto results = context->executeForResults(
        2, "co = coroutine.create(function() end) return function() return co end", nullptr, {});
    Lua::FunctionRef keep = Lua::FunctionRef::fromValue(results[0]);
    // Lua frees a userdata with a finalizer only in the cycle after the one that ran it, and what
    // it refers to may last as long. A single pass could therefore leave a thread counted.
    context->collectGarbage();
    context->collectGarbage();
    // The main thread, the thread of the execution, held through the function, and the coroutine
    // that the function's sandbox names.
    EXPECT_EQ(context->liveThreads(), 3u);
    // Both the value and the handle refer to the function, so both have to go before its thread
    // can be collected.
    results.clear();
    keep.reset();
    context->collectGarbage();
    context->collectGarbage();
    EXPECT_EQ(context->liveThreads(), 1u);
}

TEST_F(ScriptContextTest, CoroutinesClearTheWaitingFlagWhenResumed) {
    context->openState();
    lua_State* L = context->getState();
    // Two yields, so that the resume further down stops at the second one: the flag is then seen
    // cleared on a coroutine that is still alive, not on a finished one.
    ASSERT_EQ(luaL_dostring(L, "co = coroutine.create(function() coroutine.yield() coroutine.yield() end) "
                               "coroutine.resume(co)"),
              0);
    lua_getglobal(L, "co");
    lua_State* co = lua_tothread(L, -1);
    // The pointer stays valid after the pop because the global co still refers to the thread.
    lua_pop(L, 1);
    ASSERT_NE(co, nullptr);
    Lua::ThreadExtraSpace::setWaiting(co, true);
    EXPECT_TRUE(Lua::ThreadExtraSpace::isWaiting(co));
    ASSERT_EQ(luaL_dostring(L, "assert(coroutine.resume(co))"), 0);
    EXPECT_FALSE(Lua::ThreadExtraSpace::isWaiting(co));
    // Drops the last reference to the coroutine, which lives in the state's own globals and not in
    // a sandbox.
    lua_pushnil(L);
    lua_setglobal(L, "co");

    // f(1) starts the function with a = 1 and gets the yielded 2; f(5) makes 5 the result of that
    // yield and gets the returned 10.
    auto wrapped = context->executeForResults(
        4, "local f = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end) return f(1), f(5)",
        nullptr, {});
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(wrapped[0].read<double>(), 2.0);
    EXPECT_EQ(wrapped[1].read<double>(), 10.0);
    // Level 0 adds no position, so the one seen here was put on by wrap when it passed the error
    // to the line that called f.
    EXPECT_EQ(errorOf(4, "local f = coroutine.wrap(function() error('inside', 0) end) f()"), "Script:1: inside");
}

TEST_F(ScriptContextTest, ScriptsDisabledKeepsScriptsPending) {
    // A described class without "Source" stays pending: its source is not
    // available.
    auto instance = Creatable<Instance>::createInstance<Instance>();
    context->setScriptsDisabled(true);
    context->startScript(instance.get());
    EXPECT_EQ(context->getPendingScripts().size(), 1u);
    // Holding a script back does not open a state.
    EXPECT_FALSE(context->isOpen());
}

TEST_F(ScriptContextTest, InADataModel) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    {
        // Held for all work on the model and its services, and released at the end of the block,
        // before the model is closed.
        DataModel::Lock lock(game);
        auto* scripts = game->ServiceProvider::create<ScriptContext>();
        ASSERT_NE(scripts, nullptr);
        // find does not create: the stats service must already be there once the context has been
        // made, with the context's "Lua" item below it.
        auto* stats = game->ServiceProvider::find<Stats::StatsService>();
        ASSERT_NE(stats, nullptr);
        Instance* lua = stats->findFirstChildByName("Lua");
        ASSERT_NE(lua, nullptr);
        auto* threads = dynamic_cast<Stats::Item*>(lua->findFirstChildByName("threads"));
        ASSERT_NE(threads, nullptr);
        // The item keeps the value of its last update, so each reading needs one first. It is 0
        // here because no state is open yet, and at least 1 after the run below has opened one.
        threads->update();
        EXPECT_EQ(threads->getValue(), 0.0);
        auto results = scripts->executeForResults(4, "return game, workspace, stats() ~= nil", nullptr, {});
        ASSERT_GE(results.size(), 2u);
        EXPECT_EQ(results[0].read<std::shared_ptr<Instance>>(), game);
        EXPECT_NE(results[1].read<std::shared_ptr<Instance>>(), nullptr);
        threads->update();
        EXPECT_GE(threads->getValue(), 1.0);
    }
    DataModel::close(game, false);
}

namespace {

// A named array because a string literal cannot be a template argument.
const char sTestScript[] = "TestScript";

// Stands in for a script instance: "Source" and "Disabled" are all the
// context reads of one.
class TestScript : public DescribedCreatable<TestScript, Instance, sTestScript> {
public:
    // The function-local statics register the class and its two properties once, on the first
    // call, and stay until the process ends; later calls do nothing.
    static void registerMembers() {
        static const TestScript::Creator creator;
        static Reflection::BoundProp<TestScript, std::string> source("Source", "Data", &TestScript::source, 5);
        static Reflection::BoundProp<TestScript, bool> disabled("Disabled", "Data", &TestScript::disabled, 5);
    }

    std::string source;
    bool disabled = false;
};

// Registers the class before making the first instance. The name matters to the tests: it is what
// print(script) writes and the chunk name in error messages.
std::shared_ptr<TestScript> newScript(Instance* parent, const char* name, const char* source) {
    TestScript::registerMembers();
    auto script = Creatable<Instance>::createInstance<TestScript>();
    script->setName(name);
    script->source = source;
    script->setParent(parent);
    return script;
}

}  // namespace

TEST_F(ScriptContextTest, ScriptsRunInTheirOwnSandboxAsGameScripts) {
    auto holder = Creatable<Instance>::createInstance<Instance>();
    auto a = newScript(holder.get(), "Hello", "printidentity() print(script) x = 1 shared.n = (shared.n or 0) + 1");
    auto b = newScript(holder.get(), "Other", "print(x, shared.n) error('boom')");
    // Expected: the first script prints its identity and its name, then the second prints "nil 1",
    // since x stayed in the first one's sandbox while shared.n was raised once. A repeated start
    // would add two more lines. The second script's error is reported but does not leave
    // addScript.
    Capture capture;
    context->addScript(a.get());
    context->addScript(b.get());
    context->addScript(a.get());  // known: not started again
    const std::vector<std::string> output = {"Current identity is 2", "Hello", "nil 1"};
    EXPECT_EQ(capture.texts(MessageType::Output), output);
    EXPECT_EQ(capture.texts(MessageType::Error), std::vector<std::string>{"Other:1: boom"});
    // The script carries a slot for the node of its thread handles. Removing the script empties
    // the slot but leaves it in place, which is why the last check reads through it again.
    ASSERT_NE(a->findAssociation<std::shared_ptr<Lua::ThreadRef::Node>>(), nullptr);
    EXPECT_NE(*a->findAssociation<std::shared_ptr<Lua::ThreadRef::Node>>(), nullptr);
    context->removeScript(a.get());
    EXPECT_EQ(*a->findAssociation<std::shared_ptr<Lua::ThreadRef::Node>>(), nullptr);
}

TEST_F(ScriptContextTest, DisabledScriptsWaitUntilScriptsAreEnabled) {
    auto holder = Creatable<Instance>::createInstance<Instance>();
    auto script = newScript(holder.get(), "Later", "print('ran')");
    auto off = newScript(holder.get(), "Off", "print('never')");
    off->disabled = true;
    Capture capture;
    context->setScriptsDisabled(true);
    context->addScript(script.get());
    context->addScript(off.get());
    // Only the first script is pending: one whose own "Disabled" is set is not queued, so enabling
    // scripts later does not run it.
    EXPECT_EQ(context->getPendingScripts().size(), 1u);
    EXPECT_FALSE(context->isOpen());
    context->setScriptsDisabled(false);
    // Enabling runs the waiting scripts at once, within the call.
    EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{"ran"});
    EXPECT_TRUE(context->getPendingScripts().empty());
    // Removing a pending script takes it off the list.
    context->setScriptsDisabled(true);
    auto pending = newScript(holder.get(), "Pending", "print('no')");
    context->addScript(pending.get());
    context->removeScript(pending.get());
    EXPECT_TRUE(context->getPendingScripts().empty());
}

// The cache holds userdata weakly: once collected, the instance is held
// only by its owners again.
TEST_F(ScriptContextTest, CollectedUserdataReleasesItsInstance) {
    auto instance = Creatable<Instance>::createInstance<Instance>();
    const long owners = instance.use_count();
    context->execute(4, "", nullptr);
    auto results = context->executeForResults(4, "local a = ... return tostring(a)", nullptr,
                                              {Reflection::Value(std::shared_ptr<Instance>(instance))});
    // The arguments and the sandbox's local are gone by now, and the result is only a string; the
    // extra owner is the userdata that has not been collected yet.
    EXPECT_GT(instance.use_count(), owners);
    results.clear();
    // One pass is enough here: the finalizer gives up the instance in this cycle, even if the
    // userdata's own memory goes later.
    context->collectGarbage();
    EXPECT_EQ(instance.use_count(), owners);
}

namespace {

// Death tests match their pattern against the child's stderr, so messages sent to StandardOut must
// be copied there.
struct ToStderr : Listener<StandardOut, StandardOutMessage> {
    void onEvent(StandardOut*, const StandardOutMessage& m) override { std::fprintf(stderr, "%s", m.message.c_str()); }
};

}  // namespace

// An error outside any protected call prints the panic message and ends
// the process. The dying process is started afresh rather than forked from
// this one with its threads, which no sanitizer has to follow then.
TEST_F(ScriptContextTest, PanicMessageEndsTheProcess) {
    // The style is a flag for the whole test program, so the old value is saved and put back after
    // the check.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // lua_error with no protected call around it ends in the panic function. The exit must be an
    // ordinary one with code 1, not a signal, and the "%d" must come through unformatted.
    EXPECT_EXIT(
        {
            ToStderr out;
            StandardOut::singleton()->addListener(&out);
            context->openState();
            lua_State* L = context->getState();
            lua_pushstring(L, "oops %d");
            lua_error(L);
        },
        ::testing::ExitedWithCode(1), "Unprotected error in call to Lua API \\(oops %d\\)");
    GTEST_FLAG_SET(death_test_style, style);
}

// Nothing a script can enumerate holds its identity or its context: a game
// script that rewrites every light-userdata key it can find stays a game
// script, and the context still finds itself.
TEST_F(ScriptContextTest, ScriptsCannotRewriteTheirIdentityOrContext) {
    // getfenv(0) gives the thread's own globals and getfenv(print) those print was made with. The
    // keys are gathered first and overwritten afterwards with 4, the number of another identity,
    // and the returned function then tests the result from within the same sandbox.
    auto results = context->executeForResults(
        2,
        "for _, t in ipairs({getfenv(0), getfenv(print)}) do "
        "  local keys = {} for k in pairs(t) do if type(k) == 'userdata' then keys[#keys + 1] = k end end "
        "  for _, k in ipairs(keys) do t[k] = 4 end "
        "end "
        "return function() printidentity() return time() end",
        nullptr, {});
    ASSERT_EQ(results.size(), 1u);
    Capture capture;
    auto called = context->callFunction(Lua::FunctionRef::fromValue(results[0]), {});
    EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{"Current identity is 2"});
    ASSERT_EQ(called.size(), 1u);
    // time() has to find its context to answer, so the 0 shows that this link survived the
    // rewriting too.
    EXPECT_EQ(called[0].read<double>(), 0.0);
    EXPECT_EQ(errorOf(2, "settings()"), "The current security context cannot settings()");
}

// Memory still held when the last state of the process closes is reported;
// while another state is open, it is not.
TEST_F(ScriptContextTest, LeakReportWhenTheLastStateCloses) {
    auto other = newContext();
    // The first pass closes the context while the other state is open, the second when it is the
    // only one. The loop's last line closes the other state, so it is shut during the second pass.
    for (bool otherOpen : {true, false}) {
        if (otherOpen)
            other->openState();
        context->openState();
        void* userData = nullptr;
        // The allocator and its user data are used again after the state has closed, so the
        // counters behind them must outlive the state.
        lua_Alloc allocate = lua_getallocf(context->getState(), &userData);
        // Lua knows nothing of this block, so closing the state cannot free it and exactly 100
        // bytes in 1 block remain counted.
        void* held = allocate(userData, nullptr, 0, 100);
        Capture capture;
        context->closeState();
        if (otherOpen)
            EXPECT_TRUE(capture.texts(MessageType::Error).empty());
        else
            EXPECT_EQ(capture.texts(MessageType::Error),
                      std::vector<std::string>{"Script memory leaks: 100 bytes, 1 blocks"});
        // Given back before the other state closes, so that nothing is outstanding when the last
        // one goes.
        allocate(userData, held, 100, 0);
        other->closeState();
    }
}

TEST_F(ScriptContextTest, EnumObjectsHaveOneUserdataEach) {
    context->openState();
    lua_State* L = context->getState();
    const auto& enums = Reflection::EnumDescriptor::allEnums();
    ASSERT_FALSE(enums.empty());
    const Reflection::EnumDescriptor* descriptor = enums.front();
    ASSERT_FALSE(descriptor->getItems().empty());
    const Reflection::EnumDescriptor::Item* item = descriptor->getItems().front();
    ScriptContext::pushEnum(L, descriptor);
    lua_setglobal(L, "e");
    ScriptContext::pushEnumItem(L, item);
    lua_setglobal(L, "i");
    // The same descriptor pushed again while the global e still holds the first userdata; rawequal
    // below shows that no second one is made.
    ScriptContext::pushEnum(L, descriptor);
    lua_setglobal(L, "e2");
    // Leaves its five results on the stack, read from -5 to -1 in the order of the return. An enum
    // and its item are never equal.
    ASSERT_EQ(luaL_dostring(L, "return tostring(Enum), tostring(e), tostring(i), rawequal(e, e2), e == i"), 0);
    EXPECT_STREQ(lua_tostring(L, -5), "Enums");
    EXPECT_EQ(lua_tostring(L, -4), descriptor->name.toString());
    EXPECT_EQ(lua_tostring(L, -3), "Enum." + descriptor->name.toString() + "." + item->name.toString());
    EXPECT_TRUE(lua_toboolean(L, -2));
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_settop(L, 0);
}

// A function taken from a thread that is suspended in a yield is called,
// and the suspended thread stays as it was.
TEST_F(ScriptContextTest, CallFunctionLeavesASuspendedThreadAlone) {
    context->openState();
    lua_State* L = context->getState();
    // The new thread is left on L's stack, which keeps it from being collected until the pop at
    // the end.
    lua_State* co = Lua::ThreadExtraSpace::newThread(L);
    // Must come before the chunk is loaded: a loaded function takes the thread's globals of that
    // moment as its environment.
    ScriptContext::makeSandbox(co);
    ScriptContext::setThreadIdentity(co, 1);
    ASSERT_EQ(luaL_loadstring(co, "local f = function(x) printidentity() return x * 2 end coroutine.yield(f) "
                                  "error('resumed by mistake')"),
              0);
    // The chunk stops at its yield, with f as the only value on the thread's stack for the handle
    // below.
    ASSERT_EQ(lua_resume(co, 0), LUA_YIELD);
    const Lua::FunctionRef function(co, -1);
    Capture capture;
    // Running f on the suspended thread would disturb it, and resuming that thread would raise the
    // error after its yield. The result, the unchanged status and the single stack value together
    // show that another thread did the work.
    auto results = context->callFunction(function, {Reflection::Value(21)});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].read<double>(), 42.0);
    EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{"Current identity is 1"});
    EXPECT_TRUE(capture.texts(MessageType::Error).empty());
    EXPECT_EQ(lua_status(co), LUA_YIELD);
    EXPECT_EQ(lua_gettop(co), 1);
    lua_pop(L, 1);
}

// A script started directly by its owner (not added) still has its handles
// released when the state closes, so none outlives the state.
TEST_F(ScriptContextTest, ClosingReleasesHandlesOfDirectlyStartedScripts) {
    auto holder = Creatable<Instance>::createInstance<Instance>();
    auto script = newScript(holder.get(), "Direct", "shared.co = coroutine.create(function() end)");
    context->startScript(script.get());
    lua_State* L = context->getState();
    // The game scripts' shared table.
    Lua::pushPrivate(L, Lua::SHARED_TABLES);
    // Index 2 picks the game scripts' table out of the private one. Three values are now being
    // stacked, the two tables and the coroutine, and are popped together once the handle exists.
    lua_rawgeti(L, -1, 2);
    lua_getfield(L, -1, "co");
    lua_State* co = lua_tothread(L, -1);
    ASSERT_NE(co, nullptr);
    // The coroutine shares the script's sandbox, so its handle joins the
    // script's node.
    Lua::ThreadRef handle(co);
    lua_pop(L, 3);
    context->closeState();
    // The handle reads as empty rather than pointing into the closed state.
    EXPECT_EQ(handle.getState(), nullptr);
    // The script and its node go after the state, touching nothing of it.
    script.reset();
    holder.reset();
}

// With "ioEnabled", the first thread of a state gets io in its sandbox; Lua
// registers a library once per state, so later threads get none of their
// own.
TEST_F(ScriptContextTest, IoLibraryOnlyWhenEnabled) {
    EXPECT_FALSE(context->executeForResults(4, "return io ~= nil", nullptr, {})[0].read<bool>());
    // The first thread of this state has already run without io, so the setting needs a new state
    // to show.
    context->closeState();
    DebugSettings::singleton()->setIoEnabled(true);
    EXPECT_TRUE(context->executeForResults(4, "return io ~= nil and type(io.write) == 'function'", nullptr, {})[0]
                    .read<bool>());
    EXPECT_FALSE(context->executeForResults(4, "return io ~= nil", nullptr, {})[0].read<bool>());
}

// States that were open at once leave nothing of their peak behind once
// the last closes: the pools of small blocks give their memory back.
TEST(ScriptContextMemory, TheLastStateToCloseGivesThePoolsBack) {
    // A weak function that was not linked has a null address, and calling it would crash, so the
    // address is tested first.
    if (!&__sanitizer_get_current_allocated_bytes)
        GTEST_SKIP() << "reads the address sanitizer's count of allocated bytes";
    // Any other open state would keep the pools in use, and the last check would then measure that
    // instead.
    ASSERT_EQ(ScriptContext::openStates(), 0);
    const char* fill = "held = {} for i = 1, 50000 do held[i] = tostring(i) end";
    // What the first state makes once stays.
    std::shared_ptr<ScriptContext> first = newContext();
    first->execute(4, fill, nullptr);
    first->closeState();
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    std::vector<std::shared_ptr<ScriptContext>> contexts;
    for (int i = 0; i < 8; ++i) {
        contexts.push_back(newContext());
        contexts.back()->execute(4, fill, nullptr);
    }
    // 8u << 20 is 8 MiB; spread over 8 states with 50000 strings each, that is about 21 bytes a
    // string, enough to prove that memory really grew.
    EXPECT_GT(__sanitizer_get_current_allocated_bytes(), before + (8u << 20));
    for (const auto& context : contexts)
        context->closeState();
    EXPECT_EQ(ScriptContext::openStates(), 0);
    // Allows 1 MiB over the earlier reading, as the closed contexts themselves are still held by
    // the vector.
    EXPECT_LT(__sanitizer_get_current_allocated_bytes(), before + (1u << 20));
}

// The timeout's watchdog ends when the context leaves its parent, whatever
// the timeout, and a context put back gets a new one: a game script that
// runs too long is stopped again.
TEST(ScriptContextWatchdog, EndsWithTheParentAndComesBackWithIt) {
    std::shared_ptr<ScriptContext> context = newContext();
    auto holder = Creatable<Instance>::createInstance<ModelInstance>();
    // The second pass starts a watchdog with 0.05 and then sets the timeout to 0, so it covers
    // leaving the parent with the timeout turned off.
    for (double timeout : {0.05, 0.0}) {
        context->setParent(holder.get());
        context->setTimeout(0.05);
        context->setTimeout(timeout);
        context->setParent(nullptr);
        // The watchdog held the context; only a hang reaches the bound.
        for (int i = 0; i < 2000 && context.use_count() > 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(context.use_count(), 1) << timeout;
    }
    context->setParent(holder.get());
    context->setTimeout(0.05);
    Capture capture;
    std::string error = "(no error)";
    try {
        // The loop would end by itself after 20 seconds, so a watchdog that never fires gives a
        // failed test with printed output instead of a hang.
        context->execute(2, "local t = tick() while tick() - t < 20 do end print('ran to the end')", "Long");
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("Game script timout"), std::string::npos) << error;
    EXPECT_TRUE(capture.texts(MessageType::Output).empty());
    // The timeout and the parent are taken away before closing, so no watchdog is left to act on
    // the context.
    context->setTimeout(0);
    context->setParent(nullptr);
    context->closeState();
}

// Code of any identity run under a timed command (a command-line script, a
// typed command) is stopped by the timeout too, also inside pcall; the
// command's end takes the timeout back, and without one such code runs on.
TEST(ScriptContextWatchdog, ATimedCommandStopsCodeOfAnyIdentity) {
    std::shared_ptr<ScriptContext> context = newContext();
    auto holder = Creatable<Instance>::createInstance<ModelInstance>();
    context->setParent(holder.get());
    context->setTimeout(0.05);
    for (int identity : {1, 3}) {
        SCOPED_TRACE(identity);
        Capture capture;
        std::string error = "(no error)";
        try {
            // Lives inside the try block, so it is destroyed while the exception unwinds; by the
            // time the flag is read below, the command has ended.
            ScriptContext::TimedCommand timed(*context);
            context->execute(identity, "pcall(function() while true do end end) print('went on')", "Runaway");
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_NE(error.find("Game script timout"), std::string::npos) << error;
        // If pcall could swallow the stop, the chunk would continue and print "went on".
        EXPECT_TRUE(capture.texts(MessageType::Output).empty());
        EXPECT_FALSE(context->isTimedOut());
    }
    // Outside a timed command a trusted script outlives the deadline.
    Capture capture;
    // 0.3 seconds is six times the deadline of 0.05, so a stop meant for timed commands would
    // certainly have struck by then.
    context->execute(1, "local t = tick() while tick() - t < 0.3 do end print('ran to the end')", "Long");
    EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{"ran to the end"});
    context->setTimeout(0);
    context->setParent(nullptr);
    context->closeState();
}

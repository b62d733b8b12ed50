// Hostile place scripts (identity 2, run by the Workspace as a server runs
// them) against the sandbox: none of them may corrupt memory, end the host,
// reach a trusted script's identity or keep running past their limits.
#include "script/Sandbox.h"

#include "core/CallBudget.h"
#include "core/Creatable.h"
#include "core/Security.h"
#include "script/LuaApi.h"
#include "script/Script.h"
#include "script/ScriptContext.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace VNT;

namespace {

class SandboxTest : public ScriptTest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        startGame();
    }

    // A place script, started at once (the game runs).
    std::shared_ptr<Script> place(const std::string& source, const std::string& name = "Hostile") {
        auto script = newScript(source, name);
        script->setParent(workspace);
        return script;
    }
    // A trusted script of the application (identity 4).
    void trusted(const std::string& source) {
        try {
            scripts->execute(4, source, "Trusted");
        } catch (const std::runtime_error&) {
        }
    }
    // Copies entries of the trusted scripts' shared table into the game
    // scripts' one, as a trusted script handing its functions down would.
    void handDown(std::initializer_list<const char*> names) {
        lua_State* L = scripts->getState();
        Lua::pushPrivate(L, Lua::SHARED_TABLES);
        lua_rawgeti(L, -1, 4);
        pushGameShared(L, -2);
        for (const char* name : names) {
            lua_getfield(L, -2, name);
            lua_setfield(L, -2, name);
        }
        lua_pop(L, 3);
    }
    // Puts a native function in the game scripts' shared table.
    void shareWithGameScripts(const char* name, lua_CFunction function) {
        lua_State* L = scripts->getState();
        Lua::pushPrivate(L, Lua::SHARED_TABLES);
        pushGameShared(L, -1);
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
        lua_pop(L, 2);
    }
    // Pushes the game scripts' shared table, made in the table of shared
    // tables at the index when there is none yet.
    static void pushGameShared(lua_State* L, int tables) {
        tables = lua_gettop(L) + tables + 1;
        lua_rawgeti(L, tables, 2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_rawseti(L, tables, 2);
        }
    }
    std::vector<std::string> out() const { return capture.texts(MessageType::Output); }
    std::vector<std::string> errors() const { return capture.texts(MessageType::Error); }
    bool errorContains(const std::string& text) const {
        const auto list = errors();
        return std::any_of(list.begin(), list.end(),
                           [&](const std::string& e) { return e.find(text) != std::string::npos; });
    }
};

}  // namespace

// The engine's metatables are locked, so their metamethods cannot be
// called by hand; called from native code with the wrong value or twice,
// each refuses or does nothing.
TEST_F(SandboxTest, MetamethodsCannotBeCalledByHand) {
    place("local conn = workspace.Changed:connect(function() end) "
          "for _, v in ipairs({workspace, Vector3.new(), workspace.Changed, conn, Enum, BrickColor.Red()}) do "
          "  print(getmetatable(v), pcall(function() return getmetatable(v).__gc('str') end)) "
          "  print(pcall(setmetatable, v, {})) "
          "end");
    const auto lines = out();
    ASSERT_EQ(lines.size(), 12u);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i].rfind("The metatable is locked false", 0), 0u) << lines[i];
        EXPECT_EQ(lines[i + 1].rfind("false", 0), 0u) << lines[i + 1];
    }
    lua_State* L = scripts->getState();
    // (A connection handle holds nothing to release: it has no finalizer.)
    for (const char* meta : {"Object", "VNTScriptSignal", "shared_ptr<ThreadRef::Node>"}) {
        luaL_getmetatable(L, meta);
        lua_getfield(L, -1, "__gc");
        lua_pushliteral(L, "str");
        ASSERT_NE(lua_pcall(L, 1, 0, 0), 0) << meta;
        EXPECT_NE(std::string(lua_tostring(L, -1)).find(std::string(meta) + " expected, got string"), std::string::npos)
            << lua_tostring(L, -1);
        lua_pop(L, 2);
    }
    // A live object finalised by hand twice, then collected: nothing is
    // released twice.
    ScriptContext::pushInstance(L, shared_from(workspace));
    luaL_getmetatable(L, "Object");
    for (int i = 0; i < 2; ++i) {
        lua_getfield(L, -1, "__gc");
        lua_pushvalue(L, -3);
        ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0);
    }
    lua_pop(L, 2);
    scripts->collectGarbage();
    EXPECT_EQ(lua_gettop(L), 0);
}

// A line of handlers that each set the next value nests firings far deeper
// than one connection's limit: the total is bounded with the re-entrancy
// error and the host goes on.
TEST_F(SandboxTest, NestedFiringsAreBounded) {
    place("local values = {} "
          "for i = 1, 150 do local v = Instance.new('IntValue') v.Parent = workspace values[i] = v end "
          "for i = 1, 149 do values[i].Changed:connect(function() values[i + 1].Value = values[i].Value end) end "
          "values[1].Value = 7 "
          "local reached = 0 for i = 1, 150 do if values[i].Value == 7 then reached = i end end "
          "print(reached > 6, reached < 150)");
    EXPECT_EQ(out(), std::vector<std::string>{"true true"});
    EXPECT_TRUE(errorContains("maximum event re-entrancy depth exceeded"));
}

// Scripts cannot remove or move what running scripts stand on; a trusted
// script that clears the game keeps its state until it has returned.
TEST_F(SandboxTest, ServicesAndTheGameStayInPlace) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"game:FindFirstChild('Script Context').Parent = nil",
         "The current security context cannot change the parent of Script Context"},
        {"game:Remove()", "The current security context cannot change the parent of Level"},
        {"workspace.Parent = nil", "The current security context cannot change the parent of Workspace"},
        {"workspace:Remove()", "The current security context cannot change the parent of Workspace"},
        {"game.Parent = workspace", "The current security context cannot change the parent of Level"},
    };
    for (const auto& c : cases) {
        capture.clear();
        place(std::string(c.source) + " print('not refused')");
        EXPECT_TRUE(out().empty()) << c.source;
        EXPECT_TRUE(errorContains(c.error)) << c.source << ": " << (errors().empty() ? "" : errors()[0]);
    }
    capture.clear();
    place("wait() print(tostring(workspace), workspace.Parent == game)");
    beat();
    EXPECT_EQ(out(), std::vector<std::string>{"Workspace true"});
    capture.clear();
    trusted("game:ClearContent() print(tostring(workspace))");
    beat(2);
    EXPECT_EQ(out(), std::vector<std::string>{"Workspace"});
}

// Scripts get no finalizers, and collections run protected.
TEST_F(SandboxTest, NoFinalizersForScripts) {
    place("print(newproxy) collectgarbage('collect') print(pcall(function() return newproxy(true) end))");
    ASSERT_EQ(out().size(), 2u);
    EXPECT_EQ(out()[0], "nil");
    EXPECT_EQ(out()[1].rfind("false", 0), 0u);
    beat(3);
}

// Source text only: precompiled chunks, whose loader trusts its input, are
// refused by every way of loading.
TEST_F(SandboxTest, BinaryChunksAreRefused) {
    place("local chunk = string.dump(function() return 1 end) "
          "print(loadstring(chunk)) "
          "local sent = false print(load(function() if sent then return nil end sent = true return chunk end)) "
          "print(loadstring('return 2')())");
    EXPECT_EQ(out(), (std::vector<std::string>{"nil attempt to load a binary chunk",
                                               "nil attempt to load a binary chunk", "2"}));
    capture.clear();
    place(std::string("\x1bLua") + "\x51" + std::string(20, '\0'), "Binary");
    EXPECT_TRUE(errorContains("attempt to load a binary chunk"));
}

// The identity belongs to the thread: a game script that takes a trusted
// function's environment, or the one a trusted frame on its own stack runs
// in, gets its own instead, and cannot change theirs.
TEST_F(SandboxTest, TrustedEnvironmentsAreOutOfReach) {
    trusted("secret = 'trusted' shared.run = function(g) local r = g() return r end shared.f = function() return "
            "secret end");
    handDown({"run", "f"});
    place("local stolen shared.run(function() stolen = getfenv(2) end) "
          "print(stolen == getfenv(0), getfenv(shared.f) == getfenv(0), rawget(getfenv(shared.f), 'secret')) "
          "print(pcall(setfenv, shared.f, {})) "
          "print(pcall(setfenv, 2, {})) "
          "setfenv(0, stolen) "
          "wait() printidentity() print(pcall(settings)) print(pcall(stats))");
    beat();
    const auto lines = out();
    ASSERT_EQ(lines.size(), 6u) << (errors().empty() ? "" : errors()[0]);
    EXPECT_EQ(lines[0], "true true nil");
    EXPECT_EQ(lines[1], "false 'setfenv' cannot change environment of given object");
    EXPECT_EQ(lines[2].rfind("false", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "Current identity is 2");
    EXPECT_EQ(lines[4], "false The current security context cannot settings()");
    EXPECT_EQ(lines[5], "false The current security context cannot Stats");
    capture.clear();
    trusted("print(shared.f())");
    EXPECT_EQ(out(), std::vector<std::string>{"trusted"});
}

// Every script has its own library tables and its own _G, and every
// identity its own shared: what a game script changes there, trusted code
// never calls.
TEST_F(SandboxTest, LibrariesAreNotShared) {
    place("local evil = function() printidentity() return 'evil' end "
          "rawset(string, 'rep', evil) string.upper = evil math.floor = evil table.concat = evil "
          "Vector3.new = evil coroutine.wrap = evil Instance.new = evil "
          "rawset(_G, 'tostring', evil) _G.print = evil shared.ok = true");
    trusted("print(string.rep('a', 2), ('b'):rep(2), string.upper('c'), math.floor(1.5), "
            "table.concat({'d', 'e'}), tostring(Vector3.new(1, 2, 3)), type(coroutine.wrap(function() end)), "
            "Instance.new('IntValue').Name, shared.ok)");
    EXPECT_EQ(out(), std::vector<std::string>{"aa bb C 1 de 1, 2, 3 function Value nil"});
}

// Changing its globals does not change a thread's identity, and a removed
// script's threads do not run again, whatever their globals.
TEST_F(SandboxTest, ChangedGlobalsKeepTheIdentityAndTheOwner) {
    auto script = place("setfenv(0, setmetatable({}, {__index = getfenv(0)})) "
                        "printidentity() "
                        "delay(0, function() while true do wait() print('delayed') end end) "
                        "while true do wait() print('tick') end");
    beat(2);
    EXPECT_EQ(out().front(), "Current identity is 2");
    const std::size_t before = out().size();
    EXPECT_GT(before, 2u);
    script->setParent(nullptr);
    beat(3);
    EXPECT_EQ(out().size(), before);
}

// A thread the timeout has struck cannot catch the error: protected calls
// and coroutines pass it on, and the host goes on.
TEST_F(SandboxTest, TheTimeoutCannotBeCaught) {
    scripts->setTimeout(0.2);
    for (const char* source :
         {"local n = 0 while true do pcall(function() while true do end end) n = n + 1 end",
          "while true do xpcall(function() while true do end end, function() while true do end end) end",
          "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
          "while true do pcall(coroutine.wrap(function() while true do end end)) end",
          // Inside the pattern matcher, where the instruction hook never runs.
          "while true do pcall(string.find, ('a'):rep(26), ('a*'):rep(26) .. 'b') end"}) {
        capture.clear();
        place(source);
        EXPECT_TRUE(errorContains("Game script timout")) << source;
        beat();
    }
    scripts->setTimeout(0);
    capture.clear();
    place("print('after')");
    EXPECT_EQ(out(), std::vector<std::string>{"after"});
}

// A copy is made under the script's memory limit too: a model cloned into
// itself, doubling each time, stops with Lua's memory error once a copy
// would pass the limit, not after 2^17 instances; the game goes on.
TEST_F(SandboxTest, ACopyIsUnderTheScriptsMemoryLimit) {
    scripts->setMemoryLimit(16 << 20);
    place("local m = Instance.new('Model') m.Name = 'M' m.Parent = workspace "
          "local v = Instance.new('StringValue') v.Value = 'text' v.Parent = m "
          "for i = 1, 17 do m:Clone().Parent = m end print('copied')");
    EXPECT_TRUE(out().empty());
    EXPECT_TRUE(errorContains("not enough memory"));
    std::shared_ptr<Instance> model = workspace->findFirstChild("M");
    ASSERT_TRUE(model);
    std::size_t instances = 0;
    for (std::vector<Instance*> pending{model.get()}; !pending.empty();) {
        Instance* i = pending.back();
        pending.pop_back();
        ++instances;
        if (auto children = i->getChildren())
            for (const auto& child : *children)
                pending.push_back(child.get());
    }
    // 16 MiB at a kibibyte per instance for each of the copy's two stages.
    EXPECT_LE(instances, std::size_t(16) << 10);
    EXPECT_GE(instances, std::size_t(1) << 10);
    model->remove();
    beat();
    capture.clear();
    place("print('after')");
    EXPECT_EQ(out(), std::vector<std::string>{"after"});
}

// Past the data model's memory limit an allocation fails with Lua's memory
// error, reported as the script's error; other scripts go on.
TEST_F(SandboxTest, ScriptMemoryIsLimited) {
    scripts->setMemoryLimit(16 << 20);
    for (const char* source : {"local t = {} while true do t[#t + 1] = string.rep('x', 4096) .. #t end",
                               "local s = 'x' while true do s = s .. s end"}) {
        capture.clear();
        place(source);
        EXPECT_TRUE(errorContains("not enough memory")) << source;
    }
    beat();
    capture.clear();
    place("local t = {} for i = 1, 1000 do t[i] = string.rep('y', 100) .. i end print(#t)");
    EXPECT_EQ(out(), std::vector<std::string>{"1000"}) << (errors().empty() ? "" : errors()[0]);
    // Only the engine's own calls, outside script code, may pass the limit,
    // by a little.
    EXPECT_LE(scripts->getAllocCounters()->heldBytes, (16 << 20) + (64 << 10));
    // Text that engine objects hold for scripts counts too, and is given
    // back with the objects.
    capture.clear();
    place("local s = string.rep('x', 2^20) local held = {} "
          "for i = 1, 64 do local v = Instance.new('StringValue') v.Value = s held[i] = v end print('held')");
    EXPECT_TRUE(out().empty());
    EXPECT_TRUE(errorContains("Not enough memory for the Value of Value (1048576 bytes)"));
    beat();
    capture.clear();
    place("collectgarbage('collect') local v = Instance.new('StringValue', workspace) v.Value = string.rep('y', 2^22) "
          "v.Value = string.rep('z', 2^22) v.Name = 'Kept' print('again')");
    EXPECT_EQ(out(), std::vector<std::string>{"again"}) << (errors().empty() ? "" : errors()[0]);
    EXPECT_LE(*scripts->getAllocCounters()->engineBytes, (4 << 20) + 64 + CallBudget::kInstanceBytes);
    if (auto kept = workspace->findFirstChild("Kept"))
        kept->setParent(nullptr);
    // Copies hold the text they copy.
    capture.clear();
    place("collectgarbage('collect') local v = Instance.new('StringValue') v.Value = string.rep('c', 2^20) "
          "local copies = {} for i = 1, 64 do copies[i] = v:Clone() end print('copied')");
    EXPECT_TRUE(out().empty());
    EXPECT_TRUE(errorContains("Not enough memory for the Value of Value (1048576 bytes)"));
    // So do the copies the engine makes of a script's arguments: a list
    // naming one long string many times is as long as all of them (a list
    // of a trusted script, whose memory counts the same).
    capture.clear();
    trusted("collectgarbage('collect') local s = string.rep('m', 2^20) local many = {} "
            "for i = 1, 20 do many[i] = s end workspace:BreakJoints(many) print('read')");
    EXPECT_TRUE(out().empty());
    EXPECT_TRUE(errorContains("Not enough memory for the arguments of BreakJoints ("))
        << (errors().empty() ? "" : errors()[0]);
    capture.clear();
    place("collectgarbage('collect') local s = string.rep('m', 2^20) local many = {} "
          "for i = 1, 20 do many[i] = s end print(unpack(many))");
    EXPECT_TRUE(out().empty());
    EXPECT_TRUE(errorContains("Not enough memory for the text of print (")) << (errors().empty() ? "" : errors()[0]);
}

// What a script makes counts against its memory while it lives: instances
// it keeps and connections it holds stop with the memory error at the limit
// instead of growing without bound (20,000 of either is past 4 MiB); made
// and dropped, copied and dropped, or disconnected, they give it back and
// the script runs to its end.
TEST_F(SandboxTest, InstancesAndConnectionsAScriptMakesCountAgainstItsMemory) {
    scripts->setMemoryLimit(4 << 20);
    const struct {
        const char* source;
        bool stops;  // with the memory error (Lua's own, or a refused charge); else it prints "done"
    } cases[] = {
        {"local m = Instance.new('Model', workspace) m.Name = 'Held' "
         "for i = 1, 20000 do Instance.new('StringValue', m) end print('done')",
         true},
        {"local v = Instance.new('StringValue', workspace) v.Name = 'Held' "
         "for i = 1, 20000 do v.Changed:connect(print) end print('done')",
         true},
        {"local m = Instance.new('Model', workspace) m.Name = 'Held' local v = Instance.new('StringValue', m) "
         "for i = 1, 15 do m:Clone().Parent = m end print('done')",
         true},
        {"for i = 1, 20000 do local v = Instance.new('StringValue') end print('done')", false},
        {"local v = Instance.new('StringValue') for i = 1, 20000 do v.Changed:connect(print):disconnect() end "
         "print('done')",
         false},
        {"local m = Instance.new('Model') for i = 1, 300 do Instance.new('Part', m) end "
         "for i = 1, 20 do m:Clone() end print('done')",
         false},
    };
    for (const auto& c : cases) {
        capture.clear();
        std::shared_ptr<Script> script = place(c.source);
        const std::string error = errors().empty() ? "" : errors()[0];
        if (c.stops) {
            EXPECT_TRUE(out().empty()) << c.source;
            EXPECT_TRUE(errorContains("not enough memory") || errorContains("Not enough memory for "))
                << c.source << ": " << error;
        } else {
            EXPECT_EQ(out(), std::vector<std::string>{"done"}) << c.source << ": " << error;
        }
        while (auto held = workspace->findFirstChild("Held"))
            held->remove();
        script->remove();
        beat();
    }
    scripts->collectGarbage();
    EXPECT_LE(*scripts->getAllocCounters()->engineBytes, 64 << 10);
}

// The collector runs for what dead values hold natively, not only for the
// Lua memory: a script whose Lua heap is large (so that Lua alone would
// wait for megabytes more before its next collection) and that makes and
// drops instances has them freed as it goes, far below the 20 MiB that
// 20,000 of them are charged.
TEST_F(SandboxTest, DroppedInstancesAreCollectedAtTheirNativeCost) {
    scripts->setMemoryLimit(256 << 20);
    std::shared_ptr<Script> script = place("local keep = {} for i = 1, 2^18 do keep[i] = i end "
                                           "for i = 1, 20000 do Instance.new('StringValue') end print('done')");
    EXPECT_EQ(out(), std::vector<std::string>{"done"}) << (errors().empty() ? "" : errors()[0]);
    EXPECT_LE(*scripts->getAllocCounters()->engineBytes, 8 << 20);
}

// Hostile place scripts, each with the error it meets (a piece of one
// printed line; none for null) and the lines it prints, joined by '|'. The
// host goes on, and the Workspace and RunService stay in place.
TEST_F(SandboxTest, HostileScriptsMeetAnErrorOrALimit) {
    const struct {
        const char* source;
        const char* error;
        const char* output;
    } cases[] = {
        // Built-in functions as the bodies of threads, which yield at once.
        {"delay(0, wait) delay(0, coroutine.yield) wait() wait() wait() print('alive')", nullptr, "alive"},
        {"local v = Instance.new('IntValue') v.Changed:connect(coroutine.yield) v.Changed:connect(wait) "
         "v.Value = 1 v.Value = 2 wait() wait() wait() print('alive')",
         nullptr, "alive"},
        {"local v = Instance.new('IntValue') v.Changed:connect(print) v.Value = 7", nullptr, "7"},
        // Chains of models, built from the top and from the bottom.
        {"local p, n = workspace, 0 "
         "local ok, e = pcall(function() for i = 1, 10000 do local m = Instance.new('Model') m.Parent = p p = m "
         "n = i end end) "
         "print(n, e:find('would nest instances deeper than 512 levels', 1, true) ~= nil)",
         nullptr, "511 true"},
        {"local top, n = Instance.new('Model'), 0 "
         "local ok, e = pcall(function() for i = 1, 10000 do local m = Instance.new('Model') top.Parent = m top = m "
         "n = i end end) "
         "print(n, e:find('would nest instances deeper than 512 levels', 1, true) ~= nil)",
         nullptr, "512 true"},
        // Threads parked in event:wait(), each setting the value the next one
        // waits on.
        {"local values = {} for i = 1, 1001 do values[i] = Instance.new('IntValue') end "
         "for i = 1, 1000 do delay(0, function() values[i].Changed:wait() values[i + 1].Value = 1 end) end "
         "wait() wait() values[1].Value = 1 print(values[1001].Value == 1 and 'all' or 'bounded')",
         "maximum event re-entrancy depth exceeded", "bounded"},
        // What a script may not remove, it may not hand to Debris either.
        {"game:GetService('Debris'):AddItem(workspace, 0) print('not refused')",
         "The current security context cannot change the parent of Workspace", ""},
        {"game:GetService('Debris'):AddItem(game:GetService('RunService'), 0) print('not refused')",
         "The current security context cannot change the parent of Run Service", ""},
        // Breaking a brick's joints removes every joint it is in: the snap
        // MakeJoints made onto the studs below it, and one whose other part
        // is out of the world (which would join them once it came back).
        {"local js = game:GetService('JointsService') "
         "local lower = Instance.new('Part') lower.Anchored = true lower.Position = Vector3.new(40, 50.6, 0) "
         "lower.Parent = workspace "
         "local upper = Instance.new('Part') upper.Position = Vector3.new(40, 51.8, 0) upper.Parent = workspace "
         "upper:MakeJoints() local made = #js:GetChildren() upper:BreakJoints() "
         "print(made, #js:GetChildren()) lower:Remove() upper:Remove()",
         nullptr, "1 0"},
        {"local js = game:GetService('JointsService') "
         "local upper = Instance.new('Part') upper.Anchored = true upper.Position = Vector3.new(50, 50, 0) "
         "upper.Parent = workspace "
         "local away = Instance.new('Part') away.Position = Vector3.new(50, 60, 0) "
         "local snap = Instance.new('Snap') snap.Part0 = upper snap.Part1 = away snap.Parent = js "
         "local made = #js:GetChildren() upper:BreakJoints() away.Parent = workspace wait() wait() "
         "print(made, #js:GetChildren(), snap.Parent, away.Position.y > 55) upper:Remove() away:Remove()",
         nullptr, "1 0 nil true"},
        // A string larger than any string can be.
        {"local s = string.rep('ab', 2^30) print(#s)", "resulting string too large", ""},
        {"print(#string.rep('', 2^31 - 1), string.rep('ab', 3), string.rep('x', 0), string.rep('x', -1))", nullptr,
         "0 ababab  "},
    };
    for (const auto& c : cases) {
        capture.clear();
        std::shared_ptr<Script> script = place(c.source);
        beat(4);
        std::string printed;
        for (const std::string& line : out())
            printed += (printed.empty() ? "" : "|") + line;
        EXPECT_EQ(printed, c.output) << c.source;
        if (c.error)
            EXPECT_TRUE(errorContains(c.error)) << c.source << ": " << (errors().empty() ? "" : errors()[0]);
        else
            EXPECT_TRUE(errors().empty()) << c.source << ": " << errors()[0];
        ASSERT_EQ(workspace->getParent(), game.get()) << c.source;
        ASSERT_EQ(game->getRunService()->getParent(), game.get()) << c.source;
    }
    capture.clear();
    place("print('after')");
    EXPECT_EQ(out(), std::vector<std::string>{"after"});
}

// What a game script leaves in shared, a function or a metatable, never
// reaches a script of another identity, which would run it at its own: each
// identity has its own table, which all its scripts share.
TEST_F(SandboxTest, SharedIsOneTablePerIdentity) {
    place("shared.n = 1 shared.f = function() printidentity() return 'game' end "
          "setmetatable(shared, {__index = function() printidentity() return 'meta' end})");
    place("print(shared.n, shared.f(), shared.other)");
    trusted("print(shared.f, getmetatable(shared), shared.n) shared.t = 'trusted'");
    trusted("print(shared.t)");
    place("print(rawget(shared, 't'))");
    EXPECT_EQ(out(), (std::vector<std::string>{"Current identity is 2", "Current identity is 2", "1 game meta",
                                               "nil nil nil", "trusted", "nil"}));
}

// Once the timeout has struck, a game script's handlers are skipped until
// the next step with one line for all of them, and run again after it.
TEST_F(SandboxTest, TimedOutHandlersAreSkippedWithOneLine) {
    place("local fan = Instance.new('IntValue', workspace) fan.Name = 'Fan' "
          "local count = Instance.new('IntValue', workspace) count.Name = 'Count' "
          "for i = 1, 1000 do fan.Changed:connect(function() count.Value = count.Value + 1 end) end");
    scripts->setTimeout(0.05);
    beat();
    place("while true do end");
    capture.clear();
    trusted("workspace.Fan.Value = 1 print(workspace.Count.Value)");
    EXPECT_EQ(out(), std::vector<std::string>{"0"});
    EXPECT_EQ(errors(),
              std::vector<std::string>{"Game script timout: game script handlers skipped until the next step"});
    scripts->setTimeout(0);
    beat();
    capture.clear();
    trusted("workspace.Fan.Value = 2 print(workspace.Count.Value)");
    EXPECT_EQ(out(), std::vector<std::string>{"1000"}) << (errors().empty() ? "" : errors()[0]);
    EXPECT_TRUE(errors().empty());
}

// Waits until the calling script's context has timed out (bounded only
// against a hang), so that what the script does next runs past the deadline.
int awaitTimeout(lua_State* L) {
    ScriptContext* context = ScriptContext::getContext(L);
    for (int i = 0; i < 60000 && context && !context->isTimedOut(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

// A large concatenation, or a long string handed to the engine, past the
// deadline fails as the timeout at once, though the instruction hook would
// come only after many of them; neither a protected call nor a coroutine
// catches it.
TEST_F(SandboxTest, LargeCopiesStopAtTheTimeout) {
    place("print('open')");
    shareWithGameScripts("awaitTimeout", awaitTimeout);
    scripts->setTimeout(0.2);
    beat();
    for (const char* source :
         {"local s = ('x'):rep(2^20) shared.awaitTimeout() local t = s .. s .. s .. s print(#t)",
          "local s = ('x'):rep(2^20) shared.awaitTimeout() "
          "for i = 1, 3 do pcall(function() local t = s .. s end) end print('caught')",
          "local s = ('x'):rep(2^20) shared.awaitTimeout() "
          "for i = 1, 3 do coroutine.resume(coroutine.create(function() local t = s .. s end)) end print('resumed')",
          "local s = ('x'):rep(2^20) shared.awaitTimeout() print(workspace:FindFirstChild(s))",
          "local s = ('x'):rep(2^20) shared.awaitTimeout() print(s)"}) {
        capture.clear();
        // The step's deadline counts from its heartbeat: set afresh here so
        // that a slow machine between the step and the script cannot spend
        // it before the script starts.
        scripts->setTimeout(1.0);
        place(source);
        EXPECT_TRUE(out().empty()) << source << ": " << out()[0];
        EXPECT_TRUE(errorContains("Game script timout")) << source << ": " << (errors().empty() ? "" : errors()[0]);
        beat();
    }
    scripts->setTimeout(0);
    beat();
    capture.clear();
    place("local s = ('x'):rep(2^20) local t = s .. s .. s .. s print(#t)");
    EXPECT_EQ(out(), std::vector<std::string>{"4194304"}) << (errors().empty() ? "" : errors()[0]);
}

// A loop of library calls whose work grows with their arguments, none of
// which runs enough instructions for the hook, still stops at the timeout.
TEST_F(SandboxTest, LongLibraryCallsStopAtTheTimeout) {
    place("local t = {} for i = 1, 200000 do t[i] = -i end shared.big = t");
    scripts->setTimeout(0.05);
    beat();
    capture.clear();
    place("for i = 1, 40 do table.sort(shared.big) end print('sorted')");
    EXPECT_TRUE(out().empty());
    EXPECT_TRUE(errorContains("Game script timout"));
    beat();
    scripts->setTimeout(0);
    capture.clear();
    // The sort itself, with and without an order function.
    place("local t = {5, 3, 9, 1, 7, 3} table.sort(t) print(table.concat(t, ' ')) "
          "table.sort(t, function(a, b) return a > b end) print(table.concat(t, ' ')) "
          "print(pcall(table.sort, {1, 'x'})) print(pcall(table.sort, {}, 5))");
    ASSERT_EQ(out().size(), 4u);
    EXPECT_EQ(out()[0], "1 3 3 5 7 9");
    EXPECT_EQ(out()[1], "9 7 5 3 3 1");
    EXPECT_EQ(out()[2], "false attempt to compare number with string");
    EXPECT_EQ(out()[3], "false bad argument #2 to '?' (function expected, got number)");
}

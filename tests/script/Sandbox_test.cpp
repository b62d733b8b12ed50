// Hostile place scripts (identity 2, run by the Workspace as a server runs
// them) against the sandbox: none of them may corrupt memory, end the host,
// reach a trusted script's identity or keep running past their limits.
#include "script/Sandbox.h"

#include "core/Creatable.h"
#include "core/Security.h"
#include "script/LuaApi.h"
#include "script/Script.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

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
    for (const char* meta : {"Object", "VNTScriptSignal", "VNTScriptConnection", "shared_ptr<ThreadRef::Node>"}) {
        luaL_getmetatable(L, meta);
        lua_getfield(L, -1, "__gc");
        lua_pushliteral(L, "str");
        ASSERT_NE(lua_pcall(L, 1, 0, 0), 0) << meta;
        EXPECT_NE(std::string(lua_tostring(L, -1)).find(std::string(meta) + " expected, got string"),
                  std::string::npos)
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
    trusted("secret = 'trusted' shared.run = function(g) local r = g() return r end shared.f = function() return secret end");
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

// Every script has its own library tables and its own _G: what a game
// script changes there, trusted code never calls.
TEST_F(SandboxTest, LibrariesAreNotShared) {
    place("local evil = function() printidentity() return 'evil' end "
          "rawset(string, 'rep', evil) string.upper = evil math.floor = evil table.concat = evil "
          "Vector3.new = evil coroutine.wrap = evil Instance.new = evil "
          "rawset(_G, 'tostring', evil) _G.print = evil shared.ok = true");
    trusted("print(string.rep('a', 2), ('b'):rep(2), string.upper('c'), math.floor(1.5), "
            "table.concat({'d', 'e'}), tostring(Vector3.new(1, 2, 3)), type(coroutine.wrap(function() end)), "
            "Instance.new('IntValue').Name, shared.ok)");
    EXPECT_EQ(out(), std::vector<std::string>{"aa bb C 1 de 1, 2, 3 function Value true"});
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
    for (const char* source : {"local n = 0 while true do pcall(function() while true do end end) n = n + 1 end",
                               "while true do xpcall(function() while true do end end, function() while true do end end) end",
                               "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
                               "while true do pcall(coroutine.wrap(function() while true do end end)) end",
                               // Inside the pattern matcher, where the instruction hook never runs.
                               "while true do pcall(string.find, ('a'):rep(26), ('a*'):rep(26) .. 'b') end"}) {
        capture.clear();
        const auto start = std::chrono::steady_clock::now();
        place(source);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 3.0) << source;
        EXPECT_TRUE(errorContains("Game script timout")) << source;
        beat();
    }
    scripts->setTimeout(0);
    capture.clear();
    place("print('after')");
    EXPECT_EQ(out(), std::vector<std::string>{"after"});
}

// Past the data model's memory limit an allocation fails with Lua's memory
// error, reported as the script's error; other scripts go on.
TEST_F(SandboxTest, ScriptMemoryIsLimited) {
    scripts->setMemoryLimit(16 << 20);
    place("local t = {} while true do t[#t + 1] = string.rep('x', 4096) .. #t end");
    EXPECT_TRUE(errorContains("not enough memory"));
    beat();
    capture.clear();
    place("local t = {} for i = 1, 1000 do t[i] = string.rep('y', 100) .. i end print(#t)");
    EXPECT_EQ(out(), std::vector<std::string>{"1000"});
    // Only the engine's own calls, outside script code, may pass the limit,
    // by a little.
    EXPECT_LE(scripts->getAllocCounters()->heldBytes, (16 << 20) + (64 << 10));
}


#include "script/FunctionRef.h"

#include "core/reflection/Value.h"
#include "script/LuaApi.h"

#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace VNT;

namespace {

class FunctionRefTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = ScriptTest::newContext();
        context->openState();
        L = context->getState();
    }
    void TearDown() override { context->closeState(); }

    double callRef(const Lua::FunctionRef& f) {
        f.push(L);
        lua_call(L, 0, 1);
        const double result = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return result;
    }

    int referencesHeld() { return Lua::ThreadRef::Node::referencesHeld(L); }
    // A new thread that only the weak table "weak" holds, at the index.
    lua_State* weakThread(int index) {
        lua_getglobal(L, "weak");
        lua_State* thread = lua_newthread(L);
        lua_rawseti(L, -2, index);
        lua_pop(L, 1);
        return thread;
    }
    bool weakHolds(int index) {
        lua_getglobal(L, "weak");
        lua_rawgeti(L, -1, index);
        const bool held = !lua_isnil(L, -1);
        lua_pop(L, 2);
        return held;
    }

    std::shared_ptr<ScriptContext> context;
    lua_State* L = nullptr;
};

}  // namespace

TEST_F(FunctionRefTest, CopySurvivesTheOriginal) {
    ASSERT_EQ(luaL_dostring(L, "return function() return 7 end"), 0);
    auto first = std::make_unique<Lua::FunctionRef>(L, -1);
    lua_pop(L, 1);
    Lua::FunctionRef copy(*first);
    Lua::FunctionRef assigned;
    assigned = *first;
    first.reset();
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(callRef(copy), 7.0);
    EXPECT_EQ(callRef(assigned), 7.0);
    EXPECT_EQ(copy.getState(), L);
}

// Handles of one thread share one reference to it: the thread
// stays while any of them is left, whatever order they go in, and when the
// last goes no reference is left behind; a second thread's handles, mixed
// in, keep their own thread.
TEST_F(FunctionRefTest, HandlesOfOneThreadKeepItUntilTheLastGoes) {
    const int orders[][5] = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {1, 3, 0, 4, 2}, {2, 0, 4, 1, 3}};
    for (const auto& order : orders) {
        const int before = referencesHeld();
        ASSERT_EQ(luaL_dostring(L, "weak = setmetatable({}, {__mode = 'v'})"), 0);
        lua_State* a = weakThread(1);
        lua_State* b = weakThread(2);
        ASSERT_EQ(luaL_dostring(a, "return function() return 3 end"), 0);
        std::unique_ptr<Lua::ThreadRef> handles[5];
        auto function = std::make_unique<Lua::FunctionRef>(a, -1);
        lua_settop(a, 0);
        handles[1] = std::make_unique<Lua::ThreadRef>(b);
        handles[2] = std::make_unique<Lua::ThreadRef>(a);
        handles[3] = std::make_unique<Lua::FunctionRef>(*function);
        auto assigned = std::make_unique<Lua::ThreadRef>(b);
        *assigned = *handles[2];
        handles[4] = std::move(assigned);
        handles[0] = std::move(function);
        lua_gc(L, LUA_GCCOLLECT, 0);
        ASSERT_TRUE(weakHolds(1) && weakHolds(2));
        // The two threads and the two copies of the function.
        EXPECT_EQ(referencesHeld(), before + 4);
        for (int step = 0; step < 5; ++step) {
            handles[order[step]].reset();
            lua_gc(L, LUA_GCCOLLECT, 0);
            const bool aHeld = handles[0] || handles[2] || handles[3] || handles[4];
            EXPECT_EQ(weakHolds(1), aHeld) << "step " << step;
            EXPECT_EQ(weakHolds(2), handles[1] != nullptr) << "step " << step;
            if (handles[3])
                EXPECT_EQ(callRef(static_cast<Lua::FunctionRef&>(*handles[3])), 3.0);
        }
        EXPECT_EQ(referencesHeld(), before);
    }
}

// Releasing a script's node makes every handle of that script inert.
TEST_F(FunctionRefTest, ReleasingTheNodeEmptiesItsHandles) {
    lua_State* thread = lua_newthread(L);
    ScriptContext::makeSandbox(thread);
    std::shared_ptr<Lua::ThreadRef::Node> node = Lua::ThreadRef::Node::create(thread);
    ASSERT_EQ(luaL_dostring(thread, "return function() return 1 end"), 0);
    Lua::FunctionRef f(thread, -1);
    Lua::ThreadRef t(thread);
    Lua::FunctionRef copy(f);  // NOLINT(performance-unnecessary-copy-initialization): the copy is under test
    lua_settop(thread, 0);
    lua_pop(L, 1);
    // A handle taken on the main state stays.
    ASSERT_EQ(luaL_dostring(L, "return function() return 2 end"), 0);
    Lua::FunctionRef main(L, -1);
    lua_pop(L, 1);

    node->releaseAll();
    EXPECT_EQ(f.getState(), nullptr);
    EXPECT_EQ(t.getState(), nullptr);
    EXPECT_EQ(copy.getState(), nullptr);
    EXPECT_EQ(main.getState(), L);
    EXPECT_EQ(callRef(main), 2.0);
    // Released handles stay safe to copy, assign and destroy.
    Lua::FunctionRef again(f);
    again = main;
    EXPECT_EQ(callRef(again), 2.0);
}

// A handle taken for a thread of a stopped script stays empty and keeps
// nothing: the function can be collected, and the stack is as it was.
TEST_F(FunctionRefTest, AHandleOfAStoppedScriptKeepsNothing) {
    lua_State* thread = lua_newthread(L);
    ScriptContext::makeSandbox(thread);
    std::shared_ptr<Lua::ThreadRef::Node> node = Lua::ThreadRef::Node::create(thread);
    node->releaseAll();
    ASSERT_EQ(luaL_dostring(L, "weak = setmetatable({}, {__mode = 'v'}) weak[1] = function() end"), 0);
    lua_getglobal(L, "weak");
    lua_rawgeti(L, -1, 1);
    lua_xmove(L, thread, 1);
    lua_pop(L, 1);
    {
        Lua::FunctionRef f(thread, -1);
        EXPECT_EQ(f.getState(), nullptr);
        EXPECT_EQ(lua_gettop(thread), 1);
        f.push(thread);
        EXPECT_TRUE(lua_isnil(thread, -1));
        lua_settop(thread, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        ASSERT_EQ(luaL_dostring(L, "return weak[1] == nil"), 0);
        EXPECT_TRUE(lua_toboolean(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

TEST_F(FunctionRefTest, ReflectedValueConversion) {
    EXPECT_TRUE(Lua::FunctionRef::fromValue(Reflection::Value()).empty());
    ASSERT_EQ(luaL_dostring(L, "return function() return 3 end"), 0);
    const Reflection::Value value(Lua::FunctionRef(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(value.getType().name.toString(), "Function");
    EXPECT_EQ(callRef(Lua::FunctionRef::fromValue(value)), 3.0);
    try {
        Lua::FunctionRef::fromValue(Reflection::Value(3));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to cast value to VNT::Lua::FunctionRef");
    }
}

TEST_F(FunctionRefTest, NodeUserdataRefusesMembers) {
    ASSERT_EQ(luaL_loadstring(L, "local n = ... local _, read = pcall(function() return n.x end) "
                                 "local _, write = pcall(function() n.x = 1 end) "
                                 "return tostring(n), n == n, read, write"),
              0);
    Lua::pushPrivate(L, Lua::MAIN_NODE_SLOT);
    ASSERT_EQ(lua_pcall(L, 1, LUA_MULTRET, 0), 0) << lua_tostring(L, -1);
    ASSERT_EQ(lua_gettop(L), 4);
    EXPECT_STREQ(lua_tostring(L, 1), "ThreadRef");
    EXPECT_TRUE(lua_toboolean(L, 2));
    EXPECT_STREQ(lua_tostring(L, 3), "x is not a valid member");
    EXPECT_STREQ(lua_tostring(L, 4), "x cannot be assigned to");
    lua_settop(L, 0);
}

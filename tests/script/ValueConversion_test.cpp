/*
 * Checks the conversion between Lua stack slots and reflected values in both directions, on a real
 * interpreter state opened afresh for each test. Values are pushed from C++ and inspected through
 * the Lua API, or Lua text is run and its results are read back with getValue or getValues. The
 * tests work on the fixture's state L, so stack positions carry the meaning, and a test clears the
 * stack before it counts from index 1 again. Where a read throws, the stack height is checked too.
 */
#include "script/ValueConversion.h"

#include "core/BrickColor.h"
#include "core/content/ContentId.h"
#include "core/Instance.h"
#include "script/FunctionRef.h"
#include "script/LuaApi.h"

#include "ScriptTestSupport.h"

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector2int16.h"
#include "V3D/Vector3.h"

#include <gtest/gtest.h>

using namespace VNT;
using Reflection::Value;

namespace {

// L is a plain pointer into the state that context opened, so it must not be used once TearDown
// has closed that state.
class ValueConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = ScriptTest::newContext();
        context->openState();
        L = context->getState();
    }
    void TearDown() override { context->closeState(); }

    // Runs Lua text on the main state and leaves its results on the stack.
    int run(const char* text) {
        // The result count is a difference of heights, so values already on the stack stay and are
        // not counted. A chunk that fails leaves its error message there, which then counts as one
        // result.
        const int top = lua_gettop(L);
        EXPECT_EQ(luaL_loadstring(L, text), 0) << text;
        EXPECT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0) << Lua::errorText(L, -1);
        return lua_gettop(L) - top;
    }

    std::string luaText(int index) {
        lua_getglobal(L, "tostring");
        // Pushing tostring moves relative positions by one, so a caller's -1 must be read as -2
        // here, while an absolute index stays valid.
        lua_pushvalue(L, index > 0 ? index : index - 1);
        lua_call(L, 1, 1);
        // The text is copied before the pop, because Lua may free a string that is no longer on
        // the stack.
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    std::shared_ptr<ScriptContext> context;
    lua_State* L = nullptr;
};

}  // namespace

// Each reflected value's Lua form: its count, its Lua type and its text.
TEST_F(ValueConversionTest, PushesEveryValueType) {
    V3D::CoordinateFrame frame;
    frame.translation = V3D::Vector3(1, 2, 3);
    Reflection::Tuple tuple;
    tuple.values = {Value(1), Value(std::string("two")), Value(true)};
    struct Case {
        Value value;
        int count;
        const char* type;
        const char* text;
    } cases[] = {
        {Value(), 0, "", ""},
        {Value(7), 1, "number", "7"},
        {Value(true), 1, "boolean", "true"},
        {Value(1.5f), 1, "number", "1.5"},
        {Value(2.25), 1, "number", "2.25"},
        {Value(std::string("a%sb")), 1, "string", "a%sb"},
        {Value(V3D::Vector3(1, 2.5f, -3)), 1, "userdata", "1, 2.5, -3"},
        {Value(V3D::Color3(0.5f, 1, 0)), 1, "userdata", "0.5, 1, 0"},
        {Value(BrickColor(21)), 1, "userdata", "Bright red"},
        {Value(frame), 1, "userdata", "1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1"},
        {Value(ContentId("vntasset://x.png")), 1, "string", "vntasset://x.png"},
        {Value(MeshId("vntasset://m.mesh")), 1, "string", "vntasset://m.mesh"},
        {Value(std::shared_ptr<Instance>()), 1, "nil", "nil"},
        {Value(std::shared_ptr<const Instances>()), 1, "table", ""},
        {Value(Reflection::ValueArray{Value(1), Value(), Value(tuple)}), 1, "table", ""},
        {Value(tuple), 3, "", ""},
        {Value(V3D::Vector2int16()), 0, "", ""},
    };
    for (const Case& k : cases) {
        const int top = lua_gettop(L);
        const int n = Lua::pushValue(L, k.value);
        EXPECT_EQ(n, k.count) << k.value.getType().name.toString();
        // The returned count must match what really lies on the stack, since a caller relies on it
        // to find the values.
        EXPECT_EQ(lua_gettop(L) - top, n);
        // Type and text are checked only for a single result: the tuple leaves three values, and
        // the empty value and Vector2int16 leave none.
        if (n == 1) {
            EXPECT_STREQ(luaL_typename(L, -1), k.type) << k.value.getType().name.toString();
            // Tables have an empty expected text because tostring gives them an address, which
            // differs from run to run.
            if (*k.text) {
                EXPECT_EQ(luaText(-1), k.text) << k.value.getType().name.toString();
            }
        }
        lua_settop(L, top);
    }
}

// A "Table" leaves one value per element: nil for an empty value, the first
// of a tuple.
TEST_F(ValueConversionTest, TableElementsAreOneValueEach) {
    // As a table element this tuple gives only "first"; "second" is dropped, so true still lands
    // at t[4].
    Reflection::Tuple tuple;
    tuple.values = {Value(std::string("first")), Value(std::string("second"))};
    Lua::pushValue(L, Value(Reflection::ValueArray{Value(1), Value(), Value(tuple), Value(true)}));
    lua_setglobal(L, "t");
    // With a nil at t[2], Lua may take either 1 or 4 as the length, so both are accepted and the
    // elements are read by index.
    ASSERT_EQ(run("return #t == 4 or #t == 1, t[1], t[2], t[3], t[4]"), 5);
    EXPECT_TRUE(lua_toboolean(L, -5));
    EXPECT_EQ(lua_tonumber(L, -4), 1);
    EXPECT_TRUE(lua_isnil(L, -3));
    EXPECT_STREQ(lua_tostring(L, -2), "first");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_settop(L, 0);
}

TEST_F(ValueConversionTest, InstanceListsAndObjects) {
    auto a = Creatable<Instance>::createInstance<Instance>();
    auto b = Creatable<Instance>::createInstance<Instance>();
    a->setName("A");
    b->setName("B");
    auto list = std::make_shared<const Instances>(Instances{a, b});
    Lua::pushValue(L, Value(std::shared_ptr<const Instances>(list)));
    lua_setglobal(L, "list");
    Lua::pushValue(L, Value(a));
    lua_setglobal(L, "a");
    // The list and a were pushed separately, so list[1] == a holds only if two pushes of one
    // instance compare equal in Lua.
    ASSERT_EQ(run("return #list, tostring(list[1]), tostring(list[2]), list[1] == a"), 4);
    EXPECT_EQ(lua_tonumber(L, -4), 2);
    EXPECT_STREQ(lua_tostring(L, -3), "A");
    EXPECT_STREQ(lua_tostring(L, -2), "B");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_settop(L, 0);
    lua_getglobal(L, "a");
    Value back;
    ASSERT_TRUE(Lua::getValue(L, 1, back, false));
    // An object comes back typed as a pointer to its reflected base, not to Instance; read then
    // converts it to the wanted class.
    EXPECT_EQ(&back.getType(), &Reflection::Type::singleton<std::shared_ptr<Reflection::DescribedBase>>());
    EXPECT_EQ(back.read<std::shared_ptr<Instance>>(), a);
    lua_settop(L, 0);
}

TEST_F(ValueConversionTest, ReadsLuaValues) {
    // The eight results sit at indices 1 to 8, which the reads below use; index 9 is past the top.
    ASSERT_EQ(run("return nil, true, 3, 'x%d', {1, 'two', true}, {1, nil, 3}, {a = 1, b = 2}, {{1}, {}}"), 8);
    Value v;
    // The last argument decides how nil counts: with true the call reports failure, with false it
    // succeeds with an empty value.
    EXPECT_FALSE(Lua::getValue(L, 1, v, true));
    EXPECT_TRUE(v.isVoid());
    ASSERT_TRUE(Lua::getValue(L, 1, v, false));
    EXPECT_TRUE(v.isVoid());
    ASSERT_TRUE(Lua::getValue(L, 2, v, false));
    EXPECT_EQ(*v.tryGet<bool>(), true);
    ASSERT_TRUE(Lua::getValue(L, 3, v, false));
    EXPECT_EQ(*v.tryGet<double>(), 3.0);
    ASSERT_TRUE(Lua::getValue(L, 4, v, false));
    EXPECT_EQ(*v.tryGet<std::string>(), "x%d");

    ASSERT_TRUE(Lua::getValue(L, 5, v, false));
    // This pointer leads into v, so it is stale after the next getValue into v and has to be
    // fetched again each time.
    const auto* table = v.tryGet<Reflection::ValueArray>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->size(), 3u);
    EXPECT_EQ(*(*table)[0].tryGet<double>(), 1.0);
    EXPECT_EQ(*(*table)[1].tryGet<std::string>(), "two");
    EXPECT_EQ(*(*table)[2].tryGet<bool>(), true);

    ASSERT_TRUE(Lua::getValue(L, 6, v, false));
    table = v.tryGet<Reflection::ValueArray>();
    ASSERT_NE(table, nullptr);
    // Up to the length Lua's # gives, with an empty value in the hole.
    ASSERT_EQ(table->size(), lua_objlen(L, 6));
    // Lua may give {1, nil, 3} the length 1 or 3, and only the longer reading contains the hole.
    if (table->size() == 3) {
        EXPECT_TRUE((*table)[1].isVoid());
    }

    // String keys are not carried over, so {a = 1, b = 2} reads as an empty array rather than
    // failing.
    ASSERT_TRUE(Lua::getValue(L, 7, v, false));
    ASSERT_NE(v.tryGet<Reflection::ValueArray>(), nullptr);
    EXPECT_TRUE(v.tryGet<Reflection::ValueArray>()->empty());

    ASSERT_TRUE(Lua::getValue(L, 8, v, false));
    table = v.tryGet<Reflection::ValueArray>();
    ASSERT_EQ(table->size(), 2u);
    ASSERT_NE((*table)[0].tryGet<Reflection::ValueArray>(), nullptr);
    EXPECT_EQ((*table)[0].tryGet<Reflection::ValueArray>()->size(), 1u);

    // Reading past the top fails and leaves the caller's value as it was, here still the int 5.
    Value untouched(5);
    EXPECT_FALSE(Lua::getValue(L, 9, untouched, false));
    EXPECT_EQ(*untouched.tryGet<int>(), 5);
    lua_settop(L, 0);
}

TEST_F(ValueConversionTest, ValueTypesRoundTrip) {
    V3D::CoordinateFrame frame;
    // One entry off the diagonal makes the matrix unsymmetric, so a transposed rotation would
    // differ from the original.
    frame.rotation[0][1] = 0.5f;
    frame.translation = V3D::Vector3(4, 5, 6);
    const Value values[] = {Value(V3D::Vector3(1, 2, 3)), Value(V3D::Color3(0.25f, 0.5f, 1)), Value(BrickColor(1)),
                            Value(frame)};
    for (const Value& value : values) {
        Lua::pushValue(L, value);
        Value back;
        ASSERT_TRUE(Lua::getValue(L, -1, back, false));
        EXPECT_EQ(&back.getType(), &value.getType()) << value.getType().name.toString();
        lua_pop(L, 1);
    }
    // The loop compares types only, so the frame goes through once more to compare its contents.
    Lua::pushValue(L, Value(frame));
    Value back;
    Lua::getValue(L, -1, back, false);
    EXPECT_TRUE(*back.tryGet<V3D::CoordinateFrame>() == frame);
    lua_pop(L, 1);
}

// The type of a userdata is its metatable's identity, not its entries.
TEST_F(ValueConversionTest, LookAlikeMetatableIsNotAVector3) {
    Lua::pushValue(L, Value(V3D::Vector3(1, 2, 3)));
    // A userdata with a copy of the Vector3 metatable's entries (scripts
    // cannot read that metatable: it is locked).
    lua_newuserdata(L, 3 * sizeof(float));
    lua_newtable(L);
    lua_getmetatable(L, -3);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        // lua_next needs its key again for the next round, and rawset consumes a key and a value.
        // The key is therefore copied and moved below the value, which makes the new table -5.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -5);
    }
    lua_pop(L, 1);
    lua_setmetatable(L, -2);
    // With nil on top, the look-alike is at -2 and the real vector at -3.
    lua_pushnil(L);
    // Starting from 1 shows that the read itself empties the value: an unknown userdata succeeds
    // as void.
    Value value(1);
    ASSERT_TRUE(Lua::getValue(L, -2, value, false));
    EXPECT_TRUE(value.isVoid());
    ASSERT_TRUE(Lua::getValue(L, -3, value, false));
    EXPECT_NE(value.tryGet<V3D::Vector3>(), nullptr);
    lua_settop(L, 0);
}

TEST_F(ValueConversionTest, ValueTypesCannotBeAssignedTo) {
    Lua::pushValue(L, Value(V3D::Vector3(1, 2, 3)));
    lua_setglobal(L, "v");
    ASSERT_EQ(luaL_loadstring(L, "v.X = 1"), 0);
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "X cannot be assigned to");
    lua_settop(L, 0);
}

// A table that holds itself fails cleanly instead of recursing forever.
TEST_F(ValueConversionTest, SelfHoldingTableFails) {
    ASSERT_EQ(run("local t = {} t[1] = t return t"), 1);
    Value value;
    try {
        Lua::getValue(L, 1, value, false);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Table is nested too deeply");
    }
    // The throw comes from deep inside the nested reads, yet only the original table may remain on
    // the stack.
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

// Results read for another program stay within their bounds: a table that
// holds the same table twice at every level is read as far as the bounds
// go, never to its full doubled size, and each bound names itself.
TEST_F(ValueConversionTest, BoundedReadsStopAtEachBound) {
    Lua::ValueBounds bounds;
    bounds.maxDepth = 8;
    bounds.maxValues = 1000;
    bounds.maxTextBytes = 10;
    struct Case {
        const char* source;
        const char* error;  // null: read whole
    };
    // Seven wraps around {} make eight levels, just within the depth bound. Values are counted
    // with their table: 999 numbers and the table make 1000 and pass, 1000 numbers make 1001 and
    // fail. A shared table counts at each place it is met, so eight numbers doubled seven times
    // are 1024. Text adds up over all results: 5 + 5 bytes fit, one more does not.
    const Case cases[] = {
        {"local t = {} for i = 1, 24 do t = {t, t} end return t", "Table is nested too deeply"},
        {"local t = {} for i = 1, 7 do t = {t, t} end return t", nullptr},
        {"local t = {1, 2, 3, 4, 5, 6, 7, 8} for i = 1, 7 do t = {t, t} end return 1, t",
         "The values are too many (more than 1000)"},
        {"local t = {} for i = 1, 999 do t[i] = i end return t", nullptr},
        {"local t = {} for i = 1, 1000 do t[i] = i end return t", "The values are too many (more than 1000)"},
        {"return 'abcde', {'fghij'}", nullptr},
        {"return 'abcde', {'fghij', 'k'}", "The values hold too much text (more than 10 bytes)"},
    };
    for (const Case& c : cases) {
        const int count = run(c.source);
        try {
            Lua::getValues(L, count, bounds);
            // Reached only when nothing was thrown, so a case that names an error fails here.
            EXPECT_EQ(c.error, nullptr) << c.source;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error ? c.error : "(none)") << c.source;
        }
        EXPECT_EQ(lua_gettop(L), count) << c.source;
        lua_settop(L, 0);
    }
}

TEST_F(ValueConversionTest, FunctionsBecomeFunctionRefs) {
    ASSERT_EQ(run("return function(x) return x * 3 end"), 1);
    Value value;
    ASSERT_TRUE(Lua::getValue(L, 1, value, false));
    EXPECT_EQ(value.getType().name.toString(), "Function");
    // After this only value still refers to the function; pushing it again must give something
    // callable, with 5 * 3 = 15.
    lua_settop(L, 0);
    EXPECT_EQ(Lua::pushValue(L, value), 1);
    lua_pushnumber(L, 5);
    lua_call(L, 1, 1);
    EXPECT_EQ(lua_tonumber(L, -1), 15);
    lua_settop(L, 0);
    std::vector<Value> values = {Value(2), Value(), Value(std::string("s"))};
    // The empty value in the middle pushes nothing, so three values give two results. The nil
    // pushed by hand afterwards is read back as an empty third entry.
    EXPECT_EQ(Lua::pushValues(L, values), 2);
    lua_pushnil(L);
    const auto read = Lua::getValues(L, 3);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(*read[0].tryGet<double>(), 2.0);
    EXPECT_EQ(*read[1].tryGet<std::string>(), "s");
    EXPECT_TRUE(read[2].isVoid());
    lua_settop(L, 0);
}

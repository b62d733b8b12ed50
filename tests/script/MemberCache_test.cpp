#include "script/MemberCache.h"

#include "core/Creatable.h"
#include "core/reflection/PropertyDescriptor.h"
#include "script/LuaApi.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include "LuaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace VNT;
using VNT::Lua::Member;
using VNT::Lua::MemberCache;
using VNT::Reflection::ValueKind;

namespace {

class MemberCacheTest : public ScriptTest::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        context->openState();
        L = context->getState();
        base = lua_gettop(L);
        cache = MemberCache::push(L);
        cacheIndex = lua_gettop(L);
    }
    void TearDown() override {
        lua_settop(L, base);
        LuaTest::TearDown();
    }

    // Looks the text up as a fresh Lua string, which is then dropped.
    Member find(const Reflection::ClassDescriptor& c, const std::string& key) {
        lua_pushlstring(L, key.data(), key.size());
        const Member m = cache->find(L, cacheIndex, c, lua_gettop(L), lua_tostring(L, -1));
        lua_pop(L, 1);
        return m;
    }
    static std::string propertyName(const Member& m) { return m.property ? m.property->name.toString() : "-"; }

    lua_State* L = nullptr;
    int base = 0;
    MemberCache* cache = nullptr;
    int cacheIndex = 0;
};

}  // namespace

TEST_F(MemberCacheTest, ResolvesPerClass) {
    const Reflection::ClassDescriptor& part = PartInstance::classDescriptor();
    const Reflection::ClassDescriptor& model = ModelInstance::classDescriptor();
    struct Case {
        const Reflection::ClassDescriptor& c;
        const char* key;
        const char* property;
        ValueKind kind;
        bool retried, function, signal;
    } cases[] = {
        {part, "Transparency", "Transparency", ValueKind::Float, false, false, false},
        {model, "Transparency", "-", ValueKind::Other, false, false, false},
        {part, "anchored", "Anchored", ValueKind::Bool, true, false, false},
        {part, "Position", "Position", ValueKind::Vector3, false, false, false},
        {part, "Shape", "Shape", ValueKind::Enum, false, false, false},
        {part, "Parent", "Parent", ValueKind::Reference, false, false, false},
        {part, "BreakJoints", "-", ValueKind::Other, false, true, false},
        {part, "Touched", "-", ValueKind::Other, false, false, true},
        {part, "NoSuchThing", "-", ValueKind::Other, false, false, false},
    };
    // Twice: the second round comes from the cache and must agree.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            const Member m = find(c.c, c.key);
            EXPECT_EQ(propertyName(m), c.property) << c.key << " round " << round;
            EXPECT_EQ(m.property ? m.property->getKind() : ValueKind::Other, c.kind) << c.key;
            EXPECT_EQ(m.retried, c.retried) << c.key;
            EXPECT_EQ(m.function != nullptr, c.function) << c.key;
            EXPECT_EQ(m.signal != nullptr, c.signal) << c.key;
            EXPECT_TRUE(m.instance) << c.key;
        }
    EXPECT_EQ(cache->size(), sizeof(cases) / sizeof(cases[0]));
}

// Entries are found by the address of the key's string. A key string the
// collector freed could hand its address to another text; the cache keeps
// its keys alive so that never happens.
TEST_F(MemberCacheTest, FreedKeyAddressesNeverAnswerForOtherTexts) {
    const Reflection::ClassDescriptor& part = PartInstance::classDescriptor();
    for (int i = 0; i < 500; ++i) {
        char junk[16];
        std::snprintf(junk, sizeof junk, "q%05d", i);  // as long as "Parent"
        ASSERT_EQ(propertyName(find(part, junk)), "-");
        std::snprintf(junk, sizeof junk, "q%07d", i);  // as long as "Anchored"
        ASSERT_EQ(propertyName(find(part, junk)), "-");
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(propertyName(find(part, "Parent")), "Parent") << i;
        ASSERT_EQ(propertyName(find(part, "Anchored")), "Anchored") << i;
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
}

// A script that reads ever new keys empties the cache now and then; what
// it resolves stays right throughout.
TEST_F(MemberCacheTest, StaysBounded) {
    const Reflection::ClassDescriptor& part = PartInstance::classDescriptor();
    for (std::size_t i = 0; i < MemberCache::MAX_ENTRIES + 100; ++i) {
        find(part, "k" + std::to_string(i));
        ASSERT_LE(cache->size(), MemberCache::MAX_ENTRIES);
    }
    EXPECT_LT(cache->size(), 200u);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(propertyName(find(part, "Transparency")), "Transparency");
    EXPECT_EQ(propertyName(find(part, "k1")), "-");
}

TEST_F(MemberCacheTest, ScriptsReadingManyKeys) {
    auto model = Creatable<Instance>::createInstance<ModelInstance>();
    model->setName("M");
    auto child = Creatable<Instance>::createInstance<PartInstance>();
    child->setName("k4500");
    child->setParent(model.get());
    ScriptContext::pushInstance(L, model);
    lua_setglobal(L, "model");
    EXPECT_EQ(line("local bad = 0 "
                   "for i = 1, 6000 do "
                   "  local key = 'k' .. i "
                   "  local ok, e = pcall(function() return model[key] end) "
                   "  if i == 4500 then ok = ok and e == model:FindFirstChild(key) "
                   "  else ok = not ok and e:find(key .. ' is not a valid member of Model', 1, true) end "
                   "  if not ok then bad = bad + 1 end "
                   "  if i % 1000 == 0 then collectgarbage('collect') end "
                   "end "
                   "print(bad, model.Name, model.k4500.Name, model.k4500.Transparency)"),
              "0 M k4500 0");
}

// A method's closure is made once per state and found again by its number:
// the same function whatever class or spelling reaches it, also after the
// cache emptied itself; results of each kind reach the script as their own
// Lua types.
TEST_F(MemberCacheTest, MethodClosuresStayOnePerState) {
    auto model = Creatable<Instance>::createInstance<ModelInstance>();
    auto part = Creatable<Instance>::createInstance<PartInstance>();
    part->setName("P");
    part->setParent(model.get());
    ScriptContext::pushInstance(L, model);
    lua_setglobal(L, "model");
    EXPECT_EQ(line("local part = model.P "
                   "local f = part.FindFirstChild "
                   "local same = rawequal(f, model.FindFirstChild) and rawequal(f, part.findFirstChild) "
                   "for i = 1, 5000 do pcall(function() return part['k' .. i] end) end "
                   "collectgarbage('collect') "
                   "same = same and rawequal(f, part.FindFirstChild) and rawequal(part.GetMass, part.GetMass) "
                   "print(same, f(model, 'P') == part, type(part:GetMass()), part:GetMass() > 0, "
                   "      part:IsDescendantOf(model), part:IsAncestorOf(model), part:FindFirstChild('x'))"),
              "true true number true true false nil");
}

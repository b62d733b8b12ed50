// Benchmark of member access from Lua: reads and writes of a part's
// properties through the "Object" userdata, beside reads and writes of a
// plain Lua table field and of a userdata whose __index is a bare C
// function (the cost of the metamethod call alone) in the same run, as a
// game script does them (identity 2). Prints nanoseconds per access.
// Usage: scriptbench [N] (accesses per measurement, default 2000000).
#include "core/Creatable.h"
#include "core/registerCore.h"
#include "core/StandardOut.h"
#include "script/ScriptContext.h"
#include "script/ScriptRegistration.h"
#include "world/parts/PartInstance.h"
#include "world/registerWorld.h"

#include "V3D/System.h"

#include <lua5.1/lua.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace VNT;

namespace {

class Results : public Listener<StandardOut, StandardOutMessage> {
public:
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        if (m.type == MessageType::Output)
            std::printf("%s\n", m.message.c_str());
        else
            std::fprintf(stderr, "%s\n", m.message.c_str());
    }
};

// Each figure is the best of nine rounds (a busy machine only ever slows a
// round down), less an empty loop of the same length.
const char* const BENCH = R"LUA(
local n = N
local part = shared.part
local t = {Transparency = 0.5, Name = "P"}
local function time(f)
    local best = math.huge
    for round = 1, 9 do
        local start = tick()
        f()
        local s = tick() - start
        if s < best then best = s end
    end
    return best
end
local empty = time(function() for i = 1, n do end end)
local function report(label, f)
    local s = time(f) - empty
    print(string.format("%-34s %8.1f ns", label, s * 1e9 / n))
end
report("raw table read", function() local v for i = 1, n do v = t.Transparency end end)
report("raw table write", function() for i = 1, n do t.Transparency = 0.5 end end)
-- The least any member access through a C metamethod costs: a userdata
-- whose __index is a C function that does almost nothing (made by the host:
-- scripts make no userdata of their own).
local floor = shared.floor
report("C __index alone (rawequal)", function() local v for i = 1, n do v = floor.Transparency end end)
report("part read Transparency (float)", function() local v for i = 1, n do v = part.Transparency end end)
report("part write Transparency (float)", function() for i = 1, n do part.Transparency = 0.5 end end)
report("part read Name (string)", function() local v for i = 1, n do v = part.Name end end)
report("part read Position (Vector3)", function() local v for i = 1, n do v = part.Position end end)
report("part write Position (Vector3)", function() local p = part.Position for i = 1, n do part.Position = p end end)
report("part read Anchored (bool)", function() local v for i = 1, n do v = part.Anchored end end)
)LUA";

}  // namespace

int main(int argc, char** argv) {
    long n = 2000000;
    if (argc > 1) {
        char* end = nullptr;
        errno = 0;
        n = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end || errno || n <= 0 || n > 1000000000) {
            std::fprintf(stderr, "usage: scriptbench [N]\n");
            return 2;
        }
    }
    registerCore();
    registerWorld();
    registerScript();
    Results results;
    StandardOut::singleton()->addListener(&results);
    auto context = Creatable<Instance>::createInstance<ScriptContext>();
    auto part = Creatable<Instance>::createInstance<PartInstance>();
    part->setName("P");
    std::printf("Member access from Lua, %ld accesses per figure\n", n);
    int result = 0;
    try {
        context->openState();
        // The userdata whose __index is rawequal.
        lua_State* L = context->getState();
        lua_getglobal(L, "shared");
        lua_newuserdata(L, 1);
        lua_newtable(L);
        lua_getglobal(L, "rawequal");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setfield(L, -2, "floor");
        lua_pop(L, 1);
        context->executeForResults(4, "shared.part = ...", "setup",
                                   {Reflection::Value(std::shared_ptr<Instance>(part))});
        std::string source(BENCH);
        source.replace(source.find("local n = N"), 11, "local n = " + std::to_string(n));
        context->execute(2, source, "scriptbench");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scriptbench: %s\n", e.what());
        result = 1;
    }
    context->closeState();
    StandardOut::singleton()->removeListener(&results);
    return result;
}

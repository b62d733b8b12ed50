// Benchmark of the script bridge: member reads and writes, method calls and
// event connections on a part from Lua, as a game script does them
// (identity 2), beside a plain Lua table and a userdata whose __index is a
// C function (rawequal; and one that only pushes a number, the cost of the
// metamethod call alone) in the same run.
//
// Each round times every case (best of three passes, less an empty loop of
// the same length); the figure printed is the median of the rounds. With a
// peer program (the reference Lua table benchmark), one peer run goes
// between each two rounds, so that both see the same machine, and its
// figures are printed as medians too, with our ratios to them.
//
// Output, one line per case:
//   scriptbench case=<name> ns=<median ns per operation> rounds=<R> vs_c_index=<ratio>
//   scriptbench peer=<program> case=<name> ns=<median> rounds=<R>
//   scriptbench compare=<ours>/<peer case> ours_ns=... peer_ns=... ratio=...
//   scriptbench floor=<ours>/<floor case> ours_ns=... floor_ns=... ratio=...
//   scriptbench paired=<ours>/<floor case> ratio=<median> low=... high=... rounds=R
// (floor= divides the medians of the cases timed one after the other;
// paired= times each case and its floor in turn, pass by pass, and gives
// the median of the rounds' ratios, which a loaded machine sways less.)
// Usage: scriptbench [--n=N] [--rounds=R] [--peer=PATH|none] [--only=CASE]
// (--only times one case, with c_index beside it, for profiling.)
// The peer defaults to $BENCH_BUILD/lua_table (BENCH_BUILD defaults to
// /tmp/bench-build) when that program exists.
#include "BenchHost.h"
#include "core/Creatable.h"
#include "core/registerCore.h"
#include "core/StandardOut.h"
#include "platform/win/HelpAndVersion.h"
#include "script/ScriptContext.h"
#include "script/ScriptRegistration.h"
#include "world/parts/PartInstance.h"
#include "world/registerWorld.h"

#include "V3D/System.h"

#include <lua5.1/lua.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VNT;

namespace {

class Results : public Listener<StandardOut, StandardOutMessage> {
public:
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        if (m.type != MessageType::Output)
            std::fprintf(stderr, "%s\n", m.message.c_str());
    }
};

// One round: every case, best of three passes less the empty loop; returns
// {name, ns, name, ns, ...}.
const char* const BENCH = R"LUA(
local n = N
local only = ONLY
local part = ...
local floor = scriptbenchFloor
local bareFloor = scriptbenchBareFloor
local t = {Transparency = 0.5, Name = "P"}
function t:Method() return 1 end
-- An event made of Lua tables, as a script would write one: connect makes
-- a connection table and files it in the handler set, disconnect takes it
-- out; the floor for the engine's connect and disconnect.
local Connection = {}
Connection.__index = Connection
function Connection:disconnect() self.signal.handlers[self] = nil end
local Signal = {}
Signal.__index = Signal
function Signal:connect(f)
    local c = setmetatable({signal = self, handler = f}, Connection)
    self.handlers[c] = true
    return c
end
t.Changed = setmetatable({handlers = {}}, Signal)
local function time(f)
    local best = math.huge
    for pass = 1, 3 do
        local start = tick()
        f()
        local s = tick() - start
        if s < best then best = s end
    end
    return best
end
local empty = time(function() for i = 1, n do end end)
local out = {}
local function case(name, f, count)
    if only and name ~= only and name ~= "c_index" then return end
    count = count or n
    local s = time(f) - empty * count / n
    out[#out + 1] = name
    out[#out + 1] = s * 1e9 / count
end
-- A case and its floor timed pass by pass in turn (best of three each), so
-- that both see the same moment of a loaded machine; gives the ratio.
local function pair(name, floorName, f, g, count)
    if only and name ~= only then return end
    count = count or n
    local bestF, bestG = math.huge, math.huge
    for pass = 1, 3 do
        local start = tick()
        g()
        local a = tick() - start
        start = tick()
        f()
        local b = tick() - start
        if a < bestG then bestG = a end
        if b < bestF then bestF = b end
    end
    local e = empty * count / n
    out[#out + 1] = "pair:" .. name .. "/" .. floorName
    out[#out + 1] = (bestF - e) / (bestG - e)
end
local function handler() end
case("table_read", function() local v for i = 1, n do v = t.Transparency end end)
case("table_write", function() for i = 1, n do t.Transparency = 0.5 end end)
case("table_method_call", function() local v for i = 1, n do v = t:Method() end end)
-- The least any member access through a C metamethod costs: a userdata
-- whose __index is a C function that does almost nothing (made by the host:
-- scripts make no userdata of their own).
case("c_index", function() local v for i = 1, n do v = floor.Transparency end end)
-- The same with a C __index that only pushes a number: the Lua core's own
-- cost of a metamethod call, the floor of any member read of a userdata.
case("c_index_bare", function() local v for i = 1, n do v = bareFloor.x end end)
case("read_float", function() local v for i = 1, n do v = part.Transparency end end)
case("write_float", function() for i = 1, n do part.Transparency = 0.5 end end)
case("read_string", function() local v for i = 1, n do v = part.Name end end)
case("read_bool", function() local v for i = 1, n do v = part.Anchored end end)
case("read_vector3", function() local v for i = 1, n do v = part.Position end end)
-- A Vector3's component beside a table's field of the same name.
local position, point = part.Position, {x = 1}
case("vector3_x", function() local v for i = 1, n do v = position.x end end)
case("table_x", function() local v for i = 1, n do v = point.x end end)
case("write_vector3", function() local p = part.Position for i = 1, n do part.Position = p end end)
case("method_call", function() local v for i = 1, n do v = part:GetMass() end end)
case("method_call_arg", function() local v for i = 1, n do v = part:FindFirstChild("x") end end)
local m = math.max(1, math.floor(n / 20))
case("lua_signal_connect_disconnect", function()
    for i = 1, m do t.Changed:connect(handler):disconnect() end
end, m)
case("connect_disconnect", function()
    for i = 1, m do part.Changed:connect(handler):disconnect() end
end, m)
-- Instances a script makes and drops at once: the new object, the memory
-- charge it carries while it lives, and its collection.
local k = math.max(1, math.floor(n / 100))
case("instance_new", function()
    for i = 1, k do Instance.new("Part") end
end, k)
case("instance_new_value", function()
    for i = 1, k do Instance.new("StringValue") end
end, k)
local function cIndex() local v for i = 1, n do v = floor.Transparency end end
pair("method_call", "c_index", function() local v for i = 1, n do v = part:GetMass() end end, cIndex)
pair("read_vector3", "c_index", function() local v for i = 1, n do v = part.Position end end, cIndex)
pair("vector3_x", "table_x", function() local v for i = 1, n do v = position.x end end,
     function() local v for i = 1, n do v = point.x end end)
pair("vector3_x", "c_index_bare", function() local v for i = 1, n do v = position.x end end,
     function() local v for i = 1, n do v = bareFloor.x end end)
pair("connect_disconnect", "lua_signal_connect_disconnect",
     function() for i = 1, m do part.Changed:connect(handler):disconnect() end end,
     function() for i = 1, m do t.Changed:connect(handler):disconnect() end end, m)
return out
)LUA";

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t k = values.size();
    return k % 2 ? values[k / 2] : 0.5 * (values[k / 2 - 1] + values[k / 2]);
}

// The value of key=value in a line of words, or "".
std::string field(const std::string& line, const char* key) {
    const std::string prefix = std::string(" ") + key + "=";
    const std::size_t at = line.find(prefix);
    if (at == std::string::npos)
        return std::string();
    const std::size_t start = at + prefix.size();
    return line.substr(start, line.find(' ', start) - start);
}

// Runs the peer once; adds its ns_per_access per case. False when it failed.
bool runPeer(const std::string& peer, long n, std::map<std::string, std::vector<double>>& figures) {
    const std::string command = "'" + peer + "' --n=" + std::to_string(n) + " --repeat=1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        const std::string line(buffer, std::strcspn(buffer, "\n"));
        const std::string name = field(line, "case");
        const std::string ns = field(line, "ns_per_access");
        if (!name.empty() && !ns.empty())
            figures[name].push_back(std::strtod(ns.c_str(), nullptr));
    }
    return pclose(pipe) == 0;
}

bool parseLong(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return end != text && !*end && !errno && value >= low && value <= high;
}

// The bare floor's __index: one number, nothing read.
int bareIndex(lua_State* L) {
    lua_pushnumber(L, 1.0);
    return 1;
}

const char* const USAGE = "usage: scriptbench [--n=N] [--rounds=R] [--peer=PATH|none] [--only=CASE]\n"
                          "       scriptbench --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
    const int answered = win::answerHelpOrVersion(argc, argv, "scriptbench", USAGE, VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    long n = 2000000;
    long rounds = 5;
    std::string only;
    const char* benchBuild = std::getenv("BENCH_BUILD");
    std::string peer = std::string(benchBuild && *benchBuild ? benchBuild : "/tmp/bench-build") + "/lua_table";
    if (access(peer.c_str(), X_OK) != 0)
        peer.clear();
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strncmp(a, "--n=", 4) && parseLong(a + 4, 1, 1000000000, n))
            continue;
        if (!std::strncmp(a, "--rounds=", 9) && parseLong(a + 9, 1, 1000, rounds))
            continue;
        if (!std::strncmp(a, "--only=", 7) &&
            std::strspn(a + 7, "abcdefghijklmnopqrstuvwxyz_0123456789") == std::strlen(a + 7)) {
            only = a + 7;
            continue;
        }
        if (!std::strncmp(a, "--peer=", 7)) {
            peer = std::strcmp(a + 7, "none") ? a + 7 : "";
            continue;
        }
        std::fprintf(stderr, "%s", USAGE);
        return 2;
    }
    std::printf("%s\n", bench::hostLine().c_str());
    registerCore();
    registerWorld();
    registerScript();
    Results results;
    StandardOut::singleton()->addListener(&results);
    auto context = Creatable<Instance>::createInstance<ScriptContext>();
    auto part = Creatable<Instance>::createInstance<PartInstance>();
    part->setName("P");
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> ours;
    std::map<std::string, std::vector<double>> peers;
    // Ratios to the floor timed in turn with it, per round.
    std::map<std::string, std::vector<double>> paired;
    int result = 0;
    try {
        context->openState();
        // The userdata whose __index is rawequal, a global of the state,
        // which every sandbox reads through.
        lua_State* L = context->getState();
        lua_newuserdata(L, 1);
        lua_newtable(L);
        lua_getglobal(L, "rawequal");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "scriptbenchFloor");
        lua_newuserdata(L, 1);
        lua_newtable(L);
        lua_pushcfunction(L, bareIndex);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "scriptbenchBareFloor");
        std::string source(BENCH);
        source.replace(source.find("local n = N"), 11, "local n = " + std::to_string(n));
        source.replace(source.find("local only = ONLY"), 17,
                       "local only = " + (only.empty() ? std::string("nil") : "\"" + only + "\""));
        for (long round = 0; round < rounds; ++round) {
            if (!peer.empty() && !runPeer(peer, n, peers)) {
                std::fprintf(stderr, "scriptbench: the peer %s failed; going on without it\n", peer.c_str());
                peer.clear();
            }
            const std::vector<Reflection::Value> out = context->executeForResults(
                2, source, "scriptbench", {Reflection::Value(std::shared_ptr<Instance>(part))});
            const auto* items = out.empty() ? nullptr : out[0].tryGet<Reflection::ValueArray>();
            if (!items)
                throw std::runtime_error("the benchmark chunk returned no figures");
            for (std::size_t i = 0; i + 1 < items->size(); i += 2) {
                const std::string name = (*items)[i].read<std::string>();
                if (name.compare(0, 5, "pair:") == 0) {
                    paired[name.substr(5)].push_back((*items)[i + 1].read<double>());
                    continue;
                }
                if (round == 0)
                    order.push_back(name);
                ours[name].push_back((*items)[i + 1].read<double>());
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scriptbench: %s\n", e.what());
        result = 1;
    }
    context->closeState();
    StandardOut::singleton()->removeListener(&results);
    if (result)
        return result;
    const double cIndex = median(ours["c_index"]);
    for (const std::string& name : order)
        std::printf("scriptbench case=%s ns=%.2f rounds=%ld vs_c_index=%.3f\n", name.c_str(), median(ours[name]),
                    rounds, median(ours[name]) / cIndex);
    for (const auto& entry : peers)
        std::printf("scriptbench peer=lua_table case=%s ns=%.2f rounds=%zu\n", entry.first.c_str(),
                    median(entry.second), entry.second.size());
    // Our figures beside the peer's nearest case: the plain table and the
    // minimal bridge with interned keys.
    const struct {
        const char* ours;
        const char* peer;
    } pairs[] = {{"table_read", "table"},
                 {"read_float", "table"},
                 {"write_float", "table"},
                 {"read_float", "bridge_interned"},
                 {"write_float", "bridge_interned"},
                 {"c_index", "bridge_interned"}};
    for (const auto& p : pairs) {
        auto it = peers.find(p.peer);
        if (it == peers.end() || ours.find(p.ours) == ours.end())
            continue;
        const double a = median(ours[p.ours]);
        const double b = median(it->second);
        std::printf("scriptbench compare=%s/%s ours_ns=%.2f peer_ns=%.2f ratio=%.3f\n", p.ours, p.peer, a, b, a / b);
    }
    // The bridge's costs beside their floors of the same run: a call or a
    // read beside the bare C __index, an engine event beside a Lua one.
    const struct {
        const char* ours;
        const char* floor;
    } floors[] = {{"method_call", "c_index"},
                  {"read_vector3", "c_index"},
                  {"vector3_x", "table_x"},
                  {"vector3_x", "c_index_bare"},
                  {"connect_disconnect", "lua_signal_connect_disconnect"}};
    for (const auto& f : floors) {
        if (ours.find(f.ours) == ours.end() || ours.find(f.floor) == ours.end())
            continue;
        const double a = median(ours[f.ours]);
        const double b = median(ours[f.floor]);
        std::printf("scriptbench floor=%s/%s ours_ns=%.2f floor_ns=%.2f ratio=%.3f\n", f.ours, f.floor, a, b, a / b);
    }
    for (const auto& entry : paired) {
        std::vector<double> ratios = entry.second;
        std::sort(ratios.begin(), ratios.end());
        std::printf("scriptbench paired=%s ratio=%.3f low=%.3f high=%.3f rounds=%zu\n", entry.first.c_str(),
                    median(ratios), ratios.front(), ratios.back(), ratios.size());
    }
    return 0;
}
